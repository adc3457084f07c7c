// BufferedEncoder: the error behaviours and the internal output buffer that
// most encoders share. A subclass supplies only ConvertNoBufferNoError, a step
// that stops at the first character it cannot represent, and, for a stateful
// charset, FinishNoBuffer.
//
// When the bytes of the next character do not fit into the caller's room, the
// character is encoded into the internal buffer, as much as fits is written,
// and the rest goes out first in the next Convert or in Finish.
#pragma once
#include <cstdint>

#include "converters/base/basic_encoder.h"
#include "host/qv_ptr.h"

namespace kelvo {

class BufferedEncoder : public BasicEncoder {
 public:
  // The internal buffer starts at this size and doubles when a character's
  // bytes do not fit into it ...
  static constexpr int32_t kInitialBufferCapacity = 16;
  // ... up to this size. A step that still asks for more room here can never
  // be satisfied (a generator that cannot place a code asks whatever the
  // room): its character is treated as one the charset cannot represent.
  static constexpr int32_t kMaxBufferCapacity = 256;

  explicit BufferedEncoder(int32_t maxBytesPerChar);
  ~BufferedEncoder() override;

  Result Convert(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength) override;
  Result Finish(char* dest, int32_t* destLength) override;
  Result GetMaxLength(const Unichar* src, int32_t srcLength, int32_t* destLength) override;
  Result Reset() override;
  Result SetErrorBehavior(int32_t behavior, FallbackEncoder* fallback, Unichar replacement) override;

  // The step with the error behaviour applied; encoders that ignore the
  // behaviour replace it.
  virtual Result ConvertNoBuffer(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength);
  // Encodes until the input ends (STATUS_OK), the next character does not fit
  // (STATUS_ENC_MORE_OUTPUT, not consumed) or a character cannot be
  // represented (STATUS_ENC_NO_MAPPING, consumed, nothing written for it).
  virtual Result ConvertNoBufferNoError(const Unichar* src, int32_t* srcLength, char* dest,
                                        int32_t* destLength) = 0;
  // Writes the closing bytes of a stateful charset; the default has none.
  virtual Result FinishNoBuffer(char* dest, int32_t* destLength);

 protected:
  int32_t ErrorBehavior() const { return errorBehavior; }
  Unichar Replacement() const { return replacement; }
  FallbackEncoder* Fallback() const { return fallbackEncoder.get(); }
  int32_t PendingLength() const { return pendingEnd - pendingStart; }

 private:
  // Writes pending bytes to [*d, destEnd); STATUS_ENC_MORE_OUTPUT while some
  // remain.
  Result FlushBuffer(char** d, char* destEnd);
  // Runs `step` into the internal buffer, doubling it while the step asks for
  // more room, and makes what it wrote the pending bytes. Returns the step's
  // result or STATUS_OUT_OF_MEMORY; *atCap tells that the step still asked
  // for more room at kMaxBufferCapacity (nothing is pending then).
  template <class Step>
  Result GrowAndRefill(Step step, bool* atCap);
  // The error behaviour for a character no buffer size can hold, into the
  // internal buffer; the character counts as consumed.
  Result EncodeAsUnrepresentable(Unichar ch);

  char inlineBuffer[kInitialBufferCapacity];
  char* buffer = inlineBuffer;
  int32_t bufferCapacity = kInitialBufferCapacity;
  int32_t pendingStart = 0;
  int32_t pendingEnd = 0;
  int32_t errorBehavior = ON_ERROR_SIGNAL;
  QvPtr<FallbackEncoder> fallbackEncoder;
  Unichar replacement = 0;
  int32_t maxBytesPerChar;
};

}  // namespace kelvo
