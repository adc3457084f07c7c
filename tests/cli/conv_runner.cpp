/*
 * Runs a program to completion with its standard streams tied to temporary files, then reads those
 * files back into a ConvRun. RunConv and, through it, ConvLists both end in RunProgram, which
 * creates the files, spawns the child, waits and only then collects the output. Failure to start
 * or wait throws; a failing child is an ordinary result.
 */
#include "conv_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace kelvo_cli_test {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TempFile::TempFile(const std::string& contents) {
  char dir[] = "/tmp/kelvo_cli_XXXXXX";
  if (!mkdtemp(dir)) throw std::runtime_error("mkdtemp failed");
  dir_ = dir;
  path_ = dir_ + "/file";
  // The unnamed stream closes at the end of this statement, so the contents are on file before a
  // child opens it.
  std::ofstream(path_, std::ios::binary) << contents;
}

TempFile::~TempFile() {
  // The file goes first, since rmdir removes only an empty directory.
  std::remove(path_.c_str());
  rmdir(dir_.c_str());
}

ConvRun RunConv(const std::vector<std::string>& args, const std::string& input) {
  return RunProgram(KELVO_CONV, args, input);
}

ConvRun RunProgram(const std::string& path, const std::vector<std::string>& args, const std::string& input) {
  // Files rather than pipes: nothing can block, however much is written.
  TempFile in(input), out(""), err("");
  std::vector<char*> argv;
  std::string program = path;
  argv.push_back(program.data());
  // argv points into these strings, so they must stay unchanged until the spawn.
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.path().c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.path().c_str(), O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err.path().c_str(), O_WRONLY | O_TRUNC, 0);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ConvRun run;
  if (spawned != 0) throw std::runtime_error("cannot start " + program);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("wait4 failed");
  // Exit status 2 gives 2; death by a signal gives -1.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.maxRssKb = usage.ru_maxrss;
  run.out = ReadFile(out.path());
  run.err = ReadFile(err.path());
  return run;
}

bool ConvLists(const std::string& charset) {
  // Static, so the listing is run once per test process.
  static const std::string listing = RunConv({"-l"}).out;
  std::istringstream lines(listing);
  // Each line: the name, its directions, its title.
  for (std::string line; std::getline(lines, line);)
    if (line.substr(0, line.find(' ')) == charset) return true;
  return false;
}

}  // namespace kelvo_cli_test
