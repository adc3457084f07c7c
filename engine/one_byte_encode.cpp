#include "engine/one_byte_encode.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <new>

#include "engine/kernels/vector_target.h"
#include "engine/table_encode.h"

#if KELVO_SSE2
#include <emmintrin.h>
#endif

namespace kelvo {

namespace {

constexpr int32_t kBlock = 8;
constexpr uint64_t kOutsideWindow = 0xF800F800F800F800ull;  // in any of four units: at or above the window
constexpr uint64_t kByteOnes = 0x0101010101010101ull, kByteHighs = 0x8080808080808080ull;

// How far a table writes ASCII as the same bytes: 0x80 when U+0000-U+007F
// all map to themselves, 0x7F when only DEL is left out (the ISO-8859 parts,
// KOI8), 0 otherwise.
int AsciiIdentityReach(const MappingTable* mappingTable) {
  const uint16_t* page = mappingTable->pages + (static_cast<uint32_t>(mappingTable->pageIndex[0]) << 8);
  for (uint16_t c = 0; c < 0x7F; ++c)
    if (page[c] != c) return 0;
  return page[0x7F] == 0x7F ? 0x80 : 0x7F;
}

// Whether the 8 units a (units 0-3) and b (units 4-7) are all below
// `reach` (0x80, or 0x7F for tables that leave DEL out).
inline bool IsAsciiBlock(uint64_t a, uint64_t b, int reach) {
  constexpr uint64_t kHigh = 0xFF80FF80FF80FF80ull, kOnes = 0x0001000100010001ull;
  if ((a | b) & kHigh) return false;
  // Every lane is below 0x80 here, so adding 1 cannot carry between lanes.
  return reach == 0x80 || !(((a + kOnes) | (b + kOnes)) & kHigh);
}

inline void Store8(uint8_t* d, uint64_t w) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(d, &w, 8);
  } else {
    for (int j = 0; j < 8; ++j) d[j] = static_cast<uint8_t>(w >> (8 * j));
  }
}

// Writes the 8 units at s (all below the window) through the map unless
// one of them meets the suspect byte; then nothing is written. The bytes
// are gathered in a register, tested together and stored at once.
inline bool MapThroughWindow(const Unichar* s, uint8_t* d, const OneByteWindowMap& map) {
  uint64_t w = 0;
  for (int j = 0; j < 8; ++j) w |= static_cast<uint64_t>(map.bytes[s[j]]) << (8 * j);
  // A byte of x is zero exactly where w holds the suspect byte, and the
  // test below is nonzero exactly when some byte of x is zero.
  const uint64_t x = w ^ (kByteOnes * map.suspect);
  if ((x - kByteOnes) & ~x & kByteHighs) return false;
  Store8(d, w);
  return true;
}

// Looks the 8 units at s up in the two-level form and writes them, unless
// one of them has no mapping; then nothing is written.
inline bool MapThroughPages(const Unichar* s, uint8_t* d, const MappingTable* table) {
  const uint16_t* const pageIndex = table->pageIndex;
  const uint16_t* const pages = table->pages;
  uint16_t codes[kBlock];
  bool unmapped = false;
  for (int j = 0; j < kBlock; ++j) {
    const Unichar c = s[j];
    codes[j] = pages[(static_cast<uint32_t>(pageIndex[c >> 8]) << 8) | (c & 0xFFu)];
    unmapped |= codes[j] == kNoMapping;
  }
  if (unmapped) return false;
  for (int j = 0; j < kBlock; ++j) d[j] = static_cast<uint8_t>(codes[j]);
  return true;
}

// One block of 8 units with room for it: ASCII the table writes unchanged
// is copied, a block below the window goes through `window`, any other
// through the two-level lookup. False (nothing written): a unit of the
// block has no mapping.
inline bool EncodeBlock8(const Unichar* s, uint8_t* d, const MappingTable* mappingTable,
                         const OneByteWindowMap* window, int reach) {
  uint64_t a, b;
  std::memcpy(&a, s, 8);
  std::memcpy(&b, s + 4, 8);
  if (reach != 0 && IsAsciiBlock(a, b, reach)) {
    for (int j = 0; j < kBlock; ++j) d[j] = static_cast<uint8_t>(s[j]);
    return true;
  }
  return (window && !((a | b) & kOutsideWindow) && MapThroughWindow(s, d, *window)) ||
         MapThroughPages(s, d, mappingTable);
}

