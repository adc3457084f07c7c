// The ISO-2022-JP encoder: its telling texts as one table of cases (Finish
// included), the replacement of an unmappable character in a two-byte run,
// the room an escape sequence and its character need together, every cut
// and every room against one call, and real text against ICU and iconv.
#include <gtest/gtest.h>

#include <iconv.h>

#include <fstream>
#include <iterator>
#include <string>

#include "converters/eastasian/iso2022_jp_encoder.h"
#include "host/qv_strings.h"
#include "unit/support/chunking_driver.h"

#ifdef KELVO_HAVE_ICU
#include <unicode/ucnv.h>
#endif

namespace kelvo {
namespace {

using test::Bytes;
using test::EncodeInPieces;
using test::EncodeOnce;
using test::EncodeWhole;
using test::FinishOnce;
using test::Hex;

QvPtr<UnicodeEncoder> NewEncoder() { return test::Make<UnicodeEncoder>(CreateIso2022JpEncoder); }

struct Case {
  std::u16string text;
  std::string bytes;  // Finish included
  std::vector<size_t> unmapped;
  const char* why;
};

const Case kCases[] = {
    {u"A", "A", {}, "ASCII writes no escape sequence"},
    {u"\u65E5", "\x1B$BF|\x1B(B", {}, "a kanji, then back to ASCII at Finish"},
    {u"\u65E5" "A", "\x1B$BF|\x1B(BA", {}, "ASCII after it: no escape sequence at Finish"},
    {u"\u00A5" "A", "\x1B(J\x5C" "A\x1B(B", {}, "ASCII after a yen sign stays in JIS X 0201 Roman"},
    {u"\u203E", "\x1B(J~\x1B(B", {}, "overline"},
    {u"\u00A5\\", "\x1B(J\x5C\x1B(B\\", {}, "a backslash is ASCII's only"},
    {u"\u00A5\n", "\x1B(J\x5C\x1B(B\n", {}, "line ends are ASCII's only"},
    {u"\u65E5\n\u65E5", "\x1B$BF|\x1B(B\n\x1B$BF|\x1B(B", {}, "a line end inside a two-byte run"},
    {u"\u65E5\u2460", "\x1B$BF|-!\x1B(B", {}, "NEC row 13 shares ESC $ B"},
    {u"\u2460\u65E5\u2460", "\x1B$B-!F|-!\x1B(B", {}, "back and forth between the two-byte sets"},
    {u"\uFF5E\u301C", "\x1B$B!A!A\x1B(B", {}, "the tilde and the wave dash share a cell"},
    {u"\u2015\u2014", "\x1B$B!=!=\x1B(B", {}, "the two dashes share a cell"},
    {u"\u00A6\uFFE4", "\x1B$B||||\x1B(B", {}, "the broken bars of the extension rows"},
    {u"\u00E9", "", {0}, "a character in no set"},
    {u"\uFF71", "", {0}, "half-width katakana are in no set"},
    {u"\u65E5\u00E9\u65E5", "\x1B$BF|F|\x1B(B", {1}, "an unmappable character inside a run changes nothing"},
    {u"a\x1B(Bb", "a(Bb", {1}, "ESC is in no set: written raw it would be read as an escape sequence"},
    {u"\u65E5\x1B$B", "\x1B$BF|\x1B(B$B", {1}, "ESC after a two-byte run"},
    {u"\u00A5\x1B", "\x1B(J\x5C\x1B(B", {1}, "ESC after a yen sign"},
    {u"\x0E\x0F\x7F", "\x0E\x0F\x7F", {}, "the other controls are ASCII's"},
    {u"\u00A5\u65E5" "a\u00A5", "\x1B(J\x5C\x1B$BF|\x1B(Ba\x1B(J\x5C\x1B(B", {}, "every switch"},
};

TEST(Iso2022JpEncoder, TellingTexts) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(Hex(c.text) + ": " + c.why);
    QvPtr<UnicodeEncoder> enc = NewEncoder();
    const test::EncodeRun run = EncodeWhole(*enc, c.text);
    EXPECT_EQ(run.failure, STATUS_OK);
    EXPECT_EQ(Hex(run.bytes), Hex(c.bytes));
    EXPECT_EQ(run.unmapped, c.unmapped);
  }
}

