#include "converters/unicode/utf8_encoder.h"

#include <cstddef>
#include <cstring>

#include "support/component_constructor.h"
#include "converters/unicode/length_bound.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvo {
namespace {

inline bool IsHighSurrogate(Unichar u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLowSurrogate(Unichar u) { return u >= 0xDC00 && u <= 0xDFFF; }

inline uint8_t* Put3(uint8_t* d, uint32_t u) {
  d[0] = static_cast<uint8_t>(0xE0 | (u >> 12));
  d[1] = static_cast<uint8_t>(0x80 | ((u >> 6) & 0x3F));
  d[2] = static_cast<uint8_t>(0x80 | (u & 0x3F));
  return d + 3;
}

inline uint8_t* PutPair(uint8_t* d, Unichar high, Unichar low) {
  const uint32_t c = ((uint32_t(high) - 0xD800) << 10) + (uint32_t(low) - 0xDC00) + 0x10000;
  d[0] = static_cast<uint8_t>(0xF0 | (c >> 18));
  d[1] = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
  d[2] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
  d[3] = static_cast<uint8_t>(0x80 | (c & 0x3F));
  return d + 4;
}

// Narrows a run of ASCII units; returns how many it copied (all n, or fewer
// when a unit >= 0x80 comes first).
inline size_t CopyAscii(const Unichar* s, size_t n, uint8_t* d) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
  while (n - i >= 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 8));
    const __m128i any = _mm_and_si128(_mm_or_si128(a, b), high);
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(any, _mm_setzero_si128())) != 0xFFFF) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(a, b));
    i += 16;
  }
#else
  while (n - i >= 4) {
    uint64_t w;
    std::memcpy(&w, s + i, 8);
    if (w & 0xFF80FF80FF80FF80ull) break;
    for (int k = 0; k < 4; ++k) d[i + k] = static_cast<uint8_t>(s[i + k]);
    i += 4;
  }
#endif
  for (; i < n && s[i] < 0x80; ++i) d[i] = static_cast<uint8_t>(s[i]);
  return i;
}

#if defined(__SSE2__)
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
  // which the window keeps inside the room. The caller's bytes from `total`
  // up to there are put back afterwards, so nothing past the reported
  // length changes: one word when the room allows, else byte by byte.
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
#endif

#if defined(__SSE2__)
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
#endif

#if defined(__SSE2__)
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
#endif

// The bulk of the text: a window of units for which the room suffices even
// with every unit taking 3 bytes and one more byte for the word stores,
// handled 8 units at a time (ASCII blocks packed; blocks below 0x800, and
// blocks whose surrogates all pair up, in all lanes at once; other blocks
// unit by unit). Leaves lone surrogates and pairs that cross the window to
// the careful loop.
inline void EncodeBulk(const Unichar*& sRef, const Unichar* end, uint8_t*& dRef, uint8_t* dend) {
  const Unichar* s = sRef;
  uint8_t* d = dRef;
  for (;;) {
    const size_t avail = static_cast<size_t>(end - s);
    const size_t room = static_cast<size_t>(dend - d);
    size_t window = room > 0 ? (room - 1) / 3 : 0;
    if (window > avail) window = avail;
    if (window < 16) break;
    const Unichar* const stop = s + window;
    while (stop - s >= 8) {
#if defined(__SSE2__)
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80))),
                                            _mm_setzero_si128())) == 0xFFFF) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(v, v));
        s += 8;
        d += 8;
        continue;
      }
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xF800))),
                                            _mm_setzero_si128())) == 0xFFFF) {
        d += Encode8Short(v, d, dend);
        s += 8;
        continue;
      }
      {
        // All lanes from 0x800 up and none a surrogate.
        const __m128i vb = _mm_xor_si128(v, _mm_set1_epi16(static_cast<short>(0x8000)));
        const __m128i wide = _mm_cmpgt_epi16(vb, _mm_set1_epi16(static_cast<short>(0x07FF ^ 0x8000)));
        const __m128i surrogate = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xF800))),
                                                  _mm_set1_epi16(static_cast<short>(0xD800)));
        if (_mm_movemask_epi8(_mm_andnot_si128(surrogate, wide)) == 0xFFFF) {
          Encode8Wide(v, d, dend);
          s += 8;
          d += 24;
          continue;
        }
      }
      const __m128i surrogateBits = _mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFC00)));
      const __m128i high = _mm_cmpeq_epi16(surrogateBits, _mm_set1_epi16(static_cast<short>(0xD800)));
      const __m128i low = _mm_cmpeq_epi16(surrogateBits, _mm_set1_epi16(static_cast<short>(0xDC00)));
      const unsigned highMask = static_cast<unsigned>(_mm_movemask_epi8(high));
      const unsigned lowMask = static_cast<unsigned>(_mm_movemask_epi8(low));
      // Well formed: every low lane right after a high lane (a high lane 7
      // is left for the next block).
      if (((highMask & 0x3FFF) << 2) == lowMask) {
        size_t units;
        d += Encode8(v, high, low, (highMask & 0xC000) != 0, d, dend, &units);
        s += units;
        continue;
      }
