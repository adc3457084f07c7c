// The harness itself: a correct converter passes every check, and each
// kind of broken converter is caught by the check meant for it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/unit/conformance/engine.h"
#include "tests/unit/support/toy_converters.h"

namespace kelvo::conformance {
namespace {

using testing::Contains;
using testing::HasSubstr;
using test::DecoderFault;
using test::EncoderFault;
using test::FaultyDecoder;
using test::FaultyEncoder;

const std::vector<Bytes> kToyBytes = {
    "ab\x81" "Az",          // a two-byte character between ASCII
    "\xF1\x80\x80" "c",      // a pair from three bytes
    "x\xF2\x81\x82\xF3\x83\x84" "y\x90\x91",
    "a\xFF" "b",             // malformed in the middle
    "\x90\x41\xFF",          // malformed after a character
    "\x90",                  // cut short
    "hello, world",
    "",
};

const std::vector<Text> kToyText = {
    u"ab\u00E9cd",           // shift out and back in
    u"\u00E9",               // Finish must close the shift
    u"x\U0001F600y\u0101",   // a pair
    u"a\u4E00b",             // unrepresentable
    u"\xD83D",               // held high surrogate
    u"a\xD83Dz",             // lone high surrogate
    u"\xDE00\u00E9\u00EA",
    u"plain ASCII text",
    u"",
};

DecoderFactory ToyDecoders(DecoderFault fault) {
  return [fault] { return QvPtr<UnicodeDecoder>(new FaultyDecoder(fault)); };
}

EncoderFactory ToyEncoders(EncoderFault fault, int32_t behavior) {
  return [fault, behavior] {
    QvPtr<UnicodeEncoder> enc(new FaultyEncoder(fault));
    enc->SetErrorBehavior(behavior, nullptr, u'?');
    return enc;
  };
}

TEST(Harness, PassesACorrectDecoder) {
  Findings f;
  CheckDecoderPlans(ToyDecoders(DecoderFault::kNone), kToyBytes, {}, 1, f);
  CheckDecoderReset(ToyDecoders(DecoderFault::kNone), kToyBytes, "fresh \x81\x41", f);
  CheckDecoderMaxLength(ToyDecoders(DecoderFault::kNone), kToyBytes, f);
  EXPECT_TRUE(f.empty()) << f.Summary();
}

TEST(Harness, PassesACorrectEncoder) {
  for (int32_t behavior : {ON_ERROR_SIGNAL, ON_ERROR_REPLACE}) {
    Findings f;
    CheckEncoderPlans(ToyEncoders(EncoderFault::kNone, behavior), kToyText, 1, f);
    CheckEncoderReset(ToyEncoders(EncoderFault::kNone, behavior), kToyText, u"ok\u00E9\u4E00", f);
    CheckEncoderMaxLength(ToyEncoders(EncoderFault::kNone, behavior), kToyText, f);
    EXPECT_TRUE(f.empty()) << f.Summary();
  }
}

struct DecoderFaultCase {
  const char* name;
  DecoderFault fault;
  const char* caughtAs;
};

void PrintTo(const DecoderFaultCase& c, std::ostream* os) { *os << c.name; }

class HarnessCatchesDecoder : public testing::TestWithParam<DecoderFaultCase> {};

TEST_P(HarnessCatchesDecoder, Fault) {
  Findings f;
  CheckDecoderPlans(ToyDecoders(GetParam().fault), kToyBytes, {}, 1, f);
  CheckDecoderReset(ToyDecoders(GetParam().fault), kToyBytes, "\x81\x41", f);
  EXPECT_THAT(f.all(), Contains(HasSubstr(GetParam().caughtAs))) << f.Summary();
}

INSTANTIATE_TEST_SUITE_P(
    Toy, HarnessCatchesDecoder,
    testing::Values(DecoderFaultCase{"WritesPastEnd", DecoderFault::kWritesPastEnd, "wrote past the destination"},
                    DecoderFaultCase{"ScribblesPastLength", DecoderFault::kScribblesPastLength,
                                     "wrote beyond the reported destLength"},
                    DecoderFaultCase{"OverReportsLength", DecoderFault::kOverReportsLength,
                                     "reported destLength 2 for a room of 1"},
                    DecoderFaultCase{"DropsHeldBytes", DecoderFault::kDropsHeldBytes, "output differs"},
                    DecoderFaultCase{"FailsAtCallOffset", DecoderFault::kFailsAtCallOffset, "outcome differs"},
                    DecoderFaultCase{"ResetKeepsState", DecoderFault::kResetKeepsState, "Reset after"}),
    [](const auto& info) { return std::string(info.param.name); });

struct EncoderFaultCase {
  const char* name;
  EncoderFault fault;
  int32_t behavior;
  const char* caughtAs;
};

void PrintTo(const EncoderFaultCase& c, std::ostream* os) { *os << c.name; }

class HarnessCatchesEncoder : public testing::TestWithParam<EncoderFaultCase> {};

TEST_P(HarnessCatchesEncoder, Fault) {
  Findings f;
  CheckEncoderPlans(ToyEncoders(GetParam().fault, GetParam().behavior), kToyText, 1, f);
  CheckEncoderReset(ToyEncoders(GetParam().fault, GetParam().behavior), kToyText, u"ok\u00E9", f);
  EXPECT_THAT(f.all(), Contains(HasSubstr(GetParam().caughtAs))) << f.Summary();
}

INSTANTIATE_TEST_SUITE_P(
    Toy, HarnessCatchesEncoder,
    testing::Values(
        EncoderFaultCase{"WritesPastEnd", EncoderFault::kWritesPastEnd, ON_ERROR_SIGNAL, "wrote past the destination"},
        EncoderFaultCase{"ShiftByteUnchecked", EncoderFault::kShiftByteUnchecked, ON_ERROR_REPLACE,
                         "wrote past the destination"},
        EncoderFaultCase{"FinishRewrites", EncoderFault::kFinishRewrites, ON_ERROR_SIGNAL, "Finish writes without end"},
        EncoderFaultCase{"ResetKeepsShift", EncoderFault::kResetKeepsShift, ON_ERROR_SIGNAL, "Reset after"},
        EncoderFaultCase{"DropsHighSurrogate", EncoderFault::kDropsHighSurrogate, ON_ERROR_REPLACE,
                         "output differs"},
        EncoderFaultCase{"NoMappingUncounted", EncoderFault::kNoMappingUncounted, ON_ERROR_SIGNAL,
                         "STATUS_ENC_NO_MAPPING without consuming the character"}),
    [](const auto& info) { return std::string(info.param.name); });

// Where failures may move with the cuts, the units before them are still
// compared: a decoder that loses a held character is caught, and a correct
// one passes.
TEST(Harness, PrefixModelStillComparesTheUnitsBeforeAFailure) {
  DecoderTraits prefix;
  prefix.failures = FailureModel::kPrefix;
  Findings good, bad;
  CheckDecoderPlans(ToyDecoders(DecoderFault::kNone), kToyBytes, prefix, 1, good);
  CheckDecoderPlans(ToyDecoders(DecoderFault::kDropsHeldBytes), kToyBytes, prefix, 1, bad);
  EXPECT_TRUE(good.empty()) << good.Summary();
  EXPECT_THAT(bad.all(), Contains(HasSubstr("output differs"))) << bad.Summary();
}

// Going on past a failure reaches the bytes behind it: a fault there is
// caught although the first failure comes before it.
TEST(Harness, RecoveryChecksTheBytesAfterAFailure) {
  Findings f;
  CheckDecoderPlans(ToyDecoders(DecoderFault::kDropsHeldBytes), {"\xFF" "ab\x81" "A"}, {}, 1, f);
  EXPECT_THAT(f.all(), Contains(HasSubstr("output differs"))) << f.Summary();
}

// The plans really do reach the cuts and rooms the harness promises.
TEST(Harness, PlansCoverEveryCutOfShortInputsAndSmallRooms) {
  std::vector<Plan> plans = PlansFor(4, 1, true);
  int cuts = 0;
  bool room1 = false, zero = false, empty = false;
  for (const Plan& p : plans) {
    if (!p.pieces.empty() && p.rooms == std::vector<int32_t>{0}) ++cuts;
    for (int32_t r : p.rooms) room1 |= r == 1;
    zero |= p.zeroRoomProbes;
    empty |= p.emptyCalls;
  }
  EXPECT_EQ(cuts, 7);  // 2^(4-1) - 1 ways to cut 4 bytes, with ample room
  EXPECT_TRUE(room1 && zero && empty);
}

}  // namespace
}  // namespace kelvo::conformance
