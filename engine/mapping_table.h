// MappingTable: a static one-direction map of 16-bit codes (charset code to
// Unichar for decoding, Unichar to charset code for encoding).
//
// A table is kept in two forms, generated together from one mapping list:
//  - `words`: the item list (header, 4-bit formats, 3-word cells, map array).
//    It defines the table; `LookupCodeInItems` and `FillFromMappingTable`
//    read it exactly as laid out.
//  - a two-level direct form: `pages[pageIndex[code >> 8] * 256 + (code & 0xFF)]`
//    holds the lookup result of every code (0xFFFD = none). Page 0 is the
//    all-0xFFFD page. The converters' hot loops use only this form.
// Both forms give the same lookup for all 65,536 codes (tested for every table).
#pragma once
#include <cstdint>
#include <vector>

namespace kelvo {

inline constexpr uint16_t kNoMapping = 0xFFFD;

struct MappingTable {
  const uint16_t* words;
  const uint16_t* pageIndex;  // 256 entries
  const uint16_t* pages;      // 256 entries per page
};

// Header word positions of the item-list form.
enum : int { kMapItemCount = 0, kMapFormatOffset = 1, kMapCellOffset = 2, kMapMapOffset = 3 };

// The reference lookup over the item list: first matching item decides;
// a result of 0xFFFD counts as no mapping.
bool LookupCodeInItems(const uint16_t* words, uint16_t code, uint16_t* result);

// The lookup the converters use: one read in the direct form.
inline bool LookupCode(const MappingTable* table, uint16_t code, uint16_t* result) {
  uint16_t v = table->pages[(static_cast<uint32_t>(table->pageIndex[code >> 8]) << 8) | (code & 0xFFu)];
  *result = v;
  return v != kNoMapping;
}

// Sets the bit of every code the items cover (format 0 word-wise, format 1
// where the map entry is not 0xFFFD, format 2 its code). Never clears a bit.
void FillFromMappingTable(const MappingTable* table, uint32_t* set);

// Builds the direct form of an item list at run time (test fixtures and
// tables made by the program rather than the generator).
//
// `table` points into the vectors, so the type moves (a vector's move keeps
// its storage) but never copies: a copy would point into the original and
// dangle once the original is gone.
struct OwnedMappingTable {
  OwnedMappingTable() = default;
  OwnedMappingTable(OwnedMappingTable&&) = default;
  OwnedMappingTable& operator=(OwnedMappingTable&&) = default;
  OwnedMappingTable(const OwnedMappingTable&) = delete;
  OwnedMappingTable& operator=(const OwnedMappingTable&) = delete;

  std::vector<uint16_t> words;
  std::vector<uint16_t> pageIndex;
  std::vector<uint16_t> pages;
  MappingTable table;
};
OwnedMappingTable CompileMappingTable(std::vector<uint16_t> words);

}  // namespace kelvo
