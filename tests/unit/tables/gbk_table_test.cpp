// GbkTable against its list and against the peers that have the same
// edition of code page 936: every one of the 24,066 cells, read through
// GbkToUnicode as the converters read it.
#include <gtest/gtest.h>

#include <iconv.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>

#ifdef KELVO_HAVE_ICU
#include <unicode/ucnv.h>
#endif

#include "tables/gbk_table.h"
#include "unit/catalogue/mapping_list_reader.h"

namespace kelvo {
namespace {

using testing::ReadMappingList;

constexpr uint32_t kUndefined = 0xFFFFFFFF;  // the peer does not decode the pair

// Every code of the table, lead-major as the cells lie.
void ForEachCode(const std::function<void(uint8_t, uint8_t)>& f) {
  for (uint32_t lead = kGbkTableFirstLead; lead <= kGbkTableLastLead; ++lead)
    for (uint32_t trail = kGbkTableFirstTrail; trail <= kGbkTableLastTrail; ++trail)
      f(static_cast<uint8_t>(lead), static_cast<uint8_t>(trail));
}

TEST(GbkTable, TellingCells) {
  const struct {
    uint16_t code;
    Unichar expected;
    const char* what;
  } cases[] = {
      {0x8140, 0x4E02, "first cell"},
      {0xA1A1, 0x3000, "IDEOGRAPHIC SPACE, its code for encoding"},
      {0xA3A0, 0x3000, "IDEOGRAPHIC SPACE again, not the area's U+E5E5"},
      {0xB0A1, 0x554A, "first GB 2312 hanzi"},
      {0xD2BB, 0x4E00, "the ideograph one"},
      {0xFE4F, 0xFA29, "last GBK/5 cell below the user-defined area"},
      {0xAAA1, 0xE000, "first user-defined area, first cell"},
      {0xAFFE, 0xE233, "first user-defined area, last cell"},
      {0xF8A1, 0xE234, "second user-defined area, first cell"},
      {0xFEFE, 0xE4C5, "second user-defined area, last cell"},
      {0xA140, 0xE4C6, "third user-defined area, first cell"},
      {0xA17E, 0xE504, "third area skips the 0x7F column..."},
      {0xA180, 0xE505, "...and goes on at 0x80"},
      {0xA39F, 0xE5E4, "third area, the cell before 0xA3A0"},
      {0xA440, 0xE5E6, "third area after 0xA3A0: U+E5E5 is nobody's"},
      {0xA7A0, 0xE765, "third user-defined area, last cell"},
      {0x817F, 0xFFFD, "the 0x7F column is unmapped"},
      {0xFE7F, 0xFFFD, "the 0x7F column, last lead"},
      {0xA2E3, 0xFFFD, "EURO SIGN is GB18030's extension, not GBK's"},
      {0xA8BC, 0xFFFD, "a GB18030 extension code"},
      {0xFE50, 0xFFFD, "a GB18030 extension code"},
      {0xA2A0, 0xE585, "third area, last cell of lead 0xA2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(GbkToUnicode(static_cast<uint8_t>(c.code >> 8), static_cast<uint8_t>(c.code)), c.expected)
        << std::hex << c.code;
  }
}

// The index wraps as a 16-bit number: leads outside 0x81-0xFE fall outside
// the table, never into a neighbouring cell or past the array.
TEST(GbkTable, LeadsOutsideTheTableGiveNoCharacter) {
  for (uint32_t lead : {0x00u, 0x40u, 0x7Fu, 0x80u, 0xFFu})
    for (uint32_t trail = 0x40; trail <= 0xFE; ++trail)
      EXPECT_EQ(GbkToUnicode(static_cast<uint8_t>(lead), static_cast<uint8_t>(trail)), 0xFFFD)
          << std::hex << lead << " " << trail;
}

TEST(GbkTable, EveryCellIsTheListsAndTheCountsHold) {
  const auto list = ReadMappingList("gbk");
  ASSERT_TRUE(list.ok) << list.path;
  int mapped = 0, wrong = 0;
  std::set<Unichar> characters;
  ForEachCode([&](uint8_t lead, uint8_t trail) {
    const uint32_t code = static_cast<uint32_t>(lead) << 8 | trail;
    const auto it = list.decoding.find(code);
    const Unichar want = it == list.decoding.end() ? Unichar{0xFFFD} : Unichar{it->second};
    const Unichar got = GbkToUnicode(lead, trail);
    if (got != 0xFFFD) {
      ++mapped;
      characters.insert(got);
    }
    if (got != want && ++wrong <= 5) ADD_FAILURE() << std::hex << code << ": 0x" << uint32_t{got} << ", list 0x" << uint32_t{want};
  });
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(kGbkTableCells, 24066u);
  EXPECT_EQ(mapped, 23685);
  EXPECT_EQ(list.decoding.size(), 23685u);  // every list cell is a cell of the array
  EXPECT_EQ(characters.size(), 23684u);     // only U+3000 has two codes
  EXPECT_EQ(list.decodeOnly, (std::set<uint32_t>{0xA3A0}));
}

// A peer's reading of every pair; the table may differ only where the
// list's header says so (its adjusted and authored cells, and the codes
// named as peer deviations).
void ExpectAgreement(const std::string& peer, const std::function<uint32_t(uint8_t, uint8_t)>& decode,
                     int expectedDifferences) {
  SCOPED_TRACE(peer);
  const auto list = ReadMappingList("gbk");
  ASSERT_TRUE(list.ok) << list.path;
  int differences = 0, unexplained = 0;
  ForEachCode([&](uint8_t lead, uint8_t trail) {
    const uint32_t code = static_cast<uint32_t>(lead) << 8 | trail;
    const Unichar mine = GbkToUnicode(lead, trail);
    const uint32_t theirs = decode(lead, trail);
    if ((mine == 0xFFFD && theirs == kUndefined) || mine == theirs) return;
    ++differences;
    if (!list.allowedPeerDifferences.count(code) && ++unexplained <= 5)
      ADD_FAILURE() << std::hex << code << ": kelvo 0x" << uint32_t{mine} << ", peer 0x" << theirs;
  });
  EXPECT_EQ(unexplained, 0);
  EXPECT_EQ(differences, expectedDifferences);
}

TEST(GbkTable, AgreesWithIconvGbk) {
  iconv_t cd = iconv_open("UTF-16LE", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "iconv has no GBK here";
  // glibc's GBK is the table without the user-defined areas (1,894 cells,
  // 0xA3A0 among them): those are the differences.
  ExpectAgreement(
      "iconv GBK",
      [&](uint8_t lead, uint8_t trail) -> uint32_t {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        char out[8];
        char* ip = in;
        char* op = out;
        size_t inLeft = 2, outLeft = sizeof out;
        if (iconv(cd, &ip, &inLeft, &op, &outLeft) == static_cast<size_t>(-1) || inLeft || sizeof out - outLeft != 2)
          return kUndefined;
        return static_cast<uint8_t>(out[0]) | static_cast<uint8_t>(out[1]) << 8;
      },
      1894);
  iconv_close(cd);
}

#ifdef KELVO_HAVE_ICU
// ICU's code page 936 tables map the user-defined areas as kelvo does; they
// differ at 0xA3A0 and in the 255 GB18030 extension codes, which they map.
TEST(GbkTable, AgreesWithIcuCodePage936) {
  for (const char* name : {"windows-936-2000", "ibm-1386"}) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* cnv = ucnv_open(name, &status);
    if (U_FAILURE(status)) {
      ADD_FAILURE() << "ICU lacks " << name;
      continue;
    }
    ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ExpectAgreement(
        std::string("icu ") + name,
        [&](uint8_t lead, uint8_t trail) -> uint32_t {
          ucnv_resetToUnicode(cnv);
          UErrorCode e = U_ZERO_ERROR;
          const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
          UChar out[4];
          const int32_t n = ucnv_toUChars(cnv, out, 4, in, 2, &e);
          return U_SUCCESS(e) && n == 1 && out[0] != 0xFFFD && out[0] != 0x1A ? out[0] : kUndefined;
        },
        256);
    ucnv_close(cnv);
  }
}
#endif

}  // namespace
}  // namespace kelvo
