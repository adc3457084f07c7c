/*
 * Walks a fixed list of object references. The vector is moved into the enumerator, which holds
 * its references until it is destroyed.
 */
#include "corvo/enumerator.h"

#include <utility>

#include "corvo/object.h"

namespace corvo {
namespace {

class SnapshotEnumerator final : public Object<qvISimpleEnumerator> {
 public:
  explicit SnapshotEnumerator(std::vector<QvPtr<qvISupports>> items) : items_(std::move(items)) {}
  Result HasMoreElements(bool* result) override {
    if (!result) return STATUS_NULL_POINTER;
    *result = next_ < items_.size();
    return STATUS_OK;
  }
  Result GetNext(qvISupports** result) override {
    if (!result) return STATUS_NULL_POINTER;
    *result = nullptr;
    // Past the end the caller gets a failure and a null result. Otherwise the temporary copy below
    // takes a new reference and Forget passes it to the caller, while the list keeps its own.
    if (next_ >= items_.size()) return STATUS_FAILURE;
    *result = QvPtr<qvISupports>(items_[next_++]).Forget();
    return STATUS_OK;
  }

 private:
  std::vector<QvPtr<qvISupports>> items_;
  size_t next_ = 0;
};

}  // namespace

Result NewSnapshotEnumerator(std::vector<QvPtr<qvISupports>> items, qvISimpleEnumerator** result) {
  return ConstructAndQuery<SnapshotEnumerator>(nullptr, qvISimpleEnumerator::IID, reinterpret_cast<void**>(result),
                                               std::move(items));
}

}  // namespace corvo
