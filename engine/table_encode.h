// The table encode loops: Unichar to bytes through mapping and shift tables.
// The encode helper component runs them for every table encoder; the plain
// forms (one general step per character) stay callable so that tests can
// hold the fast loops to them.
#pragma once
#include <cstdint>

#include "engine/mapping_table.h"
#include "engine/one_byte_encode.h"
#include "engine/shift_table.h"
#include "host/qv_result.h"
#include "host/unicode_converters.h"

namespace kelvo {

// Below this length (of the source and of the room) a call runs the plain
// loop: the encode plan searches every table for each of 256 characters,
// which costs about the time of encoding a few thousand characters.
inline constexpr int32_t kPlannedEncodeMinimum = 4096;

// The direct form of a whole encoder (its pairs searched in order, the
// deciding pair's shift table writing the code), made by the generator for
// the library's multi-byte encoders: entry
// pages[pageIndex[c >> 8] * 256 + (c & 0xFF)] of unit c is
//   below 0x100      the one byte the encoder writes for c,
//   kDirectUndecided whatever else the encoder does (no mapping, a sequence
//                    of more than two bytes, a code its shift table cannot
//                    place): the plain step decides,
//   otherwise        two bytes, the first in the low half and the second
//                    (never 0) in the high half.
// One read per character then replaces the search of the pairs and the
// shift class's dispatch; the results are those of the plain loop.
inline constexpr uint16_t kDirectUndecided = 0xFFFF;

struct DirectEncodeForm {
  const uint16_t* pageIndex;  // 256 entries
  const uint16_t* pages;      // 256 entries per page
  bool asciiIsItself;         // U+0000-U+007F are the single bytes of the same value
  const uint16_t* flat;       // null, or the entry of every unit c at flat[c], the same as the pages'
};

// Below this length a call with a direct form takes the plain loop; the
// form needs no making, only a call long enough to leave the plain loop.
inline constexpr int32_t kDirectEncodeMinimum = 32;

// One (Unichar to charset code) mapping table and the shift table that
// writes the codes. STATUS_ENC_NO_MAPPING: src[consumed-1] has no mapping (it
// counts as consumed, nothing written for it). STATUS_ENC_MORE_OUTPUT: the
// next character's bytes do not fit (it is not consumed, nothing of it
// written). `window` is the table's single-byte window map when the caller
// has one (ONE_BYTE tables only; null: none), `direct` the direct form of
// this pair when the caller has one (other classes only; null: none).
Result EncodeWithTable(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength,
                       const ShiftTable* shiftTable, const MappingTable* mappingTable,
                       const OneByteWindowMap* window = nullptr, const DirectEncodeForm* direct = nullptr);

// As EncodeWithTable with `count` pairs: the first mapping table that maps a
// character decides, and the shift table of the same index writes it.
// `direct` (null: none) is the direct form of exactly these pairs.
Result EncodeWithTables(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength, int32_t count,
                        const ShiftTable* const* shiftTables, const MappingTable* const* mappingTables,
                        const DirectEncodeForm* direct = nullptr);

Result EncodeWithTablePlain(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength,
                            const ShiftTable* shiftTable, const MappingTable* mappingTable);
Result EncodeWithTablesPlain(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength, int32_t count,
                             const ShiftTable* const* shiftTables, const MappingTable* const* mappingTables);

}  // namespace kelvo
