// DecodeHelper: the stateless component that runs the table decode loops
// (bytes to Unichar) over tables its caller passes in. Table decoders create
// one instance each on first use and hand it every conversion step.
//
// Slot order after the three qvISupports slots: DecodeWithTable,
// DecodeWithTables, DecodeWithFastTable, ReservedA, ReservedB,
// BuildFastTable; the implementation's deleting destructor follows.
#pragma once
#include <cstdint>

#include "host/qv_module.h"
#include "host/qv_supports.h"
#include "host/unicode_converters.h"

namespace kelvo {

// The table structures are the engine's; the interface passes them through.
struct MappingTable;
struct ShiftTable;

inline constexpr QvID DECODE_HELPER_IID = QvMakeID("{9CC39FF0-DD5D-11D2-8AAC-00600811A836}");
inline constexpr QvID TABLE_DECODE_HELPER_CID = QvMakeID("{9cc39ff1-dd5d-11d2-8aac-00600811a836}");
#define KELVO_DECODE_HELPER_CONTRACTID QV_CONTRACT_PREFIX "/intl/unicode/decodehelper;1"
inline constexpr const char* kDecodeHelperDescription = "Unicode Decode Helper";

// First-byte range of one table pair, inclusive: {low, high}.
using ByteRange = uint8_t[2];

class DecodeHelper : public qvISupports {
 public:
  static constexpr QvID IID = DECODE_HELPER_IID;

  // Decodes src with one shift table and one (charset code to Unichar)
  // mapping table. Unmapped codes below 0x20 come out as themselves, other
  // unmapped codes as U+FFFD. STATUS_MORE_INPUT when the scanner finds no
  // sequence at the current position (the bytes there are not consumed),
  // STATUS_MORE_OUTPUT when dest fills first.
  virtual Result DecodeWithTable(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength,
                                 const ShiftTable* shiftTable, const MappingTable* mappingTable) = 0;

  // Decodes src with `count` table pairs, tried in index order for the pairs
  // whose byteRanges[i] holds the first byte; the first pair that scans and
  // maps decides.
  virtual Result DecodeWithTables(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength,
                                  int32_t count, const ByteRange* byteRanges,
                                  const ShiftTable* const* shiftTables,
                                  const MappingTable* const* mappingTables) = 0;

  // One table read per byte: dest[i] = fastTable[src[i]] for
  // min(srcLength, destLength) bytes. tableSize is not read.
  virtual Result DecodeWithFastTable(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength,
                                     const Unichar* fastTable, int32_t tableSize) = 0;

  // Unused slots, kept so the table keeps its shape; they do nothing.
  virtual Result ReservedA(void* a, void* b) = 0;
  virtual Result ReservedB(void* a) = 0;

  // Fills fastTable[0 .. tableSize-1] with the decoding of each single byte
  // value through DecodeWithTable. Callers pass 256.
  virtual Result BuildFastTable(const ShiftTable* shiftTable, const MappingTable* mappingTable,
                                Unichar* fastTable, int32_t tableSize) = 0;

 protected:
  ~DecodeHelper() = default;
};

}  // namespace kelvo
