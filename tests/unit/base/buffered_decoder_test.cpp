// BufferedDecoder over a toy charset whose conversion step keeps nothing:
//   0x00-0x7D        one byte, one unit (the byte)
//   0x7E             malformed: the step fails with STATUS_ILLEGAL_INPUT
//   0x7F             rejected by the scanner: the step stops before it with
//                    STATUS_MORE_INPUT, like a table decoder does
//   0x80-0xEF x      two bytes, one unit (lead << 8 | trail)
//   0xF0-0xFF x y z  four bytes, two units (lead << 8 | x, y << 8 | z)
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "converters/base/buffered_decoder.h"
#include "support/component_constructor.h"
#include "host/qv_ptr.h"

namespace kelvo {
namespace {

constexpr uint8_t kIllegal = 0x7E;
constexpr uint8_t kRejected = 0x7F;

class ToyDecoder : public BufferedDecoder {
 public:
  // The factor matters only for GetMaxLength; the conversion step does not use it. Two is more
  // than this charset needs, as no form gives more than one unit per byte.
  explicit ToyDecoder(int32_t factor = 2) : BufferedDecoder(factor) {}

  // On each way out the two counts say how many bytes were used and how many units were written,
  // and both stop at the end of the last whole character. The base class can therefore keep or
  // offer again what lies after that point.
  Result ConvertNoBuffer(const char* src, int32_t* srcLength, Unichar* dest,
                         int32_t* destLength) override {
    const auto* s = reinterpret_cast<const uint8_t*>(src);
    const auto* end = s + *srcLength;
    Unichar* d = dest;
    Unichar* const destEnd = dest + *destLength;
    Result res = STATUS_OK;
    while (s < end) {
      const uint8_t b = *s;
      if (b == kIllegal) {
        res = STATUS_ILLEGAL_INPUT;
        break;
      }
      // Unlike a truncated character, this stop is not cured by more bytes. It lets a test leave
      // an unread tail of any length, which the sixteen and seventeen byte cases use to reach the
      // limit of the buffer.
      if (b == kRejected) {
        res = STATUS_MORE_INPUT;
        break;
      }
      // Lead 0x81 gives two bytes and one unit; lead 0xF1 gives four bytes and two units.
      const int len = b < 0x80 ? 1 : b < 0xF0 ? 2 : 4;
      const int units = len == 4 ? 2 : 1;
      // Missing input is checked before missing room, so a cut-off character reports
      // STATUS_MORE_INPUT even when the destination is full.
      if (end - s < len) {
        res = STATUS_MORE_INPUT;
        break;
      }
      // Room for all units of the character is needed before any is written, so a four-byte form
      // never leaves half its output behind. With one unit left it writes nothing and stops before
      // its lead.
      if (destEnd - d < units) {
        res = STATUS_MORE_OUTPUT;
        break;
      }
      if (len == 1) {
        *d++ = b;
      } else {
        *d++ = static_cast<Unichar>(b << 8 | s[1]);
        if (len == 4) *d++ = static_cast<Unichar>(s[2] << 8 | s[3]);
      }
      s += len;
    }
    *srcLength = static_cast<int32_t>(s - reinterpret_cast<const uint8_t*>(src));
    *destLength = static_cast<int32_t>(d - dest);
    return res;
  }
};

// Takes ints because values above 0x7F in braces could be rejected as narrowing to char. Zero
// bytes are kept too, as the string is built byte by byte.
std::string Bytes(std::initializer_list<int> list) {
  std::string out;
  for (int b : list) out.push_back(static_cast<char>(b));
  return out;
}

// What one call reported: its status, the bytes it took from the new input, and the units it
// wrote.
struct CallResult {
  Result res;
  int32_t consumed;
  std::u16string out;
};

constexpr Unichar kGuard = 0xA5A5;

// One Convert call with guard units past the destination, which must survive.
CallResult Call(UnicodeDecoder& dec, const std::string& bytes, int32_t room) {
  std::vector<Unichar> buf(static_cast<size_t>(room) + 4, kGuard);
  int32_t srcLen = static_cast<int32_t>(bytes.size());
  int32_t destLen = room;
  Result res = dec.Convert(bytes.data(), &srcLen, buf.data(), &destLen);
  for (size_t i = static_cast<size_t>(room); i < buf.size(); ++i)
    EXPECT_EQ(buf[i], kGuard) << "written past the destination";
  EXPECT_LE(destLen, room);
  // The units are returned for failing statuses too, so tests can check what was written before
  // the fault.
  return {res, srcLen, std::u16string(buf.begin(), buf.begin() + destLen)};
}

// A caller's loop: feeds the pieces in order, calling again on
// STATUS_MORE_OUTPUT with the rest of the piece.
CallResult DecodePieces(UnicodeDecoder& dec, const std::vector<std::string>& pieces,
                        int32_t room) {
  CallResult total{STATUS_OK, 0, {}};
  for (const std::string& piece : pieces) {
    size_t offset = 0;
    // Limits the calls per piece, so a decoder that keeps asking for room can't hang the test.
    for (int guard = 0; guard < 1000; ++guard) {
      CallResult r = Call(dec, piece.substr(offset), room);
      total.out += r.out;
      total.consumed += r.consumed;
      total.res = r.res;
      offset += static_cast<size_t>(r.consumed);
      if (r.res != STATUS_MORE_OUTPUT) break;
      // Asking for more room without having read or written anything would repeat the same call
      // forever, so it is reported at once.
      if (r.consumed == 0 && r.out.empty()) {
        ADD_FAILURE() << "no progress with room " << room;
        return total;
      }
    }
    // STATUS_MORE_INPUT must not count as a failure here: a piece that ends inside a character
    // gives it, and the next piece carries on.
    if (QV_FAILED(total.res)) return total;
    // Bytes the decoder has put aside count as consumed, so a piece is used up even when it ends
    // in the middle of a character.
    EXPECT_EQ(offset, piece.size());
  }
  // The status is that of the last call, so STATUS_OK also means that no unfinished character is
  // held at the end.
  return total;
}

// The input and room of one call, followed by the status, consumed count and units it must give.
struct Step {
  std::string bytes;
  int32_t room;
  Result res;
  int32_t consumed;
  std::u16string out;
  // Calls Reset before this step, which drops the bytes held from the steps before it.
  bool resetFirst = false;
};

struct SequenceCase {
  const char* name;
  std::vector<Step> steps;
};

class BufferedDecoderSequence : public testing::TestWithParam<SequenceCase> {};

TEST_P(BufferedDecoderSequence, EachCallGivesItsStatusCountsAndUnits) {
  // One decoder serves all steps of a case, so what one call holds back reaches the next.
  ToyDecoder dec;
  int i = 0;
  for (const Step& step : GetParam().steps) {
    SCOPED_TRACE("call " + std::to_string(i++));
    if (step.resetFirst) {
      EXPECT_EQ(dec.Reset(), STATUS_OK);
    }
    CallResult r = Call(dec, step.bytes, step.room);
    EXPECT_EQ(r.res, step.res);
    EXPECT_EQ(r.consumed, step.consumed);
    EXPECT_EQ(r.out, step.out);
  }
}

// The toy stops before the first byte of these tails, so the whole tail is left over for the
// buffer. Sixteen bytes are taken in and held; with seventeen the call fails, and only the
// characters before the tail count as consumed.
const std::string k16Tail = Bytes({kRejected}) + std::string(15, 'x');
const std::string k17Tail = Bytes({kRejected}) + std::string(16, 'x');

// A held byte is counted by the call that took it in, not by the one that completes it. With 0x81
// held, the input 0x42 'A' 'B' and room for two units gives 0x8142 and 'A', so two of three bytes
// are consumed. With 0xF1 2 3 held and room for one unit, the byte 4 is not consumed and must be
// passed again. Once sixteen held bytes form no character, further input fails with nothing
// consumed until Reset.
INSTANTIATE_TEST_SUITE_P(
    Cases, BufferedDecoderSequence,
    testing::Values(
        SequenceCase{"PlainCharactersInOneCall",
                     {{Bytes({'A', 0x81, 0x42, 0xF1, 2, 3, 4}), 8, STATUS_OK, 7,
                       u"A\x8142\xF102\x0304"}}},
        SequenceCase{"TwoByteSplitOnePlusOne",
                     {{Bytes({0x81}), 8, STATUS_MORE_INPUT, 1, u""},
                      {Bytes({0x42}), 8, STATUS_OK, 1, u"\x8142"}}},
        SequenceCase{"HeldBytesAndNoRoom",
                     {{Bytes({0x81}), 8, STATUS_MORE_INPUT, 1, u""},
                      {Bytes({0x42}), 0, STATUS_MORE_OUTPUT, 0, u""},
                      {Bytes({0x42}), 8, STATUS_OK, 1, u"\x8142"}}},
        SequenceCase{"HeldBytesAndNoInput",
                     {{Bytes({0x81}), 8, STATUS_MORE_INPUT, 1, u""},
                      {"", 8, STATUS_MORE_INPUT, 0, u""},
                      {Bytes({0x42}), 8, STATUS_OK, 1, u"\x8142"}}},
        SequenceCase{"HeldLeadThenTrailAndTwoMoreWithRoomForTwo",
                     {{Bytes({0x81}), 8, STATUS_MORE_INPUT, 1, u""},
                      {Bytes({0x42, 'A', 'B'}), 2, STATUS_MORE_OUTPUT, 2, u"\x8142" u"A"},
                      {"B", 2, STATUS_OK, 1, u"B"}}},
        SequenceCase{"FourByteSplitOnePlusOnePlusTwo",
                     {{Bytes({0xF1}), 8, STATUS_MORE_INPUT, 1, u""},
                      {Bytes({0x02}), 8, STATUS_MORE_INPUT, 1, u""},
                      {Bytes({0x03, 0x04}), 8, STATUS_OK, 2, u"\xF102\x0304"}}},
        SequenceCase{"FourByteSplitInFourPiecesThenMore",
                     {{Bytes({'A', 0xF1}), 8, STATUS_MORE_INPUT, 2, u"A"},
                      {Bytes({0x02}), 8, STATUS_MORE_INPUT, 1, u""},
                      {Bytes({0x03}), 8, STATUS_MORE_INPUT, 1, u""},
                      {Bytes({0x04, 'B', 0x81}), 8, STATUS_MORE_INPUT, 3, u"\xF102\x0304" u"B"},
                      {Bytes({0x42}), 8, STATUS_OK, 1, u"\x8142"}}},
        SequenceCase{"HeldCharacterNeedsTwoUnitsButOneIsLeft",
                     {{Bytes({0xF1, 2, 3}), 8, STATUS_MORE_INPUT, 3, u""},
                      {Bytes({4, 'A'}), 1, STATUS_MORE_OUTPUT, 0, u""},
                      {Bytes({4, 'A'}), 2, STATUS_MORE_OUTPUT, 1, u"\xF102\x0304"},
                      {"A", 2, STATUS_OK, 1, u"A"}}},
        SequenceCase{"SixteenByteTailIsKept",
                     {{"A" + k16Tail, 8, STATUS_MORE_INPUT, 17, u"A"}}},
        SequenceCase{"SeventeenByteTailFails",
                     {{"A" + k17Tail, 8, STATUS_UNEXPECTED, 1, u"A"}}},
        SequenceCase{"FullBufferThatNeverCompletesFails",
                     {{k16Tail, 8, STATUS_MORE_INPUT, 16, u""},
                      {"y", 8, STATUS_UNEXPECTED, 0, u""},
                      {"y", 8, STATUS_OK, 1, u"y", /*resetFirst=*/true}}},
        SequenceCase{"FailurePassesThroughWithCounts",
                     {{Bytes({'A', 'B', kIllegal, 'C'}), 8, STATUS_ILLEGAL_INPUT, 2, u"AB"}}},
        SequenceCase{"FailureAfterCompletingHeldCharacter",
                     {{Bytes({0x81}), 8, STATUS_MORE_INPUT, 1, u""},
                      {Bytes({0x42, 'A', kIllegal}), 8, STATUS_ILLEGAL_INPUT, 2, u"\x8142" u"A"}}},
        SequenceCase{"TrailBytesAreDataEvenWhenMalformedAlone",
                     {{Bytes({0xF1}), 8, STATUS_MORE_INPUT, 1, u""},
                      {Bytes({0x02, kIllegal}), 8, STATUS_MORE_INPUT, 2, u""},
                      {Bytes({0x04}), 8, STATUS_OK, 1, u"\xF102\x7E04"}}},
        SequenceCase{"ResetDropsHeldBytes",
                     {{Bytes({0x81}), 8, STATUS_MORE_INPUT, 1, u""},
                      {"AB", 8, STATUS_OK, 2, u"AB", /*resetFirst=*/true}}},
        SequenceCase{"EmptyInputWithNothingHeld", {{"", 8, STATUS_OK, 0, u""}}},
        SequenceCase{"NoRoomWithNothingHeld", {{"AB", 0, STATUS_MORE_OUTPUT, 0, u""}}}),
    [](const testing::TestParamInfo<SequenceCase>& info) { return info.param.name; });

// The trail of a four-byte form may be any byte, so 0x7E inside one is data,
// not a fault; that is what the "TrailBytesAreData" case relies on.
// A genuine failure while bytes are held leaves them held and consumes none
// of the new input.
TEST(BufferedDecoder, FailureBeforeHeldBytesAreUsedKeepsThem) {
  // The plain toy accepts any trail byte and would turn 0x81 0x90 into one unit. This variant
  // fails on two leads in a row, which gives a fault that shows only once held and new bytes are
  // joined.
  class FailsOnSecondLead : public ToyDecoder {
   public:
    Result ConvertNoBuffer(const char* src, int32_t* srcLength, Unichar* dest,
                           int32_t* destLength) override {
      // A single byte doesn't meet the condition and goes to the toy, which asks for more input;
      // that is how the first lead comes to be held.
      if (*srcLength >= 2 && static_cast<uint8_t>(src[0]) >= 0x80 &&
          static_cast<uint8_t>(src[1]) >= 0x80) {
        *srcLength = 0;
        *destLength = 0;
        return STATUS_ILLEGAL_INPUT;
      }
      return ToyDecoder::ConvertNoBuffer(src, srcLength, dest, destLength);
    }
  };
  FailsOnSecondLead dec;
  CallResult r = Call(dec, Bytes({0x81}), 8);
  EXPECT_EQ(r.res, STATUS_MORE_INPUT);
  // The held 0x81 meets 0x90 and the step fails before 'A' matters. The consumed count covers new
  // bytes only, so it is 0, and the caller may go on with other input.
  r = Call(dec, Bytes({0x90, 'A'}), 8);
  EXPECT_EQ(r.res, STATUS_ILLEGAL_INPUT);
  EXPECT_EQ(r.consumed, 0);
  EXPECT_EQ(r.out, u"");
  // The held lead is still there and pairs with the next trail byte.
  r = Call(dec, Bytes({0x42}), 8);
  EXPECT_EQ(r.res, STATUS_OK);
  EXPECT_EQ(r.out, u"\x8142");
}

TEST(BufferedDecoder, AnyChunkingAndAnyRoomGiveTheSameText) {
  // Eighteen bytes that give eleven units, mixing all three lengths. Some trail bytes look like
  // leads or like the malformed byte, so a decoder that lost its place at a split would give
  // different text.
  const std::string text = Bytes({'A', 0x81, 0x42, 'B', 0xF1, 0x02, 0x03, 0x04, 0x90, 0x91, 'C',
                                  0xF2, 0x7E, 0x80, 0xFF, 'D', 0xEF, 0xEF});
  // The literals are broken up because a hex escape takes in all hex digits after it: without the
  // break, the letter B would become part of the number before it.
  const std::u16string expected =
      u"A\x8142" u"B\xF102\x0304\x9091" u"C\xF27E\x80FF" u"D\xEFEF";
  {
    ToyDecoder dec;
    CallResult whole = Call(dec, text, 64);
    // The text in one call is checked first, so a failure in the loops below points to the
    // splitting and not to the expected text.
    ASSERT_EQ(whole.res, STATUS_OK);
    ASSERT_EQ(whole.out, expected);
  }
  // Every split into up to three pieces, every room the charset can work
  // with (a four-byte form needs two units at once).
  for (size_t i = 0; i <= text.size(); ++i) {
    // Starting j at i allows empty pieces, so undivided text and splits in two are covered as
    // well, along with calls that bring no input while bytes are held.
    for (size_t j = i; j <= text.size(); ++j) {
      // The rooms tried are 2, 3, 4, 5, 12 and 19: the tight ones stop often, while the last two
      // hold the whole text at once.
      for (int32_t room = 2; room <= 20; room += (room < 5 ? 1 : 7)) {
        ToyDecoder dec;
        CallResult r = DecodePieces(dec, {text.substr(0, i), text.substr(i, j - i), text.substr(j)},
                                    room);
        ASSERT_EQ(r.out, expected) << "split " << i << "," << j << " room " << room;
        ASSERT_EQ(r.res, STATUS_OK);
      }
    }
  }
  // One byte per call.
  for (int32_t room : {2, 3, 64}) {
    ToyDecoder dec;
    std::vector<std::string> pieces;
    // Every character longer than one byte now has to be put together from held bytes, the
    // four-byte forms over four calls.
    for (char c : text) pieces.emplace_back(1, c);
    CallResult r = DecodePieces(dec, pieces, room);
    EXPECT_EQ(r.out, expected) << "room " << room;
    EXPECT_EQ(r.res, STATUS_OK);
  }
}

TEST(BufferedDecoder, GetMaxLengthIsFactorTimesSourceWhateverIsHeld) {
  struct Case {
    int32_t factor;
    int32_t srcLength;
    int32_t expected;
  };
  // A bound too large for the count saturates rather than wrapping negative.
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  // In the second to last case the source length is 1073741824; twice that is 2147483648, one more
  // than the largest count, so the answer is the largest count itself.
  for (const Case& c : {Case{1, 10, 10}, Case{2, 10, 20}, Case{4, 0, 0}, Case{1, 1, 1}, Case{1, kMax, kMax},
                        Case{2, kMax / 2 + 1, kMax}, Case{4, kMax, kMax}}) {
    ToyDecoder dec(c.factor);
    // The answer must be the same with two bytes waiting, so the held bytes are not added to the
    // source length.
    Call(dec, Bytes({0xF1, 2}), 8);  // two bytes held
    int32_t out = -1;
    EXPECT_EQ(dec.GetMaxLength(nullptr, c.srcLength, &out), STATUS_OK);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(BufferedDecoder, ConstructorPatternGivesOneReference) {
  void* raw = nullptr;
  ASSERT_EQ(CreateComponent<ToyDecoder>(nullptr, UnicodeDecoder::IID, &raw), STATUS_OK);
  // Adopt takes over the reference that CreateComponent handed out and adds none, which is why the
  // AddRef below gives 2. An ordinary pointer assignment that took its own reference would leave
  // one that nobody releases.
  QvPtr<UnicodeDecoder> dec = QvPtr<UnicodeDecoder>::Adopt(static_cast<UnicodeDecoder*>(raw));
  EXPECT_EQ(dec->AddRef(), 2u);
  EXPECT_EQ(dec->Release(), 1u);
  CallResult r = Call(*dec, "hi", 4);
  EXPECT_EQ(r.out, u"hi");
}

}  // namespace
}  // namespace kelvo
