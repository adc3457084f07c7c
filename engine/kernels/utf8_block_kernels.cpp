#include "engine/kernels/utf8_block_kernels.h"

#include <array>
#include <bit>
#include <cstring>

#include "engine/kernels/utf8_kernels.h"

#if KELVO_X86_LEVELS
#include <immintrin.h>
#endif

namespace kelvo::kernels {

// --- Scalar forms ---------------------------------------------------------

namespace scalar {

void DecodeUtf8Plain(const uint8_t*& sRef, const uint8_t* end, Unichar*& dRef, Unichar* dend) {
  const uint8_t* s = sRef;
  Unichar* d = dRef;
  auto cont = [](uint8_t b) { return (b & 0xC0) == 0x80; };
  while (s < end && d < dend) {
    const uint8_t b = s[0];
    if (b < 0x80) {
      *d++ = b;
      ++s;
    } else if (b >= 0xC2 && b <= 0xDF) {
      if (end - s < 2 || !cont(s[1])) break;
      *d++ = static_cast<Unichar>((uint32_t(b & 0x1F) << 6) | (s[1] & 0x3F));
      s += 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      if (end - s < 3 || !cont(s[1]) || !cont(s[2])) break;
      const uint32_t v = (uint32_t(b & 0x0F) << 12) | (uint32_t(s[1] & 0x3F) << 6) | (s[2] & 0x3F);
      if (v < 0x800 || (v >= 0xD800 && v <= 0xDFFF) || v == 0xFEFF) break;
      *d++ = static_cast<Unichar>(v);
      s += 3;
    } else if (b >= 0xF0 && b <= 0xF4) {
      if (end - s < 4 || dend - d < 2 || !cont(s[1]) || !cont(s[2]) || !cont(s[3])) break;
      const uint32_t v = (uint32_t(b & 0x07) << 18) | (uint32_t(s[1] & 0x3F) << 12) |
                         (uint32_t(s[2] & 0x3F) << 6) | (s[3] & 0x3F);
      if (v < 0x10000 || v > 0x10FFFF) break;
      d[0] = static_cast<Unichar>(0xD800 | ((v - 0x10000) >> 10));
      d[1] = static_cast<Unichar>(0xDC00 | (v & 0x3FF));
      d += 2;
      s += 4;
    } else {
      break;
    }
  }
  sRef = s;
  dRef = d;
}

void EncodeUtf8Plain(const Unichar*& sRef, const Unichar* end, uint8_t*& dRef, uint8_t* dend) {
  const Unichar* s = sRef;
  uint8_t* d = dRef;
  while (s < end) {
    const uint32_t u = *s;
    const ptrdiff_t room = dend - d;
    if (u < 0x80) {
      if (room < 1) break;
      *d++ = static_cast<uint8_t>(u);
      ++s;
    } else if (u < 0x800) {
      if (room < 2) break;
      d[0] = static_cast<uint8_t>(0xC0 | (u >> 6));
      d[1] = static_cast<uint8_t>(0x80 | (u & 0x3F));
      d += 2;
      ++s;
    } else if (!IsHighSurrogate(u) && !IsLowSurrogate(u)) {
      if (room < 3) break;
      d = Put3(d, u);
      ++s;
    } else {
      if (IsLowSurrogate(u) || end - s < 2 || !IsLowSurrogate(s[1]) || room < 4) break;
      d = PutPair(d, s[0], s[1]);
      s += 2;
    }
  }
  sRef = s;
  dRef = d;
}

}  // namespace scalar

#if KELVO_X86_LEVELS
namespace {

// --- Tables, built at compile time ----------------------------------------

// The decoder transcodes from a window of 16 bytes that starts between
// characters: the continuation bytes of the window give the 12-bit mask of
// the bytes 0 to 11 that end a character, and the mask picks one of three
// shuffles of the window's bytes into lanes, one character per lane:
//   6 characters of 1 or 2 bytes into 16-bit lanes        (ids 0-63)
//   4 characters of 1 to 3 bytes into 32-bit lanes        (ids 64-144)
//   3 characters of 1 to 4 bytes into 32-bit lanes        (ids 145-208)
// the first that the window's first characters fit. A lane holds its
// character's bytes last byte first, zeros above them.
constexpr int kShortIds = 64;
constexpr int kMediumIds = 81;
constexpr int kLongIds = 64;
constexpr int kMediumBase = kShortIds;
constexpr int kLongBase = kShortIds + kMediumIds;
constexpr int kDecodeIds = kShortIds + kMediumIds + kLongIds;

struct alignas(16) Shuffle {
  uint8_t bytes[16];
};

struct WindowStep {
  uint8_t id;
  uint8_t consumed;  // 0: the window starts no character the shuffles take
};

// The shuffle of `count` characters of lengths len[] into lanes of
// laneBytes bytes.
constexpr Shuffle LaneShuffle(const int* len, int count, int laneBytes) {
  Shuffle sh{};
  for (auto& b : sh.bytes) b = 0x80;
  int start = 0;
  for (int k = 0; k < count; ++k) {
    const int last = start + len[k] - 1;
    for (int j = 0; j < len[k]; ++j) sh.bytes[k * laneBytes + j] = static_cast<uint8_t>(last - j);
    start += len[k];
  }
  return sh;
}

constexpr std::array<Shuffle, kDecodeIds> MakeDecodeShuffles() {
  std::array<Shuffle, kDecodeIds> table{};
  for (int id = 0; id < kShortIds; ++id) {
    int len[6];
    for (int k = 0; k < 6; ++k) len[k] = 1 + ((id >> k) & 1);
    table[id] = LaneShuffle(len, 6, 2);
  }
  for (int id = 0; id < kMediumIds; ++id) {
    int len[4];
    for (int k = 0, x = id; k < 4; ++k, x /= 3) len[k] = 1 + x % 3;
    table[kMediumBase + id] = LaneShuffle(len, 4, 4);
  }
  for (int id = 0; id < kLongIds; ++id) {
    int len[3];
    for (int k = 0; k < 3; ++k) len[k] = 1 + ((id >> (2 * k)) & 3);
    table[kLongBase + id] = LaneShuffle(len, 3, 4);
  }
  return table;
}

constexpr std::array<WindowStep, 4096> MakeWindowSteps() {
  std::array<WindowStep, 4096> table{};
  for (int mask = 0; mask < 4096; ++mask) {
    int len[12] = {};
    int ends[12] = {};
    int count = 0;
    int start = 0;
    for (int i = 0; i < 12; ++i) {
      if (mask & (1 << i)) {
        len[count] = i + 1 - start;
        ends[count] = i;
        ++count;
        start = i + 1;
      }
    }
    auto allAtMost = [&](int n, int most) {
      if (count < n) return false;
      for (int k = 0; k < n; ++k)
        if (len[k] > most) return false;
      return true;
    };
    WindowStep step{0, 0};
    if (allAtMost(6, 2)) {
      int id = 0;
      for (int k = 0; k < 6; ++k) id |= (len[k] - 1) << k;
      step = {static_cast<uint8_t>(id), static_cast<uint8_t>(ends[5] + 1)};
    } else if (allAtMost(4, 3)) {
      int id = 0;
      for (int k = 3; k >= 0; --k) id = id * 3 + (len[k] - 1);
      step = {static_cast<uint8_t>(kMediumBase + id), static_cast<uint8_t>(ends[3] + 1)};
    } else if (allAtMost(3, 4)) {
      int id = 0;
      for (int k = 0; k < 3; ++k) id |= (len[k] - 1) << (2 * k);
      step = {static_cast<uint8_t>(kLongBase + id), static_cast<uint8_t>(ends[2] + 1)};
    }
    table[mask] = step;
  }
  return table;
}

// After the 3-character shuffle each 32-bit lane holds one unit, or a
// surrogate pair (high unit in the low half); indexed by which of the three
// lanes hold pairs, the shuffle that packs the units together.
constexpr std::array<Shuffle, 8> MakePairShuffles() {
  std::array<Shuffle, 8> table{};
  for (int pairs = 0; pairs < 8; ++pairs) {
    Shuffle sh{};
    for (auto& b : sh.bytes) b = 0x80;
    int out = 0;
    for (int k = 0; k < 3; ++k) {
      const int units = (pairs >> k) & 1 ? 2 : 1;
      for (int j = 0; j < 2 * units; ++j) sh.bytes[out++] = static_cast<uint8_t>(4 * k + j);
    }
    table[pairs] = sh;
  }
  return table;
}

// The encoder's compaction of 4 units, each in a 32-bit lane (up to three
// bytes, first byte lowest), indexed by the lanes from 0x80 up (bits 0-3)
// and from 0x800 up (bits 4-7); the byte count is kept in the last byte,
// which the shuffle itself never needs (at most 12 bytes come out).
constexpr std::array<Shuffle, 256> MakeMixedEncodeShuffles() {
  std::array<Shuffle, 256> table{};
  for (int index = 0; index < 256; ++index) {
    Shuffle sh{};
    for (auto& b : sh.bytes) b = 0x80;
    int out = 0;
    for (int k = 0; k < 4; ++k) {
      const int len = 1 + ((index >> k) & 1) + ((index >> (4 + k)) & 1);
      for (int j = 0; j < len; ++j) sh.bytes[out++] = static_cast<uint8_t>(4 * k + j);
    }
    sh.bytes[15] = static_cast<uint8_t>(out);
    table[index] = sh;
  }
  return table;
}

// The encoder's compaction of 4 units with surrogate pairs among them, each
// unit's form in a 32-bit lane as the first `len` bytes of the lane, first
// byte lowest: len is 1 to 3 for a BMP unit, 4 for a high surrogate (the
// pair's form) and 0 for the low one after it. Indexed by the four lengths
// in base 5, lane 0 lowest; kPairEncodeBytes holds how many bytes come out.
constexpr int kPairEncodeIds = 5 * 5 * 5 * 5;

constexpr std::array<Shuffle, kPairEncodeIds> MakePairEncodeShuffles() {
  std::array<Shuffle, kPairEncodeIds> table{};
  for (int index = 0; index < kPairEncodeIds; ++index) {
    Shuffle sh{};
    for (auto& b : sh.bytes) b = 0x80;
    int out = 0;
    for (int k = 0, x = index; k < 4; ++k, x /= 5) {
      const int len = x % 5;
      for (int j = 0; j < len; ++j) sh.bytes[out++] = static_cast<uint8_t>(4 * k + j);
    }
    table[index] = sh;
  }
  return table;
}

constexpr std::array<uint8_t, kPairEncodeIds> MakePairEncodeBytes() {
  std::array<uint8_t, kPairEncodeIds> table{};
  for (int index = 0; index < kPairEncodeIds; ++index) {
    int out = 0;
    for (int k = 0, x = index; k < 4; ++k, x /= 5) out += x % 5;
    table[index] = static_cast<uint8_t>(out);
  }
  return table;
}

// The shuffle that packs the 16-bit lanes whose bit is set in an 8-bit
// mask to the front, in order.
constexpr std::array<Shuffle, 256> MakeCompressShuffles() {
  std::array<Shuffle, 256> table{};
  for (int mask = 0; mask < 256; ++mask) {
    Shuffle sh{};
    for (auto& b : sh.bytes) b = 0x80;
    int out = 0;
    for (int j = 0; j < 8; ++j) {
      if (mask & (1 << j)) {
        sh.bytes[out++] = static_cast<uint8_t>(2 * j);
        sh.bytes[out++] = static_cast<uint8_t>(2 * j + 1);
      }
    }
    table[mask] = sh;
  }
  return table;
}

constexpr std::array<Shuffle, kDecodeIds> kDecodeShuffles = MakeDecodeShuffles();
constexpr std::array<Shuffle, 256> kCompress = MakeCompressShuffles();
// The bits set in each byte: SSSE3 builds have no popcnt instruction.
constexpr std::array<uint8_t, 256> kBitCount = [] {
  std::array<uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(std::popcount(static_cast<unsigned>(i)));
  return table;
}();
constexpr std::array<WindowStep, 4096> kWindowSteps = MakeWindowSteps();
constexpr std::array<Shuffle, 8> kPairShuffles = MakePairShuffles();
constexpr std::array<Shuffle, 256> kMixedEncode = MakeMixedEncodeShuffles();
constexpr std::array<Shuffle, kPairEncodeIds> kPairEncode = MakePairEncodeShuffles();
constexpr std::array<uint8_t, kPairEncodeIds> kPairEncodeBytes = MakePairEncodeBytes();

// --- Keeping the caller's units past the output -----------------------------

// The vector stores write whole registers, past the units they produce;
// the next store overwrites that, but what the last stores left past the
// final output must be put back. Before a store first reaches a stretch of
// the destination, the stretch is copied, 32 elements at a time, into a
// ring of 128; at the end the elements from the output's end up to the
// furthest reach announced are put back. Reaches are at most 72 elements
// past the output and never move back, so the ring holds every element
// that must be put back.
template <class T>
class GuardRing {
 public:
  static constexpr ptrdiff_t kChunk = 32;
  // The room a store of `width` elements at d needs past d.
  static constexpr ptrdiff_t RoomFor(ptrdiff_t width) { return width + kChunk; }

