#include "tests/unit/support/alloc_failure.h"

#include <new>

namespace {
thread_local int failDepth = 0;
thread_local int refusedCount = 0;
}  // namespace

namespace kelvo::test {
FailNothrowAllocations::FailNothrowAllocations() {
  ++failDepth;
  refusedCount = 0;
}
FailNothrowAllocations::~FailNothrowAllocations() { --failDepth; }
int FailNothrowAllocations::refused() const { return refusedCount; }
}  // namespace kelvo::test

// Replaces the non-throwing forms only; the allocation itself is the
// ordinary one, so sanitizers pair it with delete and delete[] as usual.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (failDepth > 0) {
    ++refusedCount;
    return nullptr;
  }
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (failDepth > 0) {
    ++refusedCount;
    return nullptr;
  }
  try {
    return ::operator new[](size);
  } catch (...) {
    return nullptr;
  }
}
