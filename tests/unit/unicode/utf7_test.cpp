// UTF-7 and IMAP modified UTF-7, both directions.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "converters/unicode/utf7_decoder.h"
#include "converters/unicode/utf7_encoder.h"
#include "tests/unit/support/chunking_driver.h"

namespace kelvo {
namespace {

using test::Bytes;
using test::Hex;
using test::Make;
using test::ToBytes;
using test::ToString;

enum Variant { UTF7, IMAP };

QvPtr<UnicodeDecoder> MakeDecoder(Variant v) {
  return Make<UnicodeDecoder>(v == UTF7 ? CreateUtf7Decoder : CreateImapUtf7Decoder);
}
QvPtr<UnicodeEncoder> MakeEncoder(Variant v) {
  return Make<UnicodeEncoder>(v == UTF7 ? CreateUtf7Encoder : CreateImapUtf7Encoder);
}

struct DecodeCase {
  const char* name;
  Variant variant;
  const char* input;
  std::u16string text;
};

class Utf7Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Utf7Decode, GivesTheText) {
  const DecodeCase& c = GetParam();
  auto dec = MakeDecoder(c.variant);
  const auto got = test::DecodeOnce(*dec, ToBytes(c.input), 64);
  EXPECT_EQ(got.status, STATUS_OK);
  EXPECT_EQ(got.consumed, static_cast<int32_t>(strlen(c.input)));
  EXPECT_EQ(Hex(got.text), Hex(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf7Decode,
    ::testing::Values(
        DecodeCase{"Run", UTF7, "Hi +AGEAYgBj-!", u"Hi abc!"},
        DecodeCase{"RunEndedByText", UTF7, "+AGE.", u"a."},
        DecodeCase{"RunEndedBySpace", UTF7, "+AGEAYg x", u"ab x"},
        DecodeCase{"EscapedEscape", UTF7, "1 +- 1", u"1 + 1"},
        DecodeCase{"EscapedEscapeBetweenRuns", UTF7, "a+-b+AGE-c", u"a+bac"},
        DecodeCase{"UnfinishedCycleDropped", UTF7, "+AG-x", u"x"},
        DecodeCase{"Pair", UTF7, "+2D3eAA-", u"\U0001F600"},
        DecodeCase{"Value63", UTF7, "+//8-", u"\uFFFF"},
        DecodeCase{"CommaIsNotBase64", UTF7, "+AGE,", u"a,"},
        DecodeCase{"HighBytesAreMarked", UTF7, "a\xE9" "b", u"a\uFFFDb"},
        DecodeCase{"EscapeThenNonBase64", UTF7, "+.", u"."},
        DecodeCase{"ControlsPass", UTF7, "\t\r\n~\\", u"\t\r\n~\\"},
        DecodeCase{"ImapEscapedEscape", IMAP, "&-", u"&"},
        DecodeCase{"ImapRun", IMAP, "&AOkA6QDp-", u"\u00E9\u00E9\u00E9"},
        DecodeCase{"ImapValue63", IMAP, "&,,8-", u"\uFFFF"},
        DecodeCase{"ImapSlashIsNotBase64", IMAP, "&AGE/", u"a/"},
        DecodeCase{"ImapPlusIsText", IMAP, "a+b", u"a+b"},
        DecodeCase{"Empty", UTF7, "", u""},
        // The examples of the UTF-7 and IMAP mailbox-name definitions.
        DecodeCase{"RfcRunEndedByDot", UTF7, "A+ImIDkQ.", u"A\u2262\u0391."},
        DecodeCase{"RfcDashesAroundARun", UTF7, "Hi Mom -+Jjo--!", u"Hi Mom -\u263A-!"},
        DecodeCase{"RfcJapanese", UTF7, "+ZeVnLIqe-", u"\u65E5\u672C\u8A9E"},
        DecodeCase{"RfcMailboxName", IMAP, "~peter/mail/&U,BTFw-/&ZeVnLIqe-",
                   u"~peter/mail/\u53F0\u5317/\u65E5\u672C\u8A9E"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Utf7Decoder, EscapeAndDashInSeparateCalls) {
  for (Variant v : {UTF7, IMAP}) {
    auto dec = MakeDecoder(v);
    const char* escape = v == UTF7 ? "+" : "&";
    auto got = test::DecodeOnce(*dec, ToBytes(escape), 4);
    EXPECT_EQ(got.status, STATUS_OK);
    EXPECT_EQ(got.consumed, 1);
    EXPECT_TRUE(got.text.empty());
    got = test::DecodeOnce(*dec, ToBytes("-"), 4);
    EXPECT_EQ(got.status, STATUS_OK);
    EXPECT_EQ(got.text, std::u16string(1, static_cast<char16_t>(escape[0])));
  }
}

TEST(Utf7Decoder, UnfinishedCycleThenTerminatorInTheNextCall) {
  auto dec = MakeDecoder(UTF7);
  EXPECT_TRUE(test::DecodeOnce(*dec, ToBytes("+AG"), 4).text.empty());
  EXPECT_EQ(test::DecodeOnce(*dec, ToBytes("-x"), 4).text, u"x");
}

TEST(Utf7Decoder, FullDestinationStopsBeforeTheUnitWritingByte) {
  auto dec = MakeDecoder(UTF7);
  // "AGE" completes "a" at its third character: with no room the two bytes
  // before it are taken and the third is left.
  auto got = test::DecodeOnce(*dec, ToBytes("+AGEAYg-"), 0);
  EXPECT_EQ(got.status, STATUS_MORE_OUTPUT);
  EXPECT_EQ(got.consumed, 3);
  got = test::DecodeOnce(*dec, ToBytes("EAYg-"), 1);
  EXPECT_EQ(got.status, STATUS_MORE_OUTPUT);
  EXPECT_EQ(got.text, u"a");
  EXPECT_EQ(got.consumed, 3);
  got = test::DecodeOnce(*dec, ToBytes("g-"), 1);
  EXPECT_EQ(got.status, STATUS_OK);
  EXPECT_EQ(got.text, u"b");
}

TEST(Utf7Decoder, ResetLeavesTheRun) {
  auto dec = MakeDecoder(UTF7);
  test::DecodeOnce(*dec, ToBytes("+AGEA"), 4);
  dec->Reset();
  EXPECT_EQ(test::DecodeOnce(*dec, ToBytes("AB-"), 4).text, u"AB-");
  // The escape just taken is forgotten too.
  test::DecodeOnce(*dec, ToBytes("+"), 4);
  dec->Reset();
  EXPECT_EQ(test::DecodeOnce(*dec, ToBytes("-"), 4).text, u"-");
}

TEST(Utf7Decoder, GetMaxLengthIsOneUnitPerByte) {
  auto dec = MakeDecoder(IMAP);
  int32_t n = -1;
  EXPECT_EQ(dec->GetMaxLength(nullptr, 10, &n), STATUS_OK);
  EXPECT_EQ(n, 10);
}

struct EncodeCase {
  const char* name;
  Variant variant;
  std::u16string text;
  const char* bytes;  // after Finish
};

class Utf7Encode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(Utf7Encode, GivesTheBytesAndDecodesBack) {
  const EncodeCase& c = GetParam();
  auto enc = MakeEncoder(c.variant);
  const auto got = test::EncodeWhole(*enc, c.text);
  EXPECT_EQ(got.failure, STATUS_OK);
  EXPECT_EQ(got.bytes, c.bytes);
  auto dec = MakeDecoder(c.variant);
  EXPECT_EQ(Hex(test::DecodeWhole(*dec, got.bytes).text), Hex(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf7Encode,
    ::testing::Values(EncodeCase{"PlusInBase64", UTF7, u"A+B", "A+ACs-B"},
                      EncodeCase{"RunClosedAtFinish", UTF7, u"~", "+AH4-"},
                      EncodeCase{"DirectSet", UTF7, u"Hi, (a-b)? 'x'=\"y\"!\t\r\n", "Hi, (a-b)? 'x'=\"y\"!\t\r\n"},
                      EncodeCase{"RunClosedBeforeDirect", UTF7, u"\u00E9!", "+AOk-!"},
                      EncodeCase{"RunClosedBeforeDash", UTF7, u"\u00E9-", "+AOk--"},
                      EncodeCase{"Pair", UTF7, u"\U0001F600", "+2D3eAA-"},
                      EncodeCase{"Value63", UTF7, u"\uFFFF", "+//8-"},
                      EncodeCase{"NotDirectInUtf7", UTF7, u"~\\&", "+AH4AXAAm-"},
                      EncodeCase{"ImapEscape", IMAP, u"&", "&-"},
                      EncodeCase{"ImapRunClosedAtFinish", IMAP, u"\u00E9", "&AOk-"},
                      EncodeCase{"ImapThreeUnitsNoLeftover", IMAP, u"\u00E9\u00E9\u00E9", "&AOkA6QDp-"},
                      EncodeCase{"ImapValue63", IMAP, u"\uFFFF", "&,,8-"},
                      EncodeCase{"ImapPrintableDirect", IMAP, u"~\\+ x", "~\\+ x"},
                      EncodeCase{"ImapControlsInBase64", IMAP, u"\t", "&AAk-"},
                      EncodeCase{"Empty", UTF7, u"", ""},
                      // The examples of the UTF-7 and IMAP mailbox-name
                      // definitions (the UTF-7 one with the run's "-").
                      EncodeCase{"RfcDashesAroundARun", UTF7, u"Hi Mom -\u263A-!", "Hi Mom -+Jjo--!"},
                      EncodeCase{"RfcRunBeforeDot", UTF7, u"A\u2262\u0391.", "A+ImIDkQ-."},
                      EncodeCase{"RfcMailboxName", IMAP, u"~peter/mail/\u53F0\u5317/\u65E5\u672C\u8A9E",
                                 "~peter/mail/&U,BTFw-/&ZeVnLIqe-"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Utf7Encoder, OneByteOfRoomTakesTheEscapeOnly) {
  auto enc = MakeEncoder(UTF7);
  auto got = test::EncodeOnce(*enc, u"\u00E9", 1);
  EXPECT_EQ(got.status, STATUS_ENC_MORE_OUTPUT);
  EXPECT_EQ(got.consumed, 0);
  EXPECT_EQ(ToString(got.bytes), "+");
  // The run goes on without a second escape.
  got = test::EncodeOnce(*enc, u"\u00E9", 8);
  EXPECT_EQ(got.status, STATUS_OK);
  EXPECT_EQ(ToString(got.bytes), "AO");
  EXPECT_EQ(ToString(test::FinishOnce(*enc, 8).bytes), "k-");
}

TEST(Utf7Encoder, FinishWithoutRoomKeepsTheClosingBytes) {
  auto enc = MakeEncoder(IMAP);
  test::EncodeOnce(*enc, u"\u00E9", 8);  // "&AO", leftover bits pending
  auto fin = test::FinishOnce(*enc, 1);
  EXPECT_EQ(fin.status, STATUS_ENC_MORE_OUTPUT);
  EXPECT_EQ(ToString(fin.bytes), "k");
  fin = test::FinishOnce(*enc, 1);
  EXPECT_EQ(fin.status, STATUS_OK);
  EXPECT_EQ(ToString(fin.bytes), "-");
}

TEST(Utf7Encoder, ResetLeavesTheRunWithoutClosingIt) {
  auto enc = MakeEncoder(UTF7);
  test::EncodeOnce(*enc, u"\u00E9", 8);
  enc->Reset();
  EXPECT_EQ(test::EncodeWhole(*enc, u"a").bytes, "a");
}

TEST(Utf7Encoder, GetMaxLengthAndRepresentable) {
  auto enc = MakeEncoder(UTF7);
  int32_t n = -1;
  EXPECT_EQ(enc->GetMaxLength(nullptr, 4, &n), STATUS_OK);
  EXPECT_EQ(n, 20);
  auto rep = QvQuery<CharRepresentable>(enc.get());
  ASSERT_TRUE(rep);
  std::vector<uint32_t> set(kRepresentableSetWords, 0);
  EXPECT_EQ(rep->FillRepresentable(set.data()), STATUS_OK);
  for (uint32_t w : set) ASSERT_EQ(w, 0xFFFFFFFFu);
}

// Random unit sequences, biased to switch often between direct and base64
// runs and to stop at every phase of the 3-unit group.
std::u16string RandomText(std::mt19937& rng, size_t n) {
  static const char16_t kPool[] = u"aZ09 -+&/,.~\\\t\u00E9\u20AC\xD83D\xDE00\uFFFF\u0000";
  std::u16string t(n, u'\0');
  for (auto& u : t) u = rng() % 4 == 0 ? static_cast<char16_t>(rng()) : kPool[rng() % (std::size(kPool) - 1)];
  return t;
}

TEST(Utf7, RoundTripsAnyUnitSequence) {
  std::mt19937 rng(17);
  for (int round = 0; round < 200; ++round) {
    const std::u16string text = RandomText(rng, rng() % 30);
    for (Variant v : {UTF7, IMAP}) {
      auto enc = MakeEncoder(v);
      auto dec = MakeDecoder(v);
      const Bytes bytes = ToBytes(test::EncodeWhole(*enc, text).bytes);
      for (uint8_t b : bytes) ASSERT_TRUE(b >= 0x20 ? b < 0x7F : (b == '\t' || b == '\r' || b == '\n' || v == UTF7));
      ASSERT_EQ(Hex(test::DecodeWhole(*dec, bytes).text), Hex(text)) << test::ToString(bytes);
    }
  }
}

TEST(Utf7, ChunkingAndRoomDoNotChangeTheResult) {
  std::mt19937 rng(23);
  for (int round = 0; round < 6; ++round) {
    const std::u16string text = RandomText(rng, 24);
    for (Variant v : {UTF7, IMAP}) {
      auto whole = MakeEncoder(v);
      const Bytes bytes = ToBytes(test::EncodeWhole(*whole, text).bytes);
      for (size_t chunk = 1; chunk <= 9; ++chunk) {
        for (int32_t room = 1; room <= 6; ++room) {
          auto enc = MakeEncoder(v);
          const auto got = test::EncodeInPieces(*enc, text, chunk, room);
          EXPECT_EQ(got.stalls, 0);
          ASSERT_EQ(got.bytes, ToString(bytes)) << "chunk " << chunk << " room " << room;
          auto dec = MakeDecoder(v);
          const auto back = test::DecodeInPieces(*dec, bytes, chunk, room);
          EXPECT_EQ(back.stalls, 0);
          ASSERT_EQ(Hex(back.text), Hex(text)) << "chunk " << chunk << " room " << room;
        }
      }
    }
  }
}

// Malformed input in pieces: every byte string decodes, the same way however
// it is split.
TEST(Utf7Decoder, ChunkingDoesNotChangeTheTextOfAnyBytes) {
  std::mt19937 rng(29);
  static const char kPool[] = "+&-AZaz09/,.\x80 ";
  for (int round = 0; round < 40; ++round) {
    Bytes input(rng() % 24);
    for (auto& b : input) b = static_cast<uint8_t>(kPool[rng() % (sizeof kPool - 1)]);
    for (Variant v : {UTF7, IMAP}) {
      auto whole = MakeDecoder(v);
      const auto want = test::DecodeWhole(*whole, input);
      for (size_t chunk = 1; chunk <= 4; ++chunk) {
        for (int32_t room = 1; room <= 3; ++room) {
          auto dec = MakeDecoder(v);
          ASSERT_EQ(Hex(test::DecodeInPieces(*dec, input, chunk, room).text), Hex(want.text));
        }
      }
    }
  }
}

}  // namespace
}  // namespace kelvo
