// Utf8Encoder: UTF-16 units to UTF-8 bytes. Every unit has a UTF-8 form, so
// nothing is unmappable; the only state is a high surrogate that ended the
// previous input and waits for its low half.
#pragma once
#include <cstdint>

#include "host/unicode_converters.h"
#include "support/ref_counted.h"

namespace kelvo {

// Answers UnicodeEncoder and qvISupports only. Plain count, not atomic: an
// encoder is used by one thread at a time.
class Utf8Encoder final : public RefCounted<RefCount::kPlain, UnicodeEncoder> {
 public:
  Utf8Encoder() = default;

  Result Convert(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength) override;
  // Writes a held high surrogate as its 3-byte form.
  Result Finish(char* dest, int32_t* destLength) override;
  // 3 bytes per unit, plus 3 for a held high surrogate.
  Result GetMaxLength(const Unichar* src, int32_t srcLength, int32_t* destLength) override;
  Result Reset() override;
  // Ignored: there is nothing an error behaviour could apply to.
  Result SetErrorBehavior(int32_t behavior, FallbackEncoder* fallback, Unichar replacement) override;

  // Every BMP code point, surrogates included, is representable. Reached
  // through the class only: the CharRepresentable face is not offered.
  virtual Result FillRepresentable(uint32_t* set);

  // The same conversion unit by unit, without the fast paths for ASCII runs
  // and BMP text. Convert must give exactly what this gives; tests hold the
  // two together.
  Result ConvertPlain(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength);

  Unichar HeldSurrogate() const { return highSurrogate; }

 private:
  ~Utf8Encoder() override = default;

  template <bool kFast>
  Result ConvertImpl(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength);

  Unichar highSurrogate = 0;
};

Result CreateUtf8Encoder(qvISupports* outer, const QvID& iid, void** result);

}  // namespace kelvo
