// Johab against glibc iconv: every Hangul syllable, and every KS X 1001
// symbol and Hanja (its EUC-KR code from iconv) through the symbol-area
// arithmetic, in both directions.
//
// Deviations from iconv, expected here:
//  - KS X 1001 row 0x24, the 51 modern compatibility jamo: iconv writes
//    them in Johab's Hangul area (U+3131 -> 0x88 0x41); the symbol
//    arithmetic places the row like any other. Johab converters take those
//    jamo from their own tables.
//  - U+20A9 (won sign): iconv writes the single byte 0x5C.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>

#include "engine/johab.h"

namespace kelvo::test {
namespace {

class Iconv {
 public:
  explicit Iconv(const char* to) : cd_(iconv_open(to, "UTF-16LE")) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // Bytes of one BMP character, or -1.
  int Encode(uint16_t u, uint8_t out[8]) {
    char in[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    char* ip = in;
    size_t il = 2, ol = 8;
    char* op = reinterpret_cast<char*>(out);
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd_, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) return -1;
    return static_cast<int>(8 - ol);
  }

 private:
  iconv_t cd_;
};

TEST(JohabPeer, AgreesWithIconv) {
  Iconv johab("JOHAB"), euckr("EUC-KR");
  if (!johab.ok() || !euckr.ok()) GTEST_SKIP() << "iconv lacks JOHAB or EUC-KR";
  int syllables = 0, symbols = 0, deviations = 0;
  for (uint32_t u = 0x80; u < 0x10000; ++u) {
    if (u >= 0xD800 && u < 0xE000) continue;
    uint8_t j[8], k[8], g[2];
    int32_t w = 0;
    const int nj = johab.Encode(static_cast<uint16_t>(u), j);
    if (u >= 0xAC00 && u <= 0xD7A3) {
      ASSERT_EQ(nj, 2) << std::hex << u;
      ASSERT_TRUE(GenerateJohabHangul(static_cast<uint16_t>(u), g, 2, &w));
      EXPECT_TRUE(g[0] == j[0] && g[1] == j[1]) << std::hex << u;
      uint16_t back = 0;
      EXPECT_TRUE(ScanJohabHangul(j, &back) && back == u) << std::hex << u;
      ++syllables;
      continue;
    }
    if (euckr.Encode(static_cast<uint16_t>(u), k) != 2) continue;
    const uint16_t ksc = static_cast<uint16_t>(k[0] << 8 | k[1]);
    const int row = k[0] & 0x7F;
    if (row >= 0x30 && row <= 0x48) continue;  // KS X 1001 Hangul: done above
    ASSERT_TRUE(GenerateJohabSymbol(ksc, g, 2, &w));
    if (nj != 2 || g[0] != j[0] || g[1] != j[1]) {
      EXPECT_TRUE(row == 0x24 || u == 0x20A9) << "unlisted deviation at U+" << std::hex << u;
      ++deviations;
      continue;
    }
    EXPECT_EQ(JohabSymbolToKsc(j[0], j[1]), ksc & 0x7F7F) << std::hex << u;
    ++symbols;
  }
  EXPECT_EQ(syllables, 11172);
  EXPECT_GT(symbols, 5800);  // KS X 1001 symbols and Hanja, less the deviations
  EXPECT_EQ(deviations, 52);  // the 51 modern jamo and the won sign
}

}  // namespace
}  // namespace kelvo::test
