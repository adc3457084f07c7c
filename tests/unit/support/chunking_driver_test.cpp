// The chunking driver catches what it is there to catch: a correct toy
// gives the one-call run under every cut and every room, and each fault
// below shows up either as a failed check inside the driver or as a run that
// differs from the one-call run.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

#include "host/qv_ptr.h"
#include "tests/unit/support/chunking_driver.h"
#include "tests/unit/support/toy_converters.h"

namespace kelvo::test {
namespace {

// Toy characters of one, two and three bytes (two units); a character
// needs room for all its units at once.
// ASCII, a two-byte character, a surrogate pair, ASCII.
const std::string kToyBytes = "A\x81\x42" "\xF1\x81\x82" "Z";
const std::u16string kToyText = u"A\u00E9\U00010437Z";
const std::u16string kToyPair = {0xD841, 0xDC82};  // what F1 81 82 decodes to

QvPtr<UnicodeDecoder> Decoder(DecoderFault fault = DecoderFault::kNone) {
  return QvPtr<UnicodeDecoder>(new FaultyDecoder(fault));
}
QvPtr<UnicodeEncoder> Encoder(EncoderFault fault = EncoderFault::kNone) {
  return QvPtr<UnicodeEncoder>(new FaultyEncoder(fault));
}

TEST(ChunkingDriver, CorrectConvertersGiveTheOneCallRunUnderEveryCutAndRoom) {
  const DecodeRun decoded = DecodeWhole(*Decoder(), kToyBytes);
  EXPECT_EQ(decoded.text, u"A\u4142" + kToyPair + u"Z");
  const EncodeRun encoded = EncodeWhole(*Encoder(), kToyText);
  EXPECT_EQ(encoded.bytes, "A" "\x0E\xC3\xA9" "\xF0\x10\x10\x37" "\x0F" "Z");
  for (size_t piece = 1; piece <= kToyBytes.size(); ++piece)
    for (int32_t room = 2; room <= 4; ++room)
      EXPECT_EQ(DecodeInPieces(*Decoder(), kToyBytes, piece, room), decoded) << piece << "/" << room;
  for (size_t piece = 1; piece <= kToyText.size(); ++piece)
    for (int32_t room = 5; room <= 7; ++room)
      EXPECT_EQ(EncodeInPieces(*Encoder(), kToyText, piece, room), encoded) << piece << "/" << room;
}

// A pair needs two units: with one unit of room the call stalls, the driver
// grows the room, and the stall keeps the run from equalling the one-call run.
TEST(ChunkingDriver, AStallIsRetriedWithMoreRoomAndCounted) {
  const DecodeRun run = DecodeInPieces(*Decoder(), "\xF1\x81\x82", 3, 1);
  EXPECT_EQ(run.text, kToyPair);
  EXPECT_EQ(run.stalls, 1);
  EXPECT_NE(run, DecodeWhole(*Decoder(), "\xF1\x81\x82"));
}

TEST(ChunkingDriver, WritingPastTheRoomIsCaughtByTheGuards) {
  EXPECT_NONFATAL_FAILURE(DecodeInPieces(*Decoder(DecoderFault::kWritesPastEnd), "\xF1\x81\x82", 3, 1),
                          "written past the destination");
  EXPECT_NONFATAL_FAILURE(EncodeInPieces(*Encoder(EncoderFault::kWritesPastEnd), u"\u00E9", 1, 1),
                          "written past the destination");
}

// A count larger than the room is reported, and a converter that reports
// progress without end is stopped by the call budget instead of looping.
TEST(ChunkingDriver, OverReportedCountsAndEndlessProgressAreCaught) {
  EXPECT_NONFATAL_FAILURE(DecodeInPieces(*Decoder(DecoderFault::kOverReportsLength), "\xF1\x81\x82", 3, 1),
                          "destLength");
  const DecodeStep endless = [](const char*, int32_t* srcLength, Unichar* dest, int32_t* destLength) {
    *srcLength = 0;
    if (*destLength > 0) dest[0] = u'x';
    *destLength = *destLength > 0 ? 1 : 0;
    return STATUS_MORE_OUTPUT;
  };
  DecodeRun run;
  EXPECT_NONFATAL_FAILURE(run = DecodeInPieces(endless, "AB", 2, 4), "never finishes");
  EXPECT_TRUE(run.stuck);
}

TEST(ChunkingDriver, ACharacterLostAtACutMakesTheRunDiffer) {
  const DecodeRun whole = DecodeWhole(*Decoder(DecoderFault::kDropsHeldBytes), kToyBytes);
  EXPECT_NE(DecodeInPieces(*Decoder(DecoderFault::kDropsHeldBytes), kToyBytes, 1, 8), whole);
  const EncodeRun encoded = EncodeWhole(*Encoder(EncoderFault::kDropsHighSurrogate), kToyText);
  EXPECT_NE(EncodeInPieces(*Encoder(EncoderFault::kDropsHighSurrogate), kToyText, 1, 8), encoded);
}

// Unrepresentable characters are skipped, each at its position; one reported
// without being consumed would never be passed, and is a failure.
TEST(ChunkingDriver, UnmappedCharactersAreRecordedAndMustBeConsumed) {
  const EncodeRun run = EncodeInPieces(*Encoder(), u"A\u4E00B\u4E01", 1, 1);
  EXPECT_EQ(run.bytes, "AB");
  EXPECT_EQ(run.unmapped, (std::vector<size_t>{1, 3}));
  EXPECT_NONFATAL_FAILURE(EncodeInPieces(*Encoder(EncoderFault::kNoMappingUncounted), u"A\u4E00", 2, 8),
                          "without consuming");
}

// A stateless step leaves a cut character unconsumed; the driver offers it
// again in front of the next piece, and what no call took is the run's held
// bytes.
TEST(ChunkingDriver, TheCallerHoldsWhatAStatelessStepLeaves) {
  const DecodeStep pairs = [](const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) {
    int32_t in = 0, out = 0;
    while (in + 2 <= *srcLength && out < *destLength) {
      dest[out++] = static_cast<Unichar>((static_cast<uint8_t>(src[in]) << 8) | static_cast<uint8_t>(src[in + 1]));
      in += 2;
    }
    const Result r = in + 2 <= *srcLength ? STATUS_MORE_OUTPUT : in < *srcLength ? STATUS_MORE_INPUT : STATUS_OK;
    *srcLength = in;
    *destLength = out;
    return r;
  };
  const DecodeRun whole = DecodeInPieces(pairs, "ABCDE", 5, 8, CutBytes::kCallerHolds);
  EXPECT_EQ(whole.text, u"\u4142\u4344");
  EXPECT_EQ(whole.held, "E");
  for (size_t piece = 1; piece <= 5; ++piece)
    for (int32_t room = 1; room <= 3; ++room)
      EXPECT_EQ(DecodeInPieces(pairs, "ABCDE", piece, room, CutBytes::kCallerHolds), whole) << piece << "/" << room;
}

}  // namespace
}  // namespace kelvo::test
