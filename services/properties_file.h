// PropertiesFile: a read-only key/value file (the host's .properties
// format), read through the host's string bundle service.
//
// All files share one reference to the bundle service, held while at least
// one PropertiesFile holds it.
#pragma once
#include "host/qv_ptr.h"
#include "host/qv_string_bundle.h"
#include "host/qv_strings.h"

namespace kelvo {

// The library's property files, as data/res holds them
// (tools/aliases/build_property_files.py writes them).
#define KELVO_RES_URL(file) "resource:/res/" file
inline constexpr char kAliasFileURL[] = KELVO_RES_URL("charsetalias.properties");
inline constexpr char kCodePageFileURL[] = KELVO_RES_URL("wincharset.properties");
inline constexpr char kTitlesURL[] = KELVO_RES_URL("charsetTitles.properties");
inline constexpr char kDataURL[] = KELVO_RES_URL("charsetData.properties");
#undef KELVO_RES_URL

class PropertiesFile {
 public:
  // Opens the bundle of `url`. Without the bundle service, or when the file
  // cannot be opened, the object exists but is not loaded and every lookup
  // fails.
  explicit PropertiesFile(const char* url);
  virtual ~PropertiesFile();
  PropertiesFile(const PropertiesFile&) = delete;
  PropertiesFile& operator=(const PropertiesFile&) = delete;

  // STATUS_OK; *result tells whether the bundle is open.
  virtual Result IsLoaded(bool* result);
  // The value stored under `key`. Not loaded: STATUS_FAILURE. A missing key
  // gives the bundle's failure and leaves `value` as it was.
  virtual Result Lookup(const qvString& key, qvString& value);

 private:
  bool holdsService = false;
  QvPtr<qvIStringBundle> bundle;
};

// How many PropertiesFile objects hold the shared bundle service now.
int32_t PropertiesFileServiceUsers();

}  // namespace kelvo
