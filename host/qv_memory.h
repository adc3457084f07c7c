// The host allocator. Every text or block that crosses an interface (an out
// parameter, a copy handed to a caller) is allocated here and freed here, so
// the two sides never disagree about which heap a block came from.
#pragma once
#include <cstddef>

#include "host/qv_export.h"

class QV_EXPORT qvMemory {
 public:
  // Null when the block cannot be allocated. A size of 0 still gives a
  // distinct block that Free accepts.
  static void* Alloc(size_t size);
  // Grows or shrinks `ptr` (null acts as Alloc); on failure null is returned
  // and `ptr` stays valid and unchanged.
  static void* Realloc(void* ptr, size_t size);
  // Null is accepted and ignored.
  static void Free(void* ptr);
  // A new block holding a copy of `size` bytes of `ptr`; null on failure.
  static void* Clone(const void* ptr, size_t size);
};
