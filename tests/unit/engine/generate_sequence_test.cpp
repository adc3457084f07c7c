// Writing one code per shift class: bytes, lengths, the room each needs (any
// room below it writes nothing, checked with guard bytes), MULTI_RANGE
// rectangles, and scan-after-generate round trips over the classes' whole
// code spaces.
#include <gtest/gtest.h>

#include <vector>

#include "engine/shift_table.h"
#include "tests/unit/support/tables.h"

namespace kelvo::test {
namespace {

// Checks GenerateSequence in two ways: against literal expected bytes, and by handing its output
// to ScanSequence. RunCases takes each GenCase through Generate, which calls the function on a
// guarded buffer and checks the reported length and the untouched bytes, while RunCases compares
// the bytes themselves. Tests about refusals call Generate directly, since there only the result
// and the guards matter. The last two tests bypass both helpers and work on plain local buffers,
// so they show that the two directions agree or differ, not which bytes are right.
constexpr uint8_t kGuard = 0xCC;

// Rows are filled by position, so a field added before the end would shift the values of the rows
// below. Most rows leave out the last field, and its default of 0 then makes RunCases take the
// room from the byte count.
struct GenCase {
  const char* name;
  ShiftTable table;
  uint16_t code;
  std::vector<uint8_t> bytes;  // empty: no cell covers the code
  uint32_t room = 0;           // room needed; 0: bytes.size()
};

// Generates with room r into a guarded buffer; returns the bytes or
// nullopt-like empty with ok = false.
bool Generate(const ShiftTable& t, uint16_t code, uint32_t room, std::vector<uint8_t>* out) {
  // The 16 extra bytes lie past the room the callee is told about, so an overrun lands in memory
  // the test owns and shows as a changed guard. They also keep the buffer non-empty when room is
  // 0.
  std::vector<uint8_t> buf(room + 16, kGuard);
  // A success that leaves this unset is caught below, because -1 fails the check for at least one
  // byte.
  int32_t written = -1;
  const int ok = GenerateSequence(&t, nullptr, code, buf.data(), room, &written);
  if (!ok) {
    // Looks at the whole buffer, including the part within room, so a generator has to settle
    // whether the sequence fits before it stores its first byte.
    for (size_t i = 0; i < buf.size(); ++i)
      if (buf[i] != kGuard) ADD_FAILURE() << "written on failure at " << i;
    // The caller's vector is not touched here and may still hold bytes from an earlier call, so it
    // may be read only after a success.
    return false;
  }
  EXPECT_GE(written, 1);
  EXPECT_LE(static_cast<uint32_t>(written), room);
  // Starts at the written length and not at room, so spare room must stay untouched too. For a
  // two-byte code with room 7 the buffer has 23 bytes, and indexes 2 to 22 are checked.
  for (size_t i = static_cast<size_t>(written); i < buf.size(); ++i)
    if (buf[i] != kGuard) ADD_FAILURE() << "written past the sequence at " << i;
  out->assign(buf.begin(), buf.begin() + written);
  return true;
}

// Each row with bytes is generated with exactly the room it needs, with five bytes to spare, and
// with every smaller room down to 0. A failed ASSERT leaves this function, so the rows after it
// are not run.
void RunCases(const std::vector<GenCase>& cases) {
  for (const auto& c : cases) {
    std::vector<uint8_t> got;
    // A room of 16 is more than the longest sequence here, eight bytes, so a refusal means that
    // the code has no cell and not that space ran out.
    if (c.bytes.empty()) {
      EXPECT_FALSE(Generate(c.table, c.code, 16, &got)) << c.name;
      continue;
    }
    // The two numbers differ for the composed 7-bit rows: six bytes are expected but need is 8, so
    // the loop below also demands a refusal at rooms 6 and 7.
    const uint32_t need = c.room ? c.room : static_cast<uint32_t>(c.bytes.size());
    ASSERT_TRUE(Generate(c.table, c.code, need, &got)) << c.name;
    EXPECT_EQ(got, c.bytes) << c.name;
    ASSERT_TRUE(Generate(c.table, c.code, need + 5, &got)) << c.name;
    EXPECT_EQ(got, c.bytes) << c.name;
    for (uint32_t r = 0; r < need; ++r) EXPECT_FALSE(Generate(c.table, c.code, r, &got)) << c.name << " room " << r;
  }
}

// The EUC rows set bit 7 in both bytes, so 0x3021 becomes 0xB0 0xA1. The plane rows put 0x8E and
// 0xA0 plus the plane number in front, so plane 7 starts 0x8E 0xA7. A zero high byte is still
// written by the two-byte class: 0x0041 gives 0x00 0x41, not a single byte.
TEST(GenerateSequence, PlainClasses) {
  RunCases({
      {"one byte", Plain(ONE_BYTE), 0x00E9, Bytes({0xE9})},
      {"one byte keeps the low byte", Plain(ONE_BYTE), 0x12E9, Bytes({0xE9})},
      {"one byte GL", Plain(ONE_BYTE_GL), 0x00A1, Bytes({0x21})},
      {"two byte", Plain(TWO_BYTE), 0xA440, Bytes({0xA4, 0x40})},
      {"two byte, zero high", Plain(TWO_BYTE), 0x0041, Bytes({0x00, 0x41})},
      {"two byte alt", Plain(TWO_BYTE_ALT), 0x8141, Bytes({0x81, 0x41})},
      {"two byte LE", Plain(TWO_BYTE_LE), 0x20AC, Bytes({0xAC, 0x20})},
      {"EUC", Plain(EUC_TWO_BYTE), 0x3021, Bytes({0xB0, 0xA1})},
      {"SS3", Plain(EUC_SS3_TWO_BYTE), 0x3021, Bytes({0x8F, 0xB0, 0xA1})},
      {"plane 2", Plain(EUC_TW_PLANE_2), 0x2121, Bytes({0x8E, 0xA2, 0xA1, 0xA1})},
      {"plane 3", Plain(EUC_TW_PLANE_3), 0x2121, Bytes({0x8E, 0xA3, 0xA1, 0xA1})},
      {"plane 4", Plain(EUC_TW_PLANE_4), 0x2121, Bytes({0x8E, 0xA4, 0xA1, 0xA1})},
      {"plane 5", Plain(EUC_TW_PLANE_5), 0x2121, Bytes({0x8E, 0xA5, 0xA1, 0xA1})},
      {"plane 6", Plain(EUC_TW_PLANE_6), 0x2121, Bytes({0x8E, 0xA6, 0xA1, 0xA1})},
      {"plane 7", Plain(EUC_TW_PLANE_7), 0x7E7E, Bytes({0x8E, 0xA7, 0xFE, 0xFE})},
      {"UCS4 BE", Plain(UCS4_BE), 0x20AC, Bytes({0x00, 0x00, 0x20, 0xAC})},
      {"UCS4 LE", Plain(UCS4_LE), 0x20AC, Bytes({0xAC, 0x20, 0x00, 0x00})},
  });
}

// U+AC02 is initial 0, vowel 0 and final 2, written as a fill pair and then one pair for each
// part; U+AC00 has no final, so the fill pair 0xA4 0xD4 comes again at the end. GB18030 indexes
// split by 12600, 1260 and 10: 39419 is 3, 1, 35 and 9, which added to 0x81, 0x30, 0x81 and 0x30
// give 0x84 0x31 0xA4 0x39.
TEST(GenerateSequence, HangulJohabGb18030) {
  RunCases({
      {"composed 8-bit first", Plain(HANGUL_COMPOSED_8BIT), 0xAC00,
       Bytes({0xA4, 0xD4, 0xA4, 0xA1, 0xA4, 0xBF, 0xA4, 0xD4})},
      {"composed 8-bit last", Plain(HANGUL_COMPOSED_8BIT), 0xD7A3,
       Bytes({0xA4, 0xD4, 0xA4, 0xBE, 0xA4, 0xD3, 0xA4, 0xBE})},
      {"composed 8-bit U+AC02", Plain(HANGUL_COMPOSED_8BIT), 0xAC02,
       Bytes({0xA4, 0xD4, 0xA4, 0xA1, 0xA4, 0xBF, 0xA4, 0xA2})},
      // Six bytes written, eight of room asked.
      {"composed 7-bit", Plain(HANGUL_COMPOSED_7BIT), 0xAC00, Bytes({0x24, 0x21, 0x24, 0x3F, 0x24, 0x54}), 8},
      {"composed 7-bit U+AC02", Plain(HANGUL_COMPOSED_7BIT), 0xAC02, Bytes({0x24, 0x21, 0x24, 0x3F, 0x24, 0x22}), 8},
      {"Johab first", Plain(JOHAB_HANGUL), 0xAC00, Bytes({0x88, 0x61})},
      {"Johab last", Plain(JOHAB_HANGUL), 0xD7A3, Bytes({0xD3, 0xBD})},
      {"symbol 0x2121", Plain(JOHAB_SYMBOL), 0x2121, Bytes({0xD9, 0x31})},
      {"symbol 0x2221", Plain(JOHAB_SYMBOL), 0x2221, Bytes({0xD9, 0xA1})},
      {"symbol 8-bit form", Plain(JOHAB_SYMBOL), 0xA2A1, Bytes({0xD9, 0xA1})},
      {"Hanja 0x4A21", Plain(JOHAB_SYMBOL), 0x4A21, Bytes({0xE0, 0x31})},
      {"row 0x49", Plain(JOHAB_SYMBOL), 0x4921, Bytes({0xD8, 0x31})},
      {"row 0x7E", Plain(JOHAB_SYMBOL), 0x7E21, Bytes({0xD8, 0xA1})},
      {"GB18030 0", Plain(GB18030_FOUR_BYTE), 0x0000, Bytes({0x81, 0x30, 0x81, 0x30})},
      {"GB18030 39419", Plain(GB18030_FOUR_BYTE), 39419, Bytes({0x84, 0x31, 0xA4, 0x39})},
      {"GB18030 0xFFFF", Plain(GB18030_FOUR_BYTE), 0xFFFF, Bytes({0x86, 0x32, 0x82, 0x35})},
  });
}

// The syllables run from 0xAC00 for 19 * 21 * 28 = 11172 codes, so 0xABFF and 0xD7A4 are the
// nearest codes outside on either side. The ample room leaves the code itself as the only ground
// for refusal.
TEST(GenerateSequence, HangulGeneratorsRefuseNonSyllables) {
  for (ShiftClass c : {HANGUL_COMPOSED_8BIT, HANGUL_COMPOSED_7BIT, JOHAB_HANGUL}) {
    std::vector<uint8_t> got;
    EXPECT_FALSE(Generate(Plain(c), 0xABFF, 16, &got)) << c;
    EXPECT_FALSE(Generate(Plain(c), 0xD7A4, 16, &got)) << c;
    EXPECT_FALSE(Generate(Plain(c), 0x0041, 16, &got)) << c;
  }
}

// A cell covers a code when the high and low bytes each lie within their own bounds. As a number
// 0x81FD falls between 0x8140 and 0x9FFC, yet it is refused because its low byte is above 0xFC.
TEST(GenerateSequence, MultiRangeRectanglesAndOrder) {
  RunCases({
      {"SJIS ASCII", kShiftJisTable, 0x0041, Bytes({0x41})},
      {"SJIS katakana", kShiftJisTable, 0x00B1, Bytes({0xB1})},
      {"SJIS 0x8140", kShiftJisTable, 0x8140, Bytes({0x81, 0x40})},
      {"SJIS 0x9FFC", kShiftJisTable, 0x9FFC, Bytes({0x9F, 0xFC})},
      {"SJIS 0x81FD: low byte outside the rectangle", kShiftJisTable, 0x81FD, {}},
      {"SJIS 0x813F: low byte below", kShiftJisTable, 0x813F, {}},
      {"SJIS 0xA0 between one-byte cells", kShiftJisTable, 0x00A0, {}},
      {"SJIS 0xE040", kShiftJisTable, 0xE040, Bytes({0xE0, 0x40})},
      {"EUC-JP half-width 0xB1", kEucJpHalfWidthTable, 0x00B1, Bytes({0x8E, 0xB1})},
      {"EUC-JP half-width 0xE0: no cell", kEucJpHalfWidthTable, 0x00E0, {}},
      {"EUC-JP ASCII", kEucJpHalfWidthTable, 0x0041, Bytes({0x41})},
      {"T.61 0xC261", kT61Table, 0xC261, Bytes({0xC2, 0x61})},
      {"T.61 spacing mark 0xC320: no cell", kT61Table, 0xC320, {}},
      {"T.61 0xE0", kT61Table, 0x00E0, Bytes({0xE0})},
  });
  // The first covering cell decides: with too little room for it, a later
  // cell that also covers the code is not tried.
  const ShiftTable overlap = {2,
                              MULTI_RANGE,
                              {{RANGE_TWO_BYTE_GR, 2, 0xA1, 0xFE, 0x00, 0x00, 0x7F, 0x7F},
                               {RANGE_ONE_BYTE, 1, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x7F}}};
  std::vector<uint8_t> got;
  EXPECT_FALSE(Generate(overlap, 0x0041, 1, &got));
  ASSERT_TRUE(Generate(overlap, 0x0041, 2, &got));
  // The GR cell sets bit 7 in both bytes of 0x0041. The resulting lead 0x80 is outside the cell's
  // lead range 0xA1-0xFE, so writing is decided by the code bounds and not by the lead bounds.
  EXPECT_EQ(got, Bytes({0x80, 0xC1}));
  const ShiftTable utf8 = {3,
                           MULTI_RANGE,
                           {{RANGE_ONE_BYTE, 1, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x7F},
                            {RANGE_UTF8_TWO, 2, 0xC0, 0xDF, 0x00, 0x80, 0x07, 0xFF},
                            {RANGE_UTF8_THREE, 3, 0xE0, 0xEF, 0x08, 0x00, 0xFF, 0xFF}}};
  // 0x00E9 splits into the bits 00011 and 101001, giving 0xC3 0xA9; 0x20AC splits into 0010,
  // 000010 and 101100, giving 0xE2 0x82 0xAC.
  RunCases({{"UTF-8 two", utf8, 0x00E9, Bytes({0xC3, 0xA9})},
            {"UTF-8 three", utf8, 0x20AC, Bytes({0xE2, 0x82, 0xAC})},
            {"SS2", kEucJpHalfWidthTable, 0x00DF, Bytes({0x8E, 0xDF})}});
  // The cell present would cover 0x0041, so only the item count of 0 can make this fail.
  const ShiftTable none = {0, MULTI_RANGE, {{RANGE_ONE_BYTE, 1, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0xFF}}};
  EXPECT_FALSE(Generate(none, 0x0041, 16, &got));
}

TEST(GenerateSequence, MalformedTablesNeverOverrun) {
  // A cell claiming 1 byte for a 3-byte sub-class gets room for 3 or nothing.
  const ShiftTable shortCell = {1, MULTI_RANGE, {{RANGE_UTF8_THREE, 1, 0, 0, 0x00, 0x00, 0xFF, 0xFF}}};
  std::vector<uint8_t> got;
  // Rooms 1 and 2 satisfy the length the cell states but not the three bytes its sub-class writes.
  // A generator that went by the stated length would succeed here or disturb the guards.
  EXPECT_FALSE(Generate(shortCell, 0x20AC, 1, &got));
  EXPECT_FALSE(Generate(shortCell, 0x20AC, 2, &got));
  EXPECT_TRUE(Generate(shortCell, 0x20AC, 3, &got));
  // The room is ample in this call and the next, so the unknown class, and then the unknown
  // sub-class in a cell covering every code, must be what stops the write.
  EXPECT_FALSE(Generate(ShiftTable{0, 21, {}}, 0x0041, 16, &got));
  EXPECT_FALSE(Generate(ShiftTable{1, MULTI_RANGE, {{7, 1, 0, 0, 0, 0, 0xFF, 0xFF}}}, 0x0041, 16, &got));
}

// Generate, then scan the bytes back: the code returns, with the bytes
// consumed exactly. Over every code each class can write.
struct RoundTrip {
  const char* name;
  ShiftTable table;
  // Both ends are included. The loop counter is 32 bits wide like these, since a 16-bit one would
  // wrap to 0 after 0xFFFF and never finish.
  uint32_t first, last;
  bool (*valid)(uint32_t code);
};

bool Any(uint32_t) { return true; }
// Tests each byte by itself: 0x217F lies between 0x2121 and 0x7E7E but is left out. That keeps 94
// * 94 = 8836 codes.
bool Gr94(uint32_t c) { return (c >> 8) >= 0x21 && (c >> 8) <= 0x7E && (c & 0xFF) >= 0x21 && (c & 0xFF) <= 0x7E; }
// The scanner sets bit 7 on what it reads, 0x21 giving 0x00A1, so a code below 0x80 could not come
// back unchanged.
bool OneByteGl(uint32_t c) { return c >= 0x80; }

TEST(GenerateSequence, ScanReadsBackWhatWasWritten) {
  const RoundTrip trips[] = {
      {"one byte", Plain(ONE_BYTE), 0, 0xFF, Any},
      {"one byte GL", Plain(ONE_BYTE_GL), 0x80, 0xFF, OneByteGl},
      {"two byte", Plain(TWO_BYTE), 0, 0xFFFF, Any},
      {"two byte alt", Plain(TWO_BYTE_ALT), 0, 0xFFFF, Any},
      {"two byte LE", Plain(TWO_BYTE_LE), 0, 0xFFFF, Any},
      {"UCS4 BE", Plain(UCS4_BE), 0, 0xFFFF, Any},
      {"UCS4 LE", Plain(UCS4_LE), 0, 0xFFFF, Any},
      {"EUC", Plain(EUC_TWO_BYTE), 0x2121, 0x7E7E, Gr94},
      {"SS3", Plain(EUC_SS3_TWO_BYTE), 0x2121, 0x7E7E, Gr94},
      {"plane 2", Plain(EUC_TW_PLANE_2), 0x2121, 0x7E7E, Gr94},
      {"plane 3", Plain(EUC_TW_PLANE_3), 0x2121, 0x7E7E, Gr94},
      {"plane 4", Plain(EUC_TW_PLANE_4), 0x2121, 0x7E7E, Gr94},
      {"plane 5", Plain(EUC_TW_PLANE_5), 0x2121, 0x7E7E, Gr94},
      {"plane 6", Plain(EUC_TW_PLANE_6), 0x2121, 0x7E7E, Gr94},
      {"plane 7", Plain(EUC_TW_PLANE_7), 0x2121, 0x7E7E, Gr94},
      {"composed 8-bit", Plain(HANGUL_COMPOSED_8BIT), 0xAC00, 0xD7A3, Any},
      {"Johab Hangul", Plain(JOHAB_HANGUL), 0xAC00, 0xD7A3, Any},
      // Rows 0x2D-0x48 (KS X 1001 Hangul and empty rows) have no place in
      // Johab's symbol area; the others do.
      {"Johab symbol", Plain(JOHAB_SYMBOL), 0x2121, 0x7E7E,
       [](uint32_t c) { return Gr94(c) && ((c >> 8) <= 0x2C || (c >> 8) >= 0x49); }},
      {"GB18030", Plain(GB18030_FOUR_BYTE), 0, 0xFFFF, Any},
      {"Shift_JIS table", kShiftJisTable, 0, 0xFCFC,
       [](uint32_t c) {
         const uint32_t h = c >> 8, l = c & 0xFF;
         if (h == 0) return l <= 0x7F || (l >= 0xA1 && l <= 0xDF);
         // The low byte runs from 0x40 to 0xFC without a gap, 0x7F included, since this mirrors
         // the table's rectangles and not the set of assigned characters.
         return ((h >= 0x81 && h <= 0x9F) || (h >= 0xE0 && h <= 0xFC)) && l >= 0x40 && l <= 0xFC;
       }},
      {"T.61 table", kT61Table, 0, 0xCFFF,
       [](uint32_t c) {
         const uint32_t h = c >> 8, l = c & 0xFF;
         // 0xC0-0xCF are left out as single bytes because they are the leads of the two-byte codes
         // on the next line.
         if (h == 0) return l <= 0xBF || l >= 0xD0;
         return h >= 0xC0 && h <= 0xCF && l >= 0x41 && l <= 0x7A;
       }},
  };
  for (const auto& t : trips) {
    // Failures are counted and reported once per class, so a broken class gives one message
    // instead of up to 65,536.
    int failures = 0, count = 0;
    for (uint32_t c = t.first; c <= t.last; ++c) {
      if (!t.valid(c)) continue;
      ++count;
      uint8_t buf[8];
      int32_t written = 0;
      if (!GenerateSequence(&t.table, nullptr, static_cast<uint16_t>(c), buf, sizeof buf, &written)) {
        ++failures;
        continue;
      }
      uint16_t code = 0;
      int32_t consumed = 0;
      // The scanner is given exactly the written length, so it fails if it wants one byte more,
      // and the consumed check catches it stopping early.
      if (!ScanSequence(&t.table, nullptr, buf, &code, written, &consumed) || consumed != written || code != c)
        ++failures;
    }
    EXPECT_EQ(failures, 0) << t.name;
    // Without this, a range or filter that lets no code through would pass with zero failures.
    EXPECT_GT(count, 0) << t.name;
  }
}

TEST(GenerateSequence, SevenBitComposedFormIsNotReadBack) {
  // The six-byte form lacks the fill pair the 7-bit scanner requires: not
  // even a run of written syllables scans back. The masked eight-byte form
  // is what the scanner reads.
  const ShiftTable h7 = Plain(HANGUL_COMPOSED_7BIT), h8 = Plain(HANGUL_COMPOSED_8BIT);
  int readBack = 0, maskedReadBack = 0, count = 0;
  // Stops one short of the last syllable because the body also writes c + 1, which must still be a
  // syllable.
  for (uint32_t c = 0xAC00; c < 0xD7A3; ++c, ++count) {
    uint8_t buf[16];
    int32_t w1 = 0, w2 = 0;
    ASSERT_TRUE(GenerateSequence(&h7, nullptr, static_cast<uint16_t>(c), buf, 16, &w1));
    ASSERT_EQ(w1, 6);
    // The second syllable brings the input to 12 bytes, so the scan cannot fail merely for having
    // fewer than the eight bytes it reads.
    ASSERT_TRUE(GenerateSequence(&h7, nullptr, static_cast<uint16_t>(c + 1), buf + 6, 10, &w2));
    uint16_t code;
    int32_t consumed;
    if (ScanSequence(&h7, nullptr, buf, &code, 12, &consumed)) ++readBack;
    ASSERT_TRUE(GenerateSequence(&h8, nullptr, static_cast<uint16_t>(c), buf, 16, &w1));
    // Clearing bit 7 turns the leading 0xA4 0xD4 into 0x24 0x54, the fill pair in its 7-bit form.
    for (int i = 0; i < 8; ++i) buf[i] &= 0x7F;
    if (ScanSequence(&h7, nullptr, buf, &code, 8, &consumed) && code == c && consumed == 8) ++maskedReadBack;
  }
  EXPECT_EQ(readBack, 0);
  EXPECT_EQ(maskedReadBack, count);
}

}  // namespace
}  // namespace kelvo::test
