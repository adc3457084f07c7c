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

// One (Unichar to charset code) mapping table and the shift table that
// writes the codes. STATUS_ENC_NO_MAPPING: src[consumed-1] has no mapping (it
// counts as consumed, nothing written for it). STATUS_ENC_MORE_OUTPUT: the
// next character's bytes do not fit (it is not consumed, nothing of it
// written). `window` is the table's single-byte window map when the caller
// has one (ONE_BYTE tables only; null: none).
Result EncodeWithTable(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength,
                       const ShiftTable* shiftTable, const MappingTable* mappingTable,
                       const OneByteWindowMap* window = nullptr);

// As EncodeWithTable with `count` pairs: the first mapping table that maps a
// character decides, and the shift table of the same index writes it.
Result EncodeWithTables(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength, int32_t count,
                        const ShiftTable* const* shiftTables, const MappingTable* const* mappingTables);

Result EncodeWithTablePlain(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength,
                            const ShiftTable* shiftTable, const MappingTable* mappingTable);
Result EncodeWithTablesPlain(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength, int32_t count,
                             const ShiftTable* const* shiftTables, const MappingTable* const* mappingTables);

}  // namespace kelvo
