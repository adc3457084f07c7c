// Stretches of plain text and of two-byte characters in 7-bit escape-switched
// charsets (ISO-2022-JP, HZ), found a block of bytes at a time.
//
// TextStretch8: the bytes before the first one from 0x80 up or equal to the
// byte that begins an escape (ESC in ISO-2022-JP, the tilde in HZ), among
// eight. The decoders of escape-switched charsets take it in one step in
// their ASCII mode.
//
// The 16-byte blocks below serve the ISO-2022-JP decoder's fast region: text
// widened whole to 16 units with the length of its stretch before ESC or an
// 8-bit byte, and the length of the stretch of graphic bytes 0x21-0x7E, the
// only bytes a JIS X 0208 pair is made of, with a copy of the block whose
// other bytes are made graphic, so that all its pairs can be looked up
// without a test and the units past the stretch dropped. Each has a scalar form, always
// compiled, and an SSE2 form where the build has it (see
// engine/kernels/vector_target.h); the two give the same lengths and write
// the same units, which the kernel tests check.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/kernels/ascii_kernels.h"
#include "engine/kernels/vector_target.h"
#include "host/qv_unichar.h"

#if KELVO_SSE2
#include <emmintrin.h>
#endif

namespace kelvo {

// The length (0-8) of the stretch of the 8 bytes at s before the first byte
// from 0x80 up or equal to `escape` (below 0x80). The zero-byte test may
// mark bytes after the first match too, never one before it, so the first
// mark is exact.
inline int32_t TextStretch8(const uint8_t* s, uint8_t escape) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  const uint64_t w = kernels::scalar::Load64(s);
  const uint64_t x = w ^ (kOnes * escape);
  const uint64_t stops = (w | ((x - kOnes) & ~x)) & (kOnes * 0x80);
  return stops == 0 ? 8 : static_cast<int32_t>(kernels::FirstHighByte(stops));
}

namespace stretch {

constexpr uint8_t kEsc = 0x1B;

// A block of 16 bytes in a run of pairs: the length of its stretch of
// graphic bytes, and the block with the other bytes made graphic.
struct GraphicBlock {
  int32_t length;
  uint64_t low, high;  // bytes 0-7 and 8-15, the first in the low bits
};

namespace scalar {

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = kOnes * 0x80;
constexpr uint64_t kLows = kOnes * 0x7F;

// The top bit of each byte of w that is ESC or from 0x80 up. Each byte is
// tested on its low seven bits alone, so no carry crosses into a neighbour
// and every mark is exact.
inline uint64_t TextStops(uint64_t w) {
  const uint64_t x = (w & kLows) ^ (kOnes * kEsc);
  return (w | ~(x + kLows)) & kHighs;
}

// The top bit of each byte of w outside 0x21-0x7E, exactly.
inline uint64_t NonGraphic(uint64_t w) {
  const uint64_t low = w & kLows;
  return (w | ~(low + kOnes * 0x5F) | (low + kOnes)) & kHighs;
}

inline int32_t FirstOf16(uint64_t a, uint64_t b) {
  if (a) return static_cast<int32_t>(kernels::FirstHighByte(a));
  return b ? 8 + static_cast<int32_t>(kernels::FirstHighByte(b)) : 16;
}

// Widens all 16 bytes at s to d[0, 16) and returns the length of the
// stretch before the first ESC or byte from 0x80 up (16 when none).
inline int32_t WidenText16(const uint8_t* s, Unichar* d) {
  for (int k = 0; k < 16; ++k) d[k] = s[k];
  return FirstOf16(TextStops(kernels::scalar::Load64(s)), TextStops(kernels::scalar::Load64(s + 8)));
}

// The 8 bytes of w with those of `nonGraphic` made 0x21.
inline uint64_t MadeGraphic(uint64_t w, uint64_t nonGraphic) {
  const uint64_t bad = (nonGraphic >> 7) * 0xFF;
  return (w & ~bad) | (kOnes * 0x21 & bad);
}

// The length of the stretch of bytes 0x21-0x7E at the start of the 16
// bytes at s, and the 16 bytes with every byte outside 0x21-0x7E made 0x21
// (in memory order, as two little-endian words), so that each of their
// pairs is some JIS X 0208 cell.
inline GraphicBlock GraphicStretch16(const uint8_t* s) {
  const uint64_t a = kernels::scalar::Load64(s), b = kernels::scalar::Load64(s + 8);
  const uint64_t badA = NonGraphic(a), badB = NonGraphic(b);
  return {FirstOf16(badA, badB), MadeGraphic(a, badA), MadeGraphic(b, badB)};
}

}  // namespace scalar

#if KELVO_SSE2
namespace sse2 {

inline int32_t WidenText16(const uint8_t* s, Unichar* d) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  const __m128i zero = _mm_setzero_si128();
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(v, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), _mm_unpackhi_epi8(v, zero));
  // ESC's lanes, and the lanes whose own top bit is set.
  const __m128i stops = _mm_or_si128(v, _mm_cmpeq_epi8(v, _mm_set1_epi8(kEsc)));
  return std::countr_zero(static_cast<uint32_t>(_mm_movemask_epi8(stops)) | 0x10000u);
}

inline GraphicBlock GraphicStretch16(const uint8_t* s) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  // Signed: the bytes from 0x80 up are below 0x21.
  const __m128i graphic =
      _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(0x20)), _mm_cmplt_epi8(v, _mm_set1_epi8(0x7F)));
  const __m128i made = _mm_or_si128(_mm_and_si128(graphic, v), _mm_andnot_si128(graphic, _mm_set1_epi8(0x21)));
  return {std::countr_zero((static_cast<uint32_t>(_mm_movemask_epi8(graphic)) ^ 0xFFFFu) | 0x10000u),
          static_cast<uint64_t>(_mm_cvtsi128_si64(made)),
          static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(made, made)))};
}

}  // namespace sse2
#endif

}  // namespace stretch
}  // namespace kelvo
