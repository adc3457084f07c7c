// The UTF-8 block kernel: encoding 8 UTF-16 units to UTF-8 at once, for the
// bulk loop of the UTF-8 encoder. A scalar form, always compiled, and an
// SSE2 form where the target has SSE2 (see vector_target.h), held to each
// other by the kernel tests; kernels::EncodeUtf8Block8 is the entry point,
// the vector form where there is one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/kernels/vector_target.h"
#include "host/qv_unichar.h"

#if KELVO_SSE2
#include <emmintrin.h>
#endif

namespace kelvo::kernels {

inline bool IsHighSurrogate(uint32_t u) { return (u & 0xFC00) == 0xD800; }
inline bool IsLowSurrogate(uint32_t u) { return (u & 0xFC00) == 0xDC00; }

// The 3-byte form of a BMP unit from U+0800 up (surrogates too).
inline uint8_t* Put3(uint8_t* d, uint32_t u) {
  d[0] = static_cast<uint8_t>(0xE0 | (u >> 12));
  d[1] = static_cast<uint8_t>(0x80 | ((u >> 6) & 0x3F));
  d[2] = static_cast<uint8_t>(0x80 | (u & 0x3F));
  return d + 3;
}

// The 4-byte form of the character of a surrogate pair.
inline uint8_t* PutPair(uint8_t* d, Unichar high, Unichar low) {
  const uint32_t c = ((uint32_t(high) - 0xD800) << 10) + (uint32_t(low) - 0xDC00) + 0x10000;
  d[0] = static_cast<uint8_t>(0xF0 | (c >> 18));
  d[1] = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
  d[2] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
  d[3] = static_cast<uint8_t>(0x80 | (c & 0x3F));
  return d + 4;
}

// The bytes a block may need: 3 for each of 8 units, and one more, which a
// 4-byte store of the last 3-byte form reaches.
constexpr ptrdiff_t kUtf8BlockRoom = 25;

// EncodeUtf8Block8(s, d, dend): encodes the 8 units at s, or the first 7
// when the 8th is a high surrogate (its pair starts the next block), when
// every other surrogate among them is a high one followed by a low one.
// Then it advances s past the units and d past their bytes and returns
// true; otherwise (a lone surrogate) it writes nothing and returns false.
// Needs dend - d >= kUtf8BlockRoom; a store may reach past the bytes it
// reports, but every byte from there up to dend is left as it was.

namespace scalar {

inline bool EncodeUtf8Block8(const Unichar*& sRef, uint8_t*& dRef, const uint8_t*) {
  const Unichar* s = sRef;
  size_t units = 0;
  while (units < 8) {
    const uint32_t u = s[units];
    if (IsLowSurrogate(u)) return false;
    if (!IsHighSurrogate(u)) {
      ++units;
    } else if (units == 7) {
      break;
    } else if (IsLowSurrogate(s[units + 1])) {
      units += 2;
    } else {
      return false;
    }
  }
  uint8_t* d = dRef;
  for (size_t i = 0; i < units; ++i) {
    const uint32_t u = s[i];
    if (u < 0x80) {
      *d++ = static_cast<uint8_t>(u);
    } else if (u < 0x800) {
      d[0] = static_cast<uint8_t>(0xC0 | (u >> 6));
      d[1] = static_cast<uint8_t>(0x80 | (u & 0x3F));
      d += 2;
    } else if (IsHighSurrogate(u)) {
      d = PutPair(d, s[i], s[i + 1]);
      ++i;
    } else {
      d = Put3(d, u);
    }
  }
  sRef = s + units;
  dRef = d;
  return true;
}

}  // namespace scalar

#if KELVO_SSE2
namespace sse2 {

inline __m128i Select(__m128i mask, __m128i yes, __m128i no) {
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// Encodes the 8 units of v at d, all lanes at once; `high` and `low` mark
// the surrogate lanes, and every low lane follows a high lane (lane 7 may
// be a high surrogate whose pair starts the next block: it is left out).
// Each lane's bytes go out with one 4-byte store at the lane's offset.
// Returns the bytes written; *units is 8, or 7 when lane 7 was left out.
inline size_t Encode8(__m128i v, __m128i high, __m128i low, bool lastIsHigh, uint8_t* d,
                      const uint8_t* dend, size_t* units) {
  const __m128i vb = _mm_xor_si128(v, _mm_set1_epi16(static_cast<short>(0x8000)));  // unsigned compares
  const __m128i m2 = _mm_cmpgt_epi16(vb, _mm_set1_epi16(static_cast<short>(0x007F ^ 0x8000)));
  const __m128i m3 = _mm_cmpgt_epi16(vb, _mm_set1_epi16(static_cast<short>(0x07FF ^ 0x8000)));
  const __m128i low6 = _mm_set1_epi16(0x3F);
  const __m128i cont = _mm_set1_epi16(0x80);
  const __m128i lead2 = _mm_or_si128(_mm_srli_epi16(v, 6), _mm_set1_epi16(0xC0));
  const __m128i lead3 = _mm_or_si128(_mm_srli_epi16(v, 12), _mm_set1_epi16(0xE0));
  const __m128i last = _mm_or_si128(_mm_and_si128(v, low6), cont);
  const __m128i middle = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(v, 6), low6), cont);
  // Forms of 1 to 3 bytes: first byte the unit, the 2-byte or the 3-byte
  // lead; second byte the last or the middle continuation; third the last.
  const __m128i b0 = Select(m3, lead3, Select(m2, lead2, v));
  const __m128i b1 = Select(m3, middle, last);
  __m128i first2 = _mm_or_si128(b0, _mm_slli_epi16(b1, 8));
  __m128i second2 = last;
  // Pairs, in the high lane: the top 11 bits of the code point are the
  // high surrogate's 10 bits plus 0x40; the low surrogate is the next lane.
  const __m128i top = _mm_add_epi16(_mm_and_si128(v, _mm_set1_epi16(0x3FF)), _mm_set1_epi16(0x40));
  const __m128i next = _mm_srli_si128(v, 2);
  const __m128i p0 = _mm_or_si128(_mm_srli_epi16(top, 8), _mm_set1_epi16(0xF0));
  const __m128i p1 = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(top, 2), low6), cont);
  const __m128i p2 = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(top, _mm_set1_epi16(3)), 4),
                                               _mm_and_si128(_mm_srli_epi16(next, 6), _mm_set1_epi16(0x0F))),
                                  cont);
  const __m128i p3 = _mm_or_si128(_mm_and_si128(next, low6), cont);
  first2 = Select(high, _mm_or_si128(p0, _mm_slli_epi16(p1, 8)), first2);
  second2 = Select(high, _mm_or_si128(p2, _mm_slli_epi16(p3, 8)), second2);
  alignas(16) uint32_t words[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(words), _mm_unpacklo_epi16(first2, second2));
  _mm_store_si128(reinterpret_cast<__m128i*>(words + 4), _mm_unpackhi_epi16(first2, second2));
  // Lengths: 1 to 3 for other units, 4 for a high lane, 0 for a low lane;
  // their running sums are the lanes' end offsets.
  __m128i len = _mm_sub_epi16(_mm_sub_epi16(_mm_set1_epi16(1), m2), m3);
  len = _mm_sub_epi16(len, high);
  len = _mm_add_epi16(len, _mm_add_epi16(low, _mm_add_epi16(low, low)));
  __m128i ends = _mm_add_epi16(len, _mm_slli_si128(len, 2));
  ends = _mm_add_epi16(ends, _mm_slli_si128(ends, 4));
  ends = _mm_add_epi16(ends, _mm_slli_si128(ends, 8));
  alignas(16) uint16_t end[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(end), ends);
  const size_t total = lastIsHigh ? end[6] : end[7];
  // The last store (lane 7's, at end[6]) reaches furthest, to end[6] + 4,
  // which the room keeps inside the destination. The caller's bytes from
  // `total` up to there are put back afterwards, so nothing past the
  // reported length changes: one word when the room allows, else byte by byte.
  const size_t reach = size_t(end[6]) + 4;
  uint32_t after;
  const bool wordFits = d + total + 4 <= dend;
  if (wordFits) std::memcpy(&after, d + total, 4);
  uint8_t afterBytes[4];
  if (!wordFits) std::memcpy(afterBytes, d + total, reach - total);
  std::memcpy(d, &words[0], 4);
  for (int i = 1; i < 8; ++i) std::memcpy(d + end[i - 1], &words[i], 4);
  if (wordFits) {
    std::memcpy(d + total, &after, 4);
  } else {
    std::memcpy(d + total, afterBytes, reach - total);
  }
  *units = lastIsHigh ? 7 : 8;
  return total;
}

