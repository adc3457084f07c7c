#include "converters/unicode/utf32_decoder.h"

#include <algorithm>
#include <cstring>

#include "engine/kernels/utf32_kernels.h"
#include "support/component_constructor.h"

namespace kelvo {
namespace {

// Units of the UTF-16 form of a 4-byte value.
inline int32_t UnitsOf(uint32_t value) { return value >= 0x10000 && value <= 0x10FFFF ? 2 : 1; }

inline void WriteValue(uint32_t value, Unichar* d) {
  if (value <= 0xFFFF) {
    d[0] = static_cast<Unichar>(value);
  } else if (value <= 0x10FFFF) {
    value -= 0x10000;
    d[0] = static_cast<Unichar>(0xD800 | (value >> 10));
    d[1] = static_cast<Unichar>(0xDC00 | (value & 0x3FF));
  } else {
    d[0] = 0xFFFD;
  }
}

}  // namespace

uint32_t Utf32Decoder::ValueOf(const uint8_t* g) const {
  if (bigEndian)
    return (uint32_t{g[0]} << 24) | (uint32_t{g[1]} << 16) | (uint32_t{g[2]} << 8) | g[3];
  return (uint32_t{g[3]} << 24) | (uint32_t{g[2]} << 16) | (uint32_t{g[1]} << 8) | g[0];
}

Result Utf32Decoder::Convert(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) {
  const auto* s = reinterpret_cast<const uint8_t*>(src);
  const uint8_t* const srcStart = s;
  const uint8_t* const srcEnd = s + *srcLength;
  Unichar* d = dest;
  Unichar* const destEnd = dest + *destLength;
  Result res = STATUS_OK;

  if (heldCount > 0) {
    if (d == destEnd || s == srcEnd) {
      *srcLength = 0;
      *destLength = 0;
      return d == destEnd ? STATUS_MORE_OUTPUT : STATUS_MORE_INPUT;
    }
    const int32_t take = std::min<int32_t>(4 - heldCount, static_cast<int32_t>(srcEnd - s));
    if (heldCount + take < 4) {
      std::memcpy(held + heldCount, s, static_cast<size_t>(take));
      heldCount += take;
      *srcLength = take;
      *destLength = 0;
      return STATUS_MORE_INPUT;
    }
    uint8_t group[4];
    std::memcpy(group, held, static_cast<size_t>(heldCount));
    std::memcpy(group + heldCount, s, static_cast<size_t>(take));
    const uint32_t value = ValueOf(group);
    if (UnitsOf(value) > destEnd - d) {
      // A pair with room for one unit: the group stays whole for the next call.
      *srcLength = 0;
      *destLength = 0;
      return STATUS_MORE_OUTPUT;
    }
    WriteValue(value, d);
    d += UnitsOf(value);
    s += take;
    heldCount = 0;
  }

  kernels::DecodeUtf32AtLevel(kernels::ActiveCpuLevel(), s, srcEnd, d, destEnd, bigEndian);
  // The kernel stops before a whole group only when its units do not fit.
  if (srcEnd - s >= 4) {
    res = STATUS_MORE_OUTPUT;
  } else if (s != srcEnd) {
    heldCount = static_cast<int32_t>(srcEnd - s);
    std::memcpy(held, s, static_cast<size_t>(heldCount));
    s = srcEnd;
    res = STATUS_MORE_INPUT;
  }
  *srcLength = static_cast<int32_t>(s - srcStart);
  *destLength = static_cast<int32_t>(d - dest);
  return res;
}

Result Utf32Decoder::GetMaxLength(const char*, int32_t srcLength, int32_t* destLength) {
  // Up to three held bytes complete at most one group more than the new
  // bytes alone, so the groups number at most ceil(srcLength / 4).
  *destLength = 2 * (srcLength / 4 + (srcLength % 4 != 0 ? 1 : 0));
  return STATUS_OK;
}

Result Utf32Decoder::Reset() {
  heldCount = 0;
  return STATUS_OK;
}

Result CreateUtf32BeDecoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<Utf32Decoder>(outer, iid, result, true);
}

Result CreateUtf32LeDecoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<Utf32Decoder>(outer, iid, result, false);
}

}  // namespace kelvo
