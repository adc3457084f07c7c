#include "converters/unicode/utf7_decoder.h"

#include <bit>
#include <cstring>

#include "converters/base/dest_writer.h"
#include "engine/kernels/ascii_kernels.h"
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

// The base64 values of every byte for one value-63 character; 0xFF: none.
struct Base64Values {
  uint8_t of[256];
};

constexpr Base64Values MakeBase64Values(char lastChar) {
  Base64Values t{};
  for (int b = 0; b < 256; ++b) {
    const int v = Utf7Base64Value(static_cast<uint8_t>(b), lastChar);
    t.of[b] = v < 0 ? 0xFF : static_cast<uint8_t>(v);
  }
  return t;
}

constexpr Base64Values kSlashValues = MakeBase64Values(kUtf7.lastChar);
constexpr Base64Values kCommaValues = MakeBase64Values(kImapUtf7.lastChar);

// Writes the direct bytes (below 0x80, not the escape) at the start of
// s[0, n) to d as units; returns how many, writing exactly that many.
inline size_t WidenDirect(const uint8_t* s, size_t n, Unichar* d, uint8_t escape) {
  size_t i = 0;
#if KELVO_SSE2
  const __m128i esc = _mm_set1_epi8(static_cast<char>(escape));
  const __m128i zero = _mm_setzero_si128();
  while (n - i >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const unsigned stop = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(v, _mm_cmpeq_epi8(v, esc))));
    if (stop != 0) {
      const auto count = static_cast<size_t>(std::countr_zero(stop));
      kernels::sse2::WidenShortAscii(s + i, count, d + i);  // exactly `count` units
      return i + count;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 8), _mm_unpackhi_epi8(v, zero));
    i += 16;
  }
#endif
  for (; i < n && s[i] < 0x80 && s[i] != escape; ++i) d[i] = s[i];
  return i;
}


#if KELVO_SSE2
// The base64 characters at the start of the 16 bytes at s: returns how many
// (0-16) and puts the units they make, read as base64, in `units`: three
// a word from bit 47 down, the bits of a unit begun included, nothing of
// the bytes past the count. Letters, digits, "+" and `lastChar` are
// told apart by range tests on the bytes together.
inline int Base64Block16(const uint8_t* s, uint8_t lastChar, uint64_t units[2]) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  auto within = [&v](char lo, char hi) {
    return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(lo - 1))),
                         _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(hi + 1))));
  };
  const __m128i upper = within('A', 'Z'), lower = within('a', 'z'), digit = within('0', '9');
  const __m128i plus = _mm_cmpeq_epi8(v, _mm_set1_epi8('+'));
  const __m128i last = _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(lastChar)));
  const __m128i valid = _mm_or_si128(_mm_or_si128(_mm_or_si128(upper, lower), _mm_or_si128(digit, plus)), last);
  const unsigned invalid = ~static_cast<unsigned>(_mm_movemask_epi8(valid)) & 0xFFFFu;
  const int count = std::countr_zero(invalid | 0x10000u);
  // Each byte plus the distance from its character to its value.
  const __m128i offset = _mm_or_si128(
      _mm_or_si128(_mm_and_si128(upper, _mm_set1_epi8(-'A')), _mm_and_si128(lower, _mm_set1_epi8(26 - 'a'))),
      _mm_or_si128(_mm_or_si128(_mm_and_si128(digit, _mm_set1_epi8(52 - '0')),
                                _mm_and_si128(plus, _mm_set1_epi8(62 - '+'))),
                   _mm_and_si128(last, _mm_set1_epi8(static_cast<char>(63 - lastChar)))));
  // Only the run: the bytes from the first that is not base64 on count as 0.
  static constexpr uint8_t kPrefix[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                          0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const __m128i run = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kPrefix + 16 - count));
  const __m128i sextets = _mm_and_si128(_mm_add_epi8(v, offset), run);
  // Pairs of sextets to 12 bits (the first high), pairs of those to 24.
  const __m128i pairs = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(sextets, _mm_set1_epi16(0x00FF)), 6),
                                     _mm_srli_epi16(sextets, 8));
  const __m128i quads = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
  // Two 24-bit values a 64-bit lane, to the 48 bits of three units.
  const __m128i joined =
      _mm_or_si128(_mm_slli_epi64(quads, 24), _mm_srli_epi64(quads, 32));
  units[0] = static_cast<uint64_t>(_mm_cvtsi128_si64(joined));
  units[1] = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(joined, joined)));
  return count;
}