#if KELVO_SSE2
// Blocks of 16 units while the text and the room hold one, for tables that
// write ASCII as itself (reach != 0). A block all below `reach` is narrowed
// with one pack and one store; any other block goes half by half, an ASCII
// half packed and the other through EncodeBlock8, and the loop goes on with
// the next block at once, so a rare non-ASCII character costs one half
// block of lookups and nothing after it. Returns the units done (as many
// bytes written); it stops before a half that has an unmapped unit.
inline int32_t EncodeBlocks16(const Unichar* src, int32_t n, uint8_t* dest, int32_t capacity,
                              const MappingTable* mappingTable, const OneByteWindowMap* window, int reach) {
  // A unit plus `bias` (saturating) has its top bit set exactly when the
  // unit is at or above `reach`; a signed pack keeps that bit per unit.
  const __m128i bias = _mm_set1_epi16(static_cast<short>(0x8000 - reach));
  int32_t i = 0;
  const int32_t last = (n < capacity ? n : capacity) - 16;
  while (i <= last) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 8));
    const unsigned high =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(_mm_adds_epu16(a, bias), _mm_adds_epu16(b, bias))));
    const __m128i bytes = _mm_packus_epi16(a, b);
    if (high == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), bytes);
      i += 16;
      continue;
    }
    if ((high & 0xFFu) == 0) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(dest + i), bytes);
    } else if (!EncodeBlock8(src + i, dest + i, mappingTable, window, 0)) {
      break;
    }
    if ((high >> 8) == 0) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(dest + i + 8), _mm_unpackhi_epi64(bytes, bytes));
    } else if (!EncodeBlock8(src + i + 8, dest + i + 8, mappingTable, window, 0)) {
      i += 8;
      break;
    }
    i += 16;
  }
  return i;
}
#endif

}  // namespace

void BuildOneByteWindowMap(const MappingTable* table, OneByteWindowMap* map) {
  map->asciiReach = AsciiIdentityReach(table);
  uint32_t users[256] = {};
  for (uint32_t c = 0; c < kOneByteWindow; ++c) {
    uint16_t code;
    if (LookupCode(table, static_cast<uint16_t>(c), &code)) ++users[code & 0xFFu];
  }
  uint32_t suspect = 0;
  for (uint32_t b = 1; b < 256; ++b)
    if (users[b] < users[suspect]) suspect = b;
  map->suspect = static_cast<uint8_t>(suspect);
  for (uint32_t c = 0; c < kOneByteWindow; ++c) {
    uint16_t code;
    map->bytes[c] = LookupCode(table, static_cast<uint16_t>(c), &code) ? static_cast<uint8_t>(code) : map->suspect;
  }
}

Result EncodeOneByteWith(const Unichar* src, int32_t* srcLength, uint8_t* dest, int32_t* destLength,
                         const MappingTable* mappingTable, const OneByteWindowMap* window) {
  const int32_t n = *srcLength > 0 ? *srcLength : 0;
  const int32_t capacity = *destLength > 0 ? *destLength : 0;
  int32_t i = 0, o = 0;
  const int reach = window ? window->asciiReach : n >= 32 ? AsciiIdentityReach(mappingTable) : 0;
#if KELVO_SSE2
  if (reach != 0) {
    const int32_t done = EncodeBlocks16(src, n, dest, capacity, mappingTable, window, reach);
    i += done;
    o += done;
  }
#endif
  // Whole blocks while both the text and the room hold one: no room test
  // per character, one test per block for the rare unmapped character.
  while (n - i >= kBlock && capacity - o >= kBlock) {
    if (!EncodeBlock8(src + i, dest + o, mappingTable, window, reach)) break;  // the step below stops there
    i += kBlock;
    o += kBlock;
  }
  // The rest one character at a time: the lookup first, so that an unmapped
  // character at the end of the room is still reported as no mapping.
  for (; i < n; ++i) {
    uint16_t code;
    if (!LookupCode(mappingTable, src[i], &code)) {
      *srcLength = i + 1;  // the unmapped character counts as consumed
      *destLength = o;
      return STATUS_ENC_NO_MAPPING;
    }
    if (o == capacity) {
      *srcLength = i;  // not written, so not consumed
      *destLength = o;
      return STATUS_ENC_MORE_OUTPUT;
    }
    dest[o++] = static_cast<uint8_t>(code);
  }
  *srcLength = i;
  *destLength = o;
  return STATUS_OK;
}

Result EncodeOneBytePlain(const Unichar* src, int32_t* srcLength, uint8_t* dest, int32_t* destLength,
                          const ShiftTable* shiftTable, const MappingTable* mappingTable) {
  return EncodeWithTablePlain(src, srcLength, reinterpret_cast<char*>(dest), destLength, shiftTable, mappingTable);
}

}  // namespace kelvo
