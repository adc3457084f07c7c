// 16-byte interface and class identifiers, written in the usual brace form
// {xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}.
#pragma once
#include <cstdint>
#include <string_view>

// Holds a 16-byte identifier as one 32-bit, two 16-bit and eight single-byte fields, and builds it
// from text. QvMakeID runs QvParseID at compile time; QvParseID checks length and dashes, then
// reads each digit group through ParseHex, which gets digit values from HexDigit. Equality
// compares the parsed fields, so IDs written in different letter case are equal.
struct QvID {
  uint32_t m0;
  uint16_t m1;
  uint16_t m2;
  uint8_t m3[8];

  friend constexpr bool operator==(const QvID& a, const QvID& b) {
    if (a.m0 != b.m0 || a.m1 != b.m1 || a.m2 != b.m2) return false;
    for (int i = 0; i < 8; ++i)
      if (a.m3[i] != b.m3[i]) return false;
    return true;
  }
  friend constexpr bool operator!=(const QvID& a, const QvID& b) { return !(a == b); }
};

namespace qv_detail {
constexpr int HexDigit(char c) {
  return c >= '0' && c <= '9'   ? c - '0'
         : c >= 'a' && c <= 'f' ? c - 'a' + 10
         : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                : -1;
}
// The caller must keep pos + digits within `s`, and digits at most 8, which fills the 32 bits of
// `v` exactly.
constexpr bool ParseHex(std::string_view s, size_t pos, size_t digits, uint32_t& out) {
  uint32_t v = 0;
  for (size_t i = 0; i < digits; ++i) {
    int d = HexDigit(s[pos + i]);
    if (d < 0) return false;
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  out = v;
  return true;
}
}  // namespace qv_detail

// Parses "{00000000-0000-0000-c000-000000000046}" (braces optional). Returns
// false and leaves `out` untouched on any malformed text.
constexpr bool QvParseID(std::string_view text, QvID& out) {
  if (text.size() == 38) {
    if (text.front() != '{' || text.back() != '}') return false;
    text = text.substr(1, 36);
  }
  if (text.size() != 36) return false;
  if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') return false;
  QvID id{};
  uint32_t v = 0;
  if (!qv_detail::ParseHex(text, 0, 8, v)) return false;
  id.m0 = v;
  if (!qv_detail::ParseHex(text, 9, 4, v)) return false;
  id.m1 = static_cast<uint16_t>(v);
  if (!qv_detail::ParseHex(text, 14, 4, v)) return false;
  id.m2 = static_cast<uint16_t>(v);
  // Two digits per byte: the first two bytes sit at 19 and 21, then the dash at 23 is skipped and
  // six more follow from 24.
  const size_t bytePos[8] = {19, 21, 24, 26, 28, 30, 32, 34};
  for (int i = 0; i < 8; ++i) {
    if (!qv_detail::ParseHex(text, bytePos[i], 2, v)) return false;
    id.m3[i] = static_cast<uint8_t>(v);
  }
  // The only write to `out`, which is why a failed parse leaves it alone.
  out = id;
  return true;
}

// Compile-time ID from its brace form; a malformed literal fails to compile.
consteval QvID QvMakeID(std::string_view text) {
  QvID id{};
  if (!QvParseID(text, id)) throw "malformed ID literal";
  return id;
}
