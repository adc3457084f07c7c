// The Traditional Chinese table-driven charsets (EUC-TW and the CNS 11643
// planes, Big5, Big5-HKSCS): their telling rows as tables of cases, and
// every code and every BMP code point against glibc iconv (EUC-TW, BIG5,
// BIG5-HKSCS) and ICU (euc-tw-2014, windows-950, ibm-5471). A difference
// fails unless the list the converter reads names it in a peer-deviation
// line of its header (codes for decoding, "PEER encoder" characters for
// encoding), so the reasons live with the data the importer wrote.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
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
  for (size_t i = 0; i < kMultiByteConverterCount; ++i)
    if (kMultiByteConverters[i].isEncoder == encoder && charset == kMultiByteConverters[i].charset)
      return kMultiByteConverters[i].constructor;
  return nullptr;
}

template <typename T>
QvPtr<T> New(const std::string& charset) {
  T* p = nullptr;
  qvConstructorProc ctor = Find(charset, std::is_same_v<T, UnicodeEncoder>);
  EXPECT_TRUE(ctor) << charset;
  if (ctor) {
    EXPECT_EQ(ctor(nullptr, T::IID, reinterpret_cast<void**>(&p)), STATUS_OK);
  }
  return QvPtr<T>::Adopt(p);
}

std::u16string Decode(UnicodeDecoder* dec, const std::string& bytes) {
  dec->Reset();
  char16_t out[64];
  int32_t srcLength = static_cast<int32_t>(bytes.size()), destLength = 64;
  dec->Convert(bytes.data(), &srcLength, reinterpret_cast<Unichar*>(out), &destLength);
  return std::u16string(out, destLength);
}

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

TEST(TraditionalChineseTellingRows, Decoding) {
  const Row rows[] = {
      {"x-euc-tw", "\xA4\xA1", u"\uFF10"},
      {"x-euc-tw", "\xC4\xA1" "A", u"\u4E00A"},
      {"x-euc-tw", "\x8E\xA2\xA1\xA1", u"\u4E42"},
      // Plane 1's four-byte form has no pair: 0x8E 0xA1 is one undecodable
      // sequence, and the two bytes after it a plane-1 character.
      {"x-euc-tw", "\x8E\xA1\xC4\xA1", u"\uFFFD\u4E00"},
      // The exceptions to the Unicode Consortium's Big5 mapping.
      {"Big5", "\xA1\x45", u"\u2027"},
      {"Big5", "\xA1\x4E", u"\uFE51"},
      {"Big5", "\xA1\xC2", u"\u00AF"},
      {"Big5", "\xA1\xE3", u"\uFF5E"},
      {"Big5", "\xA1\xF2", u"\u2295"},
      {"Big5", "\xA1\xF3", u"\u2299"},
      {"Big5", "\xA2\x41", u"\u2215"},
      {"Big5", "\xA2\x42", u"\uFE68"},
      {"Big5", "\xA2\x44", u"\uFFE5"},
      {"Big5", "\xA2\x46", u"\uFFE0"},
      {"Big5", "\xA2\x47", u"\uFFE1"},
      // UAO's extra areas: ideographs, Latin, circled digits, kana,
      // Cyrillic, private use.
      {"Big5", "\xA4\x40", u"\u4E00"},
      {"Big5", "\x81\x40", u"\u4E17"},
      {"Big5", "\xA0\xBF", u"\u00D5"},
      {"Big5", "\xC6\xA1", u"\u2460"},
      {"Big5", "\xC7\x40", u"\u3059"},
      {"Big5", "\xC8\x40", u"\u041B"},
      {"Big5", "\xA0\xA1", u"\uEE5A"},
      {"Big5", "\xFA\x40", u"\uE000"},
      // 0xA3C0-0xA3FE is undefined but for the euro sign.
      {"Big5", "\xA3\xE1", u"\u20AC"},
      {"Big5", "\xA3\xC0", u"\uFFFD"},
      {"Big5", "\xA3\xFE", u"\uFFFD"},
      {"Big5", "\x7F", u"\uFFFD"},
      {"Big5", "\x80", u"\uFFFD"},
      {"Big5", "\xFF", u"\uFFFD"},
      // Big5-HKSCS: HKSCS below 0xA1, at 0xC7-0xC8 and past 0xF9; where the
      // ranges overlap (0xC6, 0xF9) the Big5 table wins where it maps.
      {"Big5-HKSCS", "\x88\x40", u"\uF303"},
      {"Big5-HKSCS", "\x81\x40", u"\uEEB8"},
      {"Big5-HKSCS", "\xA0\xA7", u"\uEE60"},
      {"Big5-HKSCS", "\xA4\x40", u"\u4E00"},
      {"Big5-HKSCS", "\xC6\xA1", u"\u2460"},
      {"Big5-HKSCS", "\xC7\xA1", u"\u30A5"},
      {"Big5-HKSCS", "\xF9\xFE", u"\u2593"},
      {"Big5-HKSCS", "\x88\x59", u"\u00C0"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.charset) + " " + r.bytes);
    QvPtr<UnicodeDecoder> dec = New<UnicodeDecoder>(r.charset);
    ASSERT_TRUE(dec);
    EXPECT_EQ(Decode(dec.get(), r.bytes), r.text);
  }
}

