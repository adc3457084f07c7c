#include "converters/unicode/utf7_decoder.h"

#include "converters/base/dest_writer.h"
#include "support/component_constructor.h"

namespace kelvo {

Utf7Decoder::Utf7Decoder(const Utf7Variant& variant)
    : BufferedDecoder(1), lastChar(variant.lastChar), escapeChar(variant.escapeChar) {}

Result Utf7Decoder::Reset() {
  inBase64 = 0;
  bits = 0;
  step = 0;
  justShifted = 0;
  return BufferedDecoder::Reset();
}

Result Utf7Decoder::ConvertNoBuffer(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) {
  const auto* s = reinterpret_cast<const uint8_t*>(src);
  const uint8_t* const srcStart = s;
  const uint8_t* const srcEnd = s + *srcLength;
  UnicharWriter out(dest, *destLength);
  const auto escape = static_cast<uint8_t>(escapeChar);
  Result res = STATUS_OK;

  while (s < srcEnd) {
    const uint8_t b = *s;
    if (!inBase64) {
      if (b == escape) {
        ++s;
        inBase64 = 1;
        justShifted = 1;
        bits = 0;
        step = 0;
        continue;
      }
      if (!out.Reserve(1)) {
        res = STATUS_MORE_OUTPUT;
        break;
      }
      // Bytes above 0x7F are not UTF-7 at all: mark them, never guess.
      out.Put(b < 0x80 ? Unichar{b} : Unichar{0xFFFD});
      ++s;
      continue;
    }
    if (justShifted) {
      if (b == '-') {
        if (!out.Reserve(1)) {
          res = STATUS_MORE_OUTPUT;
          break;
        }
        out.Put(static_cast<Unichar>(escape));
        ++s;
        inBase64 = 0;
        justShifted = 0;
        continue;
      }
      justShifted = 0;
    }
    const int v = Utf7Base64Value(b, lastChar);
    if (v < 0) {
      // The run ends; its "-" terminator belongs to it, anything else is text.
      inBase64 = 0;
      if (b == '-') ++s;
      continue;
    }
    const auto value = static_cast<uint32_t>(v);
    // Steps 2, 5 and 7 complete a unit: room for it before the byte is taken.
    if ((step == 2 || step == 5 || step == 7) && !out.Reserve(1)) {
      res = STATUS_MORE_OUTPUT;
      break;
    }
    switch (step) {
      case 0: bits = value << 10; break;
      case 1: bits += value << 4; break;
      case 2:
        out.Put(static_cast<Unichar>(bits + (value >> 2)));
        bits = (value & 3) << 14;
        break;
      case 3: bits += value << 8; break;
      case 4: bits += value << 2; break;
      case 5:
        out.Put(static_cast<Unichar>(bits + (value >> 4)));
        bits = (value & 15) << 12;
        break;
      case 6: bits += value << 6; break;
      default:
        out.Put(static_cast<Unichar>(bits + value));
        bits = 0;
        break;
    }
    step = (step + 1) & 7;
    ++s;
  }
  // Inside a base-64 run, steps 1, 2, 4, 5 and 7 hold bits of a unit not
  // yet complete (the others hold only padding). Say so, so that a caller at
  // the end of its text knows part of a character is left over instead of
  // losing it unseen.
  if (res == STATUS_OK && inBase64 && (step == 1 || step == 2 || step == 4 || step == 5 || step == 7))
    res = STATUS_MORE_INPUT;
  *srcLength = static_cast<int32_t>(s - srcStart);
  *destLength = out.Written();
  return res;
}

Result CreateUtf7Decoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<Utf7Decoder>(outer, iid, result, kUtf7);
}

Result CreateImapUtf7Decoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<Utf7Decoder>(outer, iid, result, kImapUtf7);
}

}  // namespace kelvo
