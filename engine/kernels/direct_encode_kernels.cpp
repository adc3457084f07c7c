#include "engine/kernels/direct_encode_kernels.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/table_encode.h"

#if KELVO_X86_LEVELS
#include <immintrin.h>
#endif

namespace kelvo::kernels {

#if KELVO_X86_LEVELS
namespace {

// For each set of one-byte entries among 8 (bit k: entry k is one byte), the
// pshufb control that keeps byte 2k of every entry and byte 2k+1 of the
// two-byte ones, packed from byte 0 on; the places after them take 0.
struct CompactTable {
  alignas(16) uint8_t control[256][16];
};

constexpr CompactTable MakeCompactTable() {
  CompactTable t{};
  for (int m = 0; m < 256; ++m) {
    int at = 0;
    for (int k = 0; k < 8; ++k) {
      t.control[m][at++] = static_cast<uint8_t>(2 * k);
      if (!((m >> k) & 1)) t.control[m][at++] = static_cast<uint8_t>(2 * k + 1);
    }
    while (at < 16) t.control[m][at++] = 0x80;
  }
  return t;
}

constexpr CompactTable kCompact = MakeCompactTable();

// One block's bytes, packed from byte 0 of `bytes`, and how many there are.
struct Block {
  __m128i bytes;
  uint32_t length;
};

// The local copies of the form that the loop reads; the byte stores may
// alias anything, and locals keep the compiler from reading them again.
template <bool kFlat>
struct Form {
  const uint16_t* pageIndex;
  const uint16_t* pages;
  const uint16_t* flat;

  [[gnu::always_inline]] uint64_t Entry(uint32_t c) const {
    if constexpr (kFlat) return flat[c];
    return pages[(static_cast<uint32_t>(pageIndex[c >> 8]) << 8) | (c & 0xFFu)];
  }
  // Entries of units s[0, 4) as four 16-bit lanes.
  [[gnu::always_inline]] uint64_t Four(const Unichar* s) const {
    return Entry(s[0]) | Entry(s[1]) << 16 | Entry(s[2]) << 32 | Entry(s[3]) << 48;
  }
};

#define KELVO_DIRECT_INLINE inline __attribute__((always_inline, target("ssse3")))

// Reads the block of 8 units at s: true and its bytes when every entry is
// decided; false, and in *decided the number of units before the first
// undecided one, when not.
template <class Form>
KELVO_DIRECT_INLINE bool ReadBlock(const Form& form, bool ascii, const Unichar* s, Block* block,
                                   uint32_t* decided) {
  const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  if (ascii && _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, _mm_set1_epi16(static_cast<short>(0xFF80))),
                                                 _mm_setzero_si128())) == 0xFFFF) {
    block->bytes = _mm_packus_epi16(units, units);
    block->length = 8;
    return true;
  }
  const __m128i entries = _mm_set_epi64x(static_cast<long long>(form.Four(s + 4)), static_cast<long long>(form.Four(s)));
  // Low 8 bits: the one-byte entries; high 8: the undecided ones.
  const __m128i oneByte = _mm_cmpeq_epi16(_mm_srli_epi16(entries, 8), _mm_setzero_si128());
  const __m128i undecided = _mm_cmpeq_epi16(entries, _mm_set1_epi16(static_cast<short>(kDirectUndecided)));
  const uint32_t mask = static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(oneByte, undecided)));
  const uint32_t one = mask & 0xFF;
  const __m128i control = _mm_load_si128(reinterpret_cast<const __m128i*>(kCompact.control[one]));
  block->bytes = _mm_shuffle_epi8(entries, control);
  if (mask >> 8) {
    const uint32_t first = static_cast<uint32_t>(std::countr_zero(mask >> 8));
    *decided = first;
    // The bytes of the entries before it: one each, and one more for each
    // two-byte entry among them.
    block->length = first + static_cast<uint32_t>(std::popcount(~one & ((1u << first) - 1)));
    return false;
  }
  block->length = 16 - static_cast<uint32_t>(std::popcount(one));
  return true;
}

// Writes exactly the block's bytes at d.
KELVO_DIRECT_INLINE void StoreExact(uint8_t* d, const Block& block) {
  alignas(16) uint8_t bytes[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(bytes), block.bytes);
  std::memcpy(d, bytes, block.length);
}

// Whether the 16 units a (0-7) and b (8-15) are all below 0x80.
KELVO_DIRECT_INLINE bool AllAscii(__m128i a, __m128i b) {
  const __m128i high = _mm_and_si128(_mm_or_si128(a, b), _mm_set1_epi16(static_cast<short>(0xFF80)));
  return _mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) == 0xFFFF;
}

