// What the two UTF-7 configurations share and where they differ: the
// modified base64 alphabet (no padding), the escape character that opens a
// base64 run and the character of value 63.
#pragma once
#include <cstdint>

namespace kelvo {

struct Utf7Variant {
  // Opens a base64 run: "+" in UTF-7, "&" in the IMAP form.
  char escapeChar;
  // The base64 character of value 63: "/" in UTF-7, "," in the IMAP form.
  char lastChar;
  // Whether the encoder writes printable ASCII other than the escape
  // character as it stands (the IMAP form) or only the UTF-7 direct set.
  bool allPrintableDirect;
};

inline constexpr Utf7Variant kUtf7 = {'+', '/', false};
inline constexpr Utf7Variant kImapUtf7 = {'&', ',', true};

// The base64 value of byte b, or -1 when it has none.
constexpr int Utf7Base64Value(uint8_t b, char lastChar) {
  if (b >= 'A' && b <= 'Z') return b - 'A';
  if (b >= 'a' && b <= 'z') return b - 'a' + 26;
  if (b >= '0' && b <= '9') return b - '0' + 52;
  if (b == '+') return 62;
  if (b == static_cast<uint8_t>(lastChar)) return 63;
  return -1;
}

// The base64 character of the 6-bit value v.
constexpr char Utf7Base64Char(uint32_t v, char lastChar) {
  v &= 63;
  if (v < 26) return static_cast<char>('A' + v);
  if (v < 52) return static_cast<char>('a' + (v - 26));
  if (v < 62) return static_cast<char>('0' + (v - 52));
  return v == 62 ? '+' : lastChar;
}

}  // namespace kelvo
