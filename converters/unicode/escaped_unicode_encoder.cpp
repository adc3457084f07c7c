/*
 * Escapes text with one unit of lookahead, needed only to decide whether a backslash is doubled.
 * Convert first settles a backslash held from the call before, then writes each unit whole or not
 * at all. heldBackslash links the calls: Convert sets it, the next Convert or Finish writes the
 * backslash and clears it, and Reset discards it. Without Finish after the last Convert, a
 * backslash that ends the text is lost.
 */
#include "converters/unicode/escaped_unicode_encoder.h"

#include <cstring>

#include "support/component_constructor.h"
#include "converters/unicode/length_bound.h"

namespace kelvo {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

inline bool KeepsSingleBackslash(Unichar next) { return next == 'n' || next == 'r' || next == 't'; }

}  // namespace

Result EscapedUnicodeEncoder::Convert(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength) {
  const Unichar* s = src;
  const Unichar* const srcEnd = src + *srcLength;
  char* d = dest;
  char* const destEnd = dest + *destLength;
  if (heldBackslash) {
    if (s == srcEnd) {
      *srcLength = 0;
      *destLength = 0;
      return STATUS_OK;
    }
    // *s is only looked at here; the loop below writes it. If "\" ended the last call and this one
    // starts with "n", one backslash goes out now and the "n" follows from the loop.
    const int32_t need = KeepsSingleBackslash(*s) ? 1 : 2;
    if (destEnd - d < need) {
      *srcLength = 0;
      *destLength = 0;
      return STATUS_ENC_MORE_OUTPUT;
    }
    *d++ = '\\';
    if (need == 2) *d++ = '\\';
    heldBackslash = false;
  }

  Result res = STATUS_OK;
  while (s < srcEnd) {
    const Unichar u = *s;
    // Tested before the room check, so a final backslash is consumed even when the output is full.
    // It also guarantees that s[1] below lies inside the input.
    if (u == '\\' && s + 1 == srcEnd) {
      // The unit after it is not ours to read: the next call or Finish
      // writes it. The input is still all consumed.
      heldBackslash = true;
      ++s;
      break;
    }
    int32_t need = 1;
    if (u >= 0x80)
      need = 6;
    else if (u == '\\' && !KeepsSingleBackslash(s[1]))
      need = 2;
    // Stops before the unit, so an escape is never cut in the middle and the unit can be passed
    // again.
    if (destEnd - d < need) {
      res = STATUS_ENC_MORE_OUTPUT;
      break;
    }
    if (u >= 0x80) {
      *d++ = '\\';
      *d++ = 'u';
      *d++ = kHexDigits[(u >> 12) & 15];
      *d++ = kHexDigits[(u >> 8) & 15];
      *d++ = kHexDigits[(u >> 4) & 15];
      *d++ = kHexDigits[u & 15];
    } else {
      *d++ = static_cast<char>(u);
      if (need == 2) *d++ = '\\';
    }
    ++s;
  }
  *srcLength = static_cast<int32_t>(s - src);
  *destLength = static_cast<int32_t>(d - dest);
  return res;
}

Result EscapedUnicodeEncoder::Finish(char* dest, int32_t* destLength) {
  if (!heldBackslash) {
    *destLength = 0;
    return STATUS_OK;
  }
  // The backslash stays held, so Finish can be called again with more room.
  if (*destLength < 2) {
    *destLength = 0;
    return STATUS_ENC_MORE_OUTPUT;
  }
  dest[0] = '\\';
  dest[1] = '\\';
  heldBackslash = false;
  *destLength = 2;
  return STATUS_OK;
}

// A held backslash was counted as read by an earlier call, so srcLength does not cover its bytes.
Result EscapedUnicodeEncoder::GetMaxLength(const Unichar*, int32_t srcLength, int32_t* destLength) {
  *destLength = LengthBound(6, srcLength, heldBackslash ? 2 : 0);
  return STATUS_OK;
}

Result EscapedUnicodeEncoder::Reset() {
  heldBackslash = false;
  return BufferedEncoder::Reset();
}

Result EscapedUnicodeEncoder::ConvertNoBufferNoError(const Unichar*, int32_t* srcLength, char*,
                                                     int32_t* destLength) {
  *srcLength = 0;
  *destLength = 0;
  return STATUS_NOT_IMPLEMENTED;
}

Result EscapedUnicodeEncoder::FillRepresentable(uint32_t* set) {
  std::memset(set, 0xFF, kRepresentableSetWords * sizeof(uint32_t));
  return STATUS_OK;
}

Result CreateEscapedUnicodeEncoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<EscapedUnicodeEncoder>(outer, iid, result);
}

}  // namespace kelvo
