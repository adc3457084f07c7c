// TableDecoder: a charset read with one shift table and one mapping table
// (charset code to Unichar). The loop itself is the decode helper's; the
// decoder holds the tables and its own helper, created on first use.
#pragma once
#include <cstdint>

#include "converters/base/buffered_decoder.h"
#include "engine/mapping_table.h"
#include "engine/shift_table.h"
#include "host/qv_ptr.h"
#include "host/decode_helper.h"

namespace kelvo {

// The decode helper of a table decoder, created through the host the first
// time it is needed. A failed creation leaves *helper null (the next call
// tries again) and gives STATUS_DEC_HELPER_UNAVAILABLE.
Result ObtainDecodeHelper(QvPtr<DecodeHelper>* helper);

class TableDecoder : public BufferedDecoder {
 public:
  TableDecoder(const ShiftTable* shiftTable, const MappingTable* mappingTable, int32_t maxLengthFactor)
      : BufferedDecoder(maxLengthFactor), shiftTable(shiftTable), mappingTable(mappingTable) {}

  // Without a helper nothing is converted: both counts come back 0.
  Result ConvertNoBuffer(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) override;

 private:
  QvPtr<DecodeHelper> decodeHelper;
  const ShiftTable* shiftTable;
  const MappingTable* mappingTable;
};

}  // namespace kelvo
