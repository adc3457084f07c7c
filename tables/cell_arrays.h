// GENERATED FILE, DO NOT EDIT; regenerate with tools/gen_tables.py from tables/source/*.txt.

// The flat cell arrays: one Unichar per two-byte code of a lead span by a
// trail span, the cell of (lead, trail) at (lead - FirstLead) * Trails +
// (trail - FirstTrail), U+FFFD where a code has no character.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/qv_unichar.h"

namespace kelvo {

// gbk: 24066 cells, 23685 mapped.
inline constexpr uint8_t kGbkTableFirstLead = 0x81;
inline constexpr uint8_t kGbkTableLastLead = 0xFE;
inline constexpr uint8_t kGbkTableFirstTrail = 0x40;
inline constexpr uint8_t kGbkTableLastTrail = 0xFE;
inline constexpr size_t kGbkTableTrails = 191;
inline constexpr size_t kGbkTableCells = 24066;
extern const Unichar kGbkTable[kGbkTableCells];

}  // namespace kelvo
