/*
 * Turns UTF-16 units into 4-byte values, joining surrogate pairs even when they are split between
 * two calls. The state carried over is one held high surrogate: Convert settles it first, then
 * hands the rest of the input to a bulk kernel and may hold a new one at the end. After the last
 * Convert, Finish must be called to write a surrogate still held, while Reset drops it unwritten.
 */
#include "converters/unicode/utf32_encoder.h"

#include <cstring>

#include "engine/kernels/utf32_kernels.h"
#include "support/component_constructor.h"
#include "converters/unicode/length_bound.h"

namespace kelvo {
namespace {

inline bool IsHighSurrogate(Unichar u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLowSurrogate(Unichar u) { return u >= 0xDC00 && u <= 0xDFFF; }
inline uint32_t CodePoint(Unichar high, Unichar low) {
  // For 0xD83D and 0xDE00 this is 0xF400 + 0x200 + 0x10000 = 0x1F600.
  return ((uint32_t{high} - 0xD800) << 10) + (uint32_t{low} - 0xDC00) + 0x10000;
}

}  // namespace

void Utf32Encoder::Write(uint32_t value, char* d) const {
  const uint8_t b[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                        static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  if (bigEndian) {
    std::memcpy(d, b, 4);
  } else {
    const uint8_t r[4] = {b[3], b[2], b[1], b[0]};
    std::memcpy(d, r, 4);
  }
}

Result Utf32Encoder::Convert(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength) {
  const Unichar* s = src;
  const Unichar* const srcEnd = src + *srcLength;
  char* d = dest;
  char* const destEnd = dest + *destLength;

  if (highSurrogate) {
    // The next unit decides what the held one becomes, and either outcome takes 4 bytes, so
    // without both a unit and the room nothing changes.
    if (s == srcEnd || destEnd - d < 4) {
      *srcLength = 0;
      *destLength = 0;
      return s == srcEnd ? STATUS_ENC_MORE_INPUT : STATUS_ENC_MORE_OUTPUT;
    }
    if (IsLowSurrogate(*s)) {
      Write(CodePoint(highSurrogate, *s), d);
      ++s;
    } else {
      // The unit at s is not consumed here: it is encoded below like the rest, and may itself be a
      // high surrogate that starts a pair.
      Write(highSurrogate, d);
    }
    d += 4;
    highSurrogate = 0;
  }

  Result res = STATUS_OK;
  auto* bytes = reinterpret_cast<uint8_t*>(d);
  kernels::EncodeUtf32AtLevel(kernels::ActiveCpuLevel(), s, srcEnd, bytes,
                              reinterpret_cast<uint8_t*>(destEnd), bigEndian);
  d = reinterpret_cast<char*>(bytes);
  if (s != srcEnd) {
    // The held unit counts as consumed though it has produced no bytes: a lone 0xD83D as input
    // reports 1 unit read and 0 bytes written.
    if (IsHighSurrogate(*s) && s + 1 == srcEnd) {
      // Its low half may start the next call, whatever the room.
      highSurrogate = *s;
      ++s;
      res = STATUS_ENC_MORE_INPUT;
    } else {
      res = STATUS_ENC_MORE_OUTPUT;
    }
  }
  *srcLength = static_cast<int32_t>(s - src);
  *destLength = static_cast<int32_t>(d - dest);
  return res;
}

Result Utf32Encoder::Finish(char* dest, int32_t* destLength) {
  if (!highSurrogate) {
    *destLength = 0;
    return STATUS_OK;
  }
  if (*destLength < 4) {
    *destLength = 0;
    return STATUS_ENC_MORE_OUTPUT;
  }
  Write(highSurrogate, dest);
  highSurrogate = 0;
  *destLength = 4;
  return STATUS_OK;
}

Result Utf32Encoder::GetMaxLength(const Unichar*, int32_t srcLength, int32_t* destLength) {
  // A held high surrogate that meets no low half is written on its own.
  *destLength = LengthBound(4, srcLength, highSurrogate ? 4 : 0);
  return STATUS_OK;
}

Result Utf32Encoder::Reset() {
  highSurrogate = 0;
  return STATUS_OK;
}

Result Utf32Encoder::SetErrorBehavior(int32_t behavior, FallbackEncoder* fallback, Unichar) {
  // Checked before the assignment, so a refused call keeps the earlier fallback.
  if (behavior == ON_ERROR_FALLBACK && !fallback) return STATUS_NULL_POINTER;
  fallbackEncoder = QvPtr<FallbackEncoder>(fallback);
  return STATUS_OK;
}

Result Utf32Encoder::FillRepresentable(uint32_t* set) {
  std::memset(set, 0xFF, kRepresentableSetWords * sizeof(uint32_t));
  return STATUS_OK;
}

Result CreateUtf32BeEncoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<Utf32Encoder>(outer, iid, result, true);
}

Result CreateUtf32LeEncoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<Utf32Encoder>(outer, iid, result, false);
}

}  // namespace kelvo
