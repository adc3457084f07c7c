// The byte-swap kernel: copying 16-bit units while exchanging the two bytes
// of each, for the UTF-16 converters whose charset's byte order is not the
// host's. A scalar form, always compiled, and an SSE2 form where the target
// has SSE2 (see vector_target.h), held to each other by the kernel tests;
// kernels::SwapCopy16 is the entry point, the vector form where there is one.
#pragma once
#include <cstddef>

#include "engine/kernels/vector_target.h"

namespace kelvo::kernels {

// Each copies `units` 16-bit units from `src` to `dest` exchanging the two
// bytes of each. The buffers must not overlap; neither needs any alignment.
namespace scalar {
void SwapCopy16(void* dest, const void* src, size_t units);
}  // namespace scalar

#if KELVO_SSE2
namespace sse2 {
void SwapCopy16(void* dest, const void* src, size_t units);
}  // namespace sse2
using sse2::SwapCopy16;
#else
using scalar::SwapCopy16;
#endif

}  // namespace kelvo::kernels
