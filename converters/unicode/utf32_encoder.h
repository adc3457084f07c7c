// UTF-32 encoders of a fixed byte order: "UTF-32BE" and "UTF-32LE".
//
// A surrogate pair becomes the one 4-byte value of its code point; every
// other unit, a lone surrogate included, becomes its own 4-byte value. No
// byte-order mark is written. A high surrogate that ends the input is held
// until the next call shows whether its low half follows.
#pragma once
#include <cstdint>

#include "converters/base/basic_encoder.h"
#include "host/qv_ptr.h"

namespace kelvo {

class Utf32Encoder final : public BasicEncoder {
 public:
  explicit Utf32Encoder(bool bigEndian) : bigEndian(bigEndian) {}

  Result Convert(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength) override;
  // Writes a held high surrogate as its own value.
  Result Finish(char* dest, int32_t* destLength) override;
  // 4 bytes a unit, and 4 for a held surrogate.
  Result GetMaxLength(const Unichar* src, int32_t srcLength, int32_t* destLength) override;
  Result Reset() override;
  // Answers as every buffered encoder does, though nothing is ever
  // unrepresentable here.
  Result SetErrorBehavior(int32_t behavior, FallbackEncoder* fallback, Unichar replacement) override;
  // Every BMP code point.
  Result FillRepresentable(uint32_t* set) override;

 private:
  void Write(uint32_t value, char* d) const;

  const bool bigEndian;
  Unichar highSurrogate = 0;
  QvPtr<FallbackEncoder> fallbackEncoder;
};

Result CreateUtf32BeEncoder(qvISupports* outer, const QvID& iid, void** result);
Result CreateUtf32LeEncoder(qvISupports* outer, const QvID& iid, void** result);

}  // namespace kelvo
