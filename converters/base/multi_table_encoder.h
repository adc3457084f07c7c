// MultiTableEncoder: a charset written with several (mapping table, shift
// table) pairs; the first mapping table that maps a character decides, and
// the shift table of the same pair writes its code.
#pragma once
#include <cstdint>

#include "converters/base/buffered_encoder.h"
#include "engine/mapping_table.h"
#include "engine/shift_table.h"
#include "host/qv_ptr.h"
#include "host/encode_helper.h"

namespace kelvo {

class MultiTableEncoder : public BufferedEncoder {
 public:
  // The two arrays hold tableCount entries each and are static data.
  MultiTableEncoder(int32_t tableCount, const ShiftTable* const* shiftTables,
                    const MappingTable* const* mappingTables, int32_t maxBytesPerChar)
      : BufferedEncoder(maxBytesPerChar),
        tableCount(tableCount),
        shiftTables(shiftTables),
        mappingTables(mappingTables) {}

  // Without a helper nothing is converted: both counts come back 0.
  Result ConvertNoBufferNoError(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength) override;
  // From the mapping tables alone; without a helper the set is left as it was.
  Result FillRepresentable(uint32_t* set) override;

 private:
  QvPtr<EncodeHelper> encodeHelper;
  int32_t tableCount;
  const ShiftTable* const* shiftTables;
  const MappingTable* const* mappingTables;
};

}  // namespace kelvo
