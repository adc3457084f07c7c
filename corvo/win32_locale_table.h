// The Windows locales the stand-in locale calls know: the generated table
// and the lookup of a locale name in it.
#pragma once
#include <cstdint>
#include <string_view>

namespace corvo {

struct Win32LocaleRow {
  const char* language;  // lower case
  const char* script;    // title case, or empty
  const char* region;    // upper case, or empty
  uint32_t lcid;
  uint32_t ansiCodePage;  // 0: the locale has none (Unicode only)
};

// The row of a BCP 47 or POSIX locale name; null when none matches.
const Win32LocaleRow* FindWin32Locale(std::string_view name);
// The row of an LCID; null when unknown.
const Win32LocaleRow* FindWin32Locale(uint32_t lcid);

}  // namespace corvo
