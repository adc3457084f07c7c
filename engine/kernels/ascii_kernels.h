// The ASCII kernels: widening ASCII bytes to UTF-16 units (decoders) and
// narrowing units below 0x80 to bytes (encoders), in runs, in whole blocks
// of 16, or over one fixed window of 16 bytes.
//
// Each kernel has a scalar form, always compiled, and an SSE2 form where the
// target has SSE2 (see vector_target.h); the two give the same results and
// write the same units, which the kernel tests check in every build. The
// names in kelvo::kernels itself are the entry points the converters call:
// the vector form where there is one. None needs any alignment.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/kernels/vector_target.h"
#include "host/qv_unichar.h"

#if KELVO_SSE2
#include <emmintrin.h>
#endif

namespace kelvo::kernels {

// The index of the first byte in memory order of a word loaded from bytes
// whose top bit is set, given the word's top bits (high != 0).
inline size_t FirstHighByte(uint64_t high) {
  if constexpr (std::endian::native == std::endian::little)
    return static_cast<size_t>(std::countr_zero(high)) >> 3;
  else
    return static_cast<size_t>(std::countl_zero(high)) >> 3;
}

namespace scalar {

inline uint64_t Load64(const void* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

constexpr uint64_t kByteHighs = 0x8080808080808080ull;
constexpr uint64_t kUnitHighs = 0xFF80FF80FF80FF80ull;  // a unit's bits from 0x80 up, in each of four

// Widens the ASCII run at the start of s[0, n): returns its length (all of
// n, or fewer when a byte >= 0x80 comes first) and writes exactly that many
// units.
inline size_t WidenAscii(const uint8_t* s, size_t n, Unichar* d) {
  size_t i = 0;
  while (n - i >= 8) {
    if (Load64(s + i) & kByteHighs) break;
    for (int k = 0; k < 8; ++k) d[i + k] = s[i + k];
    i += 8;
  }
  for (; i < n && s[i] < 0x80; ++i) d[i] = s[i];
  return i;
}

// Widens whole blocks of 16 bytes of s[0, n) while every byte of the block
// is ASCII. Returns the bytes done, a multiple of 16.
inline size_t WidenAsciiBlocks(const uint8_t* s, size_t n, Unichar* d) {
  size_t done = 0;
  while (n - done >= 16) {
    if ((Load64(s + done) | Load64(s + done + 8)) & kByteHighs) break;
    for (int k = 0; k < 16; ++k) d[done + k] = s[done + k];
    done += 16;
  }
  return done;
}

// The length of the ASCII stretch at the start of the 16 bytes at s.
inline size_t AsciiStretch16(const uint8_t* s) {
  const uint64_t a = Load64(s) & kByteHighs;
  if (a) return FirstHighByte(a);
  const uint64_t b = Load64(s + 8) & kByteHighs;
  return b ? 8 + FirstHighByte(b) : 16;
}

// Reads the 16 bytes at s and widens the ASCII stretch at their start.
// Returns its length (0 to 16) and writes exactly that many units.
inline size_t WidenAsciiPrefix16(const uint8_t* s, Unichar* d) {
  const size_t n = AsciiStretch16(s);
  for (size_t k = 0; k < n; ++k) d[k] = s[k];
  return n;
}

// Widens all 16 bytes at s, those from 0x80 up too, to 16 units; returns the
// length of the ASCII stretch at their start. For callers that write past
// the stretch on purpose and overwrite or restore what follows it.
inline size_t Widen16(const uint8_t* s, Unichar* d) {
  for (int k = 0; k < 16; ++k) d[k] = s[k];
  return AsciiStretch16(s);
}

// Narrows the run of units below 0x80 at the start of s[0, n): returns its
// length and writes exactly that many bytes.
inline size_t NarrowAscii(const Unichar* s, size_t n, uint8_t* d) {
  size_t i = 0;
  while (n - i >= 4) {
    if (Load64(s + i) & kUnitHighs) break;
    for (int k = 0; k < 4; ++k) d[i + k] = static_cast<uint8_t>(s[i + k]);
    i += 4;
  }
  for (; i < n && s[i] < 0x80; ++i) d[i] = static_cast<uint8_t>(s[i]);
  return i;
}

// Narrows whole blocks of 16 units of s[0, n) while every unit of the block
// is below 0x80. Returns the units done, a multiple of 16.
inline size_t NarrowAsciiBlocks(const Unichar* s, size_t n, uint8_t* d) {
  size_t done = 0;
  while (n - done >= 16) {
    bool ascii = true;
    for (int k = 0; k < 16; ++k) ascii &= s[done + k] < 0x80;
    if (!ascii) break;
    for (int k = 0; k < 16; ++k) d[done + k] = static_cast<uint8_t>(s[done + k]);
    done += 16;
  }
  return done;
}

}  // namespace scalar

#if KELVO_SSE2
namespace sse2 {

inline __m128i Load128(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void Store128(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

// The 16 bytes of v as 16 units at d.
inline void StoreWidened(Unichar* d, __m128i v) {
  const __m128i zero = _mm_setzero_si128();
  Store128(d, _mm_unpacklo_epi8(v, zero));
  Store128(d + 8, _mm_unpackhi_epi8(v, zero));
}

// Whether the 16 units a (0-7) and b (8-15) are all below 0x80.
inline bool AllAscii(__m128i a, __m128i b) {
  const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
  return _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(a, b), high), _mm_setzero_si128())) ==
         0xFFFF;
}

inline size_t WidenAscii(const uint8_t* s, size_t n, Unichar* d) {
  size_t i = 0;
  while (n - i >= 16) {
    const __m128i v = Load128(s + i);
    const int mask = _mm_movemask_epi8(v);
    if (mask != 0) {
      const size_t stop = i + static_cast<size_t>(std::countr_zero(static_cast<unsigned>(mask)));
      for (; i < stop; ++i) d[i] = s[i];
      return i;
    }
    StoreWidened(d + i, v);
    i += 16;
  }
  for (; i < n && s[i] < 0x80; ++i) d[i] = s[i];
  return i;
}

inline size_t WidenAsciiBlocks(const uint8_t* s, size_t n, Unichar* d) {
  size_t done = 0;
  while (n - done >= 16) {
    const __m128i v = Load128(s + done);
    if (_mm_movemask_epi8(v) != 0) break;
    StoreWidened(d + done, v);
    done += 16;
  }
  return done;
}

// Widens n < 16 ASCII bytes with two fixed-size copies that overlap in the
// middle (or three single units for n < 4): no loop whose end the branch
// predictor would miss for every word, and no unit written past n.
inline void WidenShortAscii(const uint8_t* s, size_t n, Unichar* d) {
  const __m128i zero = _mm_setzero_si128();
  if (n >= 8) {
    const __m128i a = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s)), zero);
    const __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + n - 8)), zero);
    Store128(d, a);
    Store128(d + n - 8, b);
  } else if (n >= 4) {
    uint32_t x, y;
    std::memcpy(&x, s, 4);
    std::memcpy(&y, s + n - 4, 4);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(x)), zero));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d + n - 4),
                     _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(y)), zero));
  } else if (n > 0) {
    d[0] = s[0];
    d[n / 2] = s[n / 2];
    d[n - 1] = s[n - 1];
  }
}

