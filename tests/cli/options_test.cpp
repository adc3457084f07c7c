// kelvo-conv's command line: usage errors, unknown charsets, the charset
// list, and files against standard input.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "conv_runner.h"

namespace kelvo_cli_test {
namespace {

// Counts newline characters, so a last line without a line end is not counted: "a\nb" gives 1. A
// message passes as one line only if it ends in a newline.
int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// Exit code 2 marks a command line that cannot be used, apart from the 1 of a conversion that
// fails. Input is supplied to each run, so an empty output shows that none of it was converted
// before the error.
TEST(KelvoConvOptions, UsageErrorsExitWithTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"-f", "UTF-8"},
      {"-t", "UTF-8"},
      {"-f"},
      {"-f", "UTF-8", "-t", "UTF-8", "--in-block", "0"},
      {"-f", "UTF-8", "-t", "UTF-8", "--out-block", "many"},
      {"-f", "UTF-8", "-t", "UTF-8", "--in-block=-3"},
      {"-f", "UTF-8", "-t", "UTF-8", "--in-block"},
      {"-q", "-f", "UTF-8", "-t", "UTF-8"},
  };
  for (const auto& args : cases) {
    ConvRun run = RunConv(args, "text");
    EXPECT_EQ(run.exitCode, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err, "");
  }
}

TEST(KelvoConvOptions, HelpGoesToStandardOutput) {
  ConvRun run = RunConv({"--help"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.out.find("usage: kelvo-conv"), std::string::npos);
}

// Short options take their value apart or attached, long ones apart or after "=". In the last case
// "--" ends the options and "-" stands for standard input. Its input block of 2 cuts the text as
// "ca", "f\xC3", "\xA9", so the final character must survive the split.
TEST(KelvoConvOptions, OptionSpellingsAgree) {
  const std::vector<std::vector<std::string>> cases = {
      {"-f", "UTF-8", "-t", "UTF-8"},
      {"-fUTF-8", "-tUTF-8"},
      {"--from-code", "UTF-8", "--to-code=UTF-8"},
      {"--in-block=2", "--out-block", "3", "-f", "UTF-8", "-t", "UTF-8", "--", "-"},
  };
  for (const auto& args : cases) {
    ConvRun run = RunConv(args, "caf\xC3\xA9");
    EXPECT_EQ(run.exitCode, 0) << ::testing::PrintToString(args) << run.err;
    EXPECT_EQ(run.out, "caf\xC3\xA9");
  }
}

TEST(KelvoConvOptions, UnknownCharsetIsOneLineAndExitOne) {
  const std::vector<std::vector<std::string>> cases = {
      {"-f", "no-such-charset", "-t", "UTF-8"},
      {"-f", "UTF-8", "-t", "no-such-charset"},
      {"-f", "", "-t", "UTF-8"},
  };
  for (const auto& args : cases) {
    ConvRun run = RunConv(args, "text");
    // args[1] is the value given to -f, empty in the last case alone. An empty name counts as a
    // usage error, with exit code 2 and two lines of message, while an unknown name gives 1 and
    // one line.
    EXPECT_EQ(run.exitCode, args[1].empty() ? 2 : 1) << ::testing::PrintToString(args);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Lines(run.err), args[1].empty() ? 2 : 1) << run.err;
  }
  ConvRun run = RunConv({"-f", "no-such-charset", "-t", "UTF-8"}, "text");
  EXPECT_EQ(run.err, "kelvo-conv: unknown charset 'no-such-charset' (no decoder for it)\n");
}

TEST(KelvoConvOptions, CharsetNamesIgnoreAsciiCase) {
  ConvRun run = RunConv({"-f", "utf-8", "-t", "Utf-8"}, "\xE2\x82\xAC");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "\xE2\x82\xAC");
}

TEST(KelvoConvOptions, ListNamesEachCharsetOnce) {
  ConvRun run = RunConv({"-l"});
  ASSERT_EQ(run.exitCode, 0);
  std::set<std::string> names;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_FALSE(line.empty());
    std::string name = line.substr(0, line.find(' '));
    // insert() reports false in second when the name is already in the set, which is how a
    // duplicate shows up.
    EXPECT_TRUE(names.insert(name).second) << name << " listed twice";
  }
  EXPECT_TRUE(names.count("UTF-8"));
  // Every listed charset converts one way or the other.
  for (const std::string& name : names) {
    // The input is empty, so no character can be malformed or unmappable and the exit code depends
    // on the converters alone. One success is enough, as a charset may have only a decoder or only
    // an encoder.
    ConvRun from = RunConv({"-f", name, "-t", "UTF-8"}, "");
    ConvRun to = RunConv({"-f", "UTF-8", "-t", name}, "");
    EXPECT_TRUE(from.exitCode == 0 || to.exitCode == 0) << name;
  }
}

TEST(KelvoConvFiles, FilesAndStandardInputGiveTheSameText) {
  TempFile first("caf\xC3\xA9 \xE2\x82");  // a character split between the two files
  TempFile second("\xAC end");
  const std::string whole = "caf\xC3\xA9 \xE2\x82\xAC end";
  std::vector<std::string> args = {"-f", "UTF-8", "-t", "UTF-8"};

  ConvRun fromStdin = RunConv(args, whole);
  // Works on a copy of args, so each run starts from the same options and adds only its own files.
  auto withFiles = [&](std::vector<std::string> files) {
    std::vector<std::string> a = args;
    a.insert(a.end(), files.begin(), files.end());
    return a;
  };
  ConvRun fromFiles = RunConv(withFiles({first.path(), second.path()}));
  ConvRun dash = RunConv(withFiles({"-"}), whole);
  // Here the split character spans a file and standard input: \xE2\x82 ends the file and \xAC
  // opens the input. Decoder state therefore has to carry over from one source to the next.
  ConvRun mixed = RunConv(withFiles({first.path(), "-"}), "\xAC end");
  for (const ConvRun* run : {&fromStdin, &fromFiles, &dash, &mixed}) {
    EXPECT_EQ(run->exitCode, 0) << run->err;
    EXPECT_EQ(run->out, whole);
  }
}

TEST(KelvoConvFiles, MissingFileStopsAfterTheFilesBeforeIt) {
  TempFile first("first ");
  ConvRun run = RunConv({"-f", "UTF-8", "-t", "UTF-8", first.path(), "/nonexistent/kelvo/input"});
  EXPECT_EQ(run.exitCode, 1);
  // The text of the readable file must be written even though a later file cannot be opened.
  EXPECT_EQ(run.out, "first ");
  EXPECT_EQ(Lines(run.err), 1);
  EXPECT_NE(run.err.find("/nonexistent/kelvo/input"), std::string::npos);
}

}  // namespace
}  // namespace kelvo_cli_test
