// The GB family: the lookups shared with HZ and ISO-2022-CN, the telling
// codes of every decoder and encoder as tables of cases, surrogate pairs
// across calls, the room rules, and every text cut at every unit into every
// room giving the one-call result.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "converters/eastasian/gb18030_decoder.h"
#include "converters/eastasian/gb18030_encoder.h"
#include "converters/eastasian/gb18030_index_encoder.h"
#include "converters/eastasian/gb18030_two_byte_encoder.h"
#include "converters/eastasian/gb2312_encoder.h"
#include "converters/eastasian/gbk_decoder.h"
#include "converters/eastasian/gbk_encoder.h"
#include "converters/eastasian/gbk_index.h"
#include "converters/eastasian/gbk_no_ascii_encoder.h"
#include "tables/gbk_table.h"
#include "tests/unit/support/chunking_driver.h"

namespace kelvo::test {
namespace {

Constructor DecoderOf(const std::string& charset) {
  if (charset == "gb18030" || charset == "GB2312") return CreateGb18030Decoder;
  if (charset == "x-gbk" || charset == "windows-936") return CreateGbkDecoder;
  return nullptr;
}

Constructor EncoderOf(const std::string& charset) {
  if (charset == "gb18030") return CreateGb18030Encoder;
  if (charset == "gb18030.2000-0") return CreateGb18030TwoByteEncoder;
  if (charset == "gb18030.2000-1") return CreateGb18030IndexEncoder;
  if (charset == "x-gbk" || charset == "windows-936") return CreateGbkEncoder;
  if (charset == "x-gbk-noascii") return CreateGbkNoAsciiEncoder;
  if (charset == "GB2312") return CreateGb2312Encoder;
  return nullptr;
}

bool Has(const std::vector<uint32_t>& set, uint32_t c) { return (set[c >> 5] >> (c & 31)) & 1u; }

std::vector<uint32_t> RepresentableOf(const std::string& charset, uint32_t initial = 0) {
  QvPtr<UnicodeEncoder> enc = Make<UnicodeEncoder>(EncoderOf(charset));
  QvPtr<CharRepresentable> rep = QvQuery<CharRepresentable>(enc.get());
  std::vector<uint32_t> set(kRepresentableSetWords, initial);
  EXPECT_EQ(rep->FillRepresentable(set.data()), STATUS_OK);
  return set;
}

// The reverse lookup answers as a walk of GbkTable would: the first cell of
// a character, except ideographs, which take the last.
TEST(GbkLookup, ReverseIndexIsTheWalkOfTheTable) {
  std::vector<uint16_t> first(0x10000, 0), last(0x10000, 0);
  for (size_t i = 0; i < kGbkTableCells; ++i) {
    const Unichar c = kGbkTable[i];
    if (c == 0xFFFD) continue;
    const auto code = static_cast<uint16_t>((i / 191 + 0x81) << 8 | (i % 191 + 0x40));
    if (!first[c]) first[c] = code;
    last[c] = code;
  }
  int differences = 0;
  for (uint32_t c = 0; c < 0x10000; ++c) {
    const bool cjk = c >= 0x4E00 && c <= 0x9FFF;
    const uint16_t want = (c >= 0xD800 && c <= 0xDFFF) ? 0 : cjk ? last[c] : first[c];
    if (GbkReverseIndex()[c] != want) ++differences;
  }
  EXPECT_EQ(differences, 0);
  uint8_t lead = 0, trail = 0;
  ASSERT_TRUE(UnicodeToGbk(0x3000, false, &lead, &trail));
  EXPECT_EQ(lead << 8 | trail, 0xA1A1);  // not 0xA3A0
  ASSERT_TRUE(UnicodeToGbk(0x554A, true, &lead, &trail));
  EXPECT_EQ(lead << 8 | trail, 0x3021);
  EXPECT_FALSE(UnicodeToGbk(0x4E02, true, &lead, &trail));  // GBK, not GB 2312
  EXPECT_TRUE(UnicodeToGbk(0x4E02, false, &lead, &trail));
  EXPECT_EQ(GbkCjkIndex()[0x4E00 - 0x4E00], 0xD2BB);
}

// Threads that construct encoders at once all see the one complete index.
TEST(GbkLookup, IndexBuiltOnceAcrossThreads) {
  std::vector<std::thread> threads;
  std::vector<const uint16_t*> seen(8);
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      QvPtr<UnicodeEncoder> enc = Make<UnicodeEncoder>(CreateGbkEncoder);
      seen[i] = GbkReverseIndex();
    });
  for (auto& t : threads) t.join();
  for (const uint16_t* p : seen) EXPECT_EQ(p, seen[0]);
  EXPECT_EQ(seen[0][0x554A], 0xB0A1);
}

