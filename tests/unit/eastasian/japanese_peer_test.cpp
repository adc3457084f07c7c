// The Japanese decoders against ICU and glibc iconv: every one- and
// two-byte code (for EUC-JP also every three-byte code after 0x8F, for
// ISO-2022-JP every JIS X 0208 and JIS X 0212 code under its designation)
// decoded alone, and real Japanese text, allowing only the listed
// differences.
#include <gtest/gtest.h>

#include <iconv.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/qv_ptr.h"
#include "host/qv_strings.h"
#include "host/unicode_converters.h"
#include "unit/conformance/registered.h"
#include "unit/eastasian/jis_preference.h"
#include "unit/support/chunking_driver.h"

#ifdef KELVO_HAVE_ICU
#include <unicode/ucnv.h>
#endif

namespace kelvo {
namespace {

using test::Hex;
using test::JisPreference;

// The reset comes first because one decoder serves thousands of codes in turn: a lead such as
// 0x88, decoded alone, stays in the state and would otherwise join the first byte of the next
// code. Reset also reads intl.jis0208.map again, so the caller's preference must still be set at
// each call.
std::u16string KelvoDecode(UnicodeDecoder& dec, const std::string& bytes) {
  dec.Reset();
  test::DecodeRun run = test::DecodeWhole(dec, bytes);
  EXPECT_EQ(run.failure, STATUS_OK);
  return run.text;
}

// A peer's decoding of one text; `ok` false when the peer is missing here.
using PeerDecode = std::function<std::u16string(const std::string&)>;

#ifdef KELVO_HAVE_ICU
// ICU with its default substitution (U+FFFD, or U+001A for a byte its table
// sends to the substitution character).
PeerDecode Icu(const char* name) {
  // The converter is opened once as a probe, so that a name ICU does not know gives an empty
  // function, which the caller must test before calling it. The returned function keeps the
  // pointer `name`, not a copy, so the string has to outlive it; the callers here pass literals.
  UErrorCode err = U_ZERO_ERROR;
  UConverter* probe = ucnv_open(name, &err);
  if (U_FAILURE(err)) return nullptr;
  ucnv_close(probe);
  return [name](const std::string& bytes) {
    UErrorCode e = U_ZERO_ERROR;
    UConverter* c = ucnv_open(name, &e);
    std::u16string out(bytes.size() * 2 + 8, u'\0');
    // ucnv_toUChars treats the end of the bytes as the end of the text, so a lone lead is reported
    // at once, where kelvo holds it for the next call. A failure, a full buffer included, becomes
    // the empty string, which PeerRejects counts as a rejection.
    const int32_t n = ucnv_toUChars(c, out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                                    static_cast<int32_t>(bytes.size()), &e);
    ucnv_close(c);
    out.resize(U_SUCCESS(e) ? static_cast<size_t>(n) : 0);
    return out;
  };
}
#endif

// glibc iconv to UTF-16LE; an invalid or incomplete sequence ends the text
// with U+FFFD.
PeerDecode Iconv(const char* name) {
  iconv_t probe = iconv_open("UTF-16LE", name);
  if (probe == reinterpret_cast<iconv_t>(-1)) return nullptr;
  iconv_close(probe);
  return [name](const std::string& bytes) {
    // A descriptor for each call keeps shift states and half-read characters of one code out of
    // the next.
    iconv_t cd = iconv_open("UTF-16LE", name);
    std::string in = bytes;
    std::string out(bytes.size() * 4 + 16, '\0');
    char* ip = in.data();
    size_t il = in.size();
    char* op = out.data();
    size_t ol = out.size();
    const size_t r = iconv(cd, &ip, &il, &op, &ol);
    // Only after a clean conversion: the call without input writes out whatever the descriptor
    // still holds back, and `op` moves on with it.
    if (r != static_cast<size_t>(-1)) iconv(cd, nullptr, nullptr, &op, &ol);
    iconv_close(cd);
    std::u16string text;
    // The two bytes are put together by hand, so the host's byte order does not matter: 0x9C 0x4E
    // gives 0x9C | 0x4E << 8 = U+4E9C. The casts to uint8_t stop a byte from 0x80 up from being
    // sign-extended over the other half.
    for (const char* p = out.data(); p + 1 < op; p += 2)
      text += static_cast<char16_t>(static_cast<uint8_t>(p[0]) | static_cast<uint8_t>(p[1]) << 8);
    // Units converted before the fault stay in the text, and nothing after it is read. So a bad
    // code gives one U+FFFD at its end, while ICU goes on to the next byte.
    if (r == static_cast<size_t>(-1) || il != 0) text += u'\uFFFD';
    return text;
  };
}

// Every code of the charset's structure: single bytes, then lead and trail
// pairs, then (EUC-JP) 0x8F with two more bytes.
std::vector<std::string> Codes(const std::string& charset) {
  // Shift_JIS has 256 single bytes and 60 leads with 188 trails each, 11536 codes; EUC-JP has 256
  // + 94 * 94 + 63 + 94 * 94 = 17991. A charset name other than EUC-JP and ISO-2022-JP takes the
  // Shift_JIS branch.
  std::vector<std::string> codes;
  for (int b = 0; b < 256; ++b) codes.emplace_back(1, static_cast<char>(b));
  if (charset == "EUC-JP") {
    for (int l = 0xA1; l <= 0xFE; ++l)
      for (int t = 0xA1; t <= 0xFE; ++t) codes.push_back({static_cast<char>(l), static_cast<char>(t)});
    for (int t = 0xA1; t <= 0xDF; ++t) codes.push_back({'\x8E', static_cast<char>(t)});
    for (int l = 0xA1; l <= 0xFE; ++l)
      for (int t = 0xA1; t <= 0xFE; ++t) codes.push_back({'\x8F', static_cast<char>(l), static_cast<char>(t)});
  } else if (charset == "ISO-2022-JP") {
    // Every JIS X 0208 and JIS X 0212 code under its designation, and the
    // half-width katakana, each back to ASCII after it.
    codes.clear();
    for (int l = 0x21; l <= 0x7E; ++l)
      for (int t = 0x21; t <= 0x7E; ++t) {
        // The lengths tell the three kinds apart: 3 + 2 + 3 = 8 bytes for JIS X 0208, 4 + 2 + 3 =
        // 9 for JIS X 0212 and 3 + 1 + 3 = 7 for katakana. The deviation rules below recognise a
        // JIS X 0208 code by its 8 bytes and its first escape sequence, so a change of form here
        // must be made there too.
        codes.push_back(std::string("\x1B$B") + static_cast<char>(l) + static_cast<char>(t) + "\x1B(B");
        codes.push_back(std::string("\x1B$(D") + static_cast<char>(l) + static_cast<char>(t) + "\x1B(B");
      }
    for (int b = 0x21; b <= 0x5F; ++b) codes.push_back(std::string("\x1B(I") + static_cast<char>(b) + "\x1B(B");
  } else {
    for (int l = 0x81; l <= 0xFC; ++l) {
      // 0xA0 to 0xDF are single bytes in Shift_JIS, already covered by the loop over all 256.
      if (l >= 0xA0 && l <= 0xDF) continue;
      for (int t = 0x40; t <= 0xFC; ++t)
        if (t != 0x7F) codes.push_back({static_cast<char>(l), static_cast<char>(t)});
    }
  }
  return codes;
}

// A difference the peer is allowed: the code, and a rule over both results.
struct Deviation {
  const char* why;
  // Called only where the two results differ, so a rule need not check that. A rule that ignores
  // `ours` and `theirs` accepts whatever either side makes of its codes.
  std::function<bool(const std::string& code, const std::u16string& ours, const std::u16string& theirs)> applies;
};

bool IsSingle(const std::string& code, int b) { return code.size() == 1 && static_cast<uint8_t>(code[0]) == b; }
bool Is(const std::u16string& s, char16_t u) { return s.size() == 1 && s[0] == u; }
// The peers reject in several ways: nothing at all, one substitution character, or U+FFFD followed
// by the second byte read by itself, as 0x81 0x41 may give U+FFFD and "A".
bool PeerRejects(const std::u16string& theirs) {
  return theirs.empty() || Is(theirs, u'\uFFFD') || Is(theirs, u'\x1A') ||
         (theirs.size() == 2 && theirs[0] == u'\uFFFD');
}

struct PeerCase {
  const char* label;
  const char* charset;
  const char* preference;  // intl.jis0208.map, null for unset
  // A function rather than a ready PeerDecode, so that the peer is looked for when the test runs
  // and not while the table is being built.
  PeerDecode (*peer)(const char*);
  const char* peerName;
  std::vector<Deviation> deviations;
};

const Deviation kUndefinedIsMiddleDot = {
    "Shift_JIS reads an undefined two-byte code as U+30FB with its trail byte, where the peer rejects it",
    [](const std::string& code, const std::u16string& ours, const std::u16string& theirs) {
      return code.size() == 2 && Is(ours, u'\u30FB') && PeerRejects(theirs);
    }};
const Deviation kShiftJisSingles = {
    "0x80 gives nothing, 0xA0 U+00A0, 0xFD-0xFF U+F8F1-U+F8F3 (the peer: other private-use or no characters)",
    [](const std::string& code, const std::u16string&, const std::u16string&) {
      // Neither result is looked at here; what kelvo gives for these five bytes is pinned by the
      // case table in japanese_decoders_test.cpp.
      return IsSingle(code, 0x80) || IsSingle(code, 0xA0) || IsSingle(code, 0xFD) || IsSingle(code, 0xFE) ||
             IsSingle(code, 0xFF);
    }};
const Deviation kLoneLeadCut = {
    "a lead byte alone is kept for the next call, which never comes; the peer reports it",
    [](const std::string& code, const std::u16string& ours, const std::u16string& theirs) {
      return code.size() == 1 && ours.empty() && PeerRejects(theirs);
    }};
const Deviation kUserDefinedArea = {
    "the user-defined area 0xF040-0xF9FC is U+E000-U+E757 for every reading",
    [](const std::string& code, const std::u16string& ours, const std::u16string& theirs) {
      // Ten leads with 188 trails each make 1880 = 0x758 cells, hence U+E000 to U+E757. The rule
      // covers only a peer that rejects the code: one that maps it to some other character is
      // still reported.
      return code.size() == 2 && static_cast<uint8_t>(code[0]) >= 0xF0 && static_cast<uint8_t>(code[0]) <= 0xF9 &&
             ours.size() == 1 && ours[0] >= 0xE000 && ours[0] <= 0xE757 && PeerRejects(theirs);
    }};

const Deviation kIbmControlRotation = {
    "ICU's IBM tables read 0x1A, 0x1C and 0x7F as U+001C, U+007F and U+001A (IBM's control arrangement)",
    [](const std::string& code, const std::u16string&, const std::u16string&) {
      return IsSingle(code, 0x1A) || IsSingle(code, 0x1C) || IsSingle(code, 0x7F);
    }};
const Deviation kYenAndOverline = {
    "the peer reads 0x5C and 0x7E as YEN SIGN and OVERLINE; kelvo as ASCII, as Japanese text uses them",
    [](const std::string& code, const std::u16string&, const std::u16string&) {
      return IsSingle(code, 0x5C) || IsSingle(code, 0x7E);
    }};

// Plain char may be signed, and then 0xF0 would compare as -16; the range checks on leads need the
// unsigned value.
uint8_t At(const std::string& code, size_t i) { return static_cast<uint8_t>(code[i]); }

const Deviation kDefaultVariantCells = {
    "the default reading keeps JIS X 0208's characters in the seven row-1 and row-2 cells that code page 932 "
    "maps to other ones (U+2014 U+301C U+2016 U+2212 U+00A2 U+00A3 U+00AC)",
    [](const std::string& code, const std::u16string& ours, const std::u16string&) {
      // Shift_JIS and EUC-JP keys share one map without clashing: 0x81 is no lead among the EUC-JP
      // codes, and 0xA1 and 0xA2 are single bytes in Shift_JIS.
      static const std::map<std::string, char16_t> kCells = {
          {"\x81\x5C", u'\u2014'}, {"\x81\x60", u'\u301C'}, {"\x81\x61", u'\u2016'}, {"\x81\x7C", u'\u2212'},
          {"\x81\x91", u'\u00A2'}, {"\x81\x92", u'\u00A3'}, {"\x81\xCA", u'\u00AC'}, {"\xA1\xBD", u'\u2014'},
          {"\xA1\xC1", u'\u301C'}, {"\xA1\xC2", u'\u2016'}, {"\xA1\xDD", u'\u2212'}, {"\xA1\xF1", u'\u00A2'},
          {"\xA1\xF2", u'\u00A3'}, {"\xA2\xCC", u'\u00AC'}};
      // ISO-2022-JP: the JIS cell under ESC $ B, read through its EUC-JP form.
      const std::string key = code.size() == 8 && code.compare(0, 3, "\x1B$B") == 0
                                  ? std::string{static_cast<char>(code[3] | 0x80), static_cast<char>(code[4] | 0x80)}
                                  : code;
      // For ISO-2022-JP the key has the high bits set: 0x21 0x41 under ESC $ B is looked up as
      // 0xA1 0xC1 and must have given U+301C. The peer's character is left free, but ours must be
      // exactly the listed one.
      auto it = kCells.find(key);
      return it != kCells.end() && Is(ours, it->second);
    }};
const Deviation kVendorRowsPeerLacks = {
    "the peer has plain JIS X 0208 without the NEC row 13, the NEC-selected IBM rows 89-92 and the IBM "
    "extensions (Shift_JIS leads 0x87, 0xED, 0xEE, 0xFA-0xFC; EUC-JP leads 0xAD, 0xF9-0xFC; ISO-2022-JP "
    "rows 0x2D, 0x79-0x7C)",
    [](const std::string& code, const std::u16string& ours, const std::u16string& theirs) {
      const bool iso2022 = code.size() == 8 && code.compare(0, 3, "\x1B$B") == 0;
      if ((code.size() != 2 && !iso2022) || ours.empty() || !PeerRejects(theirs)) return false;
      // Setting the high bit turns row 0x2D into 0xAD and rows 0x79-0x7C into 0xF9-0xFC, so the
      // EUC-JP leads in the next line serve ISO-2022-JP as well.
      const uint8_t l = iso2022 ? At(code, 3) | 0x80 : At(code, 0);  // ISO-2022-JP: its EUC-JP lead
      return l == 0x87 || l == 0xED || l == 0xEE || (l >= 0xFA && l <= 0xFC) || l == 0xAD || (l >= 0xF9 && l <= 0xFC);
    }};
const Deviation kEucC1Bytes = {
    "EUC-JP reads a byte 0x80-0x9F, 0xA0 or 0xFF that begins nothing as U+FFFD (0xA0 as U+00A0); the peer "
    "passes C1 controls through or substitutes otherwise",
    [](const std::string& code, const std::u16string&, const std::u16string&) {
      return code.size() == 1 && At(code, 0) >= 0x80 && (At(code, 0) <= 0xA0 || At(code, 0) == 0xFF);
    }};
const Deviation kJisX0212IbmRows = {
    "the peer puts IBM extensions into JIS X 0212 rows 83 and 84 (0x8FF3A1-0x8FF4FE), which JIS X 0212 "
    "leaves unassigned",
    [](const std::string& code, const std::u16string& ours, const std::u16string&) {
      // A row number is the byte less 0xA0: 0xF3 is row 83 and 0xF4 row 84. Kelvo must have given
      // U+FFFD; a character read there would be reported.
      return code.size() == 3 && (At(code, 1) == 0xF3 || At(code, 1) == 0xF4) && Is(ours, u'\uFFFD');
    }};
const Deviation kEucUserDefinedRows = {
    "the peer maps rows 85-94 (0xF5A1-0xFEFE, and after 0x8F) to private use, the NEC-selected IBM rows 89-92 "
    "included; kelvo's EUC-JP has no user-defined area and reads rows 89-92 as code page 932 does",
    [](const std::string& code, const std::u16string&, const std::u16string& theirs) {
      // After 0x8F the row byte is the second one. Two-byte katakana codes cannot match, as their
      // first byte 0x8E is below 0xF5.
      const size_t at = code.size() == 3 ? 1 : 0;
      return code.size() >= 2 && At(code, at) >= 0xF5 && theirs.size() == 1 && theirs[0] >= 0xE000 &&
             theirs[0] <= 0xF8FF;
    }};

const Deviation kBrokenBar0212 = {
    "JIS X 0212 0x2243 (0x8FA2C3) is U+00A6 BROKEN BAR as the Unicode Consortium maps it; the peer reads the "
    "code page 932 form U+FFE4",
    [](const std::string& code, const std::u16string& ours, const std::u16string& theirs) {
      return code == "\x8F\xA2\xC3" && Is(ours, u'\u00A6') && Is(theirs, u'\uFFE4');
    }};

const Deviation kJisX0212Tilde = {
    "JIS X 0212 0x2237 is U+FF5E FULLWIDTH TILDE, as EUC-JP reads it after 0x8F; the peer's U+007E would give "
    "ASCII's tilde a second code",
    [](const std::string& code, const std::u16string& ours, const std::u16string& theirs) {
      return code == "\x1B$(D\x22\x37\x1B(B" && Is(ours, u'\uFF5E') && Is(theirs, u'~');
    }};

// Lets the table of peers name ICU in a build without it; the null result then skips those cases
// instead of breaking the build.
PeerDecode MaybeIcu(const char* name) {
#ifdef KELVO_HAVE_ICU
  return Icu(name);
#else
  (void)name;
  return nullptr;
#endif
}

class JapanesePeer : public ::testing::TestWithParam<PeerCase> {};

TEST_P(JapanesePeer, EveryCodeAgreesButTheListedDeviations) {
  const PeerCase& pc = GetParam();
  PeerDecode peer = pc.peer(pc.peerName);
  if (!peer) GTEST_SKIP() << pc.peerName << " is not available here";
  // Set before the decoder is created and alive to the end of the test, because the decoder reads
  // the preference at construction and again at the reset before each code.
  JisPreference pref(pc.preference);
  QvPtr<UnicodeDecoder> dec = conformance::CreateDecoder(pc.charset);
  ASSERT_TRUE(dec);
  std::map<std::string, int> allowed;
  std::vector<std::string> unexplained;
  for (const std::string& code : Codes(pc.charset)) {
    const std::u16string ours = KelvoDecode(*dec, code);
    const std::u16string theirs = peer(code);
    if (ours == theirs) continue;
    const Deviation* d = nullptr;
    // The first rule that applies gets the count, so the order of a case's deviations changes the
    // recorded numbers but not whether the test passes.
    for (const Deviation& dev : pc.deviations)
      if (dev.applies(code, ours, theirs)) {
        d = &dev;
        break;
      }
    if (d) {
      ++allowed[d->why];
    } else if (unexplained.size() < 60) {
      unexplained.push_back(Hex(code) + "ours " + Hex(ours) + "theirs " + Hex(theirs));
    } else {
      // From the 61st unlisted difference on, the last entry is overwritten, which leaves 59 codes
      // and this line in the report.
      unexplained.back() = "... and more";
    }
  }
  std::ostringstream report;
  for (const std::string& u : unexplained) report << "\n  " << u;
  EXPECT_TRUE(unexplained.empty()) << "differences nobody listed:" << report.str();
  for (const auto& [why, n] : allowed) RecordProperty(why, n);
}

// The Japanese lines of the benchmark corpus (manual pages): every line
// with kana, as UTF-16.
std::u16string JapaneseText() {
  std::ifstream in(std::string(KELVO_SOURCE_DIR) + "/bench/corpus/cjk.txt", std::ios::binary);
  std::string line, utf8;
  // 0xE3 with 0x81, 0x82 or 0x83 begins the UTF-8 form of U+3040 to U+30FF, hiragana and katakana.
  // A line of kanji alone is left out, since it could as well be Chinese. A missing corpus gives
  // an empty text, which the caller's size check catches.
  while (std::getline(in, line))
    if (line.find("\xE3\x81") != std::string::npos || line.find("\xE3\x82") != std::string::npos ||
        line.find("\xE3\x83") != std::string::npos)
      utf8 += line + "\n";
  qvString text;
  QV_CopyUTF8toUTF16(utf8, text);
  return text;
}

#ifdef KELVO_HAVE_ICU
// `text` in an ICU charset, characters it lacks left out.
std::string IcuEncode(const char* name, const std::u16string& text) {
  UErrorCode e = U_ZERO_ERROR;
  UConverter* c = ucnv_open(name, &e);
  // Without this callback ICU would write its substitution character for each character the
  // charset lacks, and the comparison would be about those.
  ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_SKIP, nullptr, nullptr, nullptr, &e);
  std::string out(text.size() * 8 + 16, '\0');
  const int32_t n = ucnv_fromUChars(c, out.data(), static_cast<int32_t>(out.size()), text.data(),
                                    static_cast<int32_t>(text.size()), &e);
  ucnv_close(c);
  out.resize(U_SUCCESS(e) ? static_cast<size_t>(n) : 0);
  return out;
}
#endif

// Real text in each charset, written by ICU, reads as ICU reads it; the one
// difference allowed is the default reading's seven variant cells, which the
// text reaches only through ICU's code page 932 forms.
TEST(JapanesePeerText, RealTextReadsAsIcuReadsIt) {
#ifndef KELVO_HAVE_ICU
  GTEST_SKIP() << "ICU is not linked";
#else
  const std::u16string text = JapaneseText();
  ASSERT_GT(text.size(), 10000u) << "the corpus has no Japanese part";
  struct Pair {
    const char* charset;
    const char* preference;
    const char* icu;
  };
  for (const Pair& p : {Pair{"Shift_JIS", "cp932", "windows-31j"}, Pair{"Shift_JIS", nullptr, "Shift_JIS"},
                        Pair{"Shift_JIS", "ibm943", "ibm-943_P130-1999"}, Pair{"EUC-JP", nullptr, "EUC-JP"},
                        Pair{"ISO-2022-JP", nullptr, "ISO-2022-JP"}, Pair{"ISO-2022-JP", "cp932", "ISO-2022-JP"}}) {
    SCOPED_TRACE(std::string(p.charset) + " against ICU " + p.icu);
    JisPreference pref(p.preference);
    const std::string bytes = IcuEncode(p.icu, text);
    ASSERT_FALSE(bytes.empty());
    QvPtr<UnicodeDecoder> dec = conformance::CreateDecoder(p.charset);
    const std::u16string ours = KelvoDecode(*dec, bytes);
    // The peer reads the encoded bytes back, rather than `text` being the reference, because the
    // encoding has dropped characters.
    const std::u16string theirs = Icu(p.icu)(bytes);
    // The loop below pairs the units by index, which means something only while both texts have
    // the same length.
    ASSERT_EQ(ours.size(), theirs.size());
    size_t differences = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
      if (ours[i] == theirs[i]) continue;
      ++differences;
      const std::u16string o(1, ours[i]), t(1, theirs[i]);
      // The code behind a difference is found by encoding ICU's character again. For ISO-2022-JP
      // that gives the escape sequences around the two bytes, the form the rule expects. With a
      // preference set, no difference is allowed.
      EXPECT_TRUE(p.preference == nullptr && kDefaultVariantCells.applies(IcuEncode(p.icu, t), o, t))
          << "at " << i << ": ours " << Hex(o) << "theirs " << Hex(t);
    }
    RecordProperty(std::string(p.charset) + "/" + p.icu + " variant cells", static_cast<int>(differences));
  }
#endif
}

