/*
 * Encodes through the engine's table loops, first choosing an accelerator for the call from the
 * tables and the source length. A one-byte shift table leads to a window map, other single tables
 * and table sets to a direct form if the source is long enough. The remaining calls fill a set of
 * representable characters from the same mapping tables, without converting anything.
 */
#include "services/table_encode_helper.h"

#include "engine/mapping_table.h"
#include "engine/shift_table.h"
#include "engine/table_encode.h"
#include "services/direct_encode_forms.h"
#include "services/helper_reserved.h"
#include "services/one_byte_window.h"
#include "support/component_constructor.h"
#include "support/plain_counted.h"

namespace kelvo {

namespace {

// The published interface over the engine's loops. Single-byte tables of the
// library get their generated window map here, where the tables are in reach,
// and the library's multi-byte encoders their generated direct form.
class TableEncodeHelper final : public PlainCounted<EncodeHelper> {
 public:
  Result EncodeWithTable(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength,
                         const ShiftTable* shiftTable, const MappingTable* mappingTable) override {
    // Both shiftTable and srcLength are read before the engine runs, so neither may be null. The
    // window map is chosen by the length offered, before the engine can change it.
    if (shiftTable->shiftClass == ONE_BYTE)
      return kelvo::EncodeWithTable(src, srcLength, dest, destLength, shiftTable, mappingTable,
                                    WindowMapForCall(mappingTable, *srcLength));
    // The length test comes first, so a short call skips the search and passes null. A source of
    // exactly kDirectEncodeMinimum units is already searched for.
    const DirectEncodeForm* const direct =
        *srcLength >= kDirectEncodeMinimum ? FindDirectEncodeForm(shiftTable, mappingTable) : nullptr;
    return kelvo::EncodeWithTable(src, srcLength, dest, destLength, shiftTable, mappingTable, nullptr, direct);
  }
  Result EncodeWithTables(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength, int32_t count,
                          const ShiftTable* const* shiftTables, const MappingTable* const* mappingTables) override {
    // The form is looked up for the whole set of tables, count included. Shift classes are not
    // examined here, so no window map is passed even for one-byte tables.
    const DirectEncodeForm* const direct =
        *srcLength >= kDirectEncodeMinimum ? FindDirectEncodeForm(count, shiftTables, mappingTables) : nullptr;
    return kelvo::EncodeWithTables(src, srcLength, dest, destLength, count, shiftTables, mappingTables, direct);
  }
  Result ReservedA(void* a, void* b) override { return HelperReservedA(a, b); }
  Result ReservedB(void* a) override { return HelperReservedB(a); }
  Result FillRepresentableFromTables(uint32_t* set, int32_t count, const MappingTable* const* mappingTables) override {
    // Every table is applied to the same set, in array order. A count of zero or less leaves the
    // set untouched and still succeeds.
    for (int32_t i = 0; i < count; ++i) FillFromMappingTable(mappingTables[i], set);
    return STATUS_OK;
  }
  Result FillRepresentableFromTable(uint32_t* set, const MappingTable* mappingTable) override {
    FillFromMappingTable(mappingTable, set);
    return STATUS_OK;
  }
};

}  // namespace

Result CreateTableEncodeHelper(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<TableEncodeHelper>(outer, iid, result);
}

}  // namespace kelvo
