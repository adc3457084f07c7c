// "x-iso-8859-6-8-x" encoder.
#include <gtest/gtest.h>
#if defined(KELVO_HAVE_ICU)
#include <unicode/ucnv.h>
#include <unicode/ushape.h>
#endif

#include <string>

#include "converters/unicode/arabic_forms_encoder.h"
#include "tests/unit/support/chunking_driver.h"

namespace kelvo {
namespace {

using namespace std::string_literals;

using test::Bytes;
using test::Hex;
using test::Make;

QvPtr<UnicodeEncoder> MakeEncoder() { return Make<UnicodeEncoder>(CreateArabicFormsEncoder); }

struct EncodeCase {
  const char* name;
  std::u16string text;
  Bytes bytes;
};

class ArabicFormsEncode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(ArabicFormsEncode, GivesTheBytes) {
  const EncodeCase& c = GetParam();
  auto enc = MakeEncoder();
  const auto got = test::EncodeOnce(*enc, c.text, 2 * static_cast<int32_t>(c.text.size()));
  EXPECT_EQ(got.status, STATUS_OK);
  EXPECT_EQ(got.consumed, static_cast<int32_t>(c.text.size()));
  EXPECT_EQ(Hex(got.bytes), Hex(c.bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArabicFormsEncode,
    ::testing::Values(
        EncodeCase{"Ascii", u"Az\u0001\u007F", {0x41, 0x7A, 0x01, 0x7F}},
        EncodeCase{"Punctuation", u"\u060C\u061B\u061F\u0640", {0xBA, 0xBB, 0xBF, 0xE0}},
        EncodeCase{"VowelMarks", u"\u064B\u0652", {0xA8, 0xAF}},
        EncodeCase{"Digits", u"\u0660\u0669", {0xB0, 0xB9}},
        // The first and last cell of each row of the form table.
        EncodeCase{"FormRowEnds",
                   u"\uFE80\uFE8F\uFE90\uFE9F\uFEA0\uFEAF\uFEB0\uFEBF\uFEC0\uFECF\uFED0\uFEDF\uFEE0\uFEEF\uFEF0\uFEF4",
                   {0xC1, 0xC8, 0xC8, 0xEE, 0xEE, 0xD2, 0xD2, 0xF4, 0xF4, 0xF6, 0x97, 0xFA, 0xFA, 0x8D, 0xE9, 0xFE}},
        EncodeCase{"FormsWithOwnBytes", u"\uFE89\uFE94\uFEB2\uFECA\uFEEA", {0x9F, 0x8E, 0x8F, 0x96, 0x9D}},
        EncodeCase{"LamAlef",
                   u"\uFEF5\uFEF6\uFEF7\uFEF8\uFEF9\uFEFA\uFEFB\uFEFC",
                   {0xA2, 0xA5, 0xA2, 0xA6, 0xA3, 0xA5, 0xA3, 0xA6, 0xA4, 0xA5, 0xA4, 0xA6, 0xA1, 0xA5, 0xA1, 0xA6}},
        EncodeCase{"NominalLettersDropped", u"\u0627\u0628a", {0x61}},
        EncodeCase{"OthersDropped", u"\u00E9\uFEFD\uFE7F\u0653x", {0x78}},
        EncodeCase{"NulDropped", u"a\u0000b"s, {0x61, 0x62}},
        // A leading NUL is dropped like any other; the text after it stays.
        EncodeCase{"LeadingNulDoesNotEndTheText", u"\u0000A"s, {0x41}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ArabicFormsEncoder, StopsBeforeTheUnitThatDoesNotFit) {
  struct Case {
    std::u16string text;
    int32_t room;
    Result status;
    int32_t consumed;
    Bytes bytes;
  };
  const Case cases[] = {
      {u"\uFEFB", 1, STATUS_ENC_MORE_OUTPUT, 0, {}},
      {u"a\uFEFB", 2, STATUS_ENC_MORE_OUTPUT, 1, {0x61}},
      {u"ab", 1, STATUS_ENC_MORE_OUTPUT, 1, {0x61}},
      // Dropped units need no room.
      {u"a\u0627", 1, STATUS_OK, 2, {0x61}},
      {u"\u0627", 0, STATUS_OK, 1, {}},
      {u"\uFEFB", 2, STATUS_OK, 1, {0xA1, 0xA5}},
  };
  for (const Case& c : cases) {
    auto enc = MakeEncoder();
    const auto got = test::EncodeOnce(*enc, c.text, c.room);
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(got.consumed, c.consumed);
    EXPECT_EQ(Hex(got.bytes), Hex(c.bytes));
  }
}

TEST(ArabicFormsEncoder, AnyRoomGivesTheSameBytes) {
  const std::u16string text = u"\uFEFBa\u0627\uFE8E\uFEF5\u0661\uFEFC";
  auto whole = MakeEncoder();
  const Bytes want = test::ToBytes(test::EncodeWhole(*whole, text).bytes);
  EXPECT_EQ(Hex(want), Hex(Bytes{0xA1, 0xA5, 0x61, 0xC7, 0xA2, 0xA5, 0xB1, 0xA1, 0xA6}));
  for (size_t chunk = 1; chunk <= text.size(); ++chunk)
    for (int32_t room = 1; room <= 4; ++room) {
      auto enc = MakeEncoder();
      ASSERT_EQ(Hex(test::EncodeInPieces(*enc, text, chunk, room).bytes), Hex(want));
    }
}

TEST(ArabicFormsEncoder, Settings) {
  auto enc = MakeEncoder();
  EXPECT_EQ(enc->SetErrorBehavior(ON_ERROR_REPLACE, nullptr, u'?'), STATUS_NOT_IMPLEMENTED);
  int32_t n = -1;
  EXPECT_EQ(enc->GetMaxLength(nullptr, 5, &n), STATUS_OK);
  EXPECT_EQ(n, 10);
  EXPECT_EQ(enc->Reset(), STATUS_OK);
  const auto fin = test::FinishOnce(*enc, 4);
  EXPECT_EQ(fin.status, STATUS_OK);
  EXPECT_TRUE(fin.bytes.empty());
}

TEST(ArabicFormsEncoder, RepresentableSetAddsItsCodePoints) {
  auto enc = MakeEncoder();
  auto rep = QvQuery<CharRepresentable>(enc.get());
  ASSERT_TRUE(rep);
  std::vector<uint32_t> set(kRepresentableSetWords, 0);
  set[0x4E00 / 32] = 1;  // a bit of another encoder stays set
  EXPECT_EQ(rep->FillRepresentable(set.data()), STATUS_OK);
  auto has = [&](uint32_t c) { return (set[c / 32] >> (c % 32)) & 1; };
  int count = 0;
  for (uint32_t c = 0; c < 0x10000; ++c) count += has(c);
  // 127 ASCII, 3 punctuation, 26 + 19 letters and marks, 10 digits, 125 forms,
  // and the foreign bit.
  EXPECT_EQ(count, 127 + 3 + 26 + 19 + 10 + 125 + 1);
  for (uint32_t c : {0x0000u, 0x007Eu, 0x060Cu, 0x0627u, 0x0640u, 0x0652u, 0x0669u, 0xFE80u, 0xFEFCu, 0x4E00u})
    EXPECT_TRUE(has(c)) << std::hex << c;
  for (uint32_t c : {0x007Fu, 0x0620u, 0x063Bu, 0x0653u, 0xFE7Fu, 0xFEFDu}) EXPECT_FALSE(has(c)) << std::hex << c;
}

#if defined(KELVO_HAVE_ICU)
// Text shaped by ICU, as a caller would shape it before encoding. Every
// presentation form ICU gives an ISO-8859-6 letter, in every position, is
// written; the isolated form of a letter is the letter's ISO-8859-6 byte.
// Where the two differ, the difference is listed:
// - ICU leaves the hamza (U+0621, no joining forms) nominal, and nominal
//   letters are dropped here: only U+FE80 writes it.
// - The yeh with hamza above, the alef maksura and the yeh have isolated
//   glyphs of their own (0x9F, 0x8D, 0x9E); their ISO-8859-6 byte is the
//   final form here.
// - ICU shapes the vowel marks too, into U+FE70-U+FE7F; those are dropped
//   here, the marks being written from U+064B-U+0652 only.
std::u16string IcuShape(const std::u16string& text) {
  UChar out[16];
  UErrorCode err = U_ZERO_ERROR;
  const uint32_t options = U_SHAPE_LETTERS_SHAPE | U_SHAPE_TEXT_DIRECTION_LOGICAL | U_SHAPE_LAMALEF_RESIZE;
  const int32_t n = u_shapeArabic(reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()),
                                  out, 16, options, &err);
  EXPECT_TRUE(U_SUCCESS(err)) << u_errorName(err);
  return std::u16string(reinterpret_cast<const char16_t*>(out), static_cast<size_t>(U_SUCCESS(err) ? n : 0));
}

uint8_t IcuIso88596Byte(char16_t letter) {
  UErrorCode err = U_ZERO_ERROR;
  UConverter* c = ucnv_open("ISO-8859-6", &err);
  char out[4] = {};
  const UChar in[1] = {letter};
  ucnv_fromUChars(c, out, sizeof out, in, 1, &err);
  ucnv_close(c);
  EXPECT_TRUE(U_SUCCESS(err)) << u_errorName(err);
  return static_cast<uint8_t>(out[0]);
}

TEST(ArabicFormsEncoderIcu, WritesEveryFormIcuShapesTheLettersInto) {
  const std::u16string tatweel = u"\u0640";
  for (char16_t letter = 0x0621; letter <= 0x064A; ++letter) {
    if (letter >= 0x063B && letter <= 0x0640) continue;  // not letters of ISO-8859-6
    SCOPED_TRACE(Hex(std::u16string(1, letter)));
    const std::u16string l(1, letter);
    // Alone, after a joining tatweel, before one and between two.
    for (const std::u16string& text : {l, tatweel + l, l + tatweel, tatweel + l + tatweel}) {
      const std::u16string shaped = IcuShape(text);
      auto enc = MakeEncoder();
      for (char16_t unit : shaped) {
        const auto got = test::EncodeOnce(*enc, std::u16string(1, unit), 4);
        const bool icuLeavesItNominal = letter == 0x0621 && unit == 0x0621;
        EXPECT_EQ(got.bytes.empty(), icuLeavesItNominal) << "shaped " << Hex(shaped);
      }
    }
  }
}

TEST(ArabicFormsEncoderIcu, IsolatedFormIsTheIso88596ByteOfTheLetter) {
  struct OwnGlyph {
    char16_t letter;
    uint8_t isolated;
  };
  const OwnGlyph ownGlyphs[] = {{0x0626, 0x9F}, {0x0649, 0x8D}, {0x064A, 0x9E}};
  for (char16_t letter = 0x0622; letter <= 0x064A; ++letter) {
    if (letter >= 0x063B && letter <= 0x0640) continue;
    SCOPED_TRACE(Hex(std::u16string(1, letter)));
    const std::u16string shaped = IcuShape(std::u16string(1, letter));
    ASSERT_EQ(shaped.size(), 1u);
    EXPECT_GE(shaped[0], 0xFE80);
    auto enc = MakeEncoder();
    const auto got = test::EncodeOnce(*enc, shaped, 2);
    uint8_t want = IcuIso88596Byte(letter);
    for (const OwnGlyph& g : ownGlyphs)
      if (g.letter == letter) want = g.isolated;
    EXPECT_EQ(Hex(got.bytes), Hex(Bytes{want}));
  }
  // The hamza's only form.
  auto enc = MakeEncoder();
  EXPECT_EQ(Hex(test::EncodeOnce(*enc, u"\uFE80", 2).bytes), Hex(Bytes{IcuIso88596Byte(0x0621)}));
}

TEST(ArabicFormsEncoderIcu, LamAlefLigaturesOfIcuAreWritten) {
  for (char16_t alef : {u'\u0622', u'\u0623', u'\u0625', u'\u0627'}) {
    for (const std::u16string& text : {u"\u0644"s + alef, u"\u0628\u0644"s + alef}) {
      const std::u16string shaped = IcuShape(text);
      ASSERT_GE(shaped.back(), 0xFEF5) << Hex(shaped);
      auto enc = MakeEncoder();
      const auto got = test::EncodeOnce(*enc, shaped, 8);
      // One unit a byte, and the ligature as its lam and its alef.
      EXPECT_EQ(got.bytes.size(), shaped.size() + 1) << Hex(shaped) << " -> " << Hex(got.bytes);
    }
  }
}

TEST(ArabicFormsEncoderIcu, VowelMarksAreWrittenFromTheirNominalCodePointsOnly) {
  const std::u16string text = u"\u0628\u064E";  // beh, fatha
  const std::u16string shaped = IcuShape(text);
  ASSERT_EQ(shaped.size(), 2u);
  EXPECT_GE(shaped[1], 0xFE70);
  EXPECT_LE(shaped[1], 0xFE7F);
  auto enc = MakeEncoder();
  EXPECT_EQ(Hex(test::EncodeOnce(*enc, shaped, 4).bytes), Hex(Bytes{0xC8}));
  // The caller who keeps the mark nominal keeps it in the bytes.
  EXPECT_EQ(Hex(test::EncodeOnce(*enc, std::u16string{shaped[0], u'\u064E'}, 4).bytes), Hex(Bytes{0xC8, 0xAB}));
}
#endif  // KELVO_HAVE_ICU

}  // namespace
}  // namespace kelvo
