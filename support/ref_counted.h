// The reference count and query-interface answer of the library's objects.
//
//   class Utf8Decoder : public RefCounted<RefCount::kPlain, UnicodeDecoder> { ... };
//   class BasicEncoder : public RefCounted<RefCount::kPlain, UnicodeEncoder, CharRepresentable> { ... };
//
// An object answers each of its faces' IDs with that face, and qvISupports
// with the first face, so every query through any face reaches one count.
// Objects start at 0; the creator's query adds the first reference. The
// release that brings the count to 0 sets it to 1 before destroying the
// object, so releases made during destruction cannot destroy it twice.
#pragma once
#include <atomic>
#include <cstdint>
#include <type_traits>

#include "host/qv_supports.h"

namespace kelvo {

// Plain: changed by one thread at a time (converters, helpers, most
// services). Atomic: shared between threads (the converter manager and the
// objects the framework hands to other threads).
enum class RefCount { kPlain, kAtomic };

template <RefCount Kind, class First, class... Others>
class RefCounted : public First, public Others... {
 public:
  Result QueryInterface(const QvID& iid, void** result) override {
    if (!result) return STATUS_NULL_POINTER;
    void* const face = FaceFor(iid);
    *result = face;
    if (!face) return STATUS_NO_INTERFACE;
    AddRef();
    return STATUS_OK;
  }

  uint32_t AddRef() override {
    if constexpr (Kind == RefCount::kAtomic)
      return static_cast<uint32_t>(refCount.fetch_add(1, std::memory_order_relaxed) + 1);
    else
      return static_cast<uint32_t>(++refCount);
  }

  uint32_t Release() override {
    int32_t left;
    if constexpr (Kind == RefCount::kAtomic)
      left = refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    else
      left = --refCount;
    if (left != 0) return static_cast<uint32_t>(left);
    refCount = 1;
    delete this;
    return 0;
  }

  virtual ~RefCounted() = default;

  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;

 protected:
  RefCounted() = default;

  // The count as it stands (what a test of a derived class looks at).
  int32_t CurrentCount() const {
    if constexpr (Kind == RefCount::kAtomic)
      return refCount.load(std::memory_order_relaxed);
    else
      return refCount;
  }

  // The face that answers `iid`, or null. An object with a face that is not
  // one of its bases extends this.
  virtual void* FaceFor(const QvID& iid) {
    if (iid == First::IID || iid == qvISupports::IID) return static_cast<First*>(this);
    void* face = nullptr;
    ((face = face ? face : (iid == Others::IID ? static_cast<void*>(static_cast<Others*>(this)) : nullptr)), ...);
    return face;
  }

 private:
  std::conditional_t<Kind == RefCount::kAtomic, std::atomic<int32_t>, int32_t> refCount{0};
};

}  // namespace kelvo
