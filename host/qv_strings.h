// Host strings: wide (UTF-16 Unichar) and narrow (8-bit) texts, and the
// conversions and comparisons every component needs between them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/qv_export.h"
#include "host/qv_unichar.h"

using qvString = std::u16string;
using qvCString = std::string;

// Number of units before the terminating zero (0 for null).
QV_EXPORT size_t QV_StringLength(const Unichar* text);

// UTF-16 to UTF-8. A lone surrogate becomes U+FFFD (EF BF BD), so the result
// is always well-formed UTF-8.
QV_EXPORT void QV_CopyUTF16toUTF8(std::u16string_view text, qvCString& result);
// UTF-8 to UTF-16. Every maximal ill-formed subsequence becomes one U+FFFD
// (the usual Unicode practice), so a caller can detect malformed input by
// converting back and comparing.
QV_EXPORT void QV_CopyUTF8toUTF16(std::string_view text, qvString& result);
// Each byte widened to one unit (Latin-1 reading).
QV_EXPORT void QV_CopyASCIItoUTF16(std::string_view text, qvString& result);
// Units below 0x80 become their byte; every other unit becomes '?'. Keeping
// only the low byte would turn text that is not ASCII into a different
// ASCII text ("ISO-8859-\u0131" into "ISO-8859-1").
QV_EXPORT void QV_LossyCopyUTF16toASCII(std::u16string_view text, qvCString& result);

QV_EXPORT bool QV_IsASCII(std::string_view text);
QV_EXPORT bool QV_IsASCII(std::u16string_view text);

// New zero-terminated copies from the host allocator (qvMemory::Free them);
// null when out of memory.
QV_EXPORT Unichar* QV_ToNewUnicode(std::u16string_view text);
// Each byte widened to one unit.
QV_EXPORT Unichar* QV_ToNewUnicode(std::string_view text);
QV_EXPORT char* QV_ToNewCString(std::string_view text);
QV_EXPORT char* QV_ToNewUTF8String(std::u16string_view text);

// Three-way comparisons (negative, 0, positive) by unsigned unit or byte;
// a proper prefix sorts first. The ignoring-case forms fold only A-Z.
QV_EXPORT int32_t QV_CompareStrings(std::string_view a, std::string_view b, bool ignoreASCIICase);
QV_EXPORT int32_t QV_CompareStrings(std::u16string_view a, std::u16string_view b, bool ignoreASCIICase);
QV_EXPORT Unichar QV_ToLowerASCII(Unichar c);

// A comparator callers pass to string comparisons to choose what "equal"
// means (for example a case-blind one built on the case-conversion service).
class qvStringComparator {
 public:
  // -1, 0 or 1.
  virtual int32_t CompareChar(Unichar a, Unichar b) const = 0;
  // Compares `length` units of each run; 0 when equal.
  virtual int32_t Compare(const Unichar* a, const Unichar* b, uint32_t length) const = 0;

 protected:
  ~qvStringComparator() = default;
};

// Unit-by-unit comparison, case included.
class QV_EXPORT qvDefaultStringComparator final : public qvStringComparator {
 public:
  int32_t CompareChar(Unichar a, Unichar b) const override;
  int32_t Compare(const Unichar* a, const Unichar* b, uint32_t length) const override;
};

// Compares the common length with `comparator`, then the lengths.
QV_EXPORT int32_t QV_CompareStrings(std::u16string_view a, std::u16string_view b,
                                    const qvStringComparator& comparator);
