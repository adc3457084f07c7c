// Moving 16-bit units between byte arrays and Unichar arrays in a stated byte
// order. The converters fix the byte order of their charset; the host's only
// decides whether a block copy needs a swap.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/kernels/byte_swap_kernels.h"
#include "host/unicode_converters.h"

namespace kelvo {

// True on a big-endian host.
constexpr bool HostIsBigEndian() { return std::endian::native == std::endian::big; }

// Copies `units` 16-bit units from `src` to `dest` exchanging the two bytes of
// each. The buffers must not overlap; neither needs any alignment.
using kernels::SwapCopy16;

// Copies `units` 16-bit units, swapping them when `swap` is set.
inline void Copy16(void* dest, const void* src, size_t units, bool swap) {
  if (units == 0) return;
  if (swap)
    SwapCopy16(dest, src, units);
  else
    std::memcpy(dest, src, units * 2);
}

// The one unit formed by two bytes in the stated order.
inline Unichar UnitFromBytes(uint8_t first, uint8_t second, bool bigEndian) {
  return bigEndian ? static_cast<Unichar>((first << 8) | second) : static_cast<Unichar>((second << 8) | first);
}

}  // namespace kelvo