#endif
      // A block with a lone surrogate, or a pair cut by the window's end:
      // unit by unit.
      const Unichar* const blockEnd = s + 8;
      while (s < blockEnd) {
        const uint32_t u = *s;
        if (u < 0x80) {
          *d++ = static_cast<uint8_t>(u);
          ++s;
        } else if (u < 0x800) {
          d[0] = static_cast<uint8_t>(0xC0 | (u >> 6));
          d[1] = static_cast<uint8_t>(0x80 | (u & 0x3F));
          d += 2;
          ++s;
        } else if ((u & 0xF800) != 0xD800) {
          d = Put3(d, u);
          ++s;
        } else {
          if (u >= 0xDC00 || stop - s < 2 || !IsLowSurrogate(s[1])) goto done;
          d = PutPair(d, static_cast<Unichar>(u), s[1]);
          s += 2;
        }
      }
    }
    if (s != stop) break;
  }
done:
  sRef = s;
  dRef = d;
}

// Encodes units while the room is known to suffice without testing it per
// unit: a window of room / 3 units always fits, since no unit takes more
// than 3 bytes and a pair takes 4 for two units. A high surrogate whose
// pair would leave the window, or that ends the input, is left to the
// unit-by-unit path.
inline void EncodeWithRoom(const Unichar*& sRef, const Unichar* end, uint8_t*& dRef,
                           uint8_t* dend) {
  EncodeBulk(sRef, end, dRef, dend);
  const Unichar* s = sRef;
  uint8_t* d = dRef;
  for (;;) {
    const size_t avail = static_cast<size_t>(end - s);
    const size_t room = static_cast<size_t>(dend - d);
    if (avail == 0 || room == 0) break;
    if (*s < 0x80) {
      const size_t n = CopyAscii(s, avail < room ? avail : room, d);
      s += n;
      d += n;
      continue;
    }
    size_t window = room / 3;
    if (window > avail) window = avail;
    if (window == 0) break;
    const Unichar* const stop = s + window;
    bool blocked = false;
    while (s < stop) {
      const Unichar u = *s;
      if (u < 0x80) {
        // Short ASCII stretches inside other text stay in this loop; a long
        // run goes back to the wide copy.
        if (stop - s >= 16 && s[1] < 0x80) break;
        *d++ = static_cast<uint8_t>(u);
        ++s;
      } else if (u < 0x800) {
        d[0] = static_cast<uint8_t>(0xC0 | (u >> 6));
        d[1] = static_cast<uint8_t>(0x80 | (u & 0x3F));
        d += 2;
        ++s;
      } else if (IsHighSurrogate(u)) {
        if (stop - s < 2) {
          blocked = true;
          break;
        }
        if (IsLowSurrogate(s[1])) {
          d = PutPair(d, u, s[1]);
          s += 2;
        } else {
          d = Put3(d, u);
          ++s;
        }
      } else {
        d = Put3(d, u);
        ++s;
      }
    }
    if (blocked) break;
  }
  sRef = s;
  dRef = d;
}

}  // namespace

