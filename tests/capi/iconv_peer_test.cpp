// kelvo_iconv against glibc's iconv: the same program drives both, with
// every output room from 1 byte up and every cut of the input, and every
// call's return value, errno, pointer movement and output bytes must agree.
// Inputs stay on characters both map alike; the deliberate differences are
// held by tests of their own at the end.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "kelvo/kelvo.h"

namespace {

struct Trio {
  const char* name;
  void* (*open)(const char* to, const char* from);
  size_t (*convert)(void* cd, char** in, size_t* inleft, char** out, size_t* outleft);
  int (*close)(void* cd);
};

const Trio kGlibc = {
    "glibc",
    [](const char* to, const char* from) -> void* {
      iconv_t cd = iconv_open(to, from);
      return cd == reinterpret_cast<iconv_t>(-1) ? nullptr : cd;
    },
    [](void* cd, char** in, size_t* inleft, char** out, size_t* outleft) {
      return iconv(static_cast<iconv_t>(cd), in, inleft, out, outleft);
    },
    [](void* cd) { return iconv_close(static_cast<iconv_t>(cd)); },
};

const Trio kKelvo = {
    "kelvo",
    [](const char* to, const char* from) -> void* {
      kelvo_iconv_t cd = kelvo_iconv_open(to, from);
      return cd == reinterpret_cast<kelvo_iconv_t>(-1) ? nullptr : cd;
    },
    [](void* cd, char** in, size_t* inleft, char** out, size_t* outleft) {
      return kelvo_iconv(static_cast<kelvo_iconv_t>(cd), in, inleft, out, outleft);
    },
    [](void* cd) { return kelvo_iconv_close(static_cast<kelvo_iconv_t>(cd)); },
};

std::string Hex(const char* p, size_t n) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    const auto b = static_cast<unsigned char>(p[i]);
    s += kDigits[b >> 4];
    s += kDigits[b & 15];
  }
  return s;
}

std::string ErrnoName(int e) {
  switch (e) {
    case E2BIG: return "E2BIG";
    case EILSEQ: return "EILSEQ";
    case EINVAL: return "EINVAL";
    case EBADF: return "EBADF";
  }
  return std::to_string(e);
}

// One call's record: what it returned, how far the input moved, what it
// wrote; the input it read leaves `pending`, its output joins `output`.
struct Record {
  std::string line;
  int error = 0;  // errno when the call failed, else 0
  bool progress = false;
};

Record Call(const Trio& t, void* cd, std::string& pending, size_t room, std::string& output) {
  std::vector<char> buffer(room + 8, '\x55');
  char* in = pending.data();
  size_t inleft = pending.size();
  char* out = buffer.data();
  size_t outleft = room;
  errno = 0;
  const size_t r = t.convert(cd, &in, &inleft, &out, &outleft);
  Record rec;
  rec.error = r == static_cast<size_t>(-1) ? errno : 0;
  const size_t consumed = static_cast<size_t>(in - pending.data());
  const size_t written = static_cast<size_t>(out - buffer.data());
  if (consumed + inleft != pending.size() || written + outleft != room) rec.line += "[counts disagree with pointers]";
  for (size_t i = room; i < buffer.size(); ++i)
    if (buffer[i] != '\x55') rec.line += "[written past the room]";
  rec.line += rec.error ? "-1/" + ErrnoName(rec.error) : std::to_string(r);
  rec.line += " read " + std::to_string(consumed) + " wrote " + Hex(buffer.data(), written) + "\n";
  rec.progress = consumed > 0 || written > 0;
  output.append(buffer.data(), written);
  pending.erase(0, consumed);
  return rec;
}

