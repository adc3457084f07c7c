#include "engine/kernels/utf32_kernels.h"

#include <array>
#include <bit>

#if KELVO_X86_LEVELS
#include <immintrin.h>
#endif

namespace kelvo::kernels {
namespace {

inline bool IsHigh(uint32_t u) { return (u & 0xFC00) == 0xD800; }
inline bool IsLow(uint32_t u) { return (u & 0xFC00) == 0xDC00; }

template <bool kBig>
inline uint32_t LoadValue(const uint8_t* g) {
  if constexpr (kBig)
    return (uint32_t{g[0]} << 24) | (uint32_t{g[1]} << 16) | (uint32_t{g[2]} << 8) | g[3];
  return (uint32_t{g[3]} << 24) | (uint32_t{g[2]} << 16) | (uint32_t{g[1]} << 8) | g[0];
}

template <bool kBig>
inline void StoreValue(uint32_t v, uint8_t* d) {
  const uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                        static_cast<uint8_t>(v)};
  for (int i = 0; i < 4; ++i) d[i] = kBig ? b[i] : b[3 - i];
}

template <bool kBig>
void DecodeScalar(const uint8_t*& sRef, const uint8_t* end, Unichar*& dRef, Unichar* dend) {
  const uint8_t* s = sRef;
  Unichar* d = dRef;
  while (end - s >= 4) {
    const uint32_t v = LoadValue<kBig>(s);
    if (v - 0x10000 < 0x100000) {
      if (dend - d < 2) break;
      d[0] = static_cast<Unichar>(0xD800 | ((v - 0x10000) >> 10));
      d[1] = static_cast<Unichar>(0xDC00 | (v & 0x3FF));
      d += 2;
    } else {
      if (d == dend) break;
      *d++ = static_cast<Unichar>(v <= 0xFFFF ? v : 0xFFFD);
    }
    s += 4;
  }
  sRef = s;
  dRef = d;
}

template <bool kBig>
void EncodeScalar(const Unichar*& sRef, const Unichar* end, uint8_t*& dRef, uint8_t* dend) {
  const Unichar* s = sRef;
  uint8_t* d = dRef;
  while (s < end && dend - d >= 4) {
    const uint32_t u = *s;
    if (IsHigh(u)) {
      if (end - s < 2) break;
      if (IsLow(s[1])) {
        StoreValue<kBig>(((u - 0xD800) << 10) + (uint32_t{s[1]} - 0xDC00) + 0x10000, d);
        s += 2;
        d += 4;
        continue;
      }
    }
    StoreValue<kBig>(u, d);
    ++s;
    d += 4;
  }
  sRef = s;
  dRef = d;
}

}  // namespace

void scalar::DecodeUtf32(const uint8_t*& s, const uint8_t* end, Unichar*& d, Unichar* dend, bool bigEndian) {
  bigEndian ? DecodeScalar<true>(s, end, d, dend) : DecodeScalar<false>(s, end, d, dend);
}

void scalar::EncodeUtf32(const Unichar*& s, const Unichar* end, uint8_t*& d, uint8_t* dend, bool bigEndian) {
  bigEndian ? EncodeScalar<true>(s, end, d, dend) : EncodeScalar<false>(s, end, d, dend);
}

