#include "services/properties_file.h"

#include <mutex>

#include "host/qv_memory.h"
#include "host/qv_module.h"

namespace kelvo {
namespace {

// The shared bundle service and the count of files that hold it. Files are
// made and destroyed on any thread (the platform charset's file, the alias
// file of each alias service), so both live under one mutex.
struct SharedService {
  std::mutex mutex;
  QvPtr<qvIStringBundleService> service;
  int32_t users = 0;
};
SharedService& Shared() {
  static auto* shared = new SharedService();  // never destroyed
  return *shared;
}

}  // namespace

PropertiesFile::PropertiesFile(const char* url) {
  SharedService& shared = Shared();
  QvPtr<qvIStringBundleService> service;
  {
    std::lock_guard lock(shared.mutex);
    service = shared.service;
  }
  if (!service) {
    // Obtained without the lock: the host may construct the service now.
    service = QvGetService<qvIStringBundleService>(QV_STRINGBUNDLESERVICE_CONTRACTID);
    if (!service) return;  // holds nothing, not loaded
  }
  {
    std::lock_guard lock(shared.mutex);
    if (!shared.service) shared.service = service;
    ++shared.users;
    holdsService = true;
  }
  // A file that cannot be opened leaves `bundle` empty for good.
  service->CreateBundle(url, bundle.StartAssignment());
}

PropertiesFile::~PropertiesFile() {
  QvPtr<qvIStringBundleService> last;
  if (holdsService) {
    SharedService& shared = Shared();
    std::lock_guard lock(shared.mutex);
    if (--shared.users == 0) last = std::move(shared.service);
  }
  bundle = nullptr;
  // `last` goes here, outside the lock.
}

Result PropertiesFile::IsLoaded(bool* result) {
  if (!result) return STATUS_NULL_POINTER;
  *result = static_cast<bool>(bundle);
  return STATUS_OK;
}

Result PropertiesFile::Lookup(const qvString& key, qvString& value) {
  if (!bundle) return STATUS_FAILURE;
  Unichar* text = nullptr;
  Result r = bundle->GetStringFromName(key.c_str(), &text);
  if (QV_SUCCEEDED(r) && text) value.assign(text);
  qvMemory::Free(text);
  return r;
}

int32_t PropertiesFileServiceUsers() {
  SharedService& shared = Shared();
  std::lock_guard lock(shared.mutex);
  return shared.users;
}

}  // namespace kelvo