TEST(TraditionalChineseTellingRows, EncodingAndUnrepresentable) {
  const Row rows[] = {
      {"x-euc-tw", "\xC4\xA1", u"\u4E00"},
      {"x-euc-tw", "A\x8E\xA2\xA1\xA1", u"A\u4E42"},
      {"x-cns-11643-1", "\x44\x21", u"\u4E00"},
      {"x-cns-11643-2", "\x21\x21", u"\u4E42"},
      {"Big5", "\xA4\x40", u"\u4E00"},
      {"Big5", "\xA1\x45\xA1\x45", u"\u2022\u2027"},
      // Approximations as an ASCII byte and a space; U+0080 by the identity
      // item.
      {"Big5", "c | ", u"\u00A9\u00A6"},
      {"Big5", "c ", u"\u00A9"},
      {"Big5", std::string("\x00\x80", 2), u"\u0080"},
      {"x-x-big5", std::string("\x00\x41", 2), u"A"},
      {"x-x-big5", "\xA4\x40", u"\u4E00"},
      // Big5 first: U+00C0 takes UAO's 0xA0A7, not HKSCS's 0x8859.
      {"Big5-HKSCS", "\xA0\xA7", u"\u00C0"},
      {"Big5-HKSCS", "\x88\x40" "A", u"\uF303A"},
      {"hkscs-1", "\x88\x40", u"\uF303"},
      {"hkscs-1", "\x88\x59", u"\u00C0"},
      // Unrepresentable (empty bytes).
      {"x-cns-11643-1", "", u"A"},
      {"x-cns-11643-2", "", u"\u4E00"},
      {"x-euc-tw", "", u"\uE000"},
      {"Big5", "", u"\uAC00"},
      {"Big5", "", u"\u0E01"},
      {"hkscs-1", "", u"\u4E00"},
      {"hkscs-1", "", u"A"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.charset) + " " + r.bytes);
    QvPtr<UnicodeEncoder> enc = New<UnicodeEncoder>(r.charset);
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

// One UTF-16 unit decoded by the peer from `bytes`, kNone otherwise
// (undefined, two characters, or a character outside the BMP).
using PeerDecode = std::function<uint32_t(const std::string&)>;
using PeerEncode = std::function<std::string(char16_t)>;  // empty: no mapping

// The peer-deviation lines of lists, by peer: "icu windows-950" holds codes
// decoded otherwise, "icu windows-950 encoder" characters encoded otherwise.
std::map<std::string, std::set<uint32_t>> Deviations(const std::vector<std::string>& lists) {
  std::map<std::string, std::set<uint32_t>> out;
  const std::string key = "# peer-deviation: ";
  for (const std::string& file : lists) {
    std::ifstream in(std::string(KELVO_SOURCE_DIR) + "/tables/source/" + file + ".txt");
    EXPECT_TRUE(in) << file;
    std::string line;
    while (std::getline(in, line) && (line.empty() || line[0] == '#')) {
      if (line.compare(0, key.size(), key) != 0) continue;
      std::string head = line.substr(key.size(), line.find(" (") - key.size());
      head = head.substr(0, head.rfind(':'));  // "CODES PEER[ encoder]"
      std::stringstream words(head);
      std::string word, peer;
      std::set<uint32_t> codes;
      while (words >> word) {
        if (word.back() == ',') word.pop_back();
        const bool code = word.compare(0, 2, "0x") == 0 || word.compare(0, 2, "U+") == 0;
        if (!code || !peer.empty()) {
          peer += (peer.empty() ? "" : " ") + word;
          continue;
        }
        const size_t dash = word.find('-');
        const uint32_t lo = std::stoul(word.substr(2, dash == std::string::npos ? dash : dash - 2), nullptr, 16);
        const uint32_t hi = dash == std::string::npos ? lo : std::stoul(word.substr(dash + 3), nullptr, 16);
        for (uint32_t c = lo; c <= hi; ++c) codes.insert(c);
      }
      out[peer].insert(codes.begin(), codes.end());
    }
  }
  return out;
}

std::string Ranges(const std::vector<uint32_t>& codes) {
  std::string s;
  char buf[40];
  for (size_t i = 0; i < codes.size() && i < 300;) {
    size_t j = i;
    while (j + 1 < codes.size() && codes[j + 1] == codes[j] + 1) ++j;
    snprintf(buf, sizeof buf, i == j ? "%X " : "%X-%X ", codes[i], codes[j]);
    s += buf;
    i = j + 1;
  }
  return s;
}

std::string CodeBytes(uint32_t code) {
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8)
    if (code >> shift || shift == 0) s += static_cast<char>((code >> shift) & 0xFF);
  return s;
}

