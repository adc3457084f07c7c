// TableEncoder, MultiTableEncoder and NoAsciiTableEncoder through the real
// encode helper: mapped and unmapped characters, bytes held in the internal
// buffer, codes the writer cannot place, representable sets, and a helper
// that cannot be created.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "converters/base/multi_table_decoder.h"
#include "converters/base/multi_table_encoder.h"
#include "converters/base/no_ascii_table_encoder.h"
#include "converters/base/table_encoder.h"
#include "host/qv_ptr.h"
#include "tests/unit/support/chunking_driver.h"
#include "tests/unit/support/helper_components.h"
#include "tests/unit/support/tables.h"

namespace kelvo::test {
namespace {

// Runs the table encoders through small toy tables and the helper they look up by class id, and
// checks status, characters consumed and bytes written. The factory functions build a new encoder
// for each use, so state held by one never reaches another. Convert makes one raw call with a
// chosen room, while Set and Has read the bitmap that FillRepresentable fills. Tests of held bytes
// and small rooms use the chunking driver, which also finishes the stream. The last two tests swap
// the helper's factory, so they depend on an encoder creating its helper at first use.
class TableEncoderTest : public testing::Test {
 protected:
  // The encoders ask for their helper only when first used, so it has to be registered before a
  // test body runs.
  void SetUp() override { EnsureHelpersRegistered(); }

  // In all four factory functions the last constructor argument is the most bytes one character
  // can take, the factor GetMaxLength multiplies by.
  static QvPtr<UnicodeEncoder> ToyLatin() {
    return QvPtr<UnicodeEncoder>(new TableEncoder(&kOneByteShift, ToyLatinEncoding(), 1));
  }
  static QvPtr<UnicodeEncoder> Diacritic() {
    return QvPtr<UnicodeEncoder>(new TableEncoder(&kT61Table, DiacriticEncoding(), 2));
  }
  // Three pairs of shift and mapping table share one encoder. The limit is 8 because a composed
  // Hangul syllable such as U+AC02 is written as four two-byte codes.
  static QvPtr<UnicodeEncoder> Multi() {
    const MultiEncoderTables& t = MultiEncoder();
    return QvPtr<UnicodeEncoder>(new MultiTableEncoder(3, t.shifts, t.maps, 8));
  }
  static QvPtr<UnicodeEncoder> NoAscii() {
    return QvPtr<UnicodeEncoder>(new NoAsciiTableEncoder(&kTwoByteShift, WideAsciiEncoding(), 2));
  }