TEST(GbkLookup, Gb2312RepresentableCoversItsRowsOnly) {
  std::vector<uint32_t> set(kRepresentableSetWords, 0);
  FillGb2312Representable(set.data());
  int count = 0;
  for (uint32_t c = 0; c < 0x10000; ++c) count += Has(set, c);
  EXPECT_EQ(count, 7445);  // GB 2312's 7,445 characters
  EXPECT_TRUE(Has(set, 0x554A));
  EXPECT_FALSE(Has(set, 0x4E02));
  EXPECT_FALSE(Has(set, 0x0041));
}

struct DecodeCase {
  const char* charset;
  std::string bytes;
  std::u16string text;
  int32_t consumed;  // -1: all
  Result status;
};

TEST(GbDecoders, TellingCodes) {
  const DecodeCase cases[] = {
      {"gb18030", "\x81\x30\x81\x30", u"\u0080", -1, STATUS_OK},
      {"GB2312", "\x81\x30\x81\x30", u"\u0080", -1, STATUS_OK},
      {"gb18030", "\x81\x35\xF4\x37", u"\u1E3F", -1, STATUS_OK},
      {"gb18030", "\x84\x31\xA4\x38", u"\uFFFE", -1, STATUS_OK},
      {"gb18030", "\x84\x31\xA4\x39", u"\uFFFD", -1, STATUS_OK},  // U+FFFF has no code
      {"gb18030", "\x86\x32\x82\x36", u"\uFFFD", -1, STATUS_OK},  // index 65,536 and up
      {"gb18030", "\x8F\x39\xFE\x39", u"\uFFFD", -1, STATUS_OK},
      {"gb18030", "\x90\x30\x81\x30", u"\xD800\xDC00", -1, STATUS_OK},
      {"GB2312", "\x90\x30\x81\x30", u"\xD800\xDC00", -1, STATUS_OK},
      {"gb18030", "\xE3\x32\x9A\x35", u"\xDBFF\xDFFF", -1, STATUS_OK},
      {"gb18030", "\xE3\x32\x9A\x36", u"\uFFFD", -1, STATUS_OK},  // past U+10FFFF
      {"gb18030", "\xFE\x39\xFE\x39", u"\uFFFD", -1, STATUS_OK},
      {"gb18030", "\xA2\xE3", u"\u20AC", -1, STATUS_OK},
      {"gb18030", "\x80", u"\u20AC", -1, STATUS_OK},
      {"gb18030", "\xA8\xBC\xA8\xBF\xA9\x89\xFE\x55", u"\uE7C7\u01F9\u303E\u3473", -1, STATUS_OK},
      {"x-gbk", "\xA2\xE3", u"\uFFFD", -1, STATUS_OK},
      {"x-gbk", "\x80", u"\u20AC", -1, STATUS_OK},
      {"x-gbk", "\x81\x30\x81\x30", u"\uFFFD", -1, STATUS_OK},
      {"x-gbk", "\x90\x30\x81\x30", u"\uFFFD", -1, STATUS_OK},
      {"windows-936", "\xD2\xBB", u"\u4E00", -1, STATUS_OK},
      {"x-gbk", "\xA3\xA0", u"\u3000", -1, STATUS_OK},
      {"gb18030", "\xA3\xA0", u"\u3000", -1, STATUS_OK},
      {"GB2312", "\xA3\xA0", u"\u3000", -1, STATUS_OK},
      {"gb18030", "\xAA\xA1\xF8\xA1\xA1\x40", u"\uE000\uE234\uE4C6", -1, STATUS_OK},
      {"gb18030", "\xFF", u"\uFFFD", -1, STATUS_OK},
      {"gb18030", "\x81\x20", u"\uFFFD ", -1, STATUS_OK},
      {"x-gbk", "\xA0\x20", u"\u00A0 ", -1, STATUS_OK},
      {"gb18030", "\x81\x30\x20\x30", u"\uFFFD", -1, STATUS_OK},  // all four bytes taken
      {"gb18030", "\x81\x7F", u"\uFFFD\u007F", -1, STATUS_OK},     // 0x7F is no trail
      {"gb18030", "\x81\xFF", u"\uFFFD\uFFFD", -1, STATUS_OK},     // a bad trail is read again
      // Leads and four-byte heads at the end: held by the base.
      {"gb18030", "A\x81", u"A", -1, STATUS_MORE_INPUT},
      {"gb18030", "\x81\x30\x81", u"", -1, STATUS_MORE_INPUT},
  };
  for (const DecodeCase& c : cases) {
    QvPtr<UnicodeDecoder> dec = Make<UnicodeDecoder>(DecoderOf(c.charset));
    CallResult r = DecodeOnce(*dec, ToBytes(c.bytes), 16);
    EXPECT_EQ(Hex(r.text), Hex(c.text)) << c.charset << " " << Hex(c.bytes);
    EXPECT_EQ(r.status, c.status) << c.charset << " " << Hex(c.bytes);
    EXPECT_EQ(r.consumed, c.consumed < 0 ? static_cast<int32_t>(c.bytes.size()) : c.consumed) << Hex(c.bytes);
  }
}

