// The options kelvo-conv shares with iconv(1) and the ones it adds: -o
// replaces the output file only when the conversion succeeds, --unmappable
// and --malformed choose what becomes of each kind of fault, a replacement
// the target cannot write leaves the character out with one warning, -s
// drops warnings, --version and --progress.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <fstream>
#include <string>
#include <vector>

#include "conv_runner.h"

namespace kelvo_cli_test {
namespace {

// A fresh directory, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    char dir[] = "/tmp/kelvo-conv-out-XXXXXX";
    if (!mkdtemp(dir)) throw std::runtime_error("mkdtemp failed");
    path_ = dir;
  }
  ~TempDir() {
    for (const std::string& name : Names()) unlink((path_ + "/" + name).c_str());
    rmdir(path_.c_str());
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string Write(const std::string& name, const std::string& contents, mode_t mode = 0644) const {
    const std::string file = path_ + "/" + name;
    std::ofstream(file, std::ios::binary) << contents;
    chmod(file.c_str(), mode);
    return file;
  }
  // The entries, "." and ".." left out.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    if (DIR* d = opendir(path_.c_str())) {
      while (dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.emplace_back(e->d_name);
      closedir(d);
    }
    return names;
  }

 private:
  std::string path_;
};

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(KelvoConvOutputFile, WrittenOnlyWhenTheConversionSucceeds) {
  struct Case {
    const char* name;
    std::vector<std::string> args;  // before -o; the input file, if any, follows
    std::string input;
    bool missingInput;  // a second input file that does not exist
    int exitCode;
  } cases[] = {
      {"success", {"-f", "UTF-8", "-t", "ISO-8859-1"}, "caf\xC3\xA9", false, 0},
      {"malformed input", {"-f", "UTF-8", "-t", "ISO-8859-1"}, "caf\xC3", false, 1},
      {"malformed in the middle", {"-f", "UTF-8", "-t", "ISO-8859-1"}, "ab\xFF" "cd", false, 1},
      {"unmappable character", {"-f", "UTF-8", "-t", "ISO-8859-1"}, "a\xE2\x82\xAC", false, 1},
      {"unknown charset", {"-f", "UTF-8", "-t", "no-such-charset"}, "abc", false, 1},
      {"a missing input file", {"-f", "UTF-8", "-t", "ISO-8859-1"}, "abc", true, 1},
      {"replaced with -c", {"-c", "-f", "UTF-8", "-t", "ISO-8859-1"}, "a\xE2\x82\xAC", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool existing : {false, true}) {
      TempDir dir;
      const std::string input = dir.Write("input", c.input);
      const std::string output = dir.path() + "/output";
      if (existing) dir.Write("output", "the old text", 0640);
      std::vector<std::string> args = c.args;
      args.insert(args.end(), {"-o", output, input});
      if (c.missingInput) args.push_back(dir.path() + "/missing");
      ConvRun run = RunConv(args);
      EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
      EXPECT_EQ(run.out, "") << "nothing on standard output";
      if (c.exitCode == 0) {
        ConvRun direct = RunConv(std::vector<std::string>(c.args.begin(), c.args.end()), c.input);
        EXPECT_EQ(ReadFile(output), direct.out);
        // The mode of the file replaced, or what the umask leaves of rw-rw-rw-.
        const mode_t mask = umask(0);
        umask(mask);
        EXPECT_EQ(ModeOf(output), existing ? 0640 : (0666 & ~mask));
      } else if (existing) {
        EXPECT_EQ(ReadFile(output), "the old text");
        EXPECT_EQ(ModeOf(output), 0640u);
      } else {
        EXPECT_EQ(access(output.c_str(), F_OK), -1) << "no output file after a failure";
      }
      // No temporary file is left behind.
      std::vector<std::string> expected = {"input"};
      if (existing || c.exitCode == 0) expected.push_back("output");
      std::vector<std::string> names = dir.Names();
      std::sort(names.begin(), names.end());
      EXPECT_EQ(names, expected);
    }
  }
}

