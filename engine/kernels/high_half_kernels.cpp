/*
 * Turns bytes into 16-bit units 16 or 32 at a time, without reading the caller's table once per
 * byte. Each call first has BuildTables rearrange the table's upper 128 entries on the stack, then
 * runs whole blocks through shuffles and returns how many bytes it did, leaving the tail to the
 * caller. Nothing is kept between calls, so the setup is paid each time. Without KELVO_X86_LEVELS
 * the file defines no function.
 */
#include "engine/kernels/high_half_kernels.h"

#if KELVO_X86_LEVELS
#include <immintrin.h>
#endif

namespace kelvo::kernels {

#if KELVO_X86_LEVELS
namespace {

// The low and high bytes of the high entries, as the differences of their
// tables of 16 (see the header).
struct HighHalfTables {
  // The alignment is required: these rows are written and read with aligned stores and loads,
  // which fault on other addresses.
  alignas(16) uint8_t low[8][16];
  alignas(16) uint8_t high[8][16];
};

// Row 0 is stored as it is, being XORed with zero; row k holds table k XOR table k-1, so XORing
// rows 0 to k cancels all but table k.
KELVO_TARGET_SSSE3 void BuildTables(const Unichar* fastTable, HighHalfTables* t) {
  const __m128i byteMask = _mm_set1_epi16(0xFF);
  __m128i lastLow = _mm_setzero_si128(), lastHigh = _mm_setzero_si128();
  for (int k = 0; k < 8; ++k) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fastTable + 0x80 + 16 * k));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fastTable + 0x88 + 16 * k));
    // The mask keeps each word within 0-255; packus saturates, so an entry such as 0x2500 would
    // otherwise pack as 0xFF instead of 0x00.
    const __m128i low = _mm_packus_epi16(_mm_and_si128(a, byteMask), _mm_and_si128(b, byteMask));
    const __m128i high = _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
    _mm_store_si128(reinterpret_cast<__m128i*>(t->low[k]), _mm_xor_si128(low, lastLow));
    _mm_store_si128(reinterpret_cast<__m128i*>(t->high[k]), _mm_xor_si128(high, lastHigh));
    lastLow = low;
    lastHigh = high;
  }
}

}  // namespace

namespace ssse3 {

KELVO_TARGET_SSSE3 int32_t LookUpHighHalf(const uint8_t* in, int32_t n, Unichar* out, const Unichar* fastTable) {
  // Returns before the tables are built, as no whole block would use them.
  if (n < 16) return 0;
  HighHalfTables t;
  BuildTables(fastTable, &t);
  __m128i low[8], high[8];
  for (int k = 0; k < 8; ++k) {
    low[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(t.low[k]));
    high[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(t.high[k]));
  }
  const __m128i top = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i sixteen = _mm_set1_epi8(16);
  const __m128i del = _mm_set1_epi8(0x7F);
  // Held XORed with 0x7F because the low half already contains the DEL byte itself when this is
  // applied: 0x7F cancels and the entry's low byte remains.
  const __m128i delLow = _mm_set1_epi8(static_cast<char>((fastTable[0x7F] & 0xFF) ^ 0x7F));
  const __m128i delHigh = _mm_set1_epi8(static_cast<char>(fastTable[0x7F] >> 8));
  const __m128i zero = _mm_setzero_si128();
  int32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i isDel = _mm_cmpeq_epi8(v, del);
    __m128i lo, hi;
    // DEL has its top bit clear, so its compare mask is ORed in to keep it off this ASCII
    // shortcut.
    if (_mm_movemask_epi8(_mm_or_si128(v, isDel)) == 0) {
      lo = v;
      hi = zero;
    } else {
      // Byte 0xA5 becomes 0x25, then 0x15, 0x05 and 0xF5: rows 0, 1 and 2 are read at place 5,
      // later rows give 0, and the XOR is table 2's place 5, entry 0xA5.
      __m128i s = _mm_xor_si128(v, top);
      lo = _mm_shuffle_epi8(low[0], s);
      hi = _mm_shuffle_epi8(high[0], s);
      for (int k = 1; k < 8; ++k) {
        // Saturation holds negative indexes at -128; a wrapping subtraction would take byte 0x00
        // from 0x80 to 0x70 and pick up a stray entry.
        s = _mm_subs_epi8(s, sixteen);
        lo = _mm_xor_si128(lo, _mm_shuffle_epi8(low[k], s));
        hi = _mm_xor_si128(hi, _mm_shuffle_epi8(high[k], s));
      }
      // Bytes below 0x80 gave 0: they are themselves, DEL its entry.
      lo = _mm_or_si128(lo, _mm_andnot_si128(_mm_cmplt_epi8(v, zero), v));
      lo = _mm_xor_si128(lo, _mm_and_si128(isDel, delLow));
      hi = _mm_or_si128(hi, _mm_and_si128(isDel, delHigh));
    }
    // Low byte first, as units lie in memory on x86.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(lo, hi));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(lo, hi));
  }
  // A multiple of 16; fewer than 16 bytes remain.
  return i;
}

}  // namespace ssse3

