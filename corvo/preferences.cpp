/*
 * An in-memory map from preference names to string values, with one mutex around each access.
 * Values are copied in and out, so callers share no storage with the map. Nothing here reads or
 * writes a file.
 */
#include <map>
#include <mutex>
#include <string>

#include "corvo/builtin_services.h"
#include "corvo/object.h"
#include "host/qv_preferences.h"
#include "host/qv_strings.h"

namespace corvo {
namespace {

class Preferences final : public Object<qvIPreferences> {
 public:
  Result GetCharPref(const char* name, char** value) override {
    if (!value) return STATUS_NULL_POINTER;
    *value = nullptr;
    if (!name) return STATUS_NULL_POINTER;
    std::lock_guard lock(mutex_);
    auto it = values_.find(name);
    // An unknown name fails with a null value, which differs from a preference set to the empty
    // string. The copy below is made under the lock, before another thread can replace or erase
    // the entry.
    if (it == values_.end()) return STATUS_FAILURE;
    *value = QV_ToNewCString(it->second);
    return *value ? STATUS_OK : STATUS_OUT_OF_MEMORY;
  }
  Result SetCharPref(const char* name, const char* value) override {
    if (!name || !value) return STATUS_NULL_POINTER;
    try {
      std::lock_guard lock(mutex_);
      // Adds or overwrites; running out of memory becomes a status instead of an exception
      // crossing the interface.
      values_[name] = value;
    } catch (const std::bad_alloc&) {
      return STATUS_OUT_OF_MEMORY;
    }
    return STATUS_OK;
  }
  Result ClearUserPref(const char* name) override {
    if (!name) return STATUS_NULL_POINTER;
    std::lock_guard lock(mutex_);
    // Erasing a name that is not set does nothing and still succeeds.
    values_.erase(name);
    return STATUS_OK;
  }
  Result PrefHasUserValue(const char* name, bool* result) override {
    if (!name || !result) return STATUS_NULL_POINTER;
    std::lock_guard lock(mutex_);
    *result = values_.count(name) != 0;
    return STATUS_OK;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::string> values_;
};

}  // namespace

Result CreatePreferences(qvISupports* outer, const QvID& iid, void** result) {
  return ConstructAndQuery<Preferences>(outer, iid, result);
}

}  // namespace corvo
