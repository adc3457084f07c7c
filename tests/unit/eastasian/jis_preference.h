// Sets "intl.jis0208.map" for the life of the object (null clears it) and
// clears it again after, so no test leaks its reading into the next.
#pragma once
#include <gtest/gtest.h>

#include "host/qv_module.h"
#include "host/qv_preferences.h"
#include "host/qv_ptr.h"

namespace kelvo::test {

class JisPreference {
 public:
  explicit JisPreference(const char* value) { Set(value); }
  ~JisPreference() { Set(nullptr); }
  JisPreference(const JisPreference&) = delete;
  JisPreference& operator=(const JisPreference&) = delete;

  static void Set(const char* value) {
    QvPtr<qvIPreferences> prefs = QvGetService<qvIPreferences>(QV_PREFERENCES_CONTRACTID);
    ASSERT_TRUE(prefs);
    if (value)
      ASSERT_EQ(prefs->SetCharPref("intl.jis0208.map", value), STATUS_OK);
    else
      ASSERT_EQ(prefs->ClearUserPref("intl.jis0208.map"), STATUS_OK);
  }
};

}  // namespace kelvo::test
