// GbkTable: one Unichar per GBK two-byte code, lead 0x81-0xFE by trail
// 0x40-0xFE (the 0x7F column included and unmapped), U+FFFD where a code has
// no character. Generated from tables/source/gbk.txt into kGbkTable
// (tables/cell_arrays.h); the GB, HZ and ISO-2022-CN converters share it.
#pragma once
#include <cstdint>

#include "engine/mapping_table.h"
#include "host/qv_unichar.h"
#include "tables/cell_arrays.h"

namespace kelvo {

// The character of (lead, trail), U+FFFD when there is none. The index is
// formed as an unsigned 16-bit number, so a lead below 0x81 wraps past the
// end and a lead of 0xFF lies past it: both give U+FFFD, with no test of
// their own. The trail is not checked; callers pass only 0x40-0xFE.
inline Unichar GbkToUnicode(uint8_t lead, uint8_t trail) {
  constexpr uint32_t kFirst = kGbkTableFirstLead * kGbkTableTrails + kGbkTableFirstTrail;  // 24,703
  const uint16_t index = static_cast<uint16_t>(lead * kGbkTableTrails + trail - kFirst);
  return index < kGbkTableCells ? kGbkTable[index] : static_cast<Unichar>(kNoMapping);
}

}  // namespace kelvo