// The replacement goes through the same choice of set: inside a two-byte
// run a "?" switches to ASCII, the run is designated again after it, and
// Finish still closes the text in ASCII.
TEST(Iso2022JpEncoder, ReplacementSwitchesSetsAndFinishCloses) {
  struct Replaced {
    std::u16string text;
    std::string bytes;
  } cases[] = {
      {u"\u00E9", "?"},
      {u"\u65E5\u00E9", "\x1B$BF|\x1B(B?"},
      {u"\u65E5\u00E9\u65E5", "\x1B$BF|\x1B(B?\x1B$BF|\x1B(B"},
      {u"\u00A5\u00E9", "\x1B(J\x5C?\x1B(B"},  // "?" is in JIS X 0201 Roman too
      {u"\u65E5\x1B$B\u65E5", "\x1B$BF|\x1B(B?$B\x1B$BF|\x1B(B"},
  };
  for (const Replaced& c : cases) {
    for (int32_t room : {1, 2, 3, 5, 64}) {
      QvPtr<UnicodeEncoder> enc = NewEncoder();
      ASSERT_EQ(enc->SetErrorBehavior(ON_ERROR_REPLACE, nullptr, u'?'), STATUS_OK);
      const test::EncodeRun run = EncodeInPieces(*enc, c.text, 1, room);
      EXPECT_EQ(run.failure, STATUS_OK);
      EXPECT_TRUE(run.unmapped.empty());
      EXPECT_EQ(Hex(run.bytes), Hex(c.bytes)) << Hex(c.text) << " with room " << room;
    }
  }
}

// With room for 2 bytes the escape sequence and the kanji do not fit: the
// base encodes the character into its buffer, writes ESC $, and the rest
// comes first in Finish.
TEST(Iso2022JpEncoder, EscapeAndCharacterNeedRoomTogether) {
  QvPtr<UnicodeEncoder> enc = NewEncoder();
  const test::CallResult first = EncodeOnce(*enc, u"\u65E5", 2);
  EXPECT_EQ(first.status, STATUS_ENC_MORE_OUTPUT);
  EXPECT_EQ(first.consumed, 1);
  EXPECT_EQ(Hex(first.bytes), Hex(Bytes{0x1B, '$'}));
  const test::CallResult finish = FinishOnce(*enc, 16);
  EXPECT_EQ(finish.status, STATUS_OK);
  EXPECT_EQ(Hex(finish.bytes), Hex(Bytes{'B', 0x46, 0x7C, 0x1B, '(', 'B'}));

  // The step itself writes nothing when the pair does not fit.
  QvPtr<UnicodeEncoder> stepOwner = NewEncoder();
  auto& step = static_cast<Iso2022JpEncoder&>(*stepOwner);
  for (int32_t room = 0; room < 5; ++room) {
    char dest[8] = {};
    int32_t srcLength = 1, destLength = room;
    const Unichar c = 0x65E5;
    EXPECT_EQ(step.ConvertNoBufferNoError(&c, &srcLength, dest, &destLength), STATUS_ENC_MORE_OUTPUT);
    EXPECT_EQ(srcLength, 0);
    EXPECT_EQ(destLength, 0);
  }
}

// Reset forgets the designation without writing it.
TEST(Iso2022JpEncoder, ResetForgetsTheDesignation) {
  QvPtr<UnicodeEncoder> enc = NewEncoder();
  EncodeOnce(*enc, u"\u65E5", 16);
  ASSERT_EQ(enc->Reset(), STATUS_OK);
  EXPECT_TRUE(FinishOnce(*enc, 16).bytes.empty());
  EXPECT_EQ(Hex(EncodeOnce(*enc, u"A\u65E5", 16).bytes), Hex(std::string("A\x1B$BF|")));
}

TEST(Iso2022JpEncoder, EveryCutAndEveryRoomGiveTheOneCallResult) {
  const std::u16string script = u"A\u00A5" "b\u65E5\u2460\u65E5\n\u00E9\u203E\u00A6\uFF71\u65E5\u00E9" "z\u65E5";
  for (int behavior : {ON_ERROR_SIGNAL, ON_ERROR_REPLACE}) {
    QvPtr<UnicodeEncoder> ref = NewEncoder();
    ASSERT_EQ(ref->SetErrorBehavior(behavior, nullptr, u'?'), STATUS_OK);
    const test::EncodeRun whole = EncodeWhole(*ref, script);
    for (size_t piece = 1; piece <= script.size(); ++piece)
      for (int32_t room = 1; room <= 24; ++room) {
        QvPtr<UnicodeEncoder> enc = NewEncoder();
        ASSERT_EQ(enc->SetErrorBehavior(behavior, nullptr, u'?'), STATUS_OK);
        ASSERT_EQ(EncodeInPieces(*enc, script, piece, room), whole)
            << "behaviour " << behavior << ", pieces of " << piece << ", room " << room;
      }
  }
}

