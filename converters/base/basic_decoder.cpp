/*
 * Hands out counted references to a decoder: a successful query adds one, and the Release that
 * drops the last deletes the object.
 */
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

uint32_t BasicDecoder::AddRef() {
  return static_cast<uint32_t>(refCount.fetch_add(1, std::memory_order_relaxed) + 1);
}

uint32_t BasicDecoder::Release() {
  // Acquire-release order makes other owners' earlier writes visible before the delete.
  int32_t left = refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) {
    // An AddRef and Release pair during destruction then goes 1, 2, 1 instead of reaching zero
    // again.
    refCount.store(1, std::memory_order_relaxed);
    delete this;
    return 0;
  }
  return static_cast<uint32_t>(left);
}

}  // namespace kelvo
