// The multi-table and single-table loops of the helpers in their plain form,
// one general step per character. The helpers run faster loops over large
// inputs that give exactly these results; the plain forms stay callable so
// that tests can hold the fast loops to them.
#pragma once
#include <cstdint>

#include "engine/mapping_table.h"
#include "engine/shift_table.h"
#include "host/qv_result.h"
#include "host/unicode_converters.h"
#include "services/decode_helper.h"

namespace kelvo {

// Below these lengths (of the source and of the room) a call runs the plain
// loop, since making the plan would cost more than it saves: about the time
// of decoding a few hundred bytes, and of encoding a few thousand characters
// (the encode plan searches every table for each of 256 characters).
inline constexpr int32_t kPlannedDecodeMinimum = 512;
inline constexpr int32_t kPlannedEncodeMinimum = 4096;

Result DecodeWithTablePlain(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength,
                            const ShiftTable* shiftTable, const MappingTable* mappingTable);
Result DecodeWithTablesPlain(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength, int32_t count,
                             const ByteRange* byteRanges, const ShiftTable* const* shiftTables,
                             const MappingTable* const* mappingTables);
Result EncodeWithTablePlain(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength,
                            const ShiftTable* shiftTable, const MappingTable* mappingTable);
Result EncodeWithTablesPlain(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength, int32_t count,
                             const ShiftTable* const* shiftTables, const MappingTable* const* mappingTables);

}  // namespace kelvo
