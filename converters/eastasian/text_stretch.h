// The stretch of plain text at the start of eight bytes: the bytes before
// the first one from 0x80 up or equal to the byte that begins an escape (ESC
// in ISO-2022-JP, the tilde in HZ). The decoders of escape-switched charsets
// take it in one step in their ASCII mode.
#pragma once
#include <cstdint>

#include "engine/kernels/ascii_kernels.h"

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

}  // namespace kelvo