namespace avx2 {

KELVO_TARGET_AVX2 int32_t LookUpHighHalf(const uint8_t* in, int32_t n, Unichar* out, const Unichar* fastTable) {
  if (n < 32) return 0;
  HighHalfTables t;
  BuildTables(fastTable, &t);
  __m256i low[8], high[8];
  for (int k = 0; k < 8; ++k) {
    // The 256-bit shuffle looks up within each 128-bit half separately, so both halves need the
    // same row.
    low[k] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.low[k])));
    high[k] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.high[k])));
  }
  const __m256i top = _mm256_set1_epi8(static_cast<char>(0x80));
  const __m256i sixteen = _mm256_set1_epi8(16);
  const __m256i del = _mm256_set1_epi8(0x7F);
  const __m256i delLow = _mm256_set1_epi8(static_cast<char>((fastTable[0x7F] & 0xFF) ^ 0x7F));
  const __m256i delHigh = _mm256_set1_epi8(static_cast<char>(fastTable[0x7F] >> 8));
  const __m256i zero = _mm256_setzero_si256();
  int32_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    const __m256i isDel = _mm256_cmpeq_epi8(v, del);
    __m256i lo, hi;
    if (_mm256_movemask_epi8(_mm256_or_si256(v, isDel)) == 0) {
      lo = v;
      hi = zero;
    } else {
      __m256i s = _mm256_xor_si256(v, top);
      lo = _mm256_shuffle_epi8(low[0], s);
      hi = _mm256_shuffle_epi8(high[0], s);
      for (int k = 1; k < 8; ++k) {
        s = _mm256_subs_epi8(s, sixteen);
        lo = _mm256_xor_si256(lo, _mm256_shuffle_epi8(low[k], s));
        hi = _mm256_xor_si256(hi, _mm256_shuffle_epi8(high[k], s));
      }
      lo = _mm256_or_si256(lo, _mm256_andnot_si256(_mm256_cmpgt_epi8(zero, v), v));
      lo = _mm256_xor_si256(lo, _mm256_and_si256(isDel, delLow));
      hi = _mm256_or_si256(hi, _mm256_and_si256(isDel, delHigh));
    }
    // The unpacks work within each half of 16: units 0-7 and 16-23, 8-15
    // and 24-31, put in order by the permutes.
    const __m256i first = _mm256_unpacklo_epi8(lo, hi), second = _mm256_unpackhi_epi8(lo, hi);
    // 0x20 joins the two lower halves, units 0-15; 0x31 below joins the upper ones, 16-31.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_permute2x128_si256(first, second, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 16), _mm256_permute2x128_si256(first, second, 0x31));
  }
  // Up to 31 bytes may remain, even a block the 16-byte form could take.
  return i;
}

}  // namespace avx2
#endif

}  // namespace kelvo::kernels
