// HZ and the bare 7-bit GB 2312 encoder: the telling bytes and characters as
// tables of cases, the error behaviours on what HZ cannot write, the
// closing "~}" of Finish, and a script through every escape cut at every
// byte into every room.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "converters/eastasian/gb2312_seven_bit_encoder.h"
#include "converters/eastasian/gbk_index.h"
#include "converters/eastasian/hz_decoder.h"
#include "converters/eastasian/hz_encoder.h"
#include "tests/unit/support/chunking_driver.h"

namespace kelvo::test {
namespace {

TEST(HzDecoder, TellingBytes) {
  const struct {
    std::string bytes;
    std::u16string text;
    Result status;
    int32_t consumed;  // -1: all
  } cases[] = {
      {"~{\x30\x21~}\x41", u"\u554A\u0041", STATUS_OK, -1},
      {"~~", u"~", STATUS_OK, -1},
      {"~\n", u"\n", STATUS_OK, -1},
      {"~x", u"", STATUS_OK, -1},
      {"\xB0\xA1", u"\u554A", STATUS_OK, -1},
      {"~{\xB0\xA1\x30\x21", u"\u554A\u554A", STATUS_OK, -1},
      {"~{\x30\x21\n\x30\x21", u"\u554A\n\u554A", STATUS_OK, -1},  // line ends keep the mode
      {"~{\x30\n", u"\uFFFD\n", STATUS_OK, -1},                   // a lead without its trail
      {"~{~~\x30\x21", u"~\u554A", STATUS_OK, -1},                // escapes in GB mode
      {"\x80\x41\xFF", u"\uFFFDA\uFFFD", STATUS_OK, -1},
      {"\xB0\x30", u"\uFFFD0", STATUS_OK, -1},  // no GBK trail: the byte is read again
      // The first byte of a pair at the end waits for the next call.
      {"A~", u"A", STATUS_MORE_INPUT, -1},
      {"A\xB0", u"A", STATUS_MORE_INPUT, -1},
      {"~{\x30", u"", STATUS_MORE_INPUT, -1},
  };
  for (const auto& c : cases) {
    QvPtr<UnicodeDecoder> dec = Make<UnicodeDecoder>(CreateHzDecoder);
    CallResult r = DecodeOnce(*dec, ToBytes(c.bytes), 16);
    EXPECT_EQ(Hex(r.text), Hex(c.text)) << Hex(c.bytes);
    EXPECT_EQ(r.status, c.status) << Hex(c.bytes);
    EXPECT_EQ(r.consumed, c.consumed < 0 ? static_cast<int32_t>(c.bytes.size()) : c.consumed) << Hex(c.bytes);
  }
}

// Reset returns both HZ converters to ASCII.
TEST(HzDecoder, ResetLeavesGbMode) {
  QvPtr<UnicodeDecoder> dec = Make<UnicodeDecoder>(CreateHzDecoder);
  DecodeOnce(*dec, ToBytes("~{"), 4);
  dec->Reset();
  EXPECT_EQ(Hex(DecodeOnce(*dec, ToBytes("\x30\x21"), 4).text), Hex(u"0!"));
}

TEST(HzEncoder, TellingCharacters) {
  const struct {
    std::u16string text;
    std::string bytes;
    Result status;
    int32_t consumed;
  } cases[] = {
      {u"\u554A\u0041\u007E", "~{\x30\x21~}A~~", STATUS_OK, 3},
      {u"\u554A\u3000\u554A", "~{\x30\x21\x21\x21\x30\x21", STATUS_OK, 3},
      // Outside GB 2312: reported, nothing written for it, not even "~{".
      {u"A\u4E02", "A", STATUS_ENC_NO_MAPPING, 2},
      {u"\u554A\u20AC", "~{\x30\x21", STATUS_ENC_NO_MAPPING, 2},
  };
  for (const auto& c : cases) {
    QvPtr<UnicodeEncoder> enc = Make<UnicodeEncoder>(CreateHzEncoder);
    CallResult r = EncodeOnce(*enc, c.text, 32);
    EXPECT_EQ(Hex(r.bytes), Hex(ToBytes(c.bytes))) << Hex(c.text);
    EXPECT_EQ(r.status, c.status) << Hex(c.text);
    EXPECT_EQ(r.consumed, c.consumed) << Hex(c.text);
  }
}

// What HZ cannot write goes through the error behaviours: the replacement
// goes out in ASCII, leaving GB mode.
TEST(HzEncoder, ReplacementAndFallback) {
  QvPtr<UnicodeEncoder> enc = Make<UnicodeEncoder>(CreateHzEncoder);
  ASSERT_EQ(enc->SetErrorBehavior(ON_ERROR_REPLACE, nullptr, u'?'), STATUS_OK);
  CallResult r = EncodeOnce(*enc, u"\u554A\u4E02\u554A", 32);
  EXPECT_EQ(r.status, STATUS_OK);
  EXPECT_EQ(ToString(r.bytes), "~{\x30\x21~}?~{\x30\x21");
}

// Finish closes GB mode, so the bytes after the text read as ASCII; it
// writes nothing in ASCII mode.
TEST(HzEncoder, FinishReturnsToAscii) {
  QvPtr<UnicodeEncoder> enc = Make<UnicodeEncoder>(CreateHzEncoder);
  EXPECT_EQ(ToString(EncodeOnce(*enc, u"\u554A", 8).bytes), "~{\x30\x21");
  EXPECT_EQ(FinishOnce(*enc, 1).status, STATUS_ENC_MORE_OUTPUT);  // held by the base
  CallResult rest = FinishOnce(*enc, 8);
  EXPECT_EQ(rest.status, STATUS_OK);
  EXPECT_EQ(FinishOnce(*enc, 8).bytes.size(), 0u);
  EXPECT_EQ(ToString(EncodeOnce(*enc, u"A", 8).bytes), "A");
  // Reset also returns to ASCII, without closing bytes.
  EncodeOnce(*enc, u"\u554A", 8);
  enc->Reset();
  EXPECT_EQ(ToString(EncodeOnce(*enc, u"\u554A", 8).bytes), "~{\x30\x21");
}

TEST(Gb2312SevenBitEncoder, TellingCharacters) {
  QvPtr<UnicodeEncoder> enc = Make<UnicodeEncoder>(CreateGb2312SevenBitEncoder);
  ASSERT_EQ(enc->SetErrorBehavior(ON_ERROR_REPLACE, nullptr, u'?'), STATUS_OK);
  CallResult r = EncodeOnce(*enc, u"\u554A\u3000", 8);
  EXPECT_EQ(r.status, STATUS_OK);
  EXPECT_EQ(ToString(r.bytes), "\x30\x21\x21\x21");
  r = EncodeOnce(*enc, u"A", 8);
  EXPECT_EQ(r.status, STATUS_ENC_NO_MAPPING);
  EXPECT_EQ(r.consumed, 1);
  EXPECT_TRUE(r.bytes.empty());
  r = EncodeOnce(*enc, u"\u554A", 1);
  EXPECT_EQ(r.status, STATUS_ENC_MORE_OUTPUT);  // buffered by the base: one byte out now
}

TEST(HzConverters, RepresentableSets) {
  for (Constructor ctor : {CreateHzEncoder, CreateGb2312SevenBitEncoder}) {
    QvPtr<UnicodeEncoder> enc = Make<UnicodeEncoder>(ctor);
    QvPtr<CharRepresentable> rep = QvQuery<CharRepresentable>(enc.get());
    std::vector<uint32_t> set(kRepresentableSetWords, 0);
    ASSERT_EQ(rep->FillRepresentable(set.data()), STATUS_OK);
    auto has = [&](uint32_t c) { return (set[c >> 5] >> (c & 31)) & 1u; };
    EXPECT_TRUE(has(0x554A));
    EXPECT_FALSE(has(0x4E02));
    EXPECT_EQ(has('A') != 0, ctor == CreateHzEncoder);
  }
}

// A script through every escape and mode, cut at every byte into every
// room, gives the one-call result; so does its encoding.
TEST(HzConverters, ScriptAtEveryCutAndRoom) {
  const std::string bytes =
      "A~{\x30\x21\x21\x21~}B~~C~\nD~x~{\x30\x21\n\x30\x21~~\x30\x0A~}\xB0\xA1~{\xB0\xA1\x30\x21~}\x80~";
  QvPtr<UnicodeDecoder> whole = Make<UnicodeDecoder>(CreateHzDecoder);
  const DecodeRun ref = DecodeWhole(*whole, bytes);
  for (size_t piece = 1; piece <= bytes.size(); ++piece)
    for (int32_t room = 1; room <= 3; ++room) {
      QvPtr<UnicodeDecoder> dec = Make<UnicodeDecoder>(CreateHzDecoder);
      EXPECT_EQ(DecodeInPieces(*dec, bytes, piece, room), ref) << "piece " << piece << " room " << room;
    }
  const std::u16string text = u"A\u554A\u3000B~\u4E02\u554A\n\u554A~C\u20AC\u554A";
  for (int32_t behaviour : {ON_ERROR_SIGNAL, ON_ERROR_REPLACE}) {
    QvPtr<UnicodeEncoder> wholeEnc = Make<UnicodeEncoder>(CreateHzEncoder);
    wholeEnc->SetErrorBehavior(behaviour, nullptr, u'?');
    const EncodeRun encRef = EncodeWhole(*wholeEnc, text);
    for (size_t piece = 1; piece <= text.size(); ++piece)
      for (int32_t room = 1; room <= 5; ++room) {
        QvPtr<UnicodeEncoder> enc = Make<UnicodeEncoder>(CreateHzEncoder);
        enc->SetErrorBehavior(behaviour, nullptr, u'?');
        EncodeRun run = EncodeInPieces(*enc, text, piece, room);
        EXPECT_EQ(run.bytes, encRef.bytes) << "piece " << piece << " room " << room;
        EXPECT_EQ(run.unmapped, encRef.unmapped) << "piece " << piece << " room " << room;
      }
    // What it wrote reads back, every unmapped character as "?" or left out.
    QvPtr<UnicodeDecoder> dec = Make<UnicodeDecoder>(CreateHzDecoder);
    const std::u16string back = DecodeWhole(*dec, encRef.bytes).text;
    EXPECT_EQ(Hex(back), Hex(behaviour == ON_ERROR_REPLACE ? std::u16string(u"A\u554A\u3000B~?\u554A\n\u554A~C?\u554A")
                                                           : std::u16string(u"A\u554A\u3000B~\u554A\n\u554A~C\u554A")));
  }
}


// Every BMP code point through the encoder, a block of 256 at a time, in
// runs of each mode broken by ASCII, tildes and characters HZ cannot write,
// against HZ written out by hand from the GB 2312 codes: one call with ample
// room, and for the blocks of GB 2312's rows, calls of every room from 1 to 9.
std::u16string HzBlock(uint32_t first) {
  std::u16string text;
  for (uint32_t c = first; c < first + 0x100; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    text += static_cast<char16_t>(c);
    if (c % 7 == 0) text += u'a';
    if (c % 61 == 0) text += u"~b";
  }
  return text;
}

EncodeRun HzByHand(const std::u16string& text) {
  EncodeRun run;
  bool gb = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    uint8_t lead, trail;
    if (c < 0x80) {
      if (gb) run.bytes += "~}";
      gb = false;
      if (c == u'~') run.bytes += '~';
      run.bytes += static_cast<char>(c);
    } else if (UnicodeToGbk(c, true, &lead, &trail)) {
      if (!gb) run.bytes += "~{";
      gb = true;
      run.bytes += static_cast<char>(lead);
      run.bytes += static_cast<char>(trail);
    } else {
      run.unmapped.push_back(i);
    }
  }
  if (gb) run.bytes += "~}";
  return run;
}

TEST(HzEncoder, EveryBmpCodePointAsWrittenByHand) {
  for (uint32_t first = 0; first < 0x10000; first += 0x100) {
    const std::u16string text = HzBlock(first);
    if (text.empty()) continue;
    const EncodeRun expected = HzByHand(text);
    const EncodeRun run = EncodeWhole(*Make<UnicodeEncoder>(CreateHzEncoder), text);
    ASSERT_TRUE(run.bytes == expected.bytes) << std::hex << "block " << first;
    ASSERT_EQ(run.unmapped, expected.unmapped) << std::hex << "block " << first;
    if (first != 0x3000 && first != 0x5500 && first != 0xFF00) continue;
    for (int32_t room = 1; room <= 9; ++room) {
      QvPtr<UnicodeEncoder> pieces = Make<UnicodeEncoder>(CreateHzEncoder);
      EXPECT_EQ(EncodeInPieces(*pieces, text, text.size(), room), run) << std::hex << "block " << first << " room " << room;
    }
  }
}


// The runs read in one step against the byte machine: random texts of mode
// switches, text, pairs and every kind of bad byte, decoded whole, one byte
// per call (where no run is ever taken) and at rooms of 1, 2 and 7.
TEST(HzDecoder, RunsAreTheByteMachine) {
  const char* const kPieces[] = {"~{", "~}", "~~", "~\n", "~x", "abcdefghijk", "z", " ", "\n", "\x30\x21",
                                 "\x21\x21", "\x7E\x7E", "\xB0\xA1", "\x80", "\xFF", "\x81\x40", "\x30",
                                 "\x7F", "~", "\x30\x0A"};
  uint32_t seed = 5;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  for (int round = 0; round < 300; ++round) {
    std::string input;
    const size_t count = 1 + next() % 40;
    for (size_t i = 0; i < count; ++i) input += kPieces[next() % std::size(kPieces)];
    SCOPED_TRACE(Hex(input));
    const DecodeRun whole = DecodeWhole(*Make<UnicodeDecoder>(CreateHzDecoder), input);
    QvPtr<UnicodeDecoder> bytewise = Make<UnicodeDecoder>(CreateHzDecoder);
    ASSERT_EQ(DecodeInPieces(*bytewise, input, 1, 64), whole);
    for (int32_t room : {1, 2, 7}) {
      QvPtr<UnicodeDecoder> dec = Make<UnicodeDecoder>(CreateHzDecoder);
      ASSERT_EQ(DecodeInPieces(*dec, input, input.size(), room), whole) << "room " << room;
    }
  }
}

}  // namespace
}  // namespace kelvo::test
