// BufferedEncoder over the toy charset: the internal buffer (bytes that did
// not fit, flushed by the next Convert or by Finish), the three error
// behaviours, the bounded growing loop, Reset and the settings.
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "host/qv_ptr.h"
#include "tests/unit/support/alloc_failure.h"
#include "tests/unit/support/chunking_driver.h"
#include "tests/unit/support/toy_converters.h"

namespace kelvo::test {
namespace {

// Omitted members keep these defaults, so {ON_ERROR_REPLACE, u'?'} leaves the fallback mode at
// kBracketHex, and an empty Settings means signal with a zero replacement.
struct Settings {
  int32_t behavior = ON_ERROR_SIGNAL;
  Unichar replacement = 0;
  ToyFallback::Mode fallback = ToyFallback::kBracketHex;
};

// A fresh encoder with the given settings; the fallback (if used) outlives it.
struct Rig {
  // The fallback is handed over only under ON_ERROR_FALLBACK; other behaviours get a null pointer.
  // SetErrorBehavior must answer STATUS_OK here, even for the unknown behaviour 7 that one case
  // uses.
  explicit Rig(const Settings& settings = {}) : fallback(settings.fallback), toy(new BufferedToyEncoder) {
    FallbackEncoder* fb = settings.behavior == ON_ERROR_FALLBACK ? &fallback : nullptr;
    EXPECT_EQ(toy->SetErrorBehavior(settings.behavior, fb, settings.replacement), STATUS_OK);
  }
  struct Call {
    // srcLength is the number of units the encoder reports as consumed, not the number offered.
    // Finish takes no input and leaves it 0.
    Result status;
    int32_t srcLength;
    std::string bytes;
  };
  Call Convert(std::u16string_view text, int32_t room) {
    // The encoder is told of `room` bytes, while the string holds kGuard more, filled with a known
    // value. With a room of 0 the guard starts at the first byte, so even a single stray write
    // shows.
    std::string out(static_cast<size_t>(room) + kGuard, static_cast<char>(kGuardByte));
    // Both lengths go in as what is offered and come back as what was used, which is why they are
    // copies and not the arguments themselves.
    int32_t sl = static_cast<int32_t>(text.size());
    int32_t dl = room;
    Result r = toy->Convert(text.data(), &sl, out.data(), &dl);
    for (size_t g = static_cast<size_t>(room); g < out.size(); ++g)
      EXPECT_EQ(static_cast<unsigned char>(out[g]), kGuardByte) << "written past the room";
    EXPECT_LE(dl, room);
    // Drops the guard and the unused room, leaving just the bytes that the encoder says it wrote.
    out.resize(static_cast<size_t>(dl));
    return {r, sl, out};
  }
  Call Finish(int32_t room) {
    std::string out(static_cast<size_t>(room) + kGuard, static_cast<char>(kGuardByte));
    int32_t dl = room;
    Result r = toy->Finish(out.data(), &dl);
    for (size_t g = static_cast<size_t>(room); g < out.size(); ++g)
      EXPECT_EQ(static_cast<unsigned char>(out[g]), kGuardByte) << "written past the room";
    out.resize(static_cast<size_t>(dl));
    return {r, 0, out};
  }

