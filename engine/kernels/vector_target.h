// Which vector kernels this build compiles. Every kernel has a scalar form
// that is always compiled; the SSE2 form is compiled where the target has
// SSE2 (every x86-64 target) unless the build asks for the scalar forms
// alone (KELVO_SIMD=OFF defines KELVO_NO_SIMD), so that one build runs the
// converters on the scalar kernels.
#pragma once

#if defined(__SSE2__) && !defined(KELVO_NO_SIMD)
#define KELVO_SSE2 1
#else
#define KELVO_SSE2 0
#endif
