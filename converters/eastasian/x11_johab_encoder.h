// "x-x11johab" encoder: Hangul as the 16-bit glyph codes of a Johab-arranged
// font (x11johab_glyphs.h), high byte first, one code each for the
// initial, the vowel and the final of a syllable in the shapes their
// neighbours call for. Precomposed syllables and conjoining jamo are read;
// every other character is dropped, as a font has no glyph for it.
//
// Jamo gather into a syllable until it is complete: an initial waits for a
// vowel or a final (alone it is never written), a vowel waits for a final,
// the next initial or syllable, or Finish. The syllable in progress lives
// in the fields, so text cut between calls anywhere, and any output room,
// give the glyphs one call gives.
#pragma once
#include <cstdint>

#include "converters/base/basic_encoder.h"

namespace kelvo {

class X11JohabEncoder final : public BasicEncoder {
 public:
  // Every character counts as read once handled; a syllable whose codes do
  // not fit stops the call with STATUS_ENC_MORE_OUTPUT before the character
  // that completes or follows it, nothing of it written.
  Result Convert(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength) override;
  // Writes a syllable that has a vowel or a final; a lone initial is
  // dropped. STATUS_ENC_MORE_OUTPUT, nothing written, when it does not fit.
  Result Finish(char* dest, int32_t* destLength) override;
  // 6 bytes a character, and 6 for the syllable Finish may write.
  Result GetMaxLength(const Unichar* src, int32_t srcLength, int32_t* destLength) override;
  Result Reset() override;
  // STATUS_NOT_IMPLEMENTED: there is nothing to replace; characters without
  // glyphs are dropped.
  Result SetErrorBehavior(int32_t behavior, FallbackEncoder* fallback, Unichar replacement) override;
  // The precomposed syllables and the jamo that have a glyph.
  Result FillRepresentable(uint32_t* set) override;

 private:
  // Writes the syllable in progress and starts a new one; false, nothing
  // written and nothing changed, when its codes do not fit.
  template <class Writer>
  bool WriteSyllable(Writer& out);
  void ClearSyllable();

  // 1: no vowel since the last syllable was written; 2: a vowel waits.
  uint8_t state = 1;
  uint8_t initialIndex = 0x5F;
  uint8_t vowelIndex = 0;
  uint8_t finalIndex = 0;
};

Result CreateX11JohabEncoder(qvISupports* outer, const QvID& iid, void** result);

}  // namespace kelvo
