// The object base every corvo component uses: an atomic reference count
// (framework services are shared between threads) and a query-interface that
// answers the interface, the IDs of the interfaces it derives from, and the
// base ID.
#pragma once
#include <atomic>
#include <cstdint>
#include <new>

#include "host/qv_supports.h"

namespace corvo {

template <class Iface, class... BaseIfaces>
class Object : public Iface {
 public:
  Result QueryInterface(const QvID& iid, void** result) override {
    if (!result) return STATUS_NULL_POINTER;
    if (iid == Iface::IID || iid == QV_ISUPPORTS_IID || ((iid == BaseIfaces::IID) || ...)) {
      *result = static_cast<Iface*>(this);
      AddRef();
      return STATUS_OK;
    }
    *result = nullptr;
    return STATUS_NO_INTERFACE;
  }
  uint32_t AddRef() override { return refCount.fetch_add(1, std::memory_order_relaxed) + 1; }
  uint32_t Release() override {
    uint32_t left = refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) {
      // Releases made by the destructor must not destroy the object again.
      refCount.store(1, std::memory_order_relaxed);
      delete this;
    }
    return left;
  }

 protected:
  Object() = default;
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

 private:
  std::atomic<uint32_t> refCount{0};
};

// The one constructor pattern of every corvo component: no aggregation, a
// fresh object at count 0, the caller's reference taken by the query.
template <class T, class... Args>
Result ConstructAndQuery(qvISupports* outer, const QvID& iid, void** result, Args&&... args) {
  if (!result) return STATUS_NULL_POINTER;
  *result = nullptr;
  if (outer) return STATUS_NO_AGGREGATION;
  T* obj = new (std::nothrow) T(static_cast<Args&&>(args)...);
  if (!obj) return STATUS_OUT_OF_MEMORY;
  obj->AddRef();
  Result r = obj->QueryInterface(iid, result);
  obj->Release();
  return r;
}

}  // namespace corvo
