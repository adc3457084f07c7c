/*
 * Checks the conversions between UTF-8, UTF-16 and single-byte text, the newly allocated copies,
 * and string comparison. The tables pin down that malformed input is replaced rather than refused,
 * and that a conversion overwrites its output instead of appending. The copies are null-terminated
 * blocks that the caller gives back to qvMemory::Free.
 */
#include <gtest/gtest.h>

#include "host/qv_memory.h"
#include "host/qv_strings.h"

namespace {

TEST(QvStrings, UTF8ToUTF16) {
  struct Case {
    std::string in;
    std::u16string out;
  };
  // E2 82 is a valid start of a three-byte sequence, so both bytes together give one U+FFFD and
  // the A after them is kept. In E0 80 AF the 80 may not follow E0, so each byte is replaced on
  // its own. The last case is built with explicit lengths, since its null would otherwise end the
  // string.
  const Case cases[] = {
      {"", u""},
      {"abc", u"abc"},
      {"\xC3\xA9", u"\u00E9"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      // Each maximal ill-formed subsequence is one U+FFFD.
      {"\x80", u"\uFFFD"},
      {"\xC3", u"\uFFFD"},
      {"\xC3" "A", u"\uFFFDA"},
      {"\xE2\x82" "A", u"\uFFFDA"},
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                  // overlong
      {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},        // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},        // surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"\xF0\x9F\x98", u"\uFFFD"},
      {"\xFF\xFE", u"\uFFFD\uFFFD"},
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const Case& c : cases) {
    qvString out = u"junk";
    QV_CopyUTF8toUTF16(c.in, out);
    EXPECT_EQ(out, c.out) << testing::PrintToString(c.in);
  }
}

TEST(QvStrings, UTF16ToUTF8) {
  struct Case {
    std::u16string in;
    std::string out;
  };
  // Some literals are split because a hex escape takes in every hex digit after it, and A is one.
  // Surrogates in the wrong order do not pair, so they give two replacements.
  const Case cases[] = {
      {u"", ""},
      {u"A\u00E9\u20AC", "A\xC3\xA9\xE2\x82\xAC"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {u"\xD83D", "\xEF\xBF\xBD"},         // lone high surrogate
      {u"\xDE00" "A", "\xEF\xBF\xBD" "A"},  // lone low surrogate
      {u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    qvCString out = "junk";
    QV_CopyUTF16toUTF8(c.in, out);
    EXPECT_EQ(out, c.out);
  }
}

TEST(QvStrings, EveryBMPUnitRoundTripsThroughUTF8ExceptSurrogates) {
  std::u16string all;
  // Starts at 0, so an embedded null has to survive both directions and the conversions must go by
  // length.
  for (char32_t c = 0; c < 0x10000; ++c)
    if (c < 0xD800 || c > 0xDFFF) all += static_cast<char16_t>(c);
  all += u"\U00010000\U0010FFFF";
  qvCString utf8;
  QV_CopyUTF16toUTF8(all, utf8);
  qvString back;
  QV_CopyUTF8toUTF16(utf8, back);
  EXPECT_EQ(back, all);
}

TEST(QvStrings, NarrowingAndWidening) {
  qvCString narrow;
  // Cutting U+0131 to its low byte would give 0x31, the digit 1, and so a plausible but wrong
  // charset name.
  QV_LossyCopyUTF16toASCII(u"ISO-8859-\u0131\u00E9x", narrow);
  EXPECT_EQ(narrow, "ISO-8859-??x") << "no unit may turn into a different ASCII character";
  qvString wide;
  QV_CopyASCIItoUTF16("a\xE9", wide);
  EXPECT_EQ(wide, u"a\u00E9");
  EXPECT_TRUE(QV_IsASCII(std::string_view("abc\x7F")));
  EXPECT_FALSE(QV_IsASCII(std::string_view("ab\x80")));
  EXPECT_TRUE(QV_IsASCII(std::u16string_view(u"abc")));
  EXPECT_FALSE(QV_IsASCII(std::u16string_view(u"ab\u0100")));
}

TEST(QvStrings, NewCopiesAreTerminatedAndFreeable) {
  Unichar* u = QV_ToNewUnicode(std::u16string_view(u"h\u00E9"));
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(std::u16string(u), u"h\u00E9");
  EXPECT_EQ(QV_StringLength(u), 2u);
  qvMemory::Free(u);
  u = QV_ToNewUnicode(std::string_view("h\xE9"));
  EXPECT_EQ(std::u16string(u), u"h\u00E9");
  qvMemory::Free(u);
  char* c = QV_ToNewUTF8String(u"\u20AC");
  EXPECT_STREQ(c, "\xE2\x82\xAC");
  qvMemory::Free(c);
  c = QV_ToNewCString("");
  EXPECT_STREQ(c, "");
  qvMemory::Free(c);
  EXPECT_EQ(QV_StringLength(nullptr), 0u);
}

TEST(QvStrings, Comparisons) {
  struct Case {
    std::string a, b;
    int exact, ignoring;
  };
  // Results are exactly -1, 0 or 1. "abc" sorts after "ABC" because a is 0x61 and A is 0x41. Byte
  // 0x80 sorts after 0x7F only when compared as unsigned; as a signed char it would be -128.
  const Case cases[] = {
      {"abc", "abc", 0, 0},       {"abc", "ABC", 1, 0},     {"ab", "abc", -1, -1},
      {"abd", "ABC", 1, 1},       {"\xE9", "\xC9", 1, 1},   // only A-Z fold
      {"a\x80", "a\x7F", 1, 1},   // unsigned
      {"", "", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QV_CompareStrings(c.a, c.b, false), c.exact) << c.a << " " << c.b;
    EXPECT_EQ(QV_CompareStrings(c.a, c.b, true), c.ignoring) << c.a << " " << c.b;
    qvString wa, wb;
    // Widening maps each byte to the unit of the same value, so the wide strings must give the
    // same results as the narrow ones.
    QV_CopyASCIItoUTF16(c.a, wa);
    QV_CopyASCIItoUTF16(c.b, wb);
    EXPECT_EQ(QV_CompareStrings(wa, wb, false), c.exact);
    EXPECT_EQ(QV_CompareStrings(wa, wb, true), c.ignoring);
    EXPECT_EQ(QV_CompareStrings(wa, wb, qvDefaultStringComparator()), c.exact);
  }
  // Taken as a signed 16-bit number, 0xFFFF would be -1 and sort before A.
  EXPECT_EQ(QV_CompareStrings(std::u16string_view(u"\uFFFF"), std::u16string_view(u"\u0041"), false), 1);
  qvDefaultStringComparator cmp;
  EXPECT_EQ(cmp.CompareChar(u'a', u'b'), -1);
  EXPECT_EQ(cmp.CompareChar(u'A', u'a'), -1);
  EXPECT_EQ(cmp.CompareChar(u'z', u'z'), 0);
}

}  // namespace
