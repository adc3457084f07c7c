// Lookup and fill over mapping tables: the item-list reading (first match
// decides, 0xFFFD means none, word-wise fill) and the direct form the loops
// use, which must agree with the item list for every code.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/mapping_table.h"
#include "tests/unit/support/tables.h"

namespace kelvo::test {
namespace {

using Set = std::array<uint32_t, 2048>;

Set Filled(const OwnedMappingTable& t) {
  Set s{};
  FillFromMappingTable(&t.table, s.data());
  return s;
}

bool Bit(const Set& s, uint32_t c) { return (s[c >> 5] >> (c & 31)) & 1u; }

// ISO-8859-4 decoding: offset ranges first, an indexed range spanning them.
std::vector<uint16_t> Iso88594Map() {
  // 0xA0..0xFF; only the entries the tests read matter, the rest are
  // distinct so a wrong index shows.
  std::vector<uint16_t> m(0x60);
  for (int i = 0; i < 0x60; ++i) m[i] = static_cast<uint16_t>(0x1000 + i);
  m[0x01] = 0x0104;  // 0xA1
  m[0x23] = 0xFFFF;  // 0xC3: shadowed by item 1
  return m;
}

std::unique_ptr<OwnedMappingTable> Iso88594() {
  return MakeTable({{0, 0x0000, 0x007E, 0x0000},
                    {0, 0x00C1, 0x00C6, 0x00C1},
                    {0, 0x00E1, 0x00E6, 0x00E1},
                    {1, 0x00A0, 0x00FF, 0}},
                   Iso88594Map());
}

struct LookupCase {
  const char* name;
  uint16_t code;
  bool found;
  uint16_t result;
};

TEST(MappingTableLookup, EarlierItemWinsAndUnmatchedIsNone) {
  auto t = Iso88594();
  const LookupCase cases[] = {
      {"offset range", 0x0041, true, 0x0041},
      {"overlap: earlier offset item wins", 0x00C3, true, 0x00C3},
      {"only the indexed item", 0x00A1, true, 0x0104},
      {"indexed range end", 0x00FF, true, 0x105F},
      {"no item matches", 0x007F, false, 0xFFFD},
      {"above every item", 0x0100, false, 0xFFFD},
  };
  for (const auto& c : cases) {
    uint16_t r = 0x1234;
    EXPECT_EQ(LookupCodeInItems(t->words.data(), c.code, &r), c.found) << c.name;
    EXPECT_EQ(r, c.result) << c.name;
    r = 0x1234;
    EXPECT_EQ(LookupCode(&t->table, c.code, &r), c.found) << c.name;
    EXPECT_EQ(r, c.result) << c.name;
  }
}

TEST(MappingTableLookup, EmptyTableMapsNothingAndFillsNothing) {
  auto t = MakeTable({});
  for (uint32_t c = 0; c < 0x10000; c += 0x3FF) {
    uint16_t r = 0;
    EXPECT_FALSE(LookupCode(&t->table, static_cast<uint16_t>(c), &r));
    EXPECT_EQ(r, 0xFFFD);
  }
  EXPECT_EQ(Filled(*t), Set{});
}

TEST(MappingTableLookup, OffsetWrapsModulo65536) {
  // x-user-defined: bytes 0x80-0xFF to U+F780-U+F7FF, and back.
  auto dec = MakeTable({{0, 0x0000, 0x007F, 0x0000}, {0, 0x0080, 0x00FF, 0xF780}});
  auto enc = MakeTable({{0, 0x0000, 0x007F, 0x0000}, {0, 0xF780, 0xF7FF, 0x0080}});
  uint16_t r;
  ASSERT_TRUE(LookupCode(&dec->table, 0x0080, &r));
  EXPECT_EQ(r, 0xF780);
  ASSERT_TRUE(LookupCode(&enc->table, 0xF7FF, &r));
  EXPECT_EQ(r, 0x00FF);
  // c2 below c0: the result wraps below zero.
  auto wrap = MakeTable({{0, 0x0010, 0x0020, 0xFFF8}});
  ASSERT_TRUE(LookupCode(&wrap->table, 0x0020, &r));
  EXPECT_EQ(r, 0x0008);
}

TEST(MappingTableLookup, HoleInIndexedRangeStopsTheSearch) {
  // Item 0 matches 0x41 with a 0xFFFD entry; item 1 would map it but is never reached.
  auto t = MakeTable({{1, 0x0040, 0x0042, 0}, {0, 0x0000, 0x00FF, 0x0000}}, {0x3040, 0xFFFD, 0x3042});
  uint16_t r;
  EXPECT_FALSE(LookupCode(&t->table, 0x0041, &r));
  EXPECT_EQ(r, 0xFFFD);
  EXPECT_TRUE(LookupCode(&t->table, 0x0042, &r));
  EXPECT_EQ(r, 0x3042);
  EXPECT_TRUE(LookupCode(&t->table, 0x0043, &r));  // past item 0: item 1
  EXPECT_EQ(r, 0x0043);
  // An offset item whose result lands on 0xFFFD is no mapping either.
  auto o = MakeTable({{0, 0x0000, 0x0010, 0xFFF0}, {2, 0x000D, 0, 0x0041}});
  EXPECT_FALSE(LookupCode(&o->table, 0x000D, &r));
}

TEST(MappingTableLookup, SingleItemsAndUnknownFormats) {
  auto t = MakeTable({{3, 0x0000, 0xFFFF, 0x0000},  // unknown format: matches nothing
                      {2, 0x00A5, 0x7777, 0x005C},  // c1 of a single item is not read
                      {2, 0x203E, 0, 0x007E}});
  uint16_t r;
  EXPECT_TRUE(LookupCode(&t->table, 0x00A5, &r));
  EXPECT_EQ(r, 0x005C);
  EXPECT_TRUE(LookupCode(&t->table, 0x203E, &r));
  EXPECT_EQ(r, 0x007E);
  EXPECT_FALSE(LookupCode(&t->table, 0x00A6, &r));
  EXPECT_FALSE(LookupCode(&t->table, 0x0041, &r));
}

TEST(MappingTableFill, FormatZeroIsWordWise) {
  struct Case {
    uint16_t c0, c1;
    std::vector<std::pair<int, uint32_t>> words;  // every nonzero word
  };
  const Case cases[] = {
      {0x0041, 0x005A, {{2, 0x07FFFFFEu}}},
      {0x001F, 0x0020, {{0, 0x80000000u}, {1, 0x00000001u}}},
      {0x0020, 0x003F, {{1, 0xFFFFFFFFu}}},
      {0x0021, 0x0021, {{1, 0x00000002u}}},
      {0x0010, 0x0070, {{0, 0xFFFF0000u}, {1, ~0u}, {2, ~0u}, {3, 0x0001FFFFu}}},
      {0x0030, 0x0020, {}},  // c0 > c1 in one word: nothing
      {0x0050, 0x0020, {}},  // c0 > c1 across words: nothing
  };
  for (const auto& c : cases) {
    auto t = MakeTable({{0, c.c0, c.c1, 0}});
    Set want{};
    for (auto [w, v] : c.words) want[w] = v;
    EXPECT_EQ(Filled(*t), want) << std::hex << c.c0 << "-" << c.c1;
  }
  auto all = MakeTable({{0, 0x0000, 0xFFFF, 0x0000}});
  Set ones;
  ones.fill(~0u);
  EXPECT_EQ(Filled(*all), ones);
}

TEST(MappingTableFill, EachItemByItselfAndBitsOnlySet) {
  // Item 0's hole at 0x41 is filled by the later offset item 1; format 2 sets its code.
  auto t = MakeTable({{1, 0x0040, 0x0042, 0}, {0, 0x0041, 0x0041, 0x0000}, {2, 0x1234, 0, 0x0001}},
                     {0x3040, 0xFFFD, 0x3042});
  Set s{};
  s[100] = 0x5;  // already set: must survive
  FillFromMappingTable(&t->table, s.data());
  EXPECT_TRUE(Bit(s, 0x40));
  EXPECT_TRUE(Bit(s, 0x41));
  EXPECT_TRUE(Bit(s, 0x42));
  EXPECT_TRUE(Bit(s, 0x1234));
  EXPECT_EQ(s[100], 0x5u);
  int count = 0;
  for (uint32_t c = 0; c < 0x10000; ++c) count += Bit(s, c);
  EXPECT_EQ(count, 4 + 2);
  // Without the offset item, the hole stays clear.
  auto h = MakeTable({{1, 0x0040, 0x0042, 0}}, {0x3040, 0xFFFD, 0x3042});
  Set hs = Filled(*h);
  EXPECT_FALSE(Bit(hs, 0x41));
  EXPECT_TRUE(Bit(hs, 0x42));
}

// The direct form against the item list, all 65,536 codes, for every
// fixture shape: offsets, indexed ranges with holes, singles, overlap,
// wrap-around, many items and format-word padding at n % 4 == 0.
TEST(MappingTableDirectForm, AgreesWithItemListForEveryCode) {
  std::vector<std::unique_ptr<OwnedMappingTable>> tables;
  tables.push_back(Iso88594());
  tables.push_back(MakeTable({}));
  tables.push_back(MakeTable({{0, 0x0000, 0xFFFF, 0x0000}}));
  tables.push_back(MakeTable({{0, 0xAC00, 0xD7A3, 0xAC00}}));
  tables.push_back(MakeTable({{0, 0x0000, 0x007F, 0x0000}, {0, 0x0080, 0x00FF, 0xF780}}));
  tables.push_back(MakeTable({{1, 0x0040, 0x0042, 0}, {0, 0x0000, 0x00FF, 0x0000}}, {0x3040, 0xFFFD, 0x3042}));
  tables.push_back(MakeTable({{2, 0xFFFF, 0, 0x0001}, {2, 0x0000, 0, 0xFFFE}, {0, 0xFF00, 0xFFFF, 0x0100}}));
  {
    // 100 interleaved items (indexed rows with holes, singles in between).
    std::vector<uint16_t> map;
    std::vector<Item> items;
    for (int row = 0; row < 50; ++row) {
      const uint16_t base = static_cast<uint16_t>(0x8140 + row * 0x100);
      items.push_back({1, base, static_cast<uint16_t>(base + 0xBC), static_cast<uint16_t>(map.size())});
      for (int k = 0; k <= 0xBC; ++k)
        map.push_back(k % 7 == 3 ? 0xFFFD : static_cast<uint16_t>(0x4E00 + row * 200 + k));
      items.push_back({2, static_cast<uint16_t>(base + 3), 0, static_cast<uint16_t>(0xE000 + row)});
    }
    tables.push_back(MakeTable(items, map));
  }
  for (size_t t = 0; t < tables.size(); ++t) {
    int mismatches = 0;
    for (uint32_t c = 0; c < 0x10000; ++c) {
      uint16_t a = 0, b = 0;
      const bool fa = LookupCodeInItems(tables[t]->words.data(), static_cast<uint16_t>(c), &a);
      const bool fb = LookupCode(&tables[t]->table, static_cast<uint16_t>(c), &b);
      if (fa != fb || a != b) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0) << "fixture " << t;
  }
}

}  // namespace
}  // namespace kelvo::test
