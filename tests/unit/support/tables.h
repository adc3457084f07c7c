// Small tables for the table loops and the table-bound converters, written
// as item lists in the library's layout (header, format nibbles, 3-word
// cells, map array) and compiled at run time, so that every test names the
// rows it relies on; and the shift tables they are read with.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/mapping_table.h"
#include "engine/shift_table.h"
#include "services/table_decode_helper.h"

namespace kelvo::test {

using Bytes = std::vector<uint8_t>;

struct Item {
  int format;  // 0 range with offset, 1 range through the map array, 2 single code
  uint16_t c0, c1, c2;
};

// The words of a mapping table in the library's layout: header, format
// nibbles (n / 4 + 1 words), cells, map array.
inline std::vector<uint16_t> ItemList(const std::vector<Item>& items, const std::vector<uint16_t>& map = {}) {
  const uint16_t n = static_cast<uint16_t>(items.size());
  const uint16_t cellOffset = static_cast<uint16_t>(5 + n / 4);
  const uint16_t mapOffset = static_cast<uint16_t>(cellOffset + 3 * n);
  std::vector<uint16_t> w = {n, 4, cellOffset, mapOffset};
  w.resize(cellOffset, 0);
  for (uint16_t i = 0; i < n; ++i) w[4 + i / 4] |= static_cast<uint16_t>(items[i].format << (4 * (i % 4)));
  for (const Item& it : items) w.insert(w.end(), {it.c0, it.c1, it.c2});
  w.insert(w.end(), map.begin(), map.end());
  return w;
}

// A compiled table owned by the caller, that stays put (the MappingTable
// points into it).
inline std::unique_ptr<OwnedMappingTable> MakeTable(const std::vector<Item>& items,
                                                    const std::vector<uint16_t>& map = {}) {
  return std::make_unique<OwnedMappingTable>(CompileMappingTable(ItemList(items, map)));
}

// Compiled once per process; the returned table lives as long as the test binary.
inline const MappingTable* Compiled(const std::vector<Item>& items, const std::vector<uint16_t>& map = {}) {
  auto* owned = new OwnedMappingTable(CompileMappingTable(ItemList(items, map)));
  return &owned->table;
}

inline const ShiftTable kOneByteShift = {0, ONE_BYTE, {}};
inline const ShiftTable kTwoByteShift = {0, TWO_BYTE, {}};
inline const ShiftTable kHangulComposedShift = {0, HANGUL_COMPOSED_8BIT, {}};

constexpr ShiftTable Plain(ShiftClass c) { return ShiftTable{0, c, {}}; }

// The MULTI_RANGE tables the charsets use: Shift_JIS and EUC-JP half-width
// for encoding, and T.61-8bit both ways, a diacritic-and-letter charset:
// single bytes 0x00-0xBF and 0xD0-0xFF, two-byte sequences led by 0xC0-0xCF
// whose second byte the writer places only in 0x41-0x7A.
inline constexpr ShiftTable kShiftJisTable = {4,
                                              MULTI_RANGE,
                                              {{RANGE_ONE_BYTE, 1, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x7F},
                                               {RANGE_ONE_BYTE, 1, 0xA1, 0xDF, 0x00, 0xA1, 0x00, 0xDF},
                                               {RANGE_TWO_BYTE, 2, 0x81, 0x9F, 0x81, 0x40, 0x9F, 0xFC},
                                               {RANGE_TWO_BYTE, 2, 0xE0, 0xFC, 0xE0, 0x40, 0xFC, 0xFC}}};

inline constexpr ShiftTable kEucJpHalfWidthTable = {2,
                                                    MULTI_RANGE,
                                                    {{RANGE_ONE_BYTE, 1, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x7F},
                                                     {RANGE_SS2_BYTE, 2, 0x8E, 0x8E, 0x00, 0xA1, 0x00, 0xDF}}};

inline constexpr ShiftTable kT61Table = {3,
                                         MULTI_RANGE,
                                         {{RANGE_ONE_BYTE, 1, 0x00, 0xBF, 0x00, 0x00, 0x00, 0xBF},
                                          {RANGE_ONE_BYTE, 1, 0xD0, 0xFF, 0x00, 0xD0, 0x00, 0xFF},
                                          {RANGE_TWO_BYTE, 2, 0xC0, 0xCF, 0xC0, 0x41, 0xCF, 0x7A}}};

// Reads single bytes 0x00-0x7F only: any other byte is rejected.
inline const ShiftTable kSevenBitOnlyShift = {1, MULTI_RANGE, {{RANGE_ONE_BYTE, 1, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x7F}}};

// Single-byte "toy Latin": 0x20-0x7E as ASCII, 0xA0-0xA3 through the map
// array with a hole at 0xA2, 0xC0 -> U+0393. Control bytes have no item.
inline const MappingTable* ToyLatinDecoding() {
  static const MappingTable* t =
      Compiled({{0, 0x20, 0x7E, 0x20}, {1, 0xA0, 0xA3, 0}, {2, 0xC0, 0, 0x0393}}, {0x00A0, 0x0104, 0xFFFD, 0x0141});
  return t;
}
inline const MappingTable* ToyLatinEncoding() {
  static const MappingTable* t = Compiled(
      {{0, 0x20, 0x7E, 0x20}, {2, 0x00A0, 0, 0xA0}, {2, 0x0104, 0, 0xA1}, {2, 0x0141, 0, 0xA3}, {2, 0x0393, 0, 0xC0}});
  return t;
}

// For kT61Table: ASCII, 0xC2 0x61 <-> U+00E1, 0xC3 0x41 <-> U+00C2,
// 0xC3 0x20 -> U+005E; the encoding table maps U+005E to 0xC320, a code the
// writer cannot place.
inline const MappingTable* DiacriticDecoding() {
  static const MappingTable* t =
      Compiled({{0, 0x00, 0x7F, 0x00}, {2, 0xC261, 0, 0x00E1}, {2, 0xC341, 0, 0x00C2}, {2, 0xC320, 0, 0x005E}});
  return t;
}
inline const MappingTable* DiacriticEncoding() {
  static const MappingTable* t =
      Compiled({{2, 0x005E, 0, 0xC320}, {0, 0x00, 0x7F, 0x00}, {2, 0x00E1, 0, 0xC261}, {2, 0x00C2, 0, 0xC341}});
  return t;
}

// A double-byte charset: ASCII alone, or a lead 0x81-0xFE and a trail;
// 0x8140-0x817E <-> U+4E00-U+4E3E, 0xA440 <-> U+5000.
inline const MappingTable* AsciiIdentity() {
  static const MappingTable* t = Compiled({{0, 0x00, 0x7F, 0x00}});
  return t;
}
inline const MappingTable* DoubleByteDecoding() {
  static const MappingTable* t = Compiled({{0, 0x8140, 0x817E, 0x4E00}, {2, 0xA440, 0, 0x5000}});
  return t;
}
inline const MappingTable* DoubleByteEncoding() {
  static const MappingTable* t = Compiled({{0, 0x4E00, 0x4E3E, 0x8140}, {2, 0x5000, 0, 0xA440}});
  return t;
}
inline const MappingTable* HangulSyllables() {
  static const MappingTable* t = Compiled({{0, 0xAC00, 0xD7A3, 0xAC00}});
  return t;
}
// U+0000-U+0080 by identity written as two bytes, and U+4E00 -> 0xA440, in
// the manner of the Big5 encoding table.
inline const MappingTable* WideAsciiEncoding() {
  static const MappingTable* t = Compiled({{0, 0x0000, 0x0080, 0x0000}, {2, 0x4E00, 0, 0xA440}});
  return t;
}

struct DoubleByteDecoderTables {
  ByteRange ranges[2] = {{0x00, 0x7F}, {0x81, 0xFE}};
  const ShiftTable* shifts[2] = {&kOneByteShift, &kTwoByteShift};
  const MappingTable* maps[2] = {AsciiIdentity(), DoubleByteDecoding()};
};
inline const DoubleByteDecoderTables& DoubleByteDecoder() {
  static const DoubleByteDecoderTables t;
  return t;
}

// ASCII, the double-byte pairs, then composed Hangul (eight bytes a syllable).
struct MultiEncoderTables {
  const ShiftTable* shifts[3] = {&kOneByteShift, &kTwoByteShift, &kHangulComposedShift};
  const MappingTable* maps[3] = {AsciiIdentity(), DoubleByteEncoding(), HangulSyllables()};
};
inline const MultiEncoderTables& MultiEncoder() {
  static const MultiEncoderTables t;
  return t;
}

}  // namespace kelvo::test
