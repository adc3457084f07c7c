/*
 * Holds one byte string behind an interface, with a mutex around each read and write so that
 * callers on several threads see whole values. Reads copy the value out under the lock.
 * QV_NewSupportsCString creates and fills an object in one step.
 */
#include <mutex>
#include <string>

#include "corvo/builtin_services.h"
#include "corvo/object.h"
#include "host/qv_supports_string.h"

namespace corvo {
namespace {

class SupportsCString final : public Object<qvISupportsCString> {
 public:
  Result GetData(qvCString& result) override {
    std::lock_guard lock(mutex_);
    result = data_;
    return STATUS_OK;
  }
  Result SetData(const char* data, size_t length) override {
    if (!data && length) return STATUS_NULL_POINTER;
    std::lock_guard lock(mutex_);
    // Null is accepted with length 0 and stored as the empty string; the explicit length keeps
    // embedded null bytes.
    data_.assign(data ? data : "", length);
    return STATUS_OK;
  }
  Result ToNewCString(char** result) override {
    if (!result) return STATUS_NULL_POINTER;
    std::lock_guard lock(mutex_);
    *result = QV_ToNewCString(data_);
    return *result ? STATUS_OK : STATUS_OUT_OF_MEMORY;
  }

 private:
  std::mutex mutex_;
  qvCString data_;
};

}  // namespace

Result CreateSupportsCString(qvISupports* outer, const QvID& iid, void** result) {
  return ConstructAndQuery<SupportsCString>(outer, iid, result);
}

}  // namespace corvo

QV_EXPORT Result QV_NewSupportsCString(const char* data, size_t length, qvISupportsCString** result) {
  if (!result) return STATUS_NULL_POINTER;
  *result = nullptr;
  if (!data && length) return STATUS_NULL_POINTER;
  // The smart pointer releases the object on every early return; only Forget hands the reference
  // to the caller.
  QvPtr<qvISupportsCString> s;
  Result r = corvo::CreateSupportsCString(nullptr, qvISupportsCString::IID, s.StartAssignmentVoid());
  if (QV_FAILED(r)) return r;
  try {
    r = s->SetData(data, length);
  } catch (const std::bad_alloc&) {
    return STATUS_OUT_OF_MEMORY;
  }
  if (QV_FAILED(r)) return r;
  *result = s.Forget();
  return STATUS_OK;
}
