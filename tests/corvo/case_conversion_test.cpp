#include <gtest/gtest.h>

#include <string>

#include "framework_fixture.h"
#include "host/qv_case_conversion.h"

namespace {

class CaseConversionTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    cc = QvGetService<qvICaseConversion>(QV_CASECONVERSION_CONTRACTID);
    ASSERT_TRUE(cc);
  }
  QvPtr<qvICaseConversion> cc;
};

TEST_F(CaseConversionTest, SimpleMappingsOfSingleUnits) {
  struct Case {
    Unichar c, lower, upper;
  };
  const Case cases[] = {
      {u'A', u'a', u'A'},
      {u'z', u'z', u'Z'},
      {u'@', u'@', u'@'},
      {0x00C0, 0x00E0, 0x00C0},
      {0x00DF, 0x00DF, 0x00DF},  // sharp s: its upper case is two letters, not a simple mapping
      {0x00FF, 0x00FF, 0x0178},
      {0x0130, 0x0069, 0x0130},  // dotted capital I lowers to plain i (simple mapping)
      {0x0131, 0x0131, 0x0049},  // dotless i
      {0x0391, 0x03B1, 0x0391},  // Greek Alpha
      {0x03A3, 0x03C3, 0x03A3},
      {0x03C2, 0x03C2, 0x03A3},  // final sigma
      {0x0410, 0x0430, 0x0410},  // Cyrillic A
      {0x1E9E, 0x00DF, 0x1E9E},  // capital sharp s
      {0x212A, 0x006B, 0x212A},  // Kelvin sign
      {0x2C2F, 0x2C5F, 0x2C2F},  // Glagolitic, added in Unicode 14
      {0xFF21, 0xFF41, 0xFF21},  // fullwidth A
      {0xFF41, 0xFF41, 0xFF21},
      {0x4E00, 0x4E00, 0x4E00},
      {0xD801, 0xD801, 0xD801},  // half of U+10400: never mapped
      {0xDC00, 0xDC00, 0xDC00},
      {0xFFFF, 0xFFFF, 0xFFFF},
  };
  for (const Case& c : cases) {
    Unichar out = 0;
    ASSERT_EQ(cc->ToLowerChar(c.c, &out), STATUS_OK);
    EXPECT_EQ(out, c.lower) << std::hex << int(c.c);
    ASSERT_EQ(cc->ToUpperChar(c.c, &out), STATUS_OK);
    EXPECT_EQ(out, c.upper) << std::hex << int(c.c);
  }
}

TEST_F(CaseConversionTest, TextInPlaceLeavesSupplementaryCharactersAlone) {
  // U+10400 DESERET CAPITAL LONG I has a lower case outside the BMP; the
  // service works on units and leaves its surrogates untouched.
  std::u16string text = u"ISO-8859-1 \u0130\u0391\uFF21 \U00010400 Shift_JIS";
  ASSERT_EQ(cc->ToLower(text.data(), text.data(), static_cast<uint32_t>(text.size())), STATUS_OK);
  EXPECT_EQ(text, u"iso-8859-1 i\u03B1\uFF41 \U00010400 shift_jis");
  std::u16string upper(text.size(), u'\0');
  ASSERT_EQ(cc->ToUpper(text.data(), upper.data(), static_cast<uint32_t>(text.size())), STATUS_OK);
  EXPECT_EQ(upper, u"ISO-8859-1 I\u0391\uFF21 \U00010400 SHIFT_JIS");
  EXPECT_EQ(cc->ToLower(nullptr, nullptr, 0), STATUS_OK);
  EXPECT_EQ(cc->ToLower(nullptr, text.data(), 1), STATUS_NULL_POINTER);
}

TEST_F(CaseConversionTest, CaseInsensitiveCompare) {
  struct Case {
    std::u16string a, b;
    int32_t expected;
  };
  const Case cases[] = {
      {u"UTF-8", u"utf-8", 0},
      {u"\u0391\u0392", u"\u03B1\u03B2", 0},
      {u"a", u"B", -1},  // after lowering: a < b
      {u"Z", u"a", 1},
      {u"\uFF21", u"\uFF41", 0},
  };
  for (const Case& c : cases) {
    int32_t r = 99;
    ASSERT_EQ(cc->CaseInsensitiveCompare(c.a.data(), c.b.data(), static_cast<uint32_t>(c.a.size()), &r), STATUS_OK);
    EXPECT_EQ(r, c.expected);
  }
}

}  // namespace

#ifdef KELVO_HAVE_ICU
#include <unicode/uchar.h>
#include <unicode/uversion.h>

namespace {

TEST_F(CaseConversionTest, AgreesWithICUOnEveryBMPUnit) {
  // ICU's simple case mappings, minus the few whose result lies outside the
  // BMP (those units stay as they are here). Skipped when ICU carries
  // another Unicode version than the table.
  UVersionInfo v;
  u_getUnicodeVersion(v);
  if (v[0] != 15 || v[1] != 0) GTEST_SKIP() << "ICU has another Unicode version";
  int differences = 0;
  for (uint32_t c = 0; c < 0x10000; ++c) {
    UChar32 icuLower = u_tolower(static_cast<UChar32>(c));
    UChar32 icuUpper = u_toupper(static_cast<UChar32>(c));
    Unichar expectLower = icuLower <= 0xFFFF ? static_cast<Unichar>(icuLower) : static_cast<Unichar>(c);
    Unichar expectUpper = icuUpper <= 0xFFFF ? static_cast<Unichar>(icuUpper) : static_cast<Unichar>(c);
    Unichar lower = 0, upper = 0;
    cc->ToLowerChar(static_cast<Unichar>(c), &lower);
    cc->ToUpperChar(static_cast<Unichar>(c), &upper);
    if (lower != expectLower || upper != expectUpper) {
      if (++differences < 10) ADD_FAILURE() << std::hex << "U+" << c << " lower " << int(lower) << " upper " << int(upper);
    }
  }
  EXPECT_EQ(differences, 0);
}

}  // namespace
#endif
