// Every generated mapping table: the direct form the converters read must give
// exactly what the item list gives, for all 65,536 codes, and the item list
// must have the layout table writers follow.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/mapping_table.h"
#include "tables/all_mapping_tables.h"
#include "tables/mapping_tables.h"
#include "tables/shift_tables.h"

namespace kelvo {
namespace {

TEST(GeneratedTables, DirectFormAgreesWithItemListForEveryCode) {
  ASSERT_GT(kAllMappingTableCount, 0u);
  for (size_t t = 0; t < kAllMappingTableCount; ++t) {
    const NamedMappingTable& named = kAllMappingTables[t];
    SCOPED_TRACE(named.name);
    int differences = 0;
    for (uint32_t code = 0; code < 0x10000; ++code) {
      uint16_t fromItems = 0, direct = 0;
      bool foundItems = LookupCodeInItems(named.table->words, static_cast<uint16_t>(code), &fromItems);
      bool foundDirect = LookupCode(named.table, static_cast<uint16_t>(code), &direct);
      if (foundItems != foundDirect || fromItems != direct) {
        if (++differences <= 5) ADD_FAILURE() << "code 0x" << std::hex << code << ": items 0x" << fromItems
                                              << ", direct 0x" << direct;
      }
    }
    EXPECT_EQ(differences, 0);
  }
}

TEST(GeneratedTables, ItemListLayout) {
  for (size_t t = 0; t < kAllMappingTableCount; ++t) {
    SCOPED_TRACE(kAllMappingTables[t].name);
    const uint16_t* w = kAllMappingTables[t].table->words;
    const uint32_t n = w[kMapItemCount];
    EXPECT_EQ(w[kMapFormatOffset], 4);
    EXPECT_EQ(w[kMapCellOffset], 5 + n / 4);
    EXPECT_EQ(w[kMapMapOffset], w[kMapCellOffset] + 3 * n);
    for (uint32_t i = 0; i < n; ++i) EXPECT_LE((w[4 + i / 4] >> (4 * (i % 4))) & 0xF, 2) << "item " << i;
    // Nibbles of the last format word that no item uses stay 0.
    EXPECT_EQ(w[4 + n / 4] >> (4 * (n % 4)), 0);
  }
}

// Fill must set exactly the codes lookup finds: that is what lets an encoder's
// representable set agree with what it encodes.
TEST(GeneratedTables, FillSetsExactlyTheMappedCodes) {
  for (size_t t = 0; t < kAllMappingTableCount; ++t) {
    SCOPED_TRACE(kAllMappingTables[t].name);
    std::vector<uint32_t> set(2048, 0);
    FillFromMappingTable(kAllMappingTables[t].table, set.data());
    int differences = 0;
    for (uint32_t code = 0; code < 0x10000; ++code) {
      uint16_t r;
      bool mapped = LookupCode(kAllMappingTables[t].table, static_cast<uint16_t>(code), &r);
      bool bit = (set[code >> 5] >> (code & 31)) & 1;
      if (mapped != bit && ++differences <= 5) ADD_FAILURE() << "code 0x" << std::hex << code;
    }
    EXPECT_EQ(differences, 0);
  }
}

TEST(GeneratedTables, NamesAreDistinctAndPointersDistinct) {
  std::set<std::string> names;
  std::set<const MappingTable*> tables;
  for (size_t t = 0; t < kAllMappingTableCount; ++t) {
    EXPECT_TRUE(names.insert(kAllMappingTables[t].name).second) << kAllMappingTables[t].name;
    EXPECT_TRUE(tables.insert(kAllMappingTables[t].table).second) << kAllMappingTables[t].name;
  }
}

struct ItemCase {
  const char* name;
  const MappingTable* table;
  std::vector<uint16_t> items;  // format, c0, c1, c2 per item
};

// Tables whose item structure is part of the charset's definition.
TEST(GeneratedTables, DefinedItemStructures) {
  const ItemCase cases[] = {
      {"ISO-8859-1 decoding", &kIso88591Decoding, {0, 0x0000, 0x007F, 0x0000, 0, 0x00A0, 0x00FF, 0x00A0, 1, 0x0080, 0x009F, 0}},
      {"ISO-8859-1 encoding", &kIso88591Encoding, {0, 0x0000, 0x007E, 0x0000, 0, 0x00A0, 0x00FF, 0x00A0}},
      {"ISO-8859-4 decoding", &kIso88594Decoding,
       {0, 0x0000, 0x007E, 0x0000, 0, 0x00C1, 0x00C6, 0x00C1, 0, 0x00E1, 0x00E6, 0x00E1, 1, 0x00A0, 0x00FF, 0}},
      {"ascii-identity", &kAsciiIdentityTable, {0, 0x0000, 0x007F, 0x0000}},
      {"x-user-defined decoding", &kXUserDefinedDecoding, {0, 0x0000, 0x007F, 0x0000, 0, 0x0080, 0x00FF, 0xF780}},
      {"x-user-defined encoding", &kXUserDefinedEncoding, {0, 0x0000, 0x007F, 0x0000, 0, 0xF780, 0xF7FF, 0x0080}},
  };
  for (const ItemCase& c : cases) {
    SCOPED_TRACE(c.name);
    const uint16_t* w = c.table->words;
    ASSERT_EQ(w[kMapItemCount] * 4u, c.items.size());
    for (uint32_t i = 0; i < w[kMapItemCount]; ++i) {
      EXPECT_EQ((w[4 + i / 4] >> (4 * (i % 4))) & 0xF, c.items[4 * i]) << "item " << i;
      for (int k = 0; k < 3; ++k) EXPECT_EQ(w[w[kMapCellOffset] + 3 * i + k], c.items[4 * i + 1 + k]) << "item " << i;
    }
  }
}

// GEOSTD8's decoding map array holds just the punctuation 0x80-0x9B: its
// one indexed range ends at 0x9B, every other cell is an offset or a single.
TEST(GeneratedTables, Geostd8MapArrayEndsWithTheEntryOf0x9B) {
  const uint16_t* w = kGeostd8Decoding.words;
  int indexed = 0;
  for (uint32_t i = 0; i < w[kMapItemCount]; ++i) {
    if (((w[4 + i / 4] >> (4 * (i % 4))) & 0xF) != 1) continue;
    ++indexed;
    EXPECT_EQ(w[w[kMapCellOffset] + 3 * i], 0x80);
    EXPECT_EQ(w[w[kMapCellOffset] + 3 * i + 1], 0x9B);
    EXPECT_EQ(w[w[kMapCellOffset] + 3 * i + 2], 0);
  }
  EXPECT_EQ(indexed, 1);
  // The map array runs to the end of the table: 28 entries, the last 0x9B's.
  uint16_t last;
  ASSERT_TRUE(LookupCode(&kGeostd8Decoding, 0x9B, &last));
  EXPECT_EQ(w[w[kMapMapOffset] + 27], last);
}

TEST(GeneratedShiftTables, MultiRangeCells) {
  struct Case {
    const ShiftTable* table;
    std::vector<ShiftCell> cells;
  };
  const Case cases[] = {
      {&kT618bitDecodingShiftTable,
       {{RANGE_ONE_BYTE, 1, 0x00, 0xBF, 0x00, 0x00, 0x00, 0xBF},
        {RANGE_ONE_BYTE, 1, 0xD0, 0xFF, 0x00, 0xD0, 0x00, 0xFF},
        {RANGE_TWO_BYTE, 2, 0xC0, 0xCF, 0xC0, 0x41, 0xCF, 0x7A}}},
      // The encoder's two-byte cell starts at 0x20 so diacritic + space codes can be written.
      {&kT618bitEncodingShiftTable,
       {{RANGE_ONE_BYTE, 1, 0x00, 0xBF, 0x00, 0x00, 0x00, 0xBF},
        {RANGE_ONE_BYTE, 1, 0xD0, 0xFF, 0x00, 0xD0, 0x00, 0xFF},
        {RANGE_TWO_BYTE, 2, 0xC0, 0xCF, 0xC0, 0x20, 0xCF, 0x7A}}},
      {&kShiftJisShiftTable,
       {{RANGE_ONE_BYTE, 1, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x7F},
        {RANGE_ONE_BYTE, 1, 0xA1, 0xDF, 0x00, 0xA1, 0x00, 0xDF},
        {RANGE_TWO_BYTE, 2, 0x81, 0x9F, 0x81, 0x40, 0x9F, 0xFC},
        {RANGE_TWO_BYTE, 2, 0xE0, 0xFC, 0xE0, 0x40, 0xFC, 0xFC}}},
      {&kEucJpHalfWidthShiftTable,
       {{RANGE_ONE_BYTE, 1, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x7F}, {RANGE_SS2_BYTE, 2, 0x8E, 0x8E, 0x00, 0xA1, 0x00, 0xDF}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.table->shiftClass, MULTI_RANGE);
    ASSERT_EQ(c.table->itemCount, static_cast<int16_t>(c.cells.size()));
    for (size_t i = 0; i < c.cells.size(); ++i) {
      const ShiftCell &a = c.table->cells[i], &b = c.cells[i];
      EXPECT_EQ(std::vector<int>({a.subClass, a.length, a.inputLow, a.inputHigh, a.outputLowHigh, a.outputLowLow,
                                  a.outputHighHigh, a.outputHighLow}),
                std::vector<int>({b.subClass, b.length, b.inputLow, b.inputHigh, b.outputLowHigh, b.outputLowLow,
                                  b.outputHighHigh, b.outputHighLow}))
          << "cell " << i;
    }
  }
  EXPECT_EQ(kOneByteShiftTable.shiftClass, ONE_BYTE);
  EXPECT_EQ(kOneByteShiftTable.itemCount, 0);
  EXPECT_EQ(kTwoByteAltShiftTable.shiftClass, TWO_BYTE_ALT);
}

}  // namespace
}  // namespace kelvo
