// EncodeHelper: the stateless component that runs the table encode loops
// (Unichar to bytes) and fills representable sets from mapping tables.
// Table encoders create one instance each on first use.
//
// Slot order after the three qvISupports slots: EncodeWithTable,
// EncodeWithTables, ReservedA, ReservedB, FillRepresentableFromTables,
// FillRepresentableFromTable; the implementation's deleting destructor
// follows.
#pragma once
#include <cstdint>

#include "host/qv_module.h"
#include "host/qv_supports.h"
#include "host/unicode_converters.h"

namespace kelvo {

struct MappingTable;
struct ShiftTable;

inline constexpr QvID ENCODE_HELPER_IID = QvMakeID("{D8E6B700-CA9D-11D2-8AA9-00600811A836}");
inline constexpr QvID TABLE_ENCODE_HELPER_CID = QvMakeID("{1767fc50-caa4-11d2-8aa9-00600811a836}");
#define KELVO_ENCODE_HELPER_CONTRACTID QV_CONTRACT_PREFIX "/intl/unicode/encodehelper;1"
inline constexpr const char* kEncodeHelperDescription = "Unicode Encode Helper";

class EncodeHelper : public qvISupports {
 public:
  static constexpr QvID IID = ENCODE_HELPER_IID;

  // Encodes src with one (Unichar to charset code) mapping table and the
  // shift table that writes the codes. STATUS_ENC_NO_MAPPING: src[consumed-1]
  // has no mapping (it counts as consumed, nothing written for it).
  // STATUS_ENC_MORE_OUTPUT: the next character's bytes do not fit (it is not
  // consumed, nothing of it written).
  virtual Result EncodeWithTable(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength,
                                 const ShiftTable* shiftTable, const MappingTable* mappingTable) = 0;

  // As EncodeWithTable with `count` pairs: the first mapping table that maps
  // a character decides, and the shift table of the same index writes it.
  virtual Result EncodeWithTables(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength,
                                  int32_t count, const ShiftTable* const* shiftTables,
                                  const MappingTable* const* mappingTables) = 0;

  // Unused slots, kept so the table keeps its shape; they do nothing.
  virtual Result ReservedA(void* a, void* b) = 0;
  virtual Result ReservedB(void* a) = 0;

  // Set the bits of every code the tables map (kRepresentableSetWords
  // words); bits already set stay set.
  virtual Result FillRepresentableFromTables(uint32_t* set, int32_t count,
                                             const MappingTable* const* mappingTables) = 0;
  virtual Result FillRepresentableFromTable(uint32_t* set, const MappingTable* mappingTable) = 0;

 protected:
  ~EncodeHelper() = default;
};

}  // namespace kelvo
