// The ISO-2022-KR decoder against Python's iso2022_kr codec (errors=
// "replace"), whose output tests/data/korean/iso2022_kr_python.txt holds:
// Korean mail text as Python writes it must decode exactly as Python reads
// it, in one call and cut anywhere; the edge cases agree except for the
// differences listed below, each with the reason kelvo reads it its way.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "converters/eastasian/iso2022_kr_decoder.h"
#include "tests/unit/support/chunking_driver.h"

namespace kelvo::test {
namespace {

struct PeerCase {
  std::string bytes;
  std::u16string python;
};

std::map<std::string, PeerCase> ReadPeerCases() {
  std::map<std::string, PeerCase> cases;
  std::ifstream in(std::string(KELVO_TEST_DATA_DIR) + "/korean/iso2022_kr_python.txt");
  EXPECT_TRUE(in) << "iso2022_kr_python.txt missing";
  std::string line, name;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string key;
    fields >> key;
    unsigned value;
    if (key == "case") {
      fields >> name;
    } else if (key == "bytes") {
      while (fields >> std::hex >> value) cases[name].bytes += static_cast<char>(value);
    } else if (key == "python") {
      while (fields >> std::hex >> value) cases[name].python += static_cast<char16_t>(value);
    }
  }
  return cases;
}

struct Difference {
  const char* name;
  std::u16string kelvo;
  const char* why;
};

// Where kelvo reads the bytes otherwise than Python, on purpose.
const Difference kDifferences[] = {
    {"no-designation", u"\uAC00A",
     "the designation has no effect: SO shifts in KS C 5601 whether or not ESC $ ) C came first (Python reads the "
     "bytes as ASCII)"},
    {"line-feed-cuts-character", u"\uFFFD\n",
     "a line end returns to ASCII and is kept; the lead it cuts is marked (Python takes lead and line end as one bad "
     "pair)"},
    {"space-and-tab-shifted-in", u" \t\uAC00", "space and TAB are text while shifted in (Python marks the pair)"},
    {"second-so", u"\uFFFD\uAC00", "SO while shifted in is a bad byte (Python ignores it)"},
    {"esc-dollar-cut", u"", "an escape sequence open at the end is held, and the call says so with STATUS_MORE_INPUT (Python marks it)"},
    {"esc-dollar-a", u"\x1B$A", "a broken escape sequence is given back as the text it was (Python marks it)"},
    {"esc-dollar-paren-cut", u"", "as esc-dollar-cut"},
};

QvPtr<UnicodeDecoder> NewDecoder() { return Make<UnicodeDecoder>(CreateIso2022KrDecoder); }

TEST(Iso2022KrPython, AgreesExceptForListedDifferences) {
  const auto cases = ReadPeerCases();
  ASSERT_GE(cases.size(), 20u);
  std::map<std::string, const Difference*> differences;
  for (const Difference& d : kDifferences) {
    ASSERT_TRUE(cases.count(d.name)) << "listed difference without a case: " << d.name;
    differences[d.name] = &d;
  }
  for (const auto& [name, c] : cases) {
    SCOPED_TRACE(name);
    auto decoder = NewDecoder();
    const DecodeRun run = DecodeWhole(*decoder, c.bytes);
    if (auto it = differences.find(name); it != differences.end()) {
      EXPECT_EQ(Hex(run.text), Hex(it->second->kelvo)) << it->second->why;
      EXPECT_NE(run.text, c.python) << "listed as a difference, but Python agrees";
    } else {
      EXPECT_EQ(Hex(run.text), Hex(c.python));
    }
  }
}

// The mail text cut at every byte, and at rooms of a few units.
TEST(Iso2022KrPython, MailTextCutAnywhere) {
  const auto cases = ReadPeerCases();
  for (const char* name : {"mail-lf", "mail-crlf"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(cases.count(name));
    const PeerCase& c = cases.at(name);
    ASSERT_GT(c.python.size(), 500u);
    for (size_t cut = 1; cut < c.bytes.size(); ++cut) {
      auto decoder = NewDecoder();
      std::u16string text = DecodeInPieces(*decoder, c.bytes.substr(0, cut), cut, 4096).text;
      text += DecodeInPieces(*decoder, c.bytes.substr(cut), c.bytes.size(), 4096).text;
      ASSERT_EQ(text, c.python) << "cut at " << cut;
    }
    for (int32_t room = 1; room <= 3; ++room) {
      auto decoder = NewDecoder();
      const DecodeRun run = DecodeInPieces(*decoder, c.bytes, 7, room);
      EXPECT_EQ(run.text, c.python) << "room " << room;
      EXPECT_EQ(run.stalls, 0);
    }
  }
}

}  // namespace
}  // namespace kelvo::test