// A program written against iconv: blocks of `room` bytes out (twice the
// room after a call that made no progress), the input given in two parts cut
// at `cut`, the rest kept and given again after E2BIG and EINVAL, one byte
// stepped over after EILSEQ, and the return to the initial state at the end.
std::string Drive(const Trio& t, const char* to, const char* from, const std::string& input, size_t room,
                  size_t cut, std::string* total = nullptr) {
  void* cd = t.open(to, from);
  if (!cd) return "open failed";
  std::string trace, output;
  std::string pending = input.substr(0, cut);
  size_t next = cut;
  size_t r = room;
  for (int calls = 0; calls < 100000; ++calls) {
    const Record rec = Call(t, cd, pending, r, output);
    trace += rec.line;
    r = rec.progress ? room : r * 2;
    if (rec.error == E2BIG) continue;
    if (rec.error == EILSEQ && !pending.empty()) {
      pending.erase(0, 1);
      trace += "skip\n";
      continue;
    }
    if (next < input.size()) {
      pending += input.substr(next);
      next = input.size();
      continue;
    }
    break;
  }
  // The return to the initial state, first into the same room.
  for (size_t flushRoom = room;; flushRoom *= 2) {
    std::vector<char> buffer(flushRoom);
    char* out = buffer.data();
    size_t outleft = flushRoom;
    errno = 0;
    const size_t fr = t.convert(cd, nullptr, nullptr, &out, &outleft);
    const int e = errno;
    trace += "flush " + (fr == static_cast<size_t>(-1) ? "-1/" + ErrnoName(e) : std::to_string(fr)) + " wrote " +
             Hex(buffer.data(), static_cast<size_t>(out - buffer.data())) + "\n";
    output.append(buffer.data(), static_cast<size_t>(out - buffer.data()));
    if (fr != static_cast<size_t>(-1) || flushRoom > 64) break;
  }
  t.close(cd);
  if (total) *total = output;
  return trace;
}

struct Case {
  const char* to;
  const char* from;
  std::string input;
};

void ExpectAlike(const Case& c, size_t maxRoom, bool cuts = true) {
  std::string whole;
  const std::string oneCall = Drive(kKelvo, c.to, c.from, c.input, 4 * c.input.size() + 64, c.input.size(), &whole);
  ASSERT_EQ(oneCall, Drive(kGlibc, c.to, c.from, c.input, 4 * c.input.size() + 64, c.input.size()))
      << c.from << " -> " << c.to << " input " << Hex(c.input.data(), c.input.size());
  // maxRoom 0: one room that never fills, with every cut.
  std::vector<size_t> rooms;
  for (size_t room = 1; room <= maxRoom; ++room) rooms.push_back(room);
  if (rooms.empty()) rooms.push_back(4 * c.input.size() + 64);
  for (size_t room : rooms) {
    for (size_t cut = cuts ? 0 : c.input.size(); cut <= c.input.size(); ++cut) {
      std::string kelvoTotal;
      const std::string kelvo = Drive(kKelvo, c.to, c.from, c.input, room, cut, &kelvoTotal);
      const std::string glibc = Drive(kGlibc, c.to, c.from, c.input, room, cut);
      ASSERT_EQ(kelvo, glibc) << c.from << " -> " << c.to << " input " << Hex(c.input.data(), c.input.size())
                              << " room " << room << " cut " << cut;
    }
  }
}

// Text both map alike.
const std::string kJapanese = "a\xE3\x81\x82\xE6\xBC\xA2\xE5\xAD\x97 \xEF\xBD\xB1x";  // a あ漢字 ｱx (UTF-8)
const std::string kJapaneseSjis = "a\x82\xA0\x8A\xBF\x8E\x9A \xB1x";
const std::string kJapaneseEuc = "a\xA4\xA2\xB4\xC1\xBB\xFA \x8E\xB1x";
const std::string kJapaneseJis = "a\x1B$B$\"4A;z\x1B(B x";  // the half-width kana left out: glibc writes it in JIS X 0208