// Encodes 8 units that are all below 0x800 (ASCII mixed with Latin,
// Cyrillic, Greek, Hebrew, Arabic letters): each lane is one or two bytes,
// stored with one 2-byte store at its offset; the one byte a final ASCII
// lane's store leaves after the reported bytes is put back.
inline size_t Encode8Short(__m128i v, uint8_t* d, const uint8_t* dend) {
  const __m128i m2 = _mm_cmpgt_epi16(v, _mm_set1_epi16(0x7F));
  const __m128i lead = _mm_or_si128(_mm_srli_epi16(v, 6), _mm_set1_epi16(0xC0));
  const __m128i last = _mm_or_si128(_mm_and_si128(v, _mm_set1_epi16(0x3F)), _mm_set1_epi16(0x80));
  const __m128i two = _mm_or_si128(lead, _mm_slli_epi16(last, 8));
  const __m128i bytes = _mm_or_si128(_mm_and_si128(m2, two), _mm_andnot_si128(m2, v));
  const __m128i len = _mm_sub_epi16(_mm_set1_epi16(1), m2);
  __m128i ends = _mm_add_epi16(len, _mm_slli_si128(len, 2));
  ends = _mm_add_epi16(ends, _mm_slli_si128(ends, 4));
  ends = _mm_add_epi16(ends, _mm_slli_si128(ends, 8));
  alignas(16) uint16_t pairs[8];
  alignas(16) uint16_t end[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(pairs), bytes);
  _mm_store_si128(reinterpret_cast<__m128i*>(end), ends);
  const size_t total = end[7];
  uint8_t after = 0;
  const bool keep = d + total < dend;
  if (keep) after = d[total];
  std::memcpy(d, &pairs[0], 2);
  for (int i = 1; i < 8; ++i) std::memcpy(d + end[i - 1], &pairs[i], 2);
  if (keep) d[total] = after;
  return total;
}

