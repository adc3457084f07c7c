// Utf8Decoder: the byte rules and their edge cases, failure offsets, split
// input and output room, guard units past the destination, the fast paths
// against the byte-at-a-time path, and agreement with ICU.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "converters/unicode/utf8_decoder.h"
#include "host/qv_ptr.h"

#if KELVO_HAVE_ICU
#include <unicode/ucnv.h>
#endif

namespace kelvo {
namespace {

// Takes ints so that values above 0x7F can be listed without a cast; as char they would be
// narrowing inside braces. Built with push_back, so a 0x00 in the list counts toward the length
// like other bytes and does not end the string.
std::string Bytes(std::initializer_list<int> list) {
  std::string out;
  for (int b : list) out.push_back(static_cast<char>(b));
  return out;
}

// A stray write is noticed only if it stores something other than this value. Decoded text may
// contain U+A5A5 itself, because the check in Call starts after the reported length.
constexpr Unichar kGuard = 0xA5A5;

// One decoder call as the caller sees it. The defaulted comparison covers status, count and units
// together, so a single EXPECT_EQ or a compared vector of these misses no difference between two
// calls.
struct CallResult {
  Result res;
  // Counted from the start of this call's bytes, and may be -1: a fault at the first byte can
  // belong to a character opened in an earlier call.
  int32_t consumed;
  // The units reported as written, without the untouched rest of the room.
  std::u16string out;
  friend bool operator==(const CallResult&, const CallResult&) = default;
};

// Makes failure messages readable for bytes that are not valid text.
std::string Hex(const std::string& bytes) {
  std::string out;
  // Two digits, the space and the terminating NUL fill this exactly.
  char buf[4];
  // Must be unsigned: a signed 0xE2 would be promoted to FFFFFFE2 and snprintf would cut it to
  // "FFF".
  for (unsigned char c : bytes) {
    snprintf(buf, sizeof buf, "%02X ", c);
    out += buf;
  }
  return out;
}

// Found by gtest through the argument's namespace, so mismatched calls print as fields instead of
// raw memory. The status and the units are in hex; std::dec comes back in between so that the
// consumed count stays decimal. Units are cast to int to be printed as numbers.
std::ostream& operator<<(std::ostream& os, const CallResult& r) {
  os << "{res " << std::hex << r.res << std::dec << ", consumed " << r.consumed << ", units";
  for (Unichar u : r.out) os << ' ' << std::hex << static_cast<int>(u) << std::dec;
  return os << '}';
}

// One call with guard units past the destination; the guards must survive.
template <bool kPlain = false>
CallResult Call(Utf8Decoder& dec, const std::string& bytes, int32_t room) {
  // The room itself is filled with guards too, not just the 8 units after it. That lets the loop
  // below catch a decoder that scribbles inside the room but reports fewer units. With room 0 the
  // decoder still gets a valid pointer.
  std::vector<Unichar> buf(static_cast<size_t>(room) + 8, kGuard);
  // Both lengths go in as what is available and come back as what was consumed and written.
  int32_t srcLen = static_cast<int32_t>(bytes.size());
  int32_t destLen = room;
  // Both paths work on the same decoder object and keep their state in it, so a sequence of calls
  // can be driven through either one.
  Result res = kPlain ? dec.ConvertPlain(bytes.data(), &srcLen, buf.data(), &destLen)
                      : dec.Convert(bytes.data(), &srcLen, buf.data(), &destLen);
  // Nothing changes past the reported length: not in the room, not after it.
  for (size_t i = static_cast<size_t>(std::max(destLen, 0)); i < buf.size(); ++i)
    EXPECT_EQ(buf[i], kGuard) << "written past the reported length, input " << Hex(bytes);
  // These are EXPECT and not ASSERT because gtest's ASSERT macros return without a value, which
  // does not compile in a function returning CallResult. Execution goes on after a failure, hence
  // the clamping of destLen to 0 wherever it is used as an index.
  EXPECT_GE(destLen, 0);
  EXPECT_LE(destLen, room);
  // srcLen is passed on unclamped, since -1 is a meaningful count.
  return {res, srcLen, std::u16string(buf.begin(), buf.begin() + std::max(destLen, 0))};
}

// --- The rules, one call each -------------------------------------------

struct OneCallCase {
  // Becomes the suffix of the test's name, so it must be unique in the table and made of letters,
  // digits and underscores.
  const char* name;
  std::string bytes;
  // In UTF-16 units, without the guards that Call adds.
  int32_t room;
  // Holds for the fast and the plain path alike.
  CallResult expected;
};

class Utf8DecoderOneCall : public testing::TestWithParam<OneCallCase> {};

// Each path starts with a new decoder, so nothing left open by the first call can influence the
// second.
TEST_P(Utf8DecoderOneCall, StatusCountsAndUnits) {
  const OneCallCase& c = GetParam();
  Utf8Decoder fast;
  EXPECT_EQ(Call(fast, c.bytes, c.room), c.expected);
  Utf8Decoder plain;
  EXPECT_EQ(Call<true>(plain, c.bytes, c.room), c.expected);
}

constexpr Result OK = STATUS_OK;
constexpr Result MORE_IN = STATUS_MORE_INPUT;
constexpr Result MORE_OUT = STATUS_MORE_OUTPUT;
// gtest has a macro FAIL() too, but a function-like macro is expanded only when a parenthesis
// follows the name. Here and in the tables an equals sign or a comma follows, so the constant is
// what is meant.
constexpr Result FAIL = STATUS_UNEXPECTED;

// Two kinds of failure count appear. When a continuation is missing, the count is one less than
// the offset of the offending byte, so skipping one byte lands on it and it is decoded afresh: C3
// 41 gives 0, and decoding resumes at 41. When the bad byte cannot start a character, or completes
// an overlong form, the count is that byte's own offset, so the skip passes it: C0 80 gives 1, and
// decoding resumes at 2. Literals such as u"\xFFFD" u"A" are split because a hex escape would
// swallow the A.
INSTANTIATE_TEST_SUITE_P(
    Rules, Utf8DecoderOneCall,
    testing::Values(
        OneCallCase{"Ascii", "Hello", 8, {OK, 5, u"Hello"}},
        OneCallCase{"NulAndDel", Bytes({0x00, 0x7F}), 8, {OK, 2, std::u16string(u"\0\x7F", 2)}},
        OneCallCase{"TwoByte", Bytes({0xC2, 0x80, 0xDF, 0xBF}), 8, {OK, 4, u"\x0080\x07FF"}},
        OneCallCase{"ThreeByte", Bytes({0xE0, 0xA0, 0x80, 0xE2, 0x82, 0xAC, 0xEF, 0xBF, 0xBF}), 8,
                    {OK, 9, u"\x0800\x20AC\xFFFF"}},
        OneCallCase{"FourByte", Bytes({0xF0, 0x9F, 0x98, 0x80}), 8, {OK, 4, u"\xD83D\xDE00"}},
        OneCallCase{"HighestCodePoint", Bytes({0xF4, 0x8F, 0xBF, 0xBF}), 8, {OK, 4, u"\xDBFF\xDFFF"}},
        OneCallCase{"FourByteAbove10FFFFIsReplaced", Bytes({0xF4, 0x90, 0x80, 0x80}), 8,
                    {OK, 4, u"\xFFFD"}},
        OneCallCase{"LeadF5IsReplaced", Bytes({0xF5, 0x80, 0x80, 0x80, 'A'}), 8, {OK, 5, u"\xFFFD" u"A"}},
        OneCallCase{"LeadF7Highest", Bytes({0xF7, 0xBF, 0xBF, 0xBF}), 8, {OK, 4, u"\xFFFD"}},
        OneCallCase{"FiveByteAbove10FFFFIsReplaced", Bytes({0xF8, 0x88, 0x80, 0x80, 0x80}), 8,
                    {OK, 5, u"\xFFFD"}},
        OneCallCase{"SixByteAbove10FFFFIsReplaced", Bytes({0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}), 8,
                    {OK, 6, u"\xFFFD"}},
        OneCallCase{"SixByteHighest", Bytes({0xFD, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF}), 8, {OK, 6, u"\xFFFD"}},
        OneCallCase{"BomAtStartDropped", Bytes({0xEF, 0xBB, 0xBF, 0x41}), 8, {OK, 4, u"A"}},
        OneCallCase{"BomAfterTextDropped", Bytes({0x41, 0xEF, 0xBB, 0xBF}), 8, {OK, 4, u"A"}},
        OneCallCase{"BomsEverywhereDropped",
                    Bytes({0xEF, 0xBB, 0xBF, 0xEF, 0xBB, 0xBF, 'x', 0xEF, 0xBB, 0xBF, 'y'}), 8,
                    {OK, 11, u"xy"}},
        OneCallCase{"LoneHighSurrogatePassesThrough", Bytes({0xED, 0xA0, 0x80}), 8, {OK, 3, u"\xD800"}},
        OneCallCase{"LoneLowSurrogatePassesThrough", Bytes({0xED, 0xBF, 0xBF}), 8, {OK, 3, u"\xDFFF"}},
        OneCallCase{"PairAsTwoThreeByteForms", Bytes({0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}), 8,
                    {OK, 6, u"\xD83D\xDE00"}},
        // Failures: the count says where the caller resumes after Reset and
        // skipping one byte.
        OneCallCase{"ContinuationFirst", Bytes({0x80}), 8, {FAIL, 0, u""}},
        OneCallCase{"ContinuationAfterText", Bytes({'A', 'B', 0xBF, 'C'}), 8, {FAIL, 2, u"AB"}},
        OneCallCase{"ByteFE", Bytes({'A', 0xFE}), 8, {FAIL, 1, u"A"}},
        OneCallCase{"ByteFF", Bytes({0xFF, 'A'}), 8, {FAIL, 0, u""}},
        OneCallCase{"NoContinuationAtSecondByte", Bytes({0xC3, 0x41}), 8, {FAIL, 0, u""}},
        OneCallCase{"NoContinuationLater", Bytes({'A', 0xE2, 0x82, 0x41}), 8, {FAIL, 2, u"A"}},
        OneCallCase{"LeadWhereContinuationExpected", Bytes({0xF0, 0x9F, 0xF0}), 8, {FAIL, 1, u""}},
        OneCallCase{"OverlongTwoByteC0", Bytes({0xC0, 0x80}), 8, {FAIL, 1, u""}},
        OneCallCase{"OverlongTwoByteC1", Bytes({'A', 0xC1, 0xBF, 'B'}), 8, {FAIL, 2, u"A"}},
        OneCallCase{"OverlongThreeByte", Bytes({0xE0, 0x9F, 0xBF}), 8, {FAIL, 2, u""}},
        OneCallCase{"OverlongThreeByteNul", Bytes({0xE0, 0x80, 0x80}), 8, {FAIL, 2, u""}},
        OneCallCase{"OverlongFourByte", Bytes({0xF0, 0x80, 0x80, 0x80}), 8, {FAIL, 3, u""}},
        OneCallCase{"OverlongFourByteFFFF", Bytes({0xF0, 0x8F, 0xBF, 0xBF}), 8, {FAIL, 3, u""}},
        // 5- and 6-byte forms of values below 0x110000 are overlong: a
        // filter that looks for "/" or NUL bytes must not be bypassed.
        OneCallCase{"OverlongFiveByteNul", Bytes({0xF8, 0x80, 0x80, 0x80, 0x80}), 8, {FAIL, 4, u""}},
        OneCallCase{"OverlongFiveByteSlash", Bytes({'x', 0xF8, 0x80, 0x80, 0x80, 0xAF}), 8,
                    {FAIL, 5, u"x"}},
        OneCallCase{"OverlongFiveByteSupplementary", Bytes({0xF8, 0x80, 0x9F, 0x98, 0x80}), 8,
                    {FAIL, 4, u""}},
        OneCallCase{"OverlongFiveByte10FFFF", Bytes({0xF8, 0x84, 0x8F, 0xBF, 0xBF}), 8, {FAIL, 4, u""}},
        OneCallCase{"OverlongSixByteNul", Bytes({0xFC, 0x80, 0x80, 0x80, 0x80, 0x80}), 8,
                    {FAIL, 5, u""}},
        OneCallCase{"OverlongSixByteSupplementary", Bytes({0xFC, 0x80, 0x80, 0x9F, 0x98, 0x80}), 8,
                    {FAIL, 5, u""}},
        // Partial characters and room.
        OneCallCase{"TruncatedThreeByte", Bytes({0xE2, 0x82}), 8, {MORE_IN, 2, u""}},
        OneCallCase{"TruncatedSixByte", Bytes({'A', 0xFC, 0x80, 0x80, 0x80, 0x80}), 8,
                    {MORE_IN, 6, u"A"}},
        OneCallCase{"EmptyInput", "", 8, {OK, 0, u""}},
        OneCallCase{"NoRoom", "A", 0, {MORE_OUT, 0, u""}},
        OneCallCase{"NoRoomBeforeAFault", Bytes({0x80}), 0, {MORE_OUT, 0, u""}},
        OneCallCase{"RoomForOne", "AB", 1, {MORE_OUT, 1, u"A"}},
        OneCallCase{"FullExactly", "AB", 2, {OK, 2, u"AB"}},
        OneCallCase{"RoomTestedBeforeBytesThatWriteNothing", Bytes({'A', 0xEF, 0xBB, 0xBF}), 1,
                    {MORE_OUT, 1, u"A"}},
        OneCallCase{"RoomRunsOutInsideACharacter", Bytes({'A', 0xE2, 0x82, 0xAC}), 1,
                    {MORE_OUT, 1, u"A"}},
        OneCallCase{"SupplementaryWithOneUnitOfRoom", Bytes({0xF0, 0x9F, 0x98, 0x80}), 1,
                    {MORE_OUT, 3, u""}},
        OneCallCase{"SupplementaryAfterTextWithOneUnitLeft", Bytes({'A', 0xF0, 0x9F, 0x98, 0x80}), 2,
                    {MORE_OUT, 4, u"A"}},
        OneCallCase{"ReplacementNeedsOnlyOneUnit", Bytes({0xF4, 0x90, 0x80, 0x80}), 1,
                    {OK, 4, u"\xFFFD"}}),
    [](const testing::TestParamInfo<OneCallCase>& info) { return info.param.name; });

// --- Sequences of calls on one decoder ----------------------------------

struct Step {
  // Just this call's input; bytes an earlier step left unconsumed have to be listed again.
  std::string bytes;
  int32_t room;
  // The count is relative to this step's bytes, not to the whole sequence.
  CallResult expected;
  // Last and defaulted, so that rows which continue from the previous state can leave it out.
  bool resetFirst = false;
};

struct SequenceCase {
  const char* name;
  // Run in order on one decoder; what a step expects depends on the state the earlier ones left.
  std::vector<Step> steps;
};

class Utf8DecoderSequence : public testing::TestWithParam<SequenceCase> {};

// Runs the whole sequence once per path, with a new decoder for each, so that both must hold the
// same state between calls.
TEST_P(Utf8DecoderSequence, EachCall) {
  for (bool plain : {false, true}) {
    Utf8Decoder dec;
    int i = 0;
    for (const Step& step : GetParam().steps) {
      // Names the path and the zero-based call, because the steps have no names of their own.
      SCOPED_TRACE((plain ? "plain, call " : "call ") + std::to_string(i++));
      if (step.resetFirst) {
        EXPECT_EQ(dec.Reset(), STATUS_OK);
      }
      // EXPECT lets the later steps run after a mismatch; their failures may then merely follow
      // from the first one.
      EXPECT_EQ(plain ? Call<true>(dec, step.bytes, step.room) : Call(dec, step.bytes, step.room),
                step.expected);
    }
  }
}

// In SupplementaryResumesWithMoreRoom, room 1 takes three bytes of the emoji and leaves the
// fourth, because a pair is written whole or not at all. Offering 80 again with room 1 consumes 0;
// with room 2 the pair is written, and the status is still MORE_OUT because 'A' is waiting. In the
// minus-one case the lead E2 came in the previous call, so the offending 'A' is at offset 0 and
// the count is 0 - 1 = -1. That character stays open until Reset, whereas an overlong form is
// finished when it fails and needs none.
INSTANTIATE_TEST_SUITE_P(
    Calls, Utf8DecoderSequence,
    testing::Values(
        SequenceCase{"EuroSplitTwoPlusOne",
                     {{Bytes({0xE2, 0x82}), 8, {MORE_IN, 2, u""}},
                      {Bytes({0xAC}), 8, {OK, 1, u"\x20AC"}}}},
        SequenceCase{"EmojiOneByteAtATime",
                     {{Bytes({0xF0}), 8, {MORE_IN, 1, u""}},
                      {Bytes({0x9F}), 8, {MORE_IN, 1, u""}},
                      {Bytes({0x98}), 8, {MORE_IN, 1, u""}},
                      {Bytes({0x80}), 8, {OK, 1, u"\xD83D\xDE00"}}}},
        SequenceCase{"PartialCharacterSurvivesAnEmptyCall",
                     {{Bytes({0xE2}), 8, {MORE_IN, 1, u""}},
                      {"", 8, {MORE_IN, 0, u""}},
                      {Bytes({0x82, 0xAC}), 8, {OK, 2, u"\x20AC"}}}},
        SequenceCase{"PartialCharacterAndNoRoom",
                     {{Bytes({0xE2}), 8, {MORE_IN, 1, u""}},
                      {Bytes({0x82, 0xAC}), 0, {MORE_OUT, 0, u""}},
                      {Bytes({0x82, 0xAC}), 1, {OK, 2, u"\x20AC"}}}},
        SequenceCase{"SupplementaryResumesWithMoreRoom",
                     {{Bytes({0xF0, 0x9F, 0x98, 0x80, 'A'}), 1, {MORE_OUT, 3, u""}},
                      {Bytes({0x80, 'A'}), 1, {MORE_OUT, 0, u""}},
                      {Bytes({0x80, 'A'}), 2, {MORE_OUT, 1, u"\xD83D\xDE00"}},
                      {Bytes({'A'}), 2, {OK, 1, u"A"}}}},
        SequenceCase{"NoContinuationAtFirstByteOfCallReportsMinusOne",
                     {{Bytes({'x', 0xE2}), 8, {MORE_IN, 2, u"x"}},
                      {Bytes({'A', 'B'}), 8, {FAIL, -1, u""}},
                      // Without Reset the partial character is still open.
                      {Bytes({'A', 'B'}), 8, {FAIL, -1, u""}},
                      {Bytes({'A', 'B'}), 8, {OK, 2, u"AB"}, /*resetFirst=*/true}}},
        SequenceCase{"OverlongLeavesRestStateForTheNextByte",
                     {{Bytes({0xC0, 0x80, 'A'}), 8, {FAIL, 1, u""}},
                      {Bytes({'A'}), 8, {OK, 1, u"A"}}}},
        SequenceCase{"ResetDropsPartialCharacter",
                     {{Bytes({0xF0, 0x9F}), 8, {MORE_IN, 2, u""}},
                      {Bytes({0x41}), 8, {OK, 1, u"A"}, /*resetFirst=*/true}}},
        SequenceCase{"BomSplitAcrossCalls",
                     {{Bytes({'A', 0xEF}), 8, {MORE_IN, 2, u"A"}},
                      {Bytes({0xBB}), 8, {MORE_IN, 1, u""}},
                      {Bytes({0xBF, 'B'}), 8, {OK, 2, u"B"}}}}),
    [](const testing::TestParamInfo<SequenceCase>& info) { return info.param.name; });

// --- A caller that skips bad bytes -----------------------------------------

// Decodes the pieces like a stream reader: on failure it resets the decoder
// and skips one byte past the reported count. Grows the room when a call
// makes no progress (a pair needs two units).
template <bool kPlain = false>
std::u16string DecodeSkipping(const std::vector<std::string>& pieces, int32_t room,
                              std::vector<CallResult>* calls = nullptr) {
  // Shared by all the pieces, so a character cut between two of them is completed in the next.
  Utf8Decoder dec;
  std::u16string out;
  for (const std::string& piece : pieces) {
    // Position in the current piece. It moves by the reported counts, which can be -1.
    int64_t offset = 0;
    // Bounds the loop so that a decoder making no progress ends the test with short output instead
    // of hanging it.
    for (int guard = 0; guard < 100000; ++guard) {
      const int32_t r = room;
      // An offset equal to the piece's size gives an empty string, whereas substr would throw for
      // anything larger.
      CallResult c = Call<kPlain>(dec, piece.substr(static_cast<size_t>(std::max<int64_t>(offset, 0))), r);
      // Recorded call by call, so that callers can compare the statuses and counts of two paths
      // and not just the joined text.
      if (calls) calls->push_back(c);
      out += c.out;
      if (c.res == STATUS_MORE_OUTPUT) {
        offset += c.consumed;
        // Happens when a pair is due and one unit is free. With room 1, F0 9F 98 80 first gives
        // count 3, which is progress; the next call, starting at 80, gives 0 and no units.
        // Repeating it with the same room would never end.
        if (c.consumed == 0 && c.out.empty()) {
          // No progress: one more call with room for a pair.
          CallResult c2 = Call<kPlain>(dec, piece.substr(static_cast<size_t>(offset)), 2);
          if (calls) calls->push_back(c2);
          out += c2.out;
          offset += c2.consumed;
          if (c2.res == STATUS_MORE_OUTPUT) continue;
          c = c2;
        } else {
          // Some bytes or units did move, so the same room is offered again from the new offset.
          continue;
        }
      }
      if (QV_FAILED(c.res)) {
        // STATUS_UNEXPECTED is the one failure the decoder is expected to report here.
        EXPECT_EQ(c.res, STATUS_UNEXPECTED);
        // Needed before going on: after a missing continuation the partial character is still
        // open, and the next byte would be refused again.
        dec.Reset();
        // For 'A' E2 82 'B' the count is 2, so the offset becomes 3 and 'B' is decoded as a new
        // character. A count of -1 leaves the offset at 0, and the first byte of the piece is
        // tried once more.
        offset += c.consumed + 1;
        // The bad byte was the last one, so the piece ends without a further, empty call.
        if (offset >= static_cast<int64_t>(piece.size())) break;
        continue;
      }
      // Reached when the piece is used up, with status OK or with a character still open that the
      // next piece may complete.
      break;
    }
  }
  // A character still open after the last piece adds nothing to the result and is not reported.
  return out;
}

// Checks the failure counts by their effect: a bad sequence must vanish without taking a good
// neighbour along. In 'A' E2 E2 82 AC the second E2 is the fault, yet it also starts the euro
// sign; the count is 1, decoding resumes at offset 2, and the sign survives.
TEST(Utf8Decoder, SkippingOneBytePastTheCountDropsExactlyTheBadBytes) {
  struct Case {
    std::string bytes;
    std::u16string expected;
  };
  const Case cases[] = {
      {Bytes({'A', 0x80, 'B'}), u"AB"},
      {Bytes({'A', 0xFF, 0xFE, 'B'}), u"AB"},
      {Bytes({'A', 0xC3, 'B'}), u"AB"},
      {Bytes({'A', 0xE2, 0x82, 'B'}), u"AB"},
      {Bytes({'A', 0xE2, 0xE2, 0x82, 0xAC}), u"A\x20AC"},
      {Bytes({'A', 0xC0, 0x80, 'B'}), u"AB"},
      {Bytes({'A', 0xF0, 0x80, 0x80, 0x80, 'B'}), u"AB"},
      {Bytes({'A', 0xF8, 0x80, 0x80, 0x80, 0xAF, 'B'}), u"AB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Hex(c.bytes));
    EXPECT_EQ(DecodeSkipping({c.bytes}, 16), c.expected);
    // The same bytes one per call: the count may then be -1.
    std::vector<std::string> singles;
    // emplace_back(1, ch) builds a string of one character, which also works for a zero byte.
    for (char ch : c.bytes) singles.emplace_back(1, ch);
    EXPECT_EQ(DecodeSkipping(singles, 16), c.expected);
  }
}

// --- Split input and output room -------------------------------------------

TEST(Utf8Decoder, AnySplitAndAnyRoomGiveTheSameUnits) {
  // The texts contain no faults and end with a complete character, so a single call returns OK and
  // can serve as the reference. The last one mixes byte-order marks, a lone surrogate and values
  // above U+10FFFF, where the units written do not follow simply from the bytes read.
  const std::string texts[] = {
      "plain ascii text",
      Bytes({'A', 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80, 'z'}),
      Bytes({0xEF, 0xBB, 0xBF, 0xD0, 0x96, 0xEF, 0xBB, 0xBF, 0xED, 0xA0, 0x80, 0xF4, 0x90, 0x80,
             0x80, 0xFC, 0x84, 0x80, 0x80, 0x80, 0x80, 0xE4, 0xB8, 0xAD}),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(Hex(text));
    Utf8Decoder whole;
    const CallResult one = Call(whole, text, 64);
    // Fatal, because without a complete reference the comparisons below mean nothing.
    ASSERT_EQ(one.res, STATUS_OK);
    // Goes through all pairs i <= j, empty pieces included. The 24-byte text has 25 * 26 / 2 = 325
    // splits, each run with five rooms.
    for (size_t i = 0; i <= text.size(); ++i) {
      for (size_t j = i; j <= text.size(); ++j) {
        // Room 1 cannot hold a surrogate pair, so it sends DecodeSkipping through its retry with
        // two units.
        for (int32_t room : {1, 2, 3, 5, 64}) {
          const std::vector<std::string> pieces = {text.substr(0, i), text.substr(i, j - i),
                                                   text.substr(j)};
          ASSERT_EQ(DecodeSkipping(pieces, room), one.out)
              << "split " << i << "," << j << " room " << room;
        }
      }
    }
  }
}

// --- Fast paths against the byte-at-a-time path ----------------------------

// Builds text from fragments chosen to hit every rule and every boundary of
// the fast paths: long ASCII runs, valid forms of each length, byte-order
// marks, surrogate forms, faults, overlongs, 5/6-byte forms, truncations.
std::string RandomUtf8(std::mt19937& rng) {
  // The short entries at the end are truncated characters. What follows them is random, so they
  // may meet ASCII, another lead or a stray continuation that completes them: C3 and then 80 is a
  // valid U+00C0.
  static const std::vector<std::string> fragments = {
      "a", "0123456789abcdef", "The quick brown fox jumps over the lazy dog. ", "\n", " ",
      Bytes({0xC3, 0xA9}), Bytes({0xD0, 0x96}), Bytes({0xDF, 0xBF}), Bytes({0xC2, 0x80}),
      Bytes({0xE4, 0xB8, 0xAD}), Bytes({0xE2, 0x82, 0xAC}), Bytes({0xEF, 0xBF, 0xBF}),
      Bytes({0xE0, 0xA0, 0x80}), Bytes({0xF0, 0x9F, 0x98, 0x80}), Bytes({0xF4, 0x8F, 0xBF, 0xBF}),
      Bytes({0xF0, 0x90, 0x80, 0x80}), Bytes({0xEF, 0xBB, 0xBF}), Bytes({0xED, 0xA0, 0x80}),
      Bytes({0xED, 0xBF, 0xBF}), Bytes({0xF4, 0x90, 0x80, 0x80}), Bytes({0xF7, 0xBF, 0xBF, 0xBF}),
      Bytes({0x80}), Bytes({0xBF}), Bytes({0xFE}), Bytes({0xFF}), Bytes({0xC0, 0x80}),
      Bytes({0xC1, 0xBF}), Bytes({0xE0, 0x9F, 0xBF}), Bytes({0xF0, 0x8F, 0xBF, 0xBF}),
      Bytes({0xF8, 0x88, 0x80, 0x80, 0x80}), Bytes({0xF8, 0x80, 0x80, 0x80, 0xAF}),
      Bytes({0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}), Bytes({0xFC, 0x80, 0x80, 0x80, 0x80, 0x80}),
      Bytes({0xC3}), Bytes({0xE2, 0x82}), Bytes({0xF0, 0x9F}), Bytes({0xF0, 0x9F, 0x98}),
  };
  std::uniform_int_distribution<size_t> pick(0, fragments.size() - 1);
  std::uniform_int_distribution<int> count(0, 40);
  std::uniform_int_distribution<int> prefix(0, 31);
  // Moves the first fragment to an offset from 0 to 31, so that it falls at different places of a
  // 16-byte block. With no prefix and no fragments the text is empty, which is allowed.
  std::string out(static_cast<size_t>(prefix(rng)), 'p');
  for (int n = count(rng); n > 0; --n) out += fragments[pick(rng)];
  return out;
}

TEST(Utf8Decoder, FastPathsGiveExactlyWhatThePlainPathGives) {
  // A fixed seed makes a failure repeatable, though the distributions may give other texts with
  // another standard library.
  std::mt19937 rng(20261222);
  std::uniform_int_distribution<int> chunkSize(1, 40);
  for (int iter = 0; iter < 1000; ++iter) {
    const std::string text = RandomUtf8(rng);
    std::vector<std::string> pieces;
    for (size_t pos = 0; pos < text.size();) {
      // Every third text is passed whole, which gives the fast paths long input. The others are
      // cut into pieces of 1 to 40 bytes, with a new size drawn for each, so characters are split
      // between calls.
      const size_t n = iter % 3 == 0 ? text.size() : static_cast<size_t>(chunkSize(rng));
      // substr clips the last piece at the end of the text; pos may then run past the size, which
      // ends the loop.
      pieces.push_back(text.substr(pos, n));
      pos += n;
    }
    // The small rooms stop the output inside short stretches, 16, 17 and 33 lie at and just past
    // multiples of 16 units, and 1000 leaves the fast paths plenty of space.
    for (int32_t room : {1, 2, 3, 7, 16, 17, 33, 1000}) {
      std::vector<CallResult> fastCalls, plainCalls;
      const std::u16string fast = DecodeSkipping<false>(pieces, room, &fastCalls);
      const std::u16string plain = DecodeSkipping<true>(pieces, room, &plainCalls);
      // Stricter than comparing text: the paths must also stop at the same byte with the same
      // status in each call, or a caller could tell them apart.
      ASSERT_EQ(fastCalls, plainCalls) << Hex(text) << " room " << room;
      ASSERT_EQ(fast, plain);
    }
  }
}

// Chat-like text: words of 0 to 20 ASCII bytes (stretches just under, at
// and over the 16-byte blocks), runs of emoji, the 3-byte joiners and
// selectors of emoji sequences, U+FEFF, and now and then a fault inside a
// run. Long enough that the fast path's copies of the caller's units wrap
// around several times.
std::string RandomChat(std::mt19937& rng) {
  // Drawn for about one in ten places of a run, so that long stretches of emoji remain and yet get
  // interrupted by valid characters, replaced values and faults.
  static const std::vector<std::string> others = {
      Bytes({0xE2, 0x80, 0x8D}), Bytes({0xEF, 0xB8, 0x8F}), Bytes({0xE2, 0x9D, 0xA4}),
      Bytes({0xEF, 0xBB, 0xBF}), Bytes({0xD0, 0x96}),       Bytes({0xE0, 0x9F, 0xBF}),
      Bytes({0xF4, 0x90, 0x80, 0x80}), Bytes({0xF0, 0x8F, 0xBF, 0xBF}), Bytes({0xF0, 0x9F, 0x98}),
      Bytes({0x80}), Bytes({0xF8, 0x88, 0x80, 0x80, 0x80}), Bytes({0xF4, 0x8F, 0xBF, 0xBF}),
  };
  std::uniform_int_distribution<int> word(0, 20);
  std::uniform_int_distribution<int> run(1, 5);
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_int_distribution<size_t> other(0, others.size() - 1);
  // Supplies the last two bytes of an emoji. Any pair of continuation bytes after F0 9F is valid,
  // so the faults in the text come from the list above.
  std::uniform_int_distribution<int> low(0x80, 0xBF);
  std::string out;
  // Tested between rounds, so the text can be longer than 400 bytes. A round adds at most 20
  // letters, a separator and five sequences of up to 5 bytes, 46 in all, which gives 445 at the
  // most.
  while (out.size() < 400) {
    // n counts down, so a word of three letters is "dcb".
    for (int n = word(rng); n > 0; --n) out.push_back(static_cast<char>('a' + n % 26));
    out.push_back(kind(rng) == 0 ? '\n' : ' ');
    for (int n = run(rng); n > 0; --n) {
      if (kind(rng) == 0) {
        out += others[other(rng)];
      } else {
        // U+1F000 to U+1FFFF, the emoji planes' block.
        out += Bytes({0xF0, 0x9F, low(rng), low(rng)});
      }
    }
  }
  return out;
}

// The emoji path widens ASCII stretches with stores past them and puts the
// caller's units back; with every room down to a few units short of the
// whole output, and in pieces, it must give exactly what the plain path
// gives and leave nothing changed past the reported length (Call checks).
TEST(Utf8Decoder, EmojiAndWordsGiveExactlyWhatThePlainPathGives) {
  std::mt19937 rng(20261223);
  std::uniform_int_distribution<int> chunkSize(1, 80);
  for (int iter = 0; iter < 60; ++iter) {
    const std::string text = RandomChat(rng);
    Utf8Decoder whole;
    // Measures the output on the plain path. One unit per input byte is enough room, so the call
    // stops at the end of the text or at its first fault, and the rooms below are placed around
    // that point.
    const int32_t units = static_cast<int32_t>(Call<true>(whole, text, static_cast<int32_t>(text.size())).out.size());
    // If the plain path gives 200 units, this tries the 85 rooms from 120 to 204: the output is
    // cut at each of the last 80 units, fits exactly, and has up to four units to spare.
    for (int32_t room = std::max(1, units - 80); room <= units + 4; ++room) {
      Utf8Decoder dec, plain;
      ASSERT_EQ(Call(dec, text, room), Call<true>(plain, text, room)) << Hex(text) << " room " << room;
    }
    // Now the same text goes on after faults and across calls, which the single calls above do not
    // reach.
    std::vector<std::string> pieces;
    for (size_t pos = 0; pos < text.size();) {
      const size_t n = static_cast<size_t>(chunkSize(rng));
      pieces.push_back(text.substr(pos, n));
      pos += n;
    }
    // Rooms smaller than a piece's output make one piece take several calls; 1000 holds the output
    // of any piece here.
    for (int32_t room : {5, 49, 50, 51, 64, 100, 1000}) {
      std::vector<CallResult> fastCalls, plainCalls;
      const std::u16string fast = DecodeSkipping<false>(pieces, room, &fastCalls);
      const std::u16string plain = DecodeSkipping<true>(pieces, room, &plainCalls);
      ASSERT_EQ(fastCalls, plainCalls) << Hex(text) << " room " << room;
      ASSERT_EQ(fast, plain);
    }
  }
}

// Texts whose fast-path stretches end exactly with the input (and a byte or
// two before), behind 0 to 31 ASCII bytes, with the room exact or a little
// larger: the same result as the plain path, nothing past the reported
// units (Call checks).
TEST(Utf8Decoder, FastStretchesEndingTheInputLeaveTheRestAlone) {
  std::string cyrillic, cjk, emoji, mixed;
  // Twelve, eight and six characters make 24 bytes in each of the three scripts, but 12, 8 and 12
  // units of output.
  for (int i = 0; i < 12; ++i) cyrillic += Bytes({0xD0, 0x96});
  for (int i = 0; i < 8; ++i) cjk += Bytes({0xE4, 0xB8, 0xAD});
  for (int i = 0; i < 6; ++i) emoji += Bytes({0xF0, 0x9F, 0x98, 0x80});
  // Changes between all four sequence lengths within 17 bytes, so no stretch of one kind lasts
  // long.
  mixed = "ab" + Bytes({0xD0, 0x96, 0xE4, 0xB8, 0xAD, 0xF0, 0x9F, 0x98, 0x80}) + "cd e" + Bytes({0xC3, 0xA9});
  for (const std::string& tail : {cyrillic, cjk, emoji, mixed, std::string("0123456789abcdefghij")}) {
    for (size_t prefix = 0; prefix < 32; ++prefix) {
      // Cutting one or two bytes leaves the last multi-byte character incomplete, or takes a
      // two-byte one away entirely; the ASCII tail just gets shorter.
      for (size_t cut = 0; cut <= 2; ++cut) {
        const std::string text = std::string(prefix, 'p') + tail.substr(0, tail.size() - cut);
        Utf8Decoder whole;
        // Counts the units of the complete characters, as an incomplete last one writes none.
        const size_t units = Call<true>(whole, text, static_cast<int32_t>(text.size())).out.size();
        // Begins at -1, so a room one unit short is covered as well. The shortest text here still
        // gives several units, so the room stays positive.
        for (int32_t extra = -1; extra <= 8; ++extra) {
          Utf8Decoder dec, plain;
          const int32_t room = static_cast<int32_t>(units) + extra;
          ASSERT_EQ(Call(dec, text, room), Call<true>(plain, text, room)) << Hex(text) << " room " << room;
        }
      }
    }
  }
}

// Runs all 65536 byte pairs behind 0, 1 and 2 letters. Leads of three bytes and more run on into
// "tail", so E2 82 fails at the 't'. The text is at most 8 bytes long and the room is 16, so
// output space plays no part.
TEST(Utf8Decoder, EveryTwoByteSequenceAgreesWithThePlainPath) {
  // Enough text after the pair for the fast path to take it.
  for (int prefix = 0; prefix < 3; ++prefix) {
    for (int a = 0; a < 256; ++a) {
      for (int b = 0; b < 256; ++b) {
        const std::string text = std::string(static_cast<size_t>(prefix), 'p') + Bytes({a, b}) + "tail";
        Utf8Decoder fast, plain;
        ASSERT_EQ(Call(fast, text, 16), Call<true>(plain, text, 16)) << Hex(text);
      }
    }
  }
}

// --- Interface ----------------------------------------------------------------

TEST(Utf8Decoder, MaxLengthIsTheSourceLength) {
  // The bound of one unit per byte holds for all lengths of sequence: one to three bytes give at
  // most one unit, and four bytes give two. The source pointer may be null, as the length alone
  // decides.
  Utf8Decoder dec;
  for (int32_t n : {0, 1, 7, 100000}) {
    // Preset to a value that cannot be a length, so a call that stores nothing is noticed, also
    // for n = 0.
    int32_t out = -1;
    EXPECT_EQ(dec.GetMaxLength(nullptr, n, &out), STATUS_OK);
    EXPECT_EQ(out, n);
  }
}

TEST(Utf8Decoder, ConstructorAndInterfaces) {
  QvPtr<UnicodeDecoder> dec;
  ASSERT_EQ(CreateUtf8Decoder(nullptr, UnicodeDecoder::IID, dec.StartAssignmentVoid()), STATUS_OK);
  ASSERT_TRUE(dec);
  // The decoder must answer for the base interface as well; the pointer also serves as a non-null
  // outer object below.
  QvPtr<qvISupports> base = QvQuery<qvISupports>(dec.get());
  EXPECT_TRUE(base);
  // Starts as OK so that the error seen below must have been stored by the query.
  Result res = STATUS_OK;
  EXPECT_FALSE(QvQuery<UnicodeEncoder>(dec.get(), &res));
  EXPECT_EQ(res, STATUS_NO_INTERFACE);
  // A non-null start value shows that the failing constructor clears the result itself.
  void* out = reinterpret_cast<void*>(0x1);
  // The interface asked for is a supported one, so the refusal is due to the outer object alone.
  EXPECT_EQ(CreateUtf8Decoder(base.get(), UnicodeDecoder::IID, &out), STATUS_NO_AGGREGATION);
  EXPECT_EQ(out, nullptr);
  // With no outer object, the unsupported interface is now the reason for the failure.
  EXPECT_EQ(CreateUtf8Decoder(nullptr, UnicodeEncoder::IID, &out), STATUS_NO_INTERFACE);
  EXPECT_EQ(out, nullptr);
}

// --- Agreement with ICU -------------------------------------------------------

#if KELVO_HAVE_ICU
// ICU's UTF-8 converter with the stop callback: its units, or an empty
// optional when ICU reports an error.
std::optional<std::u16string> IcuDecode(const std::string& bytes) {
  // Shared by all the calls below. ICU functions do nothing when they are handed an error that is
  // already set, so the one test at the end covers opening, setting the callback and converting.
  UErrorCode err = U_ZERO_ERROR;
  // One unit per byte is the most UTF-8 can give; the extra one has room for the NUL that ICU
  // appends.
  std::u16string out(bytes.size() + 1, u'\0');
  UConverter* conv = ucnv_open("UTF-8", &err);
  // By default ICU replaces malformed input with U+FFFD and goes on, which would hide the errors
  // this function has to report.
  ucnv_setToUCallBack(conv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  const int32_t n = ucnv_toUChars(conv, out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                                  static_cast<int32_t>(bytes.size()), &err);
  ucnv_close(conv);
  if (U_FAILURE(err)) return std::nullopt;
  // Drops the terminating NUL and the unused rest.
  out.resize(static_cast<size_t>(n));
  return out;
}

// For input that must decode completely in one call. A fault or an incomplete last character fails
// the EXPECT, but the units written so far are still returned for the comparison that follows.
std::u16string Decode(const std::string& bytes) {
  Utf8Decoder dec;
  CallResult r = Call(dec, bytes, static_cast<int32_t>(bytes.size()) + 1);
  EXPECT_EQ(r.res, STATUS_OK) << Hex(bytes);
  return r.out;
}

// Shifts six bits at a time into the shortest form: U+20AC gives E0|2 = E2, 80|02 = 82 and 80|2C =
// AC. Surrogates would be encoded like other three-byte values, so the caller must leave them out,
// and values must not exceed U+10FFFF.
std::string EncodeCodePoint(uint32_t c) {
  if (c < 0x80) return Bytes({static_cast<int>(c)});
  if (c < 0x800) return Bytes({static_cast<int>(0xC0 | (c >> 6)), static_cast<int>(0x80 | (c & 0x3F))});
  if (c < 0x10000)
    return Bytes({static_cast<int>(0xE0 | (c >> 12)), static_cast<int>(0x80 | ((c >> 6) & 0x3F)),
                  static_cast<int>(0x80 | (c & 0x3F))});
  return Bytes({static_cast<int>(0xF0 | (c >> 18)), static_cast<int>(0x80 | ((c >> 12) & 0x3F)),
                static_cast<int>(0x80 | ((c >> 6) & 0x3F)), static_cast<int>(0x80 | (c & 0x3F))});
}

TEST(Utf8Decoder, AgreesWithIcuOnEveryScalarValueButU_FEFF) {
  // All code points in runs of 64 per call; U+FEFF is the one deviation
  // among scalar values and is listed below.
  std::string text;
  for (uint32_t c = 0; c <= 0x10FFFF; ++c) {
    // Surrogates are not scalar values, and ICU rejects their three-byte forms.
    if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFEFF) continue;
    text += EncodeCodePoint(c);
    // Text is gathered until it passes 4096 bytes, for example 1366 three-byte characters. The
    // second condition flushes the last block, which would otherwise go unchecked.
    if (text.size() > 4096 || c == 0x10FFFF) {
      const auto icu = IcuDecode(text);
      // Must be fatal, because the next line dereferences the optional.
      ASSERT_TRUE(icu.has_value());
      ASSERT_EQ(Decode(text), *icu) << "block ending at U+" << std::hex << c;
      text.clear();
    }
  }
}

// Pins the differences down from both sides: the decoder must give the listed units, and ICU must
// not. Should either of them change its behaviour, the test fails and the list has to be
// reconsidered.
TEST(Utf8Decoder, DeviationsFromIcuAreTheIntendedOnes) {
  struct Case {
    // Shown as the trace of a failing row.
    const char* why;
    std::string bytes;
    std::u16string ours;  // with status STATUS_OK
  };
  const Case deviations[] = {
      {"U+FEFF is dropped anywhere (ICU keeps it)", Bytes({'A', 0xEF, 0xBB, 0xBF, 'B'}), u"AB"},
      {"surrogate code points pass through (ICU rejects them)", Bytes({0xED, 0xA0, 0x80}), u"\xD800"},
      {"a pair as two 3-byte forms gives the pair (ICU rejects it)",
       Bytes({0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}), u"\xD83D\xDE00"},
      {"values above U+10FFFF become U+FFFD (ICU rejects them)", Bytes({0xF4, 0x90, 0x80, 0x80}),
       u"\xFFFD"},
      {"5-byte forms above U+10FFFF become U+FFFD", Bytes({0xF8, 0x88, 0x80, 0x80, 0x80}), u"\xFFFD"},
      {"6-byte forms above U+10FFFF become U+FFFD", Bytes({0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}),
       u"\xFFFD"},
  };
  for (const Case& c : deviations) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(Decode(c.bytes), c.ours);
    const auto icu = IcuDecode(c.bytes);
    // Holds both when ICU reports an error, which is an empty optional, and when it succeeds with
    // other units, as for U+FEFF, which it keeps.
    EXPECT_NE(icu, std::optional<std::u16string>(c.ours));
  }
  // Malformed input fails in both.
  for (const std::string& bad : {Bytes({0x80}), Bytes({0xC0, 0x80}), Bytes({0xE0, 0x80, 0x80}),
                                 Bytes({0xF0, 0x80, 0x80, 0x80}), Bytes({0xC3, 0x41}),
                                 Bytes({0xF8, 0x80, 0x80, 0x80, 0x80})}) {
    // New for each input, since a failure can leave a character open.
    Utf8Decoder dec;
    EXPECT_EQ(Call(dec, bad, 8).res, STATUS_UNEXPECTED) << Hex(bad);
    EXPECT_FALSE(IcuDecode(bad).has_value()) << Hex(bad);
  }
}
#endif

}  // namespace
}  // namespace kelvo
