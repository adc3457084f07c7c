// The Shift_JIS and EUC-JP decoders: their telling sequences as one table of
// cases, every variant cell under every reading of intl.jis0208.map, and the
// scripted run through every state, cut at every byte and given every room.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "converters/eastasian/euc_jp_decoder.h"
#include "converters/eastasian/shift_jis_decoder.h"
#include "unit/eastasian/jis_preference.h"
#include "unit/support/chunking_driver.h"

namespace kelvo {
namespace {

using test::Bytes;
using test::DecodeInPieces;
using test::DecodeOnce;
using test::DecodeWhole;
using test::Hex;
using test::JisPreference;
using test::Make;

QvPtr<UnicodeDecoder> NewDecoder(const std::string& charset) {
  return Make<UnicodeDecoder>(charset == "Shift_JIS" ? CreateShiftJisDecoder : CreateEucJpDecoder);
}

struct Case {
  const char* charset;
  std::string bytes;
  std::u16string text;
  const char* why;
};

const Case kCases[] = {
    // Shift_JIS
    {"Shift_JIS", "\x88\x9F", u"\u4E9C", "a kanji"},
    {"Shift_JIS", "\xF0\x40", u"\uE000", "first user-defined cell"},
    {"Shift_JIS", "\xF9\xFC", u"\uE757", "last user-defined cell"},
    {"Shift_JIS", "\x85\x40", u"\u30FB", "a lead of unassigned rows"},
    {"Shift_JIS", "\x81\x20", u"\u30FB", "a space is no trail byte and is swallowed"},
    {"Shift_JIS", "\x88\x7F" "A", u"\u30FB" "A", "0x7F is no trail byte"},
    {"Shift_JIS", "\x87\x9F", u"\u30FB", "an unassigned cell of a row pair"},
    {"Shift_JIS", "a\x80" "b", u"ab", "0x80 gives nothing"},
    {"Shift_JIS", "\xA0", u"\u00A0", "0xA0 is read as itself"},
    {"Shift_JIS", "\xFD\xFE\xFF", u"\uF8F1\uF8F2\uF8F3", "the three bytes past the leads"},
    {"Shift_JIS", "\xA1\xDF", u"\uFF61\uFF9F", "half-width katakana"},
    {"Shift_JIS", "\x5C\x7E", u"\\~", "ASCII stays ASCII"},
    {"Shift_JIS", "\x87\x40\xED\x40\xFA\x40", u"\u2460\u7E8A\u2170", "NEC row 13, NEC-selected IBM, IBM"},
    // EUC-JP
    {"EUC-JP", "\xB0\xA1", u"\u4E9C", "a kanji"},
    {"EUC-JP", "\xA4\x0A", u"\uFFFD\n", "a line feed after a lead is kept"},
    {"EUC-JP", "\xA4\x3F", u"\uFFFD?", "a byte below 0x40 after a lead is kept"},
    {"EUC-JP", "\xA4\x41", u"\uFFFD", "a byte from 0x40 after a lead is not"},
    {"EUC-JP", "\xA4\xFF", u"\uFFFD", "0xFF is no trail byte"},
    {"EUC-JP", "\xA9\xA1", u"\uFFFD", "an unassigned row"},
    {"EUC-JP", "\x8E\xB1", u"\uFF71", "half-width katakana"},
    {"EUC-JP", "\x8E\x41", u"\uFFFD" "A", "a byte below 0x7F after 0x8E is kept"},
    {"EUC-JP", "\x8E\x7F", u"\uFFFD", "0x7F after 0x8E is not"},
    {"EUC-JP", "\x8E\xE0", u"\uFFFD", "past the katakana"},
    {"EUC-JP", "\x8F\xA2\xB7", u"\uFF5E", "JIS X 0212's tilde cell"},
    {"EUC-JP", "\x8F\xB0\xA1", u"\u4E02", "a JIS X 0212 kanji"},
    {"EUC-JP", "\x8F\x41\x42" "C", u"\uFFFD" "C", "0x8F always takes three bytes"},
    {"EUC-JP", "\x8F\xA1\xA1", u"\uFFFD", "an unassigned JIS X 0212 row"},
    {"EUC-JP", "\x8F\xA2\x41", u"\uFFFD", "a bad JIS X 0212 trail is taken"},
    {"EUC-JP", "\x80\xFF", u"\uFFFD\uFFFD", "bytes that begin nothing"},
    {"EUC-JP", "\xA0", u"\u00A0", "0xA0 is read as itself"},
    {"EUC-JP", "\xAD\xA1\xF9\xA1\xFC\xEE", u"\u2460\u7E8A\u9ED1", "NEC row 13, rows 89 and 92"},
};

TEST(JapaneseDecoders, TellingSequences) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.charset) + " " + Hex(c.bytes) + ": " + c.why);
    QvPtr<UnicodeDecoder> dec = NewDecoder(c.charset);
    test::DecodeRun run = DecodeWhole(*dec, c.bytes);
    EXPECT_EQ(run.failure, STATUS_OK);
    EXPECT_EQ(Hex(run.text), Hex(c.text));
  }
}