// Writes the first `units` (0-6) of the units in w (three a word from bit
// 47 down) at the writer. With room for all six, the six places are stored
// without a branch on `units`: those past it get back what they held.
inline void PutUnits(UnicharWriter& out, const uint64_t w[2], int units) {
  if (out.Room() >= 6) {
    Unichar* const d = out.Span(6);
    if constexpr (std::endian::native == std::endian::little) {
      // Units 0-3 as one word, 4-5 as another, in memory order.
      const uint64_t lowFour = (w[0] >> 32 & 0xFFFF) | (w[0] >> 16 & 0xFFFF) << 16 | (w[0] & 0xFFFF) << 32 |
                               (w[1] >> 32 & 0xFFFF) << 48;
      const uint32_t highTwo = static_cast<uint32_t>((w[1] >> 16 & 0xFFFF) | (w[1] & 0xFFFF) << 16);
      // Of each word the places below `units`, in bits.
      static constexpr uint64_t kFirst[7] = {0, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFFFFFF, ~uint64_t{0}, ~uint64_t{0},
                                             ~uint64_t{0}};
      static constexpr uint32_t kSecond[7] = {0, 0, 0, 0, 0, 0xFFFF, 0xFFFFFFFF};
      uint64_t first;
      uint32_t second;
      std::memcpy(&first, d, 8);
      std::memcpy(&second, d + 4, 4);
      first = (lowFour & kFirst[units]) | (first & ~kFirst[units]);
      second = (highTwo & kSecond[units]) | (second & ~kSecond[units]);
      std::memcpy(d, &first, 8);
      std::memcpy(d + 4, &second, 4);
    } else {
      for (int j = 0; j < units; ++j) d[j] = static_cast<Unichar>(w[j / 3] >> (32 - 16 * (j % 3)));
    }
  } else {
    Unichar* const d = out.Span(units);
    for (int j = 0; j < units; ++j) d[j] = static_cast<Unichar>(w[j / 3] >> (32 - 16 * (j % 3)));
  }
  out.Advance(units);
}
#endif


#if KELVO_X86_LEVELS
// Where DecodeRunsSsse3 starts and stops: a direct run or a base64 run at
// the start of a cycle, its fields as the byte steps leave them.
struct RunState {
  bool base64;
  uint32_t bits;
  int32_t step;
};

// Bits of the bytes of x that are not base64, given their high nibbles; see
// DecodeRunsSsse3.
KELVO_TARGET_SSSE3 inline unsigned NotBase64(__m128i x, __m128i rowTable, __m128i rowBit, __m128i high) {
  const __m128i in = _mm_and_si128(_mm_shuffle_epi8(rowTable, _mm_and_si128(x, _mm_set1_epi8(0x0F))),
                                   _mm_shuffle_epi8(rowBit, high));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(in, _mm_setzero_si128())));
}

