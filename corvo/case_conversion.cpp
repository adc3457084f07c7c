/*
 * Converts and compares UTF-16 text without regard to case, one 16-bit unit at a time. Lower and
 * Upper do ASCII by arithmetic and look other units up in the sorted pair tables through Map; the
 * service's methods only check pointers and loop over these two. Nothing is stored, so calls need
 * no lock.
 */
#include <algorithm>

#include "corvo/builtin_services.h"
#include "corvo/case_table.h"
#include "corvo/object.h"
#include "host/qv_case_conversion.h"

namespace corvo {
namespace {

// Binary search, which works only while the table stays sorted by from. A unit without a pair
// comes back unchanged.
Unichar Map(const CasePair* pairs, size_t count, Unichar c) {
  const CasePair* end = pairs + count;
  const CasePair* p = std::lower_bound(pairs, end, c, [](const CasePair& e, Unichar v) { return e.from < v; });
  return p != end && p->from == c ? p->to : c;
}

Unichar Lower(Unichar c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
  return Map(kLowerCasePairs, kLowerCasePairsCount, c);
}

Unichar Upper(Unichar c) {
  if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 32 : c;
  return Map(kUpperCasePairs, kUpperCasePairsCount, c);
}

class CaseConversion final : public Object<qvICaseConversion> {
 public:
  // Each unit yields exactly one unit, so out needs room for length units and may be the same
  // buffer as in. Null pointers are accepted when length is zero.
  Result ToLower(const Unichar* in, Unichar* out, uint32_t length) override {
    if (length && (!in || !out)) return STATUS_NULL_POINTER;
    for (uint32_t i = 0; i < length; ++i) out[i] = Lower(in[i]);
    return STATUS_OK;
  }
  Result ToUpper(const Unichar* in, Unichar* out, uint32_t length) override {
    if (length && (!in || !out)) return STATUS_NULL_POINTER;
    for (uint32_t i = 0; i < length; ++i) out[i] = Upper(in[i]);
    return STATUS_OK;
  }
  Result ToLowerChar(Unichar c, Unichar* result) override {
    if (!result) return STATUS_NULL_POINTER;
    *result = Lower(c);
    return STATUS_OK;
  }
  Result ToUpperChar(Unichar c, Unichar* result) override {
    if (!result) return STATUS_NULL_POINTER;
    *result = Upper(c);
    return STATUS_OK;
  }
  Result CaseInsensitiveCompare(const Unichar* a, const Unichar* b, uint32_t length, int32_t* result) override {
    if (!result || (length && (!a || !b))) return STATUS_NULL_POINTER;
    *result = 0;
    for (uint32_t i = 0; i < length; ++i) {
      // Order is decided on the lowercased values: '_' (95) sorts before 'A', which counts as 'a'
      // (97).
      Unichar x = Lower(a[i]), y = Lower(b[i]);
      if (x != y) {
        *result = x < y ? -1 : 1;
        break;
      }
    }
    return STATUS_OK;
  }
};

}  // namespace

Result CreateCaseConversion(qvISupports* outer, const QvID& iid, void** result) {
  return ConstructAndQuery<CaseConversion>(outer, iid, result);
}

}  // namespace corvo
