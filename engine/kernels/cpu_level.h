// The vector level the kernels run at, chosen once at run time: the best the
// CPU offers of the levels this build compiles, or a lower one named by the
// environment variable KELVO_CPU (scalar, sse2, ssse3, avx2), so that every
// level can be run and tested on one machine. A level the CPU lacks is never
// chosen: asking for more than the CPU has gives the best it has.
//
// Kernels above SSE2 are compiled per function for their instruction set
// (KELVO_TARGET_SSSE3, KELVO_TARGET_AVX2), so the library runs on any x86-64
// and reaches them only through this check. Builds for other machines, and
// builds with KELVO_SIMD=OFF, have the scalar level alone.
#pragma once

namespace kelvo::kernels {

enum class CpuLevel : int { kScalar = 0, kSse2 = 1, kSsse3 = 2, kAvx2 = 3 };

#if (defined(__x86_64__) || defined(__i386__)) && defined(__SSE2__) && !defined(KELVO_NO_SIMD) && \
    (defined(__GNUC__) || defined(__clang__))
#define KELVO_X86_LEVELS 1
#define KELVO_TARGET_SSSE3 __attribute__((target("ssse3")))
#define KELVO_TARGET_AVX2 __attribute__((target("avx2,bmi,bmi2,popcnt")))
#else
#define KELVO_X86_LEVELS 0
#endif

// The best level of this CPU and this build.
CpuLevel SupportedCpuLevel();

// The level the converters run at: KELVO_CPU's, read at the first call,
// capped at SupportedCpuLevel(); the supported level when it is unset or
// names no level.
CpuLevel ActiveCpuLevel();

// Sets the level the converters run at from now on, capped at
// SupportedCpuLevel(), and returns the level set. For tests that run every
// level in one process; converters in use pick it up at their next call.
CpuLevel SetActiveCpuLevel(CpuLevel level);

// "scalar", "sse2", "ssse3", "avx2".
const char* CpuLevelName(CpuLevel level);

// The level a name gives, or false when it names none.
bool ParseCpuLevel(const char* name, CpuLevel* level);

}  // namespace kelvo::kernels
