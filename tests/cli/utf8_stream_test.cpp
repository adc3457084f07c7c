// kelvo-conv over UTF-8 in and out: byte-order marks, malformed input with
// and without -c, and output that does not depend on the block sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conv_runner.h"

namespace kelvo_cli_test {
namespace {

std::vector<std::string> Utf8ToUtf8(std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {"-f", "UTF-8", "-t", "UTF-8"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

constexpr char kFffd[] = "\xEF\xBF\xBD";

TEST(KelvoConvUtf8, DropsByteOrderMarks) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"\xEF\xBB\xBF" "abc", "abc"},
      {"a\xEF\xBB\xBF" "b", "ab"},  // anywhere in the text, not only at its start
      {"\xEF\xBB\xBF\xEF\xBB\xBF", ""},
  };
  for (const Case& c : cases) {
    ConvRun run = RunConv(Utf8ToUtf8(), c.in);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
  }
}

// Without -c the conversion stops at the first malformed byte: what came
// before it is written, one line names the offset the decoder reported as
// the byte to skip, and the exit status is 1.
TEST(KelvoConvUtf8, StopsAtMalformedInputNamingTheOffset) {
  struct Case {
    std::string in, out;
    int offset;
  } cases[] = {
      {"\xC3\x41", "", 0},             // lead byte, then no continuation
      {"ab\xC3\x41" "cd", "ab", 2},
      {"x\x80y", "x", 1},              // continuation byte with no lead
      {"a\xE2\x82\x41", "a", 2},       // a three-byte form cut short
      {"ab\xC0\x80", "ab", 3},         // overlong form: its last byte
      {"\xFF", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    ConvRun run = RunConv(Utf8ToUtf8(), c.in);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "kelvo-conv: malformed input at byte offset " + std::to_string(c.offset) + "\n");
  }
}

TEST(KelvoConvUtf8, ReplacesMalformedInputWithC) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"\xC3\x41", std::string(kFffd) + "A"},
      {"ab\xC3\x41" "cd", std::string("ab") + kFffd + "Acd"},
      {"x\x80y", std::string("x") + kFffd + "y"},
      {"a\xE2\x82\x41", std::string("a") + kFffd + "A"},
      {"\xC0\x80z", std::string(kFffd) + "z"},
      {"\xFF\xFE", std::string(kFffd) + kFffd},
      {"a\xE2\x82", std::string("a") + kFffd},  // cut off by the end of the input
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    ConvRun run = RunConv(Utf8ToUtf8({"-c"}), c.in);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
}

TEST(KelvoConvUtf8, InputEndingInsideACharacterIsAnError) {
  ConvRun run = RunConv(Utf8ToUtf8(), "ok\xF0\x9F\x98");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "ok");
  EXPECT_EQ(run.err, "kelvo-conv: incomplete character at the end of the input (byte offset 5)\n");
}

// Every character width, surrogate pairs, byte-order marks and malformed
// bytes at places where blocks of 1 to 7 bytes cut them differently.
const std::string kMixed =
    "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z\xEF\xBB\xBF\xC3\x41\xE2\x82\x42\x80\xF0\x9F\x98\x80\xF0\x9F"
    "tail \xD0\x96\xD0\xB8\xD0\xB2\xC0\x80\xF4\x90\x80\x80 end \xE2\x82";

TEST(KelvoConvUtf8, SameOutputForEveryBlockSize) {
  ConvRun reference = RunConv(Utf8ToUtf8({"-c"}), kMixed);
  ASSERT_EQ(reference.exitCode, 0) << reference.err;
  ConvRun stopping = RunConv(Utf8ToUtf8(), kMixed);
  ASSERT_EQ(stopping.exitCode, 1);
  for (int in = 1; in <= 7; ++in) {
    for (int out = 1; out <= 5; ++out) {
      SCOPED_TRACE("--in-block " + std::to_string(in) + " --out-block " + std::to_string(out));
      std::vector<std::string> blocks = {"--in-block", std::to_string(in), "--out-block", std::to_string(out)};
      blocks.push_back("-c");
      ConvRun run = RunConv(Utf8ToUtf8(blocks), kMixed);
      EXPECT_EQ(run.exitCode, 0) << run.err;
      EXPECT_EQ(run.out, reference.out);
      blocks.pop_back();
      run = RunConv(Utf8ToUtf8(blocks), kMixed);
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_EQ(run.out, stopping.out);
      EXPECT_EQ(run.err, stopping.err);
    }
  }
}

// Streaming: a large input does not make kelvo-conv hold more of it.
TEST(KelvoConvStreaming, MemoryDoesNotGrowWithTheInput) {
  std::string line = "Stre\xC3\xA4ming text \xE2\x82\xAC\xF0\x9F\x98\x80\n";
  std::string small, large;
  while (small.size() < (1u << 20)) small += line;
  while (large.size() < (24u << 20)) large += small;
  ConvRun a = RunConv(Utf8ToUtf8(), small);
  ConvRun b = RunConv(Utf8ToUtf8(), large);
  ASSERT_EQ(a.exitCode, 0);
  ASSERT_EQ(b.exitCode, 0);
  EXPECT_EQ(b.out.size(), large.size());
  EXPECT_TRUE(b.out == large);
  EXPECT_LT(b.maxRssKb - a.maxRssKb, 8 * 1024) << "peak memory grew from " << a.maxRssKb << " KB to "
                                                << b.maxRssKb << " KB";
}

}  // namespace
}  // namespace kelvo_cli_test
