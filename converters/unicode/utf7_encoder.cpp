#include "converters/unicode/utf7_encoder.h"

#include <bit>
#include <cstring>

#include "engine/kernels/cpu_level.h"
#include "engine/kernels/vector_target.h"
#include "support/component_constructor.h"

#if KELVO_SSE2
#include <emmintrin.h>
#endif
#if KELVO_X86_LEVELS
#include <tmmintrin.h>
#endif

namespace kelvo {
namespace {

#if KELVO_SSE2
// The 8 sextets of the 48 bits w (first at bit 47) as 8 bytes, the first
// lowest: each half of 24 bits spread over a 32-bit lane, then the bytes
// turned round.
inline uint64_t SpreadSextets(uint64_t w) {
  uint64_t z = (w & 0xFFFFFF) | (w >> 24) << 32;
  z = (z & 0x00000FFF00000FFFull) | (z & 0x00FFF00000FFF000ull) << 4;
  z = (z & 0x003F003F003F003Full) | (z & 0x0FC00FC00FC00FC0ull) << 2;
  return __builtin_bswap64(z);
}

// The base64 characters of 16 sextets.
inline __m128i Base64Chars16(__m128i sextets, uint8_t lastChar) {
  const __m128i from26 = _mm_cmpgt_epi8(sextets, _mm_set1_epi8(25));
  const __m128i from52 = _mm_cmpgt_epi8(sextets, _mm_set1_epi8(51));
  const __m128i is62 = _mm_cmpeq_epi8(sextets, _mm_set1_epi8(62));
  const __m128i is63 = _mm_cmpeq_epi8(sextets, _mm_set1_epi8(63));
  // 'A' + v, then 'a' - 26 from 26 up, '0' - 52 from 52 up, and the two last.
  __m128i c = _mm_add_epi8(sextets, _mm_set1_epi8('A'));
  c = _mm_add_epi8(c, _mm_and_si128(from26, _mm_set1_epi8('a' - 26 - 'A')));
  c = _mm_add_epi8(c, _mm_and_si128(from52, _mm_set1_epi8('0' - 52 - ('a' - 26))));
  c = _mm_add_epi8(c, _mm_and_si128(is62, _mm_set1_epi8('+' - ('0' + 10))));
  c = _mm_add_epi8(c, _mm_and_si128(is63, _mm_set1_epi8(static_cast<char>(lastChar - ('0' + 11)))));
  return c;
}
#endif

#if KELVO_X86_LEVELS
// Bit h for each ASCII byte of high nibble h, none for the others.
KELVO_TARGET_SSSE3 inline __m128i RowBit(__m128i bytes) {
  const __m128i rowBit = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, static_cast<char>(0x80), 0, 0, 0, 0, 0, 0, 0, 0);
  return _mm_shuffle_epi8(rowBit, _mm_and_si128(_mm_srli_epi16(bytes, 4), _mm_set1_epi8(0x0F)));
}

// Bits of the 16 bytes, 1 for each that is not in the set `rows` (see
// Utf7Encoder::directRows), given their RowBit; bytes from 0x80 up are in
// none.
KELVO_TARGET_SSSE3 inline unsigned NotIn(__m128i bytes, __m128i bit, const uint8_t* rows) {
  const __m128i row = _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(rows)),
                                       _mm_and_si128(bytes, _mm_set1_epi8(0x0F)));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(row, bit), _mm_setzero_si128())));
}