// The table copies the deviations, which hold std::function objects built at start-up in the order
// of their definitions, so it has to stay below them.
const PeerCase kPeerCases[] = {
    {"IcuWindows31j", "Shift_JIS", "cp932", MaybeIcu, "windows-31j",
     {kLoneLeadCut, kShiftJisSingles, kIbmControlRotation, kUndefinedIsMiddleDot, kUserDefinedArea}},
    {"IconvCp932", "Shift_JIS", "cp932", Iconv, "CP932",
     {kLoneLeadCut, kShiftJisSingles, kUndefinedIsMiddleDot, kUserDefinedArea}},
    {"IcuShiftJis", "Shift_JIS", nullptr, MaybeIcu, "Shift_JIS",
     {kLoneLeadCut, kShiftJisSingles, kIbmControlRotation, kUndefinedIsMiddleDot, kUserDefinedArea,
      kDefaultVariantCells}},
    {"IconvShiftJis", "Shift_JIS", nullptr, Iconv, "SHIFT_JIS",
     {kLoneLeadCut, kShiftJisSingles, kYenAndOverline, kUndefinedIsMiddleDot, kUserDefinedArea,
      kDefaultVariantCells, kVendorRowsPeerLacks}},
    {"IcuIbm943", "Shift_JIS", "ibm943", MaybeIcu, "ibm-943_P130-1999",
     {kLoneLeadCut, kShiftJisSingles, kIbmControlRotation, kYenAndOverline, kUndefinedIsMiddleDot,
      kUserDefinedArea}},
    {"IcuEucJp", "EUC-JP", nullptr, MaybeIcu, "EUC-JP",
     {kLoneLeadCut, kEucC1Bytes, kDefaultVariantCells, kJisX0212IbmRows}},
    {"IconvEucJp", "EUC-JP", nullptr, Iconv, "EUC-JP",
     {kLoneLeadCut, kEucC1Bytes, kDefaultVariantCells, kVendorRowsPeerLacks}},
    {"IcuIso2022Jp1", "ISO-2022-JP", nullptr, MaybeIcu, "ISO_2022,locale=ja,version=1",
     {kDefaultVariantCells, kJisX0212Tilde}},
    {"IconvIso2022Jp2", "ISO-2022-JP", nullptr, Iconv, "ISO-2022-JP-2",
     {kDefaultVariantCells, kJisX0212Tilde, kVendorRowsPeerLacks}},
    {"IconvEucJpMs", "EUC-JP", "cp932", Iconv, "EUC-JP-MS", {kLoneLeadCut, kEucC1Bytes, kEucUserDefinedRows, kJisX0212IbmRows, kBrokenBar0212}},
};

// The label becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Peers, JapanesePeer, ::testing::ValuesIn(kPeerCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace kelvo
