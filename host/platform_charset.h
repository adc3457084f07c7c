// The platform charset: the charset of the system's ANSI code page, and of
// a locale's default ANSI code page.
#pragma once
#include <cstdint>

#include "host/qv_module.h"
#include "host/qv_strings.h"
#include "host/qv_supports.h"

namespace kelvo {

inline constexpr QvID PLATFORM_CHARSET_IID = QvMakeID("{84B0F181-C6C7-11D2-B3B0-00805F8A6670}");
inline constexpr QvID PLATFORM_CHARSET_CID = QvMakeID("{84b0f182-c6c7-11d2-b3b0-00805f8a6670}");
#define PLATFORM_CHARSET_CONTRACTID QV_CONTRACT_PREFIX "/intl/platformcharset;1"

class PlatformCharset : public qvISupports {
 public:
  static constexpr QvID IID = PLATFORM_CHARSET_IID;
  // The charset of the system's ANSI code page, whatever the selector.
  virtual Result GetSystemCharset(int32_t selector, qvString& result) = 0;
  // The charset of the locale's default ANSI code page as a new
  // zero-terminated text (the caller frees it with the host allocator); set
  // on every path, empty when no code page was found. Code pages without a
  // charset give "windows-1252" together with the lookup's failure.
  virtual Result GetLocaleCharset(const Unichar* locale, Unichar** result) = 0;

 protected:
  ~PlatformCharset() = default;
};

}  // namespace kelvo
