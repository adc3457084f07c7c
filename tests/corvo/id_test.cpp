/*
 * Checks the text parser and the equality of QvID against fixed inputs. QvParseID fills an ID at
 * run time and reports success as a bool, while QvMakeID is also used in a static_assert and so
 * has to stay usable in constant expressions. The tests share no state.
 */
#include <gtest/gtest.h>

#include "host/qv_id.h"

namespace {

TEST(QvID, ParsesTheBraceFormWithOrWithoutBraces) {
  constexpr QvID expected = {0x3c1c0163, 0x9bd0, 0x11d3, {0x9d, 0x09, 0x00, 0x50, 0x04, 0x00, 0x07, 0xb2}};
  for (const char* text : {"{3c1c0163-9bd0-11d3-9d09-0050040007b2}", "3c1c0163-9bd0-11d3-9d09-0050040007b2",
                           "{3C1C0163-9BD0-11D3-9D09-0050040007B2}"}) {
    QvID id{};
    ASSERT_TRUE(QvParseID(text, id)) << text;
    EXPECT_EQ(id, expected) << text;
  }
  // The fourth group, c000, supplies the first two bytes of m3 in text order, so m3[0] is 0xc0.
  static_assert(QvMakeID("{00000000-0000-0000-c000-000000000046}").m3[0] == 0xc0);
}

TEST(QvID, RefusesMalformedTextAndLeavesTheOutputAlone) {
  const char* bad[] = {
      "",
      "{}",
      "{3c1c0163-9bd0-11d3-9d09-0050040007b2",    // missing brace
      "3c1c0163-9bd0-11d3-9d09-0050040007b2}",    // missing brace
      "(3c1c0163-9bd0-11d3-9d09-0050040007b2)",   // wrong brackets
      "{3c1c0163-9bd0-11d3-9d09-0050040007b}",    // one digit short
      "{3c1c0163-9bd0-11d3-9d09-0050040007b22}",  // one digit long
      "{3c1c01639bd0-11d3-9d09-0050040007b2-}",   // dash misplaced
      "{3c1c0163-9bd0-11d3-9d09-0050040007g2}",   // not hex
      "{3c1c0163-9bd0-11d3-9d09-00500400 7b2}",   // space
      "{+c1c0163-9bd0-11d3-9d09-0050040007b2}",   // sign
  };
  const QvID sentinel = {0xdeadbeef, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  for (const char* text : bad) {
    // Starting again from the sentinel shows up a parser that stores leading fields before it
    // reaches the bad character.
    QvID id = sentinel;
    EXPECT_FALSE(QvParseID(text, id)) << text;
    EXPECT_EQ(id, sentinel) << text;
  }
}

TEST(QvID, EqualityLooksAtEveryByte) {
  const QvID a = QvMakeID("{00000000-0000-0000-0000-000000000000}");
  for (int i = 0; i < 16; ++i) {
    QvID b = a;
    // Only one byte differs per round; at i = 15 it is the last byte of m3.
    reinterpret_cast<unsigned char*>(&b)[i] = 1;
    EXPECT_NE(a, b) << "byte " << i;
  }
}

}  // namespace