// The held lead and four-byte head are completed by the next call.
TEST(GbDecoders, HeldBytesCompleteWithTheNextCall) {
  QvPtr<UnicodeDecoder> dec = Make<UnicodeDecoder>(CreateGb18030Decoder);
  EXPECT_EQ(DecodeOnce(*dec, ToBytes("\x81\x30\x81"), 8).status, STATUS_MORE_INPUT);
  CallResult r = DecodeOnce(*dec, ToBytes("\x30"), 8);
  EXPECT_EQ(r.status, STATUS_OK);
  EXPECT_EQ(Hex(r.text), Hex(u"\u0080"));
}

// A supplementary character with one unit of room waits whole.
TEST(GbDecoders, PairNeedsTwoUnitsOfRoom) {
  QvPtr<UnicodeDecoder> dec = Make<UnicodeDecoder>(CreateGb18030Decoder);
  CallResult r = DecodeOnce(*dec, ToBytes("A\x90\x30\x81\x30"), 2);
  EXPECT_EQ(r.status, STATUS_MORE_OUTPUT);
  EXPECT_EQ(r.consumed, 1);
  EXPECT_EQ(Hex(r.text), Hex(u"A"));
}

struct EncodeCase {
  const char* charset;
  std::u16string text;
  std::string bytes;
  Result status;
  int32_t consumed;  // -1: all
};

