// Compile-time checks of the component list's shape. The contents (names,
// order, rows) are checked against the full lists by tests/unit/module.
#include "services/component_list.h"

#include <string_view>

namespace kelvo {
namespace {

constexpr bool ClassIDsDistinct() {
  for (size_t i = 0; i < kDeclaredComponentCount; ++i)
    for (size_t j = i + 1; j < kDeclaredComponentCount; ++j)
      if (kDeclaredComponents[i].cid == kDeclaredComponents[j].cid) return false;
  return true;
}

// Each row position 0..n-1 is used by exactly one converter.
constexpr bool RowsArePermutation() {
  int rows = 0;
  for (const ComponentDecl& d : kDeclaredComponents) rows += d.categoryRow != NO_ROW ? 1 : 0;
  for (int row = 0; row < rows; ++row) {
    int uses = 0;
    for (const ComponentDecl& d : kDeclaredComponents) uses += d.categoryRow == row ? 1 : 0;
    if (uses != 1) return false;
  }
  for (const ComponentDecl& d : kDeclaredComponents) {
    if (d.kind == ComponentKind::kService && d.categoryRow != NO_ROW) return false;
    if (d.categoryRow != NO_ROW && (d.categoryRow < 0 || d.categoryRow >= rows)) return false;
  }
  return true;
}

constexpr size_t Count(ComponentKind kind) {
  size_t n = 0;
  for (const ComponentDecl& d : kDeclaredComponents) n += d.kind == kind ? 1 : 0;
  return n;
}

static_assert(kDeclaredComponentCount == 202);
static_assert(Count(ComponentKind::kService) == 8 && Count(ComponentKind::kDecoder) == 86 &&
              Count(ComponentKind::kEncoder) == 108);
static_assert(ClassIDsDistinct(), "every component needs a class ID of its own");
static_assert(RowsArePermutation(), "category rows must number 0..n-1, once each");

}  // namespace
}  // namespace kelvo
