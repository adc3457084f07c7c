// DestWriter: what Reserve grants and refuses, and that nothing lands past
// the destination it was given.
#include <gtest/gtest.h>

#include <string>

#include "converters/base/dest_writer.h"

namespace kelvo {
namespace {

constexpr char kCanary = '#';

// Writes `pieces` (each reserved as a whole, then put) into a destination
// of `room` bytes inside a larger canary-filled buffer; stops at the first
// refusal as a converter does. Returns what was written.
std::string WriteAll(int32_t room, std::initializer_list<std::string> pieces, int* refusedAt) {
  std::string buffer(room + 8, kCanary);
  ByteWriter out(buffer.data(), room);
  *refusedAt = -1;
  int i = 0;
  for (const std::string& piece : pieces) {
    if (!out.Reserve(static_cast<int32_t>(piece.size()))) {
      *refusedAt = i;
      break;
    }
    for (char c : piece) out.Put(c);
    ++i;
  }
  EXPECT_EQ(buffer.substr(room), std::string(8, kCanary)) << "written past the destination";
  return buffer.substr(0, out.Written());
}

TEST(DestWriter, ReserveGrantsWholePiecesOrNothing) {
  struct Case {
    int32_t room;
    std::string written;
    int refusedAt;  // -1: every piece fitted
  };
  // Pieces of 1, 2 and 3 bytes, as an escape, a pair and a base64 unit.
  for (const Case& c : {Case{0, "", 0}, Case{1, "a", 1}, Case{2, "a", 1}, Case{3, "abc", 2},
                        Case{5, "abc", 2}, Case{6, "abcdef", -1}, Case{9, "abcdef", -1}}) {
    SCOPED_TRACE(c.room);
    int refusedAt = 0;
    EXPECT_EQ(WriteAll(c.room, {"a", "bc", "def"}, &refusedAt), c.written);
    EXPECT_EQ(refusedAt, c.refusedAt);
  }
}

TEST(DestWriter, RefusalLeavesThePositionAndLaterSmallerReservesWork) {
  char16_t buffer[4] = {u'#', u'#', u'#', u'#'};
  UnicharWriter out(buffer, 3);
  ASSERT_TRUE(out.Reserve(2));
  out.Put(u'x');
  out.Put(u'y');
  EXPECT_FALSE(out.Reserve(2));
  EXPECT_EQ(out.Written(), 2);
  EXPECT_TRUE(out.Reserve(1)) << "a refusal does not close the writer";
  out.Put(u'z');
  EXPECT_FALSE(out.Reserve(1));
  EXPECT_TRUE(out.Reserve(0));
  EXPECT_EQ(out.Written(), 3);
  EXPECT_EQ(std::u16string(buffer, 4), u"xyz#");
}

TEST(DestWriter, NegativeLengthIsNoRoom) {
  char buffer[2] = {kCanary, kCanary};
  ByteWriter out(buffer, -5);
  EXPECT_FALSE(out.Reserve(1));
  EXPECT_EQ(out.Written(), 0);
  EXPECT_EQ(buffer[0], kCanary);
}

#ifdef KELVO_DEST_WRITER_CHECKED
// A Put the last Reserve did not cover stops the process, even where the
// destination would have room: a converter that forgot to reserve is caught
// by any test that reaches the path, not only by one with an exact fit.
TEST(DestWriterDeathTest, PutBeyondTheGrantStops) {
  char buffer[8];
  EXPECT_DEATH(
      {
        ByteWriter out(buffer, 8);
        if (out.Reserve(1)) {
          out.Put('a');
          out.Put('b');
        }
      },
      "");
  EXPECT_DEATH(
      {
        ByteWriter out(buffer, 8);
        out.Put('a');
      },
      "");
}
#endif

}  // namespace
}  // namespace kelvo
