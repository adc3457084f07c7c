/*
 * Takes qvMemory blocks through allocation, cloning, growth and release, including the zero-size
 * and null arguments that have to work.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "host/qv_memory.h"

namespace {

TEST(QvMemory, AllocCloneReallocFree) {
  auto* p = static_cast<char*>(qvMemory::Alloc(0));
  ASSERT_NE(p, nullptr) << "a zero-size block is still a block";
  qvMemory::Free(p);

  const char text[] = "kelvo";
  auto* c = static_cast<char*>(qvMemory::Clone(text, sizeof text));
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c, "kelvo");
  c = static_cast<char*>(qvMemory::Realloc(c, 1 << 16));
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c, "kelvo") << "growing keeps the contents";
  // Writes all 65536 bytes, so a Realloc that returned a smaller block would be overrun here.
  std::memset(c, 'x', 1 << 16);
  qvMemory::Free(c);
  qvMemory::Free(nullptr);

  void* fromNull = qvMemory::Realloc(nullptr, 8);
  EXPECT_NE(fromNull, nullptr);
  qvMemory::Free(fromNull);
  void* empty = qvMemory::Clone(nullptr, 0);
  EXPECT_NE(empty, nullptr);
  qvMemory::Free(empty);
}

}  // namespace
