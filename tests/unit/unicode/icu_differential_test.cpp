// The Unicode transformation formats against ICU on real text, supplementary
// characters included. Where the converters deliberately differ from ICU,
// the difference is spelled out in a test of its own:
// - UTF-16BE/LE decoders take a leading mark of their own order as a mark
//   and drop it (ICU keeps U+FEFF), and fail on a leading mark of the other
//   order (ICU reads U+FFFE).
// - "UTF-16" writes big-endian units behind 0xFE 0xFF; ICU writes its host's
//   order behind the matching mark.
// - Unpaired surrogates pass unchanged through the UTF-16 converters and
//   become their own 4-byte values in UTF-32; ICU replaces them with U+FFFD.
// - The UTF-7 encoders close every base64 run with "-"; ICU leaves it out
//   before a byte that cannot be base64. The UTF-7 encoder writes "+" in
//   base64 ("+ACs-"); ICU writes "+-". Both decoders read either form.
#if defined(KELVO_HAVE_ICU)
#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <memory>

#include "converters/unicode/utf16_decoder.h"
#include "converters/unicode/utf16_encoder.h"
#include "converters/unicode/utf32_decoder.h"
#include "converters/unicode/utf32_encoder.h"
#include "converters/unicode/utf7_decoder.h"
#include "converters/unicode/utf7_encoder.h"
#include "tests/unit/support/chunking_driver.h"

