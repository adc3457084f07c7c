// Byte input streams over files and memory. A stream has one reader at a
// time. Read hands out what is there (possibly fewer bytes than asked for);
// 0 bytes with success means the end. After Close every operation fails
// with STATUS_STREAM_CLOSED.
#pragma once
#include <cstdint>

#include "host/qv_export.h"
#include "host/qv_supports.h"

inline constexpr QvID QV_IINPUTSTREAM_IID = QvMakeID("{93c4e0d5-18ab-4f72-8e6c-b4a05d2f71e9}");

class qvIInputStream : public qvISupports {
 public:
  static constexpr QvID IID = QV_IINPUTSTREAM_IID;
  // Up to `count` bytes into `buffer`; `*read` gets the number (0 at the end
  // of the stream, and 0 on any failure).
  virtual Result Read(char* buffer, uint32_t count, uint32_t* read) = 0;
  // Bytes that can be read without waiting (for files and memory: all that
  // is left).
  virtual Result Available(uint64_t* result) = 0;
  // Closing twice is harmless.
  virtual Result Close() = 0;

 protected:
  ~qvIInputStream() = default;
};

// A stream over the file at `path`; STATUS_NOT_AVAILABLE when it cannot be
// opened for reading.
QV_EXPORT Result QV_NewFileInputStream(const char* path, qvIInputStream** result);
// A stream over a copy of `length` bytes of `data`. With `maxRead` above 0
// each Read hands out at most that many bytes, which lets tests show how a
// reader copes with short reads.
QV_EXPORT Result QV_NewByteInputStream(const char* data, uint32_t length, qvIInputStream** result,
                                       uint32_t maxRead = 0);