#if KELVO_X86_LEVELS
namespace {

struct alignas(16) Shuffle {
  uint8_t bytes[16];
};

// Decoding: 4 values, each in a 32-bit lane as its unit (upper half zero)
// or its pair (high unit in the lower half), packed by the shuffle that
// the mask of lanes holding pairs picks.
constexpr std::array<Shuffle, 16> kExpand = [] {
  std::array<Shuffle, 16> table{};
  for (int mask = 0; mask < 16; ++mask) {
    Shuffle sh{};
    for (auto& b : sh.bytes) b = 0x80;
    int out = 0;
    for (int k = 0; k < 4; ++k)
      for (int j = 0; j < ((mask >> k) & 1 ? 4 : 2); ++j) sh.bytes[out++] = static_cast<uint8_t>(4 * k + j);
    table[mask] = sh;
  }
  return table;
}();

// Encoding: the shuffle that packs the 32-bit lanes whose bit is set in a
// 4-bit mask to the front, in order, each lane's bytes in the charset's
// order.
template <bool kBig>
constexpr std::array<Shuffle, 16> MakeCompress() {
  std::array<Shuffle, 16> table{};
  for (int mask = 0; mask < 16; ++mask) {
    Shuffle sh{};
    for (auto& b : sh.bytes) b = 0x80;
    int out = 0;
    for (int k = 0; k < 4; ++k)
      if ((mask >> k) & 1)
        for (int j = 0; j < 4; ++j) sh.bytes[out++] = static_cast<uint8_t>(4 * k + (kBig ? 3 - j : j));
    table[mask] = sh;
  }
  return table;
}
template <bool kBig>
constexpr std::array<Shuffle, 16> kCompress = MakeCompress<kBig>();

// The AVX2 encoder's lane permutation for an 8-bit mask of lanes to keep.
struct alignas(8) Permute {
  uint8_t lanes[8];
};
constexpr std::array<Permute, 256> kPermute = [] {
  std::array<Permute, 256> table{};
  for (int mask = 0; mask < 256; ++mask) {
    int out = 0;
    for (int k = 0; k < 8; ++k)
      if ((mask >> k) & 1) table[mask].lanes[out++] = static_cast<uint8_t>(k);
    while (out < 8) table[mask].lanes[out++] = 0;
  }
  return table;
}();

// Bits set in a 4-bit mask: SSSE3 builds have no popcnt instruction.
constexpr uint8_t kCount4[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

#define KELVO_INLINE_SSSE3 inline __attribute__((always_inline, target("ssse3")))
#define KELVO_INLINE_AVX2 inline __attribute__((always_inline, target("avx2,bmi,bmi2,popcnt")))

KELVO_INLINE_SSSE3 __m128i Swap32(__m128i v) {
  return _mm_shuffle_epi8(v, _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12));
}

KELVO_INLINE_SSSE3 __m128i Select(__m128i mask, __m128i yes, __m128i no) {
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// The UTF-16 form of each value v in its 32-bit lane, and the lanes that
// hold pairs: from U+10000 to U+10FFFF (x = v - 0x10000 below 0x100000,
// unsigned, compared with the sign flipped), U+FFFD above, v itself below.
KELVO_INLINE_SSSE3 __m128i Utf16Lanes(__m128i v, __m128i& pairs) {
  const __m128i sign = _mm_set1_epi32(static_cast<int>(0x80000000u));
  const __m128i x = _mm_sub_epi32(v, _mm_set1_epi32(0x10000));
  pairs = _mm_cmplt_epi32(_mm_xor_si128(x, sign), _mm_set1_epi32(static_cast<int>(0x80100000u)));
  const __m128i beyond = _mm_cmpgt_epi32(_mm_xor_si128(v, sign), _mm_set1_epi32(static_cast<int>(0x8010FFFFu)));
  const __m128i pair = _mm_or_si128(_mm_or_si128(_mm_srli_epi32(x, 10), _mm_set1_epi32(0xD800)),
                                    _mm_slli_epi32(_mm_or_si128(_mm_and_si128(v, _mm_set1_epi32(0x3FF)),
                                                                _mm_set1_epi32(0xDC00)),
                                                   16));
  return Select(pairs, pair, Select(beyond, _mm_set1_epi32(0xFFFD), v));
}

KELVO_INLINE_AVX2 __m256i Select256(__m256i mask, __m256i yes, __m256i no) { return _mm256_blendv_epi8(no, yes, mask); }

KELVO_INLINE_AVX2 __m256i Utf16Lanes256(__m256i v, __m256i& pairs) {
  const __m256i sign = _mm256_set1_epi32(static_cast<int>(0x80000000u));
  const __m256i x = _mm256_sub_epi32(v, _mm256_set1_epi32(0x10000));
  pairs = _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(0x80100000u)), _mm256_xor_si256(x, sign));
  const __m256i beyond =
      _mm256_cmpgt_epi32(_mm256_xor_si256(v, sign), _mm256_set1_epi32(static_cast<int>(0x8010FFFFu)));
  const __m256i pair = _mm256_or_si256(
      _mm256_or_si256(_mm256_srli_epi32(x, 10), _mm256_set1_epi32(0xD800)),
      _mm256_slli_epi32(_mm256_or_si256(_mm256_and_si256(v, _mm256_set1_epi32(0x3FF)), _mm256_set1_epi32(0xDC00)),
                        16));
  return Select256(pairs, pair, Select256(beyond, _mm256_set1_epi32(0xFFFD), v));
}

// The value of a pair from its high unit h and the unit n after it, both
// widened to 32 bits: (h - D800) << 10 + (n - DC00) + 10000.
constexpr int kPairBias = (0xD800 << 10) + 0xDC00 - 0x10000;

// Every vector loop below stores whole registers, past the output of its
// last block by up to half a register. It stops with input and room left
// for a few more values, which the scalar form then writes over that.

