// UTF-7 and IMAP modified UTF-7, both directions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "converters/unicode/utf7_decoder.h"
#include "converters/unicode/utf7_encoder.h"
#include "engine/kernels/cpu_level.h"
#include "tests/unit/support/chunking_driver.h"
#include "tests/unit/support/every_cpu_level.h"

namespace kelvo {
namespace {

using test::AtEveryCpuLevel;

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


// --- The block paths held to the one-character steps ----------------------
//
// The converters take direct runs whole and base64 in blocks (8 characters,
// 3 units); their ...Plain steps take one byte or unit at a time. Both are
// given the same calls: texts of every kind cut into every piece size, each
// call in the same room, and every call must give the same status, counts,
// bytes or units, and nothing past them; the state each leaves decides the
// next call, so what is held between calls is compared too.

constexpr Unichar kGuardUnit = 0xBEEF;
constexpr char kGuardByte = '\x7F';

// Realistic text: words of one script between spaces and punctuation, as in
// mail; runs of every length, so that blocks end at every place.
std::u16string ScriptText(std::mt19937& rng, size_t n) {
  static const char16_t kDirect[] = u" .,-:?!()'\"\t\r\naZ09";
  static const char16_t kOther[] = u"+&/~\\*@#$%^_{}|\u00E9\u20AC\uFFFF\u0000\u007F";
  std::u16string t;
  while (t.size() < n) {
    const unsigned roll = rng() % 100;
    if (roll < 45) {
      for (unsigned k = 1 + rng() % 12; k > 0; --k) t.push_back(static_cast<char16_t>(0x0410 + rng() % 64));
    } else if (roll < 80) {
      for (unsigned k = 1 + rng() % 20; k > 0; --k) t.push_back(kDirect[rng() % (std::size(kDirect) - 1)]);
    } else if (roll < 95) {
      t.push_back(kOther[rng() % (std::size(kOther) - 1)]);
    } else {
      t.push_back(static_cast<char16_t>(rng()));  // surrogates alone too
    }
  }
  t.resize(n);
  return t;
}

template <class Conv, class Call>
void ExpectSameCalls(Conv& fast, Conv& plain, size_t length, size_t piece, int32_t room, Call call,
                     const std::string& where) {
  size_t pos = 0;
  for (int calls = 0; pos < length && calls < 4096; ++calls) {
    const auto n = static_cast<int32_t>(std::min(piece, length - pos));
    const auto f = call(fast, true, pos, n, room), p = call(plain, false, pos, n, room);
    ASSERT_EQ(f, p) << where << " piece " << piece << " room " << room << " at " << pos;
    if (f.consumed == 0 && f.written == 0) break;  // no room for what comes next
    pos += static_cast<size_t>(f.consumed);
  }
}

template <class UnitT>
struct StepOutcome {
  Result status;
  int32_t consumed;
  int32_t written;
  std::vector<UnitT> dest;  // the room and guards after it
  friend bool operator==(const StepOutcome&, const StepOutcome&) = default;
};

// At every CPU level; the texts from 24 on are long enough for the vector
// runs (16 and 32 bytes looked at a time, 28 units of room), with faults all
// along them, and the rooms from 28 on let those runs start and cut them.
TEST(Utf7Decoder, BlocksGiveWhatTheByteStepsGive) {
  AtEveryCpuLevel([] {
  std::mt19937 rng(20261225);
  static const char* const kNoise[] = {"+", "&", "-", "+-", "&-", "\x80", "\xFF", " ", "A", "/", ",", "+A", "&A"};
  for (Variant v : {UTF7, IMAP}) {
    for (int text = 0; text < 32; ++text) {
      auto enc = MakeEncoder(v);
      const size_t units = text < 24 ? 20 + rng() % 80 : 200 + rng() % 300;
      std::string bytes = ToString(ToBytes(test::EncodeWhole(*enc, ScriptText(rng, units)).bytes));
      // Now and then a byte that cuts a run, escapes, or is not UTF-7;
      // in the long texts many, so that they fall at every place of a block.
      if (text % 3 != 0)
        for (unsigned k = rng() % (text < 24 ? 6 : 40); k > 0; --k)
          bytes.insert(rng() % (bytes.size() + 1), kNoise[rng() % std::size(kNoise)]);
      auto call = [&](Utf7Decoder& d, bool blocks, size_t pos, int32_t n, int32_t room) {
        StepOutcome<Unichar> o{0, n, room, std::vector<Unichar>(static_cast<size_t>(room) + 8, kGuardUnit)};
        o.status = blocks ? d.ConvertNoBuffer(bytes.data() + pos, &o.consumed, o.dest.data(), &o.written)
                          : d.ConvertNoBufferPlain(bytes.data() + pos, &o.consumed, o.dest.data(), &o.written);
        return o;
      };
      for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{5}, size_t{7}, size_t{8}, size_t{9},
                           size_t{15}, size_t{16}, size_t{17}, size_t{25}, bytes.size()})
        for (int32_t room : {1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 21, 22, 23, 27, 28, 29, 31, 40, 1000}) {
          Utf7Decoder fast(v == UTF7 ? kUtf7 : kImapUtf7), plain(v == UTF7 ? kUtf7 : kImapUtf7);
          ExpectSameCalls(fast, plain, bytes.size(), piece, room, call, bytes);
        }
    }
  }
  });
}