template <bool kFast>
Result Utf8Encoder::ConvertImpl(const Unichar* src, int32_t* srcLength, char* dest,
                                int32_t* destLength) {
  const Unichar* s = src;
  const Unichar* const end = src + *srcLength;
  auto* const dbegin = reinterpret_cast<uint8_t*>(dest);
  uint8_t* d = dbegin;
  uint8_t* const dend = dbegin + *destLength;

  if (highSurrogate != 0) {
    if (s == end) {
      *srcLength = 0;
      *destLength = 0;
      return STATUS_ENC_MORE_INPUT;
    }
    if (dend - d < 4) {
      *srcLength = 0;
      *destLength = 0;
      return STATUS_ENC_MORE_OUTPUT;
    }
    if (IsLowSurrogate(*s)) {
      d = PutPair(d, highSurrogate, *s);
      ++s;
    } else {
      d = Put3(d, highSurrogate);
    }
    highSurrogate = 0;
  }

  for (;;) {
    if constexpr (kFast) EncodeWithRoom(s, end, d, dend);
    if (s == end) break;
    const Unichar u = *s;
    const ptrdiff_t room = dend - d;
    if (u < 0x80) {
      if (room < 1) goto full;
      *d++ = static_cast<uint8_t>(u);
      ++s;
    } else if (u < 0x800) {
      if (room < 2) goto full;
      d[0] = static_cast<uint8_t>(0xC0 | (u >> 6));
      d[1] = static_cast<uint8_t>(0x80 | (u & 0x3F));
      d += 2;
      ++s;
    } else if (IsHighSurrogate(u)) {
      if (s + 1 == end) {
        // Its low half may come with the next call.
        highSurrogate = u;
        *destLength = static_cast<int32_t>(d - dbegin);
        return STATUS_ENC_MORE_INPUT;
      }
      if (room < 4) goto full;
      if (IsLowSurrogate(s[1])) {
        d = PutPair(d, u, s[1]);
        s += 2;
      } else {
        d = Put3(d, u);
        ++s;
      }
    } else {
      if (room < 3) goto full;
      d = Put3(d, u);
      ++s;
    }
  }
  *destLength = static_cast<int32_t>(d - dbegin);
  return STATUS_OK;

full:
  *srcLength = static_cast<int32_t>(s - src);
  *destLength = static_cast<int32_t>(d - dbegin);
  return STATUS_ENC_MORE_OUTPUT;
}

Result Utf8Encoder::Convert(const Unichar* src, int32_t* srcLength, char* dest,
                            int32_t* destLength) {
  return ConvertImpl<true>(src, srcLength, dest, destLength);
}

Result Utf8Encoder::ConvertPlain(const Unichar* src, int32_t* srcLength, char* dest,
                                 int32_t* destLength) {
  return ConvertImpl<false>(src, srcLength, dest, destLength);
}

Result Utf8Encoder::Finish(char* dest, int32_t* destLength) {
  if (highSurrogate == 0) {
    *destLength = 0;
    return STATUS_OK;
  }
  if (*destLength < 3) {
    *destLength = 0;
    return STATUS_ENC_MORE_OUTPUT;
  }
  Put3(reinterpret_cast<uint8_t*>(dest), highSurrogate);
  highSurrogate = 0;
  *destLength = 3;
  return STATUS_OK;
}

Result Utf8Encoder::GetMaxLength(const Unichar*, int32_t srcLength, int32_t* destLength) {
  // A held high surrogate needs its 3 bytes too; the count saturates rather
  // than wrap for the largest inputs.
  *destLength = LengthBound(3, srcLength, 3);
  return STATUS_OK;
}

Result Utf8Encoder::Reset() {
  highSurrogate = 0;
  return STATUS_OK;
}

Result Utf8Encoder::SetErrorBehavior(int32_t, FallbackEncoder*, Unichar) { return STATUS_OK; }

Result Utf8Encoder::FillRepresentable(uint32_t* set) {
  std::memset(set, 0xFF, kRepresentableSetWords * sizeof(uint32_t));
  return STATUS_OK;
}

Result CreateUtf8Encoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<Utf8Encoder>(outer, iid, result);
}

}  // namespace kelvo
