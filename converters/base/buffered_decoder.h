// BufferedDecoder: implements Convert once for decoders whose conversion step
// (ConvertNoBuffer) never keeps bytes between calls. The base holds the
// incomplete tail of the input (at most 16 bytes) and completes it with the
// next call's bytes.
#pragma once
#include <cstdint>

#include "converters/base/basic_decoder.h"

namespace kelvo {

class BufferedDecoder : public BasicDecoder {
 public:
  static constexpr int32_t kBufferCapacity = 16;

  // maxLengthFactor: Unichar per input byte at most. The leftover buffer is
  // part of the object, so construction cannot fail for lack of it.
  explicit BufferedDecoder(int32_t maxLengthFactor) : maxLengthFactor(maxLengthFactor) {}

  Result Convert(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) override;
  // srcLength * factor; held bytes are not counted.
  Result GetMaxLength(const char* src, int32_t srcLength, int32_t* destLength) override;
  // Drops the held bytes. Subclasses that override it call it too.
  Result Reset() override;

  ~BufferedDecoder() override = default;

  // The Convert contract, except that it never holds input: when the input
  // ends inside a character it returns STATUS_MORE_INPUT with srcLength
  // counting only the bytes of the complete characters it decoded.
  virtual Result ConvertNoBuffer(const char* src, int32_t* srcLength, Unichar* dest,
                                 int32_t* destLength) = 0;

 protected:
  int32_t LeftoverLength() const { return leftoverLength; }

 private:
  // Appends up to n bytes from *s to the held bytes; advances *s past them.
  void FillBuffer(const char** s, int32_t n);
  // Keeps held bytes k .. keep-1 (moved to the front) and drops the rest.
  void DropHeldFront(int32_t k, int32_t keep);

  char leftoverBuffer[kBufferCapacity] = {};
  const int32_t bufferCapacity = kBufferCapacity;
  int32_t leftoverLength = 0;
  int32_t maxLengthFactor;
};

}  // namespace kelvo