// The base64 characters at the start of the 16 bytes v: returns how many
// (0-16) and stores at d the 6 units they make (the bits of a unit begun
// included, nothing of the bytes past the count) and 2 zero units.
KELVO_TARGET_SSSE3 inline int DecodeBlock(__m128i v, Unichar* d, __m128i rowTable, __m128i rowBit, __m128i shift,
                                          __m128i last) {
  static constexpr uint8_t kPrefix[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  // Stream byte j of 3 in each 32-bit lane is lane byte 2 - j; unit k takes
  // stream bytes 2 k (high) and 2 k + 1 (low).
  const __m128i order = _mm_setr_epi8(1, 2, 6, 0, 4, 5, 9, 10, 14, 8, 12, 13, -1, -1, -1, -1);
  const __m128i high = _mm_and_si128(_mm_srli_epi16(v, 4), _mm_set1_epi8(0x0F));
  const int valid = std::countr_zero(NotBase64(v, rowTable, rowBit, high) | 0x10000u);
  // The value-63 character counts as place 1 of the table (a high nibble
  // no base64 byte has); bytes past the run count as 0.
  const __m128i place = _mm_add_epi8(high, _mm_cmpeq_epi8(v, last));
  const __m128i run = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kPrefix + 16 - valid));
  const __m128i sextets = _mm_and_si128(_mm_add_epi8(v, _mm_shuffle_epi8(shift, place)), run);
  // Pairs of sextets to 12 bits (the first high), pairs of those to 24.
  const __m128i pairs = _mm_maddubs_epi16(sextets, _mm_set1_epi32(0x01400140));
  const __m128i quads = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_shuffle_epi8(quads, order));
  return valid;
}

// Direct runs and base64 runs in turn, 16 bytes looked at a time, while 16
// bytes of text and 28 units of room are left: a direct run widened 16
// bytes at a time, the escape character that opens a run (not before "-"
// or a byte that is not base64), base64 32 characters (12 units) at a time
// and the byte that ends a run. Stops before a byte above 0x7F and an
// escape that does not open a run, and in a run only at the start of a
// 32-character block with fewer than 32 bytes left; leaves the fields as
// the byte steps would.
//
// Base64 is classified by the two nibbles of each byte: `rows[l]` has bit h
// set when the byte 16 h + l is base64, and each byte's value is the byte
// plus what the table of its high nibble adds (place 1 for `lastChar`).
// The vector stores write whole 16 bytes into a staging buffer that goes to
// the destination every thousand units and at the end, so that the
// destination past what is written keeps what it held.
KELVO_TARGET_SSSE3 void DecodeRunsSsse3(const uint8_t*& sRef, const uint8_t* srcEnd, Unichar*& dRef,
                                        Unichar* dEnd, RunState& state, const uint8_t* rows, uint8_t escape,
                                        uint8_t lastChar) {
  const uint8_t* s = sRef;
  Unichar* out = dRef;
  constexpr int kFlush = 1024;
  alignas(16) Unichar stage[kFlush + 48];
  Unichar* d = stage;
  bool base64 = state.base64;
  uint32_t bits = state.bits;
  int32_t step = state.step;
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i rowBit =
      _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, static_cast<char>(0x80), 0, 0, 0, 0, 0, 0, 0, 0);
  const __m128i rowTable = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows));
  const __m128i shift = _mm_setr_epi8(0, static_cast<char>(63 - lastChar), 62 - '+', 52 - '0', -'A', -'A',
                                      26 - 'a', 26 - 'a', 0, 0, 0, 0, 0, 0, 0, 0);
  const __m128i last = _mm_set1_epi8(static_cast<char>(lastChar));
  const __m128i esc = _mm_set1_epi8(static_cast<char>(escape));
  while (srcEnd - s >= 16 && dEnd - (out + (d - stage)) >= 28) {
    if (d - stage >= kFlush) {
      std::memcpy(out, stage, static_cast<size_t>(d - stage) * sizeof(Unichar));
      out += d - stage;
      d = stage;
    }
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    if (!base64) {
      const unsigned escapes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, esc)));
      const unsigned stop = static_cast<unsigned>(_mm_movemask_epi8(v)) | escapes;
      const int k = std::countr_zero(stop | 0x10000u);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(v, _mm_setzero_si128()));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), _mm_unpackhi_epi8(v, _mm_setzero_si128()));
      d += k;
      s += k;
      if (k == 16) continue;
      // The escape before a base64 byte opens a run; anything else is left.
      // Both are told from the bytes looked at, but for an escape at their
      // end, without waiting for loads from the new place.
      if (k < 15) {
        const unsigned other = NotBase64(v, rowTable, rowBit, _mm_and_si128(_mm_srli_epi16(v, 4), nibble));
        if (((escapes >> k) & 1) == 0 || ((other >> (k + 1)) & 1) != 0) break;
      } else {
        if (*s != escape || srcEnd - s < 2) break;
        const uint8_t next = s[1];
        if (next >= 0x80 || ((rows[next & 15] >> (next >> 4)) & 1) == 0) break;
      }
      ++s;
      base64 = true;
      bits = 0;
      step = 0;
      // The run's first blocks from the same pass (room for them is left:
      // at most 15 units were taken of 28).
      if (srcEnd - s < 32) break;
      v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    } else if (srcEnd - s < 32) {
      break;
    }
    // Two blocks of 16 at once, the second counted only when the first is
    // base64 throughout: most words take one or two, and which is not
    // guessed.
    const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
    const int valid1 = DecodeBlock(v, d, rowTable, rowBit, shift, last);
    const int valid2 = DecodeBlock(v2, d + 6, rowTable, rowBit, shift, last);
    const int valid = valid1 + (valid2 & -static_cast<int>(valid1 == 16));
    const int units = (6 * valid) >> 4;
    const __m128i dash = _mm_set1_epi8('-');
    const uint32_t dashes = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, dash))) |
                            static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v2, dash))) << 16;
    s += valid;
    if (valid == 32) {
      d += 12;
      continue;
    }
    // Part of a cycle: the bits of the unit begun (zero past the run), as
    // the steps would have gathered them; then the byte that ends the run.
    step = valid & 7;
    bits = d[units];
    d += units;
    base64 = false;
    s += (dashes >> valid) & 1;
  }
  std::memcpy(out, stage, static_cast<size_t>(d - stage) * sizeof(Unichar));
  dRef = out + (d - stage);
  sRef = s;
  state = {base64, bits, step};
}
#endif
}  // namespace

