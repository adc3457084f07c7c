#include "converters/base/basic_decoder.h"

namespace kelvo {

Result BasicDecoder::QueryInterface(const QvID& iid, void** result) {
  if (!result) return STATUS_NULL_POINTER;
  if (iid == UnicodeDecoder::IID || iid == qvISupports::IID) {
    *result = static_cast<UnicodeDecoder*>(this);
    AddRef();
    return STATUS_OK;
  }
  *result = nullptr;
  return STATUS_NO_INTERFACE;
}

uint32_t BasicDecoder::AddRef() { return static_cast<uint32_t>(++refCount); }

uint32_t BasicDecoder::Release() {
  if (--refCount == 0) {
    refCount = 1;
    delete this;
    return 0;
  }
  return static_cast<uint32_t>(refCount);
}

}  // namespace kelvo
