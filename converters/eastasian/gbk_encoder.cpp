/*
 * Encodes UTF-16 as GBK, with overridable steps through which a derived class adds longer codes.
 * Each unit is tried as ASCII, then in the reverse index, then through EncodeExtension, and last
 * as a surrogate or four-byte character. Sub-encoders for the added codes are made at first need
 * and serve both conversion and the representable set. A high surrogate at the end of a call may
 * be kept in pendingHighSurrogate, which the next conversion, the finish call or Reset settles.
 */
#include "converters/eastasian/gbk_encoder.h"

#include <algorithm>

#include "converters/base/dest_writer.h"
#include "converters/eastasian/gbk_index.h"
#include "support/component_constructor.h"

namespace kelvo {

namespace {

bool IsHigh(Unichar c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(Unichar c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

GbkEncoder::GbkEncoder(int32_t maxBytesPerChar) : BufferedEncoder(maxBytesPerChar) {
  GbkReverseIndex();  // built here, not inside the first Convert
}

// Returns the number of bytes written, or 0 for no mapping. The buffer must hold four bytes, since
// that is the room offered to the sub-encoder. Resetting first keeps one character's state from
// reaching the next. If creation yields null the pointer stays empty, so the next call tries
// again.
int32_t GbkEncoder::EncodeBySub(QvPtr<UnicodeEncoder>& encoder, UnicodeEncoder* (GbkEncoder::*create)(),
                                Unichar c, uint8_t* out) {
  if (!encoder) encoder = QvPtr<UnicodeEncoder>((this->*create)());
  if (!encoder) return 0;
  encoder->Reset();
  int32_t srcLength = 1, destLength = 4;
  const Result r = encoder->Convert(&c, &srcLength, reinterpret_cast<char*>(out), &destLength);
  if (r != STATUS_OK || srcLength != 1 || destLength < 1 || destLength > 4) return 0;
  return destLength;
}

void GbkEncoder::FillFromSub(QvPtr<UnicodeEncoder>& encoder, UnicodeEncoder* (GbkEncoder::*create)(),
                             uint32_t* set) {
  if (!encoder) encoder = QvPtr<UnicodeEncoder>((this->*create)());
  if (!encoder) return;
  // The character set is a separate interface of the sub-encoder; one that does not offer it adds
  // nothing.
  QvPtr<CharRepresentable> rep = QvQuery<CharRepresentable>(encoder.get());
  if (rep) rep->FillRepresentable(set);
}

// Reached only for characters without an entry in the reverse index; here that leaves the euro
// sign, written as the single byte 0x80.
int32_t GbkEncoder::EncodeExtension(Unichar c, uint8_t* bytes) {
  if (c != 0x20AC) return 0;
  bytes[0] = 0x80;
  return 1;
}

Result GbkEncoder::ConvertNoBuffer(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength) {
  return ConvertNoBufferNoError(src, srcLength, dest, destLength);
}

Result GbkEncoder::ConvertNoBufferNoError(const Unichar* src, int32_t* srcLength, char* dest,
                                          int32_t* destLength) {
  const Unichar* s = src;
  const Unichar* const srcEnd = src + *srcLength;
  ByteWriter out(dest, *destLength);
  const uint16_t* const index = GbkReverseIndex();
  Result res = STATUS_OK;

  // A high half is held only from the end of the last call.
  if (pendingHighSurrogate != 0 && s < srcEnd && !IsLow(*s)) {
    // It meets no low half: it is the character that cannot be written,
    // and nothing of this call is taken.
    pendingHighSurrogate = 0;
    *srcLength = 0;
    *destLength = 0;
    // The held half was counted as consumed by the previous call, so none of this input belongs to
    // the error. With the half cleared, the same input can be passed again and is then converted
    // normally.
    return STATUS_ENC_NO_MAPPING;
  }
  while (s < srcEnd) {
    // ASCII and GBK characters while two bytes each surely fit, under one
    // grant; everything else takes the full steps below.
    const int32_t roomLeft = *destLength - out.Written();
    // Halving the room allows for two bytes per unit: 10 units with 7 bytes left give a stretch of
    // 3. With one byte left the stretch is 0, and the steps below can still write one ASCII
    // character.
    const int32_t stretch = std::min<int32_t>(static_cast<int32_t>(srcEnd - s), roomLeft / 2);
    const Unichar* const stop = s + (stretch > 0 && out.Reserve(2 * stretch) ? stretch : 0);
    while (s < stop) {
      const Unichar u = *s;
      if (u < 0x80) {
        out.Put(static_cast<char>(u));
        ++s;
        continue;
      }
      const uint16_t code = index[u];
      // Zero marks a unit without a GBK code; it is left unread for the full steps.
      if (code == 0) break;
      out.Put(static_cast<char>(code >> 8));
      out.Put(static_cast<char>(code));
      ++s;
    }
    if (s == srcEnd) break;
    const Unichar c = *s;
    if (c < 0x80) {
      if (!out.Reserve(1)) {
        res = STATUS_ENC_MORE_OUTPUT;
        break;
      }
      out.Put(static_cast<char>(c));
      ++s;
      continue;
    }
    if (const uint16_t code = index[c]; code != 0) {
      if (!out.Reserve(2)) {
        res = STATUS_ENC_MORE_OUTPUT;
        break;
      }
      out.Put(static_cast<char>(code >> 8));
      out.Put(static_cast<char>(code));
      ++s;
      continue;
    }
    uint8_t bytes[4];
    int32_t n = 0;
    int32_t used = 1;
    const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
    if (!surrogate) {
      // Room for two bytes before the extension is asked.
      if (!out.Reserve(2)) {
        res = STATUS_ENC_MORE_OUTPUT;
        break;
      }
      n = EncodeExtension(c, bytes);
    }
    // Only a high half that is the last unit is held. It counts as consumed although no byte is
    // written, so the caller must not pass it again.
    if (IsHigh(c) && s + 1 == srcEnd && HoldsHighSurrogate()) {
      // Its low half comes with the next call; nothing is written yet.
      pendingHighSurrogate = c;
      ++s;
      res = STATUS_ENC_MORE_INPUT;
      break;
    }
    if (n == 0) {
      // Four bytes are demanded before it is known whether the character maps, so with less room
      // even an unmappable one is reported as lack of output first. Leaving here keeps
      // pendingHighSurrogate, and a retry with more room can still complete the pair.
      if (!out.Reserve(4)) {
        res = STATUS_ENC_MORE_OUTPUT;
        break;
      }
      if (IsHigh(c)) {
        // If the next unit is no low half, n stays 0 and used stays 1: the high half alone is
        // reported, and the unit after it is read afresh.
        if (s + 1 < srcEnd && EncodeSurrogatePair(c, s[1], bytes)) {
          n = 4;
          used = 2;
        }
      } else if (IsLow(c)) {
        // The high half was consumed by the previous call, so used stays 1 although four bytes are
        // written.
        if (pendingHighSurrogate != 0 && EncodeSurrogatePair(pendingHighSurrogate, c, bytes)) n = 4;
      } else {
        n = EncodeFourByte(c, bytes);
      }
    }
    // Past this point the held half has either been written or failed to pair; keeping it would
    // join it to a later low half.
    pendingHighSurrogate = 0;
    if (n == 0) {
      ++s;
      res = STATUS_ENC_NO_MAPPING;
      break;
    }
    if (!out.Reserve(n)) {  // granted above; kept for the writer's count
      res = STATUS_ENC_MORE_OUTPUT;
      break;
    }
    for (int32_t i = 0; i < n; ++i) out.Put(static_cast<char>(bytes[i]));
    s += used;
  }
  *srcLength = static_cast<int32_t>(s - src);
  *destLength = out.Written();
  return res;
}

// Writes nothing. A high half still waiting means the text ended inside a pair, which is reported
// once, as the half is cleared.
Result GbkEncoder::FinishNoBuffer(char*, int32_t* destLength) {
  *destLength = 0;
  if (pendingHighSurrogate == 0) return STATUS_OK;
  pendingHighSurrogate = 0;
  return STATUS_ILLEGAL_INPUT;
}

Result GbkEncoder::Reset() {
  pendingHighSurrogate = 0;
  return BufferedEncoder::Reset();
}

// Adds to the caller's set without clearing it. A creator that returns null contributes nothing.
// ASCII and the euro sign are set explicitly because the conversion handles both outside the
// reverse index.
Result GbkEncoder::FillRepresentable(uint32_t* set) {
  FillGbkRepresentable(set);
  FillFromSub(extensionEncoder, &GbkEncoder::CreateExtensionEncoder, set);
  FillFromSub(fourByteEncoder, &GbkEncoder::CreateFourByteEncoder, set);
  SetRepresentableRange(set, 0, 0x7F);
  SetRepresentable(set, 0x20AC);
  return STATUS_OK;
}

Result CreateGbkEncoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<GbkEncoder>(outer, iid, result);
}

}  // namespace kelvo
