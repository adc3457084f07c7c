/*
 * Passes the table arrays to one encode helper, shared by encoding and the representable set and
 * obtained by whichever runs first.
 */
#include "converters/base/multi_table_encoder.h"

#include "converters/base/table_encoder.h"

namespace kelvo {

Result MultiTableEncoder::ConvertNoBufferNoError(const Unichar* src, int32_t* srcLength, char* dest,
                                                 int32_t* destLength) {
  Result r = ObtainEncodeHelper(&encodeHelper);
  if (QV_FAILED(r)) {
    *srcLength = 0;
    *destLength = 0;
    return r;
  }
  return encodeHelper->EncodeWithTables(src, srcLength, dest, destLength, tableCount, shiftTables, mappingTables);
}

Result MultiTableEncoder::FillRepresentable(uint32_t* set) {
  Result r = ObtainEncodeHelper(&encodeHelper);
  if (QV_FAILED(r)) return r;
  // Takes no shift tables: how a code is written as bytes plays no part here.
  return encodeHelper->FillRepresentableFromTables(set, tableCount, mappingTables);
}

}  // namespace kelvo
