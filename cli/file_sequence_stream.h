// kelvo-conv's input as one byte stream of the host: the files in order
// (standard input for "-"), so that a character may run from one file into
// the next. Each read hands out at most a block of bytes, which is what
// --in-block sets. A file that cannot be opened or read ends the stream
// early with a failure; kelvo-conv takes that as the end of the text, and
// error() tells it what happened.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/qv_input_stream.h"
#include "host/qv_ptr.h"
#include "support/ref_counted.h"

namespace kelvo::cli {

// Read on the command's one thread: a plain count.
class FileSequenceStream final : public RefCounted<RefCount::kPlain, qvIInputStream> {
 public:
  FileSequenceStream(std::vector<std::string> files, uint32_t block);

  Result Read(char* buffer, uint32_t count, uint32_t* read) override;
  Result Available(uint64_t* result) override;
  Result Close() override;

  // Empty while every file opened and read; else the message for the one
  // that failed ("cannot open 'x': No such file or directory").
  const std::string& error() const { return error_; }
  // Bytes handed out so far: at the end, the length of the whole input.
  uint64_t bytesRead() const { return bytesRead_; }

 private:
  ~FileSequenceStream() override;
  bool OpenNext();
  void CloseCurrent();

  std::vector<std::string> files_;
  uint32_t block_;
  size_t next_ = 0;
  std::FILE* current_ = nullptr;
  bool currentIsStdin_ = false;
  std::string currentName_;
  bool closed_ = false;
  uint64_t bytesRead_ = 0;
  std::string error_;
};

}  // namespace kelvo::cli
