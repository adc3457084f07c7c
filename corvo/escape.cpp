/*
 * Percent-escapes text and undoes it. Escaping makes two passes over the input, one to size the
 * buffer and one to fill it, and both must classify each byte the same way. Decoding runs through
 * one in-place routine, which the C-style functions use to take any byte and the URL function uses
 * with a filter built from its flags.
 */
#include <cstring>
#include <string>

#include "host/qv_escape.h"
#include "host/qv_memory.h"

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool Unreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// strchr also finds the terminating zero, so without the first test a zero byte would count as a
// path character.
bool PathChar(unsigned char c) { return c && std::strchr("!$&'()*+,;=:@/", c); }

bool LeftAlone(unsigned char c, int32_t mask) {
  if (Unreserved(c)) return true;
  return (mask & QV_ESCAPE_PATH) && PathChar(c);
}

int Hex(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes in place the escapes `allow` accepts; returns the new length.
template <class Allow>
size_t UnescapeInPlace(char* s, size_t n, Allow allow, bool* changed) {
  // The write index never passes the read index, because an escape shrinks from three characters
  // to one; this makes decoding in place possible.
  size_t w = 0;
  for (size_t r = 0; r < n; ++r) {
    int hi = (s[r] == '%' && r + 1 < n) ? Hex(static_cast<unsigned char>(s[r + 1])) : -1;
    int lo = (hi >= 0 && r + 2 < n) ? Hex(static_cast<unsigned char>(s[r + 2])) : -1;
    if (hi >= 0 && lo >= 0) {
      unsigned char b = static_cast<unsigned char>((hi << 4) | lo);
      if (allow(b)) {
        s[w++] = static_cast<char>(b);
        // Together with the loop's own step this passes the whole escape. Decoded output is not
        // scanned again, so "%2541" becomes "%41" and not "A".
        r += 2;
        if (changed) *changed = true;
        continue;
      }
    }
    s[w++] = s[r];
  }
  return w;
}

}  // namespace

QV_EXPORT char* qvEscapeCount(const char* text, size_t length, int32_t mask, size_t* resultLength) {
  if (resultLength) *resultLength = 0;
  if (!text) return nullptr;
  // A mask that names no mode is treated as component escaping.
  if (!(mask & (QV_ESCAPE_FORM | QV_ESCAPE_COMPONENT | QV_ESCAPE_PATH))) mask = QV_ESCAPE_COMPONENT;
  size_t outLen = 0;
  for (size_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // Must agree with the branches of the writing loop. "a b" needs 3 characters in form mode
    // ("a+b") and 5 in component mode ("a%20b").
    outLen += (LeftAlone(c, mask) || (c == ' ' && (mask & QV_ESCAPE_FORM))) ? 1 : 3;
  }
  if (outLen < length) return nullptr;  // overflow
  auto* out = static_cast<char*>(qvMemory::Alloc(outLen + 1));
  if (!out) return nullptr;
  char* p = out;
  for (size_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (LeftAlone(c, mask)) {
      *p++ = static_cast<char>(c);
    } else if (c == ' ' && (mask & QV_ESCAPE_FORM)) {
      *p++ = '+';
    } else {
      *p++ = '%';
      *p++ = kHex[c >> 4];
      *p++ = kHex[c & 15];
    }
  }
  *p = 0;
  if (resultLength) *resultLength = outLen;
  return out;
}

QV_EXPORT char* qvEscape(const char* text, int32_t mask) {
  if (!text) return nullptr;
  return qvEscapeCount(text, std::strlen(text), mask, nullptr);
}

// The count matters because "%00" decodes to a zero byte, after which strlen would report less
// than was decoded.
QV_EXPORT int32_t qvUnescapeCount(char* text) {
  if (!text) return 0;
  size_t n = UnescapeInPlace(text, std::strlen(text), [](unsigned char) { return true; }, nullptr);
  text[n] = 0;
  return static_cast<int32_t>(n);
}

QV_EXPORT char* qvUnescape(char* text) {
  qvUnescapeCount(text);
  return text;
}

// A negative length means the text is zero-terminated. When nothing was decoded, `result` is left
// untouched unless the always-copy flag is set, so callers must look at the return value.
QV_EXPORT bool QV_UnescapeURL(const char* text, int32_t length, uint32_t flags, qvCString& result) {
  if (!text) return false;
  size_t n = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
  std::string copy(text, n);
  const bool onlyAscii = flags & QV_UNESCAPE_ONLY_ASCII;
  const bool onlyNonAscii = flags & QV_UNESCAPE_ONLY_NON_ASCII;
  const bool skipControl = flags & QV_UNESCAPE_SKIP_CONTROL;
  bool changed = false;
  size_t w = UnescapeInPlace(
      copy.data(), n,
      [=](unsigned char b) {
        if (onlyAscii && b >= 0x80) return false;
        if (onlyNonAscii && b < 0x80) return false;
        if (skipControl && (b < 0x20 || b == 0x7F)) return false;
        return true;
      },
      &changed);
  copy.resize(w);
  if (changed || (flags & QV_UNESCAPE_ALWAYS_COPY)) result = std::move(copy);
  return changed;
}