  explicit GuardRing(T* d) : base_(d), saved_(d), reach_(d) {}
  GuardRing(const GuardRing&) = delete;
  GuardRing& operator=(const GuardRing&) = delete;

  // Before stores that reach no further than d + width; needs RoomFor(width)
  // at d. kJumps: d may have moved past saved_ (exact writes by others),
  // and the elements before it need no copy.
  template <bool kJumps = false>
  inline __attribute__((always_inline)) void Before(T* d, ptrdiff_t width) {
    if constexpr (kJumps) {
      if (saved_ < d) saved_ = base_ + ((d - base_) & ~(kChunk - 1));
    }
    while (saved_ < d + width) {
      std::memcpy(ring_ + ((saved_ - base_) & (kRing - 1)), saved_, kChunk * sizeof(T));
      saved_ += kChunk;
    }
    reach_ = d + width > reach_ ? d + width : reach_;
  }

  void Restore(T* d) const {
    for (T* q = d; q < reach_; ++q) *q = ring_[(q - base_) & (kRing - 1)];
  }

 private:
  static constexpr ptrdiff_t kRing = 128;
  T* const base_;
  T* saved_;
  T* reach_;
  T ring_[kRing];
};

#define KELVO_INLINE_SSSE3 inline __attribute__((always_inline, target("ssse3")))
#define KELVO_INLINE_AVX2 inline __attribute__((always_inline, target("avx2,bmi,bmi2,popcnt")))

// --- Checking: the nibble tables of Keiser and Lemire ------------------------
//
// Each byte is judged with the byte before it: three 16-entry tables, one
// for the high nibble of the previous byte, one for its low nibble, one for
// the high nibble of the byte itself, give the faults each nibble can be
// part of, one fault per bit; a fault is there when all three have its bit.
// Continuation bytes after a continuation (bit 7) are right exactly as the
// third and fourth bytes of 3- and 4-byte forms, which the bytes two and
// three back tell.
constexpr uint8_t kTooShort = 1 << 0;    // a lead without a continuation
constexpr uint8_t kTooLong = 1 << 1;     // a continuation after ASCII
constexpr uint8_t kOverlong3 = 1 << 2;   // E0 80-9F
constexpr uint8_t kTooLarge = 1 << 3;    // F4 90-BF, F5-FF 90-BF
constexpr uint8_t kSurrogate = 1 << 4;   // ED A0-BF
constexpr uint8_t kOverlong2 = 1 << 5;   // C0-C1 with a continuation
constexpr uint8_t kOverlong4 = 1 << 6;   // F0 80-8F, and F5-FF 80-8F
constexpr uint8_t kTwoConts = 1 << 7;    // a continuation after a continuation
constexpr uint8_t kCarry = kTooShort | kTooLong | kTwoConts;  // high nibbles alone decide

#define KELVO_TABLE16(...) _mm_setr_epi8(__VA_ARGS__)
#define C(x) static_cast<char>(x)

KELVO_INLINE_SSSE3 __m128i PrevHighTable() {
  return KELVO_TABLE16(C(kTooLong), C(kTooLong), C(kTooLong), C(kTooLong), C(kTooLong), C(kTooLong),
                       C(kTooLong), C(kTooLong),                                     // 0-7 ASCII
                       C(kTwoConts), C(kTwoConts), C(kTwoConts), C(kTwoConts),       // 8-B
                       C(kTooShort | kOverlong2),                                    // C
                       C(kTooShort),                                                 // D
                       C(kTooShort | kOverlong3 | kSurrogate),                       // E
                       C(kTooShort | kTooLarge | kOverlong4));                       // F
}

KELVO_INLINE_SSSE3 __m128i PrevLowTable() {
  return KELVO_TABLE16(C(kCarry | kOverlong3 | kOverlong2 | kOverlong4),  // 0: E0, C0, F0
                       C(kCarry | kOverlong2),                            // 1: C1
                       C(kCarry), C(kCarry),                              // 2-3
                       C(kCarry | kTooLarge),                             // 4: F4
                       C(kCarry | kTooLarge | kOverlong4), C(kCarry | kTooLarge | kOverlong4),
                       C(kCarry | kTooLarge | kOverlong4), C(kCarry | kTooLarge | kOverlong4),
                       C(kCarry | kTooLarge | kOverlong4), C(kCarry | kTooLarge | kOverlong4),
                       C(kCarry | kTooLarge | kOverlong4), C(kCarry | kTooLarge | kOverlong4),
                       C(kCarry | kTooLarge | kOverlong4 | kSurrogate),   // D: ED, FD
                       C(kCarry | kTooLarge | kOverlong4), C(kCarry | kTooLarge | kOverlong4));
}

KELVO_INLINE_SSSE3 __m128i HighTable() {
  return KELVO_TABLE16(C(kTooShort), C(kTooShort), C(kTooShort), C(kTooShort), C(kTooShort), C(kTooShort),
                       C(kTooShort), C(kTooShort),                                                 // 0-7
                       C(kTooLong | kOverlong2 | kOverlong3 | kOverlong4 | kTwoConts),             // 8
                       C(kTooLong | kOverlong2 | kOverlong3 | kTooLarge | kTwoConts),              // 9
                       C(kTooLong | kOverlong2 | kSurrogate | kTooLarge | kTwoConts),              // A
                       C(kTooLong | kOverlong2 | kSurrogate | kTooLarge | kTwoConts),              // B
                       C(kTooShort), C(kTooShort), C(kTooShort), C(kTooShort));                    // C-F
}

#undef C
#undef KELVO_TABLE16

// The faults of the 16 bytes `in`, each judged with the bytes before it
// (prev1, prev2, prev3: the input moved by one, two and three bytes, the
// first bytes coming from the block before), and U+FEFF whose last byte is
// in the block. Zero when the block holds nothing but plain characters and
// the starts of characters that go on past it.
KELVO_INLINE_SSSE3 __m128i Faults(__m128i in, __m128i prev1, __m128i prev2, __m128i prev3) {
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i prevHigh = _mm_and_si128(_mm_srli_epi16(prev1, 4), nibble);
  const __m128i prevLow = _mm_and_si128(prev1, nibble);
  const __m128i high = _mm_and_si128(_mm_srli_epi16(in, 4), nibble);
  const __m128i special =
      _mm_and_si128(_mm_and_si128(_mm_shuffle_epi8(PrevHighTable(), prevHigh), _mm_shuffle_epi8(PrevLowTable(), prevLow)),
                    _mm_shuffle_epi8(HighTable(), high));
  // Bit 7 where the byte two back is E0 or above, or three back F0 or above.
  const __m128i third = _mm_subs_epu8(prev2, _mm_set1_epi8(static_cast<char>(0xE0 - 0x80)));
  const __m128i fourth = _mm_subs_epu8(prev3, _mm_set1_epi8(static_cast<char>(0xF0 - 0x80)));
  const __m128i must = _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(static_cast<char>(0x80)));
  const __m128i bom = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(prev2, _mm_set1_epi8(static_cast<char>(0xEF))),
                                                  _mm_cmpeq_epi8(prev1, _mm_set1_epi8(static_cast<char>(0xBB)))),
                                    _mm_cmpeq_epi8(in, _mm_set1_epi8(static_cast<char>(0xBF))));
  return _mm_or_si128(_mm_xor_si128(special, must), bom);
}

