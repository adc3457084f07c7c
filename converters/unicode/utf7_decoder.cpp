#include "converters/unicode/utf7_decoder.h"

#include <bit>
#include <cstring>

#include "converters/base/dest_writer.h"
#include "engine/kernels/vector_target.h"
#include "support/component_constructor.h"

#if KELVO_SSE2
#include <emmintrin.h>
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
      const size_t end = i + static_cast<size_t>(__builtin_ctz(stop));
      for (; i < end; ++i) d[i] = s[i];
      return i;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 8), _mm_unpackhi_epi8(v, zero));
    i += 16;
  }
#endif
  for (; i < n && s[i] < 0x80 && s[i] != escape; ++i) d[i] = s[i];
  return i;
}

}  // namespace

Utf7Decoder::Utf7Decoder(const Utf7Variant& variant)
    : BufferedDecoder(1), lastChar(variant.lastChar), escapeChar(variant.escapeChar) {}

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
          uint64_t x = 0;  // the values of the 8 bytes, one a byte, the first lowest
          for (int j = 0; j < 8; ++j) x |= static_cast<uint64_t>(values[s[j]]) << (8 * j);
          const uint64_t invalid = x & 0x8080808080808080ull;
          // The run goes on for `valid` of the 8; they complete `units`.
          const int valid = invalid ? std::countr_zero(invalid) >> 3 : 8;
          const int units = (6 * valid) >> 4;
          if (valid == 0 || out.Room() < units) break;
          if (valid < 8) x &= (uint64_t{1} << (8 * valid)) - 1;
          // The sextets one after another from bit 47 down; those past the
          // run are zero.
          uint64_t w = 0;
          for (int j = 0; j < 8; ++j) w |= ((x >> (8 * j)) & 63) << (42 - 6 * j);
          Unichar* const d = out.Span(units);
          for (int j = 0; j < units; ++j) d[j] = static_cast<Unichar>(w >> (32 - 16 * j));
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
