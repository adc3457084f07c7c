#include "engine/one_byte_encode.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <new>

#include "engine/table_encode.h"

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
  // Whole blocks while both the text and the room hold one: no room test
  // per character, one test per block for the rare unmapped character.
  while (n - i >= kBlock && capacity - o >= kBlock) {
    const Unichar* const s = src + i;
    uint8_t* const d = dest + o;
    uint64_t a, b;
    std::memcpy(&a, s, 8);
    std::memcpy(&b, s + 4, 8);
    if (reach != 0 && IsAsciiBlock(a, b, reach)) {
      for (int j = 0; j < kBlock; ++j) d[j] = static_cast<uint8_t>(s[j]);
    } else if (!(window && !((a | b) & kOutsideWindow) && MapThroughWindow(s, d, *window)) &&
               !MapThroughPages(s, d, mappingTable)) {
      break;  // an unmapped unit: the step below stops at it
    }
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