// The bytes at the end of a checked block that start a character going on
// past it (0 to 3).
inline ptrdiff_t OpenTail(const uint8_t* blockEnd) {
  // In a checked block at most one of the three holds.
  return (blockEnd[-1] >= 0xC0) + 2 * (blockEnd[-2] >= 0xE0) + 3 * (blockEnd[-3] >= 0xF0);
}

// --- Decoding one window ------------------------------------------------------

// Decodes the first characters of the 16 bytes at s (between characters,
// checked) as `step` (picked by their character ends, see kWindowSteps) to
// units at d with one 16-byte store, and advances d.
KELVO_INLINE_SSSE3 void DecodeWindow(const uint8_t* s, WindowStep step, Unichar*& d) {
  const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  const __m128i v =
      _mm_shuffle_epi8(in, _mm_load_si128(reinterpret_cast<const __m128i*>(kDecodeShuffles[step.id].bytes)));
  __m128i* const out = reinterpret_cast<__m128i*>(d);
  if (step.id < kMediumBase) {
    // lane: last byte, lead or 0 above it. A continuation's bit 6 is clear,
    // so 7 bits of the low byte serve ASCII and continuation alike.
    const __m128i units = _mm_or_si128(_mm_and_si128(v, _mm_set1_epi16(0x7F)),
                                       _mm_srli_epi16(_mm_and_si128(v, _mm_set1_epi16(0x1F00)), 2));
    _mm_storeu_si128(out, units);
    d += 6;
  } else if (step.id < kLongBase) {
    // lane: last byte, middle byte or 2-byte lead (6 bits each: the lead's
    // bit 5 is clear), 3-byte lead (4 bits).
    const __m128i cp = _mm_or_si128(_mm_or_si128(_mm_and_si128(v, _mm_set1_epi32(0x7F)),
                                                 _mm_srli_epi32(_mm_and_si128(v, _mm_set1_epi32(0x3F00)), 2)),
                                    _mm_srli_epi32(_mm_and_si128(v, _mm_set1_epi32(0x0F0000)), 4));
    const __m128i pack = _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
    _mm_storeu_si128(out, _mm_shuffle_epi8(cp, pack));
    d += 4;
  } else {
    // As above, with a fourth byte (4-byte lead, 3 bits); the third byte is
    // a continuation (6 bits) or a 3-byte lead (4 bits: its high nibble is E).
    const __m128i lead3 =
        _mm_cmpeq_epi32(_mm_and_si128(v, _mm_set1_epi32(0x00F00000)), _mm_set1_epi32(0x00E00000));
    const __m128i thirdBits = _mm_xor_si128(_mm_set1_epi32(0x003F0000), _mm_and_si128(lead3, _mm_set1_epi32(0x00300000)));
    const __m128i cp =
        _mm_or_si128(_mm_or_si128(_mm_and_si128(v, _mm_set1_epi32(0x7F)),
                                  _mm_srli_epi32(_mm_and_si128(v, _mm_set1_epi32(0x3F00)), 2)),
                     _mm_or_si128(_mm_srli_epi32(_mm_and_si128(v, thirdBits), 4),
                                  _mm_srli_epi32(_mm_and_si128(v, _mm_set1_epi32(0x07000000)), 6)));
    const __m128i supplementary = _mm_cmpgt_epi32(cp, _mm_set1_epi32(0xFFFF));
    const __m128i offset = _mm_sub_epi32(cp, _mm_set1_epi32(0x10000));
    const __m128i pair = _mm_or_si128(_mm_or_si128(_mm_srli_epi32(offset, 10), _mm_set1_epi32(0xD800)),
                                      _mm_slli_epi32(_mm_or_si128(_mm_and_si128(cp, _mm_set1_epi32(0x3FF)),
                                                                  _mm_set1_epi32(0xDC00)),
                                                     16));
    const __m128i lanes = _mm_or_si128(_mm_and_si128(supplementary, pair), _mm_andnot_si128(supplementary, cp));
    const unsigned pairs = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(supplementary))) & 7;
    _mm_storeu_si128(out, _mm_shuffle_epi8(lanes, _mm_load_si128(reinterpret_cast<const __m128i*>(kPairShuffles[pairs].bytes))));
    d += 3 + std::popcount(pairs);
  }
}

