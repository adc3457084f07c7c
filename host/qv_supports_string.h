// A narrow text carried as an object, as category enumeration hands out
// its entry names.
#pragma once
#include "host/qv_export.h"
#include "host/qv_module.h"
#include "host/qv_strings.h"
#include "host/qv_supports.h"

inline constexpr QvID QV_ISUPPORTSCSTRING_IID = QvMakeID("{8e4b1d07-5a3c-4f62-a9d8-2c6e0b7f3154}");
inline constexpr QvID QV_SUPPORTSCSTRING_CID = QvMakeID("{c27a9e40-1f5b-4d83-96ea-7b30c8d2e561}");
#define QV_SUPPORTSCSTRING_CONTRACTID QV_CONTRACT_PREFIX "/supports-cstring;1"

class qvISupportsCString : public qvISupports {
 public:
  static constexpr QvID IID = QV_ISUPPORTSCSTRING_IID;
  virtual Result GetData(qvCString& result) = 0;
  virtual Result SetData(const char* data, size_t length) = 0;
  // The text as a new zero-terminated copy from the host allocator.
  virtual Result ToNewCString(char** result) = 0;

 protected:
  ~qvISupportsCString() = default;
};

// A new string object holding `data` (with a reference for the caller).
QV_EXPORT Result QV_NewSupportsCString(const char* data, size_t length, qvISupportsCString** result);
