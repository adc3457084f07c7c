// The Korean table-driven charsets: their telling rows as one table of cases,
// and every two-byte code and every BMP code point against glibc iconv
// (CP949, EUC-KR, JOHAB) and ICU (windows-949), failing on any difference
// outside the deviations listed here with their reasons.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "converters/catalogue/multi_byte_charsets.h"
#include "host/qv_ptr.h"
#include "host/unicode_converters.h"

#ifdef KELVO_HAVE_ICU
#include <unicode/ucnv.h>
#endif

namespace kelvo {
namespace {

qvConstructorProc Find(const std::string& charset, bool encoder) {
  // The EUC-KR decoder is the x-windows-949 decoder.
  const std::string name = !encoder && charset == "EUC-KR" ? "x-windows-949" : charset;
  for (size_t i = 0; i < kMultiByteConverterCount; ++i)
    if (kMultiByteConverters[i].isEncoder == encoder && name == kMultiByteConverters[i].charset)
      return kMultiByteConverters[i].constructor;
  return nullptr;
}

QvPtr<UnicodeDecoder> NewDecoder(const std::string& charset) {
  UnicodeDecoder* p = nullptr;
  qvConstructorProc ctor = Find(charset, false);
  EXPECT_TRUE(ctor) << charset;
  if (ctor) {
    EXPECT_EQ(ctor(nullptr, UnicodeDecoder::IID, reinterpret_cast<void**>(&p)), STATUS_OK);
  }
  return QvPtr<UnicodeDecoder>::Adopt(p);
}

QvPtr<UnicodeEncoder> NewEncoder(const std::string& charset) {
  UnicodeEncoder* p = nullptr;
  qvConstructorProc ctor = Find(charset, true);
  EXPECT_TRUE(ctor) << charset;
  if (ctor) {
    EXPECT_EQ(ctor(nullptr, UnicodeEncoder::IID, reinterpret_cast<void**>(&p)), STATUS_OK);
  }
  return QvPtr<UnicodeEncoder>::Adopt(p);
}

std::u16string Decode(UnicodeDecoder* dec, const std::string& bytes) {
  dec->Reset();
  char16_t out[64];
  int32_t srcLength = static_cast<int32_t>(bytes.size()), destLength = 64;
  dec->Convert(bytes.data(), &srcLength, reinterpret_cast<Unichar*>(out), &destLength);
  return std::u16string(out, destLength);
}

// The bytes of `text`, or nullopt-like "no mapping" status.
std::string Encode(UnicodeEncoder* enc, const std::u16string& text, Result* status) {
  enc->Reset();
  char out[64];
  int32_t srcLength = static_cast<int32_t>(text.size()), destLength = sizeof out;
  *status = enc->Convert(reinterpret_cast<const Unichar*>(text.data()), &srcLength, out, &destLength);
  return std::string(out, destLength);
}

struct Row {
  const char* charset;
  std::string bytes;
  std::u16string text;
};

TEST(KoreanTellingRows, Decoding) {
  const Row rows[] = {
      {"x-windows-949", "\xB0\xA1", u"\uAC00"},
      {"x-windows-949", "\x81\x41", u"\uAC02"},
      {"x-windows-949", "\xA4\xD4", u"\u3164"},
      // The eight-byte composition whole, and cut after four bytes.
      {"x-windows-949", "\xA4\xD4\xA4\xA1\xA4\xBF\xA4\xD4", u"\uAC00"},
      {"x-windows-949", "\xA4\xD4\xA4\xA1", u"\u3164\u3131"},
      {"EUC-KR", "\xA4\xD4\xA4\xA1\xA4\xBF\xA4\xA2", u"\uAC02"},
      // A lead of both areas with a trail below 0xA1: the extension's.
      {"x-windows-949", "\xB0\x41", u"\uCE9A"},
      {"x-windows-949", "\xC9\xA1", u"\uFFFD"},  // the user-defined row stays undefined
      {"x-johab", "\x88\x61", u"\uAC00"},
      {"x-johab", "\x88\x41", u"\u3131"},
      {"x-johab", "\xD9\x31", u"\u3000"},
      // A fill-initial jamo is no code: the lead alone is undecodable.
      {"x-johab", "\x84\x42", u"\uFFFDB"},
      {"x-johab", "\xD9\x7F", u"\u25CE"},
      {"x-johab", "\xD9\x6D", u"\u25CE"},
      {"x-johab", "\xD3\xBD", u"\uD7A3"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.charset) + " " + r.bytes);
    QvPtr<UnicodeDecoder> dec = NewDecoder(r.charset);
    ASSERT_TRUE(dec);
    EXPECT_EQ(Decode(dec.get(), r.bytes), r.text);
  }
}

TEST(KoreanTellingRows, EncodingAndUnrepresentable) {
  const Row rows[] = {
      {"x-windows-949", "\x81\x41", u"\uAC02"},
      {"x-windows-949", "\xB0\xA1" "A", u"\uAC00A"},
      {"EUC-KR", "A\xB0\xA1", u"A\uAC00"},
      {"EUC-KR", "\xA4\xD4\xA4\xA1\xA4\xBF\xA4\xA2", u"\uAC02"},
      {"ks_c_5601-1987", "\x30\x21", u"\uAC00"},
      {"ks_c_5601-1987", "\x24\x21\x24\x3F\x24\x22", u"\uAC02"},
      {"x-johab", "\x88\x61", u"\uAC00"},
      {"x-johab", "\x88\x41", u"\u3131"},
      {"x-johab", "\x84\x4A", u"\u313A"},
      {"x-johab", "\xD9\x31", u"\u3000"},
      {"x-johab-noascii", "\x88\x61", u"\uAC00"},
      // Unrepresentable (empty bytes).
      {"x-johab-noascii", "", u"A"},
      {"ks_c_5601-1987", "", u"A"},
      {"EUC-KR", "", u"\u4E02"},
      {"x-windows-949", "", u"\uE000"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.charset));
    QvPtr<UnicodeEncoder> enc = NewEncoder(r.charset);
    ASSERT_TRUE(enc);
    Result status;
    std::string got = Encode(enc.get(), r.text, &status);
    if (r.bytes.empty()) {
      EXPECT_EQ(status, STATUS_ENC_NO_MAPPING);
      EXPECT_EQ(got, "");
    } else {
      EXPECT_EQ(status, STATUS_OK);
      EXPECT_EQ(got, r.bytes);
    }
  }
}