// Decodes from s (between characters) while 13 checked bytes are left:
// ASCII stretches, each with one store of 16 widened bytes whatever its
// length (none, a word, all: in mixed text a branch on it would go wrong
// half the time; ASCII bytes are plain wherever they stand, checked or
// not), and windows between them. The caller has made sure that 36 bytes
// can be read from s, and of the room: the units written and the stores
// past them reach at most 18 + 16 units past what [s, checked) holds.
//
// The masks of continuation and non-ASCII bytes are taken for 32 bytes
// at once, so that where the next window starts is a shift and a table
// look-up away from where the last one started, not a load of the bytes.
KELVO_INLINE_SSSE3 bool DecodeChecked(const uint8_t*& sRef, const uint8_t* checked, Unichar*& dRef) {
  const uint8_t* s = sRef;
  Unichar* d = dRef;
  const __m128i zero = _mm_setzero_si128();
  while (checked - s >= 13) {
    const __m128i in0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i in1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
    // Continuation bytes are 0x80-0xBF, below -64 as signed bytes.
    const uint32_t cont = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmplt_epi8(in0, _mm_set1_epi8(-64)))) |
                          static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmplt_epi8(in1, _mm_set1_epi8(-64)))) << 16;
    const uint64_t high = static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(in0)) |
                                                static_cast<uint32_t>(_mm_movemask_epi8(in1)) << 16) |
                          uint64_t{1} << 32;
    // Bit i: byte i ends a character (known for bytes 0 to 30).
    const uint32_t ends = ~(cont >> 1);
    // Windows start at pos <= 19 (their 12 bytes and the 13th inside the
    // 32) and 13 checked bytes before `checked`.
    const ptrdiff_t avail = checked - s - 13;
    const ptrdiff_t limit = avail < 19 ? avail : 19;
    ptrdiff_t pos = 0;
    for (;;) {
      const __m128i ascii = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + pos));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(ascii, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), _mm_unpackhi_epi8(ascii, zero));
      ptrdiff_t stretch = std::countr_zero(high >> pos);
      stretch = stretch < 16 ? stretch : 16;
      pos += stretch;
      d += stretch;
      if (pos > limit) break;
      const WindowStep step = kWindowSteps[(ends >> pos) & 0xFFF];
      if (step.consumed == 0) {
        sRef = s + pos;
        dRef = d;
        return false;
      }
      DecodeWindow(s + pos, step, d);
      pos += step.consumed;
      if (pos > limit) break;
    }
    s += pos;
  }
  sRef = s;
  dRef = d;
  return true;
}

KELVO_INLINE_SSSE3 __m128i Select(__m128i mask, __m128i yes, __m128i no) {
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// The 16 units that would end at each of the 16 checked bytes `in`, from
// the byte and the three before it (p1 to p3), as in the AVX2 DecodeBlock:
// units0 for bytes 0-7, units1 for bytes 8-15.
template <bool kFour>
KELVO_INLINE_SSSE3 void ByteUnits(__m128i in, __m128i p1, __m128i p2, __m128i p3, __m128i& units0, __m128i& units1) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i nonAscii = _mm_cmpgt_epi8(zero, in);
  const __m128i prevCont = _mm_cmpgt_epi8(_mm_set1_epi8(-64), p1);
  __m128i lo = Select(nonAscii,
                      _mm_or_si128(_mm_and_si128(in, _mm_set1_epi8(0x3F)),
                                   _mm_and_si128(_mm_slli_epi16(p1, 6), _mm_set1_epi8(static_cast<char>(0xC0)))),
                      in);
  const __m128i fromPrev = _mm_srli_epi16(_mm_and_si128(p1, _mm_set1_epi8(0x3C)), 2);
  __m128i hi = _mm_and_si128(
      nonAscii, _mm_or_si128(fromPrev, _mm_and_si128(prevCont, _mm_and_si128(_mm_slli_epi16(p2, 4),
                                                                            _mm_set1_epi8(static_cast<char>(0xF0))))));
  if constexpr (kFour) {
    const __m128i top = _mm_set1_epi8(static_cast<char>(0xEF));
    const __m128i third = _mm_cmpgt_epi8(_mm_subs_epu8(p2, top), zero);   // the lead 2 back is F0-F4
    const __m128i fourth = _mm_cmpgt_epi8(_mm_subs_epu8(p3, top), zero);  // 3 back
    const __m128i lowHi = _mm_or_si128(_mm_and_si128(fromPrev, _mm_set1_epi8(0x03)), _mm_set1_epi8(static_cast<char>(0xDC)));
    hi = Select(fourth, lowHi, hi);
    const __m128i bits10 = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(p1, 2), _mm_set1_epi8(static_cast<char>(0xFC))),
                                        _mm_and_si128(_mm_srli_epi16(in, 4), _mm_set1_epi8(0x03)));
    const __m128i borrow = _mm_cmpeq_epi8(_mm_and_si128(p1, _mm_set1_epi8(0x30)), zero);
    const __m128i highLo = _mm_sub_epi8(bits10, _mm_set1_epi8(0x40));
    const __m128i highHi =
        _mm_or_si128(_mm_add_epi8(_mm_and_si128(p2, _mm_set1_epi8(0x07)), borrow), _mm_set1_epi8(static_cast<char>(0xD8)));
    lo = Select(third, highLo, lo);
    hi = Select(third, highHi, hi);
  }
  units0 = _mm_unpacklo_epi8(lo, hi);
  units1 = _mm_unpackhi_epi8(lo, hi);
}

// Packs the units of the bytes whose bit is set in `ends`, 8 at a time.
KELVO_INLINE_SSSE3 void PackUnits(__m128i units, unsigned ends, Unichar*& d) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                   _mm_shuffle_epi8(units, _mm_load_si128(reinterpret_cast<const __m128i*>(kCompress[ends & 0xFF].bytes))));
  d += kBitCount[ends & 0xFF];
}

// The reach past the output at the start of a block of 32 bytes that the
// block's decoding may write up to: the block, what the block before left
// (up to 12 + 3 bytes), 3 ASCII bytes read past the checked ones, a 16-unit
// store.
constexpr ptrdiff_t kDecodeReach32 = 32 + 40;

// --- Encoding 8 units -------------------------------------------------------------

// The furthest any 8-unit step stores past d: a store of 16 after up to 16
// bytes (four pairs) of the first half.
constexpr ptrdiff_t kEncodeReach = 32;

