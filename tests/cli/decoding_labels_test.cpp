// kelvo-conv decodes by the labels people use, as the C++ API does: "UTF-16"
// and its other names and "UTF-32" read a byte-order mark (none: big-endian),
// "ks_c_5601-1987" decodes as x-windows-949. And no decoder lets a character
// the end of the text cuts go without a word: it is reported as the other
// cut characters are, or replaced by U+FFFD with -c.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "conv_runner.h"

namespace kelvo_cli_test {
namespace {

const char* const kBlocks[] = {"1", "2", "3", "5", "65536"};

TEST(KelvoConvDecodingLabels, ByteOrderMarkLabelsReadTheMarkInAnyBlocks) {
  // "A", U+00E9, U+1F600 in each order; the text decodes to its UTF-8.
  const std::string utf8 = "A\xC3\xA9\xF0\x9F\x98\x80";
  const std::string be16("\x00\x41\x00\xE9\xD8\x3D\xDE\x00", 8), le16("\x41\x00\xE9\x00\x3D\xD8\x00\xDE", 8);
  const std::string be32("\x00\x00\x00\x41\x00\x00\x00\xE9\x00\x01\xF6\x00", 12);
  const std::string le32("\x41\x00\x00\x00\xE9\x00\x00\x00\x00\xF6\x01\x00", 12);
  struct Form {
    const char* name;
    int unitSize;
    std::string input, output;
  };
  const Form forms16[] = {
      {"big-endian mark", 2, std::string("\xFE\xFF", 2) + be16, utf8},
      {"little-endian mark", 2, std::string("\xFF\xFE", 2) + le16, utf8},
      {"no mark: big-endian", 2, be16, utf8},
      {"a big-endian mark alone", 2, "\xFE\xFF", ""},
      {"a little-endian mark alone", 2, "\xFF\xFE", ""},
      {"an empty file", 2, "", ""},
  };
  const Form forms32[] = {
      {"big-endian mark", 4, std::string("\x00\x00\xFE\xFF", 4) + be32, utf8},
      {"little-endian mark", 4, std::string("\xFF\xFE\x00\x00", 4) + le32, utf8},
      {"no mark: big-endian", 4, be32, utf8},
      {"a big-endian mark alone", 4, std::string("\x00\x00\xFE\xFF", 4), ""},
      {"a little-endian mark alone", 4, std::string("\xFF\xFE\x00\x00", 4), ""},
      {"an empty file", 4, "", ""},
  };
  for (const char* label : {"utf-16", "UTF-16", "unicode", "ucs-2", "csunicode", "UTF-32", "csUTF32"}) {
    const bool wide = std::string(label) == "UTF-32" || std::string(label) == "csUTF32";
    for (const Form& form : wide ? forms32 : forms16) {
      for (const char* block : kBlocks) {
        SCOPED_TRACE(std::string(label) + ", " + form.name + ", --in-block " + block);
        ConvRun run = RunConv({"--in-block", block, "-f", label, "-t", "UTF-8"}, form.input);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, form.output);
        EXPECT_EQ(run.err, "");
      }
    }
  }
}

// The mark is judged once, at the start: later the same bytes are text.
TEST(KelvoConvDecodingLabels, AMarkAfterTheStartIsText) {
  ConvRun run = RunConv({"-f", "utf-16", "-t", "UTF-16BE"}, std::string("\xFF\xFE\x41\x00\xFF\xFE", 6));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, std::string("\x00\x41\xFE\xFF", 4));
}

TEST(KelvoConvDecodingLabels, KoreanLabelDecodesAsWindows949) {
  // U+AC00 in both, and U+AC02, which only the extended set has.
  for (const char* block : kBlocks) {
    ConvRun run = RunConv({"--in-block", block, "-f", "ks_c_5601-1987", "-t", "UTF-8"}, "\xB0\xA1\x81\x41");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "\xEA\xB0\x80\xEA\xB0\x82") << block;
  }
}

// The decoders kelvo-conv lists.
std::vector<std::string> Decoders() {
  std::vector<std::string> names;
  std::istringstream lines(RunConv({"-l"}).out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string name, directions;
    fields >> name >> directions;
    if (directions.find("decode") != std::string::npos) names.push_back(name);
  }
  return names;
}

// A text whose last character takes more than one byte, dropped to its
// last byte: the decoder is left inside the character when the input ends.
// Every text is "a" and one more character.
struct CutText {
  std::string charset;
  std::string text;
};

