#include "converters/unicode/utf16_decoder.h"

#include <algorithm>

#include "support/component_constructor.h"
#include "converters/unicode/byte_order.h"

namespace kelvo {

Utf16DecoderBase::Utf16DecoderBase(bool bigEndian)
    : bigEndian(bigEndian), swapUnits(bigEndian != HostIsBigEndian()) {}

Result Utf16DecoderBase::Convert(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) {
  const auto* s = reinterpret_cast<const uint8_t*>(src);
  const uint8_t* const srcStart = s;
  const uint8_t* const srcEnd = s + *srcLength;
  Unichar* d = dest;
  Unichar* const destEnd = dest + *destLength;

  if (state == kMarkPending || state == kMarkPendingByteHeld) {
    if (s == srcEnd) {
      *srcLength = 0;
      *destLength = 0;
      return state == kMarkPendingByteHeld ? STATUS_MORE_INPUT : STATUS_OK;
    }
    if (state == kMarkPending && srcEnd - s == 1) {
      // One byte cannot tell a mark from text: hold it, test with the next.
      heldByte = *s;
      state = kMarkPendingByteHeld;
      *srcLength = 1;
      *destLength = 0;
      return STATUS_MORE_INPUT;
    }
    const bool byteHeld = state == kMarkPendingByteHeld;
    const uint8_t first = byteHeld ? heldByte : s[0];
    const uint8_t second = byteHeld ? s[0] : s[1];
    const Unichar unit = UnitFromBytes(first, second, bigEndian);
    if (unit == 0xFEFF) {
      s += byteHeld ? 1 : 2;
      state = kNothingHeld;
    } else if (unit == 0xFFFE) {
      // A mark of the other byte order: the label is wrong, and every later
      // call says so again until Reset. A caller goes on one byte past the
      // count, so the count leaves out the mark's second byte: the caller
      // then resumes after the whole mark, at a unit boundary, and the
      // position is the same however the input was cut (the first byte,
      // when a previous call took it alone, is already consumed). Never
      // negative.
      *srcLength = byteHeld ? 0 : 1;
      *destLength = 0;
      return STATUS_ILLEGAL_INPUT;
    } else {
      state = byteHeld ? kByteHeld : kNothingHeld;
    }
  }

  if (state == kByteHeld && s < srcEnd) {
    if (d == destEnd) {
      *srcLength = static_cast<int32_t>(s - srcStart);
      *destLength = 0;
      return STATUS_MORE_OUTPUT;
    }
    *d++ = UnitFromBytes(heldByte, *s++, bigEndian);
    state = kNothingHeld;
  }

  const size_t units = std::min(static_cast<size_t>(srcEnd - s) / 2, static_cast<size_t>(destEnd - d));
  Copy16(d, s, units, swapUnits);
  s += units * 2;
  d += units;

  Result res = STATUS_OK;
  if (srcEnd - s == 1) {
    heldByte = *s++;
    state = kByteHeld;
  } else if (s != srcEnd) {
    res = STATUS_MORE_OUTPUT;
  }
  // A call that ends with half a unit held says so, so that a caller at the
  // end of its text knows a byte is left over instead of losing it unseen.
  if (res == STATUS_OK && state == kByteHeld) res = STATUS_MORE_INPUT;
  *srcLength = static_cast<int32_t>(s - srcStart);
  *destLength = static_cast<int32_t>(d - dest);
  return res;
}

Result Utf16DecoderBase::GetMaxLength(const char*, int32_t srcLength, int32_t* destLength) {
  const bool held = state == kByteHeld || state == kMarkPendingByteHeld;
  // The held byte pairs with the first new one: an odd length completes
  // one unit more. (Written without srcLength + 1, which could overflow.)
  *destLength = srcLength / 2 + (held && srcLength % 2 != 0 ? 1 : 0);
  return STATUS_OK;
}

Result Utf16DecoderBase::Reset() {
  state = kMarkPending;
  heldByte = 0;
  return STATUS_OK;
}

Result CreateUtf16BeDecoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<Utf16BeDecoder>(outer, iid, result);
}

Result CreateUtf16LeDecoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<Utf16LeDecoder>(outer, iid, result);
}

}  // namespace kelvo