// Encodes the 8 units v (none a surrogate) at d: up to three bytes in a
// 32-bit lane per unit, packed four lanes at a time by a shuffle the lanes'
// lengths pick. One way for every mix of lengths, without a branch on it:
// in mixed text (words of ASCII between CJK or hangul) branches on the
// block's kind would go wrong at every other block.
KELVO_INLINE_SSSE3 void Encode8(__m128i v, uint8_t*& dRef, GuardRing<uint8_t>& guard) {
  uint8_t* d = dRef;
  const __m128i zero = _mm_setzero_si128();
  const __m128i low6 = _mm_set1_epi16(0x3F);
  const __m128i cont = _mm_set1_epi16(0x80);
  const __m128i below80 = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80))), zero);
  const __m128i below800 = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xF800))), zero);
  const __m128i last = _mm_or_si128(_mm_and_si128(v, low6), cont);
  const __m128i middle = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(v, 6), low6), cont);
  const __m128i lead2 = _mm_or_si128(_mm_srli_epi16(v, 6), _mm_set1_epi16(0xC0));
  const __m128i lead3 = _mm_or_si128(_mm_srli_epi16(v, 12), _mm_set1_epi16(0xE0));
  // Bytes 0 and 1 of each form in a 16-bit lane; byte 2 is `last`.
  const __m128i b0 = Select(below800, Select(below80, v, lead2), lead3);
  const __m128i b1 = Select(below800, last, middle);
  const __m128i first2 = _mm_or_si128(b0, _mm_slli_epi16(b1, 8));
  const unsigned from80 = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(below80, below80))) & 0xFF;
  const unsigned from800 = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(below800, below800))) & 0xFF;
  const unsigned index0 = (from80 & 0x0F) | ((from800 & 0x0F) << 4);
  const unsigned index1 = (from80 >> 4) | (from800 & 0xF0);
  const __m128i shuffle0 = _mm_load_si128(reinterpret_cast<const __m128i*>(kMixedEncode[index0].bytes));
  const __m128i shuffle1 = _mm_load_si128(reinterpret_cast<const __m128i*>(kMixedEncode[index1].bytes));
  guard.Before<true>(d, kEncodeReach);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_shuffle_epi8(_mm_unpacklo_epi16(first2, last), shuffle0));
  d += kMixedEncode[index0].bytes[15];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_shuffle_epi8(_mm_unpackhi_epi16(first2, last), shuffle1));
  dRef = d + kMixedEncode[index1].bytes[15];
}

// Encodes the 8 units at s, surrogates among them, without a branch on
// where they are, when every surrogate is part of a pair: a high surrogate
// in lane 7 takes the unit after the 8 with it. Needs 9 units at s. False
// at a lone surrogate, with nothing written.
KELVO_INLINE_SSSE3 bool Encode8Pairs(const Unichar*& s, uint8_t*& dRef, GuardRing<uint8_t>& guard) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 1));
  const __m128i top6 = _mm_set1_epi16(static_cast<short>(0xFC00));
  const __m128i lowCode = _mm_set1_epi16(static_cast<short>(0xDC00));
  const __m128i high = _mm_cmpeq_epi16(_mm_and_si128(v, top6), _mm_set1_epi16(static_cast<short>(0xD800)));
  const __m128i low = _mm_cmpeq_epi16(_mm_and_si128(v, top6), lowCode);
  const __m128i nextLow = _mm_cmpeq_epi16(_mm_and_si128(next, top6), lowCode);
  const unsigned highBits = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(high, high))) & 0xFF;
  const unsigned lowBits = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(low, low))) & 0xFF;
  const unsigned nextLowBits = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(nextLow, nextLow))) & 0xFF;
  // Every low surrogate right after a high one, and the other way round.
  if (lowBits != ((highBits << 1) & 0xFF) || (highBits & ~nextLowBits & 0x80) != 0) return false;
  // Lengths: 1, +1 from 0x80, +1 from 0x800, +1 for a high surrogate, and
  // 0 for a low one (1 + 1 + 1 - 3); the masks are -1 where they hold.
  const __m128i zero = _mm_setzero_si128();
  const __m128i below80 = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80))), zero);
  const __m128i below800 = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xF800))), zero);
  const __m128i len = _mm_add_epi16(_mm_sub_epi16(_mm_add_epi16(_mm_set1_epi16(3), _mm_add_epi16(below80, below800)), high),
                                    _mm_add_epi16(low, _mm_add_epi16(low, low)));
  const __m128i weighted = _mm_madd_epi16(len, _mm_setr_epi16(1, 5, 25, 125, 1, 5, 25, 125));
  const __m128i sums = _mm_add_epi32(weighted, _mm_srli_si128(weighted, 4));
  const unsigned index0 = static_cast<unsigned>(_mm_cvtsi128_si32(sums));
  const unsigned index1 = static_cast<unsigned>(_mm_extract_epi16(sums, 4));
  // Bytes 0 and 1 of each form in a 16-bit lane, bytes 2 and 3 in another,
  // as in Encode8; a high surrogate holds the whole form of its pair: with
  // x = bits 10-20 of the character = (high & 0x3FF) + 0x40, the bytes are
  // F0 | x >> 8, 80 | (x >> 2) & 3F, 80 | (x & 3) << 4 | (low >> 6) & F,
  // 80 | low & 3F.
  const __m128i low6 = _mm_set1_epi16(0x3F);
  const __m128i cont = _mm_set1_epi16(0x80);
  const __m128i last = _mm_or_si128(_mm_and_si128(v, low6), cont);
  const __m128i middle = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(v, 6), low6), cont);
  const __m128i lead2 = _mm_or_si128(_mm_srli_epi16(v, 6), _mm_set1_epi16(0xC0));
  const __m128i lead3 = _mm_or_si128(_mm_srli_epi16(v, 12), _mm_set1_epi16(0xE0));
  const __m128i x = _mm_add_epi16(_mm_and_si128(v, _mm_set1_epi16(0x3FF)), _mm_set1_epi16(0x40));
  const __m128i pair01 = _mm_or_si128(
      _mm_or_si128(_mm_srli_epi16(x, 8), _mm_set1_epi16(static_cast<short>(0x80F0))),
      _mm_and_si128(_mm_slli_epi16(x, 6), _mm_set1_epi16(0x3F00)));
  const __m128i pair23 = _mm_or_si128(
      _mm_or_si128(_mm_and_si128(_mm_slli_epi16(x, 4), _mm_set1_epi16(0x30)),
                   _mm_and_si128(_mm_srli_epi16(next, 6), _mm_set1_epi16(0x0F))),
      _mm_or_si128(_mm_slli_epi16(_mm_and_si128(next, low6), 8), _mm_set1_epi16(static_cast<short>(0x8080))));
  const __m128i b0 = Select(below800, Select(below80, v, lead2), lead3);
  const __m128i b1 = Select(below800, last, middle);
  const __m128i first2 = Select(high, pair01, _mm_or_si128(b0, _mm_slli_epi16(b1, 8)));
  const __m128i second2 = Select(high, pair23, last);
  const __m128i lanes0 = _mm_unpacklo_epi16(first2, second2);
  const __m128i lanes1 = _mm_unpackhi_epi16(first2, second2);
  uint8_t* d = dRef;
  guard.Before<true>(d, kEncodeReach);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                   _mm_shuffle_epi8(lanes0, _mm_load_si128(reinterpret_cast<const __m128i*>(kPairEncode[index0].bytes))));
  d += kPairEncodeBytes[index0];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                   _mm_shuffle_epi8(lanes1, _mm_load_si128(reinterpret_cast<const __m128i*>(kPairEncode[index1].bytes))));
  dRef = d + kPairEncodeBytes[index1];
  s += 8 + (highBits >> 7);
  return true;
}

// Encodes the 8 units at s, a surrogate among them: the SSE2 block kernel,
// which takes well-formed pairs (and leaves a high surrogate in lane 7 to
// the next block). False at a lone surrogate, with nothing written.
KELVO_INLINE_SSSE3 bool Encode8WithPairs(const Unichar*& s, uint8_t*& d, uint8_t* dend) {
  return sse2::EncodeUtf8Block8(s, d, dend);
}

KELVO_INLINE_SSSE3 bool HasSurrogate(__m128i v) {
  const __m128i surrogate = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xF800))),
                                            _mm_set1_epi16(static_cast<short>(0xD800)));
  return _mm_movemask_epi8(surrogate) != 0;
}

}  // namespace

// --- SSSE3 ---------------------------------------------------------------------------

