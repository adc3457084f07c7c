/*
 * Hands the parallel table arrays to a decode helper, which runs the whole loop and is kept for
 * later calls.
 */
#include "converters/base/multi_table_decoder.h"

#include "converters/base/table_decoder.h"

namespace kelvo {

Result MultiTableDecoder::ConvertNoBuffer(const char* src, int32_t* srcLength, Unichar* dest,
                                          int32_t* destLength) {
  Result r = ObtainDecodeHelper(&decodeHelper);
  // Zero counts keep the caller's input unconsumed, so a retry loses nothing.
  if (QV_FAILED(r)) {
    *srcLength = 0;
    *destLength = 0;
    return r;
  }
  return decodeHelper->DecodeWithTables(src, srcLength, dest, destLength, tableCount, byteRanges, shiftTables,
                                        mappingTables);
}

}  // namespace kelvo
