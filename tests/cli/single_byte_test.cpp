// kelvo-conv into and out of single-byte charsets: characters the target
// lacks, and the bundled samples against their UTF-8 form (made with
// Python's codecs, which glibc iconv agrees with).
#include <gtest/gtest.h>

#include <string>

#include "conv_runner.h"

namespace kelvo_cli_test {
namespace {

// The offset in the message counts characters, not bytes: in the second case U+1F600 follows a
// two-byte character, yet is named at offset 1.
TEST(KelvoConvSingleByte, UnrepresentableCharacterStopsOrIsReplaced) {
  if (!ConvLists("ISO-8859-1")) GTEST_SKIP() << "no ISO-8859-1 converters yet";
  struct Case {
    std::string in, stopped, message, replaced;
  } cases[] = {
      {"a\xD0\x96" "b", "a", "U+0416 at character offset 1", "a?b"},
      {"\xC3\xA9\xF0\x9F\x98\x80!", "\xE9", "U+1F600 at character offset 1", "\xE9?!"},
      {"ok \xE2\x82\xAC", "ok ", "U+20AC at character offset 3", "ok ?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    ConvRun run = RunConv({"-f", "UTF-8", "-t", "ISO-8859-1"}, c.in);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, c.stopped);
    EXPECT_EQ(run.err, "kelvo-conv: cannot convert " + c.message + " to ISO-8859-1\n");
    // Blocks of 1 and 2 bytes cut the multi-byte characters apart. Each unmappable one must still
    // give a single "?", even the four-byte U+1F600.
    for (const char* block : {"1", "2", "65536"}) {
      run = RunConv({"-c", "--in-block", block, "--out-block", block, "-f", "UTF-8", "-t", "ISO-8859-1"}, c.in);
      EXPECT_EQ(run.exitCode, 0) << run.err;
      EXPECT_EQ(run.out, c.replaced);
    }
  }
}

TEST(KelvoConvSingleByte, SamplesMatchTheirUtf8Form) {
  struct Sample {
    const char* charset;
    const char* file;
  } samples[] = {
      {"KOI8-R", "russian.koi8-r.txt"},
      {"windows-1251", "russian.windows-1251.txt"},
  };
  const std::string dir = KELVO_SAMPLES_DIR;
  const std::string utf8 = ReadFile(dir + "/russian.utf8.txt");
  // An empty reference would equal an empty output, and the comparisons below would prove nothing.
  ASSERT_FALSE(utf8.empty());
  int tried = 0;
  for (const Sample& s : samples) {
    if (!ConvLists(s.charset)) continue;
    ++tried;
    SCOPED_TRACE(s.charset);
    const std::string bytes = ReadFile(dir + "/" + s.file);
    ConvRun decoded = RunConv({"-f", s.charset, "-t", "UTF-8", dir + "/" + s.file});
    EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
    // Compared inside EXPECT_TRUE, so a mismatch does not print both whole texts.
    EXPECT_TRUE(decoded.out == utf8);
    // The opposite direction, fed through standard input instead of a file name, must give back
    // the sample's exact bytes.
    ConvRun encoded = RunConv({"-f", "UTF-8", "-t", s.charset}, utf8);
    EXPECT_EQ(encoded.exitCode, 0) << encoded.err;
    EXPECT_TRUE(encoded.out == bytes);
  }
  // Without this count, a build listing neither charset would pass with nothing compared.
  if (tried == 0) GTEST_SKIP() << "no Cyrillic converters yet";
}

// The text is still decoded and encoded again, though both charsets are the same, and must come
// out byte for byte.
TEST(KelvoConvSamples, Utf8SampleRoundTrips) {
  const std::string path = std::string(KELVO_SAMPLES_DIR) + "/greetings.utf8.txt";
  ConvRun run = RunConv({"-f", "UTF-8", "-t", "UTF-8", path});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(run.out == ReadFile(path));
}

}  // namespace
}  // namespace kelvo_cli_test
