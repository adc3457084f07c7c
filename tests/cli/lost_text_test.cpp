// kelvo-conv never loses text or a failure without saying so: characters an
// encoder drops by design are reported like any it lacks (and replaced with
// -c), a character is named whole however the reads cut it, recovery after
// malformed input resumes at a character, output that cannot be written and
// a data directory that cannot be read end with a message and exit 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conv_runner.h"

namespace kelvo_cli_test {
namespace {

// kelvo-conv with its standard output sent to /dev/full.
ConvRun RunIntoFullDevice(const std::vector<std::string>& args, const std::string& input = {}) {
  std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" >/dev/full", KELVO_CONV};
  shell.insert(shell.end(), args.begin(), args.end());
  return RunProgram("/bin/sh", shell, input);
}

// kelvo-conv with its address space limited to `kib` KiB.
[[maybe_unused]] ConvRun RunWithMemoryLimit(int kib, const std::vector<std::string>& args, const std::string& input = {}) {
  std::vector<std::string> shell = {"-c", "ulimit -v " + std::to_string(kib) + " && exec \"$0\" \"$@\"", KELVO_CONV};
  shell.insert(shell.end(), args.begin(), args.end());
  return RunProgram("/bin/sh", shell, input);
}

ConvRun RunWithDataDir(const std::string& dir, const std::vector<std::string>& args, const std::string& input = {}) {
  std::vector<std::string> env = {"KELVO_DATA_DIR=" + dir, KELVO_CONV};
  env.insert(env.end(), args.begin(), args.end());
  return RunProgram("/usr/bin/env", env, input);
}

// "x-iso-8859-6-8-x" writes ASCII and the Arabic presentation forms and
// drops every other unit, the nominal Arabic letters included.
TEST(KelvoConvLostText, UnitsAnEncoderDropsAreReportedOrReplaced) {
  const std::string input = "caf\xC3\xA9 \xD8\xA8 \xEF\xBA\x8F";  // "café", U+0628, U+FE8F
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::string out;
    std::string message;
  } cases[] = {
      {"stopping at the first", {"-f", "UTF-8", "-t", "x-iso-8859-6-8-x"}, 1, "caf",
       "cannot convert U+00E9 at character offset 3 to x-iso-8859-6-8-x"},
      {"replaced with -c", {"-c", "-f", "UTF-8", "-t", "x-iso-8859-6-8-x"}, 0, "caf? ? \xC8", ""},
      {"a nominal letter, claimed but dropped", {"-f", "UTF-8", "-t", "x-iso-8859-6-8-x"}, 1, "",
       "cannot convert U+0628 at character offset 0 to x-iso-8859-6-8-x"},
      {"a pair, one character", {"-f", "UTF-8", "-t", "x-iso-8859-6-8-x"}, 1, "A",
       "cannot convert U+1F600 at character offset 1 to x-iso-8859-6-8-x"},
      // A leading consonant writes nothing until its vowel comes: it is not
      // taken for a unit the encoder drops.
      {"conjoining jamo, composed", {"-f", "UTF-8", "-t", "x-x11johab"}, 0,
       std::string("\x00\x01\x01\x37\x00\x01\x01\x37", 8), ""},
      {"outside the glyph repertoire", {"-f", "UTF-8", "-t", "x-x11johab"}, 1,
       std::string("\x00\x01\x01\x37", 4), "cannot convert U+0041 at character offset 2 to x-x11johab"},
  };
  const std::string inputs[] = {input, input, "\xD8\xA8", "A\xF0\x9F\x98\x80",
                                "\xE1\x84\x80\xE1\x85\xA1\xEA\xB0\x80", "\xE1\x84\x80\xE1\x85\xA1" "A"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    for (const char* block : {"65536", "1", "2"}) {
      std::vector<std::string> args = c.args;
      args.insert(args.end(), {"--out-block", block});
      ConvRun run = RunConv(args, inputs[i]);
      EXPECT_EQ(run.exitCode, c.exitCode) << block;
      EXPECT_EQ(run.out, c.out) << block;
      if (c.message.empty())
        EXPECT_EQ(run.err, "") << block;
      else
        EXPECT_NE(run.err.find(c.message), std::string::npos) << block << ": " << run.err;
    }
  }
}