TEST(IconvPeer, ValidTextEveryRoomAndCut) {
  const std::vector<Case> cases = {
      {"ISO-8859-1", "UTF-8", "caf\xC3\xA9 \xC2\xA0\xC3\xBF!"},
      {"UTF-8", "ISO-8859-1", "caf\xE9 \xA0\xFF!"},
      {"WINDOWS-1252", "UTF-8", "\xE2\x82\xAC 5 \xE2\x80\x9Cq\xE2\x80\x9D \xC5\xA1"},
      {"UTF-8", "WINDOWS-1252", "\x80 5 \x93q\x94 \x9A"},
      {"SHIFT_JIS", "UTF-8", kJapanese},
      {"UTF-8", "SHIFT_JIS", kJapaneseSjis},
      {"EUC-JP", "UTF-8", kJapanese},
      {"UTF-8", "EUC-JP", kJapaneseEuc},
      {"UTF-8", "ISO-2022-JP", kJapaneseJis},
      {"ISO-2022-JP", "UTF-8", "a\xE3\x81\x82\xE6\xBC\xA2 b\xE5\xAD\x97"},
      {"UTF-16LE", "UTF-8", "a\xC3\xA9\xF0\x9F\x98\x80z"},
      {"UTF-16BE", "UTF-8", "a\xC3\xA9\xF0\x9F\x98\x80z"},
      {"UTF-8", "UTF-16LE", std::string("a\0\xE9\0=\xD8\0\xDEz\0", 10)},
      {"UTF-8", "UTF-16", std::string("\xFF\xFE" "a\0=\xD8\0\xDE", 8)},
      {"UTF-8", "UTF-16", std::string("\xFE\xFF\0a\xD8=\xDE\0", 8)},
      {"GBK", "UTF-8", "a\xE4\xB8\xAD\xE6\x96\x87z"},
      {"UTF-8", "GBK", "a\xD6\xD0\xCE\xC4z"},
      {"UTF-8", "BIG5", "a\xA4\xA4\xA4\xE5z"},
      {"BIG5", "UTF-8", "a\xE4\xB8\xAD\xE6\x96\x87z"},
      {"GB18030", "UTF-8", "a\xE4\xB8\xAD\xC2\x80\xF0\x9F\x98\x80z"},
      {"UTF-8", "GB18030", "a\xD6\xD0\x81\x30\x81\x30\x95\x32\x82\x36z"},
      {"EUC-KR", "UTF-8", "a\xED\x95\x9C\xEA\xB8\x80z"},
      {"UTF-8", "EUC-KR", "a\xC7\xD1\xB1\xDBz"},
      {"KOI8-R", "UTF-8", "\xD0\x9F\xD1\x80\xD0\xB8!"},
      {"UTF-8", "KOI8-R", "\xF0\xD2\xC9!"},
      {"UTF-32LE", "UTF-8", "a\xF0\x9F\x98\x80"},
      {"UTF-8", "UTF-32BE", std::string("\0\0\0a\0\x01\xF6\0", 8)},
  };
  for (const Case& c : cases) ExpectAlike(c, c.input.size() * 3 + 4);
}