// Texts whose last byte is not that of the last character (a stateful
// encoder closes with a return to ASCII, which a text need not have, and
// UTF-7's base64 run may end without "-"), or whose charset has no encoder.
const CutText kWrittenTexts[] = {
    {"ISO-2022-JP", "a\x1B$B\x24\x22"},
    {"ISO-2022-CN", "a\x1B$)A\x0E\x30\x21"},
    {"ISO-2022-KR", "a\x1B$)C\x0E\x30\x21"},
    {"HZ-GB-2312", "a~{\x24\x22"},
    {"UTF-7", "a+MEI"},
    {"x-imap4-modified-utf7", "a&MEI"},
    {"utf-16", std::string("\xFF\xFE\x61\x00\x42\x30", 6)},
    {"UTF-32", std::string("\x00\x00\x00\x61\x00\x00\x30\x42", 8)},
};

// Characters tried, in order, as the last character of "a" and one of them.
const char* const kLastCharacters[] = {"\xE3\x81\x82", "\xEA\xB0\x80", "\xE4\xB8\x80", "\xD0\x96",
                                       "\xC3\xA9",     "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};

// The text of `charset`: from the table, else "a" and the first of the
// characters above that it writes in two bytes or more and reads back.
// Empty when there is none.
std::string TextOf(const std::string& charset) {
  for (const CutText& t : kWrittenTexts)
    if (t.charset == charset) return t.text;
  const std::string a = RunConv({"-f", "UTF-8", "-t", charset}, "a").out;
  for (const char* c : kLastCharacters) {
    ConvRun encoded = RunConv({"-f", "UTF-8", "-t", charset}, std::string("a") + c);
    if (encoded.exitCode != 0 || encoded.out.size() < a.size() + 2) continue;
    if (RunConv({"-f", charset, "-t", "UTF-8"}, encoded.out).out != std::string("a") + c) continue;
    return encoded.out;
  }
  return {};
}

TEST(KelvoConvDecodingLabels, EveryDecoderReportsOrReplacesACutLastCharacter) {
  std::vector<std::string> charsets = Decoders();
  ASSERT_GT(charsets.size(), 50u);
  for (const CutText& t : kWrittenTexts)
    if (std::find(charsets.begin(), charsets.end(), t.charset) == charsets.end()) charsets.push_back(t.charset);
  std::vector<std::string> covered;
  for (const std::string& charset : charsets) {
    SCOPED_TRACE(charset);
    const std::string text = TextOf(charset);
    if (text.empty()) {
      // Only a charset that reads every byte as a character of its own has
      // no character to cut.
      std::string all;
      for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
      ConvRun run = RunConv({"-c", "-f", charset, "-t", "UTF-16BE"}, all);
      EXPECT_EQ(run.out.size(), 2 * all.size()) << "a multi-byte charset without a text to cut";
      continue;
    }
    covered.push_back(charset);
    ConvRun whole = RunConv({"-f", charset, "-t", "UTF-8"}, text);
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    const std::string cut = text.substr(0, text.size() - 1);
    for (const char* block : {"1", "65536"}) {
      SCOPED_TRACE(std::string("--in-block ") + block);
      ConvRun stopped = RunConv({"--in-block", block, "-f", charset, "-t", "UTF-8"}, cut);
      EXPECT_EQ(stopped.exitCode, 1);
      EXPECT_EQ(stopped.out, "a");
      EXPECT_EQ(stopped.err, "kelvo-conv: incomplete character at the end of the input (byte offset " +
                                 std::to_string(cut.size()) + ")\n");
      for (const char* replace : {"-c", "--malformed=replace"}) {
        ConvRun replaced = RunConv({"--in-block", block, replace, "-f", charset, "-t", "UTF-8"}, cut);
        EXPECT_EQ(replaced.exitCode, 0) << replace << ": " << replaced.err;
        EXPECT_EQ(replaced.out, "a\xEF\xBF\xBD") << replace;
        EXPECT_EQ(replaced.err, "") << replace;
      }
    }
  }
  // The families whose characters take more than one byte are all there.
  for (const char* expected : {"UTF-8", "UTF-16BE", "UTF-16LE", "UTF-32BE", "UTF-32LE", "Shift_JIS", "EUC-JP",
                               "ISO-2022-JP", "ISO-2022-CN", "Big5", "EUC-KR", "gb18030", "GB2312", "x-u-escaped"})
    EXPECT_NE(std::find(covered.begin(), covered.end(), expected), covered.end()) << expected;
}

}  // namespace
}  // namespace kelvo_cli_test
