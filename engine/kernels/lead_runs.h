// Character boundaries in blocks of 64 bytes of double-byte text whose every
// lead byte takes the byte after it as its trail, whatever that byte is
// (Shift_JIS reads a lead and a bad trail as one bad character). Trail
// bytes may look like leads, so where a character starts cannot be read off
// one byte; but the block's byte masks give it without a step per byte:
//
//   byte masks (a bit per byte, bit i for byte i) of the bytes in the lead
//   ranges and of the bytes from 0x80 up, one vector compare per 16 bytes;
//   LeadStarts: which of the lead-range bytes start a pair.
//
// The converter then visits the characters' first bytes through the mask,
// with no step waiting on the length of the character before.
//
// The mask kernel has a scalar form, always compiled, and an SSE2 form where
// the target has SSE2 (see vector_target.h); the kernel tests hold them to
// each other.
#pragma once
#include <bit>
#include <cstdint>

#include "engine/kernels/ascii_kernels.h"
#include "engine/kernels/cpu_level.h"
#include "engine/kernels/euc_windows.h"
#include "engine/kernels/vector_target.h"
#include "host/qv_unichar.h"

#if KELVO_SSE2
#include <emmintrin.h>
#endif

namespace kelvo::kernels {

inline constexpr int kLeadBlock = 64;

// Of the block's bytes in the lead ranges (`leads`, a bit per byte), those
// that start a pair, the block's first byte starting a character. The first
// byte of a run of such bytes always starts one (the byte before it is no
// lead, so it ends a character), and from there leads and trails alternate:
// the starts are the bytes an even distance into their run. A run that
// starts at an even byte is told from one that starts at an odd byte by
// adding its first bit: the carry runs through it and clears it.
constexpr uint64_t LeadStarts(uint64_t leads) {
  constexpr uint64_t kEvenBytes = 0x5555555555555555ull;
  const uint64_t runStarts = leads & ~(leads << 1);
  const uint64_t oddRuns = leads & (leads + (runStarts & kEvenBytes));
  const uint64_t evenRuns = leads & ~oddRuns;
  return (evenRuns & kEvenBytes) | (oddRuns & ~kEvenBytes);
}

// The two masks of a block: bytes from 0x80 up, and bytes in [lo1, hi1] or
// [lo2, hi2] (ranges of high bytes).
struct LeadMasks {
  uint64_t high;
  uint64_t leads;
};

namespace scalar {

inline LeadMasks BlockMasks(const uint8_t* p, uint8_t lo1, uint8_t hi1, uint8_t lo2, uint8_t hi2) {
  LeadMasks m{0, 0};
  for (int i = 0; i < kLeadBlock; ++i) {
    const uint8_t b = p[i];
    const bool lead = static_cast<uint8_t>(b - lo1) <= static_cast<uint8_t>(hi1 - lo1) ||
                      static_cast<uint8_t>(b - lo2) <= static_cast<uint8_t>(hi2 - lo2);
    m.high |= static_cast<uint64_t>(b >> 7) << i;
    m.leads |= static_cast<uint64_t>(lead) << i;
  }
  return m;
}

}  // namespace scalar

#if KELVO_SSE2
namespace sse2 {

inline LeadMasks BlockMasks(const uint8_t* p, uint8_t lo1, uint8_t hi1, uint8_t lo2, uint8_t hi2) {
  // b is in [lo, hi] when b - lo (wrapping) is at most hi - lo, unsigned:
  // min(b - lo, hi - lo) == b - lo.
  const __m128i low1 = _mm_set1_epi8(static_cast<char>(lo1));
  const __m128i span1 = _mm_set1_epi8(static_cast<char>(hi1 - lo1));
  const __m128i low2 = _mm_set1_epi8(static_cast<char>(lo2));
  const __m128i span2 = _mm_set1_epi8(static_cast<char>(hi2 - lo2));
  LeadMasks m{0, 0};
  for (int k = 0; k < kLeadBlock; k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    const __m128i d1 = _mm_sub_epi8(v, low1);
    const __m128i d2 = _mm_sub_epi8(v, low2);
    const __m128i in = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(d1, span1), d1),
                                    _mm_cmpeq_epi8(_mm_min_epu8(d2, span2), d2));
    m.high |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(v))) << k;
    m.leads |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(in))) << k;
  }
  return m;
}

}  // namespace sse2
#endif

// The entry point the converters call: the vector form where there is one.
inline LeadMasks BlockMasks(const uint8_t* p, uint8_t lo1, uint8_t hi1, uint8_t lo2, uint8_t hi2) {
#if KELVO_SSE2
  return sse2::BlockMasks(p, lo1, hi1, lo2, hi2);
#else
  return scalar::BlockMasks(p, lo1, hi1, lo2, hi2);
#endif
}

