// The Windows locale service of the framework: locale names to LCIDs from
// the generated locale table.
#include "corvo/builtin_services.h"
#include "corvo/object.h"
#include "corvo/win32_locale_table.h"
#include "host/qv_strings.h"
#include "host/qv_win32_locale.h"

namespace corvo {
namespace {

class Win32Locale final : public Object<qvIWin32Locale> {
 public:
  Result GetPlatformLocale(const Unichar* locale, uint32_t* lcid) override {
    if (!lcid) return STATUS_NULL_POINTER;
    *lcid = 0;
    if (!locale) return STATUS_NULL_POINTER;
    std::u16string_view name(locale, QV_StringLength(locale));
    // Locale names are ASCII; anything else is no locale.
    if (!QV_IsASCII(name)) return STATUS_INVALID_ARG;
    qvCString narrow;
    QV_LossyCopyUTF16toASCII(name, narrow);
    const Win32LocaleRow* row = FindWin32Locale(narrow);
    if (!row) return STATUS_INVALID_ARG;
    *lcid = row->lcid;
    return STATUS_OK;
  }
};

}  // namespace

Result CreateWin32Locale(qvISupports* outer, const QvID& iid, void** result) {
  return ConstructAndQuery<Win32Locale>(outer, iid, result);
}

}  // namespace corvo
