#include "converters/base/basic_encoder.h"

namespace kelvo {

Result BasicEncoder::QueryInterface(const QvID& iid, void** result) {
  if (!result) return STATUS_NULL_POINTER;
  void* face = nullptr;
  if (iid == UnicodeEncoder::IID || iid == QV_ISUPPORTS_IID) {
    face = static_cast<UnicodeEncoder*>(this);
  } else if (iid == CharRepresentable::IID) {
    face = static_cast<CharRepresentable*>(this);
  } else {
    *result = nullptr;
    return STATUS_NO_INTERFACE;
  }
  AddRef();
  *result = face;
  return STATUS_OK;
}

uint32_t BasicEncoder::AddRef() { return static_cast<uint32_t>(++refCount); }

uint32_t BasicEncoder::Release() {
  if (--refCount != 0) return static_cast<uint32_t>(refCount);
  // Releases made while the object is torn down must not destroy it twice.
  refCount = 1;
  delete this;
  return 0;
}

}  // namespace kelvo
