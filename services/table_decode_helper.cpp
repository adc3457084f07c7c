/*
 * Offers the engine's table decoding through a host component: each conversion call passes its
 * pointers straight to an engine function and returns that function's status unchanged. Lengths
 * therefore go in and come back through the caller's own variables. The two reserved entries go to
 * shared helper functions instead.
 */
#include "services/table_decode_helper.h"

#include "engine/table_decode.h"
#include "services/helper_reserved.h"
#include "support/component_constructor.h"
#include "support/plain_counted.h"

namespace kelvo {

namespace {

// The published interface over the engine's loops; the helper holds no
// state of its own, so every table decoder may keep one.
class TableDecodeHelper final : public PlainCounted<DecodeHelper> {
 public:
  Result DecodeWithTable(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength,
                         const ShiftTable* shiftTable, const MappingTable* mappingTable) override {
    // The kelvo:: prefix is needed: inside the class the plain name finds this member first, and
    // with these same arguments it would call itself without end.
    return kelvo::DecodeWithTable(src, srcLength, dest, destLength, shiftTable, mappingTable);
  }
  Result DecodeWithTables(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength, int32_t count,
                          const ByteRange* byteRanges, const ShiftTable* const* shiftTables,
                          const MappingTable* const* mappingTables) override {
    return kelvo::DecodeWithTables(src, srcLength, dest, destLength, count, byteRanges, shiftTables, mappingTables);
  }
  Result DecodeWithFastTable(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength,
                             const Unichar* fastTable, int32_t /*tableSize*/) override {
    // The table size stops here, so the loop runs without knowing it; the caller's table must hold
    // an entry for every index the loop reads.
    return kelvo::DecodeWithFastTable(src, srcLength, dest, destLength, fastTable);
  }
  Result ReservedA(void* a, void* b) override { return HelperReservedA(a, b); }
  Result ReservedB(void* a) override { return HelperReservedB(a); }
  Result BuildFastTable(const ShiftTable* shiftTable, const MappingTable* mappingTable, Unichar* fastTable,
                        int32_t tableSize) override {
    // Here the size is passed on, unlike in DecodeWithFastTable.
    return kelvo::BuildFastTable(shiftTable, mappingTable, fastTable, tableSize);
  }
};

}  // namespace

Result CreateTableDecodeHelper(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<TableDecodeHelper>(outer, iid, result);
}

}  // namespace kelvo
