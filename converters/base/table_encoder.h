// TableEncoder: a charset written with one mapping table (Unichar to charset
// code) and the shift table that writes each code as bytes. The loop is the
// encode helper's; the encoder holds the tables and its own helper, created
// on first use (by Convert or FillRepresentable, whichever comes first).
#pragma once
#include <cstdint>

#include "converters/base/buffered_encoder.h"
#include "engine/mapping_table.h"
#include "engine/shift_table.h"
#include "host/qv_ptr.h"
#include "host/encode_helper.h"

namespace kelvo {

// The encode helper of a table encoder, created through the host the first
// time it is needed. A failed creation leaves *helper null (the next call
// tries again) and gives STATUS_ENC_HELPER_UNAVAILABLE.
Result ObtainEncodeHelper(QvPtr<EncodeHelper>* helper);

class TableEncoder : public BufferedEncoder {
 public:
  TableEncoder(const ShiftTable* shiftTable, const MappingTable* mappingTable, int32_t maxBytesPerChar)
      : BufferedEncoder(maxBytesPerChar), shiftTable(shiftTable), mappingTable(mappingTable) {}

  // Without a helper nothing is converted: both counts come back 0.
  Result ConvertNoBufferNoError(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength) override;
  // From the mapping table alone; without a helper the set is left as it was.
  Result FillRepresentable(uint32_t* set) override;

 private:
  QvPtr<EncodeHelper> encodeHelper;
  const ShiftTable* shiftTable;
  const MappingTable* mappingTable;
};

}  // namespace kelvo