// Encodes 8 units that all take 3 bytes (CJK and other BMP text from
// U+0800 up, no surrogates): 24 bytes at fixed offsets, one 4-byte store
// per lane; the one byte the last store leaves after them is put back.
inline void Encode8Wide(__m128i v, uint8_t* d, const uint8_t* dend) {
  const __m128i low6 = _mm_set1_epi16(0x3F);
  const __m128i cont = _mm_set1_epi16(0x80);
  const __m128i lead = _mm_or_si128(_mm_srli_epi16(v, 12), _mm_set1_epi16(0xE0));
  const __m128i middle = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(v, 6), low6), cont);
  const __m128i last = _mm_or_si128(_mm_and_si128(v, low6), cont);
  const __m128i first2 = _mm_or_si128(lead, _mm_slli_epi16(middle, 8));
  alignas(16) uint32_t words[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(words), _mm_unpacklo_epi16(first2, last));
  _mm_store_si128(reinterpret_cast<__m128i*>(words + 4), _mm_unpackhi_epi16(first2, last));
  const bool keep = d + 24 < dend;
  uint8_t after = 0;
  if (keep) after = d[24];
  for (int i = 0; i < 8; ++i) std::memcpy(d + 3 * i, &words[i], 4);
  if (keep) d[24] = after;
}

// ASCII blocks packed; blocks below 0x800, blocks from 0x800 up without
// surrogates, and blocks whose surrogates all pair up, in all lanes at once.
inline bool EncodeUtf8Block8(const Unichar*& sRef, uint8_t*& dRef, const uint8_t* dend) {
  const Unichar* s = sRef;
  uint8_t* d = dRef;
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80))),
                                        _mm_setzero_si128())) == 0xFFFF) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(v, v));
    sRef = s + 8;
    dRef = d + 8;
    return true;
  }
  if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xF800))),
                                        _mm_setzero_si128())) == 0xFFFF) {
    dRef = d + Encode8Short(v, d, dend);
    sRef = s + 8;
    return true;
  }
  {
    // All lanes from 0x800 up and none a surrogate.
    const __m128i vb = _mm_xor_si128(v, _mm_set1_epi16(static_cast<short>(0x8000)));
    const __m128i wide = _mm_cmpgt_epi16(vb, _mm_set1_epi16(static_cast<short>(0x07FF ^ 0x8000)));
    const __m128i surrogate = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xF800))),
                                              _mm_set1_epi16(static_cast<short>(0xD800)));
    if (_mm_movemask_epi8(_mm_andnot_si128(surrogate, wide)) == 0xFFFF) {
      Encode8Wide(v, d, dend);
      sRef = s + 8;
      dRef = d + 24;
      return true;
    }
  }
  const __m128i surrogateBits = _mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFC00)));
  const __m128i high = _mm_cmpeq_epi16(surrogateBits, _mm_set1_epi16(static_cast<short>(0xD800)));
  const __m128i low = _mm_cmpeq_epi16(surrogateBits, _mm_set1_epi16(static_cast<short>(0xDC00)));
  const unsigned highMask = static_cast<unsigned>(_mm_movemask_epi8(high));
  const unsigned lowMask = static_cast<unsigned>(_mm_movemask_epi8(low));
  // Well formed: every low lane right after a high lane (a high lane 7 is
  // left for the next block).
  if (((highMask & 0x3FFF) << 2) != lowMask) return false;
  size_t units;
  dRef = d + Encode8(v, high, low, (highMask & 0xC000) != 0, d, dend, &units);
  sRef = s + units;
  return true;
}

}  // namespace sse2
using sse2::EncodeUtf8Block8;
#else
using scalar::EncodeUtf8Block8;
#endif

}  // namespace kelvo::kernels