// At every CPU level; the texts from 24 on are long enough for the vector
// runs (16 units looked at a time while 32 are left, 52 bytes of room), the
// rooms from 33 on cut them.
TEST(Utf7Encoder, BlocksGiveWhatTheUnitStepsGive) {
  AtEveryCpuLevel([] {
  std::mt19937 rng(20261226);
  for (Variant v : {UTF7, IMAP}) {
    for (int text = 0; text < 34; ++text) {
      // The last texts: every unit below 0x100 in runs of 1 to 17, so that
      // each meets the direct and base64 blocks.
      std::u16string in;
      if (text < 24) {
        in = ScriptText(rng, 20 + rng() % 80);
      } else if (text < 30) {
        in = ScriptText(rng, 200 + rng() % 300);
      } else {
        for (char16_t u = static_cast<char16_t>((text - 30) * 64); u < (text - 29) * 64; ++u)
          in.append(1 + rng() % 17, u);
      }
      auto call = [&](Utf7Encoder& e, bool blocks, size_t pos, int32_t n, int32_t room) {
        StepOutcome<char> o{0, n, room, std::vector<char>(static_cast<size_t>(room) + 8, kGuardByte)};
        const auto* s = reinterpret_cast<const Unichar*>(in.data()) + pos;
        o.status = blocks ? e.ConvertNoBufferNoError(s, &o.consumed, o.dest.data(), &o.written)
                          : e.ConvertNoBufferPlain(s, &o.consumed, o.dest.data(), &o.written);
        return o;
      };
      for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{4}, size_t{5}, size_t{6}, size_t{7},
                           size_t{16}, size_t{17}, in.size()})
        for (int32_t room : {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 16, 17, 24, 33, 34, 35, 36, 41, 50, 51, 52, 53, 67, 1000}) {
          Utf7Encoder fast(v == UTF7 ? kUtf7 : kImapUtf7), plain(v == UTF7 ? kUtf7 : kImapUtf7);
          ExpectSameCalls(fast, plain, in.size(), piece, room, call, test::Hex(in));
          // What each holds comes out at the end the same way.
          for (int calls = 0; calls < 8; ++calls) {
            StepOutcome<char> f{0, 0, room, std::vector<char>(static_cast<size_t>(room) + 8, kGuardByte)};
            StepOutcome<char> p = f;
            f.status = fast.FinishNoBuffer(f.dest.data(), &f.written);
            p.status = plain.FinishNoBuffer(p.dest.data(), &p.written);
            ASSERT_EQ(f, p) << "finish, piece " << piece << " room " << room;
            if (f.status == STATUS_OK) break;
          }
        }
    }
  }
  });
}

}  // namespace
}  // namespace kelvo
