// The direct form the encode helper passes to the table loops: the one the
// generator made for the library's multi-byte encoder whose pair arrays the
// call is handed (converters/catalogue/multi_byte_charsets.h). Pairs made at
// run time have none and take the planned loops.
#pragma once
#include <cstdint>

#include "engine/mapping_table.h"
#include "engine/shift_table.h"
#include "engine/table_encode.h"

namespace kelvo {

// The form of the encoder over these `count` pairs (a MultiTableEncoder's
// arrays), null for none.
const DirectEncodeForm* FindDirectEncodeForm(int32_t count, const ShiftTable* const* shiftTables,
                                             const MappingTable* const* mappingTables);

// The form of the one-pair encoder over this shift and mapping table (a
// TableEncoder's), null for none.
const DirectEncodeForm* FindDirectEncodeForm(const ShiftTable* shiftTable, const MappingTable* mappingTable);

}  // namespace kelvo
