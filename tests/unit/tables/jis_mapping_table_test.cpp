// The JIS decoding table against the lists it is generated from: every
// two-byte Shift_JIS code, every EUC-JP two-byte code and every JIS X 0212
// code, read through the lead and column tables the way the decoders read
// them, under each of the three readings of intl.jis0208.map.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tables/eastasian/jis_mapping_table.h"
#include "unit/catalogue/mapping_list_reader.h"

namespace kelvo {
namespace {

using testing::ReadMappingList;

constexpr uint32_t kNoCharacter = 0xFFFD;

// What a Shift_JIS lead and trail give through a table set: a character, or
// U+FFFD for an unassigned cell or a byte that is no trail byte.
uint32_t ShiftJisThroughTable(const JisTableSet& set, int lead, int trail) {
  uint16_t entry = set.shiftJisLeads[lead & 0x7F];
  uint8_t column = kShiftJisColumns[trail];
  if (entry == 0xFFFD || entry > 0xFF00 || column == 0xFF) return kNoCharacter;
  if (entry >= 0xE000) return entry + column;  // user-defined area
  EXPECT_LT(entry + column, kJisMappingTableSize);
  return kJisMappingTable[entry + column];
}

uint32_t EucThroughTable(const uint16_t* leads, int lead, int trail) {
  uint16_t entry = leads[lead & 0x7F];
  uint8_t column = kEucColumns[trail];
  if (entry == 0xFFFD || column == 0xFF) return kNoCharacter;
  EXPECT_LT(entry + column, kJisMappingTableSize);
  return kJisMappingTable[entry + column];
}

// The Shift_JIS code of a JIS cell (row and column 1-94).
uint32_t ShiftJisOfCell(int row, int col) {
  int lead = (row + 1) / 2 + (row <= 62 ? 0x80 : 0xC0);
  int trail = row % 2 ? col + (col <= 63 ? 0x3F : 0x40) : col + 0x9E;
  return static_cast<uint32_t>(lead << 8 | trail);
}

struct Reading {
  const char* name;
  const JisTableSet* set;
  const char* variantList;  // null for the default reading
};
const Reading kReadings[] = {
    {"default", &kJisDefaultTableSet, nullptr},
    {"cp932", &kJisCp932TableSet, "shift_jis_cp932"},
    {"ibm943", &kJisIbm943TableSet, "shift_jis_ibm943"},
};

class JisReading : public ::testing::TestWithParam<Reading> {
 protected:
  // The list's view of a Shift_JIS code under this reading.
  std::map<uint32_t, uint16_t> ShiftJisExpected() {
    testing::MappingList base = ReadMappingList("shift_jis");
    EXPECT_TRUE(base.ok) << base.path;
    std::map<uint32_t, uint16_t> out = base.decoding;
    if (GetParam().variantList) {
      testing::MappingList variant = ReadMappingList(GetParam().variantList);
      EXPECT_TRUE(variant.ok) << variant.path;
      EXPECT_FALSE(variant.decoding.empty());
      for (const auto& [code, u] : variant.decoding) out[code] = u;
    }
    return out;
  }
};

TEST_P(JisReading, EveryShiftJisCodeDecodesAsTheLists) {
  const std::map<uint32_t, uint16_t> expected = ShiftJisExpected();
  int failures = 0;
  for (int lead = 0x81; lead <= 0xFC && failures < 10; ++lead) {
    if (lead >= 0xA0 && lead <= 0xDF) continue;
    for (int trail = 0; trail < 0x100; ++trail) {
      const uint32_t code = static_cast<uint32_t>(lead << 8 | trail);
      uint32_t want = kNoCharacter;
      if (code >= 0xF040 && code <= 0xF9FC && kShiftJisColumns[trail] != 0xFF)
        want = 0xE000 + 188 * (lead - 0xF0) + kShiftJisColumns[trail];  // user-defined area
      else if (auto it = expected.find(code); it != expected.end())
        want = it->second;
      uint32_t got = ShiftJisThroughTable(*GetParam().set, lead, trail);
      if (got != want && ++failures <= 10)
        ADD_FAILURE() << std::hex << "0x" << code << ": table U+" << got << ", lists U+" << want;
    }
  }
}

TEST_P(JisReading, EveryEucCodeDecodesAsTheLists) {
  std::map<uint32_t, uint16_t> expected;
  for (const char* file : {"jis_x_0208", "jis_x_0208_extension"}) {
    testing::MappingList list = ReadMappingList(file);
    ASSERT_TRUE(list.ok) << list.path;
    for (const auto& [code, u] : list.decoding) expected[code] = u;
  }
  // The variant cells are Shift_JIS codes; the EUC decoder reads the same JIS cells.
  const std::map<uint32_t, uint16_t> sjis = ShiftJisExpected();
  for (int row = 1; row <= 94; ++row)
    for (int col = 1; col <= 94; ++col) {
      auto it = sjis.find(ShiftJisOfCell(row, col));
      if (it != sjis.end() && row <= 92) {
        const uint32_t euc = static_cast<uint32_t>((row + 0xA0) << 8 | (col + 0xA0));
        if (expected.count(euc)) expected[euc] = it->second;
      }
    }
  int failures = 0;
  for (int lead = 0x80; lead < 0x100; ++lead)
    for (int trail = 0; trail < 0x100; ++trail) {
      const uint32_t code = static_cast<uint32_t>(lead << 8 | trail);
      auto it = expected.find(code);
      uint32_t want = it == expected.end() ? kNoCharacter : it->second;
      uint32_t got = EucThroughTable(GetParam().set->eucLeads, lead, trail);
      if (got != want && ++failures <= 10)
        ADD_FAILURE() << std::hex << "0x" << code << ": table U+" << got << ", lists U+" << want;
    }
}

INSTANTIATE_TEST_SUITE_P(AllReadings, JisReading, ::testing::ValuesIn(kReadings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JisMappingTable, EveryJisX0212CodeDecodesAsItsList) {
  testing::MappingList list = ReadMappingList("jis_x_0212");
  ASSERT_TRUE(list.ok) << list.path;
  int failures = 0;
  for (int lead = 0x80; lead < 0x100; ++lead)
    for (int trail = 0; trail < 0x100; ++trail) {
      auto it = list.decoding.find(static_cast<uint32_t>(0x8F0000 | lead << 8 | trail));
      uint32_t want = it == list.decoding.end() ? kNoCharacter : it->second;
      uint32_t got = EucThroughTable(kJisX0212Leads, lead, trail);
      if (got != want && ++failures <= 10)
        ADD_FAILURE() << std::hex << "0x8F" << lead << trail << ": table U+" << got << ", list U+" << want;
    }
}

// The cells the readings are about, as the decoders' users see them.
TEST(JisMappingTable, ReadingsDifferInTheirCells) {
  struct Case {
    int lead, trail;
    uint32_t byDefault, cp932, ibm943;
  };
  const Case cases[] = {
      {0x81, 0x5C, 0x2014, 0x2015, 0x2014}, {0x81, 0x60, 0x301C, 0xFF5E, 0x301C},
      {0x81, 0x61, 0x2016, 0x2225, 0x2016}, {0x81, 0x7C, 0x2212, 0xFF0D, 0x2212},
      {0x81, 0x91, 0x00A2, 0xFFE0, 0xFFE0}, {0x81, 0x92, 0x00A3, 0xFFE1, 0xFFE1},
      {0x81, 0xCA, 0x00AC, 0xFFE2, 0xFFE2}, {0xEE, 0xFA, 0xFFE4, 0xFFE4, 0x00A6},
      {0xFA, 0x55, 0xFFE4, 0xFFE4, 0x00A6}, {0x82, 0xA0, 0x3042, 0x3042, 0x3042},
      {0x87, 0x54, 0x2160, 0x2160, 0x2160}, {0xF0, 0x40, 0xE000, 0xE000, 0xE000},
      {0xF9, 0xFC, 0xE757, 0xE757, 0xE757}, {0x85, 0x40, kNoCharacter, kNoCharacter, kNoCharacter},
      {0x81, 0x20, kNoCharacter, kNoCharacter, kNoCharacter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.lead << " " << c.trail);
    EXPECT_EQ(ShiftJisThroughTable(kJisDefaultTableSet, c.lead, c.trail), c.byDefault);
    EXPECT_EQ(ShiftJisThroughTable(kJisCp932TableSet, c.lead, c.trail), c.cp932);
    EXPECT_EQ(ShiftJisThroughTable(kJisIbm943TableSet, c.lead, c.trail), c.ibm943);
  }
  EXPECT_EQ(EucThroughTable(kJisDefaultTableSet.eucLeads, 0xA4, 0xA2), 0x3042u);
  EXPECT_EQ(EucThroughTable(kJisIbm943TableSet.eucLeads, 0xFC, 0xFC), 0x00A6u);
  EXPECT_EQ(EucThroughTable(kJisDefaultTableSet.eucLeads, 0xFC, 0xFC), 0xFFE4u);
  EXPECT_EQ(EucThroughTable(kJisX0212Leads, 0xA2, 0xB7), 0xFF5Eu);
  EXPECT_EQ(EucThroughTable(kJisX0212Leads, 0xB0, 0xA1), 0x4E02u);
  EXPECT_EQ(kJisDefaultTableSet.shiftJisLeads[0xA1 & 0x7F], 0xFF61);  // half-width katakana
  EXPECT_EQ(kJisDefaultTableSet.shiftJisLeads[0xFD & 0x7F], 0xFFFD);
}

// The EUC-JP decoder's blocks read every lead 0xA1-0xFE as a row of the
// table without asking: each reading must give each of them one, whole.
TEST(JisMappingTable, EveryEucLeadHasARowInEveryReading) {
  for (const JisTableSet* set : {&kJisDefaultTableSet, &kJisCp932TableSet, &kJisIbm943TableSet})
    for (int lead = 0xA1; lead <= 0xFE; ++lead) {
      const uint16_t row = set->eucLeads[lead & 0x7F];
      EXPECT_LE(row + 0x5E, kJisMappingTableSize) << std::hex << lead;
    }
}

}  // namespace
}  // namespace kelvo