TEST(KelvoConvOutputFile, SpellingsAndErrors) {
  TempDir dir;
  const std::string output = dir.path() + "/out";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-o", output}, {"-o" + output}, {"--output", output}, {"--output=" + output}}) {
    unlink(output.c_str());
    std::vector<std::string> a = {"-f", "UTF-8", "-t", "UTF-16LE"};
    a.insert(a.end(), args.begin(), args.end());
    ConvRun run = RunConv(a, "ok");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFile(output), std::string("o\0k\0", 4));
  }
  ConvRun noDir = RunConv({"-f", "UTF-8", "-t", "UTF-8", "-o", dir.path() + "/no/such/dir/out"}, "x");
  EXPECT_EQ(noDir.exitCode, 1);
  EXPECT_NE(noDir.err.find("cannot write '" + dir.path() + "/no/such/dir/out'"), std::string::npos) << noDir.err;
  ConvRun noName = RunConv({"-f", "UTF-8", "-t", "UTF-8", "-o"}, "x");
  EXPECT_EQ(noName.exitCode, 2);
}

// What replaces a character the target lacks, BMP and supplementary, in
// every block size; the stateful ISO-2022-JP returns to ASCII for it.
TEST(KelvoConvUnmappable, EachModeInEveryBlockSize) {
  const std::string input = "a\xE2\x82\xAC" "b\xF0\x9F\x98\x80" "c";  // a € b 😀 c
  struct Case {
    const char* mode;
    std::string latin1;  // the output in ISO-8859-1
    int exitCode;
  } cases[] = {
      {"stop", "a", 1},
      {"replace", "a?b?c", 0},
      {"ncr", "a&#8364;b&#128512;c", 0},
      {"escape", "a\\u20ACb\\uD83D\\uDE00c", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    for (const char* block : {"1", "2", "3", "7", "65536"}) {
      for (const char* target : {"ISO-8859-1", "ISO-2022-JP"}) {
        ConvRun run = RunConv({"-f", "UTF-8", "-t", target, std::string("--unmappable=") + c.mode, "--in-block", block,
                               "--out-block", block},
                              input);
        EXPECT_EQ(run.exitCode, c.exitCode) << target << " block " << block << ": " << run.err;
        if (c.exitCode == 0) {
          EXPECT_EQ(run.err, "");
        }
        EXPECT_EQ(run.out, c.latin1) << target << " block " << block;  // ASCII in both
      }
    }
  }
  // The two spellings and -c agree; an explicit mode wins over -c.
  EXPECT_EQ(RunConv({"-f", "UTF-8", "-t", "ISO-8859-1", "--unmappable", "ncr"}, input).out, "a&#8364;b&#128512;c");
  EXPECT_EQ(RunConv({"-c", "-f", "UTF-8", "-t", "ISO-8859-1"}, input).out, "a?b?c");
  ConvRun stops = RunConv({"-c", "--unmappable=stop", "-f", "UTF-8", "-t", "ISO-8859-1"}, input);
  EXPECT_EQ(stops.exitCode, 1);
  EXPECT_NE(stops.err.find("cannot convert U+20AC at character offset 1"), std::string::npos) << stops.err;
  // Kanji around an escape: the encoder leaves and re-enters JIS X 0208.
  ConvRun kanji = RunConv({"-f", "UTF-8", "-t", "ISO-2022-JP", "--unmappable=escape"}, "\xE6\xBC\xA2\xE2\x82\xAC\xE5\xAD\x97");
  ASSERT_EQ(kanji.exitCode, 0) << kanji.err;
  ConvRun back = RunConv({"-f", "ISO-2022-JP", "-t", "UTF-8"}, kanji.out);
  EXPECT_EQ(back.out, "\xE6\xBC\xA2\\u20AC\xE5\xAD\x97");
}

TEST(KelvoConvMalformed, StopOrReplaceOnItsOwn) {
  struct Case {
    std::vector<std::string> options;
    std::string input;
    int exitCode;
    std::string out;
    std::string message;
  } cases[] = {
      {{"--malformed=stop"}, "a\xFF" "b", 1, "a", "malformed input at byte offset 1"},
      {{"--malformed=replace"}, "a\xFF" "b", 0, "a\xEF\xBF\xBD" "b", ""},
      {{"--malformed", "replace"}, "a\xE2\x82", 0, "a\xEF\xBF\xBD", ""},
      // Malformed input replaced, but a character the target lacks still stops.
      {{"--malformed=replace", "-t", "ISO-8859-1"}, "\xFF\xE2\x82\xAC", 1, "", "cannot convert U+FFFD at character offset 0"},
      {{"--malformed=replace", "--unmappable=ncr", "-t", "ISO-8859-1"}, "\xFF" "x", 0, "&#65533;x", ""},
      // -c replaces both, and an explicit --malformed=stop wins over it.
      {{"-c", "--malformed=stop"}, "a\xFF" "b", 1, "a", "malformed input at byte offset 1"},
      {{"--malformed=stop", "-c"}, "a\xFF" "b", 1, "a", "malformed input at byte offset 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    std::vector<std::string> args = {"-f", "UTF-8", "-t", "UTF-8"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    for (const char* block : {"1", "2", "65536"}) {
      std::vector<std::string> a = args;
      a.insert(a.end(), {"--in-block", block});
      ConvRun run = RunConv(a, c.input);
      EXPECT_EQ(run.exitCode, c.exitCode) << block << ": " << run.err;
      EXPECT_EQ(run.out, c.out) << block;
      if (c.message.empty())
        EXPECT_EQ(run.err, "") << block;
      else
        EXPECT_NE(run.err.find(c.message), std::string::npos) << block << ": " << run.err;
    }
  }
}

// x-zapf-dingbats has no "?": a character it lacks is left out, and one
// line at the end counts them; -s drops that warning, never an error.
TEST(KelvoConvSilent, SkippedReplacementsAreOneWarningThatSilentDrops) {
  const std::string dingbat = "\xE2\x9C\x88";  // U+2708, in the charset
  const std::string input = dingbat + "ab" + dingbat + "\xF0\x9F\x98\x80";  // two letters and a pair it lacks
  ConvRun one = RunConv({"-f", "UTF-8", "-t", "x-zapf-dingbats"}, dingbat);
  ASSERT_EQ(one.exitCode, 0) << one.err;
  struct Case {
    std::vector<std::string> options;
    std::string warning;
  } cases[] = {
      {{"-c"}, "kelvo-conv: warning: 3 characters that x-zapf-dingbats cannot represent, nor their replacement, were left out\n"},
      {{"--unmappable=ncr"}, "kelvo-conv: warning: 3 characters that x-zapf-dingbats cannot represent, nor their replacement, were left out\n"},
      {{"-c", "-s"}, ""},
      {{"--silent", "--unmappable=escape"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    for (const char* block : {"1", "65536"}) {
      std::vector<std::string> args = {"-f", "UTF-8", "-t", "x-zapf-dingbats", "--out-block", block};
      args.insert(args.end(), c.options.begin(), c.options.end());
      ConvRun run = RunConv(args, input);
      EXPECT_EQ(run.exitCode, 0);
      EXPECT_EQ(run.out, one.out + one.out);
      EXPECT_EQ(run.err, c.warning);
    }
  }
  ConvRun single = RunConv({"-c", "-f", "UTF-8", "-t", "x-zapf-dingbats"}, "a");
  EXPECT_EQ(single.err, "kelvo-conv: warning: 1 character that x-zapf-dingbats cannot represent, nor their replacement, was left out\n");
  // An error is still reported with -s.
  ConvRun error = RunConv({"-s", "-f", "UTF-8", "-t", "ISO-8859-1"}, "\xE2\x82\xAC");
  EXPECT_EQ(error.exitCode, 1);
  EXPECT_EQ(error.err, "kelvo-conv: cannot convert U+20AC at character offset 0 to ISO-8859-1\n");
}

TEST(KelvoConvOptions, VersionAndNewUsageErrors) {
  ConvRun version = RunConv({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out.rfind("kelvo-conv ", 0), 0u) << version.out;
  EXPECT_NE(version.out.find_first_of("0123456789"), std::string::npos) << version.out;
  EXPECT_EQ(version.out.find("unknown"), std::string::npos) << version.out;
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--unmappable=sometimes"},
                                               {"--unmappable"},
                                               {"--malformed=ncr"},
                                               {"--malformed="}}) {
    std::vector<std::string> a = {"-f", "UTF-8", "-t", "UTF-8"};
    a.insert(a.end(), args.begin(), args.end());
    ConvRun run = RunConv(a, "x");
    EXPECT_EQ(run.exitCode, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(run.out, "");
  }
}

// Progress is drawn only on a terminal: with standard error a pipe, the
// option changes nothing.
TEST(KelvoConvOptions, ProgressOnlyOnATerminal) {
  TempDir dir;
  const std::string input = dir.Write("input", std::string(300000, 'x'));
  ConvRun run = RunConv({"--progress", "-f", "UTF-8", "-t", "UTF-16LE", input});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.size(), 600000u);
}

}  // namespace
}  // namespace kelvo_cli_test