  // srcLength is the number of characters consumed, which on an error tells the caller where to
  // resume.
  struct Call {
    Result status;
    int32_t srcLength;
    std::string bytes;
  };
  // Makes a single call with exactly `room` bytes on offer. The buffer is kGuard bytes longer than
  // the encoder is told, so a write past the room lands in known filler.
  static Call Convert(UnicodeEncoder* enc, std::u16string_view text, int32_t room) {
    std::string out(static_cast<size_t>(room) + kGuard, static_cast<char>(kGuardByte));
    int32_t sl = static_cast<int32_t>(text.size()), dl = room;
    Result r = enc->Convert(text.data(), &sl, out.data(), &dl);
    for (size_t g = static_cast<size_t>(room); g < out.size(); ++g)
      EXPECT_EQ(static_cast<unsigned char>(out[g]), kGuardByte);
    // Cut to the reported length, so filler the encoder did not claim never enters a comparison.
    out.resize(static_cast<size_t>(dl));
    return {r, sl, out};
  }
  // `preset` fills each word beforehand, which lets a test tell bits that were set, cleared or
  // left alone.
  static std::vector<uint32_t> Set(CharRepresentable* rep, Result* status, uint32_t preset = 0) {
    std::vector<uint32_t> set(kRepresentableSetWords, preset);
    *status = rep->FillRepresentable(set.data());
    return set;
  }
  // One bit per character, 32 to a word: U+0041 is word 2, bit 1.
  static bool Has(const std::vector<uint32_t>& set, Unichar c) { return (set[c >> 5] >> (c & 31)) & 1u; }
};

TEST_F(TableEncoderTest, CharactersTheTableMapsAndOneItDoesNot) {
  struct Case {
    const char* name;
    QvPtr<UnicodeEncoder> (*make)();
    std::u16string text;
    Result status;
    int32_t srcLength;
    std::string bytes;
  };
  // The no-ascii row gives its length explicitly because its first byte is zero, which would end a
  // plain literal.
  for (const Case& c : {
           Case{"one byte", ToyLatin, u"A\u0104\u0393", STATUS_OK, 3, "A\xA1\xC0"},
           Case{"unmapped stops after it", ToyLatin, u"A\u00E9B", STATUS_ENC_NO_MAPPING, 2, "A"},
           Case{"a control character the table lacks", ToyLatin, u"\n", STATUS_ENC_NO_MAPPING, 1, ""},
           Case{"diacritic pair", Diacritic, u"a\u00E1\u00C2", STATUS_OK, 3, "a\xC2\x61\xC3\x41"},
           Case{"multi: ascii and double byte", Multi, u"A\u4E00\u5000", STATUS_OK, 3, "A\x81\x40\xA4\x40"},
           Case{"multi: composed Hangul", Multi, u"\uAC02", STATUS_OK, 1, "\xA4\xD4\xA4\xA1\xA4\xBF\xA4\xA2"},
           Case{"multi: no pair maps it", Multi, u"A\u00E9", STATUS_ENC_NO_MAPPING, 2, "A"},
           Case{"no-ascii still writes ascii", NoAscii, u"A\u4E00", STATUS_OK, 2, std::string("\x00\x41\xA4\x40", 4)},
       }) {
    QvPtr<UnicodeEncoder> enc = c.make();
    // 16 bytes exceed the longest expected output, 8, so no row can stop for lack of room.
    Call got = Convert(enc.get(), c.text, 16);
    EXPECT_EQ(got.status, c.status) << c.name;
    EXPECT_EQ(got.srcLength, c.srcLength) << c.name;
    EXPECT_EQ(got.bytes, c.bytes) << c.name;
  }
}

TEST_F(TableEncoderTest, AfterTheUnmappedCharacterTheRestGoesOn) {
  QvPtr<UnicodeEncoder> enc = ToyLatin();
  const std::u16string text = u"A\u00E9B";
  Call first = Convert(enc.get(), text, 8);
  ASSERT_EQ(first.status, STATUS_ENC_NO_MAPPING);
  // srcLength is 2, so the second call starts at "B" on the same encoder, which must have kept
  // nothing from the failure.
  Call rest = Convert(enc.get(), std::u16string_view(text).substr(static_cast<size_t>(first.srcLength)), 8);
  EXPECT_EQ(rest.status, STATUS_OK);
  EXPECT_EQ(rest.bytes, "B");
}

TEST_F(TableEncoderTest, ReplacementIsEncodedInPlaceOfTheUnmapped) {
  QvPtr<UnicodeEncoder> enc = ToyLatin();
  ASSERT_EQ(enc->SetErrorBehavior(ON_ERROR_REPLACE, nullptr, u'?'), STATUS_OK);
  Call got = Convert(enc.get(), u"A\u00E9B", 8);
  EXPECT_EQ(got.status, STATUS_OK);
  EXPECT_EQ(got.srcLength, 3);
  EXPECT_EQ(got.bytes, "A?B");
}

// The composition takes 8 bytes and the room is 7. The character is reported as consumed, so the
// caller must not pass it again: the eighth byte waits in the encoder.
TEST_F(TableEncoderTest, CompositionLongerThanTheRoomIsHeld) {
  QvPtr<UnicodeEncoder> enc = Multi();
  Call got = Convert(enc.get(), u"\uAC02", 7);
  EXPECT_EQ(got.status, STATUS_ENC_MORE_OUTPUT);
  EXPECT_EQ(got.srcLength, 1);
  EXPECT_EQ(got.bytes, "\xA4\xD4\xA4\xA1\xA4\xBF\xA4");
  // With no text left, the only output that can appear is what the encoder still holds.
  EncodeRun rest = EncodeInPieces(*enc, u"", 1, 4);
  EXPECT_EQ(rest.bytes, "\xA2") << "Finish writes the last byte";
}

TEST_F(TableEncoderTest, CodeTheWriterCannotPlaceEndsAsUnrepresentable) {
  // U+005E maps to 0xC320, outside every cell the writer has: no room is
  // ever enough, and the encoder must neither loop nor grow without end.
  QvPtr<UnicodeEncoder> enc = Diacritic();
  Call signal = Convert(enc.get(), u"a^b", 16);
  EXPECT_EQ(signal.status, STATUS_ENC_NO_MAPPING);
  EXPECT_EQ(signal.srcLength, 2);
  EXPECT_EQ(signal.bytes, "a");

  ASSERT_EQ(enc->SetErrorBehavior(ON_ERROR_REPLACE, nullptr, u'?'), STATUS_OK);
  // A room of 1 is smaller than the two-byte code C2 61, so that code has to be split across
  // calls.
  for (int32_t room : {1, 2, 16}) {
    EXPECT_EQ(EncodeInPieces(*enc, u"a^b\u00E1", 1, room).bytes, "a?b\xC2\x61") << room;
    EXPECT_EQ(EncodeWhole(*enc, u"a^b\u00E1").bytes, "a?b\xC2\x61");
  }
}

TEST_F(TableEncoderTest, AnyPiecesAndAnyRoomGiveTheSameBytes) {
  // The mix has one-byte, two-byte and eight-byte characters and one that no table maps, U+00E9.
  const std::vector<Unichar> alphabet = {u'A', u'z', 0x4E00, 0x4E3E, 0x5000, 0xAC00, 0xAC02, 0xD7A3, 0x00E9};
  // A fixed seed, with plain remainders instead of a library distribution, gives the same texts on
  // every run and platform.
  std::mt19937 rng(11);
  for (int behavior : {ON_ERROR_SIGNAL, ON_ERROR_REPLACE}) {
    for (int t = 0; t < 60; ++t) {
      std::u16string text;
      size_t len = 1 + rng() % 8;
      for (size_t i = 0; i < len; ++i) text += alphabet[rng() % alphabet.size()];
      QvPtr<UnicodeEncoder> ref = Multi();
      // The replacement itself takes two bytes (81 40), so it too can be cut by a room of 1.
      ref->SetErrorBehavior(behavior, nullptr, 0x4E00);
      EncodeRun whole = EncodeWhole(*ref, text);
      for (size_t piece : {size_t{1}, size_t{2}, len}) {
        // Rooms 1 to 9 run from less than any two-byte code to one more than the longest
        // composition.
        for (int32_t room = 1; room <= 9; ++room) {
          QvPtr<UnicodeEncoder> enc = Multi();
          enc->SetErrorBehavior(behavior, nullptr, 0x4E00);
          ASSERT_EQ(EncodeInPieces(*enc, text, piece, room), whole)
              << "text #" << t << " piece " << piece << " room " << room;
        }
      }
    }
  }
}

TEST_F(TableEncoderTest, DoubleByteCharsetRoundTrips) {
  const DoubleByteDecoderTables& d = DoubleByteDecoder();
  QvPtr<UnicodeDecoder> dec(new MultiTableDecoder(2, d.ranges, d.shifts, d.maps, 1));
  std::u16string all;
  // Appending unit by unit keeps U+0000 in the text. The whole comes to 128 + 63 + 1 = 192
  // characters.
  for (Unichar c = 0; c < 0x80; ++c) all += c;
  for (Unichar c = 0x4E00; c <= 0x4E3E; ++c) all += c;
  all += 0x5000;
  QvPtr<UnicodeEncoder> enc = Multi();
  EncodeRun bytes = EncodeWhole(*enc, all);
  // Stops here if a character was refused, since the decoded text could then not match.
  ASSERT_TRUE(bytes.unmapped.empty());
  EXPECT_EQ(DecodeWhole(*dec, bytes.bytes).text, all);
}

// The source pointer is null: the answer rests on the count and the encoder's limit alone, here 10
// times 1, 8 and 2.
TEST_F(TableEncoderTest, GetMaxLengthIsBytesPerCharacter) {
  int32_t n = -1;
  EXPECT_EQ(ToyLatin()->GetMaxLength(nullptr, 10, &n), STATUS_OK);
  EXPECT_EQ(n, 10);
  EXPECT_EQ(Multi()->GetMaxLength(nullptr, 10, &n), STATUS_OK);
  EXPECT_EQ(n, 80);
  EXPECT_EQ(NoAscii()->GetMaxLength(nullptr, 10, &n), STATUS_OK);
  EXPECT_EQ(n, 20);
}

TEST_F(TableEncoderTest, RepresentableSetComesFromTheMappingTablesAndKeepsSetBits) {
  Result r;
  QvPtr<UnicodeEncoder> latin = ToyLatin();
  std::vector<uint32_t> set = Set(QvQuery<CharRepresentable>(latin.get()).get(), &r);
  EXPECT_EQ(r, STATUS_OK);
  for (Unichar c : {u'A', u' ', u'~', Unichar{0x00A0}, Unichar{0x0104}, Unichar{0x0141}, Unichar{0x0393}})
    EXPECT_TRUE(Has(set, c)) << int{c};
  for (Unichar c : {Unichar{0x7F}, Unichar{0x0A}, Unichar{0xE9}, Unichar{0x0105}}) EXPECT_FALSE(Has(set, c)) << int{c};

  // Bits set before stay set.
  std::vector<uint32_t> preset(kRepresentableSetWords, 0);
  // Word 7, bit 9. The Latin table lacks U+00E9, as checked above, so this bit can survive only if
  // filling adds to the set instead of overwriting it.
  preset[0xE9 >> 5] |= 1u << (0xE9 & 31);
  ASSERT_EQ(QvQuery<CharRepresentable>(latin.get())->FillRepresentable(preset.data()), STATUS_OK);
  EXPECT_TRUE(Has(preset, 0xE9));
  EXPECT_TRUE(Has(preset, u'A'));

  // Every pair's table counts, whether or not its writer can place a code.
  QvPtr<UnicodeEncoder> multi = Multi();
  std::vector<uint32_t> mset = Set(QvQuery<CharRepresentable>(multi.get()).get(), &r);
  EXPECT_EQ(r, STATUS_OK);
  for (Unichar c : {u'A', Unichar{0x4E3E}, Unichar{0x5000}, Unichar{0xAC00}, Unichar{0xD7A3}})
    EXPECT_TRUE(Has(mset, c)) << int{c};
  // One past U+4E3E, the end of the mapped run.
  EXPECT_FALSE(Has(mset, 0x4E3F));
  QvPtr<UnicodeEncoder> diacritic = Diacritic();
  // Convert refuses this same character in CodeTheWriterCannotPlaceEndsAsUnrepresentable, so a set
  // bit does not promise that it can be written.
  EXPECT_TRUE(Has(Set(QvQuery<CharRepresentable>(diacritic.get()).get(), &r), u'^'));
}

// The set and Convert differ on purpose here: U+0041 is left out of the set, yet Convert writes it
// as 00 41.
TEST_F(TableEncoderTest, NoAsciiSetLeavesOutU0000ToU007F) {
  Result r;
  QvPtr<UnicodeEncoder> enc = NoAscii();
  QvPtr<CharRepresentable> rep = QvQuery<CharRepresentable>(enc.get());
  std::vector<uint32_t> set = Set(rep.get(), &r, 0xFFFFFFFFu);  // cleared even where set before
  EXPECT_EQ(r, STATUS_OK);
  // Four words of 32 bits are exactly U+0000 to U+007F.
  for (int w = 0; w < 4; ++w) EXPECT_EQ(set[static_cast<size_t>(w)], 0u) << w;
  // These bits were set beforehand, so they show only that clearing stops at U+007F. The zeroed
  // set below shows which bits the table itself adds.
  EXPECT_TRUE(Has(set, 0x0080));
  EXPECT_TRUE(Has(set, 0x4E00));
  std::vector<uint32_t> fresh = Set(rep.get(), &r);
  EXPECT_FALSE(Has(fresh, u'A'));
  EXPECT_TRUE(Has(fresh, 0x0080));
  EXPECT_TRUE(Has(fresh, 0x4E00));
  EXPECT_FALSE(Has(fresh, 0x4E01));
}

TEST_F(TableEncoderTest, MissingHelperIsReportedUntilItCanBeCreated) {
  for (auto make : {ToyLatin, Multi, NoAscii}) {
    QvPtr<UnicodeEncoder> enc = make();
    QvPtr<CharRepresentable> rep = QvQuery<CharRepresentable>(enc.get());
    {
      // The null factory lasts until the end of this block, after which the helper can be created
      // again.
      ScopedHelperFactory none(TABLE_ENCODE_HELPER_CID, nullptr);
      // The second round shows that a failed creation leaves the encoder reporting the same error,
      // with nothing consumed.
      for (int i = 0; i < 2; ++i) {
        Call c = Convert(enc.get(), u"AB", 8);
        EXPECT_EQ(c.status, STATUS_ENC_HELPER_UNAVAILABLE);
        EXPECT_EQ(c.srcLength, 0) << "nothing was converted";
        EXPECT_EQ(c.bytes, "");
        Result r;
        // A pattern of mixed ones and zeros reveals both setting and clearing.
        std::vector<uint32_t> set = Set(rep.get(), &r, 0x5A5A5A5Au);
        EXPECT_EQ(r, STATUS_ENC_HELPER_UNAVAILABLE);
        EXPECT_EQ(set, std::vector<uint32_t>(kRepresentableSetWords, 0x5A5A5A5Au)) << "set left as it was";
      }
      // Finish needs no helper.
      EXPECT_EQ(EncodeInPieces(*enc, u"", 1, 4).failure, STATUS_OK);
    }
    Call c = Convert(enc.get(), u"A", 8);
    EXPECT_EQ(c.status, STATUS_OK);
    // Only the last byte is compared because NoAscii writes 00 41 where the others write 41.
    EXPECT_EQ(c.bytes.back(), 'A');
  }
}

TEST_F(TableEncoderTest, HelperMadeByFillRepresentableServesConvert) {
  ProcFactory& counting = CountingEncodeHelperFactory();
  ScopedHelperFactory swap(TABLE_ENCODE_HELPER_CID, &counting);
  // The factory is obtained by reference and may have counted before, so the count starts again
  // from zero.
  counting.created = 0;
  QvPtr<UnicodeEncoder> enc = ToyLatin();
  EXPECT_EQ(counting.created, 0) << "no helper before first use";
  Result r;
  Set(QvQuery<CharRepresentable>(enc.get()).get(), &r);
  EXPECT_EQ(r, STATUS_OK);
  EXPECT_EQ(counting.created, 1);
  EXPECT_EQ(Convert(enc.get(), u"AB", 8).bytes, "AB");
  EXPECT_EQ(Convert(enc.get(), u"C", 8).bytes, "C");
  // Still one: both Convert calls used the helper that filling the set had created.
  EXPECT_EQ(counting.created, 1);
}

}  // namespace
}  // namespace kelvo::test