// The 16 sextets of 6 units, the first unit's top bits first, as the base64
// of their big-endian bytes: each 3 bytes a, b, c put as b, a, c, b in a
// lane of 32 bits, out of which multiplies pick the four sextets.
KELVO_TARGET_SSSE3 inline __m128i Sextets6(__m128i units) {
  // Byte j of the big-endian stream is byte j ^ 1 of the units in memory.
  const __m128i order = _mm_setr_epi8(0, 1, 3, 0, 5, 2, 4, 5, 6, 7, 9, 6, 11, 8, 10, 11);
  const __m128i in = _mm_shuffle_epi8(units, order);
  const __m128i t0 = _mm_and_si128(in, _mm_set1_epi32(0x0FC0FC00));
  const __m128i t1 = _mm_mulhi_epu16(t0, _mm_set1_epi32(0x04000040));
  const __m128i t2 = _mm_and_si128(in, _mm_set1_epi32(0x003F03F0));
  const __m128i t3 = _mm_mullo_epi16(t2, _mm_set1_epi32(0x01000010));
  return _mm_or_si128(t1, t3);
}

// The base64 characters of 16 sextets, by a table of what to add to each
// class of value: 0-25, 26-51, 52-61, 62 and 63 (the value-63 character
// `lastChar` in `shift`'s place 12, see Base64Shift).
KELVO_TARGET_SSSE3 inline __m128i Base64CharsSsse3(__m128i sextets, __m128i shift) {
  // 1-12 for 52-63, 13 for 0-25, 0 for 26-51.
  const __m128i index = _mm_or_si128(_mm_subs_epu8(sextets, _mm_set1_epi8(51)),
                                     _mm_and_si128(_mm_cmpgt_epi8(_mm_set1_epi8(26), sextets), _mm_set1_epi8(13)));
  return _mm_add_epi8(sextets, _mm_shuffle_epi8(shift, index));
}

KELVO_TARGET_SSSE3 inline __m128i Base64Shift(uint8_t lastChar) {
  return _mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                       '0' - 52, '0' - 52, '+' - 62, static_cast<char>(lastChar - 63), 'A', 0, 0);
}

// Stores at d the base64 of the first `take` (0-12) units of a, b (those
// after them zero: the leftover's bits below the text), 16 bits a unit, the
// last sextet padded with zero bits: (16 take + 5) / 6 characters and
// whatever fills 32 bytes; moves s past the units and d past the characters.
KELVO_TARGET_SSSE3 inline void EncodeUnits(__m128i a, __m128i b, int take, const Unichar*& s, char*& d,
                                           __m128i shift) {
  const __m128i lanes = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
  const __m128i limit = _mm_set1_epi16(static_cast<short>(take));
  const __m128i first = _mm_and_si128(a, _mm_cmpgt_epi16(limit, lanes));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), Base64CharsSsse3(Sextets6(first), shift));
  const __m128i second = _mm_and_si128(b, _mm_cmpgt_epi16(limit, _mm_add_epi16(lanes, _mm_set1_epi16(8))));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16),
                   Base64CharsSsse3(Sextets6(_mm_alignr_epi8(second, first, 12)), shift));
  s += take;
  d += (16 * take + 5) / 6;
}

