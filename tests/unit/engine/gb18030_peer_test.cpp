// The GB18030 four-byte index against ICU's gb18030: every BMP character
// ICU writes with four bytes reads back as an index below 0x10000, and that
// index is generated as ICU's bytes. The one deviation: sequences past the
// first 65,536 (ICU's supplementary-plane forms, from 0x90 0x30 0x81 0x30)
// are not readable by the scanner; they fail.
#include <gtest/gtest.h>

#ifdef KELVO_HAVE_ICU
#include <unicode/ucnv.h>
#endif

#include "engine/gb18030_four_byte.h"

namespace kelvo::test {
namespace {

#ifdef KELVO_HAVE_ICU
TEST(Gb18030Peer, FourByteIndexAgreesWithIcu) {
  UErrorCode e = U_ZERO_ERROR;
  UConverter* c = ucnv_open("gb18030", &e);
  if (U_FAILURE(e)) GTEST_SKIP() << "ICU lacks gb18030";
  int fourByte = 0, mismatches = 0;
  uint32_t lastIndex = 0;  // of U+FFFF
  for (uint32_t u = 0x80; u < 0x10000; ++u) {
    if (u >= 0xD800 && u < 0xE000) continue;
    const UChar in = static_cast<UChar>(u);
    char out[8];
    e = U_ZERO_ERROR;
    ucnv_resetFromUnicode(c);
    const int32_t n = ucnv_fromUChars(c, out, sizeof out, &in, 1, &e);
    if (U_FAILURE(e) || n != 4) continue;
    ++fourByte;
    const uint8_t* b = reinterpret_cast<const uint8_t*>(out);
    uint16_t index = 0;
    if (!ScanGb18030FourByte(b, &index)) {
      ++mismatches;
      continue;
    }
    uint8_t gen[4];
    int32_t written = 0;
    if (!GenerateGb18030FourByte(index, gen, 4, &written) || written != 4 || gen[0] != b[0] || gen[1] != b[1] ||
        gen[2] != b[2] || gen[3] != b[3])
      ++mismatches;
    if (u == 0xFFFF) lastIndex = index;
  }
  ucnv_close(c);
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(fourByte, 39000);   // the BMP outside GBK's two-byte area
  EXPECT_EQ(lastIndex, 39419u);  // U+FFFF: 0x84 0x31 0xA4 0x39
  const uint8_t supplementary[4] = {0x90, 0x30, 0x81, 0x30};  // U+10000 in ICU
  uint16_t index;
  EXPECT_FALSE(ScanGb18030FourByte(supplementary, &index));
}
#endif

}  // namespace
}  // namespace kelvo::test