inline size_t WidenAsciiPrefix16(const uint8_t* s, Unichar* d) {
  const __m128i v = Load128(s);
  const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(v));
  // One exit, the whole block the fall-through: text is mostly long runs.
  size_t n = 16;
  if (mask == 0) {
    StoreWidened(d, v);
  } else {
    n = static_cast<size_t>(std::countr_zero(mask));
    WidenShortAscii(s, n, d);
  }
  return n;
}

inline size_t Widen16(const uint8_t* s, Unichar* d) {
  const __m128i v = Load128(s);
  const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(v));
  StoreWidened(d, v);
  return static_cast<size_t>(std::countr_zero(mask | 0x10000u));
}

inline size_t NarrowAscii(const Unichar* s, size_t n, uint8_t* d) {
  size_t i = 0;
  while (n - i >= 16) {
    const __m128i a = Load128(s + i);
    const __m128i b = Load128(s + i + 8);
    if (!AllAscii(a, b)) break;
    Store128(d + i, _mm_packus_epi16(a, b));
    i += 16;
  }
  for (; i < n && s[i] < 0x80; ++i) d[i] = static_cast<uint8_t>(s[i]);
  return i;
}

inline size_t NarrowAsciiBlocks(const Unichar* s, size_t n, uint8_t* d) {
  size_t done = 0;
  while (n - done >= 16) {
    const __m128i a = Load128(s + done);
    const __m128i b = Load128(s + done + 8);
    if (!AllAscii(a, b)) break;
    Store128(d + done, _mm_packus_epi16(a, b));
    done += 16;
  }
  return done;
}

}  // namespace sse2
#endif

// The entry points.
#if KELVO_SSE2
using sse2::NarrowAscii;
using sse2::NarrowAsciiBlocks;
using sse2::Widen16;
using sse2::WidenAscii;
using sse2::WidenAsciiBlocks;
using sse2::WidenAsciiPrefix16;
#else
using scalar::NarrowAscii;
using scalar::NarrowAsciiBlocks;
using scalar::Widen16;
using scalar::WidenAscii;
using scalar::WidenAsciiBlocks;
using scalar::WidenAsciiPrefix16;
#endif

}  // namespace kelvo::kernels
