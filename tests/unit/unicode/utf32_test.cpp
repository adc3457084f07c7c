// UTF-32 decoders and encoders of both byte orders.
#include <gtest/gtest.h>

#include <random>

#include "converters/unicode/utf32_decoder.h"
#include "converters/unicode/utf32_encoder.h"
#include "tests/unit/support/chunking_driver.h"

namespace kelvo {
namespace {

using test::Bytes;
using test::Hex;
using test::Make;

// Lays out each value as four bytes, most significant first, and reads that array backwards for
// little endian: 0x1F600 becomes 00 01 F6 00 or 00 F6 01 00. Nothing is range-checked, so
// surrogate values and values beyond Unicode can be written as they stand. The bytes don't come
// from the encoder under test, so they can serve as decoder input and as encoder expectation.
Bytes Values(std::initializer_list<uint32_t> values, bool bigEndian) {
  Bytes b;
  for (uint32_t v : values) {
    const uint8_t be[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                           static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    for (int i = 0; i < 4; ++i) b.push_back(bigEndian ? be[i] : be[3 - i]);
  }
  return b;
}

QvPtr<UnicodeDecoder> MakeDecoder(bool be) {
  return Make<UnicodeDecoder>(be ? CreateUtf32BeDecoder : CreateUtf32LeDecoder);
}
QvPtr<UnicodeEncoder> MakeEncoder(bool be) {
  return Make<UnicodeEncoder>(be ? CreateUtf32BeEncoder : CreateUtf32LeEncoder);
}

// Values and the units they decode to; the same in both byte orders.
struct ValueCase {
  const char* name;
  // The list only refers to its elements. It stays valid because the cases are initialised in
  // place in a namespace-scope table, which keeps the backing arrays alive as long as the table; a
  // case built inside a function and returned would leave it dangling.
  std::initializer_list<uint32_t> values;
  std::u16string units;
};

// A value above 0x10FFFF gives one U+FFFD and decoding goes on after it, while surrogate values
// pass through unchanged. 0xFFFE0000 is what the byte order mark reads as in the wrong order. In
// LoneSurrogateValues the literal is split because a hex escape takes every hex digit that
// follows: "\xD800A" would be one escape.
const ValueCase kValueCases[] = {
    {"Ascii", {0x41}, u"A"},
    {"Bmp", {0xE9, 0x20AC, 0xFFFF}, u"\u00E9\u20AC\uFFFF"},
    {"Supplementary", {0x1F600}, u"\U0001F600"},
    {"FirstAndLastSupplementary", {0x10000, 0x10FFFF}, u"\U00010000\U0010FFFF"},
    {"BeyondUnicode", {0x110000, 0xFFFFFFFF, 0x41}, u"\uFFFD\uFFFDA"},
    {"ReplacementCharacterItself", {0xFFFD}, u"\uFFFD"},
    {"LoneSurrogateValues", {0xD800, 0x41, 0xDC00}, u"\xD800" u"A\xDC00"},
    {"SurrogateValuesInPairOrder", {0xD83D, 0xDE00}, u"\xD83D\xDE00"},
    {"MarkIsText", {0xFEFF, 0x41}, u"\uFEFFA"},
    {"WrongOrderMarkIsBeyondUnicode", {0xFFFE0000}, u"\uFFFD"},
};

TEST(Utf32Decoder, DecodesEachValue) {
  for (bool be : {true, false}) {
    for (const ValueCase& c : kValueCases) {
      SCOPED_TRACE(std::string(c.name) + (be ? " BE" : " LE"));
      auto dec = MakeDecoder(be);
      const auto got = test::DecodeOnce(*dec, Values(c.values, be), 32);
      EXPECT_EQ(got.status, STATUS_OK);
      // Four bytes are consumed for each value, replaced ones included, and no group is left open,
      // hence the OK status above. The room of 32 units is far more than the longest case needs,
      // which is four.
      EXPECT_EQ(got.consumed, static_cast<int32_t>(4 * c.values.size()));
      EXPECT_EQ(Hex(got.text), Hex(c.units));
    }
  }
}

TEST(Utf32Decoder, LittleEndianGroupSplitThreeAndOne) {
  auto dec = MakeDecoder(false);
  auto got = test::DecodeOnce(*dec, {0x41, 0x00, 0x00}, 4);
  EXPECT_EQ(got.status, STATUS_MORE_INPUT);
  // Bytes of an unfinished group count as consumed because the decoder keeps them; the caller must
  // not send them again. The fourth byte alone then completes 0x41.
  EXPECT_EQ(got.consumed, 3);
  EXPECT_TRUE(got.text.empty());
  got = test::DecodeOnce(*dec, {0x00}, 4);
  EXPECT_EQ(got.status, STATUS_OK);
  EXPECT_EQ(got.consumed, 1);
  EXPECT_EQ(got.text, u"A");
}

// One decoder call and its expected answer. Room is in UTF-16 units; consumed counts only bytes of
// this call's input, not bytes held from earlier calls.
struct Call {
  Bytes input;
  int32_t room;
  Result status;
  int32_t consumed;
  std::u16string text;
};

struct SequenceCase {
  const char* name;
  bool bigEndian;
  std::vector<Call> calls;
};

class Utf32DecodeSequence : public ::testing::TestWithParam<SequenceCase> {};

// One decoder serves the whole sequence, so bytes held by one call reach the next. The test passes
// each input exactly as listed, so a case must itself repeat bytes that an earlier call left
// unconsumed, as those with STATUS_MORE_OUTPUT do.
TEST_P(Utf32DecodeSequence, EachCallGivesItsPart) {
  const SequenceCase& c = GetParam();
  auto dec = MakeDecoder(c.bigEndian);
  for (size_t i = 0; i < c.calls.size(); ++i) {
    SCOPED_TRACE("call " + std::to_string(i));
    const Call& call = c.calls[i];
    const auto got = test::DecodeOnce(*dec, call.input, call.room);
    EXPECT_EQ(got.status, call.status);
    EXPECT_EQ(got.consumed, call.consumed);
    EXPECT_EQ(Hex(got.text), Hex(call.text));
  }
}

// In GroupInThreePieces the third call finishes 00 01 F6 00 and its last 00 opens the next group,
// so it returns text and still asks for input. Where room is short, held bytes stay held and the
// new ones are refused: consumed is 0 and the same bytes come again. The lambda turns each name
// into part of the test name, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf32DecodeSequence,
    ::testing::Values(
        // A group in three pieces: each call keeps what it got.
        SequenceCase{"GroupInThreePieces",
                     true,
                     {{{0x00}, 4, STATUS_MORE_INPUT, 1, u""},
                      {{0x01}, 4, STATUS_MORE_INPUT, 1, u""},
                      {{0xF6, 0x00, 0x00}, 4, STATUS_MORE_INPUT, 3, u"\U0001F600"},
                      {{0x00, 0x00, 0x41}, 4, STATUS_OK, 3, u"A"}}},
        SequenceCase{"HeldBytesAndNoRoom",
                     true,
                     {{{0x00, 0x00}, 4, STATUS_MORE_INPUT, 2, u""},
                      {{0x00, 0x41}, 0, STATUS_MORE_OUTPUT, 0, u""},
                      {{0x00, 0x41}, 1, STATUS_OK, 2, u"A"}}},
        SequenceCase{"HeldBytesAndNoInput",
                     false,
                     {{{0x41}, 4, STATUS_MORE_INPUT, 1, u""},
                      {{}, 4, STATUS_MORE_INPUT, 0, u""},
                      {{0x00, 0x00, 0x00}, 4, STATUS_OK, 3, u"A"}}},
        // A pair needs two units of room; with one the group waits whole.
        SequenceCase{"PairWithRoomForOne",
                     true,
                     {{{0x00, 0x00, 0x00, 0x41, 0x00, 0x01, 0xF6, 0x00}, 2, STATUS_MORE_OUTPUT, 4, u"A"},
                      {{0x00, 0x01, 0xF6, 0x00}, 1, STATUS_MORE_OUTPUT, 0, u""},
                      {{0x00, 0x01, 0xF6, 0x00}, 2, STATUS_OK, 4, u"\U0001F600"}}},
        SequenceCase{"HeldPairWithRoomForOne",
                     true,
                     {{{0x00, 0x01}, 4, STATUS_MORE_INPUT, 2, u""},
                      {{0xF6, 0x00}, 1, STATUS_MORE_OUTPUT, 0, u""},
                      {{0xF6, 0x00}, 2, STATUS_OK, 2, u"\U0001F600"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Without the reset, the first new 00 would complete a group of value 0 and the other three bytes
// would stay held, giving U+0000 and STATUS_MORE_INPUT instead of "B".
TEST(Utf32Decoder, ResetDropsHeldBytes) {
  auto dec = MakeDecoder(true);
  test::DecodeOnce(*dec, {0x00, 0x00, 0x00}, 4);
  dec->Reset();
  const auto got = test::DecodeOnce(*dec, {0x00, 0x00, 0x00, 0x42}, 4);
  EXPECT_EQ(got.status, STATUS_OK);
  EXPECT_EQ(got.text, u"B");
}

TEST(Utf32Decoder, GetMaxLengthBoundsEveryGroupAsAPair) {
  auto dec = MakeDecoder(true);
  // The bound is two units for each started group of four bytes: 9 bytes start three groups, so 6
  // units. The source pointer is null, so the answer has to come from the count alone.
  const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {1, 2}, {4, 2}, {8, 4}, {9, 6}};
  for (auto [bytes, units] : cases) {
    int32_t n = -1;
    EXPECT_EQ(dec->GetMaxLength(nullptr, bytes, &n), STATUS_OK);
    EXPECT_EQ(n, units) << bytes;
  }
  // Held bytes complete at most the group the new bytes start: 3 held and
  // 5 new make two groups, still within the bound for 5.
  test::DecodeOnce(*dec, {0x00, 0x01, 0xF6}, 4);
  // Ask for the bound while the three bytes are held, before the decode changes that state. The
  // first new 00 completes 0x1F600 and the other four bytes make 0x1F601, so the bound must allow
  // four units.
  int32_t n = -1;
  dec->GetMaxLength(nullptr, 5, &n);
  const auto got = test::DecodeOnce(*dec, {0x00, 0x00, 0x01, 0xF6, 0x01}, 16);
  EXPECT_LE(static_cast<int32_t>(got.text.size()), n);
  EXPECT_EQ(got.text, u"\U0001F600\U0001F601");
}

// Twelve units that make ten values, so 40 bytes when encoded. The hyphen keeps the two lone
// surrogates apart; side by side they would be a pair and encode as the single value 0x10000. It
// also ends the hex escape.
const std::u16string kText = u"A\u00E9\U0001F600\u20AC\xD800-\xDC00\U0010FFFF\uFFFDz";

TEST(Utf32Decoder, ChunkingAndRoomDoNotChangeTheText) {
  for (bool be : {true, false}) {
    auto enc = MakeEncoder(be);
    const Bytes input = test::ToBytes(test::EncodeWhole(*enc, kText).bytes);
    // Chunks run from single bytes to the whole input, so groups are cut at each offset. Room 1 is
    // less than the two units a pair needs, so getting past the pairs depends on DecodeInPieces.
    for (size_t chunk = 1; chunk <= input.size(); ++chunk) {
      for (int32_t room = 1; room <= 5; ++room) {
        auto dec = MakeDecoder(be);
        const auto got = test::DecodeInPieces(*dec, input, chunk, room);
        ASSERT_EQ(Hex(got.text), Hex(kText)) << "chunk " << chunk << " room " << room;
      }
    }
  }
}

// Arbitrary bytes: values beyond Unicode, lone surrogate values, pairs and
// incomplete groups, in any cut and any room, give the text of one call.
TEST(Utf32Decoder, ChunkingAndRoomDoNotChangeTheTextOfAnyBytes) {
  std::mt19937 rng(43);
  // Few byte values, so that random groups often hit the limits: 00 10 FF FF is the last Unicode
  // value, 00 11 00 00 the first beyond it, and 00 00 D8 41 a surrogate value.
  static const uint8_t kPool[] = {0x00, 0x01, 0x10, 0x11, 0xD8, 0xFF, 0x41};
  for (int round = 0; round < 300; ++round) {
    // Lengths 0 to 13 cover empty input, up to three whole groups, and one to three bytes left
    // over.
    Bytes input(rng() % 14);
    for (auto& b : input) b = kPool[rng() % std::size(kPool)];
    for (bool be : {true, false}) {
      auto whole = MakeDecoder(be);
      const auto want = test::DecodeWhole(*whole, input);
      for (size_t chunk = 1; chunk <= 5; ++chunk) {
        for (int32_t room = 1; room <= 3; ++room) {
          auto dec = MakeDecoder(be);
          ASSERT_EQ(Hex(test::DecodeInPieces(*dec, input, chunk, room).text), Hex(want.text))
              << Hex(input) << " chunk " << chunk << " room " << room;
        }
      }
    }
  }
}

// ---- encoding ----

struct EncodeCase {
  const char* name;
  std::u16string units;
  std::initializer_list<uint32_t> values;
};

// In LoneLow the first high surrogate is followed by another high one, so it is written alone and
// only the second joins the low half: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
const EncodeCase kEncodeCases[] = {
    {"Ascii", u"A", {0x41}},
    {"PairIsOneValue", u"\xD83D\xDE00", {0x1F600}},
    {"LastPair", u"\xDBFF\xDFFF", {0x10FFFF}},
    {"ReplacementCharacterEncodes", u"\uFFFD", {0xFFFD}},
    {"LoneHighBeforeText", u"\xD83D" u"A", {0xD83D, 0x41}},
    {"LoneLow", u"\xDE00\xD83D\xD83D\xDE00", {0xDE00, 0xD83D, 0x1F600}},
    {"MarkIsText", u"\uFEFF", {0xFEFF}},
};

TEST(Utf32Encoder, EncodesEachText) {
  for (bool be : {true, false}) {
    for (const EncodeCase& c : kEncodeCases) {
      SCOPED_TRACE(std::string(c.name) + (be ? " BE" : " LE"));
      auto enc = MakeEncoder(be);
      const auto got = test::EncodeWhole(*enc, c.units);
      EXPECT_EQ(got.failure, STATUS_OK);
      EXPECT_EQ(Hex(got.bytes), Hex(Values(c.values, be)));
    }
  }
}

TEST(Utf32Encoder, HighSurrogateAtTheEndWaitsForItsLowHalf) {
  auto enc = MakeEncoder(true);
  auto got = test::EncodeOnce(*enc, u"A\xD83D", 16);
  EXPECT_EQ(got.status, STATUS_ENC_MORE_INPUT);
  // Both units count as consumed though only "A" was written: the encoder now holds the high
  // surrogate, and the caller must not send it again.
  EXPECT_EQ(got.consumed, 2);
  EXPECT_EQ(Hex(got.bytes), Hex(Values({0x41}, true)));
  // With no input the surrogate stays held.
  got = test::EncodeOnce(*enc, u"", 16);
  EXPECT_EQ(got.status, STATUS_ENC_MORE_INPUT);
  EXPECT_TRUE(got.bytes.empty());
  // With too little room too.
  got = test::EncodeOnce(*enc, u"\xDE00", 3);
  // The completed pair needs four bytes. With three, the low half is refused and the high one
  // stays held, so the next call sends only the low half again.
  EXPECT_EQ(got.status, STATUS_ENC_MORE_OUTPUT);
  EXPECT_EQ(got.consumed, 0);
  EXPECT_TRUE(got.bytes.empty());
  got = test::EncodeOnce(*enc, u"\xDE00", 4);
  EXPECT_EQ(got.status, STATUS_OK);
  EXPECT_EQ(got.consumed, 1);
  EXPECT_EQ(Hex(got.bytes), Hex(Values({0x1F600}, true)));
}

// Finish can be called again after a lack of room: the surrogate stays held until four bytes are
// free. The third call writes nothing, which shows that the surrogate is written once.
TEST(Utf32Encoder, FinishWritesAHeldSurrogateAlone) {
  auto enc = MakeEncoder(false);
  test::EncodeOnce(*enc, u"\xD83D", 16);
  auto fin = test::FinishOnce(*enc, 3);
  EXPECT_EQ(fin.status, STATUS_ENC_MORE_OUTPUT);
  EXPECT_TRUE(fin.bytes.empty());
  fin = test::FinishOnce(*enc, 4);
  EXPECT_EQ(fin.status, STATUS_OK);
  EXPECT_EQ(Hex(fin.bytes), Hex(Values({0xD83D}, false)));
  fin = test::FinishOnce(*enc, 4);
  EXPECT_EQ(fin.status, STATUS_OK);
  EXPECT_TRUE(fin.bytes.empty());
}

// One new unit can cost eight bytes here, because "A" proves the held surrogate unpaired and both
// are written. Four bytes per new unit would be too small a bound, and it must be asked for before
// the encode call releases the surrogate.
TEST(Utf32Encoder, GetMaxLengthCoversAHeldSurrogate) {
  auto enc = MakeEncoder(true);
  test::EncodeOnce(*enc, u"\xD83D", 16);
  int32_t bound = -1;
  EXPECT_EQ(enc->GetMaxLength(nullptr, 1, &bound), STATUS_OK);
  const auto got = test::EncodeOnce(*enc, u"A", 16);
  EXPECT_EQ(Hex(got.bytes), Hex(Values({0xD83D, 0x41}, true)));
  EXPECT_LE(static_cast<int32_t>(got.bytes.size()), bound);
}

TEST(Utf32Encoder, ResetDropsAHeldSurrogate) {
  auto enc = MakeEncoder(true);
  test::EncodeOnce(*enc, u"\xD83D", 16);
  enc->Reset();
  // Had the high surrogate survived, this low half would have completed 0x1F600.
  EXPECT_EQ(Hex(test::EncodeOnce(*enc, u"\xDE00", 16).bytes), Hex(Values({0xDE00}, true)));
}

TEST(Utf32Encoder, StopsBeforeAValueThatDoesNotFit) {
  auto enc = MakeEncoder(true);
  auto got = test::EncodeOnce(*enc, u"AB", 7);
  EXPECT_EQ(got.status, STATUS_ENC_MORE_OUTPUT);
  EXPECT_EQ(got.consumed, 1);
  // Seven bytes hold one value and three spare bytes; no part of "B" is written into them.
  EXPECT_EQ(got.bytes.size(), 4u);
  // A pair is consumed whole or not at all.
  got = test::EncodeOnce(*enc, u"\xD83D\xDE00", 3);
  EXPECT_EQ(got.status, STATUS_ENC_MORE_OUTPUT);
  // The high half isn't taken into the encoder here, unlike a high surrogate that ends the input,
  // so the caller sends both units again.
  EXPECT_EQ(got.consumed, 0);
}

TEST(Utf32Encoder, ChunkingAndRoomDoNotChangeTheBytes) {
  for (bool be : {true, false}) {
    auto whole = MakeEncoder(be);
    const Bytes want = test::ToBytes(test::EncodeWhole(*whole, kText).bytes);
    for (size_t chunk = 1; chunk <= kText.size(); ++chunk) {
      // Rooms 1 to 3 can't hold a single value, 4 to 7 hold one with up to three bytes spare, and
      // 8 and 9 hold two. Chunk 1 cuts both pairs, so their high halves must be held between
      // calls.
      for (int32_t room = 1; room <= 9; ++room) {
        auto enc = MakeEncoder(be);
        const auto got = test::EncodeInPieces(*enc, kText, chunk, room);
        ASSERT_EQ(Hex(got.bytes), Hex(want)) << "chunk " << chunk << " room " << room;
      }
    }
  }
}

// Any unit sequence comes back: pairs travel as one value, every other unit
// (an unpaired surrogate too) as its own. The other way round is not
// bijective: two 4-byte surrogate values that spell a pair decode to that
// pair and encode again as one value.
TEST(Utf32, RoundTripsAnyUnitSequence) {
  std::mt19937 rng(5);
  for (int round = 0; round < 200; ++round) {
    std::u16string text(rng() % 40, u'\0');
    for (auto& u : text) {
      // Surrogates often, so that pairs, lone halves and reversed halves occur.
      const uint32_t r = rng();
      // One draw in three gives a surrogate from 0xD800 to 0xDFFF; the others take the top 16 bits
      // as any unit. For r = 0x123456, divisible by 3, (r >> 8) % 0x800 is 0x234, so the unit is
      // 0xDA34.
      u = static_cast<char16_t>(r % 3 == 0 ? 0xD800 + (r >> 8) % 0x800 : r >> 16);
    }
    for (bool be : {true, false}) {
      auto enc = MakeEncoder(be);
      auto dec = MakeDecoder(be);
      const Bytes bytes = test::ToBytes(test::EncodeWhole(*enc, text).bytes);
      EXPECT_EQ(bytes.size() % 4, 0u);
      ASSERT_EQ(Hex(test::DecodeWhole(*dec, bytes).text), Hex(text));
    }
  }
}

TEST(Utf32Encoder, ErrorSettingsAnswerAsForEveryEncoder) {
  auto enc = MakeEncoder(true);
  // Fallback needs the object passed with it, so null is refused; replacement uses only the given
  // character and accepts null.
  EXPECT_EQ(enc->SetErrorBehavior(ON_ERROR_FALLBACK, nullptr, 0), STATUS_NULL_POINTER);
  EXPECT_EQ(enc->SetErrorBehavior(ON_ERROR_REPLACE, nullptr, u'?'), STATUS_OK);
  // Nothing is unrepresentable, whatever the behaviour.
  EXPECT_EQ(Hex(test::EncodeOnce(*enc, u"\uFFFD", 8).bytes), Hex(Values({0xFFFD}, true)));
  int32_t n = -1;
  EXPECT_EQ(enc->GetMaxLength(nullptr, 5, &n), STATUS_OK);
  // Four bytes for each unit, the cost when no two units pair up; a pair takes four bytes for two
  // units.
  EXPECT_EQ(n, 20);
  auto rep = QvQuery<CharRepresentable>(enc.get());
  ASSERT_TRUE(rep);
  // Starting from zeros shows that FillRepresentable sets every word itself. All bits end up set,
  // surrogates included, since lone ones encode too.
  std::vector<uint32_t> set(kRepresentableSetWords, 0);
  EXPECT_EQ(rep->FillRepresentable(set.data()), STATUS_OK);
  for (uint32_t w : set) ASSERT_EQ(w, 0xFFFFFFFFu);
}

}  // namespace
}  // namespace kelvo
