// The kernels the UTF-8 converters run on at each CPU level (see
// engine/kernels/cpu_level.h): the scalar forms at the scalar level, the
// SSE2 forms from SSE2 up, and from SSSE3 up also the block kernels of that
// level, which take the bulk of the text first. Converters read the active
// level once per call and run the loops built for it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/kernels/ascii_kernels.h"
#include "engine/kernels/cpu_level.h"
#include "engine/kernels/utf8_block_kernels.h"
#include "engine/kernels/utf8_kernels.h"

namespace kelvo::utf8 {

using kernels::CpuLevel;

template <CpuLevel kLevel>
struct LevelKernels {
#if KELVO_SSE2
  static constexpr bool kSse2 = kLevel != CpuLevel::kScalar;
#else
  static constexpr bool kSse2 = false;
#endif
  static constexpr bool kBlocks = static_cast<int>(kLevel) >= static_cast<int>(CpuLevel::kSsse3);

#if KELVO_SSE2
#define KELVO_LEVEL_PICK(name, ...) \
  (kSse2 ? kernels::sse2::name(__VA_ARGS__) : kernels::scalar::name(__VA_ARGS__))
#else
#define KELVO_LEVEL_PICK(name, ...) kernels::scalar::name(__VA_ARGS__)
#endif
  static size_t Widen16(const uint8_t* s, Unichar* d) { return KELVO_LEVEL_PICK(Widen16, s, d); }
  static size_t WidenAsciiPrefix16(const uint8_t* s, Unichar* d) { return KELVO_LEVEL_PICK(WidenAsciiPrefix16, s, d); }
  static size_t WidenAscii(const uint8_t* s, size_t n, Unichar* d) { return KELVO_LEVEL_PICK(WidenAscii, s, n, d); }
  static size_t NarrowAscii(const Unichar* s, size_t n, uint8_t* d) { return KELVO_LEVEL_PICK(NarrowAscii, s, n, d); }
  static bool EncodeUtf8Block8(const Unichar*& s, uint8_t*& d, const uint8_t* dend) {
    return KELVO_LEVEL_PICK(EncodeUtf8Block8, s, d, dend);
  }
#undef KELVO_LEVEL_PICK

  // The block kernels of the level; nothing below SSSE3.
  static void DecodePlain(const uint8_t*& s, const uint8_t* end, Unichar*& d, Unichar* dend) {
#if KELVO_X86_LEVELS
    if constexpr (kLevel == CpuLevel::kAvx2) {
      kernels::avx2::DecodeUtf8Plain(s, end, d, dend);
    } else if constexpr (kLevel == CpuLevel::kSsse3) {
      kernels::ssse3::DecodeUtf8Plain(s, end, d, dend);
    }
#else
    (void)s, (void)end, (void)d, (void)dend;
#endif
  }
  static void EncodePlain(const Unichar*& s, const Unichar* end, uint8_t*& d, uint8_t* dend) {
#if KELVO_X86_LEVELS
    if constexpr (kLevel == CpuLevel::kAvx2) {
      kernels::avx2::EncodeUtf8Plain(s, end, d, dend);
    } else if constexpr (kLevel == CpuLevel::kSsse3) {
      kernels::ssse3::EncodeUtf8Plain(s, end, d, dend);
    }
#else
    (void)s, (void)end, (void)d, (void)dend;
#endif
  }
};

}  // namespace kelvo::utf8
