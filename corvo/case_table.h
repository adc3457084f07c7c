// The simple case mappings the case-conversion service uses, generated into
// corvo/case_table.cpp by tools/gen_case_table.py.
#pragma once
#include <cstddef>
#include <cstdint>

namespace corvo {

struct CasePair {
  uint16_t from;
  uint16_t to;
};

// Sorted by `from`.
extern const CasePair kLowerCasePairs[];
extern const size_t kLowerCasePairsCount;
extern const CasePair kUpperCasePairs[];
extern const size_t kUpperCasePairsCount;

}  // namespace corvo
