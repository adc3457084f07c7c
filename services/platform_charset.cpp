#include "services/platform_charset.h"

#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "support/component_constructor.h"
#include "host/qv_code_page.h"
#include "host/qv_memory.h"
#include "host/qv_win32_locale.h"
#include "services/properties_file.h"

namespace kelvo {
namespace {

constexpr std::u16string_view kFallback = u"windows-1252";

// The code-page file, shared by every object of the class. Each object
// that needs it counts once among its users, and the last of them to go
// closes it; objects may live on different threads, so the file and the
// count change together under the mutex.
struct CodePageFile {
  std::mutex mutex;
  std::unique_ptr<PropertiesFile> file;
  int32_t users = 0;
};
CodePageFile& Shared() {
  static auto* shared = new CodePageFile();  // never destroyed
  return *shared;
}

}  // namespace

bool CodePageFileOpen() {
  CodePageFile& shared = Shared();
  std::lock_guard lock(shared.mutex);
  return static_cast<bool>(shared.file);
}

PlatformCharsetService::PlatformCharsetService() {
  uint32_t cp = QV_GetACP() & 0xFFFF;
  std::string key = "acp." + std::to_string(cp);
  // A code page without a charset still leaves the fallback charset.
  CharsetForKey(qvString(key.begin(), key.end()), systemCharset);
}

PlatformCharsetService::~PlatformCharsetService() {
  if (!usesCodePageFile) return;
  std::unique_ptr<PropertiesFile> closing;
  {
    CodePageFile& shared = Shared();
    std::lock_guard lock(shared.mutex);
    if (--shared.users == 0) closing = std::move(shared.file);
  }
  // Closed outside the lock: it gives its bundle back to the host.
}

Result PlatformCharsetService::Initialize() { return STATUS_OK; }

Result PlatformCharsetService::GetSystemCharset(int32_t, qvString& result) {
  result = systemCharset;
  return STATUS_OK;
}

Result PlatformCharsetService::CharsetForKey(const qvString& key, qvString& result) {
  // The two commonest code pages are answered without the file.
  if (key == u"acp.1252") {
    result.assign(u"windows-1252");
    return STATUS_OK;
  }
  if (key == u"acp.932") {
    result.assign(u"Shift_JIS");
    return STATUS_OK;
  }
  PropertiesFile* file = nullptr;
  {
    CodePageFile& shared = Shared();
    std::lock_guard lock(shared.mutex);
    if (!usesCodePageFile) {
      ++shared.users;
      usesCodePageFile = true;
    }
    if (!shared.file) shared.file.reset(new (std::nothrow) PropertiesFile(kCodePageFileURL));
    file = shared.file.get();
  }
  if (!file) {
    result.assign(kFallback);
    return STATUS_FAILURE;
  }
  // The file stays open while this object counts among its users.
  Result r = file->Lookup(key, result);
  if (QV_SUCCEEDED(r)) return STATUS_OK;
  result.assign(kFallback);
  return r;
}

Result PlatformCharsetService::GetLocaleCharset(const Unichar* locale, Unichar** result) {
  if (!result) return STATUS_NULL_POINTER;
  *result = nullptr;
  auto empty = [&](Result failure) {
    *result = QV_ToNewUnicode(std::u16string_view());
    return *result ? failure : STATUS_OUT_OF_MEMORY;
  };
  Result r;
  QvPtr<qvIWin32Locale> locales = QvCreateInstance<qvIWin32Locale>(QV_WIN32LOCALE_CONTRACTID, &r);
  if (QV_FAILED(r) || !locales) return empty(QV_FAILED(r) ? r : STATUS_FAILURE);
  uint32_t lcid = 0;
  r = locales->GetPlatformLocale(locale, &lcid);
  if (QV_FAILED(r)) return empty(r);
  char codePage[6] = {};
  if (QV_GetLocaleInfoA(lcid, QV_LOCALE_IDEFAULTANSICODEPAGE, codePage, sizeof codePage) == 0)
    return empty(STATUS_FAILURE);
  qvString key = u"acp.";
  for (const char* c = codePage; *c; ++c) key += static_cast<Unichar>(static_cast<unsigned char>(*c));
  qvString charset;
  Result rv = CharsetForKey(key, charset);
  *result = QV_ToNewUnicode(std::u16string_view(charset));
  if (!*result) return STATUS_OUT_OF_MEMORY;
  return rv;
}

Result CreatePlatformCharsetService(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponentWithInit<PlatformCharsetService>([](PlatformCharsetService& s) { return s.Initialize(); },
                                                         outer, iid, result);
}

}  // namespace kelvo
