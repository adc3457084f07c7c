// The lookups the GB, HZ and ISO-2022-CN converters share over GbkTable
// (tables/gbk_table.h, which also gives GbkToUnicode).
//
// The reverse direction is one Unicode-indexed array of 65,536 codes, built
// once per process from GbkTable on first use (thread-safe): a character
// found in several cells takes the first of them, except the ideographs
// U+4E00-U+9FFF, which take the last. No character costs a search.
#pragma once
#include <cstdint>

#include "host/qv_unichar.h"

namespace kelvo {

// The GBK code (lead * 256 + trail) of every BMP character, 0 where it has
// none; surrogates have none.
const uint16_t* GbkReverseIndex();

// GbkCjkIndex: the 20,992 entries of U+4E00-U+9FFF, a view of the same array.
inline const uint16_t* GbkCjkIndex() { return GbkReverseIndex() + 0x4E00; }

// Whether `c` has a GBK code; *lead and *trail get it. With gb2312Only, only
// a code with both bytes in 0xA1-0xFE counts, returned with the high bits
// cleared (0x21-0x7E).
inline bool UnicodeToGbk(Unichar c, bool gb2312Only, uint8_t* lead, uint8_t* trail) {
  const uint16_t code = GbkReverseIndex()[c];
  if (code == 0) return false;
  uint8_t l = static_cast<uint8_t>(code >> 8), t = static_cast<uint8_t>(code);
  if (gb2312Only) {
    if (l < 0xA1 || t < 0xA1) return false;  // both at most 0xFE by the table
    l &= 0x7F;
    t &= 0x7F;
  }
  *lead = l;
  *trail = t;
  return true;
}

// Sets the bit of every mapped GbkTable cell in the GB 2312 rows and columns.
void FillGb2312Representable(uint32_t* set);

// Sets the bit of every mapped GbkTable cell.
void FillGbkRepresentable(uint32_t* set);

inline void SetRepresentable(uint32_t* set, uint32_t c) { set[c >> 5] |= 1u << (c & 31); }
inline void SetRepresentableRange(uint32_t* set, uint32_t first, uint32_t last) {
  for (uint32_t c = first; c <= last; ++c) SetRepresentable(set, c);
}

}  // namespace kelvo
