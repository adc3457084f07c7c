#include "converters/eastasian/x11_johab_encoder.h"

#include <limits>

#include "converters/base/dest_writer.h"
#include "converters/eastasian/x11_johab_glyphs.h"
#include "support/component_constructor.h"

namespace kelvo {
namespace {

using namespace x11johab;

constexpr Unichar kSyllableFirst = 0xAC00;
constexpr Unichar kSyllableLast = 0xD7A3;
constexpr Unichar kInitialFirst = 0x1100;
constexpr Unichar kInitialLast = 0x115F;
constexpr Unichar kVowelFirst = 0x1160;
constexpr Unichar kVowelLast = 0x11A2;
constexpr Unichar kFinalFirst = 0x11A8;
constexpr Unichar kFinalLast = 0x11F9;
// finalIndex = c - 0x11A7, so that 0 stays "no final".
constexpr Unichar kFinalBase = 0x11A7;
// A precomposed syllable x = c - 0xAC00 is initial x / 588, vowel
// (x / 28) mod 21, final x mod 28.
constexpr int kModernVowels = 21;
constexpr int kModernFinals = 28;  // with "none"
constexpr int kMaxCodesPerSyllable = 3;
constexpr int kBytesPerCode = 2;

static_assert(kInitialLast - kInitialFirst < kInitialCount);
static_assert(kVowelLast - kVowelFirst < kVowelCount);
static_assert(kFinalLast - kFinalBase < kFinalCount);

// The glyph codes of one syllable; returns their number (1-3).
int SyllableCodes(uint8_t initial, uint8_t vowel, uint8_t final, uint16_t codes[kMaxCodesPerSyllable]) {
  int n = 0;
  const bool hasFinal = final != 0;
  if (const uint16_t base = kInitialGlyphBase[initial])
    codes[n++] = static_cast<uint16_t>(base + (hasFinal ? kInitialOffsetWithFinal[vowel] : kInitialOffsetNoFinal[vowel]));
  const uint16_t vowelBase = kVowelGlyphBase[vowel];
  if (vowelBase) {
    int offset;
    if (kVowelShapeClass[vowel])
      offset = (hasFinal ? 2 : 0) + (initial != 0x00 && initial != 0x0F ? 1 : 0);
    else
      offset = kVowelOffsetByFinal[final];
    codes[n++] = static_cast<uint16_t>(vowelBase + offset);
  }
  if (const uint16_t base = kFinalGlyphBase[final])
    codes[n++] = static_cast<uint16_t>(base + kFinalOffsetByVowel[vowel]);
  else if (!vowelBase)
    // Neither a vowel nor a final glyph: the font's blank stands for them.
    codes[n++] = 0x0000;
  return n;
}

void SetBit(uint32_t* set, uint32_t c) { set[c >> 5] |= 1u << (c & 31); }

}  // namespace

void X11JohabEncoder::ClearSyllable() {
  state = 1;
  initialIndex = kNoInitial;
  vowelIndex = 0;
  finalIndex = 0;
}

template <class Writer>
bool X11JohabEncoder::WriteSyllable(Writer& out) {
  uint16_t codes[kMaxCodesPerSyllable];
  const int n = SyllableCodes(initialIndex, vowelIndex, finalIndex, codes);
  if (!out.Reserve(n * kBytesPerCode)) return false;
  for (int i = 0; i < n; ++i) {
    out.Put(static_cast<char>(codes[i] >> 8));
    out.Put(static_cast<char>(codes[i] & 0xFF));
  }
  ClearSyllable();
  return true;
}

Result X11JohabEncoder::Convert(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength) {
  const Unichar* s = src;
  const Unichar* const srcEnd = src + (*srcLength > 0 ? *srcLength : 0);
  ByteWriter out(dest, *destLength);
  Result res = STATUS_OK;
  for (; s < srcEnd; ++s) {
    const Unichar c = *s;
    if (c >= kSyllableFirst && c <= kSyllableLast) {
      // The waiting syllable first; if the new one then does not fit, the
      // waiting one stays written and the new one unread.
      if (state != 1 && !WriteSyllable(out)) {
        res = STATUS_ENC_MORE_OUTPUT;
        break;
      }
      const uint8_t savedInitial = initialIndex;
      const int x = c - kSyllableFirst;
      initialIndex = static_cast<uint8_t>(x / (kModernVowels * kModernFinals));
      vowelIndex = static_cast<uint8_t>((x / kModernFinals) % kModernVowels + 1);
      finalIndex = static_cast<uint8_t>(x % kModernFinals);
      if (!WriteSyllable(out)) {
        // Back to what was read before it: a lone initial, or nothing.
        initialIndex = savedInitial;
        vowelIndex = 0;
        finalIndex = 0;
        res = STATUS_ENC_MORE_OUTPUT;
        break;
      }
    } else if (c >= kInitialFirst && c <= kInitialLast) {
      if (state != 1 && !WriteSyllable(out)) {
        res = STATUS_ENC_MORE_OUTPUT;
        break;
      }
      // A lone initial before it is replaced: it has no glyph alone.
      initialIndex = static_cast<uint8_t>(c - kInitialFirst);
      state = 1;
    } else if (c >= kVowelFirst && c <= kVowelLast) {
      vowelIndex = static_cast<uint8_t>(c - kVowelFirst);
      state = 2;
    } else if (c >= kFinalFirst && c <= kFinalLast) {
      finalIndex = static_cast<uint8_t>(c - kFinalBase);
      if (!WriteSyllable(out)) {
        finalIndex = 0;
        res = STATUS_ENC_MORE_OUTPUT;
        break;
      }
    }
    // Anything else has no glyph and is dropped.
  }
  *srcLength = static_cast<int32_t>(s - src);
  *destLength = out.Written();
  return res;
}

Result X11JohabEncoder::Finish(char* dest, int32_t* destLength) {
  ByteWriter out(dest, *destLength);
  Result res = STATUS_OK;
  if (state != 1 && !WriteSyllable(out)) res = STATUS_ENC_MORE_OUTPUT;
  // A lone initial ends with the text, unwritten.
  if (res == STATUS_OK) ClearSyllable();
  *destLength = out.Written();
  return res;
}

Result X11JohabEncoder::GetMaxLength(const Unichar*, int32_t srcLength, int32_t* destLength) {
  constexpr int64_t kPerCharacter = kMaxCodesPerSyllable * kBytesPerCode;
  const int64_t n = kPerCharacter * (srcLength > 0 ? srcLength : 0) + kPerCharacter;
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  *destLength = static_cast<int32_t>(n > kMax ? kMax : n);
  return STATUS_OK;
}

Result X11JohabEncoder::Reset() {
  ClearSyllable();
  return STATUS_OK;
}

Result X11JohabEncoder::SetErrorBehavior(int32_t, FallbackEncoder*, Unichar) { return STATUS_NOT_IMPLEMENTED; }

Result X11JohabEncoder::FillRepresentable(uint32_t* set) {
  for (uint32_t c = kSyllableFirst; c <= kSyllableLast; ++c) SetBit(set, c);
  // The modern jamo always; the old ones where the font has a glyph.
  for (uint32_t c = 0x1100; c <= 0x1112; ++c) SetBit(set, c);
  SetBit(set, 0x115F);
  for (uint32_t c = 0x1113; c <= 0x1159; ++c)
    if (kInitialGlyphBase[c - kInitialFirst]) SetBit(set, c);
  for (uint32_t c = 0x1160; c <= 0x1175; ++c) SetBit(set, c);
  for (uint32_t c = 0x1176; c <= kVowelLast; ++c)
    if (kVowelGlyphBase[c - kVowelFirst]) SetBit(set, c);
  for (uint32_t c = kFinalFirst; c <= 0x11C2; ++c) SetBit(set, c);
  for (uint32_t c = 0x11C3; c <= kFinalLast; ++c)
    if (kFinalGlyphBase[c - kFinalBase]) SetBit(set, c);
  return STATUS_OK;
}

Result CreateX11JohabEncoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<X11JohabEncoder>(outer, iid, result);
}

}  // namespace kelvo
