// Runs a test body once at every CPU level this machine has, from the
// scalar kernels up, and puts the level back; a fatal failure at one level
// ends the run there.
#pragma once
#include <gtest/gtest.h>

#include "engine/kernels/cpu_level.h"

namespace kelvo::test {

template <class F>
void AtEveryCpuLevel(F f) {
  const kernels::CpuLevel before = kernels::ActiveCpuLevel();
  for (int level = 0; level <= static_cast<int>(kernels::SupportedCpuLevel()); ++level) {
    kernels::SetActiveCpuLevel(static_cast<kernels::CpuLevel>(level));
    SCOPED_TRACE(kernels::CpuLevelName(static_cast<kernels::CpuLevel>(level)));
    f();
    if (testing::Test::HasFatalFailure()) break;
  }
  kernels::SetActiveCpuLevel(before);
}

}  // namespace kelvo::test