Utf7Decoder::Utf7Decoder(const Utf7Variant& variant)
    : BufferedDecoder(1), lastChar(variant.lastChar), escapeChar(variant.escapeChar) {
  for (int l = 0; l < 16; ++l) {
    base64Rows[l] = 0;
    for (int h = 0; h < 8; ++h)
      if (Utf7Base64Value(static_cast<uint8_t>(16 * h + l), lastChar) >= 0)
        base64Rows[l] |= static_cast<uint8_t>(1 << h);
  }
}

Result Utf7Decoder::Reset() {
  inBase64 = 0;
  bits = 0;
  step = 0;
  justShifted = 0;
  return BufferedDecoder::Reset();
}

Result Utf7Decoder::ConvertNoBuffer(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) {
  return ConvertImpl<true>(src, srcLength, dest, destLength);
}

Result Utf7Decoder::ConvertNoBufferPlain(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) {
  return ConvertImpl<false>(src, srcLength, dest, destLength);
}

template <bool kBlocks>
Result Utf7Decoder::ConvertImpl(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) {
  const auto* s = reinterpret_cast<const uint8_t*>(src);
  const uint8_t* const srcStart = s;
  const uint8_t* const srcEnd = s + *srcLength;
  UnicharWriter out(dest, *destLength);
  const auto escape = static_cast<uint8_t>(escapeChar);
  const uint8_t* const values = (lastChar == kUtf7.lastChar ? kSlashValues : kCommaValues).of;
  Result res = STATUS_OK;

  while (s < srcEnd) {
    if constexpr (kBlocks) {
      // The runs in whole: a stretch of direct bytes widened at once, and
      // base64 from the start of a cycle 8 characters (3 units) at a time
      // while the run goes on and there is room for the 3. Each leaves the
      // fields as the byte-at-a-time steps below would.
#if KELVO_SSE2
      // Direct text and base64 runs one after another without going back
      // through the steps below: direct bytes widened at once, an escape
      // that opens a run taken at once, base64 16 characters (6 units) at
      // a time and the byte that ends a run taken at once. Anything else
      // (the escape before "-" or at the end, bytes above 0x7F, too little
      // room or text) is left to the steps.
      if (!inBase64 || step == 0) {
        const uint8_t* const before = s;
#if KELVO_X86_LEVELS
        if (kernels::ActiveCpuLevel() >= kernels::CpuLevel::kSsse3 && !(inBase64 && justShifted) &&
            srcEnd - s >= 16 && out.Room() >= 28) {
          RunState state{inBase64 != 0, bits, step};
          Unichar* d = out.Span(out.Room());
          Unichar* const d0 = d;
          DecodeRunsSsse3(s, srcEnd, d, d + out.Room(), state, base64Rows, escape, static_cast<uint8_t>(lastChar));
          out.Advance(static_cast<int32_t>(d - d0));
          inBase64 = state.base64;
          bits = state.bits;
          step = state.step;
          if (s != before) {
            justShifted = 0;
            continue;
          }
        }
#endif
        for (;;) {
          if (!inBase64) {
            const size_t room = static_cast<size_t>(out.Room());
            const size_t left = static_cast<size_t>(srcEnd - s);
            const size_t n = left < room ? left : room;
            if (n == 0 || *s >= 0x80) break;
            if (*s != escape) {
              Unichar* const d = out.Span(static_cast<int32_t>(n));
              const size_t done = WidenDirect(s, n, d, escape);
              out.Advance(static_cast<int32_t>(done));
              s += done;
              if (done == n || *s != escape) break;
            }
            if (srcEnd - s < 2 || values[s[1]] == 0xFF) break;  // "+-", an empty run, the end
            ++s;
            inBase64 = 1;
            justShifted = 0;
            bits = 0;
            step = 0;
          } else if (justShifted) {
            if (values[*s] == 0xFF) break;  // "+-" or an empty run
            justShifted = 0;
          }
          if (srcEnd - s < 16) break;
          uint64_t w[2];
          const int valid = Base64Block16(s, static_cast<uint8_t>(lastChar), w);
          const int units = (6 * valid) >> 4;
          if (out.Room() < units) break;
          PutUnits(out, w, units);
          s += valid;
          if (valid == 16) continue;
          // Part of a cycle: the bits of the unit begun, as the steps
          // would have gathered them; then the byte that ends the run.
          step = valid & 7;
          const int held = valid < 8 ? units : units - 3;
          bits = static_cast<uint32_t>(w[valid >> 3] >> (32 - 16 * held)) & 0xFFFFu;
          inBase64 = 0;
          if (*s == '-') ++s;
        }
        if (s != before) continue;
      }
#endif
      if (!inBase64) {
        const size_t room = static_cast<size_t>(out.Room());
        const size_t left = static_cast<size_t>(srcEnd - s);
        const size_t n = left < room ? left : room;
        if (n != 0 && *s != escape && *s < 0x80) {
          Unichar* const d = out.Span(static_cast<int32_t>(n));
          const size_t done = WidenDirect(s, n, d, escape);
          out.Advance(static_cast<int32_t>(done));
          s += done;
          continue;
        }
      } else if (step == 0) {
        bool moved = false;
        while (srcEnd - s >= 8) {
          // The values of the 8 bytes, one a byte, the first lowest.
          uint64_t x = (static_cast<uint64_t>(values[s[0]]) | static_cast<uint64_t>(values[s[1]]) << 8 |
                        static_cast<uint64_t>(values[s[2]]) << 16 | static_cast<uint64_t>(values[s[3]]) << 24) |
                       (static_cast<uint64_t>(values[s[4]]) << 32 | static_cast<uint64_t>(values[s[5]]) << 40 |
                        static_cast<uint64_t>(values[s[6]]) << 48 | static_cast<uint64_t>(values[s[7]]) << 56);
          const uint64_t invalid = x & 0x8080808080808080ull;
          // The run goes on for `valid` of the 8; they complete `units`.
          const int valid = invalid ? std::countr_zero(invalid) >> 3 : 8;
          const int units = (6 * valid) >> 4;
          if (valid == 0 || out.Room() < units) break;
          if (valid < 8) x &= (uint64_t{1} << (8 * valid)) - 1;
          // The sextets one after another from bit 47 down; those past the
          // run are zero.
          const uint64_t w = (x & 63) << 42 | ((x >> 8) & 63) << 36 | ((x >> 16) & 63) << 30 |
                             ((x >> 24) & 63) << 24 | ((x >> 32) & 63) << 18 | ((x >> 40) & 63) << 12 |
                             ((x >> 48) & 63) << 6 | ((x >> 56) & 63);
          Unichar* const d = out.Span(units);
          switch (units) {
            case 3: d[2] = static_cast<Unichar>(w); [[fallthrough]];
            case 2: d[1] = static_cast<Unichar>(w >> 16); [[fallthrough]];
            case 1: d[0] = static_cast<Unichar>(w >> 32); break;
            default: break;
          }
          out.Advance(units);
          s += valid;
          moved = true;
          if (valid < 8) {
            // Part of a cycle: the bits of the unit begun, as the steps
            // would have gathered them; the byte that ends the run is next.
            step = valid;
            bits = static_cast<uint32_t>(w >> (32 - 16 * units)) & 0xFFFFu;
            break;
          }
        }
        if (moved) {
          // The first byte taken was base64, so not the "-" of "+-".
          justShifted = 0;
          if (step == 0) bits = 0;
          continue;
        }
      }
    }
    const uint8_t b = *s;
    if (!inBase64) {
      if (b == escape) {
        ++s;
        inBase64 = 1;
        justShifted = 1;
        bits = 0;
        step = 0;
        continue;
      }
      if (!out.Reserve(1)) {
        res = STATUS_MORE_OUTPUT;
        break;
      }
      // Bytes above 0x7F are not UTF-7 at all: mark them, never guess.
      out.Put(b < 0x80 ? Unichar{b} : Unichar{0xFFFD});
      ++s;
      continue;
    }
    if (justShifted) {
      if (b == '-') {
        if (!out.Reserve(1)) {
          res = STATUS_MORE_OUTPUT;
          break;
        }
        out.Put(static_cast<Unichar>(escape));
        ++s;
        inBase64 = 0;
        justShifted = 0;
        continue;
      }
      justShifted = 0;
    }
    int v;
    if constexpr (kBlocks)
      v = values[b] == 0xFF ? -1 : values[b];
    else
      v = Utf7Base64Value(b, lastChar);
    if (v < 0) {
      // The run ends; its "-" terminator belongs to it, anything else is text.
      inBase64 = 0;
      if (b == '-') ++s;
      continue;
    }
    const auto value = static_cast<uint32_t>(v);
    // Steps 2, 5 and 7 complete a unit: room for it before the byte is taken.
    if ((step == 2 || step == 5 || step == 7) && !out.Reserve(1)) {
      res = STATUS_MORE_OUTPUT;
      break;
    }
    switch (step) {
      case 0: bits = value << 10; break;
      case 1: bits += value << 4; break;
      case 2:
        out.Put(static_cast<Unichar>(bits + (value >> 2)));
        bits = (value & 3) << 14;
        break;
      case 3: bits += value << 8; break;
      case 4: bits += value << 2; break;
      case 5:
        out.Put(static_cast<Unichar>(bits + (value >> 4)));
        bits = (value & 15) << 12;
        break;
      case 6: bits += value << 6; break;
      default:
        out.Put(static_cast<Unichar>(bits + value));
        bits = 0;
        break;
    }
    step = (step + 1) & 7;
    ++s;
  }
  // Inside a base-64 run, steps 1, 2, 4, 5 and 7 hold bits of a unit not
  // yet complete (the others hold only padding). Say so, so that a caller at
  // the end of its text knows part of a character is left over instead of
  // losing it unseen.
  if (res == STATUS_OK && inBase64 && (step == 1 || step == 2 || step == 4 || step == 5 || step == 7))
    res = STATUS_MORE_INPUT;
  *srcLength = static_cast<int32_t>(s - srcStart);
  *destLength = out.Written();
  return res;
}

Result CreateUtf7Decoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<Utf7Decoder>(outer, iid, result, kUtf7);
}

Result CreateImapUtf7Decoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<Utf7Decoder>(outer, iid, result, kImapUtf7);
}

}  // namespace kelvo