TEST(GbEncoders, TellingCharacters) {
  const EncodeCase cases[] = {
      {"gb18030", u"\u3000", "\xA1\xA1", STATUS_OK, -1},
      {"gb18030", u"\u20AC", "\xA2\xE3", STATUS_OK, -1},
      {"gb18030", u"\u00A5", "\x81\x30\x84\x36", STATUS_OK, -1},
      {"gb18030", u"\u0080\u1E3F\uFFFE", "\x81\x30\x81\x30\x81\x35\xF4\x37\x84\x31\xA4\x38", STATUS_OK, -1},
      {"gb18030", u"\U00010000", "\x90\x30\x81\x30", STATUS_OK, -1},
      {"gb18030", u"\U0010FFFF", "\xE3\x32\x9A\x35", STATUS_OK, -1},
      {"gb18030", u"\u01F9\uE7C7", "\xA8\xBF\xA8\xBC", STATUS_OK, -1},
      {"gb18030", u"\uE5E5", "", STATUS_ENC_NO_MAPPING, 1},
      {"gb18030", u"A\uFFFF", "A", STATUS_ENC_NO_MAPPING, 2},
      {"gb18030", u"\xDC00", "", STATUS_ENC_NO_MAPPING, 1},     // a lone low half
      {"gb18030", u"\xD800" u"A", "", STATUS_ENC_NO_MAPPING, 1},  // a lone high half
      {"gb18030", u"\xD800", "", STATUS_ENC_MORE_INPUT, 1},     // held for its low half
      {"windows-936", u"\u20AC", "\x80", STATUS_OK, -1},
      {"windows-936", u"\u4E00", "\xD2\xBB", STATUS_OK, -1},
      {"windows-936", u"\u00A5", "", STATUS_ENC_NO_MAPPING, 1},
      {"x-gbk", u"\U00010000", "", STATUS_ENC_NO_MAPPING, 1},
      {"x-gbk", u"\uE5E5", "", STATUS_ENC_NO_MAPPING, 1},
      {"x-gbk-noascii", u"A\u4E00", "A\xD2\xBB", STATUS_OK, -1},
      {"gb18030.2000-0", u"A\u20AC\U00010000", "A\xA2\xE3\x90\x30\x81\x30", STATUS_OK, -1},
      {"gb18030.2000-0", u"\u00A5", "", STATUS_ENC_NO_MAPPING, 1},
      {"gb18030.2000-1", u"\u3400", "\x30\x97", STATUS_OK, -1},
      {"GB2312", u"\u554A\u4E02A", "\xB0\xA1\x81\x40" "A", STATUS_OK, -1},  // any GBK character
      {"GB2312", u"\u20AC", "", STATUS_ENC_NO_MAPPING, 1},
  };
  for (const EncodeCase& c : cases) {
    QvPtr<UnicodeEncoder> enc = Make<UnicodeEncoder>(EncoderOf(c.charset));
    CallResult r = EncodeOnce(*enc, c.text, 16);
    EXPECT_EQ(Hex(r.bytes), Hex(ToBytes(c.bytes))) << c.charset << " " << Hex(c.text);
    EXPECT_EQ(r.status, c.status) << c.charset << " " << Hex(c.text);
    EXPECT_EQ(r.consumed, c.consumed < 0 ? static_cast<int32_t>(c.text.size()) : c.consumed) << Hex(c.text);
  }
}

// The GB encoders report what they lack whatever the error behaviour.
TEST(GbEncoders, ReportUnmappableEvenWithAReplacement) {
  for (const char* charset : {"gb18030", "x-gbk", "GB2312", "gb18030.2000-0"}) {
    QvPtr<UnicodeEncoder> enc = Make<UnicodeEncoder>(EncoderOf(charset));
    ASSERT_EQ(enc->SetErrorBehavior(ON_ERROR_REPLACE, nullptr, u'?'), STATUS_OK);
    CallResult r = EncodeOnce(*enc, u"A\uE5E5B", 16);
    EXPECT_EQ(r.status, STATUS_ENC_NO_MAPPING) << charset;
    EXPECT_EQ(r.consumed, 2) << charset;
    EXPECT_EQ(ToString(r.bytes), "A") << charset;
  }
}

