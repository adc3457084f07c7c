/*
 * Turns one string preference into a pointer to one of three shared table sets, reading the
 * preference afresh on each call and keeping nothing between calls.
 */
#include "converters/eastasian/jis_table_selection.h"

#include <string_view>

#include "host/qv_memory.h"
#include "host/qv_module.h"
#include "host/qv_preferences.h"
#include "host/qv_ptr.h"
#include "host/qv_strings.h"
#include "tables/eastasian/jis_mapping_table.h"

namespace kelvo {
namespace {

constexpr char kJisMapPreference[] = "intl.jis0208.map";

}  // namespace

const JisTableSet* SelectJisTableSet() {
  QvPtr<qvIPreferences> prefs = QvGetService<qvIPreferences>(QV_PREFERENCES_CONTRACTID);
  if (!prefs) return &kJisDefaultTableSet;
  char* value = nullptr;
  if (QV_FAILED(prefs->GetCharPref(kJisMapPreference, &value)) || !value) {
    qvMemory::Free(value);
    return &kJisDefaultTableSet;
  }
  // Stays the answer when neither name matches, so an unknown value such as "cp949" gives the
  // default set.
  const JisTableSet* set = &kJisDefaultTableSet;
  if (QV_CompareStrings(std::string_view(value), "cp932", true) == 0)
    set = &kJisCp932TableSet;
  else if (QV_CompareStrings(std::string_view(value), "ibm943", true) == 0)
    set = &kJisIbm943TableSet;
  // Freed only after both comparisons, whose string views borrow this buffer; the returned set
  // does not point into it.
  qvMemory::Free(value);
  return set;
}

}  // namespace kelvo
