#include "converters/base/one_byte_decoder.h"

#include "converters/base/table_decoder.h"

namespace kelvo {

OneByteDecoder::OneByteDecoder(const ShiftTable* shiftTable, const MappingTable* mappingTable)
    : shiftTable(shiftTable), mappingTable(mappingTable) {
  // Never read before a successful build; filled anyway so that no entry is
  // ever undefined.
  for (Unichar& u : fastTable) u = 0xFFFD;
}

Result OneByteDecoder::Convert(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) {
  if (!fastTableBuilt.load(std::memory_order_acquire)) [[unlikely]] {
    std::lock_guard lock(fastTableMutex);
    if (!fastTableBuilt.load(std::memory_order_relaxed)) {
      Result r = ObtainDecodeHelper(&decodeHelper);
      if (QV_SUCCEEDED(r))
        r = decodeHelper->BuildFastTable(shiftTable, mappingTable, fastTable, kFastTableSize);
      if (QV_FAILED(r)) {
        // A table that was not built is never decoded through; the build is
        // tried again by the next call.
        *srcLength = 0;
        *destLength = 0;
        return r;
      }
      fastTableBuilt.store(true, std::memory_order_release);
    }
  }
  return decodeHelper->DecodeWithFastTable(src, srcLength, dest, destLength, fastTable, kFastTableSize);
}

Result OneByteDecoder::GetMaxLength(const char*, int32_t srcLength, int32_t* destLength) {
  *destLength = srcLength;
  return STATUS_EXACT_LENGTH;
}

Result OneByteDecoder::Reset() { return STATUS_OK; }

}  // namespace kelvo
