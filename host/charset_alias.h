// The charset alias service: any name of a charset to its preferred name.
#pragma once
#include <cstdint>

#include "host/qv_module.h"
#include "host/qv_strings.h"
#include "host/qv_supports.h"

namespace kelvo {

inline constexpr QvID CHARSET_ALIAS_IID = QvMakeID("{CCD4D374-CCDC-11D2-B3B1-00805F8A6670}");
inline constexpr QvID CHARSET_ALIAS_CID = QvMakeID("{98d41c21-ccf3-11d2-b3b1-00805f8a6670}");
#define CHARSET_ALIAS_CONTRACTID QV_CONTRACT_PREFIX "/intl/charsetalias;1"

class CharsetAlias : public qvISupports {
 public:
  static constexpr QvID IID = CHARSET_ALIAS_IID;
  // Reserved slots; this service answers STATUS_NOT_IMPLEMENTED.
  virtual Result NotImplementedA(const qvString& a, qvString& b, bool* c) = 0;
  virtual Result NotImplementedB(const qvString& a, qvString& b) = 0;
  // The preferred name of `alias` (looked up lower-cased). An empty alias
  // gives STATUS_NULL_POINTER and leaves `preferred` alone; every other
  // failure leaves it empty.
  virtual Result ResolveAlias(const qvString& alias, qvString& preferred) = 0;
  virtual Result NotImplementedC(const qvString& a, const qvString& b, qvString& c) = 0;
  virtual Result NotImplementedD(const qvString& a, const qvString& b, qvString& c) = 0;
  // Whether the two names denote one charset.
  virtual Result IsSameCharset(const qvString& a, const qvString& b, bool* result) = 0;

 protected:
  ~CharsetAlias() = default;
};

}  // namespace kelvo
