// TableDecoder and MultiTableDecoder through the real decode helper: split
// sequences held between calls, unmapped and rejected bytes, any chunking
// and any room, and a helper that cannot be created.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "converters/base/multi_table_decoder.h"
#include "converters/base/table_decoder.h"
#include "host/qv_ptr.h"
#include "tests/unit/support/chunking_driver.h"
#include "tests/unit/support/helper_components.h"
#include "tests/unit/support/tables.h"

namespace kelvo::test {
namespace {

// Fixture for decoders that keep an incomplete sequence between calls. The two factories are
// static so that tests can loop over them as function pointers and compare them; each call gives a
// new decoder with nothing held.
class TableDecoderTest : public testing::Test {
 protected:
  void SetUp() override { EnsureHelpersRegistered(); }
  static QvPtr<UnicodeDecoder> Diacritic() {
    return QvPtr<UnicodeDecoder>(new TableDecoder(&kT61Table, DiacriticDecoding(), 1));
  }
  static QvPtr<UnicodeDecoder> DoubleByte() {
    const DoubleByteDecoderTables& t = DoubleByteDecoder();
    return QvPtr<UnicodeDecoder>(new MultiTableDecoder(2, t.ranges, t.shifts, t.maps, 1));
  }
  struct Call {
    Result status;
    int32_t srcLength, destLength;
    std::u16string text;
  };
  // Makes exactly one Convert call and returns its status and both counts. On failure the text is
  // emptied whatever destLength says, so a test of a failed call has to check the counts.
  // STATUS_MORE_INPUT and STATUS_MORE_OUTPUT are not failures and keep their text.
  static Call Convert(UnicodeDecoder* dec, std::string_view bytes, int32_t room) {
    std::u16string out(static_cast<size_t>(room) + kGuard, kGuardUnit);
    int32_t sl = static_cast<int32_t>(bytes.size()), dl = room;
    Result r = dec->Convert(bytes.data(), &sl, out.data(), &dl);
    // The guard units lie past the room given in dl, so a decoder that writes one unit too many is
    // caught here, on failed calls as well.
    for (size_t g = static_cast<size_t>(room); g < out.size(); ++g) EXPECT_EQ(out[g], kGuardUnit);
    out.resize(static_cast<size_t>(QV_FAILED(r) ? 0 : dl));
    return {r, sl, dl, out};
  }
};

TEST_F(TableDecoderTest, DiacriticAtTheEndIsHeldUntilItsLetterArrives) {
  QvPtr<UnicodeDecoder> dec = Diacritic();
  Call first = Convert(dec.get(), "a\xC2", 8);
  EXPECT_EQ(first.status, STATUS_MORE_INPUT);
  // The held 0xC2 counts as consumed although it has written nothing, so the caller goes on with
  // the next byte and must not give it again.
  EXPECT_EQ(first.srcLength, 2);
  EXPECT_EQ(first.text, u"a");
  Call second = Convert(dec.get(), "\x61", 8);
  EXPECT_EQ(second.status, STATUS_OK);
  EXPECT_EQ(second.srcLength, 1);
  EXPECT_EQ(second.text, u"\u00E1");
}

TEST_F(TableDecoderTest, SequencesAndUnmappedCodes) {
  struct Case {
    const char* bytes;
    std::u16string text;
  };
  // 0xC2 and 0xC3 combine with the letter after them, and 0xC3 with a space gives the bare accent.
  // 0xC4 0x41 is unmapped as a pair and gives one U+FFFD, while 0xD5 0x80 gives one for each byte.
  for (const Case& c : {Case{"\xC2\x61\xC3\x41", u"\u00E1\u00C2"}, Case{"\xC3\x20", u"^"},
                        // Unmapped: a code below 0x20 stands for itself, others are U+FFFD.
                        Case{"\xC4\x41", u"\uFFFD"}, Case{"\xD5\x80", u"\uFFFD\uFFFD"}, Case{"\x0A", u"\n"}}) {
    QvPtr<UnicodeDecoder> dec = Diacritic();
    EXPECT_EQ(DecodeWhole(*dec, c.bytes).text, c.text) << c.bytes;
  }
}

TEST_F(TableDecoderTest, HeldBytesWithNoRoomOrNoInputTakeNothing) {
  QvPtr<UnicodeDecoder> dec = Diacritic();
  Convert(dec.get(), "\xC2", 4);
  // Finishing the held sequence needs room for one unit. Without it the letter is not taken, and
  // 0xC2 has to survive both this call and the empty one below for the last line to give U+00E1.
  Call noRoom = Convert(dec.get(), "\x61", 0);
  EXPECT_EQ(noRoom.status, STATUS_MORE_OUTPUT);
  EXPECT_EQ(noRoom.srcLength, 0);
  EXPECT_EQ(noRoom.destLength, 0);
  Call noInput = Convert(dec.get(), "", 4);
  EXPECT_EQ(noInput.status, STATUS_MORE_INPUT);
  EXPECT_EQ(noInput.srcLength, 0);
  EXPECT_EQ(noInput.destLength, 0);
  EXPECT_EQ(Convert(dec.get(), "\x61", 4).text, u"\u00E1");
}

TEST_F(TableDecoderTest, ResetDropsHeldBytes) {
  QvPtr<UnicodeDecoder> dec = Diacritic();
  Convert(dec.get(), "\xC2", 4);
  EXPECT_EQ(dec->Reset(), STATUS_OK);
  // Were 0xC2 still held, this would give U+00E1.
  EXPECT_EQ(Convert(dec.get(), "\x61", 4).text, u"a");
}

TEST_F(TableDecoderTest, RejectedByteIsHeldWithUpToSixteenBytesBehindIt) {
  // The scanner accepts 0x00-0x7F only, so 0x80 stops the helper with
  // STATUS_MORE_INPUT and the base holds the tail if it can.
  auto dec = [] { return QvPtr<UnicodeDecoder>(new TableDecoder(&kSevenBitOnlyShift, AsciiIdentity(), 1)); };
  QvPtr<UnicodeDecoder> fits = dec();
  Call held = Convert(fits.get(), "ab\x80" + std::string(15, 'x'), 32);
  EXPECT_EQ(held.status, STATUS_MORE_INPUT);
  // Two converted bytes plus a held tail of 16, the rejected byte included: 2 + 1 + 15 = 18. One
  // more x makes a tail of 17, which no longer fits, and the call fails.
  EXPECT_EQ(held.srcLength, 18);
  EXPECT_EQ(held.text, u"ab");

  QvPtr<UnicodeDecoder> tooLong = dec();
  Call failed = Convert(tooLong.get(), "ab\x80" + std::string(16, 'x'), 32);
  EXPECT_EQ(failed.status, STATUS_UNEXPECTED);
  EXPECT_EQ(failed.srcLength, 2) << "the rejected byte and what follows stay unconsumed";
}

TEST_F(TableDecoderTest, MaxLengthIsTheFactorTimesTheBytes) {
  int32_t n = -1;
  QvPtr<UnicodeDecoder> one = Diacritic();
  // The last constructor argument is the factor. The status is STATUS_OK and not
  // STATUS_EXACT_LENGTH because a two-byte sequence can give a single unit, so the result is an
  // upper bound.
  EXPECT_EQ(one->GetMaxLength(nullptr, 10, &n), STATUS_OK);
  EXPECT_EQ(n, 10);
  const DoubleByteDecoderTables& t = DoubleByteDecoder();
  QvPtr<UnicodeDecoder> two(new MultiTableDecoder(2, t.ranges, t.shifts, t.maps, 2));
  EXPECT_EQ(two->GetMaxLength(nullptr, 10, &n), STATUS_OK);
  EXPECT_EQ(n, 20);
}

TEST_F(TableDecoderTest, MultiTableSequencesAndUnmappedBytes) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string text;
  };
  for (const Case& c : {
           // Some literals below are split before the letter A because a hex escape takes in every
           // hex digit that follows: joined, \x80 and A would be read as one escape.
           Case{"ascii", "Az", u"Az"},
           Case{"first pair range", "\x81\x40\x81\x7E", u"\u4E00\u4E3E"},
           Case{"single item", "\xA4\x40", u"\u5000"},
           Case{"byte outside every range", "\x80" "A", u"\uFFFD" "A"},
           Case{"no-break space no table maps", "\xA0" "A", u"\u00A0" "A"},
           // An unmapped pair with a trail below 0x80 gives U+FFFD for the
           // lead alone; the trail is read again as a character of its own.
           Case{"unmapped pair, ASCII trail", "\x82\x41", u"\uFFFD" "A"},
           Case{"unmapped pair, high trail", "\x82\x81" "A", u"\uFFFD" "A"},
       }) {
    QvPtr<UnicodeDecoder> dec = DoubleByte();
    EXPECT_EQ(DecodeWhole(*dec, c.bytes).text, c.text) << c.name;
  }
}