// The fast step (direct lookups) against the plain one (helper runs): the
// same status, counts, bytes and designation call by call, for random texts
// over every kind of character and rooms from 0 up, each call continuing
// where the last one stopped.
TEST(Iso2022JpEncoder, FastStepIsThePlainStep) {
  const Unichar kAlphabet[] = {'A', 'z', ' ', '\n', '\\', '~', 0x7F, 0x1B, 0x00A5, 0x203E, 0x65E5, 0x4E9C,
                               0x2460, 0x2170, 0x00A6, 0xFFE4, 0xFF5E, 0x301C, 0x00E9, 0xFF71, 0xE000, 0xD800,
                               0x3042, 0x30A2, 0xFF01, 0x2015};
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  for (int round = 0; round < 300; ++round) {
    std::u16string text;
    const size_t length = 1 + next() % 40;
    for (size_t i = 0; i < length; ++i) text += static_cast<char16_t>(kAlphabet[next() % std::size(kAlphabet)]);
    const int32_t room = static_cast<int32_t>(next() % 9);
    QvPtr<UnicodeEncoder> fastOwner = NewEncoder(), plainOwner = NewEncoder();
    auto& fast = static_cast<Iso2022JpEncoder&>(*fastOwner);
    auto& plain = static_cast<Iso2022JpEncoder&>(*plainOwner);
    size_t pos = 0;
    int32_t callRoom = room;
    for (int calls = 0; pos < text.size() && calls < 1000; ++calls) {
      char a[64], b[64];
      int32_t srcA = static_cast<int32_t>(text.size() - pos), srcB = srcA, dstA = callRoom, dstB = callRoom;
      const auto* src = reinterpret_cast<const Unichar*>(text.data() + pos);
      const Result ra = fast.ConvertNoBufferNoError(src, &srcA, a, &dstA);
      const Result rb = plain.ConvertPlain(src, &srcB, b, &dstB);
      ASSERT_EQ(ra, rb) << Hex(text) << " at " << pos << ", room " << callRoom;
      ASSERT_EQ(srcA, srcB);
      ASSERT_EQ(std::string(a, dstA), std::string(b, dstB)) << Hex(text) << " at " << pos;
      pos += static_cast<size_t>(srcA);
      callRoom = srcA == 0 && dstA == 0 && ra == STATUS_ENC_MORE_OUTPUT ? callRoom + 1 : room;
    }
    ASSERT_EQ(pos, text.size());
    int32_t fa = 16, fb = 16;
    char a[16], b[16];
    ASSERT_EQ(fast.FinishNoBuffer(a, &fa), plain.FinishNoBuffer(b, &fb));
    ASSERT_EQ(std::string(a, fa), std::string(b, fb));
  }
}

// The Japanese lines of the benchmark corpus, as UTF-16.
std::u16string JapaneseText() {
  std::ifstream in(std::string(KELVO_SOURCE_DIR) + "/bench/corpus/cjk.txt", std::ios::binary);
  std::string line, utf8;
  while (std::getline(in, line))
    if (line.find("\xE3\x81") != std::string::npos || line.find("\xE3\x82") != std::string::npos ||
        line.find("\xE3\x83") != std::string::npos)
      utf8 += line + "\n";
  qvString text;
  QV_CopyUTF8toUTF16(utf8, text);
  return text;
}

// Real text, less the characters ISO-2022-JP lacks, written alike by
// kelvo, ICU and iconv: the same sets, the same escape sequences at the
// same places.
TEST(Iso2022JpEncoder, RealTextAsThePeersWriteIt) {
  const std::u16string all = JapaneseText();
  ASSERT_GT(all.size(), 10000u);
  QvPtr<UnicodeEncoder> probe = NewEncoder();
  std::u16string text;
  for (char16_t c : all) {
    // Kept: what this encoder writes, less the characters whose cell the
    // peers write for another character (the alternates of code page 932).
    probe->Reset();
    char buf[16];
    int32_t one = 1, room = sizeof buf;
    if (probe->Convert(reinterpret_cast<const Unichar*>(&c), &one, buf, &room) == STATUS_OK) text += c;
  }
  QvPtr<UnicodeEncoder> enc = NewEncoder();
  const std::string ours = EncodeWhole(*enc, text).bytes;
  int compared = 0;

  iconv_t cd = iconv_open("ISO-2022-JP", "UTF-16LE");
  if (cd != reinterpret_cast<iconv_t>(-1)) {
    std::string in(reinterpret_cast<const char*>(text.data()), text.size() * 2), out(text.size() * 8 + 16, '\0');
    char* ip = in.data();
    char* op = out.data();
    size_t il = in.size(), ol = out.size();
    const size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv(cd, nullptr, nullptr, &op, &ol);
    iconv_close(cd);
    ASSERT_NE(r, static_cast<size_t>(-1)) << "iconv cannot write the text";
    out.resize(static_cast<size_t>(op - out.data()));
    EXPECT_TRUE(ours == out) << "differs from iconv";
    ++compared;
  }
#ifdef KELVO_HAVE_ICU
  UErrorCode e = U_ZERO_ERROR;
  UConverter* c = ucnv_open("ISO-2022-JP", &e);
  ASSERT_TRUE(U_SUCCESS(e));
  ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
  std::string out(text.size() * 8 + 16, '\0');
  const int32_t n = ucnv_fromUChars(c, out.data(), static_cast<int32_t>(out.size()), text.data(),
                                    static_cast<int32_t>(text.size()), &e);
  ucnv_close(c);
  ASSERT_TRUE(U_SUCCESS(e)) << u_errorName(e);
  out.resize(static_cast<size_t>(n));
  EXPECT_TRUE(ours == out) << "differs from ICU";
  ++compared;
#endif
  if (compared == 0) GTEST_SKIP() << "no peer here";
}

}  // namespace
}  // namespace kelvo
