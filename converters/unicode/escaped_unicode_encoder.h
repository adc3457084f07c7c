// "x-u-escaped" encoder: every unit above U+007F becomes "\u" and four
// uppercase hexadecimal digits; a backslash is doubled unless "n", "r" or "t"
// follows it, so text that already holds such a sequence passes unchanged.
// Stateless: Convert is one loop over the input, with no internal buffer and
// no error behaviour, since every unit has a form.
#pragma once
#include <cstdint>

#include "converters/base/buffered_encoder.h"

namespace kelvo {

class EscapedUnicodeEncoder final : public BufferedEncoder {
 public:
  EscapedUnicodeEncoder() : BufferedEncoder(6) {}

  Result Convert(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength) override;
  // Nothing is ever held: 0 bytes.
  Result Finish(char* dest, int32_t* destLength) override;
  // Convert does not go through the buffered step.
  Result ConvertNoBufferNoError(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength) override;
  // Every BMP code point.
  Result FillRepresentable(uint32_t* set) override;
};

Result CreateEscapedUnicodeEncoder(qvISupports* outer, const QvID& iid, void** result);

}  // namespace kelvo
