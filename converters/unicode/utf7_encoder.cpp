#include "converters/unicode/utf7_encoder.h"

#include <cstring>

#include "support/component_constructor.h"

namespace kelvo {
namespace {

// The UTF-7 direct set: letters, digits, '(),-./:?!;<=>[]"' and the
// apostrophe, space, tab, CR and LF. "+" is not in it.
constexpr bool InUtf7DirectSet(Unichar u) {
  if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')) return true;
  switch (u) {
    case '\'': case '(': case ')': case ',': case '-': case '.': case '/': case ':': case '?':
    case '!': case ';': case '<': case '=': case '>': case '[': case ']': case '"': case ' ':
    case '\t': case '\r': case '\n':
      return true;
    default:
      return false;
  }
}

}  // namespace

Utf7Encoder::Utf7Encoder(const Utf7Variant& variant)
    : BufferedEncoder(5),
      lastChar(variant.lastChar),
      escapeChar(variant.escapeChar),
      allPrintableDirect(variant.allPrintableDirect) {}

int32_t Utf7Encoder::IsDirect(Unichar unit) {
  if (allPrintableDirect) return unit >= 0x20 && unit <= 0x7E;
  return InUtf7DirectSet(unit);
}

Result Utf7Encoder::Reset() {
  run = Run::kDirect;
  bits = 0;
  phase = 0;
  return BufferedEncoder::Reset();
}

bool Utf7Encoder::LeaveBase64(char** d, char* destEnd) {
  if (phase != 0) {
    if (*d == destEnd) return false;
    *(*d)++ = Utf7Base64Char(static_cast<uint32_t>(bits), lastChar);
    bits = 0;
    phase = 0;
  }
  if (*d == destEnd) return false;
  *(*d)++ = '-';
  run = Run::kDirect;
  return true;
}

Result Utf7Encoder::ConvertNoBufferNoError(const Unichar* src, int32_t* srcLength, char* dest,
                                           int32_t* destLength) {
  const Unichar* s = src;
  const Unichar* const srcEnd = src + *srcLength;
  char* d = dest;
  char* const destEnd = dest + *destLength;
  Result res = STATUS_OK;

  while (s < srcEnd) {
    const Unichar u = *s;
    if (IsDirect(u)) {
      if (run == Run::kBase64 && !LeaveBase64(&d, destEnd)) {
        res = STATUS_ENC_MORE_OUTPUT;
        break;
      }
      const bool isEscape = u == static_cast<Unichar>(escapeChar);
      if (destEnd - d < (isEscape ? 2 : 1)) {
        res = STATUS_ENC_MORE_OUTPUT;
        break;
      }
      *d++ = static_cast<char>(u);
      if (isEscape) *d++ = '-';
      ++s;
      continue;
    }
    if (run == Run::kDirect) {
      if (d == destEnd) {
        res = STATUS_ENC_MORE_OUTPUT;
        break;
      }
      *d++ = escapeChar;
      run = Run::kBase64;
    }
    const uint32_t v = u;
    if (destEnd - d < (phase == 0 ? 2 : 3)) {
      res = STATUS_ENC_MORE_OUTPUT;
      break;
    }
    switch (phase) {
      case 0:
        *d++ = Utf7Base64Char(v >> 10, lastChar);
        *d++ = Utf7Base64Char(v >> 4, lastChar);
        bits = static_cast<int32_t>((v & 15) << 2);
        break;
      case 1:
        *d++ = Utf7Base64Char(static_cast<uint32_t>(bits) + (v >> 14), lastChar);
        *d++ = Utf7Base64Char(v >> 8, lastChar);
        *d++ = Utf7Base64Char(v >> 2, lastChar);
        bits = static_cast<int32_t>((v & 3) << 4);
        break;
      default:
        *d++ = Utf7Base64Char(static_cast<uint32_t>(bits) + (v >> 12), lastChar);
        *d++ = Utf7Base64Char(v >> 6, lastChar);
        *d++ = Utf7Base64Char(v, lastChar);
        bits = 0;
        break;
    }
    phase = (phase + 1) % 3;
    ++s;
  }
  *srcLength = static_cast<int32_t>(s - src);
  *destLength = static_cast<int32_t>(d - dest);
  return res;
}

Result Utf7Encoder::FinishNoBuffer(char* dest, int32_t* destLength) {
  char* d = dest;
  Result res = STATUS_OK;
  if (run == Run::kBase64 && !LeaveBase64(&d, dest + *destLength)) res = STATUS_ENC_MORE_OUTPUT;
  *destLength = static_cast<int32_t>(d - dest);
  return res;
}

Result Utf7Encoder::FillRepresentable(uint32_t* set) {
  std::memset(set, 0xFF, kRepresentableSetWords * sizeof(uint32_t));
  return STATUS_OK;
}

Result CreateUtf7Encoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<Utf7Encoder>(outer, iid, result, kUtf7);
}

Result CreateImapUtf7Encoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<Utf7Encoder>(outer, iid, result, kImapUtf7);
}

}  // namespace kelvo