// The cells the readings of intl.jis0208.map map differently.
struct VariantCell {
  const char* shiftJis;
  const char* eucJp;  // null: no EUC-JP form
  char16_t byDefault, cp932, ibm943;
};
const VariantCell kVariantCells[] = {
    {"\x81\x5C", "\xA1\xBD", u'\u2014', u'\u2015', u'\u2014'},
    {"\x81\x60", "\xA1\xC1", u'\u301C', u'\uFF5E', u'\u301C'},
    {"\x81\x61", "\xA1\xC2", u'\u2016', u'\u2225', u'\u2016'},
    {"\x81\x7C", "\xA1\xDD", u'\u2212', u'\uFF0D', u'\u2212'},
    {"\x81\x91", "\xA1\xF1", u'\u00A2', u'\uFFE0', u'\uFFE0'},
    {"\x81\x92", "\xA1\xF2", u'\u00A3', u'\uFFE1', u'\uFFE1'},
    {"\x81\xCA", "\xA2\xCC", u'\u00AC', u'\uFFE2', u'\uFFE2'},
    {"\xEE\xFA", "\xFC\xFC", u'\uFFE4', u'\uFFE4', u'\u00A6'},
    {"\xFA\x55", nullptr, u'\uFFE4', u'\uFFE4', u'\u00A6'},
};

enum class Reading { kDefault, kCp932, kIbm943 };
struct PreferenceValue {
  const char* value;  // null: unset
  Reading reading;
};
const PreferenceValue kPreferenceValues[] = {
    {nullptr, Reading::kDefault}, {"cp932", Reading::kCp932},    {"CP932", Reading::kCp932},
    {"Cp932", Reading::kCp932},   {"ibm943", Reading::kIbm943},  {"IBM943", Reading::kIbm943},
    {"iBm943", Reading::kIbm943}, {"cp9320", Reading::kDefault}, {"ibm-943", Reading::kDefault},
    {"", Reading::kDefault},      {"windows-31j", Reading::kDefault},
};

char16_t Expected(const VariantCell& cell, Reading reading) {
  switch (reading) {
    case Reading::kCp932: return cell.cp932;
    case Reading::kIbm943: return cell.ibm943;
    default: return cell.byDefault;
  }
}

TEST(JapaneseDecoders, EveryVariantCellUnderEveryPreferenceValue) {
  for (const PreferenceValue& pref : kPreferenceValues) {
    JisPreference set(pref.value);
    SCOPED_TRACE(std::string("intl.jis0208.map=") + (pref.value ? pref.value : "(unset)"));
    QvPtr<UnicodeDecoder> sjis = NewDecoder("Shift_JIS");
    QvPtr<UnicodeDecoder> euc = NewDecoder("EUC-JP");
    for (const VariantCell& cell : kVariantCells) {
      const std::u16string want(1, Expected(cell, pref.reading));
      EXPECT_EQ(Hex(DecodeWhole(*sjis, std::string(cell.shiftJis)).text), Hex(want)) << Hex(cell.shiftJis);
      if (cell.eucJp) {
        EXPECT_EQ(Hex(DecodeWhole(*euc, std::string(cell.eucJp)).text), Hex(want)) << Hex(cell.eucJp);
      }
    }
  }
}

// Under "cp932" the undefined codes of code page 932 are U+30FB: the first
// and last cells of the lead 0x81 gap and a code past row 84.
TEST(JapaneseDecoders, Cp932ReadingGivesTheMiddleDotForUndefinedCodes) {
  JisPreference set("cp932");
  QvPtr<UnicodeDecoder> sjis = NewDecoder("Shift_JIS");
  EXPECT_EQ(Hex(DecodeWhole(*sjis, std::string("\x81\xAD\x85\x40\xEA\xA5")).text), Hex(u"\u30FB\u30FB\u30FB"));
}

