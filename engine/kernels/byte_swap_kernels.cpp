#include "engine/kernels/byte_swap_kernels.h"

#include <cstdint>
#include <cstring>

#if KELVO_SSE2
#include <emmintrin.h>
#endif

namespace kelvo::kernels {

namespace {

// Swaps the units of bytes [i, bytes): eight bytes a round, then unit by unit.
void SwapTail(unsigned char* d, const unsigned char* s, size_t i, size_t bytes) {
  for (; i + 8 <= bytes; i += 8) {
    uint64_t x;
    std::memcpy(&x, s + i, 8);
    x = ((x & 0x00FF00FF00FF00FFull) << 8) | ((x >> 8) & 0x00FF00FF00FF00FFull);
    std::memcpy(d + i, &x, 8);
  }
  for (; i < bytes; i += 2) {
    d[i] = s[i + 1];
    d[i + 1] = s[i];
  }
}

}  // namespace

void scalar::SwapCopy16(void* dest, const void* src, size_t units) {
  SwapTail(static_cast<unsigned char*>(dest), static_cast<const unsigned char*>(src), 0, units * 2);
}

#if KELVO_SSE2
void sse2::SwapCopy16(void* dest, const void* src, size_t units) {
  auto* d = static_cast<unsigned char*>(dest);
  const auto* s = static_cast<const unsigned char*>(src);
  const size_t bytes = units * 2;
  size_t i = 0;
  // 32 bytes a round: a swap of the bytes of a 16-bit lane is two shifts.
  for (; i + 32 <= bytes; i += 32) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 16));
    a = _mm_or_si128(_mm_slli_epi16(a, 8), _mm_srli_epi16(a, 8));
    b = _mm_or_si128(_mm_slli_epi16(b, 8), _mm_srli_epi16(b, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 16), b);
  }
  SwapTail(d, s, i, bytes);
}
#endif

}  // namespace kelvo::kernels