// A pair split over two calls writes the bytes of the unsplit pair, whether
// the second call begins with the low half or repeats nothing.
TEST(GbEncoders, PairSplitOverCalls) {
  for (const char* charset : {"gb18030", "gb18030.2000-0"}) {
    QvPtr<UnicodeEncoder> enc = Make<UnicodeEncoder>(EncoderOf(charset));
    CallResult a = EncodeOnce(*enc, u"A\xD83D", 16);
    EXPECT_EQ(a.status, STATUS_ENC_MORE_INPUT);
    EXPECT_EQ(a.consumed, 2);
    CallResult b = EncodeOnce(*enc, u"\xDE00" u"B", 16);
    EXPECT_EQ(b.status, STATUS_OK);
    EXPECT_EQ(Hex(a.bytes) + Hex(b.bytes), Hex(ToBytes("A\x94\x39\xFC\x36" "B"))) << charset;
  }
  // A held high half that meets no low half is reported at the next call's
  // start, which counts none of its own units.
  QvPtr<UnicodeEncoder> enc = Make<UnicodeEncoder>(CreateGb18030Encoder);
  EXPECT_EQ(EncodeOnce(*enc, u"\xD83D", 16).status, STATUS_ENC_MORE_INPUT);
  CallResult r = EncodeOnce(*enc, u"B", 16);
  EXPECT_EQ(r.status, STATUS_ENC_NO_MAPPING);
  EXPECT_EQ(r.consumed, 0);
  r = EncodeOnce(*enc, u"B", 16);
  EXPECT_EQ(r.status, STATUS_OK);
  EXPECT_EQ(ToString(r.bytes), "B");
  // A text that ends on a held high half ends malformed: Finish says so.
  EXPECT_EQ(EncodeOnce(*enc, u"\xD83D", 16).status, STATUS_ENC_MORE_INPUT);
  EXPECT_EQ(FinishOnce(*enc, 16).status, STATUS_ILLEGAL_INPUT);
  EXPECT_EQ(FinishOnce(*enc, 16).status, STATUS_OK);
  // Reset drops a held half.
  EXPECT_EQ(EncodeOnce(*enc, u"\xD83D", 16).status, STATUS_ENC_MORE_INPUT);
  enc->Reset();
  EXPECT_EQ(EncodeOnce(*enc, u"B", 16).status, STATUS_OK);
}

// With one byte of room a two-byte character waits (the base buffers it
// only when the caller's room is used up by then).
TEST(GbEncoders, TwoByteCharacterNeedsItsRoom) {
  for (const char* charset : {"gb18030", "x-gbk", "GB2312"}) {
    QvPtr<UnicodeEncoder> enc = Make<UnicodeEncoder>(EncoderOf(charset));
    BufferedEncoder* step = static_cast<BufferedEncoder*>(enc.get());
    char out[1] = {};
    const Unichar text[] = {0x554A};
    int32_t srcLength = 1, destLength = 1;
    EXPECT_EQ(step->ConvertNoBuffer(text, &srcLength, out, &destLength), STATUS_ENC_MORE_OUTPUT) << charset;
    EXPECT_EQ(srcLength, 0);
    EXPECT_EQ(destLength, 0);
    srcLength = 1;
    destLength = 0;
    const Unichar ascii[] = {'A'};
    EXPECT_EQ(step->ConvertNoBuffer(ascii, &srcLength, out, &destLength), STATUS_ENC_MORE_OUTPUT) << charset;
  }
}

TEST(GbEncoders, MaxLengths) {
  const struct {
    const char* charset;
    int32_t perUnit;
    Result status;
  } cases[] = {{"gb18030", 4, STATUS_OK},          {"x-gbk", 2, STATUS_OK},
               {"x-gbk-noascii", 2, STATUS_OK},    {"GB2312", 2, STATUS_OK},
               {"gb18030.2000-0", 2, STATUS_EXACT_LENGTH}, {"gb18030.2000-1", 4, STATUS_OK}};
  for (const auto& c : cases) {
    QvPtr<UnicodeEncoder> enc = Make<UnicodeEncoder>(EncoderOf(c.charset));
    int32_t n = 0;
    EXPECT_EQ(enc->GetMaxLength(u"abc", 3, &n), c.status) << c.charset;
    EXPECT_EQ(n, 3 * c.perUnit) << c.charset;
  }
}

