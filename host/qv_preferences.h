// Preferences: named string values the host sets ("intl.jis0208.map") and
// components read. Values are 8-bit (UTF-8) texts; nothing is stored on disk.
#pragma once
#include "host/qv_module.h"
#include "host/qv_supports.h"

inline constexpr QvID QV_IPREFERENCES_IID = QvMakeID("{7c3a9f15-d2e8-4b60-8a1c-5e0f4d9b2a67}");
inline constexpr QvID QV_PREFERENCES_CID = QvMakeID("{2e8b5c4d-93f1-4a07-b6d2-0f1a7e3c9b58}");
#define QV_PREFERENCES_CONTRACTID QV_CONTRACT_PREFIX "/preferences;1"

class qvIPreferences : public qvISupports {
 public:
  static constexpr QvID IID = QV_IPREFERENCES_IID;
  // The value as a new text from the host allocator; STATUS_FAILURE (and
  // null) when the preference has no value.
  virtual Result GetCharPref(const char* name, char** value) = 0;
  virtual Result SetCharPref(const char* name, const char* value) = 0;
  // Removes the value; clearing an unset preference succeeds.
  virtual Result ClearUserPref(const char* name) = 0;
  virtual Result PrefHasUserValue(const char* name, bool* result) = 0;

 protected:
  ~qvIPreferences() = default;
};