// Direct runs and base64 runs in turn, 16 units looked at a time: a direct
// run copied 16 bytes at a time, the escape character, a whole base64 run
// of up to 12 units encoded at once with its leftover and "-" (12 more at a
// time in a longer one). Runs while 32 units and 52 bytes of room are left,
// so every store fits, those of a word after a direct run too; stops before the escape character as text and in a
// base64 run only at the start of a group. `base64` is whether a run is
// open; what it writes is what the unit-at-a-time steps write for the
// units it takes, but for a run's closing, which it writes as soon as it
// sees the direct unit after it (the steps would with that unit, and the
// room for it is left).
//
// The vector stores write whole 16 bytes, past the characters they hold,
// into a staging buffer that goes to the destination every kilobyte and
// at the end, so that the destination past what is written keeps
// what it held. (Stores into the destination itself would have to blend in
// the bytes they cover, and reading those back right after the store
// before stalls at every run.)
KELVO_TARGET_SSSE3 void EncodeRunsSsse3(const Unichar*& sRef, const Unichar* srcEnd, char*& dRef, char* dEnd,
                                        bool& base64Ref, const uint8_t* directRows, const uint8_t* plainRows,
                                        char escapeChar, uint8_t lastChar) {
  const Unichar* s = sRef;
  char* out = dRef;
  constexpr int kFlush = 1024;
  alignas(16) char stage[kFlush + 64];
  char* d = stage;
  bool base64 = base64Ref;
  const __m128i shift = Base64Shift(lastChar);
  while (srcEnd - s >= 32 && dEnd - (out + (d - stage)) >= 52) {
    if (d - stage >= kFlush) {
      std::memcpy(out, stage, static_cast<size_t>(d - stage));
      out += d - stage;
      d = stage;
    }
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 8));
    // Units from 0x80 up as 0x80, never direct: min(u, 0x80) is u less
    // what it has above 0x80 (packing alone saturates as signed).
    const __m128i top = _mm_set1_epi16(0x80);
    const __m128i bytes = _mm_packus_epi16(_mm_sub_epi16(a, _mm_subs_epu16(a, top)),
                                           _mm_sub_epi16(b, _mm_subs_epu16(b, top)));
    const __m128i rowBit = RowBit(bytes);
    const unsigned notDirect = NotIn(bytes, rowBit, directRows);
    if (!base64) {
      const unsigned notPlain = NotIn(bytes, rowBit, plainRows);
      const int k = __builtin_ctz(notPlain | 0x10000);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), bytes);
      d += k;
      s += k;
      if (k == 16) continue;
      if (((notDirect >> k) & 1) == 0) break;  // the escape character as text
      *d++ = escapeChar;
      base64 = true;
      // A run that ends inside these 16 units (a word between spaces) is
      // taken from the same look, with a load from its start.
      const int run = __builtin_ctz(~notDirect >> k);  // at most 16 - k
      if (run >= 16 - k || run > 12) continue;  // 17 units and 36 bytes of room are left
      EncodeUnits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)),
                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 8)), run, s, d, shift);
      *d++ = '-';
      base64 = false;
      continue;
    }
    const int run = __builtin_ctz(~notDirect);  // bit 16 up are set: at most 16
    EncodeUnits(a, b, run < 12 ? run : 12, s, d, shift);
    if (run >= 12) continue;
    *d++ = '-';
    base64 = false;
  }
  sRef = s;
  std::memcpy(out, stage, static_cast<size_t>(d - stage));
  dRef = out + (d - stage);
  base64Ref = base64;
}
#endif

// The UTF-7 direct set: letters, digits, '(),-./:?!;<=>[]"' and the
// apostrophe, space, tab, CR and LF. "+" is not in it.
constexpr bool InUtf7DirectSet(Unichar u) {
  if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')) return true;
  switch (u) {
    case '\'': case '(': case ')': case ',': case '-': case '.': case '/': case ':': case '?':
    case '!': case ';': case '<': case '=': case '>': case '[': case ']': case '"': case ' ':
    case '\t': case '\r': case '\n':
      return true;
    default:
      return false;
  }
}

}  // namespace

Utf7Encoder::Utf7Encoder(const Utf7Variant& variant)
    : BufferedEncoder(5),
      lastChar(variant.lastChar),
      escapeChar(variant.escapeChar),
      allPrintableDirect(variant.allPrintableDirect) {
  for (uint32_t v = 0; v < 64; ++v) alphabet[v] = Utf7Base64Char(v, lastChar);
  for (Unichar u = 0; u < 0x80; ++u) direct[u] = IsDirect(u) != 0;
  for (int l = 0; l < 16; ++l) {
    directRows[l] = plainRows[l] = 0;
    for (int h = 0; h < 8; ++h) {
      const Unichar u = static_cast<Unichar>(16 * h + l);
      if (direct[u]) directRows[l] |= static_cast<uint8_t>(1 << h);
      if (IsPlainDirect(u)) plainRows[l] |= static_cast<uint8_t>(1 << h);
    }
  }
}

