// "x-u-escaped" encoder: every unit above U+007F becomes "\u" and four
// uppercase hexadecimal digits; a backslash is doubled unless "n", "r" or "t"
// follows it, so text that already holds such a sequence passes unchanged.
// Convert is one loop over the input, with no internal buffer and no error
// behaviour, since every unit has a form. The one state is a backslash that
// ended the input: its form depends on the unit after it, which only the
// next call (or Finish) shows, so the bytes do not depend on where the text
// is cut.
#pragma once
#include <cstdint>

#include "converters/base/buffered_encoder.h"

namespace kelvo {

class EscapedUnicodeEncoder final : public BufferedEncoder {
 public:
  EscapedUnicodeEncoder() : BufferedEncoder(6) {}

  Result Convert(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength) override;
  // Writes a held backslash as two, which decode to one whatever follows.
  Result Finish(char* dest, int32_t* destLength) override;
  Result Reset() override;
  // 6 bytes a unit, and 2 for a held backslash.
  Result GetMaxLength(const Unichar* src, int32_t srcLength, int32_t* destLength) override;
  // Convert does not go through the buffered step.
  Result ConvertNoBufferNoError(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength) override;
  // Every BMP code point.
  Result FillRepresentable(uint32_t* set) override;

 private:
  bool heldBackslash = false;
};

Result CreateEscapedUnicodeEncoder(qvISupports* outer, const QvID& iid, void** result);

}  // namespace kelvo
