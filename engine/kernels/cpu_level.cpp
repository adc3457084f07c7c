#include "engine/kernels/cpu_level.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace kelvo::kernels {
namespace {

CpuLevel Detect() {
#if KELVO_X86_LEVELS
  __builtin_cpu_init();
  // AVX2 also needs the operating system to save the YMM registers, which
  // __builtin_cpu_supports checks (through XGETBV) before it answers yes.
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt"))
    return CpuLevel::kAvx2;
  if (__builtin_cpu_supports("ssse3")) return CpuLevel::kSsse3;
  return CpuLevel::kSse2;
#else
  return CpuLevel::kScalar;
#endif
}

CpuLevel Cap(CpuLevel level) {
  const CpuLevel best = SupportedCpuLevel();
  return static_cast<int>(level) < static_cast<int>(best) ? level : best;
}

CpuLevel FromEnvironment() {
  CpuLevel level = SupportedCpuLevel();
  const char* name = std::getenv("KELVO_CPU");
  if (name != nullptr) ParseCpuLevel(name, &level);
  return Cap(level);
}

// -1 until the first call reads the environment. Relaxed: every value it
// takes is a level the CPU has, and which one a racing reader sees is
// immaterial; no other data is published through it.
std::atomic<int> active{-1};

}  // namespace

CpuLevel SupportedCpuLevel() {
  static const CpuLevel level = Detect();
  return level;
}

CpuLevel ActiveCpuLevel() {
  int level = active.load(std::memory_order_relaxed);
  if (level < 0) {
    level = static_cast<int>(FromEnvironment());
    active.store(level, std::memory_order_relaxed);
  }
  return static_cast<CpuLevel>(level);
}

CpuLevel SetActiveCpuLevel(CpuLevel level) {
  const CpuLevel capped = Cap(level);
  active.store(static_cast<int>(capped), std::memory_order_relaxed);
  return capped;
}

const char* CpuLevelName(CpuLevel level) {
  switch (level) {
    case CpuLevel::kScalar:
      return "scalar";
    case CpuLevel::kSse2:
      return "sse2";
    case CpuLevel::kSsse3:
      return "ssse3";
    case CpuLevel::kAvx2:
      return "avx2";
  }
  return "scalar";
}

bool ParseCpuLevel(const char* name, CpuLevel* level) {
  for (int i = 0; i <= static_cast<int>(CpuLevel::kAvx2); ++i) {
    if (std::strcmp(name, CpuLevelName(static_cast<CpuLevel>(i))) == 0) {
      *level = static_cast<CpuLevel>(i);
      return true;
    }
  }
  return false;
}

}  // namespace kelvo::kernels
