// The table decode loops: bytes to Unichar through shift and mapping tables.
// The decode helper component runs them for every table decoder; the plain
// forms (one general step per character) stay callable so that tests can
// hold the fast loops to them.
#pragma once
#include <cstdint>

#include "engine/mapping_table.h"
#include "engine/shift_table.h"
#include "host/decode_helper.h"
#include "host/qv_result.h"
#include "host/unicode_converters.h"

namespace kelvo {

// Below this length (of the source and of the room) a call runs the plain
// loop, since making the plan would cost more than it saves: about the time
// of decoding a few hundred bytes.
inline constexpr int32_t kPlannedDecodeMinimum = 512;

// One shift table and one (charset code to Unichar) mapping table. Unmapped
// codes below 0x20 come out as themselves, other unmapped codes as U+FFFD.
// STATUS_MORE_INPUT when the scanner finds no sequence at the current
// position (the bytes there are not consumed), STATUS_MORE_OUTPUT when dest
// fills first.
Result DecodeWithTable(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength,
                       const ShiftTable* shiftTable, const MappingTable* mappingTable);

// `count` table pairs, tried in index order for the pairs whose
// byteRanges[i] holds the first byte; the first pair that scans and maps
// decides.
Result DecodeWithTables(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength, int32_t count,
                        const ByteRange* byteRanges, const ShiftTable* const* shiftTables,
                        const MappingTable* const* mappingTables);

// dest[i] = fastTable[src[i]] for min(srcLength, destLength) bytes.
Result DecodeWithFastTable(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength,
                           const Unichar* fastTable);

// fastTable[0 .. tableSize-1] gets the decoding of each single byte value.
Result BuildFastTable(const ShiftTable* shiftTable, const MappingTable* mappingTable, Unichar* fastTable,
                      int32_t tableSize);

Result DecodeWithTablePlain(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength,
                            const ShiftTable* shiftTable, const MappingTable* mappingTable);
Result DecodeWithTablesPlain(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength, int32_t count,
                             const ByteRange* byteRanges, const ShiftTable* const* shiftTables,
                             const MappingTable* const* mappingTables);

}  // namespace kelvo
