/*
 * Two input streams behind one interface, one reading a file descriptor and one reading a private
 * copy of bytes in memory. Reads advance a position, and reaching the end is reported as success
 * with zero bytes read. After Close, both Read and Available return STATUS_STREAM_CLOSED. The
 * factory functions at the end check their arguments, acquire the descriptor or copy, and pass its
 * ownership to the new stream.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "corvo/object.h"
#include "host/qv_input_stream.h"

namespace corvo {
namespace {

class FileInputStream final : public Object<qvIInputStream> {
 public:
  explicit FileInputStream(int fd) : fd_(fd) {}

  Result Read(char* buffer, uint32_t count, uint32_t* read) override {
    if (!read) return STATUS_NULL_POINTER;
    *read = 0;
    if (fd_ < 0) return STATUS_STREAM_CLOSED;
    if (count && !buffer) return STATUS_NULL_POINTER;
    ssize_t n;
    // A signal can interrupt the read before any data arrives; that is no error, so the call is
    // repeated.
    do {
      n = ::read(fd_, buffer, count);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return STATUS_FAILURE;
    *read = static_cast<uint32_t>(n);
    return STATUS_OK;
  }
  Result Available(uint64_t* result) override {
    if (!result) return STATUS_NULL_POINTER;
    *result = 0;
    if (fd_ < 0) return STATUS_STREAM_CLOSED;
    struct stat st;
    // Moving by zero just asks for the position. It fails on a pipe, so Available fails there too.
    off_t pos = lseek(fd_, 0, SEEK_CUR);
    if (fstat(fd_, &st) != 0 || pos < 0) return STATUS_FAILURE;
    // A file that has shrunk below the current position gives 0 instead of a wrapped unsigned
    // difference.
    if (S_ISREG(st.st_mode) && st.st_size > pos) *result = static_cast<uint64_t>(st.st_size - pos);
    return STATUS_OK;
  }
  Result Close() override {
    if (fd_ >= 0) ::close(fd_);
    // Marks the stream closed, so a second Close, or the one in the destructor, cannot close a
    // descriptor number the process has since reused.
    fd_ = -1;
    return STATUS_OK;
  }

 private:
  ~FileInputStream() override { Close(); }
  int fd_;
};

class ByteInputStream final : public Object<qvIInputStream> {
 public:
  ByteInputStream(std::string data, uint32_t maxRead) : data_(std::move(data)), maxRead_(maxRead) {}

  Result Read(char* buffer, uint32_t count, uint32_t* read) override {
    if (!read) return STATUS_NULL_POINTER;
    *read = 0;
    if (closed_) return STATUS_STREAM_CLOSED;
    if (count && !buffer) return STATUS_NULL_POINTER;
    size_t n = data_.size() - pos_;
    if (n > count) n = count;
    // A `maxRead_` of 0 means no cap. With 10 bytes held, a cap of 4 and a count of 100,
    // successive reads give 4, 4, 2 and then 0.
    if (maxRead_ && n > maxRead_) n = maxRead_;
    if (n) std::memcpy(buffer, data_.data() + pos_, n);
    pos_ += n;
    *read = static_cast<uint32_t>(n);
    return STATUS_OK;
  }
  Result Available(uint64_t* result) override {
    if (!result) return STATUS_NULL_POINTER;
    *result = 0;
    if (closed_) return STATUS_STREAM_CLOSED;
    *result = data_.size() - pos_;
    return STATUS_OK;
  }
  Result Close() override {
    closed_ = true;
    data_.clear();
    data_.shrink_to_fit();
    // Reset along with the data so that size minus position stays at zero and cannot wrap.
    pos_ = 0;
    return STATUS_OK;
  }

 private:
  std::string data_;
  size_t pos_ = 0;
  uint32_t maxRead_;
  bool closed_ = false;
};

}  // namespace
}  // namespace corvo

QV_EXPORT Result QV_NewFileInputStream(const char* path, qvIInputStream** result) {
  if (!result) return STATUS_NULL_POINTER;
  *result = nullptr;
  if (!path) return STATUS_NULL_POINTER;
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return STATUS_NOT_AVAILABLE;
  struct stat st;
  // Opening a directory for reading succeeds on POSIX systems, so it has to be refused here.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return STATUS_NOT_AVAILABLE;
  }
  Result r = corvo::ConstructAndQuery<corvo::FileInputStream>(nullptr, qvIInputStream::IID,
                                                              reinterpret_cast<void**>(result), fd);
  // With no stream built, the descriptor still belongs to this function. After any other failure
  // the stream's destructor has already closed it.
  if (r == STATUS_OUT_OF_MEMORY) ::close(fd);
  return r;
}

QV_EXPORT Result QV_NewByteInputStream(const char* data, uint32_t length, qvIInputStream** result,
                                       uint32_t maxRead) {
  if (!result) return STATUS_NULL_POINTER;
  *result = nullptr;
  if (!data && length) return STATUS_NULL_POINTER;
  // ConstructAndQuery reports a failed object allocation as a status, but copying the bytes into
  // the string can throw.
  try {
    return corvo::ConstructAndQuery<corvo::ByteInputStream>(nullptr, qvIInputStream::IID,
                                                            reinterpret_cast<void**>(result),
                                                            std::string(data ? data : "", length), maxRead);
  } catch (const std::bad_alloc&) {
    return STATUS_OUT_OF_MEMORY;
  }
}
