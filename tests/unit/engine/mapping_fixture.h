// Builds mapping tables for tests in the library's item-list layout (header,
// format nibbles, 3-word cells, map array) and compiles their direct form.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/mapping_table.h"

namespace kelvo::test {

struct Item {
  int format;
  uint16_t c0, c1, c2;
};

inline std::vector<uint16_t> LayOutItems(const std::vector<Item>& items, std::vector<uint16_t> map = {}) {
  const uint16_t n = static_cast<uint16_t>(items.size());
  const uint16_t formatOffset = 4;
  const uint16_t cellOffset = static_cast<uint16_t>(5 + n / 4);
  const uint16_t mapOffset = static_cast<uint16_t>(cellOffset + 3 * n);
  std::vector<uint16_t> w(mapOffset, 0);
  w[kMapItemCount] = n;
  w[kMapFormatOffset] = formatOffset;
  w[kMapCellOffset] = cellOffset;
  w[kMapMapOffset] = mapOffset;
  int i = 0;
  for (const Item& it : items) {
    w[formatOffset + i / 4] |= static_cast<uint16_t>((it.format & 0xF) << ((i % 4) * 4));
    w[cellOffset + 3 * i] = it.c0;
    w[cellOffset + 3 * i + 1] = it.c1;
    w[cellOffset + 3 * i + 2] = it.c2;
    ++i;
  }
  w.insert(w.end(), map.begin(), map.end());
  return w;
}

// A compiled table that stays put (the MappingTable points into it).
inline std::unique_ptr<OwnedMappingTable> MakeTable(const std::vector<Item>& items,
                                                    std::vector<uint16_t> map = {}) {
  return std::make_unique<OwnedMappingTable>(CompileMappingTable(LayOutItems(items, std::move(map))));
}

}  // namespace kelvo::test
