#include "converters/eastasian/iso2022_kr_decoder.h"

#include "converters/base/dest_writer.h"
#include "host/charset_converter_manager.h"
#include "support/component_constructor.h"

namespace kelvo {
namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kSo = 0x0E;
constexpr uint8_t kSi = 0x0F;
constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kLf = 0x0A;
constexpr Unichar kReplacement = 0xFFFD;
// The bytes of the designation ESC $ ) C, by position.
constexpr uint8_t kDesignation[] = {kEsc, '$', ')', 'C'};

bool IsSetByte(uint8_t b) { return b >= 0x21 && b <= 0x7E; }
// A byte read as text: 8-bit bytes are not ISO-2022-KR at all.
Unichar AsText(uint8_t b) { return b < 0x80 ? Unichar{b} : kReplacement; }

}  // namespace

Unichar Iso2022KrDecoder::DecodePair(uint8_t trail) {
  if (!eucKrDecoder) {
    // Asked again at the next character when missing: without it every
    // character is U+FFFD, which a later success need not go on giving.
    QvPtr<ConverterManager> manager;
    if (QV_FAILED(GetConverterManager(manager))) return kReplacement;
    if (QV_FAILED(manager->GetDecoderByName(qvString(u"EUC-KR"), eucKrDecoder.StartAssignment())) ||
        !eucKrDecoder) {
      eucKrDecoder = nullptr;
      return kReplacement;
    }
  }
  const char pair[2] = {static_cast<char>(leadByte | 0x80), static_cast<char>(trail | 0x80)};
  int32_t srcLength = 2;
  Unichar unit = kReplacement;
  int32_t destLength = 1;
  const Result r = eucKrDecoder->Convert(pair, &srcLength, &unit, &destLength);
  // Each pair is a character of its own: whatever the delegate keeps from
  // it (it reads some pairs as the start of a longer form) must not reach
  // into the next one.
  if (r != STATUS_OK || srcLength != 2) eucKrDecoder->Reset();
  return destLength == 1 ? unit : kReplacement;
}

Result Iso2022KrDecoder::Convert(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) {
  const auto* const start = reinterpret_cast<const uint8_t*>(src);
  const uint8_t* s = start;
  const uint8_t* const srcEnd = start + (*srcLength > 0 ? *srcLength : 0);
  UnicharWriter out(dest, *destLength);
  Result res = STATUS_OK;

  while (s < srcEnd) {
    const uint8_t b = *s;
    // A line end returns to ASCII whatever came before it, also when it is
    // the first byte of a call. A character cut by it is marked, and an
    // escape sequence cut by it is given back below like one ended by any
    // other byte; nothing before the line end is lost.
    if ((b == kCr || b == kLf) && (state == kLead || state == kTrail)) {
      if (state == kTrail) {
        if (!out.Reserve(1)) {
          res = STATUS_MORE_OUTPUT;
          break;
        }
        out.Put(kReplacement);
      }
      state = kAscii;
    }

    switch (state) {
      case kAscii:
        if (b == kEsc) {
          state = kAfterEsc;
        } else if (b == kSo) {
          state = kLead;
        } else {
          if (!out.Reserve(1)) {
            res = STATUS_MORE_OUTPUT;
            break;
          }
          out.Put(AsText(b));
        }
        ++s;
        continue;

      case kAfterEsc:
      case kAfterEscDollar:
      case kAfterEscDollarParen:
        // A replay begun in an earlier call ends with this byte whatever it is.
        if (replayed == 0 && b == kDesignation[state]) {
          state = state == kAfterEscDollarParen ? kAscii : state + 1;
          ++s;
          continue;
        }
        // Given back as text: the bytes read so far, then this one.
        while (replayed < state) {
          if (!out.Reserve(1)) break;
          out.Put(kDesignation[replayed]);
          ++replayed;
        }
        if (replayed < state || !out.Reserve(1)) {
          res = STATUS_MORE_OUTPUT;
          break;
        }
        out.Put(AsText(b));
        replayed = 0;
        state = kAscii;
        ++s;
        continue;

      case kLead:
        if (IsSetByte(b)) {
          leadByte = b;
          state = kTrail;
        } else if (b == kSi) {
          state = kAscii;
        } else {
          if (!out.Reserve(1)) {
            res = STATUS_MORE_OUTPUT;
            break;
          }
          out.Put(b == ' ' || b == '\t' ? Unichar{b} : kReplacement);
        }
        ++s;
        continue;

      default:  // kTrail
        if (!out.Reserve(1)) {
          res = STATUS_MORE_OUTPUT;
          break;
        }
        if (IsSetByte(b)) {
          out.Put(DecodePair(b));
          state = kLead;
        } else {
          out.Put(kReplacement);
          state = b == kSi ? kAscii : kLead;
        }
        ++s;
        continue;
    }
    break;  // a case stopped for room
  }
  // An escape sequence or a character open at the end of the input is
  // held; saying so lets a caller at the end of its text know that bytes
  // are left over instead of losing them unseen.
  if (res == STATUS_OK && state != kAscii && state != kLead) res = STATUS_MORE_INPUT;
  *srcLength = static_cast<int32_t>(s - start);
  *destLength = out.Written();
  return res;
}

Result Iso2022KrDecoder::GetMaxLength(const char*, int32_t srcLength, int32_t* destLength) {
  return MaxLengthOnePerByte(srcLength, destLength);
}

Result Iso2022KrDecoder::Reset() {
  state = kAscii;
  leadByte = 0;
  replayed = 0;
  return STATUS_OK;
}

Result CreateIso2022KrDecoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<Iso2022KrDecoder>(outer, iid, result);
}

}  // namespace kelvo