int32_t Utf7Encoder::IsDirect(Unichar unit) {
  if (allPrintableDirect) return unit >= 0x20 && unit <= 0x7E;
  return InUtf7DirectSet(unit);
}

Result Utf7Encoder::Reset() {
  run = Run::kDirect;
  bits = 0;
  phase = 0;
  return BufferedEncoder::Reset();
}

inline void Utf7Encoder::PutGroup(ByteWriter& out, uint64_t w, int count) const {
  static constexpr int kChars[4] = {0, 2, 5, 8};
  static constexpr uint64_t kPlaces[4] = {0, 0xFFFF, 0xFFFFFFFFFF, ~uint64_t{0}};
  char* const d = out.Span(8);
  // The 8 characters as one word in memory order, blended with what the
  // places past the group's characters hold.
  const auto c = [this, w](int j) {
    return static_cast<uint64_t>(static_cast<uint8_t>(alphabet[(w >> (42 - 6 * j)) & 63])) << (8 * j);
  };
  const uint64_t group = c(0) | c(1) | c(2) | c(3) | c(4) | c(5) | c(6) | c(7);
  uint64_t held;
  std::memcpy(&held, d, 8);
  held = (group & kPlaces[count]) | (held & ~kPlaces[count]);
  std::memcpy(d, &held, 8);
  out.Advance(kChars[count]);
}

inline bool Utf7Encoder::LeaveBase64(ByteWriter& out) {
  // The leftover and the "-" are reserved one at a time: a leftover that
  // fits is written and forgotten even when the "-" does not.
  if (phase != 0) {
    if (!out.Reserve(1)) return false;
    out.Put(alphabet[bits & 63]);
    bits = 0;
    phase = 0;
  }
  if (!out.Reserve(1)) return false;
  out.Put('-');
  run = Run::kDirect;
  return true;
}

Result Utf7Encoder::ConvertNoBufferNoError(const Unichar* src, int32_t* srcLength, char* dest,
                                           int32_t* destLength) {
  return ConvertImpl<true>(src, srcLength, dest, destLength);
}

Result Utf7Encoder::ConvertNoBufferPlain(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength) {
  return ConvertImpl<false>(src, srcLength, dest, destLength);
}