// --- Peers -----------------------------------------------------------------

constexpr uint32_t kNone = 0xFFFFFFFF;

// One UTF-16 unit decoded by the peer from `bytes`, kNone otherwise.
using PeerDecode = std::function<uint32_t(const std::string&)>;
using PeerEncode = std::function<std::string(char16_t)>;  // empty: no mapping

struct Iconv {
  iconv_t cd;
  explicit Iconv(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd);
  }
  bool ok() const { return cd != reinterpret_cast<iconv_t>(-1); }
  std::string Run(std::string in, bool* failed) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char out[32];
    char *ip = in.data(), *op = out;
    size_t inLeft = in.size(), outLeft = sizeof out;
    *failed = iconv(cd, &ip, &inLeft, &op, &outLeft) == static_cast<size_t>(-1) || inLeft != 0;
    return std::string(out, sizeof out - outLeft);
  }
};

// Which codes a peer may decode otherwise, and why.
struct Deviation {
  uint32_t lo, hi;
  const char* why;
};

// The codes of `codes` as ranges, for a failure message.
std::string Ranges(const std::vector<uint32_t>& codes) {
  std::string s;
  char buf[32];
  for (size_t i = 0; i < codes.size() && i < 400;) {
    size_t j = i;
    while (j + 1 < codes.size() && codes[j + 1] == codes[j] + 1) ++j;
    snprintf(buf, sizeof buf, i == j ? "%X " : "%X-%X ", codes[i], codes[j]);
    s += buf;
    i = j + 1;
  }
  return s;
}

bool Listed(const std::vector<Deviation>& d, uint32_t code) {
  for (const Deviation& x : d)
    if (code >= x.lo && code <= x.hi) return true;
  return false;
}

