/*
 * Heap functions over malloc that turn a zero size into one byte, so a null result means failure
 * and not an empty block.
 */
#include <cstdlib>
#include <cstring>

#include "host/qv_memory.h"

void* qvMemory::Alloc(size_t size) { return std::malloc(size ? size : 1); }

void* qvMemory::Realloc(void* ptr, size_t size) { return std::realloc(ptr, size ? size : 1); }

void qvMemory::Free(void* ptr) { std::free(ptr); }

void* qvMemory::Clone(const void* ptr, size_t size) {
  void* copy = Alloc(size);
  if (copy && size) std::memcpy(copy, ptr, size);
  return copy;
}
