#include "converters/unicode/utf8_decoder.h"

#include <bit>
#include <cstring>

#include "converters/unicode/utf8_levels.h"
#include "support/component_constructor.h"

namespace kelvo {
namespace {

using utf8::CpuLevel;
using utf8::LevelKernels;

inline bool IsContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

inline uint64_t Load64(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// Widens the ASCII stretch at the start of 16 bytes with one 16-unit store
// whatever the stretch's length, so that no branch depends on where a word
// ends (in chat text words, spaces and emoji alternate at random). The
// units past the stretch are overwritten by what follows; those still past
// the output when the loop stops are put back from copies of the caller's
// units, taken in blocks of 32 before the first store that reaches them.
template <CpuLevel kLevel>
class SpeculativeAscii {
 public:
  // Widen needs 48 units of room at d: 16 written, up to 32 more copied.
  static constexpr ptrdiff_t kRoom = 48;

  explicit SpeculativeAscii(Unichar* d) : base_(d), saved_(d), reach_(d) {}
  SpeculativeAscii(const SpeculativeAscii&) = delete;
  SpeculativeAscii& operator=(const SpeculativeAscii&) = delete;

  // Returns the length of the ASCII stretch at s (16 when all are ASCII).
  size_t Widen(const uint8_t* s, Unichar* d) {
    if (saved_ < d) saved_ = base_ + ((d - base_) & ~ptrdiff_t{31});  // skipped by exact writes
    while (saved_ < d + 16) {
      std::memcpy(ring_ + ((saved_ - base_) & 63), saved_, 32 * sizeof(Unichar));
      saved_ += 32;
    }
    reach_ = d + 16;
    return LevelKernels<kLevel>::Widen16(s, d);
  }

  // Puts the caller's units back from d (the end of the output) on.
  void Restore(Unichar* d) const {
    for (Unichar* q = d; q < reach_; ++q) *q = ring_[(q - base_) & 63];
  }

 private:
  Unichar* const base_;
  Unichar* saved_;  // units before it (and from d on) are copied
  Unichar* reach_;  // one past the furthest unit a store wrote
  Unichar ring_[64];
};

// Rooms the emoji loop needs: the 16 bytes Widen reads after a 4-byte form,
// and Widen's room after the pair that form writes.
constexpr ptrdiff_t kEmojiInput = 4 + 16;
constexpr ptrdiff_t kEmojiOutput = 2 + SpeculativeAscii<CpuLevel::kScalar>::kRoom;

// Emoji-heavy text: 4-byte forms (and the 3-byte joiners and selectors of
// emoji sequences), each followed by the ASCII stretch before the next
// other byte, none, a space or a word, in one loop without a branch on the
// stretch's length. Stops at any other byte, or where the rooms run short.
template <CpuLevel kLevel>
__attribute__((noinline)) void DecodeEmojiRun(const uint8_t*& sRef, const uint8_t* end, Unichar*& dRef,
                                               Unichar* dend) {
  const uint8_t* s = sRef;
  Unichar* d = dRef;
  SpeculativeAscii<kLevel> ascii(d);
  while (end - s >= kEmojiInput && dend - d >= kEmojiOutput && s[0] >= 0xE0 && s[0] <= 0xF4) {
    if (s[0] >= 0xF0) {
      const uint32_t w = uint32_t(s[0]) | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16 | uint32_t(s[3]) << 24;
      if ((w & 0xC0C0C000u) != 0x80808000u) break;
      const uint32_t v = ((w & 0x07) << 18) | ((w << 4) & 0x3F000) | ((w >> 10) & 0x0FC0) | ((w >> 24) & 0x3F);
      if (v < 0x10000 || v >= 0x110000) break;
      d[0] = static_cast<Unichar>(0xD800 | ((v - 0x10000) >> 10));
      d[1] = static_cast<Unichar>(0xDC00 | (v & 0x3FF));
      d += 2;
      s += 4;
    } else {
      if (!IsContinuation(s[1]) || !IsContinuation(s[2])) break;
      const uint32_t v = (uint32_t(s[0] & 0x0F) << 12) | (uint32_t(s[1] & 0x3F) << 6) | (s[2] & 0x3F);
      if (v < 0x800 || v == 0xFEFF) break;
      *d++ = static_cast<Unichar>(v);
      s += 3;
    }
    const size_t n = ascii.Widen(s, d);
    s += n;
    d += n;
  }
  ascii.Restore(d);
  sRef = s;
  dRef = d;
}

// The bulk of the text, while at least 16 bytes and 16 units of room are
// left: ASCII in blocks of 16 bytes, runs of 2-byte forms four at a
// time, other forms one by one. Nothing is written past the units it
// reports. Stops where DecodeWellFormed's careful loop must look.
// From SSSE3 up the level's block kernel takes the text first, and again
// 64 bytes after each place where it stopped (a block it would not take:
// faults, surrogates, U+FEFF; or the end of the input or room).
template <CpuLevel kLevel>
inline bool DecodeBulk(const uint8_t*& sRef, const uint8_t* end, Unichar*& dRef, Unichar* dend) {
  const uint8_t* s = sRef;
  Unichar* d = dRef;
  bool multi = false;
  [[maybe_unused]] const uint8_t* retry = s;
  while (end - s >= 16 && dend - d >= 16) {
    if constexpr (LevelKernels<kLevel>::kBlocks) {
      if (s >= retry) {
        const uint8_t* const s0 = s;
        const Unichar* const d0 = d;
        LevelKernels<kLevel>::DecodePlain(s, end, d, dend);
        // Fewer units than bytes: some character took more than one byte.
        if (s - s0 != d - d0) multi = true;
        retry = s + 64;
        continue;
      }
    }
    const uint8_t b = *s;
    if (b < 0x80) {
      const size_t n = LevelKernels<kLevel>::WidenAsciiPrefix16(s, d);
      s += n;
      d += n;
      continue;
    }
    if ((b & 0xE0) == 0xC0) {
      // Runs of 2-byte forms (Cyrillic, Greek, Hebrew, Arabic words): four
      // at a time when the next 8 bytes are four leads of 0xC2-0xDF each
      // followed by a continuation byte.
      const uint64_t w = Load64(s);
      if ((w & 0xC0E0C0E0C0E0C0E0ull) == 0x80C080C080C080C0ull &&
          (((w & 0x001E001E001E001Eull) + 0x7FFF7FFF7FFF7FFFull) & 0x8000800080008000ull) ==
              0x8000800080008000ull) {
        const uint64_t units = ((w & 0x001F001F001F001Full) << 6) | ((w >> 8) & 0x003F003F003F003Full);
        if constexpr (std::endian::native == std::endian::little) {
          std::memcpy(d, &units, 8);
        } else {
          for (int k = 0; k < 4; ++k) d[k] = static_cast<Unichar>(units >> (16 * k));
        }
        d += 4;
        s += 8;
        multi = true;
        continue;
      }
      if (b < 0xC2 || !IsContinuation(s[1])) break;
      *d++ = static_cast<Unichar>((uint32_t(b & 0x1F) << 6) | (s[1] & 0x3F));
      s += 2;
      multi = true;
      continue;
    }
    if ((b & 0xF0) == 0xE0) {
      // Runs of 3-byte forms (CJK, kana, hangul): two at a time when the
      // next 6 bytes are two leads of 0xE0-0xEF with two continuation
      // bytes each, and neither form is overlong or U+FEFF.
      if constexpr (std::endian::native == std::endian::little) {
        const uint64_t w = Load64(s);
        if ((w & 0xC0C0F0C0C0F0ull) == 0x8080E08080E0ull) {
          const uint32_t u0 = (uint32_t(w & 0x0F) << 12) | (uint32_t(w >> 2) & 0x0FC0) | (uint32_t(w >> 16) & 0x3F);
          const uint32_t u1 = (uint32_t((w >> 24) & 0x0F) << 12) | (uint32_t(w >> 26) & 0x0FC0) |
                              (uint32_t(w >> 40) & 0x3F);
          if (u0 >= 0x800 && u1 >= 0x800 && u0 != 0xFEFF && u1 != 0xFEFF) {
            d[0] = static_cast<Unichar>(u0);
            d[1] = static_cast<Unichar>(u1);
            d += 2;
            s += 6;
            multi = true;
            continue;
          }
        }
      }
      if (!IsContinuation(s[1]) || !IsContinuation(s[2])) break;
      const uint32_t v = (uint32_t(b & 0x0F) << 12) | (uint32_t(s[1] & 0x3F) << 6) | (s[2] & 0x3F);
      if (v < 0x800) break;
      if (v != 0xFEFF) *d++ = static_cast<Unichar>(v);
      s += 3;
      multi = true;
      continue;
    }
    // 4-byte forms, in runs (emoji come in groups): each as one
    // little-endian word, one test for its three continuation bytes.
    const uint8_t* const runStart = s;
    DecodeEmojiRun<kLevel>(s, end, d, dend);
    if (s == runStart) break;
    multi = true;
  }
  sRef = s;
  dRef = d;
  return multi;
}

// Decodes whole, well-formed characters between characters: ASCII runs,
// 2-byte forms, 3-byte forms (surrogate code points included, U+FEFF
// dropped) and 4-byte forms of supplementary characters. It stops at the
// first byte that needs the byte-at-a-time rules: a fault, an overlong or
// out-of-range form, 5- and 6-byte forms, a character cut by the end of the
// input, or a character for which the destination has no room.
// Returns true when it decoded at least one multi-byte character.
template <CpuLevel kLevel>
inline bool DecodeWellFormed(const uint8_t*& sRef, const uint8_t* end, Unichar*& dRef,
                             Unichar* dend) {
  bool multi = DecodeBulk<kLevel>(sRef, end, dRef, dend);
  const uint8_t* s = sRef;
  Unichar* d = dRef;
  while (s < end && d < dend) {
    const uint8_t b = *s;
    if (b < 0x80) {
      const size_t avail = static_cast<size_t>(end - s);
      const size_t room = static_cast<size_t>(dend - d);
      const size_t n = LevelKernels<kLevel>::WidenAscii(s, avail < room ? avail : room, d);
      s += n;
      d += n;
      continue;
    }
    if (end - s < 4) break;  // the last few bytes take the careful path
    if (b >= 0xE0) {
      if (b < 0xF0) {
        if (!IsContinuation(s[1]) || !IsContinuation(s[2])) break;
        const uint32_t v = (uint32_t(b & 0x0F) << 12) | (uint32_t(s[1] & 0x3F) << 6) | (s[2] & 0x3F);
        if (v < 0x800) break;
        if (v != 0xFEFF) *d++ = static_cast<Unichar>(v);
        s += 3;
        multi = true;
        continue;
      }
      if (b > 0xF4 || dend - d < 2) break;
      if (!IsContinuation(s[1]) || !IsContinuation(s[2]) || !IsContinuation(s[3])) break;
      const uint32_t v = (uint32_t(b & 0x07) << 18) | (uint32_t(s[1] & 0x3F) << 12) |
                         (uint32_t(s[2] & 0x3F) << 6) | (s[3] & 0x3F);
      if (v < 0x10000 || v >= 0x110000) break;
      d[0] = static_cast<Unichar>(0xD800 | ((v - 0x10000) >> 10));
      d[1] = static_cast<Unichar>(0xDC00 | (v & 0x3FF));
      d += 2;
      s += 4;
      multi = true;
      continue;
    }
    if (b < 0xC2 || !IsContinuation(s[1])) break;
    *d++ = static_cast<Unichar>((uint32_t(b & 0x1F) << 6) | (s[1] & 0x3F));
    s += 2;
    multi = true;
  }
  sRef = s;
  dRef = d;
  return multi;
}

}  // namespace

template <bool kFast>
Result Utf8Decoder::ConvertImpl(const char* src, int32_t* srcLength, Unichar* dest,
                                int32_t* destLength) {
  const auto* const begin = reinterpret_cast<const uint8_t*>(src);
  const uint8_t* const end = begin + *srcLength;
  const uint8_t* s = begin;
  Unichar* d = dest;
  Unichar* const dend = dest + *destLength;
  Result res;
  // Bytes reported as consumed relative to s when the call stops.
  int32_t adjust = 0;
  [[maybe_unused]] const CpuLevel level = kernels::ActiveCpuLevel();

  for (;;) {
    if constexpr (kFast) {
      if (remaining == 0 && s < end && d < dend) {
        const uint8_t* before = s;
        bool multi;
        switch (level) {
#if KELVO_X86_LEVELS
          case CpuLevel::kAvx2:
            multi = DecodeWellFormed<CpuLevel::kAvx2>(s, end, d, dend);
            break;
          case CpuLevel::kSsse3:
            multi = DecodeWellFormed<CpuLevel::kSsse3>(s, end, d, dend);
            break;
#endif
#if KELVO_SSE2
          case CpuLevel::kSse2:
            multi = DecodeWellFormed<CpuLevel::kSse2>(s, end, d, dend);
            break;
#endif
          default:
            multi = DecodeWellFormed<CpuLevel::kScalar>(s, end, d, dend);
            break;
        }
        if (s != before) {
          length = 1;
          if (multi) value = 0;
        }
      }
    }
    if (s == end) {
      res = remaining != 0 ? STATUS_MORE_INPUT : STATUS_OK;
      break;
    }
    // Room is tested before every byte, also before bytes that write nothing.
    if (d == dend) {
      res = STATUS_MORE_OUTPUT;
      break;
    }
    const uint8_t b = *s;
    if (remaining == 0) {
      if (b < 0x80) {
        *d++ = b;
        length = 1;
      } else if (b < 0xC0 || b >= 0xFE) {
        res = STATUS_UNEXPECTED;  // illegal first byte, not counted
        break;
      } else if (b < 0xE0) {
        remaining = 1;
        value = uint32_t(b & 0x1F) << 6;
        length = 2;
      } else if (b < 0xF0) {
        remaining = 2;
        value = uint32_t(b & 0x0F) << 12;
        length = 3;
      } else if (b < 0xF8) {
        remaining = 3;
        value = uint32_t(b & 0x07) << 18;
        length = 4;
      } else if (b < 0xFC) {
        remaining = 4;
        value = uint32_t(b & 0x03) << 24;
        length = 5;
      } else {
        remaining = 5;
        value = uint32_t(b & 0x01) << 30;
        length = 6;
      }
      ++s;
      continue;
    }
    if (!IsContinuation(b)) {
      // Report one byte less, so that a caller who resets and skips one
      // byte past the count drops the byte before this one and reads this
      // one again as the start of a new character.
      res = STATUS_UNEXPECTED;
      adjust = -1;
      break;
    }
    const uint32_t v = value | (uint32_t(b & 0x3F) << (6 * (remaining - 1)));
    if (remaining > 1) {
      value = v;
      --remaining;
      ++s;
      continue;
    }
    if (v >= 0x110000) {
      *d++ = 0xFFFD;
      ToRest();
      ++s;
      continue;
    }
    // 5- and 6-byte forms never carry a value below 0x110000 legitimately;
    // like the other overlong forms they would let a byte filter be bypassed.
    const bool overlong = length >= 5 || (v < 0x10000 && (length == 4 || (length == 3 && v < 0x800) ||
                                                          (length == 2 && v < 0x80)));
    if (overlong) {
      value = v;
      remaining = 0;
      res = STATUS_UNEXPECTED;  // the form's last byte is not counted
      break;
    }
    if (v >= 0x10000) {
      // A surrogate pair is written whole or not at all: with one unit of
      // room, stop before the last byte and keep the state as it was.
      if (dend - d < 2) {
        res = STATUS_MORE_OUTPUT;
        break;
      }
      d[0] = static_cast<Unichar>(0xD800 | ((v - 0x10000) >> 10));
      d[1] = static_cast<Unichar>(0xDC00 | (v & 0x3FF));
      d += 2;
    } else if (v != 0xFEFF) {
      // Surrogate code points pass through as they are, so a pair written
      // as two 3-byte forms comes out as the pair. U+FEFF is dropped
      // wherever it stands.
      *d++ = static_cast<Unichar>(v);
    }
    ToRest();
    ++s;
  }

  *srcLength = static_cast<int32_t>(s - begin) + adjust;
  *destLength = static_cast<int32_t>(d - dest);
  return res;
}

Result Utf8Decoder::Convert(const char* src, int32_t* srcLength, Unichar* dest,
                            int32_t* destLength) {
  return ConvertImpl<true>(src, srcLength, dest, destLength);
}

Result Utf8Decoder::ConvertPlain(const char* src, int32_t* srcLength, Unichar* dest,
                                 int32_t* destLength) {
  return ConvertImpl<false>(src, srcLength, dest, destLength);
}

Result Utf8Decoder::GetMaxLength(const char*, int32_t srcLength, int32_t* destLength) {
  *destLength = srcLength;
  return STATUS_OK;
}

Result Utf8Decoder::Reset() {
  ToRest();
  return STATUS_OK;
}

Result CreateUtf8Decoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<Utf8Decoder>(outer, iid, result);
}

}  // namespace kelvo
