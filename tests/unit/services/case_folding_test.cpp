// Case folding with the host's case service, without it, and across the
// shutdown notice that makes the module drop it.
#include <gtest/gtest.h>

#include "services/case_folding.h"
#include "unit/services/services_fixture.h"

namespace kelvo_services_test {
using namespace kelvo;
namespace {

using kelvo::CompareCharIgnoringCase;
using kelvo::CompareIgnoringCase;
using kelvo::LowerCaseInPlace;

qvString Lowered(qvString text) {
  LowerCaseInPlace(text);
  return text;
}

TEST(CaseFolding, WithTheCaseServiceFoldsBeyondAscii) {
  EXPECT_EQ(Lowered(u"ISO-8859-1"), u"iso-8859-1");
  EXPECT_EQ(Lowered(u"\u00C9\u0391\u0416"), u"\u00E9\u03B1\u0436");  // É Α Ж
  EXPECT_EQ(Lowered(u""), u"");
  EXPECT_EQ(CompareIgnoringCase(u"Shift_JIS", u"SHIFT_jis", 9), 0);
  EXPECT_NE(CompareIgnoringCase(u"UTF-8", u"UTF-7", 5), 0);
  EXPECT_EQ(CompareIgnoringCase(u"\u0391", u"\u03B1", 1), 0);
}

TEST(CaseFolding, WithoutTheCaseServiceKeysStayAsGiven) {
  CaseServiceWithdrawn withdrawn;
  EXPECT_FALSE(kelvo::HoldsCaseService());
  EXPECT_EQ(Lowered(u"ISO-8859-1"), u"ISO-8859-1");
  // The host default comparison: case counts.
  EXPECT_NE(CompareIgnoringCase(u"UTF-8", u"utf-8", 5), 0);
  EXPECT_EQ(CompareIgnoringCase(u"UTF-8", u"UTF-8", 5), 0);
  EXPECT_FALSE(kelvo::HoldsCaseService());
}

// One unit at a time: the C library's lowering below 0x100 stands in for
// the service, so ASCII letters still compare alike.
TEST(CaseFolding, CompareCharWithAndWithoutTheService) {
  struct Case {
    Unichar a, b;
    int32_t withService, without;
  };
  const Case cases[] = {
      {u'A', u'a', 0, 0},
      {u'a', u'a', 0, 0},
      {u'a', u'b', -1, -1},
      {u'b', u'A', 1, 1},
      {u'-', u'_', -1, -1},
      {u'\u0391', u'\u03B1', 0, -1},  // Greek capital and small alpha
      {u'\uFFFF', u'a', 1, 1},        // unsigned 16-bit order
  };
  for (const Case& c : cases) EXPECT_EQ(CompareCharIgnoringCase(c.a, c.b), c.withService) << int(c.a);
  CaseServiceWithdrawn withdrawn;
  for (const Case& c : cases) EXPECT_EQ(CompareCharIgnoringCase(c.a, c.b), c.without) << int(c.a);
}

TEST(CaseFolding, ShutdownNoticeDropsTheServiceAndTheNextCallTakesItAgain) {
  EXPECT_EQ(Lowered(u"A"), u"a");
  EXPECT_TRUE(kelvo::HoldsCaseService());
  AnnounceShutdown();
  EXPECT_FALSE(kelvo::HoldsCaseService());
  EXPECT_EQ(Lowered(u"B"), u"b");
  EXPECT_TRUE(kelvo::HoldsCaseService());
  // Another notice finds the releaser that the second call registered.
  AnnounceShutdown();
  EXPECT_FALSE(kelvo::HoldsCaseService());
  EXPECT_EQ(Lowered(u"C"), u"c");
}

TEST(CaseFolding, ComparatorOrdersNamesIgnoringCase) {
  kelvo::IgnoreCaseComparator comparator;
  EXPECT_EQ(QV_CompareStrings(u"windows-1252", u"Windows-1252", comparator), 0);
  EXPECT_LT(QV_CompareStrings(u"utf-8", u"UTF-8X", comparator), 0);
  EXPECT_EQ(comparator.CompareChar(u'Z', u'z'), 0);
}

}  // namespace
}  // namespace kelvo_services_test
