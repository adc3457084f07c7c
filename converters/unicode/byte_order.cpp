/*
 * Exchanges the bytes of each 16-bit unit in blocks of falling size: 32 bytes where SSE2 is
 * available, then 8, then 2. The loops share the offset i, so each goes on where the one before
 * stopped.
 */
#include "converters/unicode/byte_order.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvo {

void SwapCopy16(void* dest, const void* src, size_t units) {
  auto* d = static_cast<unsigned char*>(dest);
  const auto* s = static_cast<const unsigned char*>(src);
  size_t bytes = units * 2;
  size_t i = 0;
#if defined(__SSE2__)
  // 32 bytes a round: a swap of the bytes of a 16-bit lane is two shifts.
  for (; i + 32 <= bytes; i += 32) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 16));
    a = _mm_or_si128(_mm_slli_epi16(a, 8), _mm_srli_epi16(a, 8));
    b = _mm_or_si128(_mm_slli_epi16(b, 8), _mm_srli_epi16(b, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 16), b);
  }
#endif
  for (; i + 8 <= bytes; i += 8) {
    uint64_t x;
    std::memcpy(&x, s + i, 8);
    // The masks keep a shifted byte from spilling into the next unit: 12 34 56 78 becomes 34 12 78
    // 56, whatever the host's byte order.
    x = ((x & 0x00FF00FF00FF00FFull) << 8) | ((x >> 8) & 0x00FF00FF00FF00FFull);
    std::memcpy(d + i, &x, 8);
  }
  for (; i < bytes; i += 2) {
    d[i] = s[i + 1];
    d[i + 1] = s[i];
  }
}

}  // namespace kelvo
