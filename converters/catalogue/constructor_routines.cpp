/*
 * Builds table-driven converters by forwarding each routine's arguments to CreateComponent with
 * the converter class to construct. The caller's table pointers are stored, not copied, so the
 * tables must outlive the converter. No helper is obtained here; a missing one shows up at the
 * first conversion instead.
 */
#include "converters/catalogue/constructor_routines.h"

#include "support/component_constructor.h"
#include "converters/base/multi_table_decoder.h"
#include "converters/base/multi_table_encoder.h"
#include "converters/base/no_ascii_table_encoder.h"
#include "converters/base/one_byte_decoder.h"
#include "converters/base/table_decoder.h"
#include "converters/base/table_encoder.h"

namespace kelvo {

// Takes no length factor, since this decoder reports exactly one unit per byte.
Result CreateOneByteDecoder(const ShiftTable* shiftTable, const MappingTable* mappingTable, qvISupports* outer,
                            const QvID& iid, void** result) {
  return CreateComponent<OneByteDecoder>(outer, iid, result, shiftTable, mappingTable);
}

// maxLengthFactor only scales the length estimate: 100 bytes with factor 2 give 200 units.
Result CreateTableDecoder(const ShiftTable* shiftTable, const MappingTable* mappingTable, int32_t maxLengthFactor,
                          qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<TableDecoder>(outer, iid, result, shiftTable, mappingTable, maxLengthFactor);
}

// Entry i of all three arrays belongs together, and a lower index is tried first.
Result CreateMultiTableDecoder(int32_t tableCount, const ByteRange* byteRanges,
                               const ShiftTable* const* shiftTables, const MappingTable* const* mappingTables,
                               int32_t maxLengthFactor, qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<MultiTableDecoder>(outer, iid, result, tableCount, byteRanges, shiftTables, mappingTables,
                                            maxLengthFactor);
}

// maxBytesPerChar bounds the estimate of GetMaxLength; too small a value makes callers allocate
// too little.
Result CreateTableEncoder(const ShiftTable* shiftTable, const MappingTable* mappingTable, int32_t maxBytesPerChar,
                          qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<TableEncoder>(outer, iid, result, shiftTable, mappingTable, maxBytesPerChar);
}

// Needs no byte ranges: the first mapping table that has the character selects the pair.
Result CreateMultiTableEncoder(int32_t tableCount, const ShiftTable* const* shiftTables,
                               const MappingTable* const* mappingTables, int32_t maxBytesPerChar,
                               qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<MultiTableEncoder>(outer, iid, result, tableCount, shiftTables, mappingTables,
                                            maxBytesPerChar);
}

// Writes the same bytes as CreateTableEncoder would; only the reported representable set differs.
Result CreateNoAsciiTableEncoder(const ShiftTable* shiftTable, const MappingTable* mappingTable,
                                 int32_t maxBytesPerChar, qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<NoAsciiTableEncoder>(outer, iid, result, shiftTable, mappingTable, maxBytesPerChar);
}

}  // namespace kelvo
