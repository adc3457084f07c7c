// QvPtr: an owning reference to a reference-counted framework object.
//
// Every counted reference outside a converter's own bookkeeping goes through
// this type, so AddRef/Release pairing cannot be forgotten on early returns.
//
//   QvPtr<UnicodeDecoder> dec;
//   Result r = manager->GetDecoder(name, dec.StartAssignment());   // takes the reference handed out
//   QvPtr<CharRepresentable> rep = QvQuery<CharRepresentable>(enc.get());
#pragma once
#include <utility>

#include "host/qv_supports.h"

template <class T>
class QvPtr {
 public:
  QvPtr() = default;
  QvPtr(std::nullptr_t) {}
  // Adds a reference to `p`.
  explicit QvPtr(T* p) : ptr_(p) {
    if (ptr_) ptr_->AddRef();
  }
  QvPtr(const QvPtr& o) : QvPtr(o.ptr_) {}
  QvPtr(QvPtr&& o) noexcept : ptr_(std::exchange(o.ptr_, nullptr)) {}
  template <class U>
  QvPtr(QvPtr<U>&& o) noexcept : ptr_(o.Forget()) {}
  ~QvPtr() { Reset(); }

  QvPtr& operator=(const QvPtr& o) {
    QvPtr(o).Swap(*this);
    return *this;
  }
  QvPtr& operator=(QvPtr&& o) noexcept {
    QvPtr(std::move(o)).Swap(*this);
    return *this;
  }
  QvPtr& operator=(std::nullptr_t) {
    Reset();
    return *this;
  }

  // Takes over a reference the caller already owns (no AddRef).
  static QvPtr Adopt(T* p) {
    QvPtr r;
    r.ptr_ = p;
    return r;
  }

  void Reset() {
    if (T* p = std::exchange(ptr_, nullptr)) p->Release();
  }
  // Gives up ownership without releasing.
  [[nodiscard]] T* Forget() { return std::exchange(ptr_, nullptr); }
  void Swap(QvPtr& o) noexcept { std::swap(ptr_, o.ptr_); }

  // For out-parameters (T**) that hand out a new reference.
  T** StartAssignment() {
    Reset();
    return &ptr_;
  }
  // For out-parameters typed void** (QueryInterface, CreateInstance).
  void** StartAssignmentVoid() { return reinterpret_cast<void**>(StartAssignment()); }

  T* get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  T& operator*() const { return *ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  friend bool operator==(const QvPtr& a, const QvPtr& b) { return a.ptr_ == b.ptr_; }
  friend bool operator==(const QvPtr& a, std::nullptr_t) { return a.ptr_ == nullptr; }

 private:
  T* ptr_ = nullptr;
};

// Queries `obj` for T::IID; null when the object lacks it (or obj is null).
template <class T, class U>
QvPtr<T> QvQuery(U* obj, Result* status = nullptr) {
  QvPtr<T> out;
  Result r = STATUS_NULL_POINTER;
  if (obj) r = obj->QueryInterface(T::IID, out.StartAssignmentVoid());
  if (status) *status = r;
  return out;
}
