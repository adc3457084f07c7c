// The code-page calls: the system's ANSI code page from the host's setting
// or the process locale, and a locale's default ANSI code page.
#include <atomic>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "corvo/win32_locale_table.h"
#include "host/qv_code_page.h"
#include "host/qv_memory.h"
#include "host/qv_module.h"
#include "host/qv_preferences.h"

namespace {

// What a system without any setting uses (US English).
constexpr uint32_t kDefaultCodePage = 1252;

std::atomic<uint32_t> gSetCodePage{0};

bool ParseCodePage(std::string_view text, uint32_t& out) {
  uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value == 0 || value > 0xFFFF) return false;
  out = value;
  return true;
}

bool PreferredCodePage(uint32_t& out) {
  QvPtr<qvIPreferences> prefs = QvGetService<qvIPreferences>(QV_PREFERENCES_CONTRACTID);
  if (!prefs) return false;
  char* value = nullptr;
  bool found = QV_SUCCEEDED(prefs->GetCharPref(QV_SYSTEM_ANSI_CODE_PAGE_PREF, &value)) && value &&
               ParseCodePage(value, out);
  qvMemory::Free(value);
  return found;
}

// The code page of a locale name, when it names a locale that has one.
bool LocaleCodePage(const char* name, uint32_t& out) {
  if (!name || !*name) return false;
  const corvo::Win32LocaleRow* row = corvo::FindWin32Locale(name);
  if (!row || row->ansiCodePage == 0) return false;
  out = row->ansiCodePage;
  return true;
}

bool ProcessLocaleCodePage(uint32_t& out) {
  // The locale the program chose, unless it kept the portable "C" one;
  // then the environment in POSIX order of precedence.
  const char* chosen = std::setlocale(LC_CTYPE, nullptr);
  if (chosen && std::strcmp(chosen, "C") != 0 && std::strcmp(chosen, "POSIX") != 0 &&
      LocaleCodePage(chosen, out))
    return true;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return LocaleCodePage(value, out);
  }
  return false;
}

}  // namespace

extern "C" QV_EXPORT uint32_t QV_GetACP() {
  uint32_t cp = gSetCodePage.load(std::memory_order_relaxed);
  if (cp) return cp;
  if (PreferredCodePage(cp) || ProcessLocaleCodePage(cp)) return cp;
  return kDefaultCodePage;
}

extern "C" QV_EXPORT void QV_SetSystemAnsiCodePage(uint32_t codePage) {
  gSetCodePage.store(codePage & 0xFFFF, std::memory_order_relaxed);
}

extern "C" QV_EXPORT int32_t QV_GetLocaleInfoA(uint32_t lcid, uint32_t type, char* data, int32_t size) {
  if (type != QV_LOCALE_IDEFAULTANSICODEPAGE || !data || size <= 0) return 0;
  const corvo::Win32LocaleRow* row = corvo::FindWin32Locale(lcid);
  if (!row) return 0;
  char text[16];
  auto [end, ec] = std::to_chars(text, text + sizeof text, row->ansiCodePage);
  if (ec != std::errc()) return 0;
  int32_t length = static_cast<int32_t>(end - text);
  if (length + 1 > size) return 0;
  std::memcpy(data, text, static_cast<size_t>(length));
  data[length] = '\0';
  return length + 1;
}
