#include "converters/unicode/utf8_encoder.h"

#include <cstddef>
#include <cstring>

#include "converters/unicode/length_bound.h"
#include "converters/unicode/utf8_levels.h"
#include "support/component_constructor.h"

namespace kelvo {
namespace {

inline bool IsHighSurrogate(Unichar u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLowSurrogate(Unichar u) { return u >= 0xDC00 && u <= 0xDFFF; }

using kernels::Put3;
using kernels::PutPair;
using utf8::CpuLevel;
using utf8::LevelKernels;

// The bulk of the text: a window of units for which the room suffices even
// with every unit taking 3 bytes and one more byte for the word stores,
// handled 8 units at a time by the block kernel (a block with a lone
// surrogate, and the window's last few units, unit by unit), window after
// window until the room or the input runs short. Leaves lone surrogates
// and pairs that cross the window to the careful loop. From SSSE3 up the level's block
// kernel takes the window first, and again after each block it left.
template <CpuLevel kLevel>
inline void EncodeBulk(const Unichar*& sRef, const Unichar* end, uint8_t*& dRef, uint8_t* dend) {
  const Unichar* s = sRef;
  uint8_t* d = dRef;
  for (;;) {
    const size_t avail = static_cast<size_t>(end - s);
    const size_t room = static_cast<size_t>(dend - d);
    size_t window = room > 0 ? (room - 1) / 3 : 0;
    if (window > avail) window = avail;
    if (window < 16) break;
    const Unichar* const stop = s + window;
    while (s < stop) {
      if (stop - s >= 8) {
        if constexpr (LevelKernels<kLevel>::kBlocks) {
          LevelKernels<kLevel>::EncodePlain(s, stop, d, dend);
          if (s == stop) break;
        }
        if (stop - s >= 8 && LevelKernels<kLevel>::EncodeUtf8Block8(s, d, dend)) continue;
      }
      // Unit by unit: a block with a lone surrogate, or the window's last
      // few units (then the next window starts right after them).
      const Unichar* const blockEnd = stop - s < 8 ? stop : s + 8;
      while (s < blockEnd) {
        const uint32_t u = *s;
        if (u < 0x80) {
          *d++ = static_cast<uint8_t>(u);
          ++s;
        } else if (u < 0x800) {
          d[0] = static_cast<uint8_t>(0xC0 | (u >> 6));
          d[1] = static_cast<uint8_t>(0x80 | (u & 0x3F));
          d += 2;
          ++s;
        } else if ((u & 0xF800) != 0xD800) {
          d = Put3(d, u);
          ++s;
        } else {
          if (u >= 0xDC00 || stop - s < 2 || !IsLowSurrogate(s[1])) goto done;
          d = PutPair(d, static_cast<Unichar>(u), s[1]);
          s += 2;
        }
      }
    }
  }
done:
  sRef = s;
  dRef = d;
}

// Encodes units while the room is known to suffice without testing it per
// unit: a window of room / 3 units always fits, since no unit takes more
// than 3 bytes and a pair takes 4 for two units. A high surrogate whose
// pair would leave the window, or that ends the input, is left to the
// unit-by-unit path.
template <CpuLevel kLevel>
inline void EncodeWithRoom(const Unichar*& sRef, const Unichar* end, uint8_t*& dRef,
                           uint8_t* dend) {
  EncodeBulk<kLevel>(sRef, end, dRef, dend);
  const Unichar* s = sRef;
  uint8_t* d = dRef;
  for (;;) {
    const size_t avail = static_cast<size_t>(end - s);
    const size_t room = static_cast<size_t>(dend - d);
    if (avail == 0 || room == 0) break;
    if (*s < 0x80) {
      const size_t n = LevelKernels<kLevel>::NarrowAscii(s, avail < room ? avail : room, d);
      s += n;
      d += n;
      continue;
    }
    size_t window = room / 3;
    if (window > avail) window = avail;
    if (window == 0) break;
    const Unichar* const stop = s + window;
    bool blocked = false;
    while (s < stop) {
      const Unichar u = *s;
      if (u < 0x80) {
        // Short ASCII stretches inside other text stay in this loop; a long
        // run goes back to the wide copy.
        if (stop - s >= 16 && s[1] < 0x80) break;
        *d++ = static_cast<uint8_t>(u);
        ++s;
      } else if (u < 0x800) {
        d[0] = static_cast<uint8_t>(0xC0 | (u >> 6));
        d[1] = static_cast<uint8_t>(0x80 | (u & 0x3F));
        d += 2;
        ++s;
      } else if (IsHighSurrogate(u)) {
        if (stop - s < 2) {
          blocked = true;
          break;
        }
        if (IsLowSurrogate(s[1])) {
          d = PutPair(d, u, s[1]);
          s += 2;
        } else {
          d = Put3(d, u);
          ++s;
        }
      } else {
        d = Put3(d, u);
        ++s;
      }
    }
    if (blocked) break;
  }
  sRef = s;
  dRef = d;
}

}  // namespace

template <bool kFast>
Result Utf8Encoder::ConvertImpl(const Unichar* src, int32_t* srcLength, char* dest,
                                int32_t* destLength) {
  const Unichar* s = src;
  const Unichar* const end = src + *srcLength;
  auto* const dbegin = reinterpret_cast<uint8_t*>(dest);
  uint8_t* d = dbegin;
  uint8_t* const dend = dbegin + *destLength;

  if (highSurrogate != 0) {
    if (s == end) {
      *srcLength = 0;
      *destLength = 0;
      return STATUS_ENC_MORE_INPUT;
    }
    if (dend - d < 4) {
      *srcLength = 0;
      *destLength = 0;
      return STATUS_ENC_MORE_OUTPUT;
    }
    if (IsLowSurrogate(*s)) {
      d = PutPair(d, highSurrogate, *s);
      ++s;
    } else {
      d = Put3(d, highSurrogate);
    }
    highSurrogate = 0;
  }

  [[maybe_unused]] const CpuLevel level = kernels::ActiveCpuLevel();
  for (;;) {
    if constexpr (kFast) {
      switch (level) {
#if KELVO_X86_LEVELS
        case CpuLevel::kAvx2:
          EncodeWithRoom<CpuLevel::kAvx2>(s, end, d, dend);
          break;
        case CpuLevel::kSsse3:
          EncodeWithRoom<CpuLevel::kSsse3>(s, end, d, dend);
          break;
#endif
#if KELVO_SSE2
        case CpuLevel::kSse2:
          EncodeWithRoom<CpuLevel::kSse2>(s, end, d, dend);
          break;
#endif
        default:
          EncodeWithRoom<CpuLevel::kScalar>(s, end, d, dend);
          break;
      }
    }
    if (s == end) break;
    const Unichar u = *s;
    const ptrdiff_t room = dend - d;
    if (u < 0x80) {
      if (room < 1) goto full;
      *d++ = static_cast<uint8_t>(u);
      ++s;
    } else if (u < 0x800) {
      if (room < 2) goto full;
      d[0] = static_cast<uint8_t>(0xC0 | (u >> 6));
      d[1] = static_cast<uint8_t>(0x80 | (u & 0x3F));
      d += 2;
      ++s;
    } else if (IsHighSurrogate(u)) {
      if (s + 1 == end) {
        // Its low half may come with the next call.
        highSurrogate = u;
        *destLength = static_cast<int32_t>(d - dbegin);
        return STATUS_ENC_MORE_INPUT;
      }
      if (room < 4) goto full;
      if (IsLowSurrogate(s[1])) {
        d = PutPair(d, u, s[1]);
        s += 2;
      } else {
        d = Put3(d, u);
        ++s;
      }
    } else {
      if (room < 3) goto full;
      d = Put3(d, u);
      ++s;
    }
  }
  *destLength = static_cast<int32_t>(d - dbegin);
  return STATUS_OK;

full:
  *srcLength = static_cast<int32_t>(s - src);
  *destLength = static_cast<int32_t>(d - dbegin);
  return STATUS_ENC_MORE_OUTPUT;
}

Result Utf8Encoder::Convert(const Unichar* src, int32_t* srcLength, char* dest,
                            int32_t* destLength) {
  return ConvertImpl<true>(src, srcLength, dest, destLength);
}

Result Utf8Encoder::ConvertPlain(const Unichar* src, int32_t* srcLength, char* dest,
                                 int32_t* destLength) {
  return ConvertImpl<false>(src, srcLength, dest, destLength);
}

Result Utf8Encoder::Finish(char* dest, int32_t* destLength) {
  if (highSurrogate == 0) {
    *destLength = 0;
    return STATUS_OK;
  }
  if (*destLength < 3) {
    *destLength = 0;
    return STATUS_ENC_MORE_OUTPUT;
  }
  Put3(reinterpret_cast<uint8_t*>(dest), highSurrogate);
  highSurrogate = 0;
  *destLength = 3;
  return STATUS_OK;
}

Result Utf8Encoder::GetMaxLength(const Unichar*, int32_t srcLength, int32_t* destLength) {
  // A held high surrogate needs its 3 bytes too; the count saturates rather
  // than wrap for the largest inputs.
  *destLength = LengthBound(3, srcLength, 3);
  return STATUS_OK;
}

Result Utf8Encoder::Reset() {
  highSurrogate = 0;
  return STATUS_OK;
}

Result Utf8Encoder::SetErrorBehavior(int32_t, FallbackEncoder*, Unichar) { return STATUS_OK; }

Result Utf8Encoder::FillRepresentable(uint32_t* set) {
  std::memset(set, 0xFF, kRepresentableSetWords * sizeof(uint32_t));
  return STATUS_OK;
}

Result CreateUtf8Encoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<Utf8Encoder>(outer, iid, result);
}

}  // namespace kelvo
