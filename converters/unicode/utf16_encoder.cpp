/*
 * Encodes 16-bit units by copying them out as bytes, swapped where needed, behind an optional
 * mark. The pending mark is the only state that changes between calls: Convert or Finish,
 * whichever first has two bytes of room, writes and clears it, and Reset restores it. GetMaxLength
 * reads the same field, so its answer shrinks once the mark is out.
 */
#include "converters/unicode/utf16_encoder.h"

#include <algorithm>
#include <cstring>

#include "support/component_constructor.h"
#include "converters/unicode/length_bound.h"
#include "converters/unicode/byte_order.h"

namespace kelvo {

Utf16EncoderBase::Utf16EncoderBase(bool bigEndian, Unichar pendingMark)
    : pendingMark(pendingMark), initialMark(pendingMark), swapUnits(bigEndian != HostIsBigEndian()) {}

void Utf16EncoderBase::CopyUnits(char* dest, const Unichar* src, int32_t count) {
  Copy16(dest, src, static_cast<size_t>(count), swapUnits);
}

Result Utf16EncoderBase::Convert(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength) {
  char* d = dest;
  int32_t room = *destLength;
  if (pendingMark) {
    // The mark stays pending and no input is taken, so the caller can repeat the same call with
    // more room.
    if (room < 2) {
      *srcLength = 0;
      *destLength = 0;
      return STATUS_ENC_MORE_OUTPUT;
    }
    CopyUnits(d, &pendingMark, 1);
    pendingMark = 0;
    d += 2;
    room -= 2;
  }
  // Rounding down leaves an odd byte of room unused: 5 units with 7 bytes of room give 3 units in
  // 6 bytes and a request for more output.
  const int32_t units = std::min(*srcLength, room / 2);
  CopyUnits(d, src, units);
  const Result res = units < *srcLength ? STATUS_ENC_MORE_OUTPUT : STATUS_OK;
  *srcLength = units;
  *destLength = static_cast<int32_t>(d - dest) + 2 * units;
  return res;
}

Result Utf16EncoderBase::Finish(char* dest, int32_t* destLength) {
  if (!pendingMark) {
    *destLength = 0;
    return STATUS_OK;
  }
  if (*destLength < 2) {
    // The mark is part of the text: say so rather than end without it.
    *destLength = 0;
    return STATUS_ENC_MORE_OUTPUT;
  }
  CopyUnits(dest, &pendingMark, 1);
  pendingMark = 0;
  *destLength = 2;
  return STATUS_OK;
}

Result Utf16EncoderBase::GetMaxLength(const Unichar*, int32_t srcLength, int32_t* destLength) {
  // Worked out in 64 bits because doubling can leave the int32_t range: 0x40000000 units need 2^31
  // bytes.
  const int64_t exact = 2 * int64_t{srcLength} + (pendingMark ? 2 : 0);
  *destLength = LengthBound(2, srcLength, pendingMark ? 2 : 0);
  // A count cut down to fit is still a bound, but no longer the exact one.
  return exact == *destLength ? STATUS_ENC_EXACT_LENGTH : STATUS_OK;
}

Result Utf16EncoderBase::Reset() {
  pendingMark = initialMark;
  return STATUS_OK;
}

Result Utf16EncoderBase::SetErrorBehavior(int32_t, FallbackEncoder*, Unichar) { return STATUS_OK; }

Result Utf16EncoderBase::FillRepresentable(uint32_t* set) {
  std::memset(set, 0xFF, kRepresentableSetWords * sizeof(uint32_t));
  return STATUS_OK;
}

Result CreateUtf16BeEncoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<Utf16BeEncoder>(outer, iid, result);
}

Result CreateUtf16LeEncoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<Utf16LeEncoder>(outer, iid, result);
}

Result CreateUtf16Encoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<Utf16Encoder>(outer, iid, result);
}

}  // namespace kelvo
