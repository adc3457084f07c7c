// The one way every component of the library is constructed:
//
//   Result CreateUtf8Decoder(qvISupports* outer, const QvID& iid, void** result) {
//     return CreateComponent<Utf8Decoder>(outer, iid, result);
//   }
//
// An outer object is refused (no aggregation); the object starts with a
// reference count of 0; the constructor holds one reference while it queries
// the asked interface, then drops it, so an interface the object lacks
// destroys the object and returns STATUS_NO_INTERFACE.
#pragma once
#include <new>
#include <utility>

#include "host/qv_supports.h"

namespace kelvo {

// `init` runs on the referenced object before the query; a failure releases
// the object and is returned as it is.
template <class T, class Init, class... Args>
Result CreateComponentWithInit(Init&& init, qvISupports* outer, const QvID& iid, void** result,
                               Args&&... args) {
  if (result) *result = nullptr;
  if (outer) return STATUS_NO_AGGREGATION;
  T* object = new (std::nothrow) T(std::forward<Args>(args)...);
  if (!object) return STATUS_OUT_OF_MEMORY;
  object->AddRef();
  Result res = std::forward<Init>(init)(*object);
  if (QV_SUCCEEDED(res)) res = object->QueryInterface(iid, result);
  object->Release();
  return res;
}

template <class T, class... Args>
Result CreateComponent(qvISupports* outer, const QvID& iid, void** result, Args&&... args) {
  return CreateComponentWithInit<T>([](T&) { return STATUS_OK; }, outer, iid, result,
                                    std::forward<Args>(args)...);
}

}  // namespace kelvo
