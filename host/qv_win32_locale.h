// The Windows locale service: a locale name to its Windows locale ID
// (LCID). Created through the component manager by contract ID; each call
// to create it gives a new object.
//
// Names are taken in BCP 47 form ("ja-JP", "zh-Hant-TW", "sr-Latn") or in
// POSIX form ("ja_JP.UTF-8", "de_DE@euro"), case ignored; a name without a
// region gives the language's default locale.
#pragma once
#include <cstdint>

#include "host/qv_module.h"
#include "host/qv_supports.h"
#include "host/qv_unichar.h"

inline constexpr QvID QV_IWIN32LOCALE_IID = QvMakeID("{e7c3a1f2-6b48-4d95-8c0e-3f52a9d7b164}");
inline constexpr QvID QV_WIN32LOCALE_CID = QvMakeID("{4a9e2c67-d031-4f8b-a5e2-91c6b7f03d28}");
#define QV_WIN32LOCALE_CONTRACTID QV_CONTRACT_PREFIX "/locale/win32-locale;1"

class qvIWin32Locale : public qvISupports {
 public:
  static constexpr QvID IID = QV_IWIN32LOCALE_IID;
  // The LCID of the zero-terminated locale name. STATUS_INVALID_ARG (and
  // *lcid 0) for a name that is no known locale.
  virtual Result GetPlatformLocale(const Unichar* locale, uint32_t* lcid) = 0;

 protected:
  ~qvIWin32Locale() = default;
};