#if KELVO_X86_LEVELS
// SSSE3 (the shuffle; callers reach it only through the CPU-level check):
// writes the first byte of every character of the block, zero-extended, to
// the character's unit, the bytes of `trails` (a bit per byte, no two next
// to each other) being no character's first. Returns the units written; it
// stores into the first 64 units at `out` whatever their number, so `out`
// is a block of 64 aside, which CopyUnits takes to the destination once
// the block is decoded whole. The unit of a lead is then the pair's to
// overwrite, at its byte's place less the trails before it.
KELVO_TARGET_SSSE3 inline int32_t SpreadStartsSsse3(const uint8_t* in, uint64_t trails, Unichar* out) {
  const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
  int32_t written = 0;
  for (int k = 0; k < kLeadBlock; k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k));
    const uint32_t skip0 = static_cast<uint32_t>(trails >> k) & 0xFF;
    const uint32_t skip1 = static_cast<uint32_t>(trails >> (k + 8)) & 0xFF;
    const int32_t units0 = kHalfControls.units[skip0], units1 = kHalfControls.units[skip1];
    const int32_t units = units0 + units1;  // 8 or more: trails are never next to each other
    const __m128i a = LoadControl(kHalfControls.lanes[0][skip0]);
    const __m128i b = LoadControl(kHalfControls.lanes[1][skip1]);
    const __m128i low = _mm_or_si128(a, _mm_shuffle_epi8(b, LoadControl(kHalfControls.up[units0])));
    const __m128i top = _mm_or_si128(_mm_shuffle_epi8(a, LoadControl(kHalfControls.down[units - 8])),
                                     _mm_shuffle_epi8(b, LoadControl(kHalfControls.up[8 - units1])));
    Unichar* const o = out + written;
    // The last eight units first, then the first eight: where they overlap
    // they agree.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + units - 8), _mm_shuffle_epi8(v, _mm_xor_si128(top, flip)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_shuffle_epi8(v, _mm_xor_si128(low, flip)));
    written += units;
  }
  return written;
}

// Copies n units, 8 <= n <= 64, in stores of 8 units, the last one ending
// at the n-th: a block decoded aside reaches the destination without a
// unit past the ones it counts.
inline void CopyUnits(const Unichar* from, int32_t n, Unichar* to) {
  for (int32_t i = 0; i + 8 < n; i += 8)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n - 8),
                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + n - 8)));
}

// What a lookup of the lead blocks answers for a pair it leaves to the
// converter's own loop; any other answer is the pair's unit.
inline constexpr uint32_t kLeadBlockGivesWay = 0x10000;

// Decodes blocks of 64 bytes at `in` while more input follows the block
// and 64 units of room are left (`end` ends the room), advancing `in` and
// `out` past what it decodes. In each block `masks` (the block's bytes)
// gives the bytes from 0x80 up and the bytes of the lead ranges, whence the
// pairs; the characters' first bytes are spread to their units by a
// shuffle (ASCII thereby decoded), and each pair is decoded over its lead's
// unit by `lookup` (lead, trail), aside. A high byte outside the ranges
// where a character starts, a pair the lookup gives way at, or (with
// `trailsAreLeads`, EUC, where a lower trail is a character of its own) a
// trail outside the ranges ends the blocks there: the characters before it
// go to `out`, and it is the caller's. A lead at a block's last byte waits
// for the next block. Nothing past the units counted is written.
template <bool trailsAreLeads, class Masks, class Lookup>
KELVO_TARGET_SSSE3 inline void DecodeLeadBlocksSsse3(Masks masksOf, Lookup lookup, const uint8_t*& in,
                                                     const uint8_t* inEnd, Unichar*& out, const Unichar* end) {
  const uint8_t* s = in;
  Unichar* d = out;
  while (inEnd - s > kLeadBlock && end - d >= kLeadBlock) {
    const LeadMasks masks = masksOf(s);
    if ((masks.high | masks.leads) == 0) {
      WidenAscii(s, kLeadBlock, d);
      s += kLeadBlock;
      d += kLeadBlock;
      continue;
    }
    uint64_t pairs = LeadStarts(masks.leads);
    const uint64_t cut = pairs >> 63;  // a lead at the last byte waits
    const uint64_t starts = ~(pairs << 1) & ~(cut << 63);
    // Where the block ends: its first stray byte or pair with a stray
    // trail, or after its last whole character.
    const int whole = kLeadBlock - static_cast<int>(cut);
    int stop = whole;
    if (const uint64_t strays = starts & masks.high & ~masks.leads) stop = std::countr_zero(strays);
    if constexpr (trailsAreLeads) {
      if (const uint64_t strays = (pairs << 1) & ~masks.leads; strays && std::countr_zero(strays) - 1 < stop)
        stop = std::countr_zero(strays) - 1;
    }
    Unichar block[kLeadBlock];
    SpreadStartsSsse3(s, pairs << 1, block);
    pairs &= stop == kLeadBlock ? ~uint64_t{0} : (uint64_t{1} << stop) - 1;
    int32_t k = 0;
    for (; pairs != 0; ++k) {
      const int at = std::countr_zero(pairs);
      pairs &= pairs - 1;
      const uint32_t unit = lookup(s[at], s[at + 1]);
      if (unit == kLeadBlockGivesWay) [[unlikely]] {
        stop = at;
        break;
      }
      block[at - k] = static_cast<Unichar>(unit);
    }
    // Each pair before `stop` leaves one unit less than its bytes.
    const int32_t units = stop - k;
    if (units >= 8) {
      CopyUnits(block, units, d);
    } else {
      for (int32_t i = 0; i < units; ++i) d[i] = block[i];
    }
    s += stop;
    d += units;
    if (stop < whole) break;
  }
  in = s;
  out = d;
}
#endif

}  // namespace kelvo::kernels
