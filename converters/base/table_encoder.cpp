#include "converters/base/table_encoder.h"

namespace kelvo {

Result ObtainEncodeHelper(QvPtr<EncodeHelper>* helper) {
  if (*helper) return STATUS_OK;
  Result r = STATUS_OK;
  *helper = QvCreateInstance<EncodeHelper>(TABLE_ENCODE_HELPER_CID, &r);
  if (QV_FAILED(r) || !*helper) {
    helper->Reset();
    return STATUS_ENC_HELPER_UNAVAILABLE;
  }
  return STATUS_OK;
}

Result TableEncoder::ConvertNoBufferNoError(const Unichar* src, int32_t* srcLength, char* dest,
                                            int32_t* destLength) {
  Result r = ObtainEncodeHelper(&encodeHelper);
  if (QV_FAILED(r)) {
    // Report what happened, nothing: the base must not take the input as
    // consumed nor the room as written.
    *srcLength = 0;
    *destLength = 0;
    return r;
  }
  return encodeHelper->EncodeWithTable(src, srcLength, dest, destLength, shiftTable, mappingTable);
}

Result TableEncoder::FillRepresentable(uint32_t* set) {
  Result r = ObtainEncodeHelper(&encodeHelper);
  if (QV_FAILED(r)) return r;
  return encodeHelper->FillRepresentableFromTable(set, mappingTable);
}

}  // namespace kelvo
