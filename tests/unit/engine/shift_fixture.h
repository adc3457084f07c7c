// Shift tables for tests: one per plain class, and the three MULTI_RANGE
// tables the charsets use (Shift_JIS and EUC-JP half-width for encoding,
// T.61-8bit both ways).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/shift_table.h"

namespace kelvo::test {

// Builds the inputs for shift table tests: constant tables that pair a class with its range rows,
// and byte strings for them. A plain class carries no rows, so its count is 0 and its cells are
// zeroed.
constexpr ShiftTable Plain(ShiftClass c) { return ShiftTable{0, c, {}}; }

// The leading 4 must match the number of rows. Lead bytes 0x80, 0xA0 and 0xFD to 0xFF fall in no
// row.
inline constexpr ShiftTable kShiftJisTable = {4,
                                              MULTI_RANGE,
                                              {{RANGE_ONE_BYTE, 1, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x7F},
                                               {RANGE_ONE_BYTE, 1, 0xA1, 0xDF, 0x00, 0xA1, 0x00, 0xDF},
                                               {RANGE_TWO_BYTE, 2, 0x81, 0x9F, 0x81, 0x40, 0x9F, 0xFC},
                                               {RANGE_TWO_BYTE, 2, 0xE0, 0xFC, 0xE0, 0x40, 0xFC, 0xFC}}};

// The code's high byte is 0, so the 0x8E prefix is not part of it: code 0x00B1 pairs with bytes 8E
// B1.
inline constexpr ShiftTable kEucJpHalfWidthTable = {2,
                                                    MULTI_RANGE,
                                                    {{RANGE_ONE_BYTE, 1, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x7F},
                                                     {RANGE_SS2_BYTE, 2, 0x8E, 0x8E, 0x00, 0xA1, 0x00, 0xDF}}};

// The two-byte row fills the gap 0xC0 to 0xCF that the one-byte rows leave.
inline constexpr ShiftTable kT61Table = {3,
                                         MULTI_RANGE,
                                         {{RANGE_ONE_BYTE, 1, 0x00, 0xBF, 0x00, 0x00, 0x00, 0xBF},
                                          {RANGE_ONE_BYTE, 1, 0xD0, 0xFF, 0x00, 0xD0, 0x00, 0xFF},
                                          {RANGE_TWO_BYTE, 2, 0xC0, 0xCF, 0xC0, 0x41, 0xCF, 0x7A}}};

inline std::vector<uint8_t> Bytes(std::initializer_list<int> b) {
  std::vector<uint8_t> v;
  // The cast keeps the low eight bits, so 0x1A4 would become 0xA4.
  for (int x : b) v.push_back(static_cast<uint8_t>(x));
  return v;
}

}  // namespace kelvo::test
