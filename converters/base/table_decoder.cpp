#include "converters/base/table_decoder.h"

namespace kelvo {

Result ObtainDecodeHelper(QvPtr<DecodeHelper>* helper) {
  if (*helper) return STATUS_OK;
  Result r = STATUS_OK;
  *helper = QvCreateInstance<DecodeHelper>(TABLE_DECODE_HELPER_CID, &r);
  if (QV_FAILED(r) || !*helper) {
    helper->Reset();
    return STATUS_DEC_HELPER_UNAVAILABLE;
  }
  return STATUS_OK;
}

Result TableDecoder::ConvertNoBuffer(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) {
  Result r = ObtainDecodeHelper(&decodeHelper);
  if (QV_FAILED(r)) {
    // Report what happened, nothing: the base must neither drop held bytes
    // nor take the caller's input as consumed.
    *srcLength = 0;
    *destLength = 0;
    return r;
  }
  return decodeHelper->DecodeWithTable(src, srcLength, dest, destLength, shiftTable, mappingTable);
}

}  // namespace kelvo
