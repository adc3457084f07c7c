/*
 * Describes the built-in services as one constant module: a table ties each class ID and contract
 * ID to its constructor, and a module record points at that table. Everything is static, so the
 * reference BuiltinModuleInfo returns stays valid for the life of the program.
 */
#include "corvo/builtin_services.h"

#include "host/qv_array.h"
#include "host/qv_case_conversion.h"
#include "host/qv_category_manager.h"
#include "host/qv_observer.h"
#include "host/qv_preferences.h"
#include "host/qv_string_bundle.h"
#include "host/qv_supports_string.h"
#include "host/qv_win32_locale.h"

namespace corvo {
namespace {

// Fills in the four fields these components use and leaves the optional rest null or zero.
constexpr qvModuleComponentInfo Component(const char* description, const QvID& cid, const char* contractID,
                                          qvConstructorProc constructor) {
  return {description, cid, contractID, constructor, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0};
}

// A new built-in service needs a row here and its constructor declared in the header; the entry
// count below follows from the array's size.
const qvModuleComponentInfo kComponents[] = {
    Component("Category Manager", QV_CATEGORYMANAGER_CID, QV_CATEGORYMANAGER_CONTRACTID, CreateCategoryManager),
    Component("Observer Service", QV_OBSERVERSERVICE_CID, QV_OBSERVERSERVICE_CONTRACTID, CreateObserverService),
    Component("Preferences", QV_PREFERENCES_CID, QV_PREFERENCES_CONTRACTID, CreatePreferences),
    Component("String Bundle Service", QV_STRINGBUNDLESERVICE_CID, QV_STRINGBUNDLESERVICE_CONTRACTID,
              CreateStringBundleService),
    Component("Case Conversion", QV_CASECONVERSION_CID, QV_CASECONVERSION_CONTRACTID, CreateCaseConversion),
    Component("Array", QV_ARRAY_CID, QV_ARRAY_CONTRACTID, CreateArray),
    Component("String Object", QV_SUPPORTSCSTRING_CID, QV_SUPPORTSCSTRING_CONTRACTID, CreateSupportsCString),
    Component("Windows Locale", QV_WIN32LOCALE_CID, QV_WIN32LOCALE_CONTRACTID, CreateWin32Locale),
};

const qvModuleInfo kModule = {0x00010000, "corvoBuiltins", kComponents,
                              sizeof(kComponents) / sizeof(kComponents[0]), nullptr, nullptr};

}  // namespace

const qvModuleInfo& BuiltinModuleInfo() { return kModule; }

}  // namespace corvo
