/*
 * Reads the input one byte at a time through a state machine kept in members, so an escape or a
 * pair may be split between two Convert calls. Complete escapes and shifts only move the state,
 * while a broken escape is written out as text. A complete pair gets its high bits set, and a
 * plane prefix where needed, and goes to one of two cached decoders. A step that lacks output room
 * leaves the state and its byte as they were, and the next call repeats it.
 */
#include "converters/eastasian/iso2022_cn_decoder.h"

#include "converters/base/dest_writer.h"
#include "host/charset_converter_manager.h"
#include "support/component_constructor.h"

namespace kelvo {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kSo = 0x0E;
constexpr uint8_t kSi = 0x0F;

bool IsGl(uint8_t b) { return b >= 0x21 && b <= 0x7E; }
Unichar AsUnit(uint8_t b) { return b < 0x80 ? Unichar{b} : Unichar{0xFFFD}; }

// The states: what has been read, and which set is shifted in.
enum State : int32_t {
  // The numbers matter: each set's trail state is its shifted-in state plus one (5 and 6, 9 and
  // 10, 15 and 16, 22 and 23), because Convert moves between the two with ++state and state - 1.
  kAscii = 0,
  kEscape = 1,          // ESC
  kEscDollar = 2,       // ESC $
  kG1Intro = 3,         // ESC $ )
  kGbDesignated = 4,    // ESC $ ) A
  kGb = 5,              // GB 2312 shifted in
  kGbTrail = 6,
  kGbOut = 7,           // GB 2312 designated, shifted out
  kCns1Designated = 8,  // ESC $ ) G
  kCns1 = 9,
  kCns1Trail = 10,
  kCns1Out = 11,
  kG2Intro = 12,        // ESC $ *
  kCns2Designated = 13, // ESC $ * H
  kCns2Escape = 14,     // ESC after 13 or 15
  kCns2 = 15,           // after ESC N
  kCns2Trail = 16,
  kCns2Out = 17,
  kCns2OutEscape = 18,  // ESC after 17
  kG3Intro = 19,        // ESC $ +
  kCns3Designated = 20, // ESC $ + I..M
  kCns3Escape = 21,     // ESC after 20 or 22
  kCns3 = 22,           // after ESC O
  kCns3Trail = 23,
  kCns3Out = 24,
  kCns3OutEscape = 25,  // ESC after 24
};

}  // namespace

Result Iso2022CnDecoder::GetMaxLength(const char*, int32_t srcLength, int32_t* destLength) {
  return MaxLengthOnePerByte(srcLength, destLength);
}

// leadByte may keep its old value: it is read only in a trail state, and entering one sets it
// first.
Result Iso2022CnDecoder::Reset() {
  state = kAscii;
  cnsPlane = 0;
  escapeShiftedIn = false;
  return STATUS_OK;
}

Result Iso2022CnDecoder::Delegate(QvPtr<UnicodeDecoder>& decoder, const char16_t* charset, const uint8_t* bytes,
                                  int32_t count, Unichar* dest, int32_t* destLength) {
  if (!decoder) {
    QvPtr<ConverterManager> manager;
    if (QV_FAILED(GetConverterManager(manager))) return STATUS_UNEXPECTED;
    if (QV_FAILED(manager->GetDecoderByName(qvString(charset), decoder.StartAssignment())) || !decoder) {
      // A failed lookup must leave the pointer empty, or the next character would skip the lookup
      // and use whatever it holds.
      decoder = nullptr;
      return STATUS_UNEXPECTED;
    }
  }
  // Each character is complete: nothing of an earlier one may linger.
  decoder->Reset();
  int32_t srcLength = count;
  return decoder->Convert(reinterpret_cast<const char*>(bytes), &srcLength, dest, destLength);
}

Result Iso2022CnDecoder::DecodeGb2312(const uint8_t* bytes, int32_t count, Unichar* dest, int32_t* destLength) {
  return Delegate(gb2312Decoder, u"GB2312", bytes, count, dest, destLength);
}

Result Iso2022CnDecoder::DecodeEucTw(const uint8_t* bytes, int32_t count, Unichar* dest, int32_t* destLength) {
  return Delegate(eucTwDecoder, u"x-euc-tw", bytes, count, dest, destLength);
}

