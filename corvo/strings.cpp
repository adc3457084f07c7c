/*
 * Converts between UTF-8, UTF-16 and ASCII, makes null-terminated copies and compares strings. The
 * Copy functions replace the contents of a caller's string, while the ToNew functions return
 * memory from qvMemory::Alloc that passes to the caller, or null when that allocation fails.
 * Ill-formed input does not make a conversion fail: the UTF converters put U+FFFD in its place.
 * The QV_CompareStrings functions look at the shared length first, and the lengths decide only on
 * a tie.
 */
#include <cstring>

#include "host/qv_memory.h"
#include "host/qv_strings.h"

namespace {

// The caller passes a valid code point; surrogates and values past U+10FFFF are not checked here.
void AppendUTF8(char32_t c, qvCString& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendUTF16(char32_t c, qvString& out) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    // U+1F600 leaves 0xF600 here; its top ten bits 0x3D give 0xD83D and its low ten 0x200 give
    // 0xDE00.
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 | (c >> 10));
    out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
  }
}

unsigned char LowerByte(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

}  // namespace

QV_EXPORT size_t QV_StringLength(const Unichar* text) {
  if (!text) return 0;
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

QV_EXPORT void QV_CopyUTF16toUTF8(std::u16string_view text, qvCString& result) {
  // text must not view result, which is cleared before text is read.
  result.clear();
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // A high surrogate counts only with a low one right after it: D83D DE00 gives 0x10000 + (0x3D
    // << 10) + 0x200 = U+1F600. The extra ++i steps over the second unit.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUTF8(c, result);
  }
}

QV_EXPORT void QV_CopyUTF8toUTF16(std::string_view text, qvString& result) {
  result.clear();
  result.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    unsigned char b = s[i];
    if (b < 0x80) {
      result += static_cast<char16_t>(b);
      ++i;
      continue;
    }
    // Length and the allowed range of the second byte, which is where the
    // overlong forms, surrogates and values past U+10FFFF are excluded.
    size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    char32_t c = 0;
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2, c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3, c = b & 0x0F;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4, c = b & 0x07;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    }
    // No length means a stray continuation byte, 0xC0, 0xC1 or a byte above 0xF4; that byte alone
    // is replaced.
    if (!len) {
      result += u'\uFFFD';
      ++i;
      continue;
    }
    size_t j = 1;
    // C3 A9 starts with c = 3 and ends with (3 << 6) | 0x29 = U+00E9. The loop also stops at the
    // end of the input, so a cut-off sequence takes the error path below.
    for (; j < len && i + j < n; ++j) {
      unsigned char t = s[i + j];
      if (j == 1 ? (t < lo || t > hi) : (t < 0x80 || t > 0xBF)) break;
      c = (c << 6) | (t & 0x3F);
    }
    if (j < len) {
      // The bytes read so far form one maximal ill-formed subsequence.
      result += u'\uFFFD';
      // j is at least 1, so the scan moves on, and the byte that broke the sequence is read again
      // as a new start: E2 82 41 gives U+FFFD and then A.
      i += j;
      continue;
    }
    AppendUTF16(c, result);
    i += len;
  }
}

QV_EXPORT void QV_CopyASCIItoUTF16(std::string_view text, qvString& result) {
  result.resize(text.size());
  // The cast stops sign extension where char is signed: byte 0xE9 becomes U+00E9, not U+FFE9.
  for (size_t i = 0; i < text.size(); ++i) result[i] = static_cast<unsigned char>(text[i]);
}

QV_EXPORT void QV_LossyCopyUTF16toASCII(std::u16string_view text, qvCString& result) {
  result.resize(text.size());
  for (size_t i = 0; i < text.size(); ++i) result[i] = text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
}

QV_EXPORT bool QV_IsASCII(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

QV_EXPORT bool QV_IsASCII(std::u16string_view text) {
  for (char16_t c : text)
    if (c >= 0x80) return false;
  return true;
}

QV_EXPORT Unichar* QV_ToNewUnicode(std::u16string_view text) {
  auto* out = static_cast<Unichar*>(qvMemory::Alloc((text.size() + 1) * sizeof(Unichar)));
  if (!out) return nullptr;
  // An empty view may hold a null pointer, which memcpy must not be given.
  if (!text.empty()) std::memcpy(out, text.data(), text.size() * sizeof(Unichar));
  out[text.size()] = 0;
  return out;
}

QV_EXPORT Unichar* QV_ToNewUnicode(std::string_view text) {
  auto* out = static_cast<Unichar*>(qvMemory::Alloc((text.size() + 1) * sizeof(Unichar)));
  if (!out) return nullptr;
  for (size_t i = 0; i < text.size(); ++i) out[i] = static_cast<unsigned char>(text[i]);
  out[text.size()] = 0;
  return out;
}

QV_EXPORT char* QV_ToNewCString(std::string_view text) {
  auto* out = static_cast<char*>(qvMemory::Alloc(text.size() + 1));
  if (!out) return nullptr;
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  out[text.size()] = 0;
  return out;
}

QV_EXPORT char* QV_ToNewUTF8String(std::u16string_view text) {
  qvCString utf8;
  QV_CopyUTF16toUTF8(text, utf8);
  return QV_ToNewCString(utf8);
}

QV_EXPORT Unichar QV_ToLowerASCII(Unichar c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

QV_EXPORT int32_t QV_CompareStrings(std::string_view a, std::string_view b, bool ignoreASCIICase) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    // Folding goes to lower case, which decides where the characters between Z and a sort: '_'
    // (0x5F) comes before 'A' when case is ignored and after it otherwise.
    if (ignoreASCIICase) x = LowerByte(x), y = LowerByte(y);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

QV_EXPORT int32_t QV_CompareStrings(std::u16string_view a, std::u16string_view b, bool ignoreASCIICase) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    Unichar x = a[i], y = b[i];
    if (ignoreASCIICase) x = QV_ToLowerASCII(x), y = QV_ToLowerASCII(y);
    // Order is by code unit, so a surrogate pair sorts before U+E000 to U+FFFF.
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

int32_t qvDefaultStringComparator::CompareChar(Unichar a, Unichar b) const { return a == b ? 0 : a < b ? -1 : 1; }

int32_t qvDefaultStringComparator::Compare(const Unichar* a, const Unichar* b, uint32_t length) const {
  for (uint32_t i = 0; i < length; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

QV_EXPORT int32_t QV_CompareStrings(std::u16string_view a, std::u16string_view b,
                                    const qvStringComparator& comparator) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  // The comparator sees only the shared length, zero included; it is never asked about the longer
  // tail.
  int32_t r = comparator.Compare(a.data(), b.data(), static_cast<uint32_t>(n));
  if (r) return r;
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}
