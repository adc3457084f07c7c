/*
 * Reads the item-list form of a mapping table and builds the two-level form from it. The
 * single-code lookup and the set filler walk the items in the same way, but the lookup stops at
 * the first item covering the code, while the filler visits every item. Compilation runs that
 * lookup on all 65,536 codes and stores the results in pages, so the item list stays the only
 * definition of the mapping.
 */
#include "engine/mapping_table.h"

#include <utility>

namespace kelvo {

namespace {

// Four formats share a word, lowest nibble first: item 5 is in word 1 of the format array, bits 4
// to 7.
inline int ItemFormat(const uint16_t* words, uint32_t i) {
  return (words[words[kMapFormatOffset] + (i >> 2)] >> ((i & 3u) * 4)) & 0xF;
}

inline void SetBit(uint32_t* set, uint32_t c) { set[c >> 5] |= 1u << (c & 31u); }

}  // namespace

bool LookupCodeInItems(const uint16_t* words, uint16_t code, uint16_t* result) {
  *result = kNoMapping;
  const uint32_t n = words[kMapItemCount];
  const uint16_t* cells = words + words[kMapCellOffset];
  const uint16_t* map = words + words[kMapMapOffset];
  for (uint32_t i = 0; i < n; ++i) {
    const uint16_t c0 = cells[3 * i], c1 = cells[3 * i + 1], c2 = cells[3 * i + 2];
    switch (ItemFormat(words, i)) {
      case 0:
        if (c0 <= code && code <= c1) {
          *result = static_cast<uint16_t>(code - c0 + c2);
          // A covering item decides even when its result is 0xFFFD; later items are not tried.
          return *result != kNoMapping;
        }
        break;
      case 1:
        if (c0 <= code && code <= c1) {
          *result = map[c2 + (code - c0)];
          return *result != kNoMapping;
        }
        break;
      case 2:
        if (code == c0) {
          *result = c2;
          return *result != kNoMapping;
        }
        break;
      default:
        // Formats 3-15 never occur in generated tables; such an item matches nothing.
        break;
    }
  }
  return false;
}

void FillFromMappingTable(const MappingTable* table, uint32_t* set) {
  const uint16_t* words = table->words;
  const uint32_t n = words[kMapItemCount];
  const uint16_t* cells = words + words[kMapCellOffset];
  const uint16_t* map = words + words[kMapMapOffset];
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t c0 = cells[3 * i], c1 = cells[3 * i + 1], c2 = cells[3 * i + 2];
    switch (ItemFormat(words, i)) {
      case 0: {
        // For 0x25 to 0x62, word 1 gains bits 5 to 31, word 2 is filled and word 3 gains bits 0 to
        // 2.
        const uint32_t w0 = c0 >> 5, w1 = c1 >> 5;
        if (w0 == w1) {
          for (uint32_t c = c0; c <= c1; ++c) SetBit(set, c);
        } else if (w0 < w1) {
          set[w0] |= ~0u << (c0 & 31u);
          for (uint32_t w = w0 + 1; w < w1; ++w) set[w] = ~0u;
          set[w1] |= ~0u >> (31u - (c1 & 31u));
        }
        break;
      }
      case 1:
        // The 32-bit counter lets the loop end when c1 is 0xFFFF.
        for (uint32_t x = c0; x <= c1; ++x)
          if (map[c2 + (x - c0)] != kNoMapping) SetBit(set, x);
        break;
      case 2:
        SetBit(set, c0);
        break;
      default:
        break;
    }
  }
}

OwnedMappingTable CompileMappingTable(std::vector<uint16_t> words) {
  OwnedMappingTable out;
  out.words = std::move(words);
  out.pageIndex.assign(256, 0);
  out.pages.assign(256, kNoMapping);  // page 0: nothing maps
  for (uint32_t hi = 0; hi < 256; ++hi) {
    uint16_t page[256];
    bool any = false;
    for (uint32_t lo = 0; lo < 256; ++lo) {
      uint16_t r;
      LookupCodeInItems(out.words.data(), static_cast<uint16_t>(hi << 8 | lo), &r);
      page[lo] = r;
      any |= r != kNoMapping;
    }
    if (!any) continue;
    // The new page's number is the count of pages so far, so it must be taken before the insert.
    out.pageIndex[hi] = static_cast<uint16_t>(out.pages.size() / 256);
    out.pages.insert(out.pages.end(), page, page + 256);
  }
  // Pointers are taken only after the last insert, since growing `pages` can move its storage.
  out.table = MappingTable{out.words.data(), out.pageIndex.data(), out.pages.data()};
  return out;
}

}  // namespace kelvo