TEST(IconvPeer, InvalidByteAtEveryOffset) {
  struct Source {
    const char* to;
    const char* from;
    std::string text;
    std::vector<std::string> bad;
    std::vector<size_t> offsets = {};  // where the bad bytes go; every offset when empty
    bool cuts = true;  // false: the input in one piece (see the deviations)
  };
  const std::vector<Source> sources = {
      {"ISO-8859-1", "UTF-8", "ab\xC3\xA9", {"\xFF", "\x80", "\xC3", "\xE3\x81"}},
      {"UTF-16LE", "UTF-8", "a\xE6\xBC\xA2\xF0\x9F\x98\x80", {"\xFF", "\xF0\x9F", "\xBF", "\xE0\x80", "\xED\xA0\x80", "\xED\xBF\xBF"}},
      {"UTF-8", "EUC-JP", "a\xA4\xA2", {"\xFF", "\xA4"}},
      {"UTF-8", "GB18030", "a\xD6\xD0\x81\x30\x81\x30", {"\xFF", "\x81\x30\x81"}},
      {"UTF-8", "EUC-KR", "a\xC7\xD1", {"\xC7"}},
      {"UTF-8", "UTF-16LE", std::string("a\0=\xD8\0\xDE", 6), {std::string("\0\xDC", 2), std::string("\0\xD8", 2)}, {0, 2, 6}},
      {"UTF-8", "ISO-8859-7", "a\xE1z", {"\xAE", "\xFF"}},
      // Between characters and sequences: inside an escape sequence the two
      // read differently (see the deviations).
      {"UTF-8", "ISO-2022-JP", "a\x1B$B$\"$$\x1B(Bz", {"\x80"}, {0, 1, 4, 6, 8, 11, 12}, false},
  };
  for (const Source& s : sources) {
    for (const std::string& bad : s.bad) {
      std::vector<size_t> offsets = s.offsets;
      for (size_t at = 0; offsets.empty() && at <= s.text.size(); ++at) offsets.push_back(at);
      for (size_t at : offsets) {
        std::string input = s.text;
        input.insert(at, bad);
        ExpectAlike({s.to, s.from, input}, 6, s.cuts);
      }
    }
  }
}

TEST(IconvPeer, TextCutAtEveryLength) {
  const std::vector<Case> cases = {
      {"ISO-8859-1", "UTF-8", "a\xC3\xA9\xC3\xBF"},
      {"UTF-16BE", "UTF-8", "a\xE6\xBC\xA2\xF0\x9F\x98\x80"},
      {"UTF-8", "SHIFT_JIS", kJapaneseSjis},
      {"UTF-8", "EUC-JP", kJapaneseEuc},
      {"UTF-8", "ISO-2022-JP", kJapaneseJis},
      {"UTF-8", "UTF-16LE", std::string("a\0=\xD8\0\xDE", 6)},
      {"UTF-8", "UTF-32", std::string("\xFF\xFE\0\0" "a\0\0\0\0\xF6\x01\0", 12)},
      {"UTF-8", "UTF-32", std::string("\0\0\xFE\xFF\0\0\0a", 8)},
      {"UTF-8", "UTF-16", std::string("\xFE\xFF\0a\xD8=\xDE\0", 8)},
      {"UTF-8", "GB18030", "a\x81\x30\x81\x30\x95\x32\x82\x36"},
      // Surrogates out of place.
      {"UTF-8", "UTF-16LE", std::string("a\0\0\xDE" "b\0", 6)},
      {"UTF-8", "UTF-16BE", std::string("\0a\xD8\0\0b", 6)},
  };
  for (const Case& c : cases)
    for (size_t length = 0; length <= c.input.size(); ++length) ExpectAlike({c.to, c.from, c.input.substr(0, length)}, 8);
}

TEST(IconvPeer, UnmappableCharacters) {
  const std::vector<Case> cases = {
      {"ISO-8859-1", "UTF-8", "a\xE3\x81\x82" "b\xF0\x9F\x98\x80" "c"},
      {"SHIFT_JIS", "UTF-8", "\xE3\x81\x82\xC3\xA9\xE3\x81\x82"},
      {"ISO-8859-7", "ISO-8859-1", "ab\xE9" "c"},
      // //TRANSLIT on characters glibc's C locale also gives as "?".
      {"ISO-8859-1//TRANSLIT", "UTF-8", "a\xE3\x81\x82" "b\xE6\xBC\xA2" "c"},
      {"ISO-8859-7//TRANSLIT", "UTF-8", "\xE3\x81\x82" "b"},
      {"ISO-2022-JP//TRANSLIT", "UTF-8", "a\xE3\x81\x82\xC3\xA9\xE3\x81\x82z"},
  };
  for (const Case& c : cases) ExpectAlike(c, c.input.size() * 3 + 4);
  // glibc's ISO-2022-JP asks for room for a designation before it finds a
  // character unmappable, and its //IGNORE loses count of the input when the
  // output fills or the input is cut: these run in one call.
  const std::vector<Case> roomy = {
      {"ISO-2022-JP", "UTF-8", "a\xE3\x81\x82\xC3\xA9\xE3\x81\x82z"},
      // //IGNORE: skipped, then EILSEQ once all the input is converted.
      {"ISO-8859-1//IGNORE", "UTF-8", "a\xE3\x81\x82" "b\xF0\x9F\x98\x80" "c"},
      {"ISO-8859-1//IGNORE", "UTF-8", "a\xFF" "b\xE3\x81" "c"},
      {"ISO-2022-JP//IGNORE", "UTF-8", "a\xE3\x81\x82\xC3\xA9\xE3\x81\x82z"},
      {"ISO-8859-7//IGNORE", "ISO-8859-1", "ab\xE9" "c"},
  };
  for (const Case& c : roomy) ExpectAlike(c, 0, false);
}