// Every two-byte sequence with a lead 0x81-0xFE: where the peer decodes it
// to one character, kelvo decodes the two bytes to that character; where
// kelvo decodes them to one character, the peer agrees.
void CompareDecoding(const std::string& charset, const PeerDecode& peer, const std::vector<Deviation>& allowed) {
  QvPtr<UnicodeDecoder> dec = NewDecoder(charset);
  ASSERT_TRUE(dec);
  int agreed = 0;
  std::vector<uint32_t> differences;
  for (uint32_t w = 0x8100; w <= 0xFEFF; ++w) {
    const std::string bytes{static_cast<char>(w >> 8), static_cast<char>(w & 0xFF)};
    const uint32_t theirs = peer(bytes);
    const std::u16string ours = Decode(dec.get(), bytes);
    // Unmapped, the lead 0xA0 is written as itself.
    const bool unmapped = ours.empty() || ours[0] == 0xFFFD || (w >> 8 == 0xA0 && ours[0] == 0xA0);
    const uint32_t mine = ours.size() == 1 && !unmapped ? ours[0] : kNone;
    if (mine == theirs) {
      agreed += mine != kNone;
      continue;
    }
    if (!Listed(allowed, w)) differences.push_back(w);
  }
  EXPECT_TRUE(differences.empty()) << charset << " decodes otherwise than the peer: " << Ranges(differences);
  EXPECT_GT(agreed, 8000);
}

// Every BMP code point outside the surrogates: both write the same bytes, or
// both refuse it.
void CompareEncoding(const std::string& charset, const PeerEncode& peer, const std::vector<Deviation>& allowed) {
  QvPtr<UnicodeEncoder> enc = NewEncoder(charset);
  ASSERT_TRUE(enc);
  int agreed = 0;
  std::vector<uint32_t> differences;
  for (uint32_t u = 0; u < 0x10000; ++u) {
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    Result status;
    std::string mine = Encode(enc.get(), std::u16string(1, static_cast<char16_t>(u)), &status);
    if (status != STATUS_OK) mine.clear();
    const std::string theirs = peer(static_cast<char16_t>(u));
    if (mine == theirs) {
      agreed += !mine.empty();
      continue;
    }
    if (!Listed(allowed, u)) differences.push_back(u);
  }
  EXPECT_TRUE(differences.empty()) << charset << " encodes otherwise than the peer: U+" << Ranges(differences);
  EXPECT_GT(agreed, 8000);
}

PeerDecode IconvDecoder(const char* name) {
  auto cd = std::make_shared<Iconv>("UTF-16LE", name);
  if (!cd->ok()) return nullptr;
  return [cd](const std::string& bytes) -> uint32_t {
    bool failed;
    std::string out = cd->Run(bytes, &failed);
    if (failed || out.size() != 2) return kNone;
    return static_cast<uint8_t>(out[0]) | static_cast<uint8_t>(out[1]) << 8;
  };
}

PeerEncode IconvEncoder(const char* name) {
  auto cd = std::make_shared<Iconv>(name, "UTF-16LE");
  if (!cd->ok()) return nullptr;
  return [cd](char16_t u) {
    bool failed;
    std::string out = cd->Run(std::string{static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)}, &failed);
    return failed ? std::string() : out;
  };
}

// Hangul syllables KS X 1001 lacks: EUC-KR writes them as the eight-byte
// composition, which iconv's EUC-KR has no way to write.
const Deviation kComposedSyllables{0xAC00, 0xD7A3, "written as the eight-byte composition"};
// U+327E CIRCLED HANGUL IEUNG U (KS X 1001:2002, 0xA2E8 in glibc EUC-KR and
// Johab 0xD9E8): cp949's table, which kelvo follows, lacks it.
const Deviation kCircledIeungU{0x327E, 0x327E, "added to KS X 1001 in 2002; not in cp949"};
// U+20A9 WON SIGN: glibc's EUC-KR and JOHAB write it as 0x5C; kelvo's byte
// 0x5C is the backslash of its ASCII half, and no table of it has the sign.
const Deviation kWonSign{0x20A9, 0x20A9, "glibc writes 0x5C; kelvo's 0x5C is ASCII"};

TEST(KoreanPeers, Windows949AgreesWithIconvCp949) {
  PeerDecode dec = IconvDecoder("CP949");
  PeerEncode enc = IconvEncoder("CP949");
  if (!dec || !enc) GTEST_SKIP() << "iconv lacks CP949";
  CompareDecoding("x-windows-949", dec, {});
  CompareEncoding("x-windows-949", enc, {});
}

