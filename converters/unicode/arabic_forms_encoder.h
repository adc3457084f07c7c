// "x-iso-8859-6-8-x" encoder: an 8-bit Arabic charset for text already shaped
// into presentation forms. It writes ASCII, the Arabic punctuation, digits
// and vowel marks, and the presentation forms U+FE80-U+FEFC (the lam-alef
// ligatures as two bytes); every other unit is dropped.
#pragma once
#include <cstdint>

#include "converters/base/basic_encoder.h"

namespace kelvo {

class ArabicFormsEncoder final : public BasicEncoder {
 public:
  // Stops with STATUS_ENC_MORE_OUTPUT before a unit whose bytes do not fit.
  Result Convert(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength) override;
  Result Finish(char* dest, int32_t* destLength) override;
  // 2 bytes a unit at most.
  Result GetMaxLength(const Unichar* src, int32_t srcLength, int32_t* destLength) override;
  Result Reset() override;
  // There is no error behaviour to set: unwritable units are dropped.
  Result SetErrorBehavior(int32_t behavior, FallbackEncoder* fallback, Unichar replacement) override;
  // U+0000-U+007E, the Arabic punctuation, digits and marks, the
  // presentation forms, and the nominal Arabic letters U+0621-U+063A and
  // U+0641-U+064A, which callers shape into presentation forms first. (So
  // U+0000 is claimed though Convert drops it, and U+007F, which Convert
  // writes, is not claimed.)
  Result FillRepresentable(uint32_t* set) override;
};

Result CreateArabicFormsEncoder(qvISupports* outer, const QvID& iid, void** result);

}  // namespace kelvo
