// The units an encoder that drops by design really writes.
//
// Most encoders report a character they cannot write (STATUS_ENC_NO_MAPPING)
// or replace it as told. A few drop every unit outside their repertoire
// without a word ("x-iso-8859-6-8-x"); their SetErrorBehavior answers
// STATUS_NOT_IMPLEMENTED. A caller that must not lose text silently screens
// the units it hands them: a unit outside the set is reported, or replaced,
// like any unrepresentable character.
//
// The set starts from the encoder's representable set and keeps the units
// that, converted alone, give bytes: the representable set also claims
// units the encoder expects its callers to have rewritten first (Arabic
// letters in their nominal forms, to be shaped into presentation forms),
// and those are dropped when they arrive as they are.
#pragma once
#include <cstdint>
#include <vector>

#include "host/qv_ptr.h"
#include "host/unicode_converters.h"

namespace kelvo {

class WritableUnits {
 public:
  // Builds the set for `encoder`, whose SetErrorBehavior answered
  // `errorBehaviorResult`. Only an encoder that answered
  // STATUS_NOT_IMPLEMENTED drops by design; for every other one the set
  // stays inactive and every unit is left to the encoder. Resets the encoder.
  void Probe(UnicodeEncoder* encoder, Result errorBehaviorResult) {
    bits.clear();
    if (!encoder || errorBehaviorResult != STATUS_NOT_IMPLEMENTED) return;
    std::vector<uint32_t> claimed(kWords, 0);
    QvPtr<CharRepresentable> representable = QvQuery<CharRepresentable>(encoder);
    if (!representable || QV_FAILED(representable->FillRepresentable(claimed.data()))) return;
    bits.assign(kWords, 0);
    char out[32];
    for (uint32_t u = 0; u < 0x10000; ++u) {
      if (!(claimed[u >> 5] >> (u & 31) & 1)) continue;
      const Unichar unit = static_cast<Unichar>(u);
      encoder->Reset();
      int32_t srcLength = 1;
      int32_t destLength = sizeof out;
      Result r = encoder->Convert(&unit, &srcLength, out, &destLength);
      int32_t written = QV_SUCCEEDED(r) ? destLength : 0;
      destLength = sizeof out;
      if (QV_SUCCEEDED(encoder->Finish(out, &destLength))) written += destLength;
      if (r == STATUS_OK && srcLength == 1 && written == 0) written = WrittenBeforeAVowel(encoder, unit);
      if (r == STATUS_OK && srcLength == 1 && written > 0) bits[u >> 5] |= 1u << (u & 31);
    }
    encoder->Reset();
  }

  // Whether the screen applies at all.
  bool active() const { return !bits.empty(); }
  // Whether `u` reaches the output; always true while inactive.
  bool Writable(Unichar u) const { return bits.empty() || (bits[u >> 5] >> (u & 31) & 1); }

 private:
  static constexpr size_t kWords = 0x10000 / 32;

  // A unit that writes nothing alone may be the first part of a character
  // the encoder composes (a Hangul leading consonant waits for its vowel in
  // "x-x11johab"): the bytes it gives followed by a vowel. A unit the
  // encoder drops gives none this way either.
  static int32_t WrittenBeforeAVowel(UnicodeEncoder* encoder, Unichar unit) {
    const Unichar pair[2] = {unit, 0x1161};
    char out[32];
    encoder->Reset();
    int32_t srcLength = 2;
    int32_t destLength = sizeof out;
    const Result r = encoder->Convert(pair, &srcLength, out, &destLength);
    if (r != STATUS_OK || srcLength != 2) return 0;
    int32_t written = destLength;
    destLength = sizeof out;
    if (QV_SUCCEEDED(encoder->Finish(out, &destLength))) written += destLength;
    return written;
  }
  std::vector<uint32_t> bits;
};

}  // namespace kelvo
