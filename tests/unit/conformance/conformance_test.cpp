// Runs every registered converter, and every joined line, through the
// harness (conformance.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>

#include "tests/unit/conformance/conformance.h"
#include "tests/unit/conformance/registered.h"
#include "tests/unit/conformance/samples.h"

namespace kelvo::conformance {
namespace {

struct Subject {
  std::string charset;
  const Charset* line;  // null when the charset has not joined explicitly
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Subject; without it a failing parameter would be printed as raw bytes.
void PrintTo(const Subject& s, std::ostream* os) { *os << s.charset; }

// GoogleTest accepts only letters, digits and underscores in a parameter name, so other characters
// become underscores: "ISO-2022-KR" is listed as ISO_2022_KR. Two charsets that differ only in
// punctuation would get the same name, which GoogleTest rejects.
std::string TestName(const testing::TestParamInfo<Subject>& info) {
  std::string name;
  for (char c : info.param.charset) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

// The union of what is registered and what the joined lines promise for one direction. A promised
// name missing from the registered list is appended all the same, so that its SetUp finds no
// converter and fails; leaving it out would let a broken promise pass unnoticed.
std::vector<Subject> Subjects(unsigned direction) {
  std::vector<std::string> names = direction == kDecoder ? RegisteredDecoders() : RegisteredEncoders();
  for (const Charset& c : JoinedCharsets())
    if ((c.directions & direction) && std::find(names.begin(), names.end(), c.name) == names.end())
      names.push_back(c.name);
  std::vector<Subject> subjects;
  for (const std::string& n : names) subjects.push_back({n, FindJoined(n)});
  return subjects;
}

// Gives a factory instead of an encoder, because the checks need a converter in its initial state
// for each run. Charset and behavior are captured by value, so the factory may outlive the
// arguments. It returns null when the charset has no encoder.
EncoderFactory EncoderWith(const std::string& charset, int32_t behavior) {
  return [charset, behavior] {
    QvPtr<UnicodeEncoder> enc = CreateEncoder(charset);
    // Encoders that ignore or refuse the settings keep their own behaviour;
    // the harness compares each encoder with itself.
    if (enc)
      enc->SetErrorBehavior(behavior, behavior == ON_ERROR_FALLBACK ? MakeBracketFallback().get() : nullptr, u'?');
    // The temporary that owned the fallback is gone by now, so an encoder that uses it must have
    // taken its own reference in SetErrorBehavior.
    return enc;
  };
}

const char* BehaviorName(int32_t behavior) {
  return behavior == ON_ERROR_SIGNAL     ? "ON_ERROR_SIGNAL"
         : behavior == ON_ERROR_REPLACE ? "ON_ERROR_REPLACE with \"?\""
                                        : "ON_ERROR_FALLBACK writing [XXXX]";
}

// Samples are made once per charset and shared by its tests.
const TextSamples& TextSamplesOf(const std::string& charset) {
  // References into a std::map stay valid when other entries are added, which the callers count
  // on: they keep the returned reference while other samples may be made.
  static std::map<std::string, TextSamples> cache;
  auto it = cache.find(charset);
  if (it == cache.end()) {
    QvPtr<UnicodeEncoder> enc = EncoderWith(charset, ON_ERROR_REPLACE)();
    it = cache.emplace(charset, MakeTextSamples(enc.get(), FindJoined(charset), SeedFor(charset))).first;
  }
  return it->second;
}

const ByteSamples& ByteSamplesOf(const std::string& charset) {
  static std::map<std::string, ByteSamples> cache;
  auto it = cache.find(charset);
  if (it == cache.end()) {
    // A charset that only decodes has no encoder to write valid text with, so the sample maker
    // gets null for both the factory and the text samples.
    bool haveEncoder = static_cast<bool>(CreateEncoder(charset));
    EncoderFactory make = EncoderWith(charset, ON_ERROR_REPLACE);
    ByteSamples b = haveEncoder ? MakeByteSamples(&make, &TextSamplesOf(charset), FindJoined(charset), SeedFor(charset))
                                : MakeByteSamples(nullptr, nullptr, FindJoined(charset), SeedFor(charset));
    it = cache.emplace(charset, std::move(b)).first;
  }
  return it->second;
}

class ConformanceTest : public testing::TestWithParam<Subject> {
 protected:
  const std::string& charset() const { return GetParam().charset; }
  unsigned quirks() const { return GetParam().line ? GetParam().line->quirks : 0; }
};

class DecoderConformance : public ConformanceTest {
 protected:
  void SetUp() override {
    // FAIL in SetUp is fatal, and GoogleTest then skips the test body, so the bodies may use the
    // converter without a null check.
    if (!CreateDecoder(charset())) FAIL() << "no decoder is registered for \"" << charset() << "\"";
  }
  DecoderFactory factory() const {
    return [c = charset()] { return CreateDecoder(c); };
  }
  // Turns the quirks of the joined line into what the engine understands. A bit that is not set
  // leaves the engine's default for that check in force.
  DecoderTraits traits() const {
    DecoderTraits t;
    if (quirks() & kFailuresMoveWithCuts) t.failures = FailureModel::kPrefix;
    if (quirks() & kNeedsRoom) t.zeroRoom = false;
    if (quirks() & kCompositionsReadWhole) t.canonical = SpellSyllablesAsJamo;
    return t;
  }
};

class EncoderConformance : public ConformanceTest {
 protected:
  void SetUp() override {
    if (!CreateEncoder(charset())) FAIL() << "no encoder is registered for \"" << charset() << "\"";
  }
};

TEST_P(DecoderConformance, AnyCutAndAnyRoomGiveTheOneCallResult) {
  Findings f;
  CheckDecoderPlans(factory(), ByteSamplesOf(charset()).inputs, traits(), SeedFor(charset()), f);
  EXPECT_TRUE(f.empty()) << f.Summary();
}

TEST_P(DecoderConformance, ResetReturnsToTheInitialState) {
  const ByteSamples& b = ByteSamplesOf(charset());
  Findings f;
  CheckDecoderReset(factory(), b.inputs, b.fresh, f);
  EXPECT_TRUE(f.empty()) << f.Summary();
}

TEST_P(DecoderConformance, OneCallStaysWithinMaxLength) {
  Findings f;
  CheckDecoderMaxLength(factory(), ByteSamplesOf(charset()).inputs, f);
  EXPECT_TRUE(f.empty()) << f.Summary();
}

TEST_P(EncoderConformance, AnyCutAndAnyRoomGiveTheOneCallResult) {
  for (int32_t behavior : {ON_ERROR_SIGNAL, ON_ERROR_REPLACE, ON_ERROR_FALLBACK}) {
    SCOPED_TRACE(BehaviorName(behavior));
    Findings f;
    CheckEncoderPlans(EncoderWith(charset(), behavior), TextSamplesOf(charset()).inputs, SeedFor(charset()), f);
    EXPECT_TRUE(f.empty()) << f.Summary();
  }
}

TEST_P(EncoderConformance, ResetReturnsToTheInitialState) {
  const TextSamples& t = TextSamplesOf(charset());
  for (int32_t behavior : {ON_ERROR_SIGNAL, ON_ERROR_REPLACE}) {
    SCOPED_TRACE(BehaviorName(behavior));
    Findings f;
    CheckEncoderReset(EncoderWith(charset(), behavior), t.inputs, t.fresh, f);
    EXPECT_TRUE(f.empty()) << f.Summary();
  }
}

TEST_P(EncoderConformance, OneConvertStaysWithinMaxLength) {
  Findings f;
  CheckEncoderMaxLength(EncoderWith(charset(), ON_ERROR_REPLACE), TextSamplesOf(charset()).inputs, f);
  EXPECT_TRUE(f.empty()) << f.Summary();
}

// What the representable set claims, the encoder writes.
TEST_P(EncoderConformance, RepresentableCharactersEncode) {
  if (quirks() & kSetClaimsMore) GTEST_SKIP() << "the set claims more than the encoder writes";
  const TextSamples& t = TextSamplesOf(charset());
  if (!t.haveSet) GTEST_SKIP() << "the encoder offers no representable set";
  // ON_ERROR_SIGNAL makes a refused character come back as STATUS_ENC_NO_MAPPING and land in
  // o.unmappable; under replacement it could pass as a question mark.
  QvPtr<UnicodeEncoder> enc = EncoderWith(charset(), ON_ERROR_SIGNAL)();
  Findings f;
  EncodeOutcome o = Encode(*enc, t.representableText, Plan{}, f, "representable text");
  EXPECT_TRUE(f.empty()) << f.Summary();
  std::string refused;
  for (size_t i = 0; i < o.unmappable.size() && i < 12; ++i) {
    refused += ' ';
    // Encode records the index of the last unit consumed, so it indexes representableText
    // directly; for a surrogate pair this shows the low half.
    refused += Hex(Text(1, t.representableText[o.unmappable[i]]));
  }
  EXPECT_TRUE(o.unmappable.empty()) << o.unmappable.size() << " characters of the set are refused:" << refused;
  EXPECT_FALSE(o.failed) << StatusName(o.end);
}

// Text the charset represents survives encoding and decoding.
TEST_P(EncoderConformance, RoundTripsThroughTheDecoder) {
  if (!(quirks() & kRoundTrip)) GTEST_SKIP() << "not joined as a round-trip charset";
  ASSERT_TRUE(CreateDecoder(charset())) << "no decoder for the round trip";
  const TextSamples& t = TextSamplesOf(charset());
  EncoderFactory make = EncoderWith(charset(), ON_ERROR_SIGNAL);
  for (const Text& text : t.inputs) {
    if (text.find(u'\uFEFF') != Text::npos) continue;  // the Unicode decoders drop it
    QvPtr<UnicodeEncoder> enc = make();
    Findings f;
    EncodeOutcome e = Encode(*enc, text, Plan{}, f, "encode");
    // The samples hold adversarial text as well, lone surrogates for instance. What the encoder
    // cannot write in full cannot come back, so such texts are left out of the comparison.
    if (!e.unmappable.empty() || e.failed) continue;
    QvPtr<UnicodeDecoder> dec = CreateDecoder(charset());
    DecodeOutcome d = Decode(*dec, e.out, Plan{}, f, "decode");
    EXPECT_TRUE(f.empty()) << f.Summary();
    EXPECT_EQ(Hex(d.out, 400), Hex(text, 400)) << "through " << Hex(e.out);
    EXPECT_FALSE(d.failed);
  }
}

// Query interface: the converter's own interfaces, one object behind all
// its faces, one count; nothing else.
TEST_P(DecoderConformance, AnswersItsOwnInterfacesOnly) {
  QvPtr<UnicodeDecoder> dec = CreateDecoder(charset());
  // Starts as a non-null value, its own address, so that the check below proves QueryInterface
  // cleared it on refusal.
  void* other = &other;
  EXPECT_EQ(dec->QueryInterface(UnicodeEncoder::IID, &other), STATUS_NO_INTERFACE);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(dec->QueryInterface(UnicodeDecoder::IID, nullptr), STATUS_NULL_POINTER);
  // Each successful query hands out a counted reference that its QvPtr keeps, which makes the
  // count below exact: dec 1, base 2, again 3, and the explicit AddRef 4.
  QvPtr<qvISupports> base = QvQuery<qvISupports>(dec.get());
  EXPECT_EQ(base.get(), static_cast<qvISupports*>(dec.get()));
  QvPtr<UnicodeDecoder> again = QvQuery<UnicodeDecoder>(base.get());
  EXPECT_EQ(again.get(), dec.get());
  EXPECT_EQ(dec->AddRef(), 4u);  // dec, base, again and this one
  EXPECT_EQ(dec->Release(), 3u);
}

TEST_P(EncoderConformance, AnswersItsOwnInterfacesOnly) {
  QvPtr<UnicodeEncoder> enc = CreateEncoder(charset());
  void* other = &other;
  EXPECT_EQ(enc->QueryInterface(UnicodeDecoder::IID, &other), STATUS_NO_INTERFACE);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(enc->QueryInterface(UnicodeEncoder::IID, nullptr), STATUS_NULL_POINTER);
  QvPtr<qvISupports> base = QvQuery<qvISupports>(enc.get());
  EXPECT_EQ(base.get(), static_cast<qvISupports*>(enc.get()));
  // The representable face, where there is one, leads back to the same
  // encoder and counts on the same count.
  if (QvPtr<CharRepresentable> rep = QvQuery<CharRepresentable>(enc.get())) {
    QvPtr<UnicodeEncoder> back = QvQuery<UnicodeEncoder>(rep.get());
    EXPECT_EQ(back.get(), enc.get());
    EXPECT_EQ(enc->AddRef(), 5u);  // enc, base, rep, back and this one
    // Released through the other face on purpose: the reference was added through enc, so 5
    // falling to 4 here shows that both faces use one counter.
    EXPECT_EQ(rep->Release(), 4u);
  } else {
    EXPECT_EQ(enc->AddRef(), 3u);
    EXPECT_EQ(enc->Release(), 2u);
  }
}

// ON_ERROR_FALLBACK without a fallback is refused and changes nothing
// (encoders that ignore the settings, or do not implement them, answer so).
TEST_P(EncoderConformance, RefusingAFallbackKeepsTheSettings) {
  const TextSamples& t = TextSamplesOf(charset());
  QvPtr<UnicodeEncoder> enc = EncoderWith(charset(), ON_ERROR_REPLACE)();
  Result r = enc->SetErrorBehavior(ON_ERROR_FALLBACK, nullptr, u'x');
  EXPECT_TRUE(r == STATUS_NULL_POINTER || r == STATUS_OK || r == STATUS_NOT_IMPLEMENTED) << StatusName(r);
  // The comparison makes sense only after a real refusal. An encoder that answered STATUS_OK may
  // have taken the new settings, and without an unrepresentable character the settings would not
  // show in the output.
  if (r != STATUS_NULL_POINTER || t.unrepresentable.empty()) return;
  Text text{u'A', t.unrepresentable[0], u'B'};
  Findings f;
  // Had the refused call stored its replacement, the middle character could come out as x instead
  // of the question mark that a newly configured encoder writes.
  EXPECT_EQ(Hex(Encode(*enc, text, Plan{}, f, "after the refusal").out),
            Hex(EncodeAll(EncoderWith(charset(), ON_ERROR_REPLACE), text)));
  EXPECT_TRUE(f.empty()) << f.Summary();
}

// The lists are built per direction, so a charset with both converters appears in both suites,
// under names such as Registered/DecoderConformance.OneCallStaysWithinMaxLength/KOI8_R.
INSTANTIATE_TEST_SUITE_P(Registered, DecoderConformance, testing::ValuesIn(Subjects(kDecoder)), TestName);
INSTANTIATE_TEST_SUITE_P(Registered, EncoderConformance, testing::ValuesIn(Subjects(kEncoder)), TestName);
// Until the first converter of a direction is in the component table.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DecoderConformance);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EncoderConformance);

}  // namespace
}  // namespace kelvo::conformance