namespace ssse3 {

// Checks 32 bytes at a time, as two blocks of 16, so that each round of
// windows has as many bytes to go through as with AVX2.
KELVO_TARGET_SSSE3 void DecodeUtf8Plain(const uint8_t*& sRef, const uint8_t* end, Unichar*& dRef, Unichar* dend) {
  const uint8_t* s = sRef;
  Unichar* d = dRef;
  if (end - s < 56 || dend - d < GuardRing<Unichar>::RoomFor(kDecodeReach32)) return;
  GuardRing<Unichar> guard(d);
  __m128i prev = _mm_setzero_si128();
  const uint8_t* block = s;
  const uint8_t* checked = s;  // between characters; all before it plain
  const __m128i zero = _mm_setzero_si128();
  while (end - block >= 32 + 24 && dend - d >= GuardRing<Unichar>::RoomFor(kDecodeReach32)) {
    const __m128i in0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
    const __m128i in1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16));
    bool last = false;
    const bool ascii = _mm_movemask_epi8(_mm_or_si128(in0, in1)) == 0;
    if (ascii) {
      if (checked != block) break;  // a character cut at the block before wants continuations
      checked = block + 32;
    } else {
      const __m128i faults0 = Faults(in0, _mm_alignr_epi8(in0, prev, 15), _mm_alignr_epi8(in0, prev, 14),
                                     _mm_alignr_epi8(in0, prev, 13));
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(faults0, zero)) != 0xFFFF) break;
      const __m128i faults1 = Faults(in1, _mm_alignr_epi8(in1, in0, 15), _mm_alignr_epi8(in1, in0, 14),
                                     _mm_alignr_epi8(in1, in0, 13));
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(faults1, zero)) == 0xFFFF) {
        const uint8_t* const checkedBefore = checked;
        checked = block + 32 - OpenTail(block + 32);
        // The whole 32 at once, as with AVX2 (see DecodeBlock there).
        guard.Before(d, kDecodeReach32);
        const uint8_t* const catchUp = checkedBefore == block - 3 && block[-3] >= 0xF0 ? block + 1 : checkedBefore;
        if (s < catchUp) scalar::DecodeUtf8Plain(s, catchUp, d, dend);
        if (s < catchUp) break;
        const unsigned done = static_cast<unsigned>(s > block ? s - block : 0);
        const unsigned upto = static_cast<unsigned>(checked - block);
        const __m128i cont0 = _mm_cmpgt_epi8(_mm_set1_epi8(-64), in0);
        const __m128i cont1 = _mm_cmpgt_epi8(_mm_set1_epi8(-64), in1);
        const uint32_t cont = static_cast<uint32_t>(_mm_movemask_epi8(cont0)) |
                              static_cast<uint32_t>(_mm_movemask_epi8(cont1)) << 16;
        uint32_t ends = ~(cont >> 1);
        const __m128i a1 = _mm_alignr_epi8(in0, prev, 15), a2 = _mm_alignr_epi8(in0, prev, 14),
                      a3 = _mm_alignr_epi8(in0, prev, 13);
        const __m128i b1 = _mm_alignr_epi8(in1, in0, 15), b2 = _mm_alignr_epi8(in1, in0, 14),
                      b3 = _mm_alignr_epi8(in1, in0, 13);
        const __m128i top = _mm_set1_epi8(static_cast<char>(0xEF));
        const __m128i lead2 = _mm_or_si128(_mm_subs_epu8(a2, top), _mm_subs_epu8(b2, top));
        const __m128i lead3 = _mm_or_si128(_mm_subs_epu8(a3, top), _mm_subs_epu8(b3, top));
        __m128i u0, u1, u2, u3;
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(lead2, lead3), zero)) == 0xFFFF) {
          ByteUnits<false>(in0, a1, a2, a3, u0, u1);
          ByteUnits<false>(in1, b1, b2, b3, u2, u3);
        } else {
          // Third bytes of 4-byte forms give a unit too.
          ends |= static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(_mm_subs_epu8(a2, top), zero))) |
                  static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(_mm_subs_epu8(b2, top), zero))) << 16;
          ByteUnits<true>(in0, a1, a2, a3, u0, u1);
          ByteUnits<true>(in1, b1, b2, b3, u2, u3);
        }
        ends &= (~uint32_t{0} << done) & static_cast<uint32_t>((uint64_t{1} << upto) - 1);
        PackUnits(u0, ends, d);
        PackUnits(u1, ends >> 8, d);
        PackUnits(u2, ends >> 16, d);
        PackUnits(u3, ends >> 24, d);
        s = checked;
        prev = in1;
        block += 32;
        continue;
      } else {
        // The first half is plain: decode up to it, then stop.
        checked = block + 16 - OpenTail(block + 16);
        last = true;
      }
    }
    prev = in1;
    block += 32;
    guard.Before(d, kDecodeReach32);
    if (ascii && s == block - 32 && checked == block) {
      // A whole block of ASCII where the last one ended.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(in0, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), _mm_unpackhi_epi8(in0, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), _mm_unpacklo_epi8(in1, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 24), _mm_unpackhi_epi8(in1, zero));
      s += 32;
      d += 32;
      continue;
    }
    if (!DecodeChecked(s, checked, d) || last) break;
  }
  guard.Restore(d);
  sRef = s;
  dRef = d;
}

KELVO_TARGET_SSSE3 void EncodeUtf8Plain(const Unichar*& sRef, const Unichar* end, uint8_t*& dRef, uint8_t* dend) {
  const Unichar* s = sRef;
  uint8_t* d = dRef;
  GuardRing<uint8_t> guard(d);
  while (end - s >= 8 && dend - d >= GuardRing<uint8_t>::RoomFor(kEncodeReach)) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    if (HasSurrogate(v)) {
      if (end - s >= 9 && Encode8Pairs(s, d, guard)) continue;
      if (!Encode8WithPairs(s, d, dend)) break;
      continue;
    }
    Encode8(v, d, guard);
    s += 8;
  }
  guard.Restore(d);
  sRef = s;
  dRef = d;
}

}  // namespace ssse3

// --- AVX2 -------------------------------------------------------------------------