// Long runs of text go through whole runs at a time where the pointers
// allow it; the same calls must come out, with trouble inside the runs.
TEST(IconvPeer, LongTextInRunsAndCuts) {
  std::string ja, latin;
  for (int i = 0; i < 40; ++i) {
    ja += "line " + std::string(1, static_cast<char>('a' + i % 26)) + " \xE3\x81\x82\xE6\xBC\xA2\xE5\xAD\x97 text, ";
    latin += "caf\xC3\xA9 na\xC3\xAFve r\xC3\xA9sum\xC3\xA9 " + std::string(1, static_cast<char>('A' + i % 26)) + "; ";
  }
  std::string jaTrouble = ja;
  jaTrouble.insert(300, "\xC3\xA9");   // not in Shift_JIS or EUC-JP
  jaTrouble.insert(900, "\xFF");       // invalid UTF-8
  std::string latinTrouble = latin;
  latinTrouble.insert(250, "\xE3\x81\x82");  // not in ISO-8859-1 (and "?" in glibc's //TRANSLIT too)
  latinTrouble.insert(700, "\xE3\x81");      // cut UTF-8 in the middle
  const std::vector<Case> cases = {
      {"SHIFT_JIS", "UTF-8", ja},
      {"EUC-JP", "UTF-8", jaTrouble},
      {"ISO-2022-JP", "UTF-8", jaTrouble},
      {"ISO-8859-1", "UTF-8", latinTrouble},
      {"ISO-8859-1//TRANSLIT", "UTF-8", latinTrouble},
      {"UTF-16LE", "UTF-8", jaTrouble},
  };
  // The same text back: Shift_JIS, EUC-JP and ISO-8859-1 into UTF-8.
  std::vector<Case> back;
  for (const Case& c : std::vector<Case>{{"SHIFT_JIS", "UTF-8", ja}, {"EUC-JP", "UTF-8", ja},
                                         {"ISO-8859-1", "UTF-8", latin}}) {
    std::string encoded;
    Drive(kGlibc, c.to, c.from, c.input, c.input.size() * 4, c.input.size(), &encoded);
    back.push_back({"UTF-8", c.to, encoded});
  }
  back.push_back({"UTF-8", "EUC-JP", back[1].input.substr(0, 500) + "\xFF" + back[1].input.substr(500)});
  for (const std::vector<Case>* table : {&cases, static_cast<const std::vector<Case>*>(&back)}) {
    for (const Case& c : *table) {
      for (size_t room : {size_t{1}, size_t{3}, size_t{7}, size_t{64}, size_t{509}, 4 * c.input.size() + 64}) {
        for (size_t cut = 0; cut <= c.input.size(); cut += 97) {
          std::string kelvoTotal;
          const std::string kelvo = Drive(kKelvo, c.to, c.from, c.input, room, cut, &kelvoTotal);
          const std::string glibc = Drive(kGlibc, c.to, c.from, c.input, room, cut);
          ASSERT_EQ(kelvo, glibc) << c.from << " -> " << c.to << " room " << room << " cut " << cut;
        }
      }
    }
  }
}