template <bool kBlocks>
Result Utf7Encoder::ConvertImpl(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength) {
  const Unichar* s = src;
  const Unichar* const srcEnd = src + *srcLength;
  ByteWriter out(dest, *destLength);
  Result res = STATUS_OK;

  while (s < srcEnd) {
    if constexpr (kBlocks) {
      // The runs in whole: a stretch of direct units other than the escape
      // character copied at once, and base64 from the start of a group 3
      // units (8 characters) at a time while the units are not direct and
      // there is room for the 8. Each leaves the fields as the unit-at-a-time
      // steps below would.
      // Direct text and base64 runs one after another without going back
      // through the steps below: a direct run copied at once, the escape
      // character that opens a run, base64 3 units at a time, the end of a
      // run (leftover and "-") at once. Anything else (the escape character
      // as text, too little room or text) is left to the code below.
      if (std::endian::native == std::endian::little && (run == Run::kDirect || phase == 0)) {
        const Unichar* const before = s;
#if KELVO_X86_LEVELS
        if (kernels::ActiveCpuLevel() >= kernels::CpuLevel::kSsse3 && srcEnd - s >= 32 && out.Room() >= 52) {
          bool base64 = run == Run::kBase64;
          char* d = out.Span(out.Room());
          char* const d0 = d;
          EncodeRunsSsse3(s, srcEnd, d, d + out.Room(), base64, directRows, plainRows, escapeChar,
                          static_cast<uint8_t>(lastChar));
          out.Advance(static_cast<int32_t>(d - d0));
          run = base64 ? Run::kBase64 : Run::kDirect;
        }
#endif
        for (;;) {
          if (run == Run::kDirect) {
            const size_t room = static_cast<size_t>(out.Room());
            const size_t left = static_cast<size_t>(srcEnd - s);
            const size_t n = left < room ? left : room;
            if (n == 0) break;
            size_t k = 0;
            if (IsPlainDirect(s[0])) {
              char* const d = out.Span(static_cast<int32_t>(n));
              do {
                d[k] = static_cast<char>(s[k]);
                ++k;
              } while (k < n && IsPlainDirect(s[k]));
              out.Advance(static_cast<int32_t>(k));
              s += k;
              if (k == n) break;
            }
            if (IsDirectUnit(*s)) break;  // the escape character as text
            // Room is left: k < n.
            if (!out.Reserve(1)) break;
            out.Put(escapeChar);
            run = Run::kBase64;
          }
#if KELVO_SSE2
          // Six units none of which can be direct (all from 0x80 up, as
          // letters of most scripts are): their 16 characters at once.
          if (srcEnd - s >= 8 && out.Room() >= 16) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
            const __m128i ascii = _mm_cmpeq_epi16(_mm_subs_epu16(units, _mm_set1_epi16(0x7F)), _mm_setzero_si128());
            if ((_mm_movemask_epi8(ascii) & 0x0FFF) == 0) {
              const uint64_t w0 = static_cast<uint64_t>(s[0]) << 32 | static_cast<uint64_t>(s[1]) << 16 | s[2];
              const uint64_t w1 = static_cast<uint64_t>(s[3]) << 32 | static_cast<uint64_t>(s[4]) << 16 | s[5];
              char* const d = out.Span(16);
              _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                               Base64Chars16(_mm_set_epi64x(static_cast<long long>(SpreadSextets(w1)),
                                                            static_cast<long long>(SpreadSextets(w0))),
                                             static_cast<uint8_t>(lastChar)));
              out.Advance(16);
              s += 6;
              continue;
            }
          }
#endif
          if (srcEnd - s < 3 || out.Room() < 8) break;
          const uint32_t b0 = !IsDirectUnit(s[0]), b1 = b0 & !IsDirectUnit(s[1]), b2 = b1 & !IsDirectUnit(s[2]);
          const int count = static_cast<int>(b0 + b1 + b2);
          if (count != 0) {
            static constexpr int kGroupChars[4] = {0, 2, 5, 8};
            const uint64_t w = static_cast<uint64_t>(s[0]) << 32 |
                               ((static_cast<uint64_t>(s[1]) << 16) & (0 - uint64_t{b1})) |
                               (s[2] & (0 - uint64_t{b2}));
            PutGroup(out, w, count);
            s += count;
            if (count == 3) continue;
            phase = count;
            bits = static_cast<int32_t>((w >> (42 - 6 * kGroupChars[count])) & 63);
          }
          // A direct unit ends the run: its leftover and "-", when both fit.
          if (out.Room() < 2) break;
          if (!LeaveBase64(out)) break;  // cannot fail with room for two
        }
        if (s != before) continue;
      }
      if (run == Run::kDirect) {
        const size_t room = static_cast<size_t>(out.Room());
        const size_t left = static_cast<size_t>(srcEnd - s);
        const size_t n = left < room ? left : room;
        size_t k = 0;
        if (n != 0 && IsPlainDirect(s[0])) {
          char* const d = out.Span(static_cast<int32_t>(n));
          do {
            d[k] = static_cast<char>(s[k]);
            ++k;
          } while (k < n && IsPlainDirect(s[k]));
          out.Advance(static_cast<int32_t>(k));
          s += k;
          continue;
        }
      } else if (phase == 0) {
        bool moved = false;
        static constexpr int kChars[4] = {0, 2, 5, 8};
        for (;;) {
          // The units of the next group that go into base64: 3, or fewer
          // where a direct unit or the end of the text comes first.
          const ptrdiff_t left = srcEnd - s;
          int count = 0;
          while (count < 3 && count < left && !IsDirectUnit(s[count])) ++count;
          const int chars = kChars[count];
          if (count == 0 || out.Room() < chars) break;
          uint64_t w = static_cast<uint64_t>(s[0]) << 32;
          if (count > 1) w |= static_cast<uint64_t>(s[1]) << 16;
          if (count > 2) w |= s[2];
          char* const d = out.Span(chars);
          for (int j = 0; j < chars; ++j) d[j] = alphabet[(w >> (42 - 6 * j)) & 63];
          out.Advance(chars);
          s += count;
          moved = true;
          if (count < 3) {
            // Part of a group: the leftover bits, as the steps leave them.
            phase = count;
            bits = static_cast<int32_t>((w >> (42 - 6 * chars)) & 63);
            break;
          }
        }
        if (moved) {
          if (phase == 0) bits = 0;
          continue;
        }
      }
    }
    const Unichar u = *s;
    if (kBlocks ? IsDirectUnit(u) : IsDirect(u) != 0) {
      if (run == Run::kBase64 && !LeaveBase64(out)) {
        res = STATUS_ENC_MORE_OUTPUT;
        break;
      }
      // The escape character as text is itself and "-", together.
      const bool isEscape = u == static_cast<Unichar>(escapeChar);
      if (!out.Reserve(isEscape ? 2 : 1)) {
        res = STATUS_ENC_MORE_OUTPUT;
        break;
      }
      out.Put(static_cast<char>(u));
      if (isEscape) out.Put('-');
      ++s;
      continue;
    }
    // Entering base64 the escape character is written on its own room, so
    // a destination with room for it alone takes it, and the next call goes
    // on in the same run.
    if (run == Run::kDirect) {
      if (!out.Reserve(1)) {
        res = STATUS_ENC_MORE_OUTPUT;
        break;
      }
      out.Put(escapeChar);
      run = Run::kBase64;
      if constexpr (kBlocks) continue;
    }
    const uint32_t v = u;
    if (!out.Reserve(phase == 0 ? 2 : 3)) {
      res = STATUS_ENC_MORE_OUTPUT;
      break;
    }
    switch (phase) {
      case 0:
        out.Put(Utf7Base64Char(v >> 10, lastChar));
        out.Put(Utf7Base64Char(v >> 4, lastChar));
        bits = static_cast<int32_t>((v & 15) << 2);
        break;
      case 1:
        out.Put(Utf7Base64Char(static_cast<uint32_t>(bits) + (v >> 14), lastChar));
        out.Put(Utf7Base64Char(v >> 8, lastChar));
        out.Put(Utf7Base64Char(v >> 2, lastChar));
        bits = static_cast<int32_t>((v & 3) << 4);
        break;
      default:
        out.Put(Utf7Base64Char(static_cast<uint32_t>(bits) + (v >> 12), lastChar));
        out.Put(Utf7Base64Char(v >> 6, lastChar));
        out.Put(Utf7Base64Char(v, lastChar));
        bits = 0;
        break;
    }
    phase = (phase + 1) % 3;
    ++s;
  }
  *srcLength = static_cast<int32_t>(s - src);
  *destLength = out.Written();
  return res;
}

Result Utf7Encoder::FinishNoBuffer(char* dest, int32_t* destLength) {
  ByteWriter out(dest, *destLength);
  Result res = STATUS_OK;
  if (run == Run::kBase64 && !LeaveBase64(out)) res = STATUS_ENC_MORE_OUTPUT;
  *destLength = out.Written();
  return res;
}

Result Utf7Encoder::FillRepresentable(uint32_t* set) {
  std::memset(set, 0xFF, kRepresentableSetWords * sizeof(uint32_t));
  return STATUS_OK;
}

Result CreateUtf7Encoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<Utf7Encoder>(outer, iid, result, kUtf7);
}

Result CreateImapUtf7Encoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<Utf7Encoder>(outer, iid, result, kImapUtf7);
}

}  // namespace kelvo