TEST_F(TableDecoderTest, MultiTableLeadAtTheEndIsHeld) {
  QvPtr<UnicodeDecoder> dec = DoubleByte();
  Call first = Convert(dec.get(), "A\x81", 8);
  EXPECT_EQ(first.status, STATUS_MORE_INPUT);
  EXPECT_EQ(first.srcLength, 2);
  EXPECT_EQ(first.text, u"A");
  // The held lead, its trail, "B" and "C" with room for 2: the held
  // character and "B" come out, "C" is left.
  Call second = Convert(dec.get(), "\x40" "BC", 2);
  EXPECT_EQ(second.status, STATUS_MORE_OUTPUT);
  // 0x81 was already counted by the first call, so these 2 are 0x40 and B.
  EXPECT_EQ(second.srcLength, 2);
  EXPECT_EQ(second.text, u"\u4E00" "B");
  EXPECT_EQ(Convert(dec.get(), "C", 2).text, u"C");
}

TEST_F(TableDecoderTest, AnyPiecesAndAnyRoomGiveTheSameText) {
  // Leads, trails, plain characters and unmapped bytes for both decoders, so a random text can
  // break off a pair or end on a lone lead.
  const std::string alphabet[] = {"A", "\x0A", "\xC2", "\x61", "\xC3", "\x20", "\xD5", "\x81", "\x40", "\xA4",
                                  "\xA0", "\x80", "\x82", "\x7E"};
  std::mt19937 rng(7);
  for (int t = 0; t < 120; ++t) {
    std::string bytes;
    size_t len = 1 + rng() % 10;
    for (size_t i = 0; i < len; ++i) bytes += alphabet[rng() % std::size(alphabet)];
    for (auto make : {Diacritic, DoubleByte}) {
      QvPtr<UnicodeDecoder> ref = make();
      DecodeRun whole = DecodeWhole(*ref, bytes);
      for (size_t piece = 1; piece <= bytes.size(); ++piece) {
        for (int32_t room : {1, 2, 3, 5, 16}) {
          // A new decoder for each run: a text may end in a lead, and a byte left held would join
          // the start of the next run.
          QvPtr<UnicodeDecoder> dec = make();
          ASSERT_EQ(DecodeInPieces(*dec, bytes, piece, room), whole)
              << "text #" << t << " piece " << piece << " room " << room;
        }
      }
    }
  }
}

