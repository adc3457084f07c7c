// UTF-16 decoders and encoders of both byte orders, and the marked "UTF-16"
// encoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "converters/unicode/byte_order.h"
#include "converters/unicode/utf16_decoder.h"
#include "converters/unicode/utf16_encoder.h"
#include "tests/unit/support/chunking_driver.h"

namespace kelvo {
namespace {

using test::Bytes;
using test::Hex;
using test::Make;

// Text with ASCII, BMP letters, a supplementary character and unpaired
// surrogates of both halves, which every UTF-16 converter passes unchanged.
const std::u16string kMixedText = u"A\u00E9\u20AC\U0001F600z\xD800-\xDC00\uFFFF\uFFFEq";

// Builds the reference bytes with shifts, so the result does not depend on the byte order of the
// host. U+20AC becomes 20 AC in big-endian and AC 20 in little-endian order. Surrogates are
// treated like any other unit.
Bytes InOrder(const std::u16string& text, bool bigEndian) {
  Bytes b;
  for (char16_t u : text) {
    const uint8_t hi = static_cast<uint8_t>(u >> 8), lo = static_cast<uint8_t>(u);
    if (bigEndian) {
      b.push_back(hi);
      b.push_back(lo);
    } else {
      b.push_back(lo);
      b.push_back(hi);
    }
  }
  return b;
}

QvPtr<UnicodeDecoder> MakeDecoder(bool bigEndian) {
  return Make<UnicodeDecoder>(bigEndian ? CreateUtf16BeDecoder : CreateUtf16LeDecoder);
}

// ---- decoding, one call ----

struct DecodeCase {
  // The room and the text are counted in 16-bit units, but the consumed count is in bytes, so a
  // complete unit adds 2 to it.
  const char* name;
  bool bigEndian;
  Bytes input;
  int32_t room;
  Result status;
  int32_t consumed;
  std::u16string text;
};

class Utf16DecodeOnce : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Utf16DecodeOnce, GivesStatusCountsAndUnits) {
  const DecodeCase& c = GetParam();
  auto dec = MakeDecoder(c.bigEndian);
  const auto got = test::DecodeOnce(*dec, c.input, c.room);
  EXPECT_EQ(got.status, c.status);
  EXPECT_EQ(got.consumed, c.consumed);
  EXPECT_EQ(Hex(got.text), Hex(c.text));
}

// A mark needs no room, so it is consumed even when the destination has none. An odd last byte
// needs none either: with 00 41 00 and room for one unit, "A" fills the room, the third byte is
// held, and the status asks for input, not for room. After the first mark, the same two bytes are
// the character U+FEFF.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf16DecodeOnce,
    ::testing::Values(
        DecodeCase{"LeMarkSkipped", false, {0xFF, 0xFE, 0x41, 0x00}, 8, STATUS_OK, 4, u"A"},
        DecodeCase{"BeMarkSkipped", true, {0xFE, 0xFF, 0x00, 0x41}, 8, STATUS_OK, 4, u"A"},
        // A wrong-order mark: the count leaves out its second byte, the one a
        // caller skips before going on.
        DecodeCase{"BeWrongOrderMarkFails", true, {0xFF, 0xFE, 0x00, 0x41}, 8, STATUS_ILLEGAL_INPUT, 1, u""},
        DecodeCase{"LeWrongOrderMarkFails", false, {0xFE, 0xFF, 0x41, 0x00}, 8, STATUS_ILLEGAL_INPUT, 1, u""},
        DecodeCase{"LeNoMark", false, {0x41, 0x00, 0x42, 0x00}, 8, STATUS_OK, 4, u"AB"},
        DecodeCase{"BeNoMark", true, {0x00, 0x41, 0x20, 0xAC}, 8, STATUS_OK, 4, u"A\u20AC"},
        DecodeCase{"MarkAloneIsConsumed", false, {0xFF, 0xFE}, 8, STATUS_OK, 2, u""},
        DecodeCase{"MarkSkippedWithoutRoom", false, {0xFF, 0xFE, 0x41, 0x00}, 0, STATUS_MORE_OUTPUT, 2, u""},
        DecodeCase{"SecondMarkIsText", false, {0xFF, 0xFE, 0xFF, 0xFE}, 8, STATUS_OK, 4, u"\uFEFF"},
        DecodeCase{"OddByteHeld", false, {0x41, 0x00, 0x42}, 8, STATUS_MORE_INPUT, 3, u"A"},
        DecodeCase{"OddByteHeldWhenRoomEndsBeforeIt", true, {0x00, 0x41, 0x00}, 1, STATUS_MORE_INPUT, 3, u"A"},
        DecodeCase{"RoomEndsBeforeInput", true, {0x00, 0x41, 0x00, 0x42, 0x00, 0x43}, 2, STATUS_MORE_OUTPUT, 4,
                   u"AB"},
        DecodeCase{"NoRoom", true, {0x00, 0x41}, 0, STATUS_MORE_OUTPUT, 0, u""},
        DecodeCase{"EmptyInput", true, {}, 4, STATUS_OK, 0, u""},
        DecodeCase{"LoneSurrogatesPass", true, {0xD8, 0x00, 0x00, 0x41, 0xDC, 0x00}, 8, STATUS_OK, 6,
                   u"\xD800" u"A\xDC00"},
        DecodeCase{"PairPassesAsUnits", false, {0x3D, 0xD8, 0x00, 0xDE}, 8, STATUS_OK, 4, u"\U0001F600"},
        DecodeCase{"FirstByteAloneIsHeld", false, {0xFF}, 8, STATUS_MORE_INPUT, 1, u""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- decoding, call sequences ----

struct Call {
  Bytes input;
  int32_t room;
  Result status;
  int32_t consumed;
  std::u16string text;
};

// The calls of a case share one decoder, so each expectation depends on the state that the calls
// before it left.
struct SequenceCase {
  const char* name;
  bool bigEndian;
  std::vector<Call> calls;
};

class Utf16DecodeSequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(Utf16DecodeSequence, EachCallGivesItsPart) {
  const SequenceCase& c = GetParam();
  auto dec = MakeDecoder(c.bigEndian);
  for (size_t i = 0; i < c.calls.size(); ++i) {
    // Names the call in a failure message, since the checks in the loop are the same for each one.
    SCOPED_TRACE("call " + std::to_string(i));
    const Call& call = c.calls[i];
    const auto got = test::DecodeOnce(*dec, call.input, call.room);
    EXPECT_EQ(got.status, call.status);
    EXPECT_EQ(got.consumed, call.consumed);
    EXPECT_EQ(Hex(got.text), Hex(call.text));
  }
}

// A held byte is kept until its unit can be written. With 41 held and room for one unit, the input
// 00 42 00 43 00 gives "A" and a count of 1, and the caller offers the other four bytes again.
// With no room, the completing byte is not consumed at all. An empty call leaves the test for a
// mark open, while a first ordinary unit closes it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf16DecodeSequence,
    ::testing::Values(
        SequenceCase{"HeldByteCompletedNextCall",
                     false,
                     {{{0x41, 0x00, 0x42}, 8, STATUS_MORE_INPUT, 3, u"A"}, {{0x00}, 8, STATUS_OK, 1, u"B"}}},
        SequenceCase{"HeldByteWithRoomForOneUnit",
                     false,
                     {{{0x41}, 8, STATUS_MORE_INPUT, 1, u""},
                      {{0x00, 0x42, 0x00, 0x43, 0x00}, 1, STATUS_MORE_OUTPUT, 1, u"A"},
                      {{0x42, 0x00, 0x43, 0x00}, 8, STATUS_OK, 4, u"BC"}}},
        SequenceCase{"HeldByteWaitsForRoom",
                     true,
                     {{{0x00, 0x41, 0x00}, 8, STATUS_MORE_INPUT, 3, u"A"},
                      {{0x42}, 0, STATUS_MORE_OUTPUT, 0, u""},
                      {{0x42}, 1, STATUS_OK, 1, u"B"}}},
        // A first call with one byte keeps the mark test open: the mark
        // may still be completed by the next byte.
        SequenceCase{"MarkSplitOverTwoCalls",
                     false,
                     {{{0xFF}, 8, STATUS_MORE_INPUT, 1, u""}, {{0xFE, 0x41, 0x00}, 8, STATUS_OK, 3, u"A"}}},
        SequenceCase{"BeMarkSplitOverTwoCalls",
                     true,
                     {{{0xFE}, 8, STATUS_MORE_INPUT, 1, u""}, {{0xFF}, 8, STATUS_OK, 1, u""}, {{0x00, 0x41}, 8, STATUS_OK, 2, u"A"}}},
        SequenceCase{"WrongOrderMarkSplitOverTwoCalls",
                     true,
                     {{{0xFF}, 8, STATUS_MORE_INPUT, 1, u""},
                      // The held first byte is consumed; the count is never
                      // negative and leaves out the second byte, as in one call.
                      {{0xFE, 0x00, 0x41}, 8, STATUS_ILLEGAL_INPUT, 0, u""},
                      {{0xFE, 0x00, 0x41}, 8, STATUS_ILLEGAL_INPUT, 0, u""}}},
        SequenceCase{"FirstByteAloneThenText",
                     false,
                     {{{0x41}, 8, STATUS_MORE_INPUT, 1, u""}, {{0x00, 0x42, 0x00}, 8, STATUS_OK, 3, u"AB"}}},
        SequenceCase{"FirstByteAloneThenNoRoom",
                     false,
                     {{{0x41}, 8, STATUS_MORE_INPUT, 1, u""},
                      {{0x00}, 0, STATUS_MORE_OUTPUT, 0, u""},
                      {{0x00}, 1, STATUS_OK, 1, u"A"}}},
        SequenceCase{"MarkOnlyAtTheStart",
                     false,
                     {{{0x41, 0x00}, 8, STATUS_OK, 2, u"A"}, {{0xFF, 0xFE}, 8, STATUS_OK, 2, u"\uFEFF"}}},
        SequenceCase{"EmptyFirstCallKeepsTheTest",
                     true,
                     {{{}, 8, STATUS_OK, 0, u""}, {{0xFE, 0xFF, 0x00, 0x41}, 8, STATUS_OK, 4, u"A"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The failure is sticky: a second call fails as well, until Reset. The second round shows that
// Reset also reopens the mark test, because the same bytes fail once more.
TEST(Utf16Decoder, WrongOrderMarkFailsUntilResetAndAgainAfterIt) {
  auto dec = MakeDecoder(true);
  const Bytes input = {0xFF, 0xFE, 0x00, 0x41};
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(test::DecodeOnce(*dec, input, 8).status, STATUS_ILLEGAL_INPUT);
    EXPECT_EQ(test::DecodeOnce(*dec, input, 8).status, STATUS_ILLEGAL_INPUT);
    EXPECT_EQ(dec->Reset(), STATUS_OK);
  }
  // After Reset the decoder starts afresh and reads a good text.
  const auto got = test::DecodeOnce(*dec, {0x00, 0x41}, 8);
  EXPECT_EQ(got.status, STATUS_OK);
  EXPECT_EQ(got.text, u"A");
}

// A caller that meets a failure resets the decoder and goes on one byte past
// the count. After a wrong-order mark that lands on the first unit after the
// mark, whether the mark came in one call or its first byte alone: reading
// on from the mark's second byte would take every later unit out of phase
// (U+41FF for "A").
TEST(Utf16Decoder, RecoveryAfterAWrongOrderMarkResumesAtAUnit) {
  // A big-endian mark followed by little-endian text, given to the little-endian decoder. In one
  // call the count is 1 and the skipped byte makes it 2. With the first byte alone, that call
  // counts 1, the failing call counts 0 and the skip again leads to 2, where 41 00 begins.
  const Bytes input = {0xFE, 0xFF, 0x41, 0x00, 0x42, 0x00};
  for (size_t firstPiece : {input.size(), size_t{1}}) {
    SCOPED_TRACE("first call of " + std::to_string(firstPiece) + " bytes");
    auto dec = MakeDecoder(false);
    size_t pos = 0;
    std::u16string text;
    Result failure = STATUS_OK;
    // Only the first call uses the chosen piece size; each later one is offered all that remains,
    // cut to the input's end by the min below.
    for (size_t piece = firstPiece; pos < input.size(); piece = input.size()) {
      const Bytes part(input.begin() + static_cast<std::ptrdiff_t>(pos),
                       input.begin() + static_cast<std::ptrdiff_t>(std::min(input.size(), pos + piece)));
      const auto got = test::DecodeOnce(*dec, part, 8);
      EXPECT_GE(got.consumed, 0) << "a count is never negative";
      text += got.text;
      // The clamp keeps a negative count from becoming a huge unsigned position; the check above
      // has already reported it.
      pos += static_cast<size_t>(std::max(got.consumed, 0));
      if (QV_FAILED(got.status)) {
        // Saved because the loop goes on after the failure and later calls overwrite the status.
        failure = got.status;
        // Without Reset the decoder would go on failing and the rest of the text could not be
        // read.
        dec->Reset();
        ++pos;  // the byte the count leaves out
      }
    }
    EXPECT_EQ(failure, STATUS_ILLEGAL_INPUT);
    EXPECT_EQ(Hex(text), Hex(u"AB"));
  }
}

// The byte 42 is held when Reset comes. Had it stayed, it would have joined the next FF to form
// U+FF42. Instead FF FE is taken as a mark again, so four bytes are consumed for one unit of text.
TEST(Utf16Decoder, ResetDropsTheHeldByteAndReopensTheMarkTest) {
  auto dec = MakeDecoder(false);
  EXPECT_EQ(test::DecodeOnce(*dec, {0x41, 0x00, 0x42}, 8).text, u"A");
  dec->Reset();
  const auto got = test::DecodeOnce(*dec, {0xFF, 0xFE, 0x43, 0x00}, 8);
  EXPECT_EQ(got.text, u"C");
  EXPECT_EQ(got.consumed, 4);
}

TEST(Utf16Decoder, GetMaxLengthCountsAHeldByte) {
  auto dec = MakeDecoder(false);
  int32_t n = -1;
  EXPECT_EQ(dec->GetMaxLength(nullptr, 7, &n), STATUS_OK);
  // Seven bytes make three whole units; the odd one would be held and writes nothing.
  EXPECT_EQ(n, 3);
  test::DecodeOnce(*dec, {0x41}, 8);  // first byte held, mark test pending
  EXPECT_EQ(dec->GetMaxLength(nullptr, 7, &n), STATUS_OK);
  // With the held byte there are eight bytes to read, which make four units.
  EXPECT_EQ(n, 4);
  test::DecodeOnce(*dec, {0x00}, 8);
  EXPECT_EQ(dec->GetMaxLength(nullptr, 7, &n), STATUS_OK);
  // The byte 00 completed the held unit, so the bound falls back to that of the new bytes alone.
  EXPECT_EQ(n, 3);
}

// Any split of the input and any room give the output of one call.
TEST(Utf16Decoder, ChunkingAndRoomDoNotChangeTheText) {
  for (bool be : {false, true}) {
    SCOPED_TRACE(be ? "BE" : "LE");
    // The input opens with a mark in the decoder's own order. It is dropped, so the expected text
    // is kMixedText without it. The U+FFFE inside that text stands past the start and must come
    // through as text.
    Bytes input = InOrder(u"\uFEFF", be);
    const Bytes body = InOrder(kMixedText, be);
    input.insert(input.end(), body.begin(), body.end());
    // Odd chunk sizes cut units in two, and a chunk of one byte also cuts the mark.
    for (size_t chunk = 1; chunk <= input.size(); ++chunk) {
      for (int32_t room = 1; room <= 5; ++room) {
        auto dec = MakeDecoder(be);
        const auto got = test::DecodeInPieces(*dec, input, chunk, room);
        EXPECT_EQ(got.stalls, 0);
        ASSERT_EQ(Hex(got.text), Hex(kMixedText)) << "chunk " << chunk << " room " << room;
      }
    }
  }
}

// Arbitrary bytes, marks of both orders and odd lengths among them: however
// they are cut and whatever the room, the text (or the failure) is that of
// one call.
TEST(Utf16Decoder, ChunkingAndRoomDoNotChangeTheResultOfAnyBytes) {
  std::mt19937 rng(41);
  // A small pool makes marks of both orders likely at the start, and the bytes D8 and DC bring in
  // surrogates.
  static const uint8_t kPool[] = {0xFE, 0xFF, 0x00, 0x41, 0xD8, 0xDC};
  for (int round = 0; round < 300; ++round) {
    // Lengths run from 0 to 9, so empty and odd inputs occur too.
    Bytes input(rng() % 10);
    for (auto& b : input) b = kPool[rng() % std::size(kPool)];
    for (bool be : {false, true}) {
      auto whole = MakeDecoder(be);
      const auto want = test::DecodeWhole(*whole, input);
      for (size_t chunk = 1; chunk <= 4; ++chunk) {
        for (int32_t room = 1; room <= 3; ++room) {
          auto dec = MakeDecoder(be);
          const auto got = test::DecodeInPieces(*dec, input, chunk, room);
          // A failure has to be the same one however the input is cut, and the text written before
          // it must match as well.
          ASSERT_EQ(got.failure, want.failure) << Hex(input) << " chunk " << chunk << " room " << room;
          ASSERT_EQ(Hex(got.text), Hex(want.text)) << Hex(input) << " chunk " << chunk << " room " << room;
        }
      }
    }
  }
}

// Long inputs at every alignment go through the block copy and its swapped
// form; both must agree with the unit-by-unit reading.
TEST(Utf16Decoder, BulkCopyAgreesWithUnitReadingAtAnyAlignment) {
  std::mt19937 rng(7);
  std::u16string text(300, u'\0');
  for (auto& u : text) u = static_cast<char16_t>(rng());
  // A leading U+FEFF would be dropped and U+FFFE would fail, and either would upset the unit
  // counts checked below. Further on in the text both values are ordinary units.
  if (text[0] == 0xFEFF || text[0] == 0xFFFE) text[0] = u'x';
  for (bool be : {false, true}) {
    const Bytes bytes = InOrder(text, be);
    // The padding moves the start of the source by 0 to 3 bytes, so units are also read from odd
    // addresses.
    for (size_t offset = 0; offset < 4; ++offset) {
      for (size_t units : {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{33}, size_t{300}}) {
        Bytes shifted(offset, 0x55);
        shifted.insert(shifted.end(), bytes.begin(), bytes.begin() + static_cast<long>(2 * units));
        auto dec = MakeDecoder(be);
        // The output starts one unit into the buffer, which shifts the destination too. The fill
        // value shows which units were written.
        std::vector<Unichar> dest(units + 1 + test::kGuard, 0xA5A5);
        int32_t srcLength = static_cast<int32_t>(2 * units);
        // One unit more than the text needs, so the decoder has spare room that it must leave
        // alone.
        int32_t destLength = static_cast<int32_t>(units + 1);
        const Result r = dec->Convert(reinterpret_cast<const char*>(shifted.data() + offset), &srcLength,
                                      dest.data() + 1, &destLength);
        EXPECT_EQ(r, STATUS_OK);
        ASSERT_EQ(destLength, static_cast<int32_t>(units));
        EXPECT_EQ(std::u16string(dest.begin() + 1, dest.begin() + 1 + static_cast<long>(units)),
                  text.substr(0, units))
            << "offset " << offset << " units " << units;
        // This is the spare unit directly after the text. It lies within the room that was
        // offered, so a copy that wrote too much would show here.
        EXPECT_EQ(dest[units + 1], 0xA5A5);
      }
    }
  }
}

// Checks the swapping copy on its own, with the destination one byte into its buffer and the
// source at three different offsets.
TEST(SwapCopy16, SwapsEveryUnitAndNothingMore) {
  std::mt19937 rng(3);
  // The largest read ends at byte 202, from 100 units at offset 2, so 256 bytes are enough.
  std::vector<uint8_t> src(256);
  for (auto& b : src) b = static_cast<uint8_t>(rng());
  for (size_t units = 0; units <= 100; ++units) {
    for (size_t offset = 0; offset < 3; ++offset) {
      // One guard byte lies before the output and seven after it.
      std::vector<uint8_t> dest(2 * units + 8, 0xA5);
      SwapCopy16(dest.data() + 1, src.data() + offset, units);
      EXPECT_EQ(dest[0], 0xA5);
      for (size_t i = 0; i < units; ++i) {
        // For unit 0 the output bytes 1 and 2 must be the source bytes at offset + 1 and offset,
        // that is, the pair in reverse.
        ASSERT_EQ(dest[1 + 2 * i], src[offset + 2 * i + 1]);
        ASSERT_EQ(dest[2 + 2 * i], src[offset + 2 * i]);
      }
      for (size_t i = 2 * units + 1; i < dest.size(); ++i) ASSERT_EQ(dest[i], 0xA5) << units;
    }
  }
}

// ---- encoding ----

struct EncoderKind {
  const char* name;
  test::Constructor ctor;
  // Selects the order of the reference bytes and, in the round trip, the decoder that matches the
  // encoder.
  bool bigEndian;
  bool marked;
};

// The marked encoder is listed as big-endian, so its output after the mark equals that of the
// unmarked big-endian one.
const EncoderKind kEncoders[] = {
    {"UTF-16BE", CreateUtf16BeEncoder, true, false},
    {"UTF-16LE", CreateUtf16LeEncoder, false, false},
    {"UTF-16", CreateUtf16Encoder, true, true},
};

TEST(Utf16Encoder, WritesUnitsInItsOrderAndTheMarkFirst) {
  for (const EncoderKind& k : kEncoders) {
    SCOPED_TRACE(k.name);
    auto enc = Make<UnicodeEncoder>(k.ctor);
    Bytes want = k.marked ? Bytes{0xFE, 0xFF} : Bytes{};
    const Bytes body = InOrder(kMixedText, k.bigEndian);
    want.insert(want.end(), body.begin(), body.end());
    // The text has 12 units, which makes 24 bytes, or 26 with a mark, so a room of 64 cannot be
    // what stops the encoder.
    const auto got = test::EncodeOnce(*enc, kMixedText, 64);
    EXPECT_EQ(got.status, STATUS_OK);
    // The count covers units of the text; the mark comes from the encoder and is not part of it.
    EXPECT_EQ(got.consumed, static_cast<int32_t>(kMixedText.size()));
    EXPECT_EQ(Hex(got.bytes), Hex(want));
  }
}

// The mark belongs to the start of the text and not to each call. Once it is written, neither a
// later call nor Finish writes it again.
TEST(Utf16Encoder, MarkIsWrittenOnce) {
  auto enc = Make<UnicodeEncoder>(CreateUtf16Encoder);
  EXPECT_EQ(Hex(test::EncodeOnce(*enc, u"A", 8).bytes), Hex(Bytes{0xFE, 0xFF, 0x00, 0x41}));
  EXPECT_EQ(Hex(test::EncodeOnce(*enc, u"B", 8).bytes), Hex(Bytes{0x00, 0x42}));
  const auto fin = test::FinishOnce(*enc, 8);
  EXPECT_EQ(fin.status, STATUS_OK);
  EXPECT_TRUE(fin.bytes.empty());
}

// Bytes are swapped within each unit, but the two units of a pair keep their order: D83D gives 3D
// D8 and DE00 gives 00 DE.
TEST(Utf16Encoder, PairInLittleEndian) {
  auto enc = Make<UnicodeEncoder>(CreateUtf16LeEncoder);
  EXPECT_EQ(Hex(test::EncodeOnce(*enc, u"\xD83D\xDE00", 8).bytes), Hex(Bytes{0x3D, 0xD8, 0x00, 0xDE}));
}

// Here the room is in bytes and the consumed count in units, the reverse of the decoding cases.
struct EncodeRoomCase {
  const char* name;
  test::Constructor ctor;
  std::u16string input;
  int32_t room;
  Result status;
  int32_t consumed;
  Bytes bytes;
};

class Utf16EncodeRoom : public ::testing::TestWithParam<EncodeRoomCase> {};

TEST_P(Utf16EncodeRoom, StopsBeforeTheUnitThatDoesNotFit) {
  const EncodeRoomCase& c = GetParam();
  auto enc = Make<UnicodeEncoder>(c.ctor);
  const auto got = test::EncodeOnce(*enc, c.input, c.room);
  EXPECT_EQ(got.status, c.status);
  EXPECT_EQ(got.consumed, c.consumed);
  EXPECT_EQ(Hex(got.bytes), Hex(c.bytes));
}

// Units and the mark are written whole. With room for 3 bytes, "AB" gives one unit and leaves the
// third byte unused. The marked encoder with the same room writes its mark and then stops, so a
// call can produce bytes while consuming nothing. An empty input is enough to have the mark
// written.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf16EncodeRoom,
    ::testing::Values(
        EncodeRoomCase{"OddRoom", CreateUtf16BeEncoder, u"AB", 3, STATUS_ENC_MORE_OUTPUT, 1, {0x00, 0x41}},
        EncodeRoomCase{"OneByte", CreateUtf16LeEncoder, u"A", 1, STATUS_ENC_MORE_OUTPUT, 0, {}},
        EncodeRoomCase{"MarkWithoutRoom", CreateUtf16Encoder, u"A", 1, STATUS_ENC_MORE_OUTPUT, 0, {}},
        EncodeRoomCase{"MarkOnly", CreateUtf16Encoder, u"A", 3, STATUS_ENC_MORE_OUTPUT, 0, {0xFE, 0xFF}},
        EncodeRoomCase{"MarkWithEmptyInput", CreateUtf16Encoder, u"", 2, STATUS_OK, 0, {0xFE, 0xFF}},
        EncodeRoomCase{"Exact", CreateUtf16Encoder, u"A", 4, STATUS_OK, 1, {0xFE, 0xFF, 0x00, 0x41}}),
    [](const auto& info) { return std::string(info.param.name); });

// A text with no units still gets its mark, from Finish if no call to Convert has written it.
TEST(Utf16Encoder, FinishWritesThePendingMark) {
  auto enc = Make<UnicodeEncoder>(CreateUtf16Encoder);
  // Too little room: the mark stays pending and Finish says so.
  auto fin = test::FinishOnce(*enc, 1);
  EXPECT_EQ(fin.status, STATUS_ENC_MORE_OUTPUT);
  EXPECT_TRUE(fin.bytes.empty());
  fin = test::FinishOnce(*enc, 2);
  EXPECT_EQ(fin.status, STATUS_OK);
  EXPECT_EQ(Hex(fin.bytes), Hex(Bytes{0xFE, 0xFF}));
  // The mark is no longer pending, so a further Finish succeeds without writing.
  fin = test::FinishOnce(*enc, 2);
  EXPECT_EQ(fin.status, STATUS_OK);
  EXPECT_TRUE(fin.bytes.empty());
}

// A reset encoder starts an unrelated text, which needs its own mark.
TEST(Utf16Encoder, ResetWritesTheMarkAgain) {
  auto enc = Make<UnicodeEncoder>(CreateUtf16Encoder);
  EXPECT_EQ(Hex(test::EncodeOnce(*enc, u"A", 8).bytes), Hex(Bytes{0xFE, 0xFF, 0x00, 0x41}));
  enc->Reset();
  EXPECT_EQ(Hex(test::EncodeOnce(*enc, u"B", 8).bytes), Hex(Bytes{0xFE, 0xFF, 0x00, 0x42}));
  enc->Reset();
  // Finish directly after Reset writes the mark, which shows that Reset makes it pending at once
  // and not at the next unit.
  EXPECT_EQ(Hex(test::FinishOnce(*enc, 8).bytes), Hex(Bytes{0xFE, 0xFF}));
  // The unmarked encoders stay unmarked.
  auto be = Make<UnicodeEncoder>(CreateUtf16BeEncoder);
  be->Reset();
  EXPECT_EQ(Hex(test::EncodeOnce(*be, u"A", 8).bytes), Hex(Bytes{0x00, 0x41}));
}

TEST(Utf16Encoder, GetMaxLengthIsExactAndCountsThePendingMark) {
  for (const EncoderKind& k : kEncoders) {
    SCOPED_TRACE(k.name);
    auto enc = Make<UnicodeEncoder>(k.ctor);
    int32_t n = -1;
    // The bound for these encoders is the true length, two bytes for each unit, and a status of
    // its own says so.
    EXPECT_EQ(enc->GetMaxLength(nullptr, 3, &n), STATUS_ENC_EXACT_LENGTH);
    // Three units take 6 bytes, and the pending mark adds 2.
    EXPECT_EQ(n, k.marked ? 8 : 6);
    // This call writes the mark, so the marked encoder's answer drops to 6 like that of the
    // others.
    test::EncodeOnce(*enc, u"A", 8);
    EXPECT_EQ(enc->GetMaxLength(nullptr, 3, &n), STATUS_ENC_EXACT_LENGTH);
    EXPECT_EQ(n, 6);
  }
}

TEST(Utf16Encoder, ChunkingAndRoomDoNotChangeTheBytes) {
  for (const EncoderKind& k : kEncoders) {
    SCOPED_TRACE(k.name);
    auto whole = Make<UnicodeEncoder>(k.ctor);
    const Bytes want = test::ToBytes(test::EncodeWhole(*whole, kMixedText).bytes);
    for (size_t chunk = 1; chunk <= kMixedText.size(); ++chunk) {
      // The room starts at 2 because a unit takes two bytes: with room for one byte no call could
      // write anything.
      for (int32_t room = 2; room <= 7; ++room) {
        auto enc = Make<UnicodeEncoder>(k.ctor);
        const auto got = test::EncodeInPieces(*enc, kMixedText, chunk, room);
        EXPECT_EQ(got.stalls, 0);
        ASSERT_EQ(Hex(got.bytes), Hex(want)) << "chunk " << chunk << " room " << room;
      }
    }
  }
}

// Encoding then decoding in the same order gives the units back, unpaired
// surrogates and noncharacters included. The one text that does not come
// back is one that starts with U+FEFF (read as a mark) or U+FFFE (read as a
// mark of the other order); that is why "UTF-16" writes a mark.
TEST(Utf16, RoundTripsEveryUnitSequence) {
  std::mt19937 rng(11);
  for (int round = 0; round < 50; ++round) {
    std::u16string text(static_cast<size_t>(rng() % 64), u'\0');
    // Units are drawn from the full 16-bit range, so unpaired surrogates and noncharacters occur
    // without special care.
    for (auto& u : text) u = static_cast<char16_t>(rng());
    for (const EncoderKind& k : kEncoders) {
      SCOPED_TRACE(k.name);
      auto enc = Make<UnicodeEncoder>(k.ctor);
      auto dec = MakeDecoder(k.bigEndian);
      const Bytes bytes = test::ToBytes(test::EncodeWhole(*enc, text).bytes);
      const auto back = test::DecodeWhole(*dec, bytes);
      const bool startsWithMark = !text.empty() && (text[0] == 0xFEFF || text[0] == 0xFFFE);
      // With the marked encoder the decoder takes the encoder's own mark as the mark, so a U+FEFF
      // or U+FFFE that begins the text comes after it and is read as text.
      if (startsWithMark && !k.marked) {
        if (text[0] == 0xFEFF)
          EXPECT_EQ(Hex(back.text), Hex(text.substr(1)));
        else
          EXPECT_EQ(back.failure, STATUS_ILLEGAL_INPUT);
        // The checks below expect the whole text back, which does not hold for this case.
        continue;
      }
      EXPECT_EQ(back.failure, STATUS_OK);
      EXPECT_EQ(Hex(back.text), Hex(text));
    }
  }
}

// Each 16-bit value can be written as it is, so there is nothing to replace. Both error settings
// are accepted, the fallback with a null pointer among them, and each bit of the representable set
// is on.
TEST(Utf16Encoder, RepresentsEveryBmpCodePointAndIgnoresErrorSettings) {
  for (const EncoderKind& k : kEncoders) {
    SCOPED_TRACE(k.name);
    auto enc = Make<UnicodeEncoder>(k.ctor);
    EXPECT_EQ(enc->SetErrorBehavior(ON_ERROR_FALLBACK, nullptr, 0), STATUS_OK);
    EXPECT_EQ(enc->SetErrorBehavior(ON_ERROR_REPLACE, nullptr, u'?'), STATUS_OK);
    auto rep = QvQuery<CharRepresentable>(enc.get());
    ASSERT_TRUE(rep);
    // Starting from zeros makes sure that the ones checked below were written by the call.
    std::vector<uint32_t> set(kRepresentableSetWords, 0);
    EXPECT_EQ(rep->FillRepresentable(set.data()), STATUS_OK);
    for (uint32_t w : set) ASSERT_EQ(w, 0xFFFFFFFFu);
  }
}

}  // namespace
}  // namespace kelvo