template <bool kBig>
KELVO_INLINE_SSSE3 void DecodeSsse3(const uint8_t*& sRef, const uint8_t* end, Unichar*& dRef, Unichar* dend) {
  const uint8_t* s = sRef;
  Unichar* d = dRef;
  // A block of 4 values stores 8 units, 4 of them at least its own; the
  // scalar form gets 4 values and the room for their 8 units.
  while (end - s >= 32 && dend - d >= 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    if constexpr (kBig) v = Swap32(v);
    __m128i pairs;
    const __m128i lanes = Utf16Lanes(v, pairs);
    const unsigned mask = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(pairs)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                     _mm_shuffle_epi8(lanes, _mm_load_si128(reinterpret_cast<const __m128i*>(kExpand[mask].bytes))));
    d += 4 + kCount4[mask];
    s += 16;
  }
  DecodeScalar<kBig>(s, end, d, dend);
  sRef = s;
  dRef = d;
}

template <bool kBig>
KELVO_INLINE_AVX2 void DecodeAvx2(const uint8_t*& sRef, const uint8_t* end, Unichar*& dRef, Unichar* dend) {
  const uint8_t* s = sRef;
  Unichar* d = dRef;
  const __m256i swap = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2, 1, 0, 7, 6, 5, 4,
                                        11, 10, 9, 8, 15, 14, 13, 12);
  // 8 values a block, as two halves of 4 (see DecodeSsse3); the scalar
  // form gets 8 values and the room for 16 units.
  while (end - s >= 64 && dend - d >= 32) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    if constexpr (kBig) v = _mm256_shuffle_epi8(v, swap);
    __m256i pairs;
    const __m256i lanes = Utf16Lanes256(v, pairs);
    const unsigned mask = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(pairs)));
    const __m256i shuffle = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(kExpand[mask & 15].bytes))),
        _mm_load_si128(reinterpret_cast<const __m128i*>(kExpand[mask >> 4].bytes)), 1);
    const __m256i units = _mm256_shuffle_epi8(lanes, shuffle);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm256_castsi256_si128(units));
    d += 4 + std::popcount(mask & 15);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm256_extracti128_si256(units, 1));
    d += 4 + std::popcount(mask >> 4);
    s += 32;
  }
  DecodeScalar<kBig>(s, end, d, dend);
  sRef = s;
  dRef = d;
}

template <bool kBig>
KELVO_INLINE_SSSE3 void EncodeSsse3(const Unichar*& sRef, const Unichar* end, uint8_t*& dRef, uint8_t* dend) {
  const Unichar* s = sRef;
  uint8_t* d = dRef;
  const __m128i top6 = _mm_set1_epi16(static_cast<short>(0xFC00));
  const __m128i zero = _mm_setzero_si128();
  // A block of 8 units (and the one after, for a pair that starts in its
  // last lane) gives 8 values less one for each pair, stored 4 lanes at a
  // time; the low halves dropped are never side by side, so each store is
  // at least half its own. The scalar form gets 4 units and the
  // room for their 4 values.
  // A pair that starts in a block's last lane is whole in that block; its
  // low half, the next block's first unit, is dropped there (`carry`), so
  // that where a block starts does not wait for the one before.
  unsigned carry = 0;
  while (end - s >= 13 && dend - d >= 48) {
    const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 1));
    const __m128i starts =
        _mm_and_si128(_mm_cmpeq_epi16(_mm_and_si128(u, top6), _mm_set1_epi16(static_cast<short>(0xD800))),
                      _mm_cmpeq_epi16(_mm_and_si128(n, top6), _mm_set1_epi16(static_cast<short>(0xDC00))));
    const unsigned startBits = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(starts, starts))) & 0xFF;
    const unsigned keep = ~((startBits << 1) | carry) & 0xFF;
    carry = startBits >> 7;
    const __m128i bias = _mm_set1_epi32(kPairBias);
    const __m128i u0 = _mm_unpacklo_epi16(u, zero), u1 = _mm_unpackhi_epi16(u, zero);
    const __m128i n0 = _mm_unpacklo_epi16(n, zero), n1 = _mm_unpackhi_epi16(n, zero);
    const __m128i v0 = Select(_mm_unpacklo_epi16(starts, starts),
                              _mm_sub_epi32(_mm_add_epi32(_mm_slli_epi32(u0, 10), n0), bias), u0);
    const __m128i v1 = Select(_mm_unpackhi_epi16(starts, starts),
                              _mm_sub_epi32(_mm_add_epi32(_mm_slli_epi32(u1, 10), n1), bias), u1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                     _mm_shuffle_epi8(v0, _mm_load_si128(reinterpret_cast<const __m128i*>(kCompress<kBig>[keep & 15].bytes))));
    d += 4 * kCount4[keep & 15];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                     _mm_shuffle_epi8(v1, _mm_load_si128(reinterpret_cast<const __m128i*>(kCompress<kBig>[keep >> 4].bytes))));
    d += 4 * kCount4[keep >> 4];
    s += 8;
  }
  s += carry;
  EncodeScalar<kBig>(s, end, d, dend);
  sRef = s;
  dRef = d;
}

