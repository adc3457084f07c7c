/*
 * Serves a list of files as one byte stream, opening each file only when a read reaches it. One
 * read returns bytes from one file at most: with a block of 4, files holding "abc" and "de" give
 * 3, 2 and then 0 bytes. The first failure sets error_, and later reads then fail too.
 */
#include "cli/file_sequence_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace kelvo::cli {

// A block of 0 is raised to 1, since a read of no bytes would look like the end of the input.
FileSequenceStream::FileSequenceStream(std::vector<std::string> files, uint32_t block)
    : files_(std::move(files)), block_(std::max<uint32_t>(block, 1)) {}

FileSequenceStream::~FileSequenceStream() { CloseCurrent(); }

void FileSequenceStream::CloseCurrent() {
  if (current_ && !currentIsStdin_) std::fclose(current_);
  current_ = nullptr;
}

// False means either that no file is left or that an open failed; Read tells them apart by error_.
bool FileSequenceStream::OpenNext() {
  if (next_ >= files_.size()) return false;
  currentName_ = files_[next_++];
  currentIsStdin_ = currentName_ == "-";
  current_ = currentIsStdin_ ? stdin : std::fopen(currentName_.c_str(), "rb");
  if (!current_) {
    int error = errno;
    error_ = "cannot open '" + currentName_ + "': " + std::strerror(error);
    return false;
  }
  return true;
}

Result FileSequenceStream::Read(char* buffer, uint32_t count, uint32_t* read) {
  if (!read) return STATUS_NULL_POINTER;
  *read = 0;
  if (closed_) return STATUS_STREAM_CLOSED;
  if (!error_.empty()) return STATUS_FAILURE;
  const size_t want = std::min(count, block_);
  while (want > 0) {
    if (!current_ && !OpenNext()) return error_.empty() ? STATUS_OK : STATUS_FAILURE;
    size_t got = std::fread(buffer, 1, want, current_);
    if (got > 0) {
      *read = static_cast<uint32_t>(got);
      bytesRead_ += got;
      return STATUS_OK;
    }
    // fread gives 0 at the end of a file and on failure alike; only a failure stops the stream.
    if (std::ferror(current_)) {
      error_ = "cannot read '" + (currentIsStdin_ ? std::string("standard input") : currentName_) + "'";
      CloseCurrent();
      return STATUS_FAILURE;
    }
    CloseCurrent();  // this file is done: the next one goes on
  }
  return STATUS_OK;
}

Result FileSequenceStream::Available(uint64_t* result) {
  if (!result) return STATUS_NULL_POINTER;
  *result = 0;
  return closed_ ? STATUS_STREAM_CLOSED : STATUS_OK;
}

Result FileSequenceStream::Close() {
  CloseCurrent();
  closed_ = true;
  return STATUS_OK;
}

}  // namespace kelvo::cli