TEST(GbEncoders, RepresentableSets) {
  const struct {
    const char* charset;
    std::vector<uint32_t> in, out;
  } cases[] = {
      {"gb18030", {0x41, 0x20AC, 0x00A5, 0x3000, 0xE7C7, 0x01F9, 0xFFFE}, {0xE5E5, 0xFFFF, 0xD800}},
      {"x-gbk", {0x41, 0x20AC, 0x4E02, 0xE000}, {0x00A5, 0xE5E5, 0x01F9}},
      {"x-gbk-noascii", {0x20AC, 0x4E02}, {0x41, 0x00}},
      {"gb18030.2000-0", {0x20AC, 0x01F9, 0x4E02}, {0x41, 0x00A5}},
      {"gb18030.2000-1", {0x3400, 0x4DB5, 0x060C, 0x0F00, 0xA000, 0xFEFC}, {0x41, 0x00A5, 0x0F48, 0x4E00}},
      {"GB2312", {0x41, 0x554A, 0x3000}, {0x4E02, 0x20AC}},
  };
  for (const auto& c : cases) {
    std::vector<uint32_t> set = RepresentableOf(c.charset);
    for (uint32_t u : c.in) EXPECT_TRUE(Has(set, u)) << c.charset << " lacks U+" << std::hex << u;
    for (uint32_t u : c.out) EXPECT_FALSE(Has(set, u)) << c.charset << " claims U+" << std::hex << u;
  }
  // The others add to the caller's set; gb18030.2000-1 replaces it.
  EXPECT_TRUE(Has(RepresentableOf("GB2312", ~0u), 0x4E02));
  EXPECT_FALSE(Has(RepresentableOf("gb18030.2000-1", ~0u), 0x4E00));
  EXPECT_TRUE(Has(RepresentableOf("gb18030.2000-1", ~0u), 0x3400));
}

// Every cut of the input and every room down to one unit give the one-call
// result.
TEST(GbConverters, AnyCutAndRoomGiveTheOneCallResult) {
  const std::string bytes =
      "A\xB0\xA1\x80\xA2\xE3\x81\x30\x81\x30\x90\x30\x81\x30\xE3\x32\x9A\x36\x81\x20\xA0\x20\xFF\x81\x30\x20\x30"
      "\xD2\xBB" "z";
  for (const char* charset : {"gb18030", "x-gbk"}) {
    QvPtr<UnicodeDecoder> whole = Make<UnicodeDecoder>(DecoderOf(charset));
    const DecodeRun ref = DecodeWhole(*whole, bytes);
    for (size_t piece = 1; piece <= 5; ++piece)
      for (int32_t room = 1; room <= 4; ++room) {
        QvPtr<UnicodeDecoder> dec = Make<UnicodeDecoder>(DecoderOf(charset));
        DecodeRun run = DecodeInPieces(*dec, bytes, piece, room);
        run.stalls = ref.stalls;  // a pair waits for two units of room at a room of one
        EXPECT_EQ(run, ref) << charset << " piece " << piece << " room " << room;
      }
  }
  const std::u16string text = u"A\u554A\u20AC\u00A5\U00010000\uE5E5\u3000\u4E02\xD800z\U0010FFFF";
  for (const char* charset : {"gb18030", "x-gbk", "gb18030.2000-0", "GB2312", "gb18030.2000-1"}) {
    QvPtr<UnicodeEncoder> whole = Make<UnicodeEncoder>(EncoderOf(charset));
    const EncodeRun ref = EncodeWhole(*whole, text);
    for (size_t piece = 1; piece <= 4; ++piece)
      for (int32_t room = 1; room <= 5; ++room) {
        QvPtr<UnicodeEncoder> enc = Make<UnicodeEncoder>(EncoderOf(charset));
        EncodeRun run = EncodeInPieces(*enc, text, piece, room);
        EXPECT_EQ(run.bytes, ref.bytes) << charset << " piece " << piece << " room " << room;
        EXPECT_EQ(run.unmapped, ref.unmapped) << charset << " piece " << piece << " room " << room;
      }
  }
}

}  // namespace
}  // namespace kelvo::test