namespace avx2 {

KELVO_INLINE_AVX2 __m256i Table32(__m128i t) { return _mm256_broadcastsi128_si256(t); }

// Decodes the characters that end in the checked block `in` of 32 bytes
// with no branch on how they are mixed: at every byte the unit that would
// end there is computed from the byte and the bytes before it (prev1 to
// prev3), and the units at the bytes that end a character (those before a
// byte that is not a continuation) are packed together, 8 bytes' worth at
// a time. A 4-byte form gives its high surrogate at its third byte, its
// low one at its last (kFour: the block may hold them). Takes the
// characters of bytes `done` (those before it already out) up to `upto`
// (where the characters going on past the block start). Writes up to 8
// units past the output.
template <bool kFour>
KELVO_INLINE_AVX2 void DecodeBlock(__m256i in, __m256i prev1, __m256i prev2, __m256i prev3, unsigned done,
                                   unsigned upto, Unichar*& dRef) {
  Unichar* d = dRef;
  const __m256i nonAscii = _mm256_cmpgt_epi8(_mm256_setzero_si256(), in);
  // Continuation bytes are 0x80-0xBF, below -64 as signed bytes.
  const __m256i prevCont = _mm256_cmpgt_epi8(_mm256_set1_epi8(-64), prev1);
  const uint32_t cont = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(_mm256_set1_epi8(-64), in)));
  uint32_t ends = ~(cont >> 1);
  // Low byte of the unit: 6 bits of the last byte, 2 of the one before (a
  // 2-byte lead or the middle of 3); high byte: 4 more bits of the byte
  // before (a 2-byte lead's bit 5 is clear), and the 4 bits of a 3-byte lead.
  // The 16-bit shifts move no bit across a byte that the masks keep.
  __m256i lo = _mm256_blendv_epi8(
      in,
      _mm256_or_si256(_mm256_and_si256(in, _mm256_set1_epi8(0x3F)),
                      _mm256_and_si256(_mm256_slli_epi16(prev1, 6), _mm256_set1_epi8(static_cast<char>(0xC0)))),
      nonAscii);
  const __m256i fromPrev = _mm256_srli_epi16(_mm256_and_si256(prev1, _mm256_set1_epi8(0x3C)), 2);
  __m256i hi = _mm256_and_si256(
      nonAscii, _mm256_or_si256(fromPrev, _mm256_and_si256(prevCont, _mm256_and_si256(_mm256_slli_epi16(prev2, 4),
                                                                                     _mm256_set1_epi8(static_cast<char>(0xF0))))));
  if constexpr (kFour) {
    const __m256i top = _mm256_set1_epi8(static_cast<char>(0xEF));
    // Lead F0-F4 two bytes back: the third byte, which gives the high
    // surrogate D800 + (bits 10-20 of the character) - 0x40; three back:
    // the last byte, whose low surrogate is DC00 and 10 bits.
    const __m256i third = _mm256_cmpeq_epi8(_mm256_subs_epu8(prev2, top), _mm256_setzero_si256());
    const __m256i fourth = _mm256_cmpeq_epi8(_mm256_subs_epu8(prev3, top), _mm256_setzero_si256());
    const uint32_t thirds = ~static_cast<uint32_t>(_mm256_movemask_epi8(third));
    ends |= thirds;
    const __m256i lowHi = _mm256_or_si256(_mm256_and_si256(fromPrev, _mm256_set1_epi8(0x03)),
                                          _mm256_set1_epi8(static_cast<char>(0xDC)));
    hi = _mm256_blendv_epi8(lowHi, hi, fourth);
    // The high surrogate: bits 10-17 (6 of the byte before, 2 of this one)
    // less 0x40, borrowing from bits 18-20 (the lead's 3) when they are
    // below 0x40.
    const __m256i bits10 = _mm256_or_si256(
        _mm256_and_si256(_mm256_slli_epi16(prev1, 2), _mm256_set1_epi8(static_cast<char>(0xFC))),
        _mm256_and_si256(_mm256_srli_epi16(in, 4), _mm256_set1_epi8(0x03)));
    const __m256i borrow =
        _mm256_cmpeq_epi8(_mm256_and_si256(prev1, _mm256_set1_epi8(0x30)), _mm256_setzero_si256());
    const __m256i highLo = _mm256_sub_epi8(bits10, _mm256_set1_epi8(0x40));
    const __m256i highHi = _mm256_or_si256(
        _mm256_add_epi8(_mm256_and_si256(prev2, _mm256_set1_epi8(0x07)), borrow), _mm256_set1_epi8(static_cast<char>(0xD8)));
    lo = _mm256_blendv_epi8(highLo, lo, third);
    hi = _mm256_blendv_epi8(highHi, hi, third);
  }
  ends &= (~uint32_t{0} << done) & static_cast<uint32_t>((uint64_t{1} << upto) - 1);
  // Lanes of bytes 0-7 and 16-23, and of 8-15 and 24-31.
  const __m256i units0 = _mm256_unpacklo_epi8(lo, hi);
  const __m256i units1 = _mm256_unpackhi_epi8(lo, hi);
  const __m128i groups[4] = {_mm256_castsi256_si128(units0), _mm256_castsi256_si128(units1),
                             _mm256_extracti128_si256(units0, 1), _mm256_extracti128_si256(units1, 1)};
  for (int g = 0; g < 4; ++g) {
    const unsigned mask = (ends >> (8 * g)) & 0xFF;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                     _mm_shuffle_epi8(groups[g], _mm_load_si128(reinterpret_cast<const __m128i*>(kCompress[mask].bytes))));
    d += std::popcount(mask);
  }
  dRef = d;
}

KELVO_TARGET_AVX2 void DecodeUtf8Plain(const uint8_t*& sRef, const uint8_t* end, Unichar*& dRef, Unichar* dend) {
  const uint8_t* s = sRef;
  Unichar* d = dRef;
  if (end - s < 56 || dend - d < GuardRing<Unichar>::RoomFor(kDecodeReach32)) return;
  GuardRing<Unichar> guard(d);
  const __m256i prevHighTable = Table32(PrevHighTable());
  const __m256i prevLowTable = Table32(PrevLowTable());
  const __m256i highTable = Table32(HighTable());
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  __m256i prev = _mm256_setzero_si256();
  const uint8_t* block = s;
  const uint8_t* checked = s;
  while (end - block >= 32 + 24 && dend - d >= GuardRing<Unichar>::RoomFor(kDecodeReach32)) {
    const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
    if (_mm256_movemask_epi8(in) == 0) {
      if (checked != block) break;
      checked = block + 32;
      if (s == block) {
        // Where the block before ended (as every block decoded at once
        // does): widened as it is.
        guard.Before(d, kDecodeReach32);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_cvtepu8_epi16(_mm256_castsi256_si128(in)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 16), _mm256_cvtepu8_epi16(_mm256_extracti128_si256(in, 1)));
        s += 32;
        d += 32;
        prev = in;
        block += 32;
        continue;
      }
    } else {
      // The bytes before each byte: the block moved by 1, 2, 3, its first
      // bytes taken from the end of the block before.
      const __m256i before = _mm256_permute2x128_si256(prev, in, 0x21);
      const __m256i prev1 = _mm256_alignr_epi8(in, before, 15);
      const __m256i prev2 = _mm256_alignr_epi8(in, before, 14);
      const __m256i prev3 = _mm256_alignr_epi8(in, before, 13);
      const __m256i special = _mm256_and_si256(
          _mm256_and_si256(_mm256_shuffle_epi8(prevHighTable, _mm256_and_si256(_mm256_srli_epi16(prev1, 4), nibble)),
                           _mm256_shuffle_epi8(prevLowTable, _mm256_and_si256(prev1, nibble))),
          _mm256_shuffle_epi8(highTable, _mm256_and_si256(_mm256_srli_epi16(in, 4), nibble)));
      const __m256i third = _mm256_subs_epu8(prev2, _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
      const __m256i fourth = _mm256_subs_epu8(prev3, _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
      const __m256i must =
          _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
      const __m256i bom = _mm256_and_si256(
          _mm256_and_si256(_mm256_cmpeq_epi8(prev2, _mm256_set1_epi8(static_cast<char>(0xEF))),
                           _mm256_cmpeq_epi8(prev1, _mm256_set1_epi8(static_cast<char>(0xBB)))),
          _mm256_cmpeq_epi8(in, _mm256_set1_epi8(static_cast<char>(0xBF))));
      const __m256i faults = _mm256_or_si256(_mm256_xor_si256(special, must), bom);
      if (!_mm256_testz_si256(faults, faults)) break;
      const uint8_t* const checkedBefore = checked;
      checked = block + 32 - OpenTail(block + 32);
      // The whole block at once, once every character before it is out:
      // the characters ending in the block before, and a 4-byte form cut
      // after its third byte, whose high surrogate belongs to that block.
      guard.Before(d, kDecodeReach32);
      const uint8_t* const catchUp = checkedBefore == block - 3 && block[-3] >= 0xF0 ? block + 1 : checkedBefore;
      if (s < catchUp) scalar::DecodeUtf8Plain(s, catchUp, d, dend);
      if (s < catchUp) break;
      // The ASCII stretches of DecodeChecked may have gone up to 3 bytes
      // into the block.
      const unsigned done = static_cast<unsigned>(s > block ? s - block : 0);
      const unsigned upto = static_cast<unsigned>(checked - block);
      const __m256i lead4 = _mm256_subs_epu8(_mm256_max_epu8(in, prev3), _mm256_set1_epi8(static_cast<char>(0xEF)));
      if (_mm256_testz_si256(lead4, lead4)) {
        DecodeBlock<false>(in, prev1, prev2, prev3, done, upto, d);
      } else {
        DecodeBlock<true>(in, prev1, prev2, prev3, done, upto, d);
      }
      s = checked;
      prev = in;
      block += 32;
      continue;
    }
    prev = in;
    block += 32;
    // Whole ASCII blocks of 32 at once, the rest as in DecodeChecked.
    guard.Before(d, kDecodeReach32);
    while (checked - s >= 32) {
      const __m256i ascii = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
      if (_mm256_movemask_epi8(ascii) != 0) break;
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_cvtepu8_epi16(_mm256_castsi256_si128(ascii)));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 16), _mm256_cvtepu8_epi16(_mm256_extracti128_si256(ascii, 1)));
      s += 32;
      d += 32;
    }
    const bool more = DecodeChecked(s, checked, d);
    if (!more) break;
  }
  guard.Restore(d);
  sRef = s;
  dRef = d;
}