// The preference is read at construction and at Reset, never in the middle.
TEST(JapaneseDecoders, PreferenceTakesEffectAtReset) {
  for (const char* charset : {"Shift_JIS", "EUC-JP"}) {
    SCOPED_TRACE(charset);
    const std::string cell = charset == std::string("Shift_JIS") ? "\x81\x60" : "\xA1\xC1";
    JisPreference::Set(nullptr);
    QvPtr<UnicodeDecoder> dec = NewDecoder(charset);
    {
      JisPreference set("CP932");
      EXPECT_EQ(Hex(DecodeWhole(*dec, cell).text), Hex(u"\u301C"));
      ASSERT_EQ(dec->Reset(), STATUS_OK);
      EXPECT_EQ(Hex(DecodeWhole(*dec, cell).text), Hex(u"\uFF5E"));
    }
    ASSERT_EQ(dec->Reset(), STATUS_OK);
    EXPECT_EQ(Hex(DecodeWhole(*dec, cell).text), Hex(u"\u301C"));
  }
}

// Every state of each machine, one after the other.
const char kShiftJisScript[] =
    "A\x88\x9F\xF0\x40\xF9\xFC\x85\x40\x81\x20\x80\xA0\xFD\xFE\xFF\xB1\x81\x5C\x88\x7F\x87\x40\xFA\x55" "z\x88";
const char kEucJpScript[] =
    "A\xB0\xA1\xA4\x0A\xA4\x41\x8E\xB1\x8E\x41\x8E\xE0\x8F\xA2\xB7\x8F\x41\x42\x8F\xA2\x41\x80\xA0\xA1\xC1"
    "\xA9\xA1\x8E\x7F" "z\x8F\xB0";

TEST(JapaneseDecoders, EveryCutAndEveryRoomGiveTheOneCallResult) {
  for (const auto& [charset, script] : {std::pair{"Shift_JIS", kShiftJisScript}, std::pair{"EUC-JP", kEucJpScript}}) {
    const std::string input(script);
    const test::DecodeRun whole = DecodeWhole(*NewDecoder(charset), input);
    ASSERT_EQ(whole.failure, STATUS_OK);
    for (size_t piece = 1; piece <= input.size(); ++piece)
      for (int32_t room = 1; room <= static_cast<int32_t>(input.size()) + 1; ++room) {
        QvPtr<UnicodeDecoder> dec = NewDecoder(charset);
        const test::DecodeRun run = DecodeInPieces(*dec, input, piece, room);
        ASSERT_EQ(run, whole) << charset << " in pieces of " << piece << ", room " << room;
      }
  }
}

// The one-step reading of ASCII and whole pairs against the byte-by-byte
// machine: random bytes, biased to leads and trails, decoded in one call
// and in pieces of one byte (where no pair is ever whole) must agree.
TEST(JapaneseDecoders, PairStepIsTheByteMachine) {
  const uint8_t kBytes[] = {0x41, 0x0A, 0x7F, 0x80, 0x81, 0x88, 0x9F, 0xA0, 0xA1, 0xA4, 0xB0, 0xDF, 0xE0,
                            0xEE, 0xF0, 0xFA, 0xFC, 0xFD, 0xFF, 0x8E, 0x8F, 0x40, 0x7E, 0xFE, 0x20, 0x3F};
  uint32_t seed = 7;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  for (const char* charset : {"Shift_JIS", "EUC-JP"})
    for (int round = 0; round < 400; ++round) {
      std::string input;
      const size_t length = 1 + next() % 48;
      for (size_t i = 0; i < length; ++i) input += static_cast<char>(kBytes[next() % std::size(kBytes)]);
      const test::DecodeRun whole = DecodeWhole(*NewDecoder(charset), input);
      QvPtr<UnicodeDecoder> dec = NewDecoder(charset);
      ASSERT_EQ(DecodeInPieces(*dec, input, 1, 64), whole) << charset << " " << Hex(input);
    }
}

// A call without room writes nothing and takes nothing, even a lead byte or
// the byte 0x80 that would produce no unit.
TEST(JapaneseDecoders, NoRoomTakesNothing) {
  for (const char* charset : {"Shift_JIS", "EUC-JP"})
    for (const char* input : {"A", "\x80", "\x88", "\x8F"}) {
      QvPtr<UnicodeDecoder> dec = NewDecoder(charset);
      test::CallResult r = DecodeOnce(*dec, Bytes(input, input + 1), 0);
      EXPECT_EQ(r.status, STATUS_MORE_OUTPUT) << charset << " " << Hex(input);
      EXPECT_EQ(r.consumed, 0);
      EXPECT_EQ(r.text, u"");
    }
}

