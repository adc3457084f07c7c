// A run-time mapping table keeps working wherever it is moved, and cannot be
// copied: its lookup form points into its own storage.
#include <gtest/gtest.h>

#include <type_traits>
#include <utility>
#include <vector>

#include "engine/mapping_table.h"

namespace kelvo {
namespace {

static_assert(!std::is_copy_constructible_v<OwnedMappingTable>);
static_assert(!std::is_copy_assignable_v<OwnedMappingTable>);
static_assert(std::is_nothrow_move_constructible_v<OwnedMappingTable>);

TEST(OwnedMappingTable, LooksUpAfterBeingMovedAndItsSourceIsGone) {
  std::vector<OwnedMappingTable> tables;
  {
    // One format-0 item: 0x41-0x5A to U+0061-U+007A.
    OwnedMappingTable made = CompileMappingTable({1, 4, 5, 8, 0, 0x41, 0x5A, 0x61});
    tables.push_back(std::move(made));
  }
  for (int i = 0; i < 32; ++i) tables.push_back(CompileMappingTable({0, 4, 5, 5, 0}));  // moves the first again
  OwnedMappingTable assigned;
  assigned = std::move(tables.front());
  tables.clear();
  uint16_t r = 0;
  EXPECT_TRUE(LookupCode(&assigned.table, 0x42, &r));
  EXPECT_EQ(r, 0x62);
  EXPECT_FALSE(LookupCode(&assigned.table, 0x61, &r));
}

}  // namespace
}  // namespace kelvo
