// kelvo-conv with the Japanese charsets: the intl.jis0208.map preference
// changes the decoding, and real Japanese text written by glibc iconv reads
// back as the text it was made from.
#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>
#include <string>

#include "conv_runner.h"

namespace kelvo_cli_test {
namespace {

constexpr char kIconv[] = "/usr/bin/iconv";

// Whether `kelvo-conv -l` lists a decoder for the charset.
bool ConvDecodes(const std::string& charset) {
  static const std::string listing = RunConv({"-l"}).out;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);)
    if (line.substr(0, line.find(' ')) == charset) return line.find("decode") != std::string::npos;
  return false;
}

TEST(KelvoConvJapanese, PreferenceChangesTheDecoding) {
  struct Case {
    const char* charset;
    std::string bytes;
    const char* pref;  // null: unset
    std::string utf8;
  } cases[] = {
      {"Shift_JIS", "\x81\x60", nullptr, "\xE3\x80\x9C"},           // U+301C WAVE DASH
      {"Shift_JIS", "\x81\x60", "cp932", "\xEF\xBD\x9E"},           // U+FF5E FULLWIDTH TILDE
      {"Shift_JIS", "\x81\x60", "CP932", "\xEF\xBD\x9E"},
      {"Shift_JIS", "\xFA\x55", nullptr, "\xEF\xBF\xA4"},           // U+FFE4
      {"Shift_JIS", "\xFA\x55", "ibm943", "\xC2\xA6"},              // U+00A6
      {"EUC-JP", "\xA1\xBD", nullptr, "\xE2\x80\x94"},              // U+2014
      {"EUC-JP", "\xA1\xBD", "cp932", "\xE2\x80\x95"},              // U+2015
      {"ISO-2022-JP", "\x1B$B!A\x1B(B", nullptr, "\xE3\x80\x9C"},
      {"ISO-2022-JP", "\x1B$B!A\x1B(B", "Cp932", "\xEF\xBD\x9E"},
  };
  for (const Case& c : cases) {
    if (!ConvDecodes(c.charset)) continue;
    std::vector<std::string> args;
    if (c.pref) args = {"--pref", std::string("intl.jis0208.map=") + c.pref};
    args.insert(args.end(), {"-f", c.charset, "-t", "UTF-8"});
    ConvRun run = RunConv(args, c.bytes);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, c.utf8) << c.charset << " with " << (c.pref ? c.pref : "no preference");
  }
}

// The Japanese sample written by iconv in each charset, decoded by kelvo-conv
// in blocks of 1, 3 and 64 KB, gives the sample back.
TEST(KelvoConvJapanese, IconvTextReadsBack) {
  if (access(kIconv, X_OK) != 0) GTEST_SKIP() << "no iconv";
  const std::string utf8 = ReadFile(std::string(KELVO_SAMPLES_DIR) + "/japanese.utf8.txt");
  ASSERT_FALSE(utf8.empty());
  struct Peer {
    const char* kelvoName;
    const char* iconvName;
    const char* pref;
  } peers[] = {
      {"Shift_JIS", "CP932", "cp932"},
      {"EUC-JP", "EUC-JP", nullptr},
      {"ISO-2022-JP", "ISO-2022-JP", nullptr},
  };
  int compared = 0;
  for (const Peer& p : peers) {
    if (!ConvDecodes(p.kelvoName)) continue;
    ConvRun theirs = RunProgram(kIconv, {"-f", "UTF-8", "-t", p.iconvName}, utf8);
    ASSERT_EQ(theirs.exitCode, 0) << p.iconvName << ": " << theirs.err;
    ++compared;
    for (const char* block : {"1", "3", "65536"}) {
      std::vector<std::string> args;
      if (p.pref) args = {"--pref", std::string("intl.jis0208.map=") + p.pref};
      args.insert(args.end(), {"--in-block", block, "--out-block", block, "-f", p.kelvoName, "-t", "UTF-8"});
      ConvRun ours = RunConv(args, theirs.out);
      EXPECT_EQ(ours.exitCode, 0) << ours.err;
      EXPECT_TRUE(ours.out == utf8) << p.kelvoName << " with blocks of " << block;
    }
  }
  if (compared == 0) GTEST_SKIP() << "no Japanese decoder is built yet";
}

// ISO-2022-JP is strict: a line end inside a two-byte run is malformed.
// Without -c kelvo-conv stops there; with -c it writes U+FFFD, goes on in
// ASCII (the decoder is reset) and reads the rest, in any block size.
TEST(KelvoConvJapanese, StrictIso2022JpResynchronisesWithC) {
  if (!ConvDecodes("ISO-2022-JP")) GTEST_SKIP() << "no ISO-2022-JP decoder yet";
  const std::string input = "\x1B$B0!\n0!\x1B(BA\n\x1B$B\xB0!\x1B(Bz\n";
  for (const char* block : {"1", "2", "65536"}) {
    ConvRun strict = RunConv({"--in-block", block, "-f", "ISO-2022-JP", "-t", "UTF-8"}, input);
    EXPECT_EQ(strict.exitCode, 1) << "blocks of " << block;
    EXPECT_EQ(strict.out, "\xE4\xBA\x9C") << "blocks of " << block;  // U+4E9C, then the stop
    ConvRun lenient = RunConv({"-c", "--in-block", block, "-f", "ISO-2022-JP", "-t", "UTF-8"}, input);
    EXPECT_EQ(lenient.exitCode, 0) << lenient.err;
    // U+4E9C, U+FFFD for the line feed, "0!" in ASCII after the reset, "A\n",
    // U+FFFD for the byte after the 8-bit lead, then "z\n".
    EXPECT_EQ(lenient.out, "\xE4\xBA\x9C\xEF\xBF\xBD" "0!A\n\xEF\xBF\xBDz\n")
        << "blocks of " << block;
  }
}

}  // namespace
}  // namespace kelvo_cli_test