// EUC-JP's two units for one bad trail byte with room for one: the U+FFFD
// is written, the byte stays unconsumed and is read again as itself.
TEST(JapaneseDecoders, EucJpSecondUnitWaitsForRoom) {
  QvPtr<UnicodeDecoder> dec = NewDecoder("EUC-JP");
  test::CallResult first = DecodeOnce(*dec, {0xA4, 0x0A, 0x41}, 1);
  EXPECT_EQ(first.status, STATUS_MORE_OUTPUT);
  EXPECT_EQ(first.consumed, 1);
  EXPECT_EQ(Hex(first.text), Hex(u"\uFFFD"));
  test::CallResult rest = DecodeOnce(*dec, {0x0A, 0x41}, 4);
  EXPECT_EQ(rest.status, STATUS_OK);
  EXPECT_EQ(rest.consumed, 2);
  EXPECT_EQ(Hex(rest.text), Hex(u"\nA"));
}

// A lead cut off by the end of a call is kept by the decoder (STATUS_OK,
// every byte consumed); a two-byte character that fills the output exactly
// is followed by the right next character.
TEST(JapaneseDecoders, CutCharactersAndExactFills) {
  struct Split {
    const char* charset;
    Bytes first, second;
    std::u16string text;
  };
  const Split kSplits[] = {
      {"Shift_JIS", {0x88}, {0x9F, 0x41}, u"\u4E9CA"},
      {"EUC-JP", {0xB0}, {0xA1}, u"\u4E9C"},
      {"EUC-JP", {0x8F}, {0xA2, 0xB7}, u"\uFF5E"},
      {"EUC-JP", {0x8F, 0xA2}, {0xB7}, u"\uFF5E"},
      {"EUC-JP", {0x8E}, {0xB1}, u"\uFF71"},
  };
  for (const Split& s : kSplits) {
    QvPtr<UnicodeDecoder> dec = NewDecoder(s.charset);
    test::CallResult a = DecodeOnce(*dec, s.first, 8);
    EXPECT_EQ(a.status, STATUS_OK);
    EXPECT_EQ(a.consumed, static_cast<int32_t>(s.first.size()));
    test::CallResult b = DecodeOnce(*dec, s.second, 8);
    EXPECT_EQ(b.status, STATUS_OK);
    EXPECT_EQ(Hex(a.text + b.text), Hex(s.text)) << s.charset;
  }
  for (const char* charset : {"Shift_JIS", "EUC-JP"}) {
    const Bytes two = charset == std::string("Shift_JIS") ? Bytes{0x88, 0x9F, 0x88, 0xA0} : Bytes{0xB0, 0xA1, 0xB0, 0xA2};
    QvPtr<UnicodeDecoder> dec = NewDecoder(charset);
    // The first unit fills the room; the next lead may be taken into the
    // state or left, and the rest must decode right either way.
    test::CallResult a = DecodeOnce(*dec, two, 1);
    EXPECT_EQ(a.status, STATUS_MORE_OUTPUT);
    EXPECT_GE(a.consumed, 2);
    test::CallResult b = DecodeOnce(*dec, Bytes(two.begin() + a.consumed, two.end()), 1);
    EXPECT_EQ(b.status, STATUS_OK);
    EXPECT_EQ(Hex(a.text + b.text), Hex(u"\u4E9C\u5516")) << charset;
  }
}

// Reset in the middle of a character forgets it.
TEST(JapaneseDecoders, ResetForgetsACutCharacter) {
  for (const auto& [charset, lead] : {std::pair{"Shift_JIS", "\x88"}, std::pair{"EUC-JP", "\x8F\xA2"}}) {
    QvPtr<UnicodeDecoder> dec = NewDecoder(charset);
    DecodeOnce(*dec, Bytes(lead, lead + std::char_traits<char>::length(lead)), 4);
    ASSERT_EQ(dec->Reset(), STATUS_OK);
    EXPECT_EQ(DecodeOnce(*dec, {0x41}, 4).text, u"A") << charset;
  }
}

}  // namespace
}  // namespace kelvo