namespace kelvo {
namespace {

using test::Bytes;
using test::Hex;
using test::Make;

struct IcuCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

std::unique_ptr<UConverter, IcuCloser> OpenIcu(const char* name) {
  UErrorCode err = U_ZERO_ERROR;
  std::unique_ptr<UConverter, IcuCloser> c(ucnv_open(name, &err));
  EXPECT_TRUE(U_SUCCESS(err)) << name << ": " << u_errorName(err);
  return c;
}

Bytes IcuEncode(const char* name, const std::u16string& text) {
  auto c = OpenIcu(name);
  Bytes out(text.size() * 8 + 16);
  UErrorCode err = U_ZERO_ERROR;
  const int32_t n = ucnv_fromUChars(c.get(), reinterpret_cast<char*>(out.data()), static_cast<int32_t>(out.size()),
                                    reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()),
                                    &err);
  EXPECT_TRUE(U_SUCCESS(err)) << name << ": " << u_errorName(err);
  out.resize(static_cast<size_t>(n));
  return out;
}

std::u16string IcuDecode(const char* name, const Bytes& bytes) {
  auto c = OpenIcu(name);
  std::u16string out(bytes.size() * 2 + 16, u'\0');
  UErrorCode err = U_ZERO_ERROR;
  const int32_t n =
      ucnv_toUChars(c.get(), reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                    reinterpret_cast<const char*>(bytes.data()), static_cast<int32_t>(bytes.size()), &err);
  EXPECT_TRUE(U_SUCCESS(err)) << name << ": " << u_errorName(err);
  out.resize(static_cast<size_t>(n));
  return out;
}

// Real text in several scripts, with characters from four planes.
const std::u16string kTexts[] = {
    u"Plain ASCII, with punctuation: (a-b) + c = \"d\"; 'e'!?\r\n\ttab ~ \\ & _ @ # $ % ^ * { } | `",
    u"Grüße aus Köln — «naïve» façade, 10 € and £5; Ελληνικά; Русский текст; Հայերեն",
    u"العربية: مرحبا بالعالم؛ עברית: שלום עולם",
    u"日本語のテキスト、中文文本，한국어 텍스트。ｶﾀｶﾅ",
    u"Emoji 😀🎉👍🏽, Gothic 𐌰𐌱𐌲, CJK Extension B 𠀀𠜎𪚥, math 𝔸𝕓𝒸, last plane \U0010FFFD",
    u"\U00010000\U0001F600\U0002A6D6\U000E0001\U0010FFFF",
    u"Mixed runs: a€b😀c\u00E9\u00E9\u00E9d\u20AC\u20ACe-+-&-",
};

struct Format {
  const char* name;  // ours and ICU's
  test::Constructor decoder;
  test::Constructor encoder;
};

const Format kFormats[] = {
    {"UTF-16BE", CreateUtf16BeDecoder, CreateUtf16BeEncoder},
    {"UTF-16LE", CreateUtf16LeDecoder, CreateUtf16LeEncoder},
    {"UTF-32BE", CreateUtf32BeDecoder, CreateUtf32BeEncoder},
    {"UTF-32LE", CreateUtf32LeDecoder, CreateUtf32LeEncoder},
};

TEST(IcuAgreement, FixedOrderFormatsGiveTheSameBytesAndText) {
  for (const Format& f : kFormats) {
    for (const std::u16string& text : kTexts) {
      SCOPED_TRACE(f.name);
      auto enc = Make<UnicodeEncoder>(f.encoder);
      const Bytes ours = test::ToBytes(test::EncodeWhole(*enc, text).bytes);
      const Bytes icu = IcuEncode(f.name, text);
      ASSERT_EQ(Hex(ours), Hex(icu));
      auto dec = Make<UnicodeDecoder>(f.decoder);
      EXPECT_EQ(Hex(test::DecodeWhole(*dec, icu).text), Hex(text));
      EXPECT_EQ(Hex(IcuDecode(f.name, ours)), Hex(text));
    }
  }
}

TEST(IcuAgreement, Utf7EncodingsDecodeToTheTextInBothDecoders) {
  const std::pair<const char*, bool> variants[] = {{"UTF-7", false}, {"IMAP-mailbox-name", true}};
  for (auto [icuName, imap] : variants) {
    for (const std::u16string& text : kTexts) {
      SCOPED_TRACE(icuName);
      auto enc = Make<UnicodeEncoder>(imap ? CreateImapUtf7Encoder : CreateUtf7Encoder);
      const Bytes ours = test::ToBytes(test::EncodeWhole(*enc, text).bytes);
      const Bytes icu = IcuEncode(icuName, text);
      EXPECT_EQ(Hex(IcuDecode(icuName, ours)), Hex(text)) << test::ToString(ours);
      auto dec = Make<UnicodeDecoder>(imap ? CreateImapUtf7Decoder : CreateUtf7Decoder);
      EXPECT_EQ(Hex(test::DecodeWhole(*dec, icu).text), Hex(text)) << test::ToString(icu);
    }
  }
}

// Where no base64 run is followed by a character that ends it by itself, the
// two encoders write the same bytes.
TEST(IcuAgreement, Utf7BytesAgreeWhereEveryRunNeedsItsDash) {
  const std::u16string texts[] = {u"Hi \u00E9-x\U0001F600a", u"\u65E5\u672C\u8A9E-", u"x\u00E9\u00E9\u00E9y"};
  for (const std::u16string& text : texts) {
    auto enc = Make<UnicodeEncoder>(CreateUtf7Encoder);
    EXPECT_EQ(test::EncodeWhole(*enc, text).bytes, test::ToString(IcuEncode("UTF-7", text)));
  }
}

TEST(IcuDifference, Utf7RunBeforeNonBase64KeepsItsDash) {
  auto enc = Make<UnicodeEncoder>(CreateUtf7Encoder);
  EXPECT_EQ(test::EncodeWhole(*enc, u"\u00E9.").bytes, "+AOk-.");
  EXPECT_EQ(test::ToString(IcuEncode("UTF-7", u"\u00E9.")), "+AOk.");
}

TEST(IcuDifference, Utf7PlusGoesIntoBase64) {
  auto enc = Make<UnicodeEncoder>(CreateUtf7Encoder);
  EXPECT_EQ(test::EncodeWhole(*enc, u"A+B").bytes, "A+ACs-B");
  EXPECT_EQ(test::ToString(IcuEncode("UTF-7", u"A+B")), "A+-B");
  auto dec = Make<UnicodeDecoder>(CreateUtf7Decoder);
  EXPECT_EQ(test::DecodeWhole(*dec, test::ToBytes("A+-B")).text, u"A+B");
}

TEST(IcuDifference, LeadingMarks) {
  // Own order: dropped by us, kept by ICU.
  auto be = Make<UnicodeDecoder>(CreateUtf16BeDecoder);
  const Bytes marked = {0xFE, 0xFF, 0x00, 0x41};
  EXPECT_EQ(test::DecodeWhole(*be, marked).text, u"A");
  EXPECT_EQ(IcuDecode("UTF-16BE", marked), u"\uFEFFA");
  // Other order: a failure for us, U+FFFE for ICU.
  auto le = Make<UnicodeDecoder>(CreateUtf16LeDecoder);
  EXPECT_EQ(test::DecodeWhole(*le, marked).failure, STATUS_ILLEGAL_INPUT);
  EXPECT_EQ(IcuDecode("UTF-16LE", marked), u"\uFFFE\u4100");
  // The marked encoder: big-endian for us, the host's order for ICU.
  auto marking = Make<UnicodeEncoder>(CreateUtf16Encoder);
  EXPECT_EQ(Hex(test::EncodeWhole(*marking, u"A").bytes), Hex(marked));
  const Bytes icu = IcuEncode("UTF-16", u"A");
  EXPECT_TRUE(Hex(icu) == Hex(marked) || Hex(icu) == Hex(Bytes{0xFF, 0xFE, 0x41, 0x00}));
  // Both read either marked form back.
  EXPECT_EQ(IcuDecode("UTF-16", test::ToBytes(test::EncodeWhole(*marking, u"AB").bytes)), u"AB");
}

TEST(IcuDifference, LoneSurrogatesPassWhereIcuReplacesThem) {
  const std::u16string text = u"a\xD800" u"b\xDC00";
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.name);
    auto enc = Make<UnicodeEncoder>(f.encoder);
    const Bytes ours = test::ToBytes(test::EncodeWhole(*enc, text).bytes);
    auto dec = Make<UnicodeDecoder>(f.decoder);
    EXPECT_EQ(Hex(test::DecodeWhole(*dec, ours).text), Hex(text));
    EXPECT_EQ(Hex(IcuDecode(f.name, ours)), Hex(std::u16string(u"a\uFFFDb\uFFFD")));
    EXPECT_NE(Hex(IcuEncode(f.name, text)), Hex(ours));
  }
}

}  // namespace
}  // namespace kelvo
#endif  // KELVO_HAVE_ICU
