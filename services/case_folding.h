// Case folding of charset names and property keys through the host's
// case-conversion service, with plain fallbacks when the service cannot be
// had. The service reference is shared by the whole module; it is dropped
// when the framework announces "corvo-shutdown" and obtained again by the
// next call that needs it.
#pragma once
#include <cstdint>

#include "host/qv_strings.h"

namespace kelvo {

// Lower-cases the string in place; unchanged without the case service.
void LowerCaseInPlace(qvString& text);

// Compares `length` units of each run ignoring case: 0 when equal. Without
// the case service the comparison is the host default (case included).
int32_t CompareIgnoringCase(const Unichar* a, const Unichar* b, uint32_t length);

// -1, 0 or 1 by the lowered units. Without the case service, units below
// 0x100 are lowered by the C library's mapping and others kept.
int32_t CompareCharIgnoringCase(Unichar a, Unichar b);

// The host string comparator built on the two functions above.
class IgnoreCaseComparator final : public qvStringComparator {
 public:
  int32_t CompareChar(Unichar a, Unichar b) const override { return CompareCharIgnoringCase(a, b); }
  int32_t Compare(const Unichar* a, const Unichar* b, uint32_t length) const override {
    return CompareIgnoringCase(a, b, length);
  }
};

// Whether the module holds the case service now (for tests of the shutdown
// observer).
bool HoldsCaseService();

}  // namespace kelvo
