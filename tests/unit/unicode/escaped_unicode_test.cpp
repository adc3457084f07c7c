// "x-u-escaped" decoder and encoder.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "converters/unicode/escaped_unicode_decoder.h"
#include "converters/unicode/escaped_unicode_encoder.h"
#include "tests/unit/support/chunking_driver.h"

namespace kelvo {
namespace {

using namespace std::string_literals;

using test::Bytes;
using test::Hex;
using test::Make;
using test::ToBytes;
using test::ToString;

// Converters carry state from call to call, such as an open escape, held units or a held
// backslash. A test that needs an independent text therefore makes a new converter or calls Reset.
QvPtr<UnicodeDecoder> MakeDecoder() { return Make<UnicodeDecoder>(CreateEscapedUnicodeDecoder); }
QvPtr<UnicodeEncoder> MakeEncoder() { return Make<UnicodeEncoder>(CreateEscapedUnicodeEncoder); }

// The input is measured with strlen, so a case cannot hold a zero byte. The expected text is a
// sized string and can hold U+0000.
struct DecodeCase {
  const char* name;
  const char* input;
  std::u16string text;
};

class EscapedDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(EscapedDecode, GivesTheText) {
  const DecodeCase& c = GetParam();
  auto dec = MakeDecoder();
  // A room of 32 units is more than any case needs, so STATUS_OK here says that nothing was left
  // waiting for space.
  const auto got = test::DecodeOnce(*dec, ToBytes(c.input), 32);
  EXPECT_EQ(got.status, STATUS_OK);
  EXPECT_EQ(got.consumed, static_cast<int32_t>(strlen(c.input)));
  EXPECT_EQ(Hex(got.text), Hex(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EscapedDecode,
    ::testing::Values(DecodeCase{"LowerDigits", "\\u00e9", u"\u00E9"},
                      DecodeCase{"UpperU", "\\U00E9", u"\u00E9"},
                      DecodeCase{"Pair", "\\uD83D\\uDE00", u"\U0001F600"},
                      DecodeCase{"ThreeDigitsThenText", "\\u00ex", u"\u000Ex"},
                      DecodeCase{"NoDigits", "\\ux", u"\u0000x"s},
                      DecodeCase{"DoubleBackslash", "\\\\", u"\\"},
                      DecodeCase{"BackslashN", "\\n", u"\\n"},
                      DecodeCase{"BackslashRAndT", "\\r\\t", u"\\r\\t"},
                      DecodeCase{"OtherEscapedByte", "\\q", u"q"},
                      DecodeCase{"HighByteIsMarked", "a\xE9", u"a\uFFFD"},
                      DecodeCase{"HighByteAfterBackslash", "\\\xE9", u"\uFFFD"},
                      DecodeCase{"HighByteBreaksEscape", "\\u0\xE9", u"\u0000\uFFFD"s},
                      DecodeCase{"PlainText", "abc 123", u"abc 123"}),
    [](const auto& info) { return std::string(info.param.name); });

// The four bytes are consumed although nothing can be written yet: the digits 0, 0 stay in the
// decoder, and "e9" in the next call completes 0x00E9. The status is STATUS_OK, so it does not
// tell the caller that an escape is still open.
TEST(EscapedUnicodeDecoder, EscapeCutBetweenCalls) {
  auto dec = MakeDecoder();
  auto got = test::DecodeOnce(*dec, ToBytes("\\u00"), 8);
  EXPECT_EQ(got.status, STATUS_OK);
  EXPECT_EQ(got.consumed, 4);
  EXPECT_TRUE(got.text.empty());
  got = test::DecodeOnce(*dec, ToBytes("e9"), 8);
  EXPECT_EQ(got.text, u"\u00E9");
}

// "\n" stands for two units, and with room for one the decoder takes both bytes, writes nothing
// and keeps both units. The "z" is not consumed, so the caller has to offer it again.
TEST(EscapedUnicodeDecoder, TwoUnitsWithRoomForOneAreHeldTogether) {
  auto dec = MakeDecoder();
  int32_t n = -1;
  auto got = test::DecodeOnce(*dec, ToBytes("\\nz"), 1);
  EXPECT_EQ(got.status, STATUS_MORE_OUTPUT);
  EXPECT_EQ(got.consumed, 2);
  EXPECT_TRUE(got.text.empty());
  dec->GetMaxLength(nullptr, 1, &n);
  // Two held units plus at most one for the single new byte.
  EXPECT_EQ(n, 3);
  // Handed out one at a time when the room is one unit.
  got = test::DecodeOnce(*dec, ToBytes("z"), 1);
  EXPECT_EQ(got.status, STATUS_MORE_OUTPUT);
  // The held backslash fills the only place, so the new byte is left with the caller.
  EXPECT_EQ(got.consumed, 0);
  EXPECT_EQ(got.text, u"\\");
  got = test::DecodeOnce(*dec, ToBytes("z"), 4);
  EXPECT_EQ(got.status, STATUS_OK);
  // The second held unit goes out before the new input is read, which keeps the order of the text.
  EXPECT_EQ(got.text, u"nz");
}

// GetMaxLength bounds what the next call can write, whatever state the
// previous call left.
TEST(EscapedUnicodeDecoder, GetMaxLengthBoundsTheNextCall) {
  struct Case {
    const char* first;
    const char* second;
  };
  const Case cases[] = {{"", "\\n"}, {"\\", "n"}, {"\\u0", "x"}, {"\\u004", "1"}, {"\\u", "x"}, {"a", "bc"}};
  for (const Case& c : cases) {
    auto dec = MakeDecoder();
    test::DecodeOnce(*dec, ToBytes(c.first), 8);
    int32_t bound = -1;
    EXPECT_EQ(dec->GetMaxLength(nullptr, static_cast<int32_t>(strlen(c.second)), &bound), STATUS_OK);
    // The room of 8 exceeds every result here, so the size compared with the bound is the full
    // output and not one cut short by the destination.
    const auto got = test::DecodeOnce(*dec, ToBytes(c.second), 8);
    EXPECT_LE(static_cast<int32_t>(got.text.size()), bound) << c.first << " then " << c.second;
  }
}

// Plain characters are not held back the way the "\n" pair is: "c" stays unconsumed, and the count
// of 2 tells the caller where to go on.
TEST(EscapedUnicodeDecoder, FullDestinationIsReportedAsSuch) {
  auto dec = MakeDecoder();
  const auto got = test::DecodeOnce(*dec, ToBytes("abc"), 2);
  EXPECT_EQ(got.status, STATUS_MORE_OUTPUT);
  EXPECT_EQ(got.consumed, 2);
  EXPECT_EQ(got.text, u"ab");
}

// Broken escapes, stray backslashes and high bytes: however the bytes are cut
// and whatever the room, the text is that of one call.
TEST(EscapedUnicodeDecoder, ChunkingAndRoomDoNotChangeTheTextOfAnyBytes) {
  // The fixed seed gives the same inputs on each run, so a failure can be repeated.
  std::mt19937 rng(37);
  // The backslash is listed twice to make escapes more frequent among the random bytes.
  static const char kPool[] = "\\\\uUnrtx0aF9\x80-";
  for (int round = 0; round < 300; ++round) {
    Bytes input(rng() % 14);
    // The size less one leaves the terminating zero out of the draw.
    for (auto& b : input) b = static_cast<uint8_t>(kPool[rng() % (sizeof kPool - 1)]);
    auto whole = MakeDecoder();
    // The reference comes from the same decoder, so this test shows that results are consistent.
    // Whether they are correct is settled by the fixed cases above.
    const auto want = test::DecodeWhole(*whole, input);
    for (size_t chunk = 1; chunk <= 4; ++chunk) {
      // A room of one unit forces the path that holds the two units of "\n" and hands them out
      // singly.
      for (int32_t room = 1; room <= 3; ++room) {
        auto dec = MakeDecoder();
        ASSERT_EQ(Hex(test::DecodeInPieces(*dec, input, chunk, room).text), Hex(want.text))
            << ToString(input) << " chunk " << chunk << " room " << room;
      }
    }
  }
}

// Without the first Reset, "41" would go on as digits of the open escape; after it, the two bytes
// are plain text. Before the second Reset the decoder holds a backslash and "n", which would
// otherwise come out ahead of "x".
TEST(EscapedUnicodeDecoder, ResetDropsEscapeAndHeldUnits) {
  auto dec = MakeDecoder();
  test::DecodeOnce(*dec, ToBytes("\\u0"), 8);
  dec->Reset();
  EXPECT_EQ(test::DecodeOnce(*dec, ToBytes("41"), 8).text, u"41");
  test::DecodeOnce(*dec, ToBytes("\\n"), 1);
  dec->Reset();
  EXPECT_EQ(test::DecodeOnce(*dec, ToBytes("x"), 8).text, u"x");
}

struct EncodeCase {
  const char* name;
  std::u16string text;
  const char* bytes;
};

class EscapedEncode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EscapedEncode, GivesTheBytes) {
  const EncodeCase& c = GetParam();
  auto enc = MakeEncoder();
  const auto got = test::EncodeOnce(*enc, c.text, 64);
  EXPECT_EQ(got.status, STATUS_OK);
  EXPECT_EQ(got.consumed, static_cast<int32_t>(c.text.size()));
  EXPECT_EQ(ToString(got.bytes), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EscapedEncode,
    ::testing::Values(EncodeCase{"Latin", u"\u00E9", "\\u00E9"},
                      EncodeCase{"Euro", u"\u20AC", "\\u20AC"},
                      EncodeCase{"Pair", u"\U0001F600", "\\uD83D\\uDE00"},
                      EncodeCase{"DelIsPlain", u"\u007F\u0080", "\x7F\\u0080"},
                      EncodeCase{"BackslashDoubled", u"a\\b", "a\\\\b"},
                      EncodeCase{"BackslashBeforeN", u"a\\nb", "a\\nb"},
                      EncodeCase{"BackslashBeforeRAndT", u"\\r\\t", "\\r\\t"},
                      EncodeCase{"BackslashBeforeU", u"\\u0041", "\\\\u0041"}),
    [](const auto& info) { return std::string(info.param.name); });

// A backslash that ends the input waits for the next unit: the bytes do not
// depend on the cut, and nothing past the input is read.
TEST(EscapedUnicodeEncoder, FinalBackslashWaitsForTheNextUnit) {
  struct Case {
    std::u16string first, second;
    const char* bytes;
  };
  // What is written for the first part's backslash depends on the second part: single before "n"
  // or "t", doubled before "x", before another backslash or at the end of the text.
  const Case cases[] = {{u"a\\", u"nb", "a\\nb"}, {u"a\\", u"xb", "a\\\\xb"}, {u"a\\", u"", "a\\\\"},
                        {u"\\", u"\\", "\\\\\\\\"}, {u"\\", u"t", "\\t"}};
  for (const Case& c : cases) {
    auto enc = MakeEncoder();
    // The unit past the given length must not change the result.
    const std::u16string withNext = c.first + u"n";
    Bytes dest(16, 0);
    int32_t srcLength = static_cast<int32_t>(c.first.size());
    int32_t destLength = 16;
    // Convert is called directly because the buffer has to continue past the stated length. If the
    // encoder looked at the "n" there, it would write a single backslash, and the case followed by
    // "xb" would come out wrong. Both lengths go in as limits and come back as counts.
    EXPECT_EQ(enc->Convert(withNext.data(), &srcLength, reinterpret_cast<char*>(dest.data()), &destLength),
              STATUS_OK);
    // The final backslash counts as consumed although its bytes are not written yet; the caller
    // must not pass it again.
    EXPECT_EQ(srcLength, static_cast<int32_t>(c.first.size()));
    std::string out(dest.begin(), dest.begin() + destLength);
    // The same encoder goes on, so the held backslash is settled by the first unit of the second
    // part or by the end of the text.
    const auto rest = test::EncodeWhole(*enc, c.second);
    EXPECT_EQ(out + rest.bytes, c.bytes) << rest.bytes;
    auto whole = MakeEncoder();
    EXPECT_EQ(test::EncodeWhole(*whole, c.first + c.second).bytes, c.bytes);
  }
}

// One new unit can cost 8 bytes here: 2 for the held backslash, now known to need doubling, and 6
// for the escape of U+00E9.
TEST(EscapedUnicodeEncoder, GetMaxLengthCoversAHeldBackslash) {
  auto enc = MakeEncoder();
  test::EncodeOnce(*enc, u"\\", 8);
  int32_t bound = -1;
  EXPECT_EQ(enc->GetMaxLength(nullptr, 1, &bound), STATUS_OK);
  const auto got = test::EncodeOnce(*enc, u"\u00E9", 16);
  EXPECT_EQ(ToString(got.bytes), "\\\\\\u00E9");
  EXPECT_LE(static_cast<int32_t>(got.bytes.size()), bound);
}

TEST(EscapedUnicodeEncoder, HeldBackslashNeedsRoomForItsForm) {
  auto enc = MakeEncoder();
  test::EncodeOnce(*enc, u"\\", 8);
  // Before "x" the held backslash needs two bytes. With room for one, neither byte is written and
  // "x" is not consumed.
  auto got = test::EncodeOnce(*enc, u"x", 1);
  EXPECT_EQ(got.status, STATUS_ENC_MORE_OUTPUT);
  EXPECT_EQ(got.consumed, 0);
  EXPECT_TRUE(got.bytes.empty());
  auto fin = test::FinishOnce(*enc, 1);
  EXPECT_EQ(fin.status, STATUS_ENC_MORE_OUTPUT);
  // The two refusals before this left the backslash in place, so Finish can be repeated with more
  // room and loses nothing.
  fin = test::FinishOnce(*enc, 2);
  EXPECT_EQ(fin.status, STATUS_OK);
  EXPECT_EQ(ToString(fin.bytes), "\\\\");
  enc->Reset();
  test::EncodeOnce(*enc, u"\\", 8);
  enc->Reset();
  // Reset discards the held backslash, so there is nothing left for Finish to write.
  EXPECT_TRUE(test::FinishOnce(*enc, 8).bytes.empty());
}

struct RoomCase {
  const char* name;
  std::u16string text;
  int32_t room;
  int32_t consumed;
  const char* bytes;
};

class EscapedEncodeRoom : public ::testing::TestWithParam<RoomCase> {};

TEST_P(EscapedEncodeRoom, StopsBeforeTheItemThatDoesNotFit) {
  const RoomCase& c = GetParam();
  auto enc = MakeEncoder();
  const auto got = test::EncodeOnce(*enc, c.text, c.room);
  // The expected status follows from the count: a text consumed in full means STATUS_OK, anything
  // less means that the room ran out.
  EXPECT_EQ(got.status, c.consumed == static_cast<int32_t>(c.text.size()) ? STATUS_OK : STATUS_ENC_MORE_OUTPUT);
  EXPECT_EQ(got.consumed, c.consumed);
  EXPECT_EQ(ToString(got.bytes), c.bytes);
}

// An item is written whole or not at all. U+00E9 needs 6 bytes, and with 5 nothing is written. In
// "a\b" with room for 2, "a" takes one byte and the doubled backslash does not fit in the other,
// so one unit is consumed.
INSTANTIATE_TEST_SUITE_P(Cases, EscapedEncodeRoom,
                         ::testing::Values(RoomCase{"EscapeExact", u"\u00E9", 6, 1, "\\u00E9"},
                                           RoomCase{"EscapeShort", u"\u00E9", 5, 0, ""},
                                           RoomCase{"DoubledBackslashShort", u"a\\b", 2, 1, "a"},
                                           RoomCase{"FullBeforeAUnit", u"ab", 1, 1, "a"},
                                           RoomCase{"NoRoom", u"a", 0, 0, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EscapedUnicodeEncoder, StatelessOperations) {
  auto enc = MakeEncoder();
  int32_t n = -1;
  EXPECT_EQ(enc->GetMaxLength(nullptr, 3, &n), STATUS_OK);
  // Three units at 6 bytes each, the length of one escape, with no held backslash to add.
  EXPECT_EQ(n, 18);
  const auto fin = test::FinishOnce(*enc, 8);
  EXPECT_EQ(fin.status, STATUS_OK);
  EXPECT_TRUE(fin.bytes.empty());
  EXPECT_EQ(enc->Reset(), STATUS_OK);
  EXPECT_EQ(enc->SetErrorBehavior(ON_ERROR_FALLBACK, nullptr, 0), STATUS_NULL_POINTER);
  EXPECT_EQ(enc->SetErrorBehavior(ON_ERROR_REPLACE, nullptr, u'?'), STATUS_OK);
  // The replacement character is accepted but has no effect on this text: the unit is still
  // written as an escape.
  EXPECT_EQ(ToString(test::EncodeOnce(*enc, u"\u00E9", 8).bytes), "\\u00E9");
  auto rep = QvQuery<CharRepresentable>(enc.get());
  ASSERT_TRUE(rep);
  // The set starts out as zeros, so each bit found below was put there by FillRepresentable.
  std::vector<uint32_t> set(kRepresentableSetWords, 0);
  EXPECT_EQ(rep->FillRepresentable(set.data()), STATUS_OK);
  for (uint32_t w : set) ASSERT_EQ(w, 0xFFFFFFFFu);
}

// Any unit sequence comes back through the decoder, in any chunking and any
// room, backslash sequences and units split between calls included.
TEST(EscapedUnicode, RoundTripsAnyUnitSequenceInAnyPieces) {
  std::mt19937 rng(31);
  // The pool is drawn from by unit, so the two halves of U+1F600 can turn up apart and unpaired
  // surrogates are covered as well.
  static const char16_t kPool[] = u"\\nrtuU0aF \u00E9\U0001F600\u007F";
  for (int round = 0; round < 60; ++round) {
    std::u16string text(rng() % 20, u'\0');
    // About one unit in five is an arbitrary 16-bit value; the others come from the pool, which
    // favours backslashes and the letters and digits that matter after them.
    for (auto& u : text) u = rng() % 5 == 0 ? static_cast<char16_t>(rng()) : kPool[rng() % (std::size(kPool) - 1)];
    auto whole = MakeEncoder();
    const Bytes bytes = ToBytes(test::EncodeWhole(*whole, text).bytes);
    // Whatever the text, the output has to be pure ASCII.
    for (uint8_t b : bytes) ASSERT_LT(b, 0x80);
    for (size_t chunk = 1; chunk <= 5; ++chunk) {
      for (int32_t room = 1; room <= 7; ++room) {
        auto enc = MakeEncoder();
        const auto encoded = test::EncodeInPieces(*enc, text, chunk, room);
        auto dec = MakeDecoder();
        ASSERT_EQ(Hex(test::DecodeInPieces(*dec, encoded.bytes, chunk, room).text), Hex(text))
            << encoded.bytes << " chunk " << chunk << " room " << room;
      }
    }
  }
}

}  // namespace
}  // namespace kelvo