// A read of the decoded text that ends between the halves of a pair must
// not change which character the message names.
TEST(KelvoConvLostText, TheCharacterNamedDoesNotDependOnTheBlockSize) {
  for (const char* block : {"1", "2", "3", "4", "5", "65536"}) {
    SCOPED_TRACE(block);
    ConvRun run = RunConv({"-f", "UTF-8", "-t", "ISO-8859-1", "--out-block", block}, "ab\xF0\x9F\x98\x80");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "ab");
    EXPECT_NE(run.err.find("cannot convert U+1F600 at character offset 2 to ISO-8859-1"), std::string::npos)
        << run.err;
    ConvRun replaced = RunConv({"-c", "-f", "UTF-8", "-t", "ISO-8859-1", "--out-block", block}, "ab\xF0\x9F\x98\x80z");
    EXPECT_EQ(replaced.exitCode, 0);
    EXPECT_EQ(replaced.out, "ab?z");
  }
}

// A mark of the other byte order is one malformed unit: with -c it becomes
// one U+FFFD and the text goes on in phase.
TEST(KelvoConvLostText, RecoveryAfterAWrongOrderMarkResumesAtAUnit) {
  const std::string input("\xFE\xFF" "A\0B\0", 6);
  for (const char* block : {"1", "2", "3", "65536"}) {
    SCOPED_TRACE(block);
    ConvRun run = RunConv({"-c", "-f", "UTF-16LE", "-t", "UTF-8", "--in-block", block}, input);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "\xEF\xBF\xBD" "AB");
    ConvRun stopped = RunConv({"-f", "UTF-16LE", "-t", "UTF-8", "--in-block", block}, input);
    EXPECT_EQ(stopped.exitCode, 1);
    EXPECT_NE(stopped.err.find("malformed input at byte offset 1"), std::string::npos) << stopped.err;
  }
}

TEST(KelvoConvOutput, AFailedWriteIsAMessageAndExitOne) {
  const std::vector<std::string> commands[] = {
      {"--help"}, {"-l"}, {"-f", "UTF-8", "-t", "UTF-16LE"}};
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0]);
    ConvRun run = RunIntoFullDevice(args, "some text\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot write the output"), std::string::npos) << run.err;
  }
}

TEST(KelvoConvData, AnUnreadableDataDirectoryIsNamedNotTakenForAnUnknownCharset) {
  const std::vector<std::string> commands[] = {{"-f", "latin1", "-t", "UTF-8"}, {"-l"}};
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0]);
    ConvRun run = RunWithDataDir("/nonexistent", args, "abc");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "") << "no text and no list without the data";
    EXPECT_EQ(run.err.find("unknown charset"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("cannot read the alias file"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("/nonexistent"), std::string::npos) << run.err;
  }
}

// A lone surrogate (UTF-16 input may hold one) is a character no charset
// has, UTF-8 and UTF-16 included: it is reported where it stands, or
// replaced, never written as the ill-formed bytes of half a pair.
TEST(KelvoConvLostText, ALoneSurrogateIsACharacterNoCharsetHas) {
  struct Case {
    const char* to;
    std::string stopped, replaced;
  } cases[] = {
      {"UTF-8", "a", "a?b?"},
      {"UTF-16LE", std::string("a\0", 2), std::string("a\0?\0b\0?\0", 8)},
      {"windows-1252", "a", "a?b?"},
  };
  // "a", a lone high half, "b", a lone low half.
  const std::string input("\x00\x61\xD8\x00\x00\x62\xDC\x00", 8);
  for (const Case& c : cases) {
    for (const char* block : {"1", "3", "65536"}) {
      SCOPED_TRACE(std::string(c.to) + ", --in-block " + block);
      ConvRun stopped = RunConv({"--in-block", block, "-f", "UTF-16BE", "-t", c.to}, input);
      EXPECT_EQ(stopped.exitCode, 1);
      EXPECT_EQ(stopped.out, c.stopped);
      EXPECT_EQ(stopped.err, std::string("kelvo-conv: cannot convert U+D800 at character offset 1 to ") + c.to + "\n");
      ConvRun replaced = RunConv({"--in-block", block, "-c", "-f", "UTF-16BE", "-t", c.to}, input);
      EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
      EXPECT_EQ(replaced.out, c.replaced);
    }
  }
}

// Buffers as large as the block sizes allow, on a machine that cannot give
// them: a message and exit 1, not an abort.
TEST(KelvoConvMemory, BuffersThatCannotBeHadAreAMessageAndExitOne) {
#if KELVO_CLI_TESTS_SANITIZED
  GTEST_SKIP() << "sanitizer runtimes reserve more address space than the limit leaves";
#else
  ConvRun run = RunWithMemoryLimit(262144, {"--out-block", "268435456", "-f", "UTF-8", "-t", "UTF-16LE"}, "abc");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("out of memory"), std::string::npos) << run.err;
#endif
}

}  // namespace
}  // namespace kelvo_cli_test
