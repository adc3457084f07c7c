#include "services/direct_encode_forms.h"

#include <cstddef>
#include <cstring>

#include "converters/catalogue/multi_byte_charsets.h"

namespace kelvo {

namespace {

// An open-addressed index over the converters that have a form, keyed by
// the address a call is handed: a multi-table encoder's array of mapping
// tables, a one-pair encoder's mapping table. The key alone does not decide:
// the shift tables (and the count) must be those of the converter too, since
// the form holds what exactly those pairs write.
struct Slot {
  const void* key;
  int32_t count;             // pairs; 1 for a one-pair encoder's entry
  const void* shifts;        // the array of shift tables, or the one shift table
  const DirectEncodeForm* form;
};

constexpr size_t kSlots = 128;  // a power of two, well above the converters with a form

inline size_t SlotOf(const void* key) {
  const auto a = reinterpret_cast<uintptr_t>(key);
  return static_cast<size_t>((a >> 3) ^ (a >> 11)) & (kSlots - 1);
}

struct Index {
  Slot slots[kSlots] = {};

  void Add(const void* key, int32_t count, const void* shifts, const DirectEncodeForm* form) {
    size_t s = SlotOf(key);
    for (size_t probes = 0; probes < kSlots; ++probes, s = (s + 1) & (kSlots - 1)) {
      if (slots[s].key == key && slots[s].count == count && slots[s].shifts == shifts) return;  // the same pairs
      if (!slots[s].key) {
        slots[s] = {key, count, shifts, form};
        return;
      }
    }
  }

  const DirectEncodeForm* Find(const void* key, int32_t count, const void* shifts) const {
    size_t s = SlotOf(key);
    for (size_t probes = 0; probes < kSlots && slots[s].key; ++probes, s = (s + 1) & (kSlots - 1))
      if (slots[s].key == key && slots[s].count == count && slots[s].shifts == shifts) return slots[s].form;
    return nullptr;
  }
};

Index MakeIndex() {
  Index index;
  for (size_t k = 0; k < kMultiByteConverterCount; ++k) {
    const MultiByteConverter& c = kMultiByteConverters[k];
    const DirectEncodeForm* form = kMultiByteDirectForms[k];
    if (!c.isEncoder || !form) continue;
    // A multi-table encoder hands on its arrays, a one-pair encoder
    // (routines "table" and "no-ascii-table") the tables themselves.
    if (std::strcmp(c.routine, "multi-table") == 0)
      index.Add(c.mappingTables, c.pairCount, c.shiftTables, form);
    else
      index.Add(c.mappingTables[0], 1, c.shiftTables[0], form);
  }
  return index;
}

const Index& TheIndex() {
  static const Index index = MakeIndex();  // made once, on the first long call
  return index;
}

}  // namespace

const DirectEncodeForm* FindDirectEncodeForm(int32_t count, const ShiftTable* const* shiftTables,
                                             const MappingTable* const* mappingTables) {
  return TheIndex().Find(mappingTables, count, shiftTables);
}

const DirectEncodeForm* FindDirectEncodeForm(const ShiftTable* shiftTable, const MappingTable* mappingTable) {
  return TheIndex().Find(mappingTable, 1, shiftTable);
}

}  // namespace kelvo
