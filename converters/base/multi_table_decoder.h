// MultiTableDecoder: a charset read with several table pairs, each chosen by
// the range of a sequence's first byte; the pairs are tried in array order
// and the first that scans and maps a sequence decides.
#pragma once
#include <cstdint>

#include "converters/base/buffered_decoder.h"
#include "engine/mapping_table.h"
#include "engine/shift_table.h"
#include "host/qv_ptr.h"
#include "host/decode_helper.h"

namespace kelvo {

class MultiTableDecoder : public BufferedDecoder {
 public:
  // The three arrays hold tableCount entries each and are static data.
  MultiTableDecoder(int32_t tableCount, const ByteRange* byteRanges, const ShiftTable* const* shiftTables,
                    const MappingTable* const* mappingTables, int32_t maxLengthFactor)
      : BufferedDecoder(maxLengthFactor),
        tableCount(tableCount),
        byteRanges(byteRanges),
        shiftTables(shiftTables),
        mappingTables(mappingTables) {}

  // Without a helper nothing is converted: both counts come back 0.
  Result ConvertNoBuffer(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) override;

 private:
  QvPtr<DecodeHelper> decodeHelper;
  int32_t tableCount;
  const ByteRange* byteRanges;
  const ShiftTable* const* shiftTables;
  const MappingTable* const* mappingTables;
};

}  // namespace kelvo