Result Iso2022CnDecoder::Convert(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) {
  const auto* s = reinterpret_cast<const uint8_t*>(src);
  const uint8_t* const srcStart = s;
  const uint8_t* const srcEnd = s + *srcLength;
  UnicharWriter out(dest, *destLength);
  Result res = STATUS_OK;

  // Writes the units of `units` (and b) or nothing: false when they do not fit.
  auto emit = [&](std::initializer_list<Unichar> units) {
    if (!out.Reserve(static_cast<int32_t>(units.size()))) return false;
    for (Unichar u : units) out.Put(u);
    return true;
  };
  // The escape read so far, then b, as text; back to ASCII.
  auto replay = [&](uint8_t b) {
    // Turns the plane back into the byte that chose it: plane 3 gives 0x49, 'I'.
    const Unichar final3 = static_cast<Unichar>(cnsPlane + 0x46);
    bool ok = false;
    // The state tells which bytes were swallowed, so it must stay unchanged until they are
    // written. A new state that calls replay needs its own case: default leaves ok false, which
    // Convert would report as missing room on every retry. The longest case needs room for six
    // units at once.
    switch (state) {
      case kEscape: ok = emit({kEsc, AsUnit(b)}); break;
      case kEscDollar: ok = emit({kEsc, '$', AsUnit(b)}); break;
      case kG1Intro: ok = emit({kEsc, '$', ')', AsUnit(b)}); break;
      case kGbDesignated: ok = emit({kEsc, '$', ')', 'A', AsUnit(b)}); break;
      case kCns1Designated: ok = emit({kEsc, '$', ')', 'G', AsUnit(b)}); break;
      case kG2Intro: ok = emit({kEsc, '$', '*', AsUnit(b)}); break;
      case kCns2Designated: ok = emit({kEsc, '$', '*', 'H', AsUnit(b)}); break;
      case kCns2Escape: ok = emit({kEsc, '$', '*', 'H', kEsc, AsUnit(b)}); break;
      case kG3Intro: ok = emit({kEsc, '$', '+', AsUnit(b)}); break;
      case kCns3Designated: ok = emit({kEsc, '$', '+', final3, AsUnit(b)}); break;
      case kCns3Escape: ok = emit({kEsc, '$', '+', final3, kEsc, AsUnit(b)}); break;
      default: break;
    }
    if (ok) state = kAscii;
    return ok;
  };

  while (s < srcEnd) {
    const uint8_t b = *s;
    bool done = true;  // false: no room, b stays unconsumed
    switch (state) {
      case kAscii:
        if (b == kEsc) {
          state = kEscape;
          escapeShiftedIn = false;
        }
        else done = emit({AsUnit(b)});
        break;
      case kEscape:
        if (b == '$') state = kEscDollar;
        else done = replay(b);
        break;
      case kEscDollar:
        if (b == ')') state = kG1Intro;
        else if (b == '*') state = kG2Intro;
        else if (b == '+') state = kG3Intro;
        else done = replay(b);
        break;
      case kG1Intro:
        // Inside an SO run, ESC $ ) G switches straight from GB 2312 to CNS plane 1; from ASCII
        // the same escape must be followed by SO.
        if (b == 'A') state = escapeShiftedIn ? kGb : kGbDesignated;
        else if (b == 'G') state = escapeShiftedIn ? kCns1 : kCns1Designated;
        else done = replay(b);
        // Kept when replay found no room, because b is then read again in this same state.
        if (done) escapeShiftedIn = false;
        break;
      case kGbDesignated:
      case kCns1Designated:
        if (b == kSo) state = state == kGbDesignated ? kGb : kCns1;
        else done = replay(b);
        break;
      case kGb:
      case kCns1:
      case kCns2:
      case kCns3:
        if (b == kSi) {
          // SI keeps the designation: SO alone brings back GB 2312 or plane 1, while the G2 and G3
          // planes need ESC N or ESC O.
          state = state == kGb ? kGbOut : state == kCns1 ? kCns1Out : state == kCns2 ? kCns2Out : kCns3Out;
        } else if (b == kSo && (state == kGb || state == kCns1)) {
          // Already shifted in (a designation inside the run came first):
          // a second SO shifts nothing, as a second SI does.
        } else if (b == kEsc) {
          escapeShiftedIn = state == kGb || state == kCns1;
          state = state == kGb || state == kCns1 ? kEscape : state == kCns2 ? kCns2Escape : kCns3Escape;
        } else if (IsGl(b)) {
          leadByte = b;
          ++state;  // the trail state of each
        } else {
          // Controls, space, 0x7F and 8-bit bytes are not halves of a pair: they go out alone and
          // the set stays shifted in, across line ends too.
          done = emit({AsUnit(b)});
        }
        break;
      case kGbTrail:
      case kCns1Trail:
      case kCns2Trail:
      case kCns3Trail: {
        const int32_t shifted = state - 1;
        // Without a trail the held lead is written as its ASCII character: 0x30 then 0x0A gives
        // "0" and a line feed, with the set still shifted in.
        if (!IsGl(b)) {
          done = emit({leadByte, AsUnit(b)});
          if (done) state = shifted;
          break;
        }
        // The GB 2312 pair 0x30 0x21 becomes 0xB0 0xA1. EUC-TW wants 0x8E and 0xA0 plus the plane
        // before planes 2 to 7, so 0x21 0x21 in plane 3 becomes 0x8E 0xA3 0xA1 0xA1; plane 1 goes
        // without a prefix.
        const auto lead = static_cast<uint8_t>(leadByte | 0x80), trail = static_cast<uint8_t>(b | 0x80);
        uint8_t bytes[4];
        int32_t count = 0;
        if (state == kCns2Trail) {
          bytes[count++] = 0x8E;
          bytes[count++] = 0xA2;
        } else if (state == kCns3Trail) {
          bytes[count++] = 0x8E;
          bytes[count++] = static_cast<uint8_t>(0xA0 + cnsPlane);
        }
        bytes[count++] = lead;
        bytes[count++] = trail;
        // The room left, at most what a character can need (a pair).
        Unichar units[2];
        // With no room the delegate is not called. If it answers STATUS_MORE_OUTPUT, the lead
        // stays in leadByte and the trail unread, so the next call decodes the whole character
        // afresh.
        int32_t room = *destLength - out.Written();
        int32_t written = room < 2 ? room : 2;
        if (written <= 0) {
          done = false;
          break;
        }
        const Result r = state == kGbTrail ? DecodeGb2312(bytes, count, units, &written)
                                           : DecodeEucTw(bytes, count, units, &written);
        if (QV_FAILED(r)) {
          state = kAscii;
          res = STATUS_UNEXPECTED;
          break;
        }
        if (r == STATUS_MORE_OUTPUT) {
          done = false;
          break;
        }
        // Keeps the copy below within the two units; an impossible count is treated as nothing
        // written.
        if (written < 0 || written > 2) written = 0;
        // A delegate that reads nothing from a whole character says so
        // with U+FFFD rather than losing it.
        if (written == 0) {
          units[0] = 0xFFFD;
          written = 1;
        }
        if (!out.Reserve(written)) {
          done = false;
          break;
        }
        for (int32_t i = 0; i < written; ++i) out.Put(units[i]);
        state = shifted;
        break;
      }
      case kGbOut:
      case kCns1Out:
        if (b == kSo) {
          state = state == kGbOut ? kGb : kCns1;
        } else if (b == kEsc) {
          state = kEscape;
          escapeShiftedIn = false;
        }
        else if (b != kSi) done = emit({AsUnit(b)});  // a second SI shifts nothing
        break;
      case kG2Intro:
        if (b == 'H') state = kCns2Designated;
        else done = replay(b);
        break;
      case kCns2Designated:
        if (b == kEsc) state = kCns2Escape;
        else done = replay(b);
        break;
      case kCns2Escape:
      case kCns2OutEscape:
        // ESC N selects plane 2 both right after its designation and after SI, without a new ESC $
        // * H.
        if (b == 'N') {
          state = kCns2;
        } else if (b == '$') {
          state = kEscDollar;
        } else if (state == kCns2Escape) {
          done = replay(b);
        } else {
          done = emit({AsUnit(b)});  // the ESC is dropped
          if (done) state = kCns2Out;
        }
        break;
      case kCns2Out:
      case kCns3Out:
        if (b == kEsc) state = state == kCns2Out ? kCns2OutEscape : kCns3OutEscape;
        else if (b != kSi) done = emit({AsUnit(b)});
        break;
      case kG3Intro:
        if (b >= 'I' && b <= 'M') {
          // 'I' (0x49) gives plane 3 and 'M' (0x4D) plane 7. The value outlives SI, so a later ESC
          // O takes the same plane again.
          cnsPlane = b - 0x46;
          state = kCns3Designated;
        } else {
          done = replay(b);
        }
        break;
      case kCns3Designated:
        if (b == kEsc) state = kCns3Escape;
        else done = replay(b);
        break;
      case kCns3Escape:
      case kCns3OutEscape:
        if (b == 'O') {
          state = kCns3;
        } else if (b == '$') {
          state = kEscDollar;
        } else if (state == kCns3Escape) {
          done = replay(b);
        } else {
          done = emit({AsUnit(b)});
          if (done) state = kCns3Out;
        }
        break;
      default:  // never set; read b again from ASCII
        state = kAscii;
        continue;
    }
    // The break inside the switch left only the switch; this one ends the loop before b is counted
    // as read.
    if (res == STATUS_UNEXPECTED) break;
    if (!done) {
      res = STATUS_MORE_OUTPUT;
      break;
    }
    ++s;
  }
  *srcLength = static_cast<int32_t>(s - srcStart);
  *destLength = out.Written();
  // Input that ends inside an escape or a pair still gives STATUS_OK: its bytes count as read, and
  // the members carry them into the next call.
  return res;
}

Result CreateIso2022CnDecoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<Iso2022CnDecoder>(outer, iid, result);
}

}  // namespace kelvo
