// The GB18030-2000 tables beyond GBK: the two-byte extension and the
// four-byte table of the Basic Multilingual Plane. Every code of each table
// against its list and its peer (ICU ibm-1386 for the extension, which has
// the 2000 edition; ICU gb18030, a later edition, for the four-byte table
// with the deviations its list names), the two directions inverse, and the
// three tables with ASCII sharing out the BMP between them exactly once.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <tuple>
#include <vector>

#ifdef KELVO_HAVE_ICU
#include <unicode/ucnv.h>
#endif

#include "engine/mapping_table.h"
#include "tables/gbk_table.h"
#include "tables/mapping_tables.h"
#include "unit/catalogue/mapping_list_reader.h"

namespace kelvo {
namespace {

using testing::ReadMappingList;

constexpr int kFourByteIndices = 39419;

// The four bytes of an index, high first, as the list writes a code.
uint32_t FourByteCode(uint32_t index) {
  return (index / 12600 + 0x81) << 24 | (index % 12600 / 1260 + 0x30) << 16 | (index % 1260 / 10 + 0x81) << 8 |
         (index % 10 + 0x30);
}

bool Lookup(const MappingTable& table, uint32_t code, uint16_t* result) {
  return LookupCode(&table, static_cast<uint16_t>(code), result);
}

TEST(Gb18030Tables, TellingCells) {
  const struct {
    const MappingTable* table;
    uint32_t code;
    uint16_t expected;  // 0xFFFD: no mapping
    const char* what;
  } cases[] = {
      {&kGb18030TwoByteExtensionDecoding, 0xA2E3, 0x20AC, "EURO SIGN"},
      {&kGb18030TwoByteExtensionDecoding, 0xA8BC, 0xE7C7, "the 2000 edition's private-use cell"},
      {&kGb18030TwoByteExtensionDecoding, 0xA8BF, 0x01F9, "LATIN SMALL LETTER N WITH GRAVE"},
      {&kGb18030TwoByteExtensionDecoding, 0xA989, 0x303E, "IDEOGRAPHIC VARIATION INDICATOR"},
      {&kGb18030TwoByteExtensionDecoding, 0xFE55, 0x3473, "a CJK extension A ideograph"},
      {&kGb18030TwoByteExtensionDecoding, 0xA1A1, 0xFFFD, "a GBK code is not in the extension"},
      {&kGb18030TwoByteExtensionDecoding, 0xA3A0, 0xFFFD, "nor is 0xA3A0"},
      {&kGb18030TwoByteExtensionEncoding, 0x20AC, 0xA2E3, "EURO SIGN"},
      {&kGb18030TwoByteExtensionEncoding, 0xE7C7, 0xA8BC, "U+E7C7"},
      {&kGb18030TwoByteExtensionEncoding, 0x1E3F, 0xFFFD, "U+1E3F is four-byte in the 2000 edition"},
      {&kGb18030TwoByteExtensionEncoding, 0xE5E5, 0xFFFD, "U+E5E5 has no code"},
      {&kGb18030FourByteDecoding, 0, 0x0080, "index 0, 0x81308130"},
      {&kGb18030FourByteDecoding, 39418, 0xFFFE, "index 39,418, 0x8431A438"},
      {&kGb18030FourByteDecoding, 39417, 0xFFFD, "U+FFFD's index: decoded as a miss is"},
      {&kGb18030FourByteDecoding, 39419, 0xFFFD, "index 39,419 would be U+FFFF"},
      {&kGb18030FourByteDecoding, 0xFFFF, 0xFFFD, "the last readable index"},
      {&kGb18030FourByteEncoding, 0x0080, 0, "U+0080"},
      {&kGb18030FourByteEncoding, 0x00A5, 0x24, "U+00A5, 0x81308436"},
      {&kGb18030FourByteEncoding, 0x3400, 12439, "U+3400, 0x8139EE39"},
      {&kGb18030FourByteEncoding, 0xFFFE, 39418, "U+FFFE"},
      {&kGb18030FourByteEncoding, 0xFFFD, 39417, "U+FFFD, 0x8431A437"},
      {&kGb18030FourByteEncoding, 0xFFFF, 0xFFFD, "U+FFFF has no code"},
      {&kGb18030FourByteEncoding, 0xE5E5, 0xFFFD, "U+E5E5 counts as two-byte"},
      {&kGb18030FourByteEncoding, 0x3000, 0xFFFD, "a GBK character"},
      {&kGb18030FourByteEncoding, 0x20AC, 0xFFFD, "an extension character"},
      {&kGb18030FourByteEncoding, 0xD800, 0xFFFD, "a surrogate"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    uint16_t r = 0;
    const bool found = Lookup(*c.table, c.code, &r);
    EXPECT_EQ(found, c.expected != 0xFFFD) << std::hex << c.code;
    EXPECT_EQ(r, c.expected) << std::hex << c.code;
  }
  // U+1E3F: the four-byte code 0x8135F437.
  uint16_t index = 0;
  ASSERT_TRUE(Lookup(kGb18030FourByteEncoding, 0x1E3F, &index));
  EXPECT_EQ(FourByteCode(index), 0x8135F437u);
}

// The lists' sizes (each generated table holds exactly its list, under the
// codes the scanner reads, by the test of every list's codes).
TEST(Gb18030Tables, ListsHaveTheirCounts) {
  const auto fourByte = ReadMappingList("gb18030_four_byte");
  ASSERT_TRUE(fourByte.ok) << fourByte.path;
  EXPECT_EQ(fourByte.decoding.size(), static_cast<size_t>(kFourByteIndices - 1));  // U+FFFD only encodes
  EXPECT_EQ(fourByte.encoding.size(), static_cast<size_t>(kFourByteIndices));
  EXPECT_EQ(fourByte.encodeOnly, (std::set<uint16_t>{0xFFFD}));
  EXPECT_EQ(fourByte.encoding.at(0xFFFD), FourByteCode(39417));
  const auto extension = ReadMappingList("gb18030_two_byte_extension");
  ASSERT_TRUE(extension.ok) << extension.path;
  EXPECT_EQ(extension.decoding.size(), 255u);
  EXPECT_EQ(extension.encoding.size(), 255u);
}

// Each encoding table is the exact inverse of its decoding table, but for
// U+FFFD, which only encodes (as a decoding result it means no mapping).
TEST(Gb18030Tables, DirectionsAreInverse) {
  for (const auto& [decoding, encoding, name] :
       {std::tuple{&kGb18030TwoByteExtensionDecoding, &kGb18030TwoByteExtensionEncoding, "extension"},
        std::tuple{&kGb18030FourByteDecoding, &kGb18030FourByteEncoding, "four-byte"}}) {
    SCOPED_TRACE(name);
    int decoded = 0, encoded = 0, wrong = 0;
    for (uint32_t x = 0; x < 0x10000; ++x) {
      uint16_t u, back;
      if (Lookup(*decoding, x, &u)) {
        ++decoded;
        if ((!Lookup(*encoding, u, &back) || back != x) && ++wrong <= 5) ADD_FAILURE() << "code 0x" << std::hex << x;
      }
      if (Lookup(*encoding, x, &u)) {
        ++encoded;
        if (x == 0xFFFD) continue;
        if ((!Lookup(*decoding, u, &back) || back != x) && ++wrong <= 5) ADD_FAILURE() << "U+" << std::hex << x;
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(decoded + (decoding == &kGb18030FourByteDecoding ? 1 : 0), encoded);
  }
}

// ASCII, GbkTable, the extension and the four-byte table give every BMP
// character but the surrogates, U+E5E5 and U+FFFF exactly one code to write
// (U+3000 has two codes in GbkTable; 0xA1A1 is the one written).
TEST(Gb18030Tables, TheBmpIsSharedOutOnce) {
  std::vector<int> codes(0x10000, 0);
  for (uint32_t u = 0; u < 0x80; ++u) ++codes[u];
  for (size_t i = 0; i < kGbkTableCells; ++i)
    if (kGbkTable[i] != 0xFFFD) ++codes[kGbkTable[i]];
  --codes[0x3000];
  int extension = 0, fourByte = 0;
  for (uint32_t x = 0; x < 0x10000; ++x) {
    uint16_t u;
    uint16_t back;
    if (Lookup(kGb18030TwoByteExtensionEncoding, x, &back)) ++codes[x];
    if (Lookup(kGb18030FourByteEncoding, x, &back)) ++codes[x];
    if (Lookup(kGb18030TwoByteExtensionDecoding, x, &u)) ++extension;
    if (Lookup(kGb18030FourByteDecoding, x, &u)) ++fourByte;
  }
  EXPECT_EQ(extension, 255);
  EXPECT_EQ(fourByte, kFourByteIndices - 1);
  int wrong = 0;
  for (uint32_t u = 0; u < 0x10000; ++u) {
    const bool none = (u >= 0xD800 && u <= 0xDFFF) || u == 0xE5E5 || u == 0xFFFF;
    if (codes[u] != (none ? 0 : 1) && ++wrong <= 5) ADD_FAILURE() << "U+" << std::hex << u << ": " << codes[u];
  }
  EXPECT_EQ(wrong, 0);
}

#ifdef KELVO_HAVE_ICU
// ICU decoding one byte sequence to one unit; kUndefined otherwise.
constexpr uint32_t kUndefined = 0xFFFFFFFF;

uint32_t IcuDecodeOne(UConverter* cnv, const char* bytes, int32_t n) {
  ucnv_resetToUnicode(cnv);
  UErrorCode e = U_ZERO_ERROR;
  UChar out[4];
  const int32_t written = ucnv_toUChars(cnv, out, 4, bytes, n, &e);
  return U_SUCCESS(e) && written == 1 && out[0] != 0xFFFD && out[0] != 0x1A ? out[0] : kUndefined;
}

UConverter* OpenStopping(const char* name) {
  UErrorCode e = U_ZERO_ERROR;
  UConverter* cnv = ucnv_open(name, &e);
  if (U_FAILURE(e)) return nullptr;
  ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
  return cnv;
}

// ibm-1386 has GB18030-2000's two-byte codes: it agrees with GbkTable plus
// the extension on every code GbkTable leaves unmapped.
TEST(Gb18030Tables, ExtensionAgreesWithIcuIbm1386) {
  UConverter* cnv = OpenStopping("ibm-1386");
  ASSERT_NE(cnv, nullptr) << "ICU lacks ibm-1386";
  const auto list = ReadMappingList("gb18030_two_byte_extension");
  int checked = 0, unexplained = 0;
  for (uint32_t lead = 0x81; lead <= 0xFE; ++lead) {
    for (uint32_t trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F || GbkToUnicode(static_cast<uint8_t>(lead), static_cast<uint8_t>(trail)) != 0xFFFD) continue;
      const uint32_t code = lead << 8 | trail;
      const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      uint16_t mine = 0xFFFD;
      Lookup(kGb18030TwoByteExtensionDecoding, code, &mine);
      const uint32_t theirs = IcuDecodeOne(cnv, in, 2);
      ++checked;
      if ((mine == 0xFFFD ? kUndefined : mine) != theirs && !list.allowedPeerDifferences.count(code) &&
          ++unexplained <= 5)
        ADD_FAILURE() << std::hex << code << ": kelvo 0x" << mine << ", ICU 0x" << theirs;
    }
  }
  ucnv_close(cnv);
  EXPECT_EQ(checked, 24066 - 126 - 23685);
  EXPECT_EQ(unexplained, 0);
}

// ICU's gb18030 is a later edition; every four-byte index must read as ICU
// reads it, except where the list names the difference.
TEST(Gb18030Tables, FourByteAgreesWithIcuGb18030) {
  UConverter* cnv = OpenStopping("gb18030");
  ASSERT_NE(cnv, nullptr) << "ICU lacks gb18030";
  const auto list = ReadMappingList("gb18030_four_byte");
  ASSERT_TRUE(list.ok) << list.path;
  int differences = 0, unexplained = 0;
  for (uint32_t index = 0; index < 0x10000; ++index) {
    const uint32_t code = FourByteCode(index);
    const char in[4] = {static_cast<char>(code >> 24), static_cast<char>(code >> 16), static_cast<char>(code >> 8),
                        static_cast<char>(code)};
    uint16_t mine = 0xFFFD;
    Lookup(kGb18030FourByteDecoding, index, &mine);
    const uint32_t theirs = IcuDecodeOne(cnv, in, 4);
    if ((mine == 0xFFFD ? kUndefined : mine) == theirs) continue;
    ++differences;
    if (!list.allowedPeerDifferences.count(code) && ++unexplained <= 5)
      ADD_FAILURE() << "index " << index << ": kelvo 0x" << std::hex << mine << ", ICU 0x" << theirs;
  }
  ucnv_close(cnv);
  EXPECT_EQ(unexplained, 0);
  EXPECT_EQ(differences, 2);  // 0x8135F437 (the editions differ) and U+FFFF
}
#endif

}  // namespace
}  // namespace kelvo