// Every code of `codes`: where the peer decodes it to one character kelvo
// decodes it to that character alone, and the other way round.
void CompareDecoding(const std::string& charset, const std::vector<uint32_t>& codes, const PeerDecode& peer,
                     const std::set<uint32_t>& allowed, int minAgreed) {
  QvPtr<UnicodeDecoder> dec = New<UnicodeDecoder>(charset);
  ASSERT_TRUE(dec);
  int agreed = 0;
  std::vector<uint32_t> differences, stale;
  for (uint32_t code : codes) {
    const std::string bytes = CodeBytes(code);
    const uint32_t theirs = peer(bytes);
    const std::u16string ours = Decode(dec.get(), bytes);
    // Unmapped, the lead 0xA0 is written as itself.
    const bool unmapped = ours.empty() || ours[0] == 0xFFFD || (code >> 8 == 0xA0 && ours[0] == 0xA0);
    const uint32_t mine = ours.size() == 1 && !unmapped ? ours[0] : kNone;
    if (mine == theirs) {
      agreed += mine != kNone;
      if (allowed.count(code)) stale.push_back(code);
    } else if (!allowed.count(code)) {
      differences.push_back(code);
    }
  }
  EXPECT_TRUE(differences.empty()) << charset << " decodes otherwise than the peer: " << Ranges(differences);
  EXPECT_TRUE(stale.empty()) << charset << ": listed deviations where the peer agrees: " << Ranges(stale);
  EXPECT_GT(agreed, minAgreed);
}

// Every BMP code point outside the surrogates: both write the same bytes or
// both refuse it.
// `allowed` may name characters that do not differ here when it is another
// converter's list (checkStale false).
void CompareEncoding(const std::string& charset, const PeerEncode& peer, const std::set<uint32_t>& allowed,
                     int minAgreed, bool checkStale = true) {
  QvPtr<UnicodeEncoder> enc = New<UnicodeEncoder>(charset);
  ASSERT_TRUE(enc);
  int agreed = 0;
  std::vector<uint32_t> differences, stale;
  for (uint32_t u = 0; u < 0x10000; ++u) {
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    Result status;
    std::string mine = Encode(enc.get(), std::u16string(1, static_cast<char16_t>(u)), &status);
    if (status != STATUS_OK) mine.clear();
    const std::string theirs = peer(static_cast<char16_t>(u));
    if (mine == theirs) {
      agreed += !mine.empty();
      if (checkStale && allowed.count(u)) stale.push_back(u);
    } else if (!allowed.count(u)) {
      differences.push_back(u);
    }
  }
  EXPECT_TRUE(differences.empty()) << charset << " encodes otherwise than the peer: U+" << Ranges(differences);
  EXPECT_TRUE(stale.empty()) << charset << ": listed deviations where the peer agrees: U+" << Ranges(stale);
  EXPECT_GT(agreed, minAgreed);
}

struct Iconv {
  iconv_t cd;
  Iconv(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd);
  }
  bool ok() const { return cd != reinterpret_cast<iconv_t>(-1); }
  // The whole of `in` converted and flushed (BIG5-HKSCS holds a letter back
  // for a combining mark that may follow); failed when any of it is not.
  std::string Run(std::string in, bool* failed) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char out[32];
    char *ip = in.data(), *op = out;
    size_t inLeft = in.size(), outLeft = sizeof out;
    *failed = iconv(cd, &ip, &inLeft, &op, &outLeft) == static_cast<size_t>(-1) || inLeft != 0;
    if (!*failed) *failed = iconv(cd, nullptr, nullptr, &op, &outLeft) == static_cast<size_t>(-1);
    return std::string(out, sizeof out - outLeft);
  }
};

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

