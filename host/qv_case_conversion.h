// Case conversion of UTF-16 text by the Unicode simple (one-to-one) case
// mappings, one unit at a time: a unit keeps its place, so text can be
// converted in place, and surrogates (supplementary characters) are left as
// they are.
#pragma once
#include <cstdint>

#include "host/qv_module.h"
#include "host/qv_supports.h"
#include "host/qv_unichar.h"

inline constexpr QvID QV_ICASECONVERSION_IID = QvMakeID("{5a81c0e7-3b94-4d2f-a6e8-c1f27d50b934}");
inline constexpr QvID QV_CASECONVERSION_CID = QvMakeID("{d4096b2a-e85f-4317-9c0d-7ba6e31f4c85}");
#define QV_CASECONVERSION_CONTRACTID QV_CONTRACT_PREFIX "/intl/unicharutil;1"

class qvICaseConversion : public qvISupports {
 public:
  static constexpr QvID IID = QV_ICASECONVERSION_IID;
  // Writes `length` converted units of `in` to `out`; `in` may equal `out`.
  virtual Result ToLower(const Unichar* in, Unichar* out, uint32_t length) = 0;
  virtual Result ToUpper(const Unichar* in, Unichar* out, uint32_t length) = 0;
  virtual Result ToLowerChar(Unichar c, Unichar* result) = 0;
  virtual Result ToUpperChar(Unichar c, Unichar* result) = 0;
  // Compares `length` units of each run after lower-casing both: -1, 0 or 1
  // by the lowered units' unsigned values.
  virtual Result CaseInsensitiveCompare(const Unichar* a, const Unichar* b, uint32_t length, int32_t* result) = 0;

 protected:
  ~qvICaseConversion() = default;
};