TEST(KoreanPeers, EucKrAgreesWithIconvEucKr) {
  PeerDecode dec = IconvDecoder("EUC-KR");
  PeerEncode enc = IconvEncoder("EUC-KR");
  if (!dec || !enc) GTEST_SKIP() << "iconv lacks EUC-KR";
  // The EUC-KR decoder is the 949 one: it also reads the unified-Hangul
  // extension, which EUC-KR proper lacks.
  const std::vector<Deviation> decoding = {
      {0x8100, 0xA0FF, "the cp949 extension, read by the shared 949 decoder"},
      {0xA100, 0xC6A0, "the cp949 extension, read by the shared 949 decoder"},
      {0xA2E8, 0xA2E8, kCircledIeungU.why}};
  CompareDecoding("EUC-KR", dec, decoding);
  // glibc writes the C1 controls as single bytes 0x80-0x9F; kelvo's EUC-KR
  // has single bytes only for ASCII, and 0x80-0xA0 begin two-byte codes in
  // the 949 decoder that reads EUC-KR.
  CompareEncoding("EUC-KR", enc,
                  {kComposedSyllables, kCircledIeungU, kWonSign, {0x80, 0x9F, "C1 controls as single bytes"}});
}

TEST(KoreanPeers, JohabAgreesWithIconvJohab) {
  PeerDecode dec = IconvDecoder("JOHAB");
  PeerEncode enc = IconvEncoder("JOHAB");
  if (!dec || !enc) GTEST_SKIP() << "iconv lacks JOHAB";
  const std::vector<Deviation> decoding = {
      // KS X 1001 row 4 (the jamo) read through the symbol formula; glibc
      // leaves these codes empty since Johab writes the jamo in its Hangul
      // area (0x8841 ...), which the encoder uses.
      {0xDAA1, 0xDAD3, "KS X 1001 jamo through the symbol area"},
      {0xD9E8, 0xD9E8, kCircledIeungU.why},
      // Trails 0x7F-0x90 after a symbol or Hanja lead read like 0x6D-0x7E.
  };
  std::vector<Deviation> all = decoding;
  for (uint32_t lead = 0xD8; lead <= 0xF9; ++lead) all.push_back({lead << 8 | 0x7F, lead << 8 | 0x90, "trail alias"});
  CompareDecoding("x-johab", dec, all);
  // glibc's JOHAB reads 0x5C as the won sign, and writes the backslash as
  // nothing; kelvo's Johab has ASCII as its single bytes.
  CompareEncoding("x-johab", enc, {kCircledIeungU, kWonSign, {0x5C, 0x5C, "0x5C is ASCII in kelvo"}});
}

#ifdef KELVO_HAVE_ICU
TEST(KoreanPeers, Windows949AgreesWithIcu) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* cnv = ucnv_open("windows-949", &status);
  if (U_FAILURE(status)) GTEST_SKIP() << "ICU lacks windows-949";
  ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  ucnv_setFromUCallBack(cnv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  PeerDecode dec = [cnv](const std::string& bytes) -> uint32_t {
    UErrorCode e = U_ZERO_ERROR;
    UChar out[8];
    ucnv_resetToUnicode(cnv);
    int32_t n = ucnv_toUChars(cnv, out, 8, bytes.data(), static_cast<int32_t>(bytes.size()), &e);
    return U_SUCCESS(e) && n == 1 ? out[0] : kNone;
  };
  PeerEncode enc = [cnv](char16_t u) {
    UErrorCode e = U_ZERO_ERROR;
    char out[8];
    ucnv_resetFromUnicode(cnv);
    UChar in = u;
    int32_t n = ucnv_fromUChars(cnv, out, 8, &in, 1, &e);
    return U_SUCCESS(e) ? std::string(out, n) : std::string();
  };
  // ICU's windows-949-2000 maps KS X 1001's user-defined rows to private
  // use; kelvo leaves them undefined as the published CP949 table does.
  CompareDecoding("x-windows-949", dec, {{0xC9A1, 0xC9FE, "user-defined row"}, {0xFEA1, 0xFEFE, "user-defined row"}});
  // ICU also has the single bytes 0x80 <-> U+0080 and 0xFF <-> U+F8F7,
  // which the published CP949 table (and glibc, Python) leave undefined.
  CompareEncoding("x-windows-949", enc,
                  {{0xE000, 0xE0BB, "the user-defined rows' private use"}, {0x80, 0x80, "ICU's single byte 0x80"},
                   {0xF8F7, 0xF8F7, "ICU's single byte 0xFF"}});
  ucnv_close(cnv);
}
#endif

}  // namespace
}  // namespace kelvo
