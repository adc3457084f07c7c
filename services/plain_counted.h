// The object base of the library's one-interface components that belong to
// one caller at a time (the table helpers, text-to-sub-URI, the scriptable
// converter, the converter input stream): a plain reference count and a
// query-interface that answers the interface and the base ID.
#pragma once
#include <cstdint>

#include "host/qv_supports.h"

namespace kelvo {

template <class Iface>
class PlainCounted : public Iface {
 public:
  Result QueryInterface(const QvID& iid, void** result) override {
    if (!result) return STATUS_NULL_POINTER;
    if (iid == Iface::IID || iid == qvISupports::IID) {
      *result = static_cast<Iface*>(this);
      AddRef();
      return STATUS_OK;
    }
    *result = nullptr;
    return STATUS_NO_INTERFACE;
  }
  uint32_t AddRef() override { return static_cast<uint32_t>(++refCount); }
  uint32_t Release() override {
    if (--refCount == 0) {
      refCount = 1;  // releases made during destruction must not destroy twice
      delete this;
      return 0;
    }
    return static_cast<uint32_t>(refCount);
  }

  virtual ~PlainCounted() = default;

 protected:
  PlainCounted() = default;
  PlainCounted(const PlainCounted&) = delete;
  PlainCounted& operator=(const PlainCounted&) = delete;

 private:
  int32_t refCount = 0;
};

}  // namespace kelvo
