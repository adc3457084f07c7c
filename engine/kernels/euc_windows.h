// Windows of 16 bytes for EUC-shaped text: bytes 0x00-0x7E stand for
// themselves, bytes 0xA1-0xFE are leads and trails of pairs (EUC-KR, GB2312
// in GBK and GB18030). A window whose bytes are all in those two ranges and
// whose runs of high bytes all have even length (counted from the window's
// start, which is a character boundary) splits into characters without a
// decision per byte: each run is pairs, every other byte is one character.
// The bytes that start characters are moved to their units by a shuffle,
// the ASCII ones thereby decoded, and a loop over the pairs alone (no branch
// on the kind of character) then writes the decoding of each pair over its
// lead. A run cut by the end of the window with odd length leaves its last
// lead to the next window. A window with a pair the lookup does not map
// (kNoMapping) puts back the units it wrote and stops, so the destination
// holds nothing the caller's own loop would not write; the caller's loop
// then goes on from there.
//
// SSSE3 (the shuffle): callers reach it only through the CPU-level check,
// and keep their own loop for the lower levels.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/kernels/cpu_level.h"
#include "engine/mapping_table.h"
#include "host/qv_unichar.h"

#if KELVO_X86_LEVELS
#include <tmmintrin.h>

namespace kelvo::kernels {

// The shuffle controls, held with bit 7 flipped so that lanes a shuffle
// shifts in (zero) read as "no byte": for the eight bytes of a half window
// without those of `skip` (a bit per byte), unit j takes the j-th byte left.
struct HalfControls {
  uint8_t lanes[2][256][16];  // [0]: bytes 0-7 of the window, [1]: bytes 8-15
  uint8_t units[256];         // the bytes left
  uint8_t up[9][16];          // moves a control up by k units
  uint8_t down[9][16];        // and down by k units
};

constexpr HalfControls MakeHalfControls() {
  HalfControls c{};
  for (int skip = 0; skip < 256; ++skip) {
    int j = 0;
    for (int i = 0; i < 8; ++i) {
      if (skip >> i & 1) continue;
      c.lanes[0][skip][2 * j] = static_cast<uint8_t>(0x80 | i);
      c.lanes[1][skip][2 * j] = static_cast<uint8_t>(0x80 | (i + 8));
      ++j;
    }
    c.units[skip] = static_cast<uint8_t>(j);
  }
  for (int k = 0; k <= 8; ++k)
    for (int lane = 0; lane < 16; ++lane) {
      c.up[k][lane] = static_cast<uint8_t>(lane >= 2 * k ? lane - 2 * k : 0x80);
      c.down[k][lane] = static_cast<uint8_t>(lane + 2 * k < 16 ? lane + 2 * k : 0x80);
    }
  return c;
}

inline constexpr HalfControls kHalfControls = MakeHalfControls();

inline __m128i LoadControl(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// Decodes windows one after another while 17 bytes (the last byte is never
// taken) and 16 units are left; returns when one does not apply. `lookup`
// (lead, trail) gives the decoding of a pair of bytes 0xA1-0xFE, kNoMapping
// for a pair the caller's loop is to decode.
template <class Lookup>
KELVO_TARGET_SSSE3 void DecodeEucWindowsSsse3(Lookup lookup, const uint8_t*& inRef, int32_t& remainingRef,
                                              Unichar*& outRef, Unichar* end) {
  const uint8_t* in = inRef;
  int32_t remaining = remainingRef;
  Unichar* out = outRef;
  const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
  while (remaining >= 17 && end - out >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    // 0x7F-0xA0 moved to 0x00-0x21, and 0xFF: the bytes no window holds.
    const __m128i moved = _mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x81)));
    const __m128i gap = _mm_cmpeq_epi8(_mm_min_epu8(moved, _mm_set1_epi8(0x21)), moved);
    const __m128i ff = _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xFF)));
    if (_mm_movemask_epi8(_mm_or_si128(gap, ff)) != 0) break;
    uint32_t high = static_cast<uint32_t>(_mm_movemask_epi8(v));
    // Runs of high bytes and where they start; a run that starts at an
    // even place, plus its start bit, carries out of its top into the bit
    // after it, so the carried bits mark the runs by the parity of their
    // start and the parity of their end.
    constexpr uint32_t kEven = 0x15555;  // places 0, 2, .., 16
    const uint32_t starts = high & ~(high << 1);
    const uint32_t evenCarried = high + (starts & kEven);
    const uint32_t oddCarried = high + (starts & ~kEven);
    const uint32_t oddLength = (evenCarried & ~high & ~kEven) | (oddCarried & ~high & kEven);
    if (oddLength & 0xFFFF) break;  // a lead with a low trail, or a stray trail
    const uint32_t cut = oddLength >> 1;  // 0x8000: the last lead waits for the next window
    high &= ~cut;
    const uint32_t inEvenRuns = high & ~evenCarried;
    uint32_t leads = (inEvenRuns & kEven) | (high & ~inEvenRuns & ~kEven);
    const uint32_t skip = (high & ~leads) | cut;  // the trails, and a waiting lead
    const uint32_t skip0 = skip & 0xFF, skip1 = skip >> 8;
    const int32_t units0 = kHalfControls.units[skip0], units1 = kHalfControls.units[skip1];
    const int32_t units = units0 + units1;  // 8 or more: at most 8 bytes are skipped
    const __m128i a = LoadControl(kHalfControls.lanes[0][skip0]);
    const __m128i b = LoadControl(kHalfControls.lanes[1][skip1]);
    const __m128i low = _mm_or_si128(a, _mm_shuffle_epi8(b, LoadControl(kHalfControls.up[units0])));
    const __m128i top = _mm_or_si128(_mm_shuffle_epi8(a, LoadControl(kHalfControls.down[units - 8])),
                                     _mm_shuffle_epi8(b, LoadControl(kHalfControls.up[8 - units1])));
    // The units as they were, to put back if a pair does not decode.
    const __m128i was0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
    const __m128i was1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + 8));
    // The last eight units go in first, then the first eight: where the two
    // overlap they agree, and nothing past the window's units is written.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + units - 8), _mm_shuffle_epi8(v, _mm_xor_si128(top, flip)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(v, _mm_xor_si128(low, flip)));
    // Each pair before a lead leaves one unit less than its bytes.
    uint32_t missing = 0;
    for (size_t k = 0; leads; ++k) {
      const size_t at = static_cast<size_t>(__builtin_ctz(leads));
      leads &= leads - 1;
      const uint16_t value = lookup(in[at], in[at + 1]);
      missing |= value == kNoMapping;
      out[at - k] = value;
    }
    if (missing) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), was0);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), was1);
      break;
    }
    const int32_t taken = cut ? 15 : 16;
    in += taken;
    remaining -= taken;
    out += units;
  }
  inRef = in;
  remainingRef = remaining;
  outRef = out;
}
}  // namespace kelvo::kernels

#endif  // KELVO_X86_LEVELS