#ifdef KELVO_HAVE_ICU
struct Icu {
  UConverter* cnv = nullptr;
  explicit Icu(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    cnv = ucnv_open(name, &status);
    if (U_FAILURE(status)) {
      cnv = nullptr;
      return;
    }
    ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(cnv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  }
  ~Icu() {
    if (cnv) ucnv_close(cnv);
  }
};

PeerDecode IcuDecoder(const char* name) {
  auto icu = std::make_shared<Icu>(name);
  if (!icu->cnv) return nullptr;
  return [icu](const std::string& bytes) -> uint32_t {
    UErrorCode e = U_ZERO_ERROR;
    UChar out[8];
    ucnv_resetToUnicode(icu->cnv);
    int32_t n = ucnv_toUChars(icu->cnv, out, 8, bytes.data(), static_cast<int32_t>(bytes.size()), &e);
    return U_SUCCESS(e) && n == 1 ? out[0] : kNone;
  };
}

PeerEncode IcuEncoder(const char* name) {
  auto icu = std::make_shared<Icu>(name);
  if (!icu->cnv) return nullptr;
  return [icu](char16_t u) {
    UErrorCode e = U_ZERO_ERROR;
    char out[8];
    ucnv_resetFromUnicode(icu->cnv);
    UChar in = u;
    int32_t n = ucnv_fromUChars(icu->cnv, out, 8, &in, 1, &e);
    return U_SUCCESS(e) ? std::string(out, n) : std::string();
  };
}
#endif

std::vector<uint32_t> EucTwCodes() {
  std::vector<uint32_t> codes;
  for (uint32_t lead = 0xA1; lead <= 0xFE; ++lead)
    for (uint32_t trail = 0xA1; trail <= 0xFE; ++trail) codes.push_back(lead << 8 | trail);
  for (uint32_t plane = 2; plane <= 7; ++plane)
    for (uint32_t lead = 0xA1; lead <= 0xFE; ++lead)
      for (uint32_t trail = 0xA1; trail <= 0xFE; ++trail)
        codes.push_back(0x8E000000u | (0xA0 + plane) << 16 | lead << 8 | trail);
  return codes;
}

std::vector<uint32_t> Big5Codes() {
  std::vector<uint32_t> codes;
  for (uint32_t lead = 0x81; lead <= 0xFE; ++lead)
    for (uint32_t trail = 0x40; trail <= 0xFE; ++trail)
      if (trail <= 0x7E || trail >= 0xA1) codes.push_back(lead << 8 | trail);
  return codes;
}

const std::vector<std::string> kCnsLists = {"cns_11643_plane_1", "cns_11643_plane_2", "cns_11643_plane_3",
                                            "cns_11643_plane_4", "cns_11643_plane_5", "cns_11643_plane_6",
                                            "cns_11643_plane_7"};

// "x-cns-11643-N" writes what the peer's EUC-TW writes in plane N, as two
// 7-bit bytes.
PeerEncode PlaneOf(const PeerEncode& eucTw, int plane) {
  return [eucTw, plane](char16_t u) {
    const std::string b = eucTw(u);
    std::string code;
    if (plane == 1 && b.size() == 2 && static_cast<uint8_t>(b[0]) >= 0xA1) code = b;
    if (b.size() == 4 && static_cast<uint8_t>(b[0]) == 0x8E && static_cast<uint8_t>(b[1]) == 0xA0 + plane)
      code = b.substr(2);
    for (char& c : code) c = static_cast<char>(c & 0x7F);
    return code;
  };
}

// x-x-big5 writes ASCII as 0x00 and the byte.
PeerEncode NoAscii(const PeerEncode& big5) {
  return [big5](char16_t u) {
    const std::string b = big5(u);
    return b.size() == 1 && static_cast<uint8_t>(b[0]) < 0x80 ? std::string(1, '\0') + b : b;
  };
}

void CompareEucTw(const std::string& peerName, const PeerDecode& dec, const PeerEncode& enc) {
  auto allowed = Deviations(kCnsLists);
  CompareDecoding("x-euc-tw", EucTwCodes(), dec, allowed[peerName], 24000);
  const std::set<uint32_t>& encoding = allowed[peerName + " encoder"];
  CompareEncoding("x-euc-tw", enc, encoding, 24000);
  // A character of two planes: x-euc-tw writes it through the first, and
  // the peer shows that plane only, while the later plane's own encoder
  // writes it too.
  QvPtr<UnicodeEncoder> eucTw = New<UnicodeEncoder>("x-euc-tw");
  ASSERT_TRUE(eucTw);
  const int planeMinimum[8] = {0, 5000, 7000, 6000, 3000, 400, 200, 100};
  for (int plane = 1; plane <= 7; ++plane) {
    SCOPED_TRACE("plane " + std::to_string(plane));
    const std::string charset = "x-cns-11643-" + std::to_string(plane);
    QvPtr<UnicodeEncoder> planeEncoder = New<UnicodeEncoder>(charset);
    ASSERT_TRUE(planeEncoder);
    std::set<uint32_t> planeAllowed = encoding;
    for (uint32_t u = 0x80; u < 0x10000; ++u) {
      if (u >= 0xD800 && u <= 0xDFFF) continue;
      Result a, b;
      const std::u16string text(1, static_cast<char16_t>(u));
      const std::string viaEucTw = Encode(eucTw.get(), text, &a);
      Encode(planeEncoder.get(), text, &b);
      if (a == STATUS_OK && b == STATUS_OK && PlaneOf([&](char16_t) { return viaEucTw; }, plane)(u).empty())
        planeAllowed.insert(u);
    }
    CompareEncoding(charset, PlaneOf(enc, plane), planeAllowed, planeMinimum[plane], false);
  }
}

void CompareBig5(const std::string& peerName, const PeerDecode& dec, const PeerEncode& enc) {
  auto allowed = Deviations({"big5"});
  CompareDecoding("Big5", Big5Codes(), dec, allowed[peerName], 13000);
  CompareEncoding("Big5", enc, allowed[peerName + " encoder"], 13000);
  CompareEncoding("x-x-big5", NoAscii(enc), allowed[peerName + " encoder"], 13000);
}

void CompareBig5Hkscs(const std::string& peerName, const PeerDecode& dec, const PeerEncode& enc) {
  auto allowed = Deviations({"hkscs"});
  CompareDecoding("Big5-HKSCS", Big5Codes(), dec, allowed[peerName], 13000);
  CompareEncoding("Big5-HKSCS", enc, allowed[peerName + " encoder"], 13000);
}

TEST(TraditionalChinesePeers, EucTwAndCnsPlanesAgreeWithIconv) {
  PeerDecode dec = IconvDecoder("EUC-TW");
  PeerEncode enc = IconvEncoder("EUC-TW");
  if (!dec || !enc) GTEST_SKIP() << "iconv lacks EUC-TW";
  CompareEucTw("iconv EUC-TW", dec, enc);
}

TEST(TraditionalChinesePeers, Big5AgreesWithIconv) {
  PeerDecode dec = IconvDecoder("BIG5");
  PeerEncode enc = IconvEncoder("BIG5");
  if (!dec || !enc) GTEST_SKIP() << "iconv lacks BIG5";
  CompareBig5("iconv BIG5", dec, enc);
}

TEST(TraditionalChinesePeers, Big5HkscsAgreesWithIconv) {
  PeerDecode dec = IconvDecoder("BIG5-HKSCS");
  PeerEncode enc = IconvEncoder("BIG5-HKSCS");
  if (!dec || !enc) GTEST_SKIP() << "iconv lacks BIG5-HKSCS";
  CompareBig5Hkscs("iconv BIG5-HKSCS", dec, enc);
}

#ifdef KELVO_HAVE_ICU
TEST(TraditionalChinesePeers, EucTwAndCnsPlanesAgreeWithIcu) {
  PeerDecode dec = IcuDecoder("euc-tw-2014");
  PeerEncode enc = IcuEncoder("euc-tw-2014");
  if (!dec || !enc) GTEST_SKIP() << "ICU lacks euc-tw-2014";
  CompareEucTw("icu euc-tw-2014", dec, enc);
}

TEST(TraditionalChinesePeers, Big5AgreesWithIcu) {
  PeerDecode dec = IcuDecoder("windows-950");
  PeerEncode enc = IcuEncoder("windows-950");
  if (!dec || !enc) GTEST_SKIP() << "ICU lacks windows-950";
  CompareBig5("icu windows-950", dec, enc);
}

TEST(TraditionalChinesePeers, Big5HkscsAgreesWithIcu) {
  PeerDecode dec = IcuDecoder("ibm-5471");
  PeerEncode enc = IcuEncoder("ibm-5471");
  if (!dec || !enc) GTEST_SKIP() << "ICU lacks ibm-5471";
  CompareBig5Hkscs("icu ibm-5471", dec, enc);
}
#endif

}  // namespace
}  // namespace kelvo
