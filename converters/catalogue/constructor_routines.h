// The constructor routines of the table-driven converters: each binds a
// table class to a charset's static tables and follows the one component
// constructor pattern (an outer object is refused with STATUS_NO_AGGREGATION;
// allocation failure gives STATUS_OUT_OF_MEMORY; otherwise the new object is
// queried for `iid` into *result, and an interface it lacks destroys it and
// gives STATUS_NO_INTERFACE).
//
//   Result CreateIso88592Decoder(qvISupports* outer, const QvID& iid, void** result) {
//     return CreateOneByteDecoder(&kOneByteShiftTable, &kIso88592DecodingTable, outer, iid, result);
//   }
//
// Every table argument is static data that outlives the converter.
#pragma once
#include <cstdint>

#include "engine/mapping_table.h"
#include "engine/shift_table.h"
#include "host/qv_supports.h"
#include "host/decode_helper.h"

namespace kelvo {

// A single-byte charset decoded through a 256-entry table built once.
Result CreateOneByteDecoder(const ShiftTable* shiftTable, const MappingTable* mappingTable, qvISupports* outer,
                            const QvID& iid, void** result);

// One shift table, one mapping table (charset code to Unichar).
Result CreateTableDecoder(const ShiftTable* shiftTable, const MappingTable* mappingTable, int32_t maxLengthFactor,
                          qvISupports* outer, const QvID& iid, void** result);

// tableCount pairs, each with the first-byte range that selects it.
Result CreateMultiTableDecoder(int32_t tableCount, const ByteRange* byteRanges,
                               const ShiftTable* const* shiftTables, const MappingTable* const* mappingTables,
                               int32_t maxLengthFactor, qvISupports* outer, const QvID& iid, void** result);

// One mapping table (Unichar to charset code), one shift table.
Result CreateTableEncoder(const ShiftTable* shiftTable, const MappingTable* mappingTable, int32_t maxBytesPerChar,
                          qvISupports* outer, const QvID& iid, void** result);

// tableCount pairs, tried in order.
Result CreateMultiTableEncoder(int32_t tableCount, const ShiftTable* const* shiftTables,
                               const MappingTable* const* mappingTables, int32_t maxBytesPerChar,
                               qvISupports* outer, const QvID& iid, void** result);

// As CreateTableEncoder, with U+0000-U+007F left out of the representable set.
Result CreateNoAsciiTableEncoder(const ShiftTable* shiftTable, const MappingTable* mappingTable,
                                 int32_t maxBytesPerChar, qvISupports* outer, const QvID& iid, void** result);

}  // namespace kelvo