template <bool kBig>
KELVO_INLINE_AVX2 void EncodeAvx2(const Unichar*& sRef, const Unichar* end, uint8_t*& dRef, uint8_t* dend) {
  const Unichar* s = sRef;
  uint8_t* d = dRef;
  const __m256i top6 = _mm256_set1_epi32(0xFC00);
  const __m256i bias = _mm256_set1_epi32(kPairBias);
  const __m256i swap = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2, 1, 0, 7, 6, 5, 4,
                                        11, 10, 9, 8, 15, 14, 13, 12);
  // 8 units a block widened to 8 lanes, the low halves of pairs (at most
  // 4, never side by side) dropped by one permutation; the scalar form
  // gets 8 units and the room for their 4 values.
  unsigned carry = 0;  // as in EncodeSsse3
  while (end - s >= 17 && dend - d >= 48) {
    const __m256i u = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
    const __m256i n = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 1)));
    const __m256i starts = _mm256_and_si256(_mm256_cmpeq_epi32(_mm256_and_si256(u, top6), _mm256_set1_epi32(0xD800)),
                                            _mm256_cmpeq_epi32(_mm256_and_si256(n, top6), _mm256_set1_epi32(0xDC00)));
    const unsigned startBits = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(starts)));
    const unsigned keep = ~((startBits << 1) | carry) & 0xFF;
    carry = startBits >> 7;
    __m256i v = Select256(starts, _mm256_sub_epi32(_mm256_add_epi32(_mm256_slli_epi32(u, 10), n), bias), u);
    v = _mm256_permutevar8x32_epi32(
        v, _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(kPermute[keep].lanes))));
    if constexpr (kBig) v = _mm256_shuffle_epi8(v, swap);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), v);
    d += 4 * std::popcount(keep);
    s += 8;
  }
  s += carry;
  EncodeScalar<kBig>(s, end, d, dend);
  sRef = s;
  dRef = d;
}

}  // namespace

KELVO_TARGET_SSSE3 void ssse3::DecodeUtf32(const uint8_t*& s, const uint8_t* end, Unichar*& d, Unichar* dend,
                                           bool bigEndian) {
  bigEndian ? DecodeSsse3<true>(s, end, d, dend) : DecodeSsse3<false>(s, end, d, dend);
}

KELVO_TARGET_SSSE3 void ssse3::EncodeUtf32(const Unichar*& s, const Unichar* end, uint8_t*& d, uint8_t* dend,
                                           bool bigEndian) {
  bigEndian ? EncodeSsse3<true>(s, end, d, dend) : EncodeSsse3<false>(s, end, d, dend);
}

KELVO_TARGET_AVX2 void avx2::DecodeUtf32(const uint8_t*& s, const uint8_t* end, Unichar*& d, Unichar* dend,
                                         bool bigEndian) {
  bigEndian ? DecodeAvx2<true>(s, end, d, dend) : DecodeAvx2<false>(s, end, d, dend);
}

KELVO_TARGET_AVX2 void avx2::EncodeUtf32(const Unichar*& s, const Unichar* end, uint8_t*& d, uint8_t* dend,
                                         bool bigEndian) {
  bigEndian ? EncodeAvx2<true>(s, end, d, dend) : EncodeAvx2<false>(s, end, d, dend);
}

#endif  // KELVO_X86_LEVELS

void DecodeUtf32AtLevel(CpuLevel level, const uint8_t*& s, const uint8_t* end, Unichar*& d, Unichar* dend,
                        bool bigEndian) {
  switch (level) {
#if KELVO_X86_LEVELS
    case CpuLevel::kAvx2:
      return avx2::DecodeUtf32(s, end, d, dend, bigEndian);
    case CpuLevel::kSsse3:
      return ssse3::DecodeUtf32(s, end, d, dend, bigEndian);
#endif
    default:
      return scalar::DecodeUtf32(s, end, d, dend, bigEndian);
  }
}

void EncodeUtf32AtLevel(CpuLevel level, const Unichar*& s, const Unichar* end, uint8_t*& d, uint8_t* dend,
                        bool bigEndian) {
  switch (level) {
#if KELVO_X86_LEVELS
    case CpuLevel::kAvx2:
      return avx2::EncodeUtf32(s, end, d, dend, bigEndian);
    case CpuLevel::kSsse3:
      return ssse3::EncodeUtf32(s, end, d, dend, bigEndian);
#endif
    default:
      return scalar::EncodeUtf32(s, end, d, dend, bigEndian);
  }
}

}  // namespace kelvo::kernels