// Whether the 32 units at s are all below 0x80, with one branch.
KELVO_DIRECT_INLINE bool Ascii32(const Unichar* s) {
  const __m128i* v = reinterpret_cast<const __m128i*>(s);
  const __m128i all = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(v), _mm_loadu_si128(v + 1)),
                                   _mm_or_si128(_mm_loadu_si128(v + 2), _mm_loadu_si128(v + 3)));
  const __m128i high = _mm_and_si128(all, _mm_set1_epi16(static_cast<short>(0xFF80)));
  return _mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) == 0xFFFF;
}

// Each block but the last is stored whole, 16 bytes, its unused places (at
// most 8) overwritten by the next block's store; the next block is read
// before the store, so that the last one is known and stored exactly, and a
// whole block, 8 bytes or more, covers the places the store before it left.
//
// ASCII that the form writes as itself: a run of 32 units or more is
// narrowed 16 at a time. Shorter runs take the table with the rest, from
// the flat table (a test of each block would cost more in mispredicted
// branches, on text that changes between ASCII and not every few
// characters, than the reads it saves), and from the pages at the test of
// each block (which saves two reads that wait on each other per unit).
template <bool kFlat>
KELVO_DIRECT_INLINE DirectEncodeDone Blocks(const DirectEncodeForm& direct, const Unichar* src, int32_t n,
                                            uint8_t* dest, int32_t room) {
  const Form<kFlat> form{direct.pageIndex, direct.pages, direct.flat};
  const bool ascii = direct.asciiIsItself;
  const bool blockAscii = ascii && !kFlat;
  if (n < 8 || room < 16) return {0, 0};
  uint8_t* d = dest;
  uint8_t* const end = dest + room;
  Block block;
  uint32_t decided = 0;
  if (!ReadBlock(form, blockAscii, src, &block, &decided)) {
    StoreExact(d, block);
    return {static_cast<int32_t>(decided), static_cast<int32_t>(block.length)};
  }
  int32_t i = 8;
  for (;;) {
    if (ascii && i <= n - 32 && end - (d + block.length) >= 48 && Ascii32(src + i)) {
      // The run's first store covers the places this block's leaves.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), block.bytes);
      d += block.length;
      // In the run units and bytes go one for one: the last block of 16
      // that both the source and the room hold starts at `last`.
      const int32_t last = std::min(n - 16, i + static_cast<int32_t>(end - d) - 16);
      for (;;) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 8));
        if (!AllAscii(a, b)) break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(a, b));
        d += 16;
        i += 16;
        if (i > last) break;
      }
      // Nothing is pending: the block after the run starts again.
      if (i > n - 8 || end - d < 16) return {i, static_cast<int32_t>(d - dest)};
      if (!ReadBlock(form, blockAscii, src + i, &block, &decided)) {
        StoreExact(d, block);
        return {i + static_cast<int32_t>(decided), static_cast<int32_t>(d - dest) + static_cast<int32_t>(block.length)};
      }
      i += 8;
      continue;
    }
    if (i > n - 8 || end - (d + block.length) < 16) break;
    Block next;
    if (!ReadBlock(form, blockAscii, src + i, &next, &decided)) {
      // Both exactly: the units before the undecided one may take fewer
      // bytes than the places a whole store of this block would leave.
      StoreExact(d, block);
      d += block.length;
      StoreExact(d, next);
      return {i + static_cast<int32_t>(decided), static_cast<int32_t>(d - dest) + static_cast<int32_t>(next.length)};
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), block.bytes);
    d += block.length;
    block = next;
    i += 8;
  }
  StoreExact(d, block);
  d += block.length;
  return {i, static_cast<int32_t>(d - dest)};
}

#undef KELVO_DIRECT_INLINE

}  // namespace

namespace ssse3 {
KELVO_TARGET_SSSE3 DirectEncodeDone EncodeDirectBlocks(const DirectEncodeForm& form, const Unichar* src, int32_t n,
                                                       uint8_t* dest, int32_t room) {
  return form.flat ? Blocks<true>(form, src, n, dest, room) : Blocks<false>(form, src, n, dest, room);
}
}  // namespace ssse3

namespace avx2 {
KELVO_TARGET_AVX2 DirectEncodeDone EncodeDirectBlocks(const DirectEncodeForm& form, const Unichar* src, int32_t n,
                                                      uint8_t* dest, int32_t room) {
  return form.flat ? Blocks<true>(form, src, n, dest, room) : Blocks<false>(form, src, n, dest, room);
}
}  // namespace avx2
#endif

}  // namespace kelvo::kernels
