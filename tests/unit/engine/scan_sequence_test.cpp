// Reading one sequence per shift class: codes, consumed lengths, the invalid
// marker of the EUC classes, short input, and that no scanner reads a byte
// past the in length.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/shift_table.h"
#include "tests/unit/support/tables.h"

namespace kelvo::test {
namespace {

// Feeds literal byte strings to ScanSequence and checks the return value, the code and the number
// of bytes consumed. Scan places each input against the end of its heap block, RunCases judges the
// outcome, and most tests supply only tables and rows. Rows keep apart a refusal, a success with a
// real code, and a success with a substitute code: 0x00FF for bad EUC bytes, 0xFFFD for UCS-4
// values beyond 16 bits. The last test expects no particular codes and checks bounds over every
// prefix of its inputs, leaving the reads themselves to AddressSanitizer.
constexpr int kFail = -1;

// Rows are filled by position. In a refusal row the code is not compared, so the 0 written there
// is only a filler.
struct ScanCase {
  const char* name;
  ShiftTable table;
  // May hold more than one sequence; the bytes after the first must be left unconsumed, as in the
  // row 0xE9 0x41, which consumes 1.
  std::vector<uint8_t> in;
  int consumed;  // kFail: no sequence
  uint16_t code;
};

// Scans `in` placed at the very end of a heap block, so ASan reports any
// read past the in length.
int Scan(const ShiftTable& table, const std::vector<uint8_t>& in, uint16_t* code, int32_t* consumed) {
  // The extra byte goes in front, so the input still ends where the block ends. For empty input it
  // leaves a one-byte block with the start pointer at its end, where reading even one byte is out
  // of bounds.
  std::unique_ptr<uint8_t[]> block(new uint8_t[in.size() + 1]);
  uint8_t* start = block.get() + 1;
  // An empty vector may return a null data pointer, which memcpy must not be given even for a
  // length of zero.
  if (!in.empty()) std::memcpy(start, in.data(), in.size());
  return ScanSequence(&table, nullptr, start, code, static_cast<int32_t>(in.size()), consumed);
}

void RunCases(const std::vector<ScanCase>& cases) {
  for (const auto& c : cases) {
    // Neither this value nor the -7 below is expected by a row, so a scanner that reports success
    // without storing its results is caught.
    uint16_t code = 0xABCD;
    int32_t consumed = -7;
    const int ok = Scan(c.table, c.in, &code, &consumed);
    // After a refusal only the return value is checked; what the scanner leaves in code and
    // consumed is not pinned down.
    if (c.consumed == kFail) {
      EXPECT_EQ(ok, 0) << c.name;
      continue;
    }
    // Success has to be exactly 1, not just nonzero. A failed ASSERT also ends the function, so
    // later rows are skipped.
    ASSERT_EQ(ok, 1) << c.name;
    EXPECT_EQ(consumed, c.consumed) << c.name;
    EXPECT_EQ(code, c.code) << c.name << std::hex << " got 0x" << code;
  }
}

// Covers byte order and the missing trail byte. The little-endian class reads 0xAC 0x20 as 0x20AC,
// the GL class turns 0x21 into 0xA1 by setting bit 7, and a zero trail is an ordinary byte, so
// 0x81 0x00 gives 0x8100.
TEST(ScanSequence, SingleAndTwoByteClasses) {
  RunCases({
      {"one byte", Plain(ONE_BYTE), Bytes({0xE9, 0x41}), 1, 0x00E9},
      {"one byte, empty input", Plain(ONE_BYTE), {}, kFail, 0},
      {"one byte GL sets bit 7", Plain(ONE_BYTE_GL), Bytes({0x21}), 1, 0x00A1},
      {"two byte", Plain(TWO_BYTE), Bytes({0xA4, 0x40}), 2, 0xA440},
      {"two byte, short", Plain(TWO_BYTE), Bytes({0xA4}), kFail, 0},
      {"two byte alt, zero trail", Plain(TWO_BYTE_ALT), Bytes({0x81, 0x00}), 2, 0x8100},
      {"two byte alt, short", Plain(TWO_BYTE_ALT), Bytes({0x81}), kFail, 0},
      {"two byte LE", Plain(TWO_BYTE_LE), Bytes({0xAC, 0x20}), 2, 0x20AC},
      {"two byte LE, short", Plain(TWO_BYTE_LE), Bytes({0xAC}), kFail, 0},
  });
}

// Valid bytes lose bit 7, so 0xB0 0xA1 gives 0x3021 and the marker 0x00FF cannot be a real code
// here. The length is judged first: 0x8F 0x41 is refused as short although its second byte is bad.
// With enough input, a wrong SS3 or plane lead is refused, while a later bad byte gives the marker
// and consumes up to and including that byte, so a bad third byte consumes 3.
TEST(ScanSequence, EucClassesAndTheInvalidMarker) {
  RunCases({
      {"EUC", Plain(EUC_TWO_BYTE), Bytes({0xB0, 0xA1}), 2, 0x3021},
      {"EUC, trail 0x41: marker, 2 consumed", Plain(EUC_TWO_BYTE), Bytes({0xB0, 0x41}), 2, 0x00FF},
      {"EUC, trail 0xA0: marker", Plain(EUC_TWO_BYTE), Bytes({0xB0, 0xA0}), 2, 0x00FF},
      {"EUC, trail 0xFF: marker", Plain(EUC_TWO_BYTE), Bytes({0xB0, 0xFF}), 2, 0x00FF},
      {"EUC, trail 0xFE", Plain(EUC_TWO_BYTE), Bytes({0xB0, 0xFE}), 2, 0x307E},
      {"EUC, lead not checked", Plain(EUC_TWO_BYTE), Bytes({0x30, 0xA1}), 2, 0x3021},
      {"EUC, short", Plain(EUC_TWO_BYTE), Bytes({0xB0}), kFail, 0},
      {"SS3", Plain(EUC_SS3_TWO_BYTE), Bytes({0x8F, 0xB0, 0xA1}), 3, 0x3021},
      {"SS3, wrong lead", Plain(EUC_SS3_TWO_BYTE), Bytes({0x8E, 0xB0, 0xA1}), kFail, 0},
      {"SS3, bad second: 2 consumed", Plain(EUC_SS3_TWO_BYTE), Bytes({0x8F, 0x41, 0xA1}), 2, 0x00FF},
      {"SS3, bad third: 3 consumed", Plain(EUC_SS3_TWO_BYTE), Bytes({0x8F, 0xB0, 0xFF}), 3, 0x00FF},
      {"SS3, short even with bad second", Plain(EUC_SS3_TWO_BYTE), Bytes({0x8F, 0x41}), kFail, 0},
      {"plane 2", Plain(EUC_TW_PLANE_2), Bytes({0x8E, 0xA2, 0xA1, 0xA1}), 4, 0x2121},
      {"plane 2, wrong plane byte: 2 consumed", Plain(EUC_TW_PLANE_2), Bytes({0x8E, 0xA1, 0xA1, 0xA1}), 2, 0x00FF},
      {"plane 2, bad third: 3 consumed", Plain(EUC_TW_PLANE_2), Bytes({0x8E, 0xA2, 0x41, 0xA1}), 3, 0x00FF},
      {"plane 2, bad fourth: 4 consumed", Plain(EUC_TW_PLANE_2), Bytes({0x8E, 0xA2, 0xA1, 0xA0}), 4, 0x00FF},
      {"plane 2, short", Plain(EUC_TW_PLANE_2), Bytes({0x8E, 0xA2, 0xA1}), kFail, 0},
      {"plane 2, wrong lead", Plain(EUC_TW_PLANE_2), Bytes({0x8F, 0xA2, 0xA1, 0xA1}), kFail, 0},
      {"plane 3", Plain(EUC_TW_PLANE_3), Bytes({0x8E, 0xA3, 0xC4, 0xA1}), 4, 0x4421},
      {"plane 4", Plain(EUC_TW_PLANE_4), Bytes({0x8E, 0xA4, 0xFE, 0xFE}), 4, 0x7E7E},
      {"plane 5", Plain(EUC_TW_PLANE_5), Bytes({0x8E, 0xA5, 0xA1, 0xA2}), 4, 0x2122},
      {"plane 6", Plain(EUC_TW_PLANE_6), Bytes({0x8E, 0xA6, 0xA1, 0xA1}), 4, 0x2121},
      {"plane 7", Plain(EUC_TW_PLANE_7), Bytes({0x8E, 0xA7, 0xA1, 0xA1}), 4, 0x2121},
      {"plane 7 table, plane 6 bytes", Plain(EUC_TW_PLANE_7), Bytes({0x8E, 0xA6, 0xA1, 0xA1}), 2, 0x00FF},
  });
}

// A value that does not fit 16 bits becomes 0xFFFD and still consumes all four bytes, so a caller
// moves on to the next unit. For 0x80 0x00 0x20 0xAC the high half must not simply be dropped,
// which would give 0x20AC.
TEST(ScanSequence, Ucs4) {
  RunCases({
      {"BE", Plain(UCS4_BE), Bytes({0x00, 0x00, 0x00, 0x41}), 4, 0x0041},
      {"BE, outside the BMP", Plain(UCS4_BE), Bytes({0x00, 0x01, 0x00, 0x00}), 4, 0xFFFD},
      {"BE, high byte set", Plain(UCS4_BE), Bytes({0x80, 0x00, 0x20, 0xAC}), 4, 0xFFFD},
      {"BE, short", Plain(UCS4_BE), Bytes({0x00, 0x00, 0x00}), kFail, 0},
      {"LE", Plain(UCS4_LE), Bytes({0xAC, 0x20, 0x00, 0x00}), 4, 0x20AC},
      {"LE, outside the BMP", Plain(UCS4_LE), Bytes({0x00, 0x00, 0x01, 0x00}), 4, 0xFFFD},
      {"LE, short", Plain(UCS4_LE), Bytes({0xAC, 0x20}), kFail, 0},
  });
}

// A sequence is a fill pair, then initial, vowel and final, with the fill pair again for no final.
// The last syllable has parts 18, 20 and 27: (18 * 21 + 20) * 28 + 27 = 11171, and 0xAC00 plus
// that is 0xD7A3. Vowels take second bytes 0xBF-0xD3, so 0xBE in the vowel place is refused. The
// two forms differ only in bit 7, and each class refuses the other's bytes.
TEST(ScanSequence, ComposedHangul) {
  const ShiftTable h8 = Plain(HANGUL_COMPOSED_8BIT), h7 = Plain(HANGUL_COMPOSED_7BIT);
  RunCases({
      {"8-bit, no final", h8, Bytes({0xA4, 0xD4, 0xA4, 0xA1, 0xA4, 0xBF, 0xA4, 0xD4}), 8, 0xAC00},
      {"8-bit, final", h8, Bytes({0xA4, 0xD4, 0xA4, 0xA1, 0xA4, 0xBF, 0xA4, 0xA1}), 8, 0xAC01},
      {"8-bit, last syllable", h8, Bytes({0xA4, 0xD4, 0xA4, 0xBE, 0xA4, 0xD3, 0xA4, 0xBE}), 8, 0xD7A3},
      {"8-bit, initial that cannot begin", h8, Bytes({0xA4, 0xD4, 0xA4, 0xA3, 0xA4, 0xBF, 0xA4, 0xD4}), kFail, 0},
      {"8-bit, initial byte a vowel", h8, Bytes({0xA4, 0xD4, 0xA4, 0xC0, 0xA4, 0xBF, 0xA4, 0xD4}), kFail, 0},
      {"8-bit, vowel byte a consonant", h8, Bytes({0xA4, 0xD4, 0xA4, 0xA1, 0xA4, 0xBE, 0xA4, 0xD4}), kFail, 0},
      {"8-bit, final that cannot end", h8, Bytes({0xA4, 0xD4, 0xA4, 0xA1, 0xA4, 0xBF, 0xA4, 0xA8}), kFail, 0},
      {"8-bit, final byte a vowel", h8, Bytes({0xA4, 0xD4, 0xA4, 0xA1, 0xA4, 0xBF, 0xA4, 0xC0}), kFail, 0},
      {"8-bit, no fill pair", h8, Bytes({0xA4, 0xA1, 0xA4, 0xBF, 0xA4, 0xD4, 0xA4, 0xD4}), kFail, 0},
      {"8-bit, wrong row", h8, Bytes({0xA4, 0xD4, 0xA5, 0xA1, 0xA4, 0xBF, 0xA4, 0xD4}), kFail, 0},
      {"8-bit, 7 bytes", h8, Bytes({0xA4, 0xD4, 0xA4, 0xA1, 0xA4, 0xBF, 0xA4}), kFail, 0},
      {"8-bit table, 7-bit bytes", h8, Bytes({0x24, 0x54, 0x24, 0x21, 0x24, 0x3F, 0x24, 0x54}), kFail, 0},
      {"7-bit", h7, Bytes({0x24, 0x54, 0x24, 0x21, 0x24, 0x3F, 0x24, 0x54}), 8, 0xAC00},
      {"7-bit, final", h7, Bytes({0x24, 0x54, 0x24, 0x21, 0x24, 0x3F, 0x24, 0x21}), 8, 0xAC01},
      {"7-bit table, 8-bit bytes", h7, Bytes({0xA4, 0xD4, 0xA4, 0xA1, 0xA4, 0xBF, 0xA4, 0xD4}), kFail, 0},
  });
}

// A Johab syllable is bit 15 and three five-bit fields: 0x8861 holds 2, 3 and 1, while 0x8872
// differs only in its final field, 0x12, and is refused. Two symbol rows share a lead: trails
// 0x31-0x7E cover the first 78 cells of the odd row, so 0x91 continues at cell 0x6F, and 0xA1
// starts the next row. For GB18030, 0x86 0x32 0x82 0x35 is 5 * 12600 + 2 * 1260 + 1 * 10 + 5 =
// 65535, so one more in the last byte no longer fits the 16-bit code.
TEST(ScanSequence, JohabAndGb18030) {
  const ShiftTable jh = Plain(JOHAB_HANGUL), js = Plain(JOHAB_SYMBOL), gb = Plain(GB18030_FOUR_BYTE);
  RunCases({
      {"Johab first syllable", jh, Bytes({0x88, 0x61}), 2, 0xAC00},
      {"Johab last syllable", jh, Bytes({0xD3, 0xBD}), 2, 0xD7A3},
      {"Johab fill initial", jh, Bytes({0x84, 0x41}), kFail, 0},
      {"Johab fill vowel", jh, Bytes({0x88, 0x41}), kFail, 0},
      {"Johab final field 0x12", jh, Bytes({0x88, 0x72}), kFail, 0},
      {"Johab bit 15 clear", jh, Bytes({0x08, 0x61}), kFail, 0},
      {"Johab short", jh, Bytes({0x88}), kFail, 0},
      {"symbol row 0x21", js, Bytes({0xD9, 0x31}), 2, 0x2121},
      {"symbol row 0x22", js, Bytes({0xD9, 0xA1}), 2, 0x2221},
      {"symbol high odd-row trail", js, Bytes({0xD9, 0x91}), 2, 0x216F},
      {"Hanja first", js, Bytes({0xE0, 0x31}), 2, 0x4A21},
      {"lead 0xD8 low", js, Bytes({0xD8, 0x31}), 2, 0x4921},
      {"lead 0xD8 high", js, Bytes({0xD8, 0xA1}), 2, 0x7E21},
      {"symbol short", js, Bytes({0xD9}), kFail, 0},
      {"GB18030 first", gb, Bytes({0x81, 0x30, 0x81, 0x30}), 4, 0},
      {"GB18030 U+FFFF's sequence", gb, Bytes({0x84, 0x31, 0xA4, 0x39}), 4, 39419},
      {"GB18030 last readable", gb, Bytes({0x86, 0x32, 0x82, 0x35}), 4, 0xFFFF},
      {"GB18030 index 0x10000", gb, Bytes({0x86, 0x32, 0x82, 0x36}), kFail, 0},
      {"GB18030 far past", gb, Bytes({0xFE, 0x39, 0xFE, 0x39}), kFail, 0},
      {"GB18030 bad fourth", gb, Bytes({0x81, 0x30, 0x81, 0x3A}), kFail, 0},
      {"GB18030 bad second", gb, Bytes({0x81, 0x2F, 0x81, 0x30}), kFail, 0},
      {"GB18030 bad third", gb, Bytes({0x81, 0x30, 0xFF, 0x30}), kFail, 0},
      {"GB18030 bad first", gb, Bytes({0x80, 0x30, 0x81, 0x30}), kFail, 0},
      {"GB18030 short", gb, Bytes({0x81, 0x30, 0x81}), kFail, 0},
  });
}

// The first byte picks the cell, and the trail is not held against the code bounds: 0xC3 0x20
// reads as 0xC320 although the generate tests expect no cell for writing that code. A first byte
// in no cell, such as 0x80 or 0xFD for Shift_JIS, is refused even when a second byte follows.
TEST(ScanSequence, MultiRangeCellsInOrder) {
  RunCases({
      {"SJIS ASCII", kShiftJisTable, Bytes({0x41, 0x81}), 1, 0x0041},
      {"SJIS katakana", kShiftJisTable, Bytes({0xB1}), 1, 0x00B1},
      {"SJIS two-byte", kShiftJisTable, Bytes({0x81, 0x40}), 2, 0x8140},
      {"SJIS second lead range", kShiftJisTable, Bytes({0xE0, 0x40}), 2, 0xE040},
      {"SJIS lead alone", kShiftJisTable, Bytes({0x81}), kFail, 0},
      {"SJIS 0x80: no cell", kShiftJisTable, Bytes({0x80, 0x40}), kFail, 0},
      {"SJIS 0xFD: no cell", kShiftJisTable, Bytes({0xFD, 0x40}), kFail, 0},
      {"EUC-JP half-width", kEucJpHalfWidthTable, Bytes({0x8E, 0xB1}), 2, 0x00B1},
      {"EUC-JP half-width short", kEucJpHalfWidthTable, Bytes({0x8E}), kFail, 0},
      {"T.61 diacritic and letter", kT61Table, Bytes({0xC2, 0x61}), 2, 0xC261},
      {"T.61 diacritic and space", kT61Table, Bytes({0xC3, 0x20}), 2, 0xC320},
      {"T.61 upper single", kT61Table, Bytes({0xE0}), 1, 0x00E0},
      {"T.61 diacritic at the end", kT61Table, Bytes({0xC2}), kFail, 0},
  });
}

TEST(ScanSequence, MultiRangeFirstCellDecidesEvenWhenShort) {
  // Both cells hold 0x90; the two-byte one comes first, so one byte fails
  // rather than falling through to the one-byte cell.
  const ShiftTable overlap = {2,
                              MULTI_RANGE,
                              {{RANGE_TWO_BYTE, 2, 0x80, 0x9F, 0x80, 0x00, 0x9F, 0xFF},
                               {RANGE_ONE_BYTE, 1, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF}}};
  // The cell would accept 0x41, so the count alone must make the scan fail here. The table after
  // it does the same with -1, which would turn into a huge number if it were compared as unsigned.
  const ShiftTable none = {0, MULTI_RANGE, {{RANGE_ONE_BYTE, 1, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF}}};
  const ShiftTable negative = {-1, MULTI_RANGE, {{RANGE_ONE_BYTE, 1, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF}}};
  const ShiftTable utf8 = {3,
                           MULTI_RANGE,
                           {{RANGE_ONE_BYTE, 1, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x7F},
                            {RANGE_UTF8_TWO, 2, 0xC0, 0xDF, 0x00, 0x80, 0x07, 0xFF},
                            {RANGE_UTF8_THREE, 3, 0xE0, 0xEF, 0x08, 0x00, 0xFF, 0xFF}}};
  // The GR sub-class strips bit 7 from both bytes, so 0xB0 0xA1 comes back as 0x3021, within the
  // code bounds given here.
  const ShiftTable gr = {1, MULTI_RANGE, {{RANGE_TWO_BYTE_GR, 2, 0xA1, 0xFE, 0x21, 0x21, 0x7E, 0x7E}}};
  // 0x90 lies in both cells of the overlapping table and 0x41 only in the second, so between them
  // the rows show that the order decides and that the second cell can still be reached.
  RunCases({
      {"first cell, short", overlap, Bytes({0x90}), kFail, 0},
      {"first cell, whole", overlap, Bytes({0x90, 0x41}), 2, 0x9041},
      {"second cell", overlap, Bytes({0x41}), 1, 0x0041},
      {"item count 0", none, Bytes({0x41}), kFail, 0},
      {"item count negative", negative, Bytes({0x41}), kFail, 0},
      {"UTF-8 two", utf8, Bytes({0xC3, 0xA9}), 2, 0x00E9},
      {"UTF-8 three", utf8, Bytes({0xE2, 0x82, 0xAC}), 3, 0x20AC},
      {"UTF-8 three, short", utf8, Bytes({0xE2, 0x82}), kFail, 0},
      {"GR two-byte", gr, Bytes({0xB0, 0xA1}), 2, 0x3021},
  });
}

TEST(ScanSequence, MalformedTablesNeverReadPastInput) {
  // A cell shorter than its sub-class reads, a zero-length cell and unknown
  // class and sub-class values: no read past the input, no zero-length
  // sequence.
  const ShiftTable shortCell = {1, MULTI_RANGE, {{RANGE_UTF8_THREE, 1, 0x00, 0xFF, 0, 0, 0xFF, 0xFF}}};
  // A success that consumed nothing would leave a scanning loop at the same byte for ever, so the
  // cell must be refused although its lead range takes in 0x41.
  const ShiftTable zeroCell = {1, MULTI_RANGE, {{RANGE_ONE_BYTE, 0, 0x00, 0xFF, 0, 0, 0xFF, 0xFF}}};
  // The lead range holds every byte, so the cell is chosen and the unknown sub-class is what has
  // to be refused.
  const ShiftTable badSub = {1, MULTI_RANGE, {{9, 1, 0x00, 0xFF, 0, 0, 0xFF, 0xFF}}};
  // The cells are all zero and so match only the lead 0x00. The search for 0x41 therefore finds
  // nothing and has to stop at the end of the array, not at the count.
  const ShiftTable tooMany = {100, MULTI_RANGE, {}};
  RunCases({
      {"short cell, 1 byte", shortCell, Bytes({0xE2}), kFail, 0},
      {"zero-length cell", zeroCell, Bytes({0x41}), kFail, 0},
      {"unknown sub-class", badSub, Bytes({0x41}), kFail, 0},
      {"item count past the cells", tooMany, Bytes({0x41}), kFail, 0},
      {"unknown class", ShiftTable{0, 21, {}}, Bytes({0x41}), kFail, 0},
      {"negative class", ShiftTable{0, -1, {}}, Bytes({0x41}), kFail, 0},
  });
}

// Every class, every input length up to its sequence length: a scan never
// succeeds with fewer bytes than it consumes, and under ASan never reads
// past the input.
TEST(ScanSequence, ShortInputNeverOverreads) {
  std::vector<ShiftTable> tables;
  // MULTI_RANGE is skipped because it means nothing without cells; the two real tables added below
  // stand for it.
  for (int c = 0; c <= 20; ++c)
    if (c != MULTI_RANGE) tables.push_back(Plain(static_cast<ShiftClass>(c)));
  tables.push_back(kShiftJisTable);
  tables.push_back(kT61Table);
  // Each input starts with a whole sequence of some class and is eight bytes long, the longest
  // sequence, so every class meets inputs both shorter and longer than it needs.
  const std::vector<std::vector<uint8_t>> inputs = {
      Bytes({0xA4, 0xD4, 0xA4, 0xA1, 0xA4, 0xBF, 0xA4, 0xD4}), Bytes({0x8E, 0xA2, 0xA1, 0xA1, 0, 0, 0, 0}),
      Bytes({0x8F, 0xB0, 0xA1, 0, 0, 0, 0, 0}), Bytes({0x81, 0x30, 0x81, 0x30, 0, 0, 0, 0}),
      Bytes({0x88, 0x61, 0, 0, 0, 0, 0, 0}), Bytes({0xC2, 0x61, 0, 0, 0, 0, 0, 0}),
      Bytes({0x24, 0x54, 0x24, 0x21, 0x24, 0x3F, 0x24, 0x54})};
  for (const auto& t : tables)
    for (const auto& full : inputs)
      for (size_t len = 0; len <= full.size(); ++len) {
        // Length 0 is included, and each prefix is copied afresh so that Scan can put its last
        // byte at the end of a new block.
        std::vector<uint8_t> in(full.begin(), full.begin() + static_cast<long>(len));
        uint16_t code;
        // Starts at 0 so that a success that stores no length fails the lower bound below.
        int32_t consumed = 0;
        // Most pairings of table and input do not belong together, so a refusal is fine and goes
        // unchecked; only a reported success has to keep within the bounds.
        if (Scan(t, in, &code, &consumed)) {
          EXPECT_GE(consumed, 1) << "class " << t.shiftClass << " len " << len;
          // Catches a scanner that reports its full sequence length without comparing it to the
          // input, for example 2 consumed from a lone lead byte.
          EXPECT_LE(consumed, static_cast<int32_t>(len)) << "class " << t.shiftClass << " len " << len;
        }
      }
}

}  // namespace
}  // namespace kelvo::test
