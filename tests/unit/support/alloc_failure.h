// Makes the non-throwing allocations (new (std::nothrow) T and T[n]) fail
// while a FailNothrowAllocations object lives on the calling thread, so that
// the handling of refused memory can be tested. Other threads and the
// throwing forms are untouched.
#pragma once

namespace kelvo::test {

class FailNothrowAllocations {
 public:
  FailNothrowAllocations();
  ~FailNothrowAllocations();
  FailNothrowAllocations(const FailNothrowAllocations&) = delete;
  FailNothrowAllocations& operator=(const FailNothrowAllocations&) = delete;
  // Allocations refused since construction.
  int refused() const;
};

}  // namespace kelvo::test