TEST_F(TableDecoderTest, MissingHelperIsReportedUntilItCanBeCreatedAndTakesNothing) {
  for (auto make : {Diacritic, DoubleByte}) {
    QvPtr<UnicodeDecoder> dec = make();
    // Each text ends in a lead byte of its own decoder, which gives the failing calls something
    // they could wrongly hold.
    const std::string bytes = make == Diacritic ? "x\xC2" : "x\x81";
    {
      ScopedHelperFactory none(TABLE_DECODE_HELPER_CID, nullptr);
      for (int i = 0; i < 2; ++i) {
        Call c = Convert(dec.get(), bytes, 4);
        EXPECT_EQ(c.status, STATUS_DEC_HELPER_UNAVAILABLE);
        // Nothing consumed, nothing written, nothing held.
        EXPECT_EQ(c.srcLength, 0);
        EXPECT_EQ(c.destLength, 0);
      }
    }
    // The caller gives the same bytes again once the helper is back.
    Call again = Convert(dec.get(), bytes, 4);
    EXPECT_EQ(again.status, STATUS_MORE_INPUT);
    EXPECT_EQ(again.srcLength, 2);
    EXPECT_EQ(again.text, u"x");
    // The trail completes the lead taken by the call above, which shows that the failed calls left
    // no second lead behind.
    EXPECT_EQ(Convert(dec.get(), make == Diacritic ? "\x61" : "\x40", 4).text,
              make == Diacritic ? u"\u00E1" : u"\u4E00");
  }
}

}  // namespace
}  // namespace kelvo::test
