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
