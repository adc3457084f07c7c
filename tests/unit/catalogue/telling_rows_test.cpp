// The rows that tell each single-byte charset apart from its relatives (the
// cells where kelvo's tables follow a particular edition or differ from the
// published mapping), checked through the converters.
#include <gtest/gtest.h>

#include <string>

#include "converters/catalogue/single_byte_charsets.h"
#include "host/qv_module.h"
#include "host/qv_ptr.h"
#include "host/unicode_converters.h"

namespace kelvo {
namespace {

// One decoding case. The row carries the constructor itself, so nothing is looked up by name; the
// charset string only labels a failure.
struct DecodeRow {
  const char* charset;
  qvConstructorProc decoder;
  // Built from a plain literal, so it ends at the first NUL; a row that tests byte 0x00 needs the
  // constructor that takes a length.
  std::string bytes;
  // Compared unit by unit with the output. An undefined byte appears as U+FFFD and still counts as
  // a successful conversion.
  std::u16string text;
};

struct EncodeRow {
  const char* charset;
  qvConstructorProc encoder;
  std::u16string text;
  std::string bytes;  // empty: the character is unrepresentable
};

// Expands to two initializers, so charset and decoder must stay the first two fields of DecodeRow.
// DEC("KOI8-R", Koi8R) gives "KOI8-R", CreateKoi8RDecoder. A misspelt Ident fails to compile, but
// nothing ties the name to it.
#define DEC(name, Ident) name, Create##Ident##Decoder
// The same expansion for EncodeRow, with the Encoder suffix and the same dependence on field
// order.
#define ENC(name, Ident) name, Create##Ident##Encoder

// A charset may have several rows, each run on a new decoder. Neighbouring rows show the
// contrasts: 0xA4 is U+20AC in ISO-8859-15 but undefined in ISO-8859-7, and 0x25 is U+066A in
// IBM864 but U+0025 in IBM864i.
const DecodeRow kDecodeRows[] = {
    {DEC("ISO-8859-1", Iso88591), "\x80\x81\x8D\x8F\x90\x9D", u"\u20AC\u0081\u008D\u008F\u0090\u009D"},
    {DEC("ISO-8859-1", Iso88591), "\x7F\xE9", u"\u007F\u00E9"},
    {DEC("us-ascii", UsAscii), "\x80\xE9", u"\u20AC\u00E9"},
    {DEC("windows-1252", Windows1252), "\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"},
    {DEC("x-mac-roman", XMacRoman), "\x7F\xBD", u"\uFFFD\u2126"},
    {DEC("ISO-8859-2", Iso88592), "\x41\x0A\x7F\x85\x9F\xA1", u"\u0041\u000A\uFFFD\uFFFD\uFFFD\u0104"},
    {DEC("ISO-8859-3", Iso88593), "\x7F\x9F", u"\uFFFD\uFFFD"},
    {DEC("ISO-8859-4", Iso88594), "\x7F\x9F\xC3\xA1\xA2", u"\uFFFD\uFFFD\u00C3\u0104\u0138"},
    {DEC("ISO-8859-5", Iso88595), "\x7F\x9F", u"\uFFFD\uFFFD"},
    {DEC("ISO-8859-6", Iso88596), "\x7F\x9F", u"\uFFFD\uFFFD"},
    {DEC("ISO-8859-7", Iso88597), "\x7F\x9F\xA1\xA2\xA4\xA5\xAA", u"\uFFFD\uFFFD\u02BD\u02BC\uFFFD\uFFFD\uFFFD"},
    {DEC("ISO-8859-8", Iso88598), "\x7F\x9F\xAF\xFD\xFE", u"\uFFFD\uFFFD\u203E\uFFFD\uFFFD"},
    {DEC("ISO-8859-9", Iso88599), "\x7F\x9F", u"\uFFFD\uFFFD"},
    {DEC("ISO-8859-10", Iso885910), "\x7F\x9F\xBD", u"\u007F\u009F\u2014"},
    {DEC("ISO-8859-13", Iso885913), "\x7F\x9F", u"\uFFFD\uFFFD"},
    {DEC("ISO-8859-14", Iso885914), "\x7F\x9F", u"\uFFFD\uFFFD"},
    {DEC("ISO-8859-15", Iso885915), "\x7F\x9F\xA4", u"\uFFFD\uFFFD\u20AC"},
    {DEC("ISO-8859-16", Iso885916), "\x7F\x9F", u"\u007F\u009F"},
    {DEC("ISO-IR-111", IsoIr111), "\xA4\xC0\xE0\xFF", u"\u0454\u044E\u042E\u042A"},
    {DEC("windows-1256", Windows1256), "\x8A\x8F\x98\x9A\x9F\xAA\xC0\xFF", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    {DEC("windows-1258", Windows1258), "\xCC\xEC", u"\u0340\u0341"},
    {DEC("TIS-620", Tis620), "\x80\x85\x91\x92\x93\x94\x95\x96\x97\xA0",
     u"\u20AC\u2026\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u00A0"},
    {DEC("KOI8-R", Koi8R), "\x7F", u"\uFFFD"},
    {DEC("KOI8-U", Koi8U), "\x7F\xAE\xBE", u"\uFFFD\u255D\u256C"},
    {DEC("IBM857", Ibm857), "\xD5\xE7\xF2", u"\uF8BB\uF8BC\uF8BD"},
    {DEC("IBM862", Ibm862), "\xA0\xA1\xA2\xA3\xA4\xA5\xA6\xFF", u"\u00A0\u200F\u202A\u202B\u202D\u202E\u202C\u200E"},
    {DEC("IBM864", Ibm864), "\x25\x9B\x9C\x9F\xA6\xA7\xFF", u"\u066A\u009B\u009C\u200A\uF8BE\uF8BF\uF8C0"},
    {DEC("IBM864", Ibm864), "\xC6\xD7\xD8\xF1", u"\uFE8A\uFEC3\uFEC7\uFE7C"},
    {DEC("IBM864i", Ibm864i), "\x07\x25\x80\x99\x9A\x9D\x9E", u"\u0017\u0025\u00F8\u0644\u0644\u0644\u0644"},
    {DEC("x-mac-ce", XMacCe), "\x7F", u"\uFFFD"},
    {DEC("x-mac-turkish", XMacTurkish), "\x7F\xBD", u"\uFFFD\u2126"},
    {DEC("x-mac-greek", XMacGreek), "\x7F\x9C\xAF\xFF", u"\uFFFD\u00AD\u0387\uF8A0"},
    {DEC("x-mac-croatian", XMacCroatian), "\x7F\xBD\xDB", u"\uFFFD\u2126\u00A4"},
    {DEC("x-mac-icelandic", XMacIcelandic), "\x7F\xBD", u"\uFFFD\u2126"},
    {DEC("x-mac-romanian", XMacRomanian), "\x7F\xAF\xBF\xDE\xDF\xBD\xDB", u"\uFFFD\u015E\u015F\u0162\u0163\u2126\u00A4"},
    {DEC("x-mac-cyrillic", XMacCyrillic), "\x7F\xFF\xA2\xB6", u"\uFFFD\u00A4\u00A2\u2202"},
    {DEC("x-mac-ukrainian", XMacUkrainian), "\x7F\xFF", u"\uFFFD\u00A4"},
    {DEC("x-mac-arabic", XMacArabic), "\x7F\x20\xA0", u"\uFFFD\u0020\u0020"},
    {DEC("x-mac-farsi", XMacFarsi), "\x7F\x20\xA0", u"\uFFFD\u0020\u0020"},
    {DEC("x-mac-hebrew", XMacHebrew), "\x7F\xE0", u"\uFFFD\u05D0"},
    {DEC("x-mac-devanagari", XMacDevanagari), "\x7F\xA1", u"\uFFFD\u0901"},
    {DEC("x-mac-gujarati", XMacGujarati), "\x7F", u"\uFFFD"},
    {DEC("x-mac-gurmukhi", XMacGurmukhi), "\x7F", u"\uFFFD"},
    {DEC("GEOSTD8", Geostd8), "\xC0\xFD\xC7\xCE\xD5\xE2\xE5", u"\u10D0\u2116\u10F1\u10F2\u10F3\u10F4\u10F5"},
    {DEC("GEOSTD8", Geostd8), "\x80\x81\x9B\x9C\xA0\xBF\xE6\xFF", u"\u20AC\uFFFD\u203A\uFFFD\u00A0\u00BF\u00E6\u00FF"},
    {DEC("armscii-8", Armscii8), std::string("\x80\x81\x8D\x8E\x8F\x90\x9D\x9E\xA1\xFF\xB2", 11),
     u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\u0531"},
    {DEC("VISCII", Viscii), "\x02\x80", u"\u1EB2\u1EA0"},
    {DEC("x-viet-tcvn5712", XVietTcvn5712), "\x01\xA1", u"\u00DA\u0102"},
    {DEC("x-viet-vps", XVietVps), "\x02\xFF", u"\u1EA0\u1EF3"},
    {DEC("x-user-defined", XUserDefined), "\x41\x80\xFF", u"\u0041\uF780\uF7FF"},
};

// Not the decode table reversed, because the directions differ on purpose in places. ISO-8859-1
// decodes 0x80 to U+20AC and 0x7F to U+007F, yet its encoder refuses both characters. IBM862
// decodes 0xA0 to U+00A0 but writes U+00A0 as 0xFF, and gives 0xA0 to both U+00E1 and U+200E.
const EncodeRow kEncodeRows[] = {
    {ENC("ISO-8859-1", Iso88591), u"\u00E9", "\xE9"},
    {ENC("ISO-8859-1", Iso88591), u"\u007F", ""},
    {ENC("ISO-8859-1", Iso88591), u"\u0080", ""},
    {ENC("ISO-8859-1", Iso88591), u"\u20AC", ""},
    {ENC("us-ascii", UsAscii), u"\u007F", "\x7F"},
    {ENC("us-ascii", UsAscii), u"\u00E9", ""},
    {ENC("windows-1252", Windows1252), u"\u0081\u009D", "\x81\x9D"},
    {ENC("x-mac-roman", XMacRoman), u"\u2126", "\xBD"},
    {ENC("x-mac-roman", XMacRoman), u"\u03A9", ""},
    {ENC("x-mac-roman", XMacRoman), u"\u007F", ""},
    {ENC("ISO-8859-2", Iso88592), u"\u0085", ""},
    {ENC("ISO-8859-15", Iso885915), u"\u20AC", "\xA4"},
    {ENC("ISO-8859-7", Iso88597), u"\u02BD\u02BC", "\xA1\xA2"},
    {ENC("ISO-8859-7", Iso88597), u"\u20AC", ""},
    {ENC("ISO-8859-8", Iso88598), u"\u203E", "\xAF"},
    {ENC("ISO-8859-8", Iso88598), u"\u00AF", ""},
    {ENC("ISO-8859-10", Iso885910), u"\u2014", "\xBD"},
    {ENC("ISO-8859-10", Iso885910), u"\u2015", ""},
    {ENC("windows-1258", Windows1258), u"\u0340\u0341", "\xCC\xEC"},
    {ENC("windows-1258", Windows1258), u"\u0300", ""},
    {ENC("IBM857", Ibm857), u"\uF8BB\uF8BC\uF8BD", "\xD5\xE7\xF2"},
    // IBM862 encodes the code page's letters and also the direction marks.
    {ENC("IBM862", Ibm862), u"\u00E1\u00A0\u200E\u200F\u202A\u202E", "\xA0\xFF\xA0\xA1\xEB\xEF"},
    // IBM864 also takes base letters, other presentation forms and the marks.
    {ENC("IBM864", Ibm864), u"\u066A\u0621\uFE8A\u200A\u200B\u200F", "\x25\xC1\xC6\x9F\x9F\x9F"},
    {ENC("IBM864", Ibm864), u"\u0025", ""},
    {ENC("IBM864i", Ibm864i), u"\u0017\u0025\u00F8\u0644", "\x07\x25\x80\xFB"},
    {ENC("IBM864i", Ibm864i), u"\u0007", ""},
    {ENC("x-mac-devanagari", XMacDevanagari), u"\u0901", "\xA1"},
    {ENC("x-mac-turkish", XMacTurkish), u"\u2126", "\xBD"},
    {ENC("x-mac-greek", XMacGreek), u"\u00AD\u0387\uF8A0", "\x9C\xAF\xFF"},
    {ENC("x-mac-arabic", XMacArabic), u"\u0020\u0028", "\x20\x28"},
    {ENC("x-mac-farsi", XMacFarsi), u"\u0020", "\x20"},
    {ENC("x-mac-hebrew", XMacHebrew), u"\u05D0\u0020", "\xE0\x20"},
    {ENC("GEOSTD8", Geostd8), u"\u10D0\u2116\u20AC", "\xC0\xFD\x80"},
    {ENC("GEOSTD8", Geostd8), u"\u00E6", ""},
    {ENC("armscii-8", Armscii8), u"\u0531\u002C", "\xB2\x2C"},
    {ENC("x-user-defined", XUserDefined), u"\uF780\uF7FF", "\x80\xFF"},
    {ENC("x-user-defined", XUserDefined), u"\u00E9", ""},
    // Symbol: a character and its second name share a byte.
    {ENC("Adobe-Symbol-Encoding", AdobeSymbolEncoding), u"\u03B1\u03A9\u2126\u0020\u00A0", "\x61\x57\x57\x20\x20"},
    {ENC("Adobe-Symbol-Encoding", AdobeSymbolEncoding), u"A", ""},
    {ENC("x-zapf-dingbats", XZapfDingbats), u"\u2701\u0020", "\x21\x20"},
    {ENC("x-zapf-dingbats", XZapfDingbats), u"A", ""},
    {ENC("x-adobe-euro", XAdobeEuro), u"\u20AC", "\xA4"},
    {ENC("x-adobe-euro", XAdobeEuro), u"A", ""},
};

// Converts the whole input in one call on a new decoder, so no state passes from one row to the
// next. The checks are EXPECT because gtest's ASSERT macros need a function returning void.
std::u16string Decode(qvConstructorProc ctor, const std::string& bytes) {
  UnicodeDecoder* dec = nullptr;
  EXPECT_EQ(ctor(nullptr, UnicodeDecoder::IID, reinterpret_cast<void**>(&dec)), STATUS_OK);
  // Keeps the decoder alive until return; dec is used below as a plain pointer to the same object.
  QvPtr<UnicodeDecoder> owner = QvPtr<UnicodeDecoder>::Adopt(dec);
  // One unit per byte plus four spare, so a decoder that writes too many units shows up as a text
  // mismatch instead of running out of room.
  std::u16string out(bytes.size() + 4, u'\0');
  // Both lengths go in as what is available and come back as what was consumed and written.
  int32_t srcLength = static_cast<int32_t>(bytes.size()), destLength = static_cast<int32_t>(out.size());
  EXPECT_EQ(dec->Convert(bytes.data(), &srcLength, out.data(), &destLength), STATUS_OK);
  // Catches a decoder that reports success but leaves part of the input unread.
  EXPECT_EQ(srcLength, static_cast<int32_t>(bytes.size()));
  // Drops the unused tail; six bytes decoded to six units would otherwise compare as ten, with
  // four trailing NULs.
  out.resize(destLength);
  return out;
}

TEST(TellingRows, Decoding) {
  for (const DecodeRow& row : kDecodeRows) {
    // Decode has its own checks, whose failures point at the helper's lines; the trace tells which
    // charset was running.
    SCOPED_TRACE(row.charset);
    EXPECT_EQ(Decode(row.decoder, row.bytes), row.text);
  }
}

TEST(TellingRows, Encoding) {
  for (const EncodeRow& row : kEncodeRows) {
    SCOPED_TRACE(row.charset);
    UnicodeEncoder* enc = nullptr;
    // Fatal, unlike the checks below: without an encoder the test ends here and later rows do not
    // run.
    ASSERT_EQ(row.encoder(nullptr, UnicodeEncoder::IID, reinterpret_cast<void**>(&enc)), STATUS_OK);
    QvPtr<UnicodeEncoder> owner = QvPtr<UnicodeEncoder>::Adopt(enc);
    // Enough for these single-byte rows, the longest of which expects six bytes. A row expecting
    // more than 16 needs a larger buffer.
    char out[16];
    int32_t srcLength = static_cast<int32_t>(row.text.size()), destLength = sizeof out;
    Result r = enc->Convert(row.text.data(), &srcLength, out, &destLength);
    if (row.bytes.empty()) {
      EXPECT_EQ(r, STATUS_ENC_NO_MAPPING);
      // A refusal must write nothing at all, not even a substitute such as a question mark.
      EXPECT_EQ(destLength, 0);
    } else {
      EXPECT_EQ(r, STATUS_OK);
      // The buffer has no terminator, so the written length bounds the string; this also lets
      // surplus bytes fail the comparison.
      EXPECT_EQ(std::string(out, destLength), row.bytes);
    }
  }
}

// The -I and -E names are the same converters as their base charset; their
// constructors are the base charset's, so the same bytes give the same text.
TEST(TellingRows, SharedConstructorsDecodeAlike) {
  // Appended byte by byte because the string starts with NUL, which would end a literal at once.
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // Undefined bytes such as 0x7F and 0x9F must each yield one U+FFFD rather than vanish, so 256
  // bytes give 256 units.
  EXPECT_EQ(Decode(CreateIso88596Decoder, all).size(), 256u);
  // Holds for decoding only: us-ascii reads 0xE9 as U+00E9 just as ISO-8859-1 does, but its
  // encoder refuses U+00E9.
  EXPECT_EQ(Decode(CreateUsAsciiDecoder, all), Decode(CreateIso88591Decoder, all));
}

}  // namespace
}  // namespace kelvo