// Runs through many escape sequences, digits in charsets where they are
// whole characters and where they are the middle of one, and output
// buffers that end inside runs: the same calls as one character at a time.
TEST(IconvPeer, RunsThroughEscapesDigitsAndFullBuffers) {
  std::string jis, gb, digits;
  for (int i = 0; i < 60; ++i) {
    jis += i % 3 ? "\x1B$B$\"4A;z\x1B(B line " : "\x1B(Jyen\x1B$B$$\x1B(B ";
    jis += std::to_string(i) + "\n";
    gb += "abc 12\x81\x30\x81\x30" "34 \xD6\xD0" + std::to_string(i * 7) + "\n";
    digits += "20" + std::to_string(i) + "-12-25 caf\xC3\xA9 ~+ \xE3\x81\x82\n";
  }
  // Invalid bytes after more sequences than the decoder's log keeps, in
  // the double-byte set and in ASCII, and text cut inside a sequence.
  std::string jisTrouble = jis;
  jisTrouble.insert(jisTrouble.rfind("\x1B$B") + 5, "\x80");
  jisTrouble.insert(jisTrouble.rfind("\x1B(B") + 4, "\xFF");
  std::string jisCut = jis.substr(0, jis.rfind("\x1B$B") + 2);
  const std::vector<Case> cases = {
      {"UTF-8", "ISO-2022-JP", jis},
      {"UTF-8", "ISO-2022-JP", jisTrouble},
      {"UTF-16BE", "ISO-2022-JP", jisCut},
      {"UTF-8", "GB18030", gb},
      {"EUC-JP", "UTF-8", digits},
      {"ISO-8859-1//TRANSLIT", "UTF-8", digits},
  };
  for (const Case& c : cases) {
    for (size_t room : {size_t{1}, size_t{2}, size_t{5}, size_t{33}, size_t{100}, size_t{1000}, 4 * c.input.size() + 64}) {
      for (size_t cut = 0; cut <= c.input.size(); cut += room < 40 ? 211 : 37) {
        const std::string kelvo = Drive(kKelvo, c.to, c.from, c.input, room, cut);
        const std::string glibc = Drive(kGlibc, c.to, c.from, c.input, room, cut);
        ASSERT_EQ(kelvo, glibc) << c.from << " -> " << c.to << " room " << room << " cut " << cut;
      }
    }
  }
}

// After an invalid byte the decoder goes on in the set it was in, also
// after more shift sequences than it keeps.
TEST(IconvPeer, ShiftStateAfterManySequences) {
  std::string kr = "\x1B$)C", jp;
  for (int i = 0; i < 24; ++i) {
    kr += "\x0E\x47\x51\x0F" "a";
    jp += i % 2 ? "\x1B$B$\"" : "\x1B(Jb";
  }
  kr += "\x0E\x47\x51\xFF\x47\x51\x0F" "z";
  jp += "\x1B$B$\"\x80$$\x1B(Bz";
  for (const Case& c : std::vector<Case>{{"UTF-8", "ISO-2022-KR", kr}, {"UTF-8", "ISO-2022-JP", jp}}) {
    for (size_t room : {size_t{1}, size_t{5}, 4 * c.input.size() + 64}) {
      ASSERT_EQ(Drive(kKelvo, c.to, c.from, c.input, room, c.input.size()),
                Drive(kGlibc, c.to, c.from, c.input, room, c.input.size()))
          << c.from << " room " << room;
    }
  }
}

