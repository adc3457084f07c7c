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

bool Utf7Encoder::LeaveBase64(ByteWriter& out) {
  // The leftover and the "-" are reserved one at a time: a leftover that
  // fits is written and forgotten even when the "-" does not.
  if (phase != 0) {
    if (!out.Reserve(1)) return false;
    out.Put(Utf7Base64Char(static_cast<uint32_t>(bits), lastChar));
    bits = 0;
    phase = 0;
  }
  if (!out.Reserve(1)) return false;
  out.Put('-');
  run = Run::kDirect;
  return true;
}

Result Utf7Encoder::ConvertNoBufferNoError(const Unichar* src, int32_t* srcLength, char* dest,
                                           int32_t* destLength) {
  const Unichar* s = src;
  const Unichar* const srcEnd = src + *srcLength;
  ByteWriter out(dest, *destLength);
  Result res = STATUS_OK;

  while (s < srcEnd) {
    const Unichar u = *s;
    if (IsDirect(u)) {
      if (run == Run::kBase64 && !LeaveBase64(out)) {
        res = STATUS_ENC_MORE_OUTPUT;
        break;
      }
      // The escape character as text is itself and "-", together.
      const bool isEscape = u == static_cast<Unichar>(escapeChar);
      if (!out.Reserve(isEscape ? 2 : 1)) {
        res = STATUS_ENC_MORE_OUTPUT;
        break;
      }
      out.Put(static_cast<char>(u));
      if (isEscape) out.Put('-');
      ++s;
      continue;
    }
    // Entering base64 the escape character is written on its own room, so
    // a destination with room for it alone takes it, and the next call goes
    // on in the same run.
    if (run == Run::kDirect) {
      if (!out.Reserve(1)) {
        res = STATUS_ENC_MORE_OUTPUT;
        break;
      }
      out.Put(escapeChar);
      run = Run::kBase64;
    }
    const uint32_t v = u;
    if (!out.Reserve(phase == 0 ? 2 : 3)) {
      res = STATUS_ENC_MORE_OUTPUT;
      break;
    }
    switch (phase) {
      case 0:
        out.Put(Utf7Base64Char(v >> 10, lastChar));
        out.Put(Utf7Base64Char(v >> 4, lastChar));
        bits = static_cast<int32_t>((v & 15) << 2);
        break;
      case 1:
        out.Put(Utf7Base64Char(static_cast<uint32_t>(bits) + (v >> 14), lastChar));
        out.Put(Utf7Base64Char(v >> 8, lastChar));
        out.Put(Utf7Base64Char(v >> 2, lastChar));
        bits = static_cast<int32_t>((v & 3) << 4);
        break;
      default:
        out.Put(Utf7Base64Char(static_cast<uint32_t>(bits) + (v >> 12), lastChar));
        out.Put(Utf7Base64Char(v >> 6, lastChar));
        out.Put(Utf7Base64Char(v, lastChar));
        bits = 0;
        break;
    }
    phase = (phase + 1) % 3;
    ++s;
  }
  *srcLength = static_cast<int32_t>(s - src);
  *destLength = out.Written();
  return res;
}

Result Utf7Encoder::FinishNoBuffer(char* dest, int32_t* destLength) {
  ByteWriter out(dest, *destLength);
  Result res = STATUS_OK;
  if (run == Run::kBase64 && !LeaveBase64(out)) res = STATUS_ENC_MORE_OUTPUT;
  *destLength = out.Written();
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
