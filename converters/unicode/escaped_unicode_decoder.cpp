#include "converters/unicode/escaped_unicode_decoder.h"

#include "support/component_constructor.h"
#include "converters/unicode/length_bound.h"

namespace kelvo {
namespace {

inline int HexValue(uint8_t b) {
  if (b >= '0' && b <= '9') return b - '0';
  if (b >= 'a' && b <= 'f') return b - 'a' + 10;
  if (b >= 'A' && b <= 'F') return b - 'A' + 10;
  return -1;
}

// A byte as a unit of its own: above 0x7F the text is not 7-bit.
inline Unichar PlainUnit(uint8_t b) { return b < 0x80 ? Unichar{b} : Unichar{0xFFFD}; }

}  // namespace

Result EscapedUnicodeDecoder::Convert(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) {
  const auto* s = reinterpret_cast<const uint8_t*>(src);
  const uint8_t* const srcStart = s;
  const uint8_t* const srcEnd = s + *srcLength;
  Unichar* d = dest;
  Unichar* const destEnd = dest + *destLength;
  Result res = STATUS_OK;

  while (pendingCount > 0 && d < destEnd) {
    *d++ = pending[2 - pendingCount];
    --pendingCount;
  }

  while (s < srcEnd) {
    if (d == destEnd) {
      // Partial progress is never reported as success.
      res = STATUS_MORE_OUTPUT;
      break;
    }
    const uint8_t b = *s++;
    Unichar pair[2];
    bool two = false;
    switch (state) {
      case State::kPlain:
        if (b == '\\')
          state = State::kBackslash;
        else
          *d++ = PlainUnit(b);
        break;
      case State::kBackslash:
        if (b == 'u' || b == 'U') {
          value = 0;
          digits = 0;
          state = State::kDigits;
        } else if (b == 'n' || b == 'r' || b == 't') {
          state = State::kPlain;
          pair[0] = '\\';
          pair[1] = b;
          two = true;
        } else {
          // The backslash escapes this byte, so "\\" is one backslash.
          state = State::kPlain;
          *d++ = PlainUnit(b);
        }
        break;
      case State::kDigits: {
        const int digit = HexValue(b);
        if (digit >= 0) {
          value = static_cast<uint16_t>((value << 4) | digit);
          if (++digits == 4) {
            state = State::kPlain;
            *d++ = value;
          }
        } else {
          state = State::kPlain;
          pair[0] = value;
          pair[1] = PlainUnit(b);
          two = true;
        }
        break;
      }
    }
    if (two) {
      if (destEnd - d >= 2) {
        *d++ = pair[0];
        *d++ = pair[1];
      } else {
        // Both units wait for the next call; the byte counts as consumed.
        pending[0] = pair[0];
        pending[1] = pair[1];
        pendingCount = 2;
        res = STATUS_MORE_OUTPUT;
        break;
      }
    }
  }
  if (res == STATUS_OK && pendingCount > 0) res = STATUS_MORE_OUTPUT;
  *srcLength = static_cast<int32_t>(s - srcStart);
  *destLength = static_cast<int32_t>(d - dest);
  return res;
}

Result EscapedUnicodeDecoder::GetMaxLength(const char*, int32_t srcLength, int32_t* destLength) {
  // A partly read escape can end in two units on one more byte ("\" then
  // "n", or digits then a byte that breaks the escape): one unit more.
  *destLength = LengthBound(1, srcLength, int64_t{pendingCount} + (state != State::kPlain ? 1 : 0));
  return STATUS_OK;
}

Result EscapedUnicodeDecoder::Reset() {
  state = State::kPlain;
  digits = 0;
  value = 0;
  pendingCount = 0;
  return STATUS_OK;
}

Result CreateEscapedUnicodeDecoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<EscapedUnicodeDecoder>(outer, iid, result);
}

}  // namespace kelvo
