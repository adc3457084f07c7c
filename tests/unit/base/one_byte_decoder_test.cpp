// OneByteDecoder over the toy Latin table, through the real decode helper:
// the fast table built on first use, its counts, and what happens when the
// helper or the build is not available.
#include <gtest/gtest.h>

#include <string>

#include "converters/base/one_byte_decoder.h"
#include "host/qv_ptr.h"
#include "tests/unit/support/chunking_driver.h"
#include "tests/unit/support/helper_components.h"
#include "tests/unit/support/tables.h"

namespace kelvo::test {
namespace {

// Fixture for a decoder that turns each byte into one unit. The helper is fetched and the fast
// table built during Convert, not in the constructor, so a test can create the decoder first and
// swap the helper factory afterwards. A decoder reused within a test runs on the table it has
// already built.
class OneByteDecoderTest : public testing::Test {
 protected:
  void SetUp() override { EnsureHelpersRegistered(); }
  QvPtr<UnicodeDecoder> NewDecoder() {
    return QvPtr<UnicodeDecoder>(new OneByteDecoder(&kOneByteShift, ToyLatinDecoding()));
  }
};

TEST_F(OneByteDecoderTest, EveryByteValueDecodesAsTheTableSays) {
  QvPtr<UnicodeDecoder> dec = NewDecoder();
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  DecodeRun run = DecodeWhole(*dec, all);
  ASSERT_EQ(run.failure, STATUS_OK);
  // One unit per byte makes the index into the text equal to the byte value. The loop below relies
  // on that, so a text of another size has to stop the test here.
  ASSERT_EQ(run.text.size(), 256u);
  for (int b = 0; b < 256; ++b) {
    uint16_t mapped;
    // A control byte without a mapping stands for itself; any other byte
    // without one is U+FFFD.
    Unichar want = LookupCodeInItems(ToyLatinDecoding()->words, static_cast<uint16_t>(b), &mapped) ? mapped
                   : b < 0x20                                                                        ? b
                                                                                                     : 0xFFFD;
    EXPECT_EQ(run.text[static_cast<size_t>(b)], want) << "byte " << b;
  }
  // The telling rows, spelled out.
  EXPECT_EQ(run.text[0x41], u'A');
  EXPECT_EQ(run.text[0x0A], 0x000A);
  // 0x7F is a control code too, but the stand-for-itself rule ends at 0x1F, so it gets U+FFFD.
  EXPECT_EQ(run.text[0x7F], 0xFFFD);
  EXPECT_EQ(run.text[0x9F], 0xFFFD);
  EXPECT_EQ(run.text[0xA1], 0x0104);
  EXPECT_EQ(run.text[0xA2], 0xFFFD) << "hole in the map array";
  EXPECT_EQ(run.text[0xC0], 0x0393);
}

TEST_F(OneByteDecoderTest, CountsFollowTheSmallerOfInputAndRoom) {
  QvPtr<UnicodeDecoder> dec = NewDecoder();
  struct Case {
    int32_t srcLength, destLength;
    Result status;
    int32_t n;
  };
  // The status tells whether input is left, not whether the room is full: 5 bytes into 3 units
  // leave 2 bytes and ask for more output, while 0 bytes into 0 units are STATUS_OK.
  for (const Case& c : {Case{5, 3, STATUS_MORE_OUTPUT, 3}, Case{3, 5, STATUS_OK, 3}, Case{0, 4, STATUS_OK, 0},
                        Case{4, 0, STATUS_MORE_OUTPUT, 0}, Case{0, 0, STATUS_OK, 0}}) {
    const char src[] = "ABCDE";
    Unichar dest[8];
    int32_t sl = c.srcLength, dl = c.destLength;
    EXPECT_EQ(dec->Convert(src, &sl, dest, &dl), c.status) << c.srcLength << "/" << c.destLength;
    EXPECT_EQ(sl, c.n);
    EXPECT_EQ(dl, c.n);
  }
}

TEST_F(OneByteDecoderTest, AnyPiecesAndRoomGiveTheSameText) {
  QvPtr<UnicodeDecoder> dec = NewDecoder();
  const std::string bytes = "A\xA1\x0A\xC0\x7F\xFF z\xA3";
  DecodeRun whole = DecodeWhole(*dec, bytes);
  for (size_t piece = 1; piece <= bytes.size(); ++piece)
    for (int32_t room = 1; room <= 10; ++room)
      ASSERT_EQ(DecodeInPieces(*dec, bytes, piece, room), whole) << piece << "/" << room;
}

TEST_F(OneByteDecoderTest, MaxLengthIsExact) {
  QvPtr<UnicodeDecoder> dec = NewDecoder();
  int32_t n = -1;
  // The length alone decides, so a null source will do. 7 bytes give exactly 7 units, hence
  // STATUS_EXACT_LENGTH and not just an upper bound.
  EXPECT_EQ(dec->GetMaxLength(nullptr, 7, &n), STATUS_EXACT_LENGTH);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(dec->Reset(), STATUS_OK);
}

TEST_F(OneByteDecoderTest, MissingHelperIsReportedOnEveryCallUntilItCanBeCreated) {
  QvPtr<UnicodeDecoder> dec = NewDecoder();
  {
    // With a null factory the helper cannot be created until this block ends. The decoder must not
    // remember the failure: the second pass reports it afresh, and the decode after the block
    // succeeds on the same object.
    ScopedHelperFactory none(TABLE_DECODE_HELPER_CID, nullptr);
    for (int i = 0; i < 2; ++i) {
      Unichar dest[4] = {};
      int32_t sl = 3, dl = 4;
      EXPECT_EQ(dec->Convert("ABC", &sl, dest, &dl), STATUS_DEC_HELPER_UNAVAILABLE);
      EXPECT_EQ(sl, 0) << "nothing was converted";
      EXPECT_EQ(dl, 0);
    }
  }
  EXPECT_EQ(DecodeWhole(*dec, "ABC").text, u"ABC");
}

TEST_F(OneByteDecoderTest, FailedTableBuildIsRetriedAndNeverDecodedThrough) {
  // Declared before the scoped swap that points at it, so it is destroyed only after the swap has
  // been undone.
  ProcFactory counting(CountingDecodeHelper::Create);
  ScopedHelperFactory swap(TABLE_DECODE_HELPER_CID, &counting);
  CountingDecodeHelper::ResetCounts();
  CountingDecodeHelper::failBuilds = 2;

  QvPtr<UnicodeDecoder> dec = NewDecoder();
  for (int i = 0; i < 2; ++i) {
    Unichar dest[4] = {};
    int32_t sl = 2, dl = 4;
    EXPECT_EQ(dec->Convert("A\xA1", &sl, dest, &dl), STATUS_OUT_OF_MEMORY);
    EXPECT_EQ(sl, 0);
    EXPECT_EQ(dl, 0);
  }
  EXPECT_EQ(CountingDecodeHelper::fastDecodeCalls, 0) << "decoded through a table that was never built";
  EXPECT_EQ(DecodeWhole(*dec, "A\xA1").text, u"A\u0104");
  EXPECT_EQ(DecodeWhole(*dec, "\xC0").text, u"\u0393");
  // Two failed builds and the one that worked make 3; decoding 0xC0 afterwards adds none.
  EXPECT_EQ(CountingDecodeHelper::buildCalls, 3) << "built once it succeeded, then kept";
  EXPECT_EQ(CountingDecodeHelper::instances, 1) << "one helper for the decoder's lifetime";
}

}  // namespace
}  // namespace kelvo::test
