// Every generated mapping table against the list it comes from: the
// generator turns each cell's bytes into a table code by a Python twin of the
// scanner of the list's code class; here the real ScanSequence reads the same
// bytes, and the table must give exactly the list's cells under those codes
// and nothing else.
#include <gtest/gtest.h>

#include <string>

#include "engine/mapping_table.h"
#include "list_tables.h"
#include "tables/all_mapping_tables.h"

namespace kelvo {
namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(ListCodes, EveryTableHoldsExactlyItsListUnderTheScannedCodes) {
  ASSERT_GT(kAllMappingTableCount, 0u);
  int multiByteLists = 0;
  for (size_t t = 0; t < kAllMappingTableCount; ++t) {
    const NamedMappingTable& named = kAllMappingTables[t];
    SCOPED_TRACE(std::string(named.name) + " from " + named.list);
    testing::ListTables list = testing::ReadListTables(named.list);
    ASSERT_TRUE(list.ok) << list.error;
    if (!testing::ReadMappingList(named.list).codeClass.empty()) ++multiByteLists;
    const bool encoding = EndsWith(named.name, " encoding");
    const auto& cells = encoding ? list.encoding : list.decoding;
    int differences = 0;
    for (uint32_t code = 0; code < 0x10000; ++code) {
      uint16_t got = 0;
      const bool found = LookupCode(named.table, static_cast<uint16_t>(code), &got);
      auto it = cells.find(static_cast<uint16_t>(code));
      const bool ok = it == cells.end() ? !found : found && got == it->second;
      if (!ok && ++differences <= 5)
        ADD_FAILURE() << "code 0x" << std::hex << code << ": table 0x" << (found ? got : 0xFFFD) << ", list 0x"
                      << (it == cells.end() ? 0xFFFD : it->second);
    }
    EXPECT_EQ(differences, 0);
  }
  EXPECT_GT(multiByteLists, 0) << "no list with a code class was checked";
}

// The telling translations of each class the lists use, as the generator
// documents them.
TEST(ListCodes, ScannerReadsTheDocumentedTableCodes) {
  struct Case {
    const char* shift;
    std::string bytes;
    uint16_t code;
  };
  const Case cases[] = {
      {"EUC_TWO_BYTE", "\xB0\xA1", 0x3021},
      {"EUC_SS3_TWO_BYTE", "\x8F\xB0\xA1", 0x3021},
      {"EUC_TW_PLANE_2", "\x8E\xA2\xA1\xA1", 0x2121},
      {"EUC_TW_PLANE_7", "\x8E\xA7\xA1\xA1", 0x2121},
      {"GB18030_FOUR_BYTE", "\x81\x30\x81\x30", 0},
      {"GB18030_FOUR_BYTE", "\x84\x31\xA4\x39", 39419},
      {"TWO_BYTE", "\x81\x41", 0x8141},
      {"JOHAB_SYMBOL", "\xD9\x31", 0x2121},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shift);
    const ShiftTable* shift = testing::FindShiftTable(c.shift);
    ASSERT_NE(shift, nullptr);
    uint16_t code = 0;
    int32_t consumed = 0;
    ASSERT_EQ(ScanSequence(shift, nullptr, reinterpret_cast<const uint8_t*>(c.bytes.data()), &code,
                           static_cast<int32_t>(c.bytes.size()), &consumed),
              1);
    EXPECT_EQ(consumed, static_cast<int32_t>(c.bytes.size()));
    EXPECT_EQ(code, c.code);
  }
}

}  // namespace
}  // namespace kelvo