KELVO_INLINE_AVX2 __m256i Select256(__m256i mask, __m256i yes, __m256i no) { return _mm256_blendv_epi8(no, yes, mask); }

// The furthest Encode16Pairs stores past d: a store of 16 after three
// groups of up to 16 bytes.
constexpr ptrdiff_t kEncodeReach16 = 64;

// Packs the forms of 4 units in their lanes (see Encode8Pairs) to d.
KELVO_INLINE_AVX2 void PutPairGroup(__m128i lanes, unsigned index, uint8_t*& d) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                   _mm_shuffle_epi8(lanes, _mm_load_si128(reinterpret_cast<const __m128i*>(kPairEncode[index].bytes))));
  d += kPairEncodeBytes[index];
}

// Encode8Pairs on 16 units at once (needs 17 at s): the same forms in the
// same lanes, four groups of 4 packed by kPairEncode.
KELVO_INLINE_AVX2 bool Encode16Pairs(const Unichar*& s, uint8_t*& dRef, GuardRing<uint8_t>& guard) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
  const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 1));
  const __m256i top6 = _mm256_set1_epi16(static_cast<short>(0xFC00));
  const __m256i lowCode = _mm256_set1_epi16(static_cast<short>(0xDC00));
  const __m256i high = _mm256_cmpeq_epi16(_mm256_and_si256(v, top6), _mm256_set1_epi16(static_cast<short>(0xD800)));
  const __m256i low = _mm256_cmpeq_epi16(_mm256_and_si256(v, top6), lowCode);
  const __m256i nextLow = _mm256_cmpeq_epi16(_mm256_and_si256(next, top6), lowCode);
  // Two mask bits per unit.
  const uint32_t highBits = static_cast<uint32_t>(_mm256_movemask_epi8(high));
  const uint32_t lowBits = static_cast<uint32_t>(_mm256_movemask_epi8(low));
  const uint32_t nextLowBits = static_cast<uint32_t>(_mm256_movemask_epi8(nextLow));
  if (lowBits != (highBits << 2) || (highBits & ~nextLowBits & 0x80000000u) != 0) return false;
  const __m256i zero = _mm256_setzero_si256();
  const __m256i below80 = _mm256_cmpeq_epi16(_mm256_and_si256(v, _mm256_set1_epi16(static_cast<short>(0xFF80))), zero);
  const __m256i below800 = _mm256_cmpeq_epi16(_mm256_and_si256(v, _mm256_set1_epi16(static_cast<short>(0xF800))), zero);
  const __m256i len = _mm256_add_epi16(
      _mm256_sub_epi16(_mm256_add_epi16(_mm256_set1_epi16(3), _mm256_add_epi16(below80, below800)), high),
      _mm256_add_epi16(low, _mm256_add_epi16(low, low)));
  const __m256i weighted = _mm256_madd_epi16(len, _mm256_setr_epi16(1, 5, 25, 125, 1, 5, 25, 125, 1, 5, 25, 125, 1, 5, 25, 125));
  const __m256i sums = _mm256_add_epi32(weighted, _mm256_srli_si256(weighted, 4));
  const __m256i low6 = _mm256_set1_epi16(0x3F);
  const __m256i cont = _mm256_set1_epi16(0x80);
  const __m256i last = _mm256_or_si256(_mm256_and_si256(v, low6), cont);
  const __m256i middle = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(v, 6), low6), cont);
  const __m256i lead2 = _mm256_or_si256(_mm256_srli_epi16(v, 6), _mm256_set1_epi16(0xC0));
  const __m256i lead3 = _mm256_or_si256(_mm256_srli_epi16(v, 12), _mm256_set1_epi16(0xE0));
  const __m256i x = _mm256_add_epi16(_mm256_and_si256(v, _mm256_set1_epi16(0x3FF)), _mm256_set1_epi16(0x40));
  const __m256i pair01 = _mm256_or_si256(
      _mm256_or_si256(_mm256_srli_epi16(x, 8), _mm256_set1_epi16(static_cast<short>(0x80F0))),
      _mm256_and_si256(_mm256_slli_epi16(x, 6), _mm256_set1_epi16(0x3F00)));
  const __m256i pair23 = _mm256_or_si256(
      _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(x, 4), _mm256_set1_epi16(0x30)),
                      _mm256_and_si256(_mm256_srli_epi16(next, 6), _mm256_set1_epi16(0x0F))),
      _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(next, low6), 8), _mm256_set1_epi16(static_cast<short>(0x8080))));
  const __m256i b0 = Select256(below800, Select256(below80, v, lead2), lead3);
  const __m256i b1 = Select256(below800, last, middle);
  const __m256i first2 = Select256(high, pair01, _mm256_or_si256(b0, _mm256_slli_epi16(b1, 8)));
  const __m256i second2 = Select256(high, pair23, last);
  // Units 0-3 and 8-11, and 4-7 and 12-15.
  const __m256i lanesLo = _mm256_unpacklo_epi16(first2, second2);
  const __m256i lanesHi = _mm256_unpackhi_epi16(first2, second2);
  // The four indexes two at a time in 64-bit moves, rather than an
  // extract each; the groups stay in registers.
  const __m256i pickedSums = _mm256_shuffle_epi32(sums, _MM_SHUFFLE(3, 1, 2, 0));
  const uint64_t index01 = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm256_castsi256_si128(pickedSums)));
  const uint64_t index23 = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm256_extracti128_si256(pickedSums, 1)));
  uint8_t* d = dRef;
  guard.Before<true>(d, kEncodeReach16);
  PutPairGroup(_mm256_castsi256_si128(lanesLo), static_cast<uint32_t>(index01), d);
  PutPairGroup(_mm256_castsi256_si128(lanesHi), static_cast<uint32_t>(index01 >> 32), d);
  PutPairGroup(_mm256_extracti128_si256(lanesLo, 1), static_cast<uint32_t>(index23), d);
  PutPairGroup(_mm256_extracti128_si256(lanesHi, 1), static_cast<uint32_t>(index23 >> 32), d);
  dRef = d;
  s += 16 + (highBits >> 31);
  return true;
}

KELVO_TARGET_AVX2 void EncodeUtf8Plain(const Unichar*& sRef, const Unichar* end, uint8_t*& dRef, uint8_t* dend) {
  const Unichar* s = sRef;
  uint8_t* d = dRef;
  GuardRing<uint8_t> guard(d);
  while (end - s >= 16 && dend - d >= GuardRing<uint8_t>::RoomFor(kEncodeReach)) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    if (_mm256_testz_si256(v, _mm256_set1_epi16(static_cast<short>(0xFF80)))) {
      const __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), bytes);
      s += 16;
      d += 16;
      continue;
    }
    // Every block that is not all ASCII the one way that takes pairs too,
    // with no branch on whether it holds any: in emoji text two blocks in
    // three do, in no order a branch could learn.
    if (end - s >= 17 && dend - d >= GuardRing<uint8_t>::RoomFor(kEncodeReach16) &&
        Encode16Pairs(s, d, guard))
      continue;
    // A lone surrogate among the 16, or too little input or room for them
    // at once: by halves.
    const __m256i surrogates = _mm256_cmpeq_epi16(_mm256_and_si256(v, _mm256_set1_epi16(static_cast<short>(0xF800))),
                                                  _mm256_set1_epi16(static_cast<short>(0xD800)));
    const bool pairs = !_mm256_testz_si256(surrogates, surrogates);
    for (int half = 0; half < 2; ++half) {
      if (end - s < 8) break;
      const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
      if (dend - d < GuardRing<uint8_t>::RoomFor(kEncodeReach)) goto done;
      if (pairs) {
        if (end - s >= 9 && Encode8Pairs(s, d, guard)) continue;
        if (!Encode8WithPairs(s, d, dend)) goto done;
        break;  // 7 or 8 units done: load afresh
      } else {
        Encode8(h, d, guard);
        s += 8;
      }
    }
  }
done:
  guard.Restore(d);
  sRef = s;
  dRef = d;
}

}  // namespace avx2

#endif  // KELVO_X86_LEVELS

}  // namespace kelvo::kernels