  // Must stay declared before `toy`. Members are destroyed in reverse order, so the encoder lets
  // go of its reference while the fallback still exists.
  ToyFallback fallback;
  QvPtr<BufferedToyEncoder> toy;
};

// The text most cases share. When the middle character is reported as unrepresentable it counts as
// consumed: the expected srcLength is 2 and only "A" is written, so a caller can go on with 'B'.
const std::u16string kAGammaB = {u'A', kUnmappable, u'B'};

// One Convert on a fresh encoder.
struct OneCallCase {
  const char* name;
  Settings settings;
  std::u16string input;
  int32_t room;
  Result status;
  int32_t srcLength;
  std::string bytes;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// a dump of the struct's raw bytes.
void PrintTo(const OneCallCase& c, std::ostream* os) { *os << c.name; }

class OneCallTest : public testing::TestWithParam<OneCallCase> {};

TEST_P(OneCallTest, StatusCountsAndBytes) {
  const OneCallCase& c = GetParam();
  Rig rig(c.settings);
  Rig::Call got = rig.Convert(c.input, c.room);
  // Status codes are also printed in hex, since the decimal value in the standard message is hard
  // to match to a constant.
  EXPECT_EQ(got.status, c.status) << std::hex << got.status;
  EXPECT_EQ(got.srcLength, c.srcLength);
  EXPECT_EQ(got.bytes, c.bytes);
}

const Settings kSignal{};
const Settings kReplaceQ{ON_ERROR_REPLACE, u'?'};
const Settings kFallbackHex{ON_ERROR_FALLBACK, 0, ToyFallback::kBracketHex};

// A character cut by the end of the room counts as consumed, and the rest of its bytes stay inside
// the encoder. With 'A' and kFourByte in 4 bytes, 'A' takes one and F4 20 22 fill the others:
// srcLength is 2 and FF is held back. With no room at all nothing is consumed. The kHuge fallback
// depends on the room too: given 300 bytes it writes straight to the caller, but given 20 it would
// have to pass through the capped internal buffer, so the character becomes unrepresentable.
INSTANTIATE_TEST_SUITE_P(
    Cases, OneCallTest,
    testing::Values(
        OneCallCase{"TwoByteCharInOneByteOfRoom", kSignal, {kTwoByte}, 1, STATUS_ENC_MORE_OUTPUT, 1, "\x81"},
        OneCallCase{"FourByteCharInThreeBytesAfterA", kSignal, {u'A', kFourByte}, 4, STATUS_ENC_MORE_OUTPUT, 2,
                    "A\xF4\x20\x22"},
        OneCallCase{"NoRoomAtAll", kSignal, {u'A'}, 0, STATUS_ENC_MORE_OUTPUT, 0, ""},
        OneCallCase{"EmptyInput", kSignal, {}, 4, STATUS_OK, 0, ""},
        OneCallCase{"SignalStopsAfterTheUnrepresentable", kSignal, kAGammaB, 10, STATUS_ENC_NO_MAPPING, 2, "A"},
        OneCallCase{"UnknownBehaviourActsAsSignal", {7, u'?'}, kAGammaB, 10, STATUS_ENC_NO_MAPPING, 2, "A"},
        OneCallCase{"ReplaceWithQuestionMark", kReplaceQ, kAGammaB, 10, STATUS_OK, 3, "A?B"},
        OneCallCase{"ReplaceInExactlyOneByte", kReplaceQ, {kUnmappable}, 1, STATUS_OK, 1, "?"},
        OneCallCase{"ReplaceWithNoRoom", kReplaceQ, {kUnmappable}, 0, STATUS_ENC_MORE_OUTPUT, 0, ""},
        OneCallCase{"ReplacementItselfUnrepresentable", {ON_ERROR_REPLACE, kUnmappable}, kAGammaB, 10,
                    STATUS_ENC_NO_MAPPING, 2, "A"},
        OneCallCase{"TwoByteReplacementInOneByte", {ON_ERROR_REPLACE, kTwoByte}, {kUnmappable}, 1,
                    STATUS_ENC_MORE_OUTPUT, 1, "\x81"},
        OneCallCase{"FallbackWritesItsBytes", kFallbackHex, kAGammaB, 20, STATUS_OK, 3, "A[0393]B"},
        // The fallback needs 6 bytes: the character goes through the
        // internal buffer like one that did not fit.
        OneCallCase{"FallbackNeedingMoreRoom", kFallbackHex, {u'A', kUnmappable, u'B'}, 4, STATUS_ENC_MORE_OUTPUT,
                    2, "A[03"},
        OneCallCase{"FallbackFailing", {ON_ERROR_FALLBACK, 0, ToyFallback::kFail}, kAGammaB, 20, STATUS_FAILURE, 2,
                    "A"},
        // Fails only once it has room, that is in the internal buffer: the
        // failure is still the call's result.
        OneCallCase{"FallbackFailingInTheInternalBuffer", {ON_ERROR_FALLBACK, 0, ToyFallback::kFailWithRoom},
                    kAGammaB, 3, STATUS_FAILURE, 2, "A"},
        // Asking for room that no buffer size satisfies makes the character
        // unrepresentable.
        OneCallCase{"FallbackAlwaysAskingForRoom", {ON_ERROR_FALLBACK, 0, ToyFallback::kAlwaysMoreOutput}, kAGammaB,
                    20, STATUS_ENC_NO_MAPPING, 2, "A"},
        OneCallCase{"FallbackLargerThanTheBufferCap", {ON_ERROR_FALLBACK, 0, ToyFallback::kHuge}, kAGammaB, 20,
                    STATUS_ENC_NO_MAPPING, 2, "A"},
        OneCallCase{"FallbackOf300BytesWithTheRoomForIt", {ON_ERROR_FALLBACK, 0, ToyFallback::kHuge}, {kUnmappable},
                    300, STATUS_OK, 1, std::string(300, '#')},
        // A code the charset cannot place, whatever the room, is reported
        // as unrepresentable through the error behaviour in force.
        OneCallCase{"NeverFitsUnderSignal", kSignal, {u'A', kNeverFits, u'B'}, 20, STATUS_ENC_NO_MAPPING, 2, "A"},
        OneCallCase{"NeverFitsUnderReplace", kReplaceQ, {u'A', kNeverFits, u'B'}, 20, STATUS_OK, 3, "A?B"},
        OneCallCase{"NeverFitsUnderFallback", kFallbackHex, {u'A', kNeverFits, u'B'}, 20, STATUS_OK, 3, "A[E000]B"},
        OneCallCase{"NeverFitsReplacedByItself", {ON_ERROR_REPLACE, kNeverFits}, {u'A', kNeverFits, u'B'}, 20,
                    STATUS_ENC_NO_MAPPING, 2, "A"},
        OneCallCase{"LongCharacterThroughAGrownBuffer", kSignal, {u'A', kLong}, 11, STATUS_ENC_MORE_OUTPUT, 2,
                    "A" + std::string(10, '\xE1')}),
    [](const testing::TestParamInfo<OneCallCase>& info) { return std::string(info.param.name); });

TEST(BufferedEncoderTest, PendingBytesGoOutFirstInTheNextConvert) {
  Rig rig;
  // Leaves three bytes of the character pending, 20 22 FF, which the following calls draw down.
  EXPECT_EQ(rig.Convert(std::u16string{kFourByte}, 1).bytes, "\xF4");
  // No room: nothing consumed, nothing written, the bytes stay.
  Rig::Call none = rig.Convert(u"A", 0);
  EXPECT_EQ(none.status, STATUS_ENC_MORE_OUTPUT);
  EXPECT_EQ(none.srcLength, 0);
  // Room for part of the pending bytes only: the input is not touched.
  Rig::Call part = rig.Convert(u"A", 2);
  EXPECT_EQ(part.status, STATUS_ENC_MORE_OUTPUT);
  EXPECT_EQ(part.srcLength, 0);
  EXPECT_EQ(part.bytes, "\x20\x22");
  Rig::Call rest = rig.Convert(u"AB", 10);
  EXPECT_EQ(rest.status, STATUS_OK);
  EXPECT_EQ(rest.srcLength, 2);
  // The literal is split because a hex escape takes in all the hex digits that follow; "\xFFAB"
  // would be read as one escape.
  EXPECT_EQ(rest.bytes, "\xFF" "AB");
}

// Three bytes are pending and each call has room for two, so the first returns 20 22 and asks for
// more room, and the second returns FF. The third shows that a completed Finish can be repeated
// without writing the bytes again.
TEST(BufferedEncoderTest, FinishWritesPendingBytes) {
  Rig rig;
  rig.Convert(std::u16string{kFourByte}, 1);
  Rig::Call a = rig.Finish(2);
  EXPECT_EQ(a.status, STATUS_ENC_MORE_OUTPUT);
  EXPECT_EQ(a.bytes, "\x20\x22");
  Rig::Call b = rig.Finish(2);
  EXPECT_EQ(b.status, STATUS_OK);
  EXPECT_EQ(b.bytes, "\xFF");
  Rig::Call c = rig.Finish(2);
  EXPECT_EQ(c.status, STATUS_OK);
  EXPECT_EQ(c.bytes, "");
}

TEST(BufferedEncoderTest, FinishWithNothingHeldWritesNothing) {
  Rig rig;
  Rig::Call f = rig.Finish(8);
  EXPECT_EQ(f.status, STATUS_OK);
  EXPECT_EQ(f.bytes, "");
}

TEST(BufferedEncoderTest, ClosingBytesLongerThanTheBufferComeOutOnce) {
  Rig rig;
  rig.toy->closing = "0123456789abcdefghij";  // 20 bytes: the buffer grows to 32
  // The character is 81 41; 81 goes out here and 41 waits. A two-byte character is also what makes
  // closing bytes due, as Expected models with `shifted`.
  rig.Convert(std::u16string{kTwoByte}, 1);    // one byte pending before them
  std::string all;
  // 1 pending byte and 20 closing bytes make 21, or three calls of 7. The limit of ten calls turns
  // an encoder that never reports STATUS_OK into a failed comparison instead of a hang.
  for (int i = 0; i < 10; ++i) {
    Rig::Call f = rig.Finish(7);
    all += f.bytes;
    if (f.status == STATUS_OK) break;
    ASSERT_EQ(f.status, STATUS_ENC_MORE_OUTPUT);
  }
  EXPECT_EQ(all, "\x41" "0123456789abcdefghij");
}

// Finish is called twice to show that the failure is stable: the second call neither hangs nor
// reports success after the first gave up.
TEST(BufferedEncoderTest, ClosingBytesThatNeverFitFailInsteadOfGrowingForever) {
  Rig rig;
  rig.toy->closingNeverFits = true;
  EXPECT_EQ(rig.Finish(8).status, STATUS_UNEXPECTED);
  EXPECT_EQ(rig.Finish(8).status, STATUS_UNEXPECTED);
}

TEST(BufferedEncoderTest, GrowingStopsAtTheCap) {
  Rig rig;
  rig.Convert(std::u16string{kNeverFits}, 4);
  // Equality checks both sides: the encoder really offered the full cap before giving up on the
  // character, and never offered more than that.
  EXPECT_EQ(rig.toy->largestRoom, BufferedEncoder::kMaxBufferCapacity);
}

// Without the reset, 20 22 FF would come out ahead of "A?B". Getting '?' instead of
// STATUS_ENC_NO_MAPPING shows that the replace behaviour and its character both survived.
TEST(BufferedEncoderTest, ResetDropsPendingBytesAndKeepsSettings) {
  Rig rig(kReplaceQ);
  rig.Convert(std::u16string{kFourByte}, 1);
  EXPECT_EQ(rig.toy->Reset(), STATUS_OK);
  Rig::Call c = rig.Convert(kAGammaB, 10);
  EXPECT_EQ(c.status, STATUS_OK);
  EXPECT_EQ(c.bytes, "A?B");
  EXPECT_EQ(rig.Finish(8).bytes, "");
}

TEST(BufferedEncoderTest, FallbackWithoutEncoderIsRefusedAndChangesNothing) {
  Rig rig(kReplaceQ);
  // The refused call also carries a new replacement, u'X'. The '?' in the next output shows that
  // the arguments are checked before any setting is stored.
  EXPECT_EQ(rig.toy->SetErrorBehavior(ON_ERROR_FALLBACK, nullptr, u'X'), STATUS_NULL_POINTER);
  EXPECT_EQ(rig.Convert(kAGammaB, 10).bytes, "A?B");
}

// A null fallback is refused only when the behaviour needs one.
TEST(BufferedEncoderTest, ReplaceWithNullFallbackIsAccepted) {
  Rig rig;
  EXPECT_EQ(rig.toy->SetErrorBehavior(ON_ERROR_REPLACE, nullptr, u'?'), STATUS_OK);
  EXPECT_EQ(rig.Convert(kAGammaB, 10).bytes, "A?B");
}

TEST(BufferedEncoderTest, HoldsOneCountedReferenceToTheFallback) {
  // Lives on the stack and is used again after its count has gone back to 0, so its Release must
  // not delete it.
  ToyFallback fb;
  {
    QvPtr<BufferedToyEncoder> toy(new BufferedToyEncoder);
    EXPECT_EQ(toy->SetErrorBehavior(ON_ERROR_FALLBACK, &fb, 0), STATUS_OK);
    EXPECT_EQ(fb.refCount, 1);
    // Setting the same fallback again must take one reference and drop one, leaving the count at
    // 1. A missed release would show as 2.
    EXPECT_EQ(toy->SetErrorBehavior(ON_ERROR_FALLBACK, &fb, 0), STATUS_OK);
    EXPECT_EQ(fb.refCount, 1);
    EXPECT_EQ(toy->SetErrorBehavior(ON_ERROR_SIGNAL, nullptr, 0), STATUS_OK);
    EXPECT_EQ(fb.refCount, 0);
    // Signal keeps a fallback it is given, unused.
    EXPECT_EQ(toy->SetErrorBehavior(ON_ERROR_SIGNAL, &fb, 0), STATUS_OK);
    EXPECT_EQ(fb.refCount, 1);
    EXPECT_EQ(toy->Reset(), STATUS_OK);
    EXPECT_EQ(fb.refCount, 1);
  }
  EXPECT_EQ(fb.refCount, 0) << "released with the encoder";
  // No text is converted with this fallback, so holding it must not have called it.
  EXPECT_EQ(fb.calls, 0);
}

TEST(BufferedEncoderTest, GetMaxLengthCountsBytesPerCharacterOnly) {
  // The 4 is the bytes per character, so 10 characters give 40. The source pointer is null in
  // these calls: the answer depends on the length alone.
  QvPtr<BufferedToyEncoder> toy(new BufferedToyEncoder(nullptr, 4));
  int32_t n = -1;
  EXPECT_EQ(toy->GetMaxLength(nullptr, 10, &n), STATUS_OK);
  EXPECT_EQ(n, 40);
  // Pending bytes are not counted.
  Unichar c = kFourByte;
  char out[1];
  int32_t sl = 1, dl = 1;
  // One byte of room for a four-byte character leaves three bytes pending, yet the answer below
  // stays 40 and not 43. A caller that sizes its output by GetMaxLength must allow for pending
  // bytes itself.
  toy->Convert(&c, &sl, out, &dl);
  EXPECT_EQ(toy->GetMaxLength(nullptr, 10, &n), STATUS_OK);
  EXPECT_EQ(n, 40);
  // A count too large for 32 bits is held at the largest one.
  EXPECT_EQ(toy->GetMaxLength(nullptr, std::numeric_limits<int32_t>::max(), &n), STATUS_OK);
  EXPECT_EQ(n, std::numeric_limits<int32_t>::max());
}

// Unlike an unrepresentable character, one that fails for lack of memory is not counted as
// consumed, so the caller can offer it again once memory is available.
TEST(BufferedEncoderTest, RefusedBufferGrowthFailsCleanlyAndLeavesTheEncoderUsable) {
  Rig rig;
  {
    FailNothrowAllocations fail;
    Rig::Call c = rig.Convert(std::u16string{u'A', kLong}, 3);  // 40 bytes: the buffer must grow
    EXPECT_EQ(c.status, STATUS_OUT_OF_MEMORY);
    EXPECT_EQ(c.srcLength, 1) << "the long character stays unconsumed";
    EXPECT_EQ(c.bytes, "A");
    // Proves that an allocation was really refused; otherwise the test could pass without reaching
    // the growth path.
    EXPECT_GT(fail.refused(), 0);
    // Characters that fit the buffer it has still work.
    Rig::Call small = rig.Convert(std::u16string{kFourByte}, 1);
    EXPECT_EQ(small.status, STATUS_ENC_MORE_OUTPUT);
    // Exactly these three bytes also show that the failed long character left nothing in the
    // buffer.
    EXPECT_EQ(rig.Finish(8).bytes, "\x20\x22\xFF");
  }
  // Allocations work again outside the block above, so the same encoder can now grow its buffer
  // and deliver all the bytes, three at a time.
  EncodeRun run = EncodeInPieces(*rig.toy, std::u16string{kLong}, 1, 3);
  EXPECT_EQ(run.bytes, std::string(kLongLength, '\xE1'));
}

// ---- Streaming: any piece size and any room give the one-call result ----

const std::vector<Unichar> kAlphabet = {u'A', u'b', u'7',     u' ',      u'?',   kTwoByte,
                                        kFourByte, kLong, kUnmappable, kNeverFits};

// Set as the toy's closing bytes in the streaming test and appended by Expected when they are due.
const std::string kClosing = "~}";

// What the toy charset and the behaviour make of a text, worked out without
// the encoder.
EncodeRun Expected(const std::u16string& text, const Settings& settings) {
  EncodeRun run;
  // Becomes true once a two-byte character has been written; only then are closing bytes expected
  // at the end.
  bool shifted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    std::string bytes;
    if (ToyBytes(text[i], &bytes)) {
      run.bytes += bytes;
      // A length of 2 is what marks the shifting character. The replacement branch below does not
      // track it, as the replacements used in the streaming test, '?' and kFourByte, are not two
      // bytes long.
      shifted = shifted || bytes.size() == 2;
    } else if (settings.behavior == ON_ERROR_REPLACE && ToyBytes(settings.replacement, &bytes)) {
      run.bytes += bytes;
    } else if (settings.behavior == ON_ERROR_FALLBACK) {
      static const char kHex[] = "0123456789ABCDEF";
      run.bytes += '[';
      // Takes the four hex digits from the top: U+0393 gives 0, 3, 9, 3 and so "[0393]", the form
      // the kBracketHex fallback writes.
      for (int shift = 12; shift >= 0; shift -= 4) run.bytes += kHex[(text[i] >> shift) & 0xF];
      run.bytes += ']';
    } else {
      // Also reached under ON_ERROR_REPLACE when the replacement itself has no bytes in the
      // charset.
      run.unmapped.push_back(i);
    }
  }
  if (shifted) run.bytes += kClosing;
  return run;
}

TEST(BufferedEncoderTest, AnyPiecesAndAnyRoomGiveTheSameBytes) {
  const std::vector<Settings> behaviours = {kSignal, kReplaceQ, {ON_ERROR_REPLACE, kFourByte}, kFallbackHex};
  // 39 and 41 lie on either side of the 40-byte long character, so it is tried with a room just
  // too small and one just large enough.
  const std::vector<int32_t> rooms = {1, 2, 3, 4, 5, 6, 7, 15, 16, 17, 39, 41, 64};
  // The fixed seed and plain `%` give the same texts on every platform; the standard's
  // distributions may differ between libraries.
  std::mt19937 rng(20261222);
  for (int t = 0; t < 150; ++t) {
    std::u16string text;
    size_t len = 1 + rng() % 12;
    for (size_t i = 0; i < len; ++i) text += kAlphabet[rng() % kAlphabet.size()];
    for (const Settings& settings : behaviours) {
      EncodeRun expected = Expected(text, settings);
      Rig whole(settings);
      whole.toy->closing = kClosing;
      // Checked before any splitting, so a failure here points to the encoding or to Expected, and
      // one further down to the handling of pieces and rooms.
      ASSERT_EQ(EncodeWhole(*whole.toy, text), expected);
      for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, len}) {
        Rig rig(settings);
        rig.toy->closing = kClosing;
        for (int32_t room : rooms) {
          // ASSERT_EQ ends the test at the first mismatch, so this trace is what identifies the
          // failing combination.
          SCOPED_TRACE(testing::Message() << "text #" << t << " piece " << piece << " room " << room
                                          << " behaviour " << settings.behavior);
          ASSERT_EQ(EncodeInPieces(*rig.toy, text, piece, room), expected);
          // Finish left nothing behind, so the same encoder serves again.
        }
      }
    }
  }
}

}  // namespace
}  // namespace kelvo::test