TEST(IconvPeer, OpenAndBadDescriptors) {
  errno = 0;
  EXPECT_EQ(kelvo_iconv_open("UTF-8", "no-such-charset"), reinterpret_cast<kelvo_iconv_t>(-1));
  EXPECT_EQ(errno, EINVAL);
  errno = 0;
  EXPECT_EQ(kelvo_iconv_open("no-such-charset", "UTF-8"), reinterpret_cast<kelvo_iconv_t>(-1));
  EXPECT_EQ(errno, EINVAL);
  char input[] = "a";
  char* in = input;
  size_t inleft = 1;
  char out[4];
  char* o = out;
  size_t outleft = 4;
  errno = 0;
  EXPECT_EQ(kelvo_iconv(reinterpret_cast<kelvo_iconv_t>(-1), &in, &inleft, &o, &outleft), static_cast<size_t>(-1));
  EXPECT_EQ(errno, EBADF);
  errno = 0;
  EXPECT_EQ(kelvo_iconv_close(reinterpret_cast<kelvo_iconv_t>(-1)), -1);
  EXPECT_EQ(errno, EBADF);
  // Suffixes in either order and case, and on the source.
  for (const char* to : {"latin1//translit", "ISO-8859-1//IGNORE//TRANSLIT", "ISO-8859-1//TRANSLIT,IGNORE"}) {
    kelvo_iconv_t cd = kelvo_iconv_open(to, "UTF-8//IGNORE");
    ASSERT_NE(cd, reinterpret_cast<kelvo_iconv_t>(-1)) << to;
    char text[] = "\xE3\x81\x82";
    in = text;
    inleft = 3;
    o = out;
    outleft = 4;
    EXPECT_EQ(kelvo_iconv(cd, &in, &inleft, &o, &outleft), 1u) << to;
    EXPECT_EQ(std::string(out, static_cast<size_t>(o - out)), "?") << to;
    EXPECT_EQ(kelvo_iconv_close(cd), 0);
  }
}

// The reset without output goes back to the initial state on both sides.
TEST(IconvPeer, ResetWithoutOutput) {
  for (const Trio* t : {&kGlibc, &kKelvo}) {
    void* cd = t->open("ISO-2022-JP", "UTF-8");
    ASSERT_NE(cd, nullptr);
    std::string pending = "\xE3\x81\x82", output;
    Call(*t, cd, pending, 16, output);
    EXPECT_EQ(t->convert(cd, nullptr, nullptr, nullptr, nullptr), 0u) << t->name;
    pending = "a";
    Call(*t, cd, pending, 16, output);
    EXPECT_EQ(Hex(output.data(), output.size()), "1B2442242261") << t->name;  // no ESC ( B before "a"
    t->close(cd);
  }
}

