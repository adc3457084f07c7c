/*
 * Keeps an ordered list of interface pointers behind one mutex and hands elements out by index, by
 * identity or through an enumerator. Each public method takes the lock itself; both ways of adding
 * an element end in InsertLocked, which relies on the caller holding it. Calls into elements,
 * including the release of removed ones, are kept outside the lock, because an element's code may
 * call back into the array.
 */
#include <mutex>
#include <vector>

#include "corvo/builtin_services.h"
#include "corvo/enumerator.h"
#include "corvo/object.h"
#include "host/qv_array.h"

namespace corvo {
namespace {

class Array final : public Object<qvIMutableArray, qvIArray> {
 public:
  Result GetLength(uint32_t* length) override {
    if (!length) return STATUS_NULL_POINTER;
    std::lock_guard lock(mutex_);
    *length = static_cast<uint32_t>(items_.size());
    return STATUS_OK;
  }
  Result QueryElementAt(uint32_t index, const QvID& iid, void** result) override {
    if (!result) return STATUS_NULL_POINTER;
    *result = nullptr;
    // This reference keeps the element alive if another thread removes it between the unlock and
    // the QueryInterface call.
    QvPtr<qvISupports> item;
    {
      std::lock_guard lock(mutex_);
      if (index >= items_.size()) return STATUS_INVALID_ARG;
      item = items_[index];
    }
    if (!item) return STATUS_NULL_POINTER;
    return item->QueryInterface(iid, result);
  }
  // Compares raw pointers, so an object is found only through the same interface pointer that was
  // stored. When nothing matches, or start is past the end, *index is left untouched.
  Result IndexOf(uint32_t start, qvISupports* element, uint32_t* index) override {
    if (!index) return STATUS_NULL_POINTER;
    std::lock_guard lock(mutex_);
    for (size_t i = start; i < items_.size(); ++i) {
      if (items_[i].get() == element) {
        *index = static_cast<uint32_t>(i);
        return STATUS_OK;
      }
    }
    return STATUS_FAILURE;
  }
  Result Enumerate(qvISimpleEnumerator** result) override {
    if (!result) return STATUS_NULL_POINTER;
    *result = nullptr;
    // The enumerator walks this copy, so later changes to the array don't affect it.
    std::vector<QvPtr<qvISupports>> copy;
    {
      std::lock_guard lock(mutex_);
      copy = items_;
    }
    return NewSnapshotEnumerator(std::move(copy), result);
  }
  Result AppendElement(qvISupports* element, bool weak) override {
    std::lock_guard lock(mutex_);
    return InsertLocked(element, static_cast<uint32_t>(items_.size()), weak);
  }
  Result RemoveElementAt(uint32_t index) override {
    // Declared before the lock so that it is destroyed after it: the element's last release then
    // runs with the mutex free.
    QvPtr<qvISupports> gone;
    std::lock_guard lock(mutex_);
    if (index >= items_.size()) return STATUS_INVALID_ARG;
    gone = std::move(items_[index]);
    items_.erase(items_.begin() + index);
    return STATUS_OK;
  }
  Result InsertElementAt(qvISupports* element, uint32_t index, bool weak) override {
    std::lock_guard lock(mutex_);
    return InsertLocked(element, index, weak);
  }
  Result ReplaceElementAt(qvISupports* element, uint32_t index, bool weak) override {
    if (weak) return STATUS_NOT_IMPLEMENTED;
    QvPtr<qvISupports> gone;
    std::lock_guard lock(mutex_);
    if (index >= items_.size()) return STATUS_INVALID_ARG;
    gone = std::move(items_[index]);
    items_[index] = QvPtr<qvISupports>(element);
    return STATUS_OK;
  }
  Result Clear() override {
    // Takes over the whole list and, being declared before the lock, releases the elements after
    // the unlock.
    std::vector<QvPtr<qvISupports>> gone;
    std::lock_guard lock(mutex_);
    gone.swap(items_);
    return STATUS_OK;
  }

 private:
  // The caller must hold mutex_. An index equal to the size appends: with 3 elements, 3 is
  // accepted and 4 is refused.
  Result InsertLocked(qvISupports* element, uint32_t index, bool weak) {
    if (weak) return STATUS_NOT_IMPLEMENTED;
    if (index > items_.size()) return STATUS_INVALID_ARG;
    try {
      items_.insert(items_.begin() + index, QvPtr<qvISupports>(element));
    } catch (const std::bad_alloc&) {
      return STATUS_OUT_OF_MEMORY;
    }
    return STATUS_OK;
  }

  std::mutex mutex_;
  std::vector<QvPtr<qvISupports>> items_;
};

}  // namespace

Result CreateArray(qvISupports* outer, const QvID& iid, void** result) {
  return ConstructAndQuery<Array>(outer, iid, result);
}

}  // namespace corvo
