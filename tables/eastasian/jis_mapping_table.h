// GENERATED FILE, DO NOT EDIT; regenerate with tools/gen_tables.py from tables/source/shift_jis*.txt, jis_x_0208*.txt, jis_x_0212.txt.

// The JIS decoding table the Shift_JIS, EUC-JP and ISO-2022-JP decoders share:
// 94-entry JIS rows in one flat array, reached through lead-byte tables (128
// entries, indexed by lead & 0x7F for leads 0x80-0xFF) and column tables (256
// entries, 0xFF for a byte that is no trail byte). A lead entry below 0xE000 is
// the base of the lead's row (Shift_JIS: two rows, 188 columns); 0xE000-0xFF00
// the first code point of a user-defined lead; 0xFF01 and above a single-byte
// character; 0xFFFD no lead. Unassigned cells hold U+FFFD. One table set per
// reading of intl.jis0208.map; the readings differ only in the rows of
// Shift_JIS leads 0x81, 0xEE, 0xFA and EUC leads 0xA1, 0xA2, 0xFC.
#pragma once

#include <cstdint>

#include "host/qv_unichar.h"

namespace kelvo {

inline constexpr int kJisMappingTableSize = 15792;
extern const Unichar kJisMappingTable[kJisMappingTableSize];

struct JisTableSet {
  const uint16_t* shiftJisLeads;  // 128 entries
  const uint16_t* eucLeads;       // 128 entries
};

extern const JisTableSet kJisDefaultTableSet;
extern const JisTableSet kJisCp932TableSet;
extern const JisTableSet kJisIbm943TableSet;

// JIS X 0212 after 0x8F: lead & 0x7F -> row base (one table for every reading).
extern const uint16_t kJisX0212Leads[128];
extern const uint8_t kShiftJisColumns[256];
extern const uint8_t kEucColumns[256];

}  // namespace kelvo