// Where kelvo and glibc differ, on purpose or by their tables: each row is
// one input in one call, with both answers.
TEST(IconvDeviations, Listed) {
  struct Row {
    const char* to;
    const char* from;
    std::string input;
    std::string kelvo, glibc;
  };
  const std::vector<Row> rows = {
      // //TRANSLIT is the charset's replacement: no look-alikes from
      // glibc's locale tables ("EUR" for the euro sign).
      {"ISO-8859-1//TRANSLIT", "UTF-8", "\xE2\x82\xAC" "1", "1 read 4 wrote 3F31\n", "1 read 4 wrote 45555231\n"},
      // UTF-16 without a byte-order mark is big-endian (RFC 2781); glibc
      // reads it little-endian.
      {"UTF-8", "UTF-16", std::string("\0a", 2), "0 read 2 wrote 61\n", "0 read 2 wrote E68480\n"},
      // Bytes kelvo's decoders judge only with the byte after them: at the
      // end of an input they are a cut character, where glibc rejects them
      // at once (with the next byte both reject them at the same place).
      {"UTF-16LE", "UTF-8", "a\xC0", "-1/EINVAL read 1 wrote 6100\n", "-1/EILSEQ read 1 wrote 6100\n"},
      {"UTF-8", "ISO-2022-JP", "\x1B$B\x80", "-1/EINVAL read 3 wrote \n", "-1/EILSEQ read 3 wrote \n"},
      // Tables: windows-1252's five unassigned bytes are C1 controls in
      // kelvo; Shift_JIS 0xFF and an invalid pair are characters of
      // kelvo's Shift_JIS.
      {"UTF-8", "WINDOWS-1252", "\x81", "0 read 1 wrote C281\n", "-1/EILSEQ read 0 wrote \n"},
      {"UTF-8", "SHIFT_JIS", "\xFF", "0 read 1 wrote EFA3B3\n", "-1/EILSEQ read 0 wrote \n"},
      // And the other way: glibc's EUC-KR waits for a byte after 0xFF.
      {"UTF-8", "EUC-KR", "a\xFF", "-1/EILSEQ read 1 wrote 61\n", "-1/EINVAL read 1 wrote 61\n"},
      // GB18030's 0x80 is the euro sign in kelvo (as in windows-936).
      {"UTF-8", "GB18030", "\x80", "0 read 1 wrote E282AC\n", "-1/EILSEQ read 0 wrote \n"},
      // Shift_JIS 0x5C and 0x7E are ASCII in kelvo, the yen sign and the
      // overline in glibc.
      {"UTF-8", "SHIFT_JIS", "\x5C\x7E", "0 read 2 wrote 5C7E\n", "0 read 2 wrote C2A5E280BE\n"},
      // glibc passes SO through ISO-2022-JP's two-byte sets, which do not use it.
      {"UTF-8", "ISO-2022-JP", "\x1B$B\x0E", "-1/EILSEQ read 3 wrote \n", "0 read 4 wrote 0E\n"},
  };
  for (const Row& row : rows) {
    for (const Trio* t : {&kKelvo, &kGlibc}) {
      void* cd = t->open(row.to, row.from);
      ASSERT_NE(cd, nullptr) << row.to << " " << row.from;
      std::string pending = row.input, output;
      EXPECT_EQ(Call(*t, cd, pending, 64, output).line, t == &kKelvo ? row.kelvo : row.glibc)
          << t->name << " " << row.from << " -> " << row.to;
      t->close(cd);
    }
  }
}

// A caller that gives other bytes than those E2BIG or EINVAL left at *inbuf
// gets them converted as they are: nothing of the held character leaks in.
TEST(IconvProtocol, OtherInputAfterAnIncompleteOrFullCall) {
  kelvo_iconv_t cd = kelvo_iconv_open("UTF-16BE", "UTF-8");
  ASSERT_NE(cd, reinterpret_cast<kelvo_iconv_t>(-1));
  auto call = [&](std::string input, size_t room, std::string& output) {
    char* in = input.data();
    size_t inleft = input.size();
    std::vector<char> buffer(room + 1);
    char* out = buffer.data();
    size_t outleft = room;
    errno = 0;
    const size_t r = kelvo_iconv(cd, &in, &inleft, &out, &outleft);
    output.assign(buffer.data(), static_cast<size_t>(out - buffer.data()));
    return std::to_string(static_cast<long long>(r)) + "/" + (r == static_cast<size_t>(-1) ? ErrnoName(errno) : "") +
           " read " + std::to_string(input.size() - inleft);
  };
  std::string output;
  EXPECT_EQ(call("\xE3\x81", 8, output), "-1/EINVAL read 0");
  EXPECT_EQ(call("b", 8, output), "0/ read 1");
  EXPECT_EQ(Hex(output.data(), output.size()), "0062");
  EXPECT_EQ(call("\xE3\x81\x82z", 1, output), "-1/E2BIG read 0");
  EXPECT_EQ(call("yz", 8, output), "0/ read 2");
  EXPECT_EQ(Hex(output.data(), output.size()), "0079007A");
  // The same bytes at another address are the same character.
  EXPECT_EQ(call("\xE3\x81\x82", 1, output), "-1/E2BIG read 0");
  std::string moved = "\xE3\x81\x82!";
  EXPECT_EQ(call(moved, 8, output), "0/ read 4");
  EXPECT_EQ(Hex(output.data(), output.size()), "30420021");
  kelvo_iconv_close(cd);
}

}  // namespace
