// Runs kelvo-conv as a child process with given arguments and standard
// input, and collects what it wrote and how it ended.
#pragma once
#include <string>
#include <vector>

namespace kelvo_cli_test {

struct ConvRun {
  int exitCode = -1;  // -1 when the process did not exit normally (a crash)
  std::string out;    // standard output, bytes
  std::string err;    // standard error
  long maxRssKb = 0;  // peak resident memory of the child
};

ConvRun RunConv(const std::vector<std::string>& args, const std::string& input = {});
// The same for any program (a peer converter such as iconv).
ConvRun RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& input = {});

// A file in a fresh temporary directory, removed with the object.
class TempFile {
 public:
  explicit TempFile(const std::string& contents);
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string dir_, path_;
};

std::string ReadFile(const std::string& path);

// Names that `kelvo-conv -l` lists.
bool ConvLists(const std::string& charset);

}  // namespace kelvo_cli_test
