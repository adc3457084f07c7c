// Growable byte and Unichar buffers, as a stream reader uses them: the byte
// buffer refills itself from an input stream keeping the bytes not yet
// used, the Unichar buffer is room for decoded text.
#pragma once
#include <cstdint>

#include "host/qv_export.h"
#include "host/qv_input_stream.h"
#include "host/qv_supports.h"
#include "host/qv_unichar.h"

inline constexpr QvID QV_IBYTEBUFFER_IID = QvMakeID("{4f0b7e29-a5c1-4d38-b2e7-6c19f8a3d054}");
inline constexpr QvID QV_IUNICHARBUFFER_IID = QvMakeID("{c6a3d81f-2e47-4b9c-95f0-7d8e1b64a2c3}");

class qvIByteBuffer : public qvISupports {
 public:
  static constexpr QvID IID = QV_IBYTEBUFFER_IID;
  // Bytes of data in the buffer.
  virtual uint32_t GetLength() = 0;
  // Room, in bytes.
  virtual uint32_t GetBufferSize() = 0;
  virtual char* GetBuffer() = 0;
  // Makes the room at least `size` bytes, keeping the data; never shrinks.
  virtual Result Grow(uint32_t size) = 0;
  // Moves the last `keep` bytes of data to the front, then reads from
  // `stream` into the room after them (once; a stream may give fewer bytes
  // than there is room for). Returns the number of bytes read, 0 at the end
  // of the stream, or -1 on failure; `*status` gets the stream's result
  // (STATUS_INVALID_ARG when `keep` exceeds the data). The length becomes
  // keep + bytes read. When the kept bytes fill the whole room the buffer
  // grows first, so a reader can always make progress.
  virtual int32_t Fill(Result* status, qvIInputStream* stream, uint32_t keep) = 0;

 protected:
  ~qvIByteBuffer() = default;
};

class qvIUnicharBuffer : public qvISupports {
 public:
  static constexpr QvID IID = QV_IUNICHARBUFFER_IID;
  // Units of text in the buffer (as set by its writer).
  virtual uint32_t GetLength() = 0;
  // STATUS_INVALID_ARG beyond the room.
  virtual Result SetLength(uint32_t length) = 0;
  // Room, in units.
  virtual uint32_t GetBufferSize() = 0;
  virtual Unichar* GetBuffer() = 0;
  // Makes the room at least `size` units, keeping the text; never shrinks.
  virtual Result Grow(uint32_t size) = 0;

 protected:
  ~qvIUnicharBuffer() = default;
};

// New buffers with room for `size` bytes or units (at least 16). An outer
// object is refused with STATUS_NO_AGGREGATION.
QV_EXPORT Result QV_NewByteBuffer(qvISupports* outer, uint32_t size, qvIByteBuffer** result);
QV_EXPORT Result QV_NewUnicharBuffer(qvISupports* outer, uint32_t size, qvIUnicharBuffer** result);
