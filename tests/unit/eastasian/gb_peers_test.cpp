// The GB family, HZ and ISO-2022-CN against ICU (windows-936-2000, gb18030,
// HZ, ISO-2022-CN) and glibc iconv (GBK, GB18030, ISO-2022-CN): every
// two-byte code and every BMP four-byte code decoded, every BMP character
// encoded, and the real text of the benchmark corpus through HZ and
// ISO-2022-CN. Each difference is one of the kinds listed with its count.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "converters/eastasian/gb18030_decoder.h"
#include "converters/eastasian/gb18030_encoder.h"
#include "converters/eastasian/gbk_decoder.h"
#include "converters/eastasian/gbk_encoder.h"
#include "converters/eastasian/hz_decoder.h"
#include "converters/eastasian/hz_encoder.h"
#include "converters/eastasian/iso2022_cn_decoder.h"
#include "tests/unit/support/chunking_driver.h"

#ifdef KELVO_HAVE_ICU
#include <unicode/ucnv.h>
#endif

namespace kelvo::test {
namespace {

// A peer's reading of bytes / writing of text; nullopt-like empty + false
// when it refuses.
struct Peer {
  // IconvPeer and IcuPeer are handled and destroyed through unique_ptr<Peer>, so the destructor
  // must be virtual for their converters to be closed.
  virtual ~Peer() = default;
  // Must be true before Decode or Encode is called; neither checks that its converter was opened.
  virtual bool ok() const = 0;
  virtual bool Decode(const std::string& bytes, std::u16string* text) = 0;
  virtual bool Encode(const std::u16string& text, std::string* bytes) = 0;
};

#ifdef KELVO_HAVE_ICU
// One converter serves both directions, so each call resets it first. The struct owns it from
// construction to destruction; c stays null when the name cannot be opened.
struct IcuPeer : Peer {
  UConverter* c = nullptr;
  explicit IcuPeer(const char* name) {
    UErrorCode e = U_ZERO_ERROR;
    c = ucnv_open(name, &e);
    // U_FAILURE ignores warnings, so a converter opened with a mere warning is kept.
    if (U_FAILURE(e)) c = nullptr;
    if (c) {
      e = U_ZERO_ERROR;
      // ICU's default is to substitute characters it cannot convert. With the stop callbacks it
      // reports an error instead, which Decode and Encode turn into false, so a refusal is not
      // mistaken for a mapping.
      ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
      ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
    }
  }
  ~IcuPeer() override {
    if (c) ucnv_close(c);
  }
  bool ok() const override { return c != nullptr; }
  bool Decode(const std::string& bytes, std::u16string* text) override {
    ucnv_reset(c);
    // Two units per byte plus 8: a four-byte code gets room for 16 units. An overflow would be an
    // ICU error and count as a refusal.
    std::vector<UChar> out(bytes.size() * 2 + 8);
    UErrorCode e = U_ZERO_ERROR;
    int32_t n = ucnv_toUChars(c, out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                              static_cast<int32_t>(bytes.size()), &e);
    if (U_FAILURE(e)) return false;
    text->assign(out.begin(), out.begin() + n);
    return true;
  }
  bool Encode(const std::u16string& text, std::string* bytes) override {
    ucnv_reset(c);
    // Eight bytes per unit plus 16 leaves room for escape sequences in the stateful encodings; a
    // single character gets 24 bytes.
    std::vector<char> out(text.size() * 8 + 16);
    UErrorCode e = U_ZERO_ERROR;
    int32_t n = ucnv_fromUChars(c, out.data(), static_cast<int32_t>(out.size()), text.data(),
                                static_cast<int32_t>(text.size()), &e);
    if (U_FAILURE(e)) return false;
    bytes->assign(out.data(), static_cast<size_t>(n));
    return true;
  }
};
#endif

// Holds one descriptor per direction: "to" reads the named charset into UTF-16LE, "from" writes
// it. Naming the byte order keeps a byte order mark out of the output, which would otherwise show
// up as a difference in every comparison.
struct IconvPeer : Peer {
  iconv_t to = reinterpret_cast<iconv_t>(-1), from = reinterpret_cast<iconv_t>(-1);
  explicit IconvPeer(const char* name) {
    to = iconv_open("UTF-16LE", name);
    from = iconv_open(name, "UTF-16LE");
  }
  ~IconvPeer() override {
    // Each descriptor is tested on its own, because one direction may have opened when the other
    // did not.
    if (to != reinterpret_cast<iconv_t>(-1)) iconv_close(to);
    if (from != reinterpret_cast<iconv_t>(-1)) iconv_close(from);
  }
  bool ok() const override { return to != reinterpret_cast<iconv_t>(-1) && from != reinterpret_cast<iconv_t>(-1); }
  static bool Run(iconv_t cd, const char* in, size_t inLen, std::string* out) {
    // The all-null call puts the descriptor back in its initial shift state, so a conversion
    // refused earlier cannot affect this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::vector<char> buf(inLen * 4 + 16);
    char* ip = const_cast<char*>(in);
    char* op = buf.data();
    size_t il = inLen, ol = buf.size();
    // Only -1 is a refusal: a positive result counts irreversible conversions and is accepted.
    // Input that ends inside a character also yields -1. The output string is left untouched on
    // failure.
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0) return false;
    // Null input with a real output buffer writes whatever returns a stateful encoding to its
    // initial state. It must follow the conversion and precede the measuring of op, or those
    // closing bytes would be lost.
    if (iconv(cd, nullptr, nullptr, &op, &ol) == static_cast<size_t>(-1)) return false;
    out->assign(buf.data(), static_cast<size_t>(op - buf.data()));
    return true;
  }
  bool Decode(const std::string& bytes, std::u16string* text) override {
    std::string raw;
    if (!Run(to, bytes.data(), bytes.size(), &raw)) return false;
    // Raw holds two bytes per unit, low byte first, so this cast relies on a little-endian host,
    // as does the one in Encode.
    text->assign(reinterpret_cast<const char16_t*>(raw.data()), raw.size() / 2);
    return true;
  }
  bool Encode(const std::u16string& text, std::string* bytes) override {
    return Run(from, reinterpret_cast<const char*>(text.data()), text.size() * 2, bytes);
  }
};

// Returns null for an unknown kind, and for "icu" in a build without ICU. A non-null peer may
// still have failed to open, so callers test both the pointer and ok().
std::unique_ptr<Peer> PeerOf(const std::string& kind, const char* name) {
#ifdef KELVO_HAVE_ICU
  if (kind == "icu") return std::make_unique<IcuPeer>(name);
#endif
  if (kind == "iconv") return std::make_unique<IconvPeer>(name);
  return nullptr;
}

std::string CodeHex(const std::string& b) {
  std::string s;
  char buf[4];
  // The loop variable is unsigned so that 0xA3 prints as "A3"; a sign-extended char would print as
  // FFFFFFA3 and be cut off by the buffer.
  for (unsigned char c : b) {
    std::snprintf(buf, sizeof buf, "%02X", c);
    s += buf;
  }
  return s;
}

// Collects the differences of both directions under their kind. A kind that never occurred has no
// key, so Counts() equals an expected map only if the same kinds occurred, each the same number of
// times.
struct Tally {
  std::map<std::string, std::vector<std::string>> kinds;
  void Add(const std::string& kind, const std::string& what) { kinds[kind].push_back(what); }
  std::string Summary() const {
    std::string s;
    for (const auto& [kind, items] : kinds) {
      s += "  " + kind + ": " + std::to_string(items.size()) + " (";
      // The limit of 60 shortens only the printed list; the number before it is the full count.
      for (size_t i = 0; i < items.size() && i < 60; ++i) s += items[i] + " ";
      s += ")\n";
    }
    return s;
  }
  std::map<std::string, size_t> Counts() const {
    std::map<std::string, size_t> m;
    for (const auto& [kind, items] : kinds) m[kind] = items.size();
    return m;
  }
};

std::vector<std::string> AllCodes(bool fourByte) {
  std::vector<std::string> codes;
  // 126 leads by 190 trails (0x40 to 0xFE without 0x7F) give 23940 codes.
  for (int lead = 0x81; lead <= 0xFE; ++lead)
    for (int trail = 0x40; trail <= 0xFE; ++trail)
      if (trail != 0x7F) codes.push_back({static_cast<char>(lead), static_cast<char>(trail)});
  // The index is split as a mixed-radix number: the last byte has 10 values, the third 126, the
  // second 10, hence the steps 10, 1260 and 12600. The last index, 39419, gives 3, 1, 35 and 9,
  // which is 84 31 A4 39, the code DecodeKind singles out for U+FFFF.
  if (fourByte)
    for (int i = 0; i < 39420; ++i)
      codes.push_back({static_cast<char>(i / 12600 + 0x81), static_cast<char>(i % 12600 / 1260 + 0x30),
                       static_cast<char>(i % 1260 / 10 + 0x81), static_cast<char>(i % 10 + 0x30)});
  return codes;
}

std::string U(const std::u16string& t) {
  std::string s;
  char buf[8];
  for (char16_t c : t) {
    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(c));
    s += (s.empty() ? "" : " ") + std::string(buf);
  }
  return s;
}

// Decodes every code and encodes every BMP character with ours and the
// peer's, classing each difference.
Tally Compare(Constructor dec, Constructor enc, Peer& peer, bool fourByte,
              const std::function<std::string(const std::string& code, const std::u16string& ours,
                                              const std::u16string& theirs, bool theyRefuse)>& decodeKind,
              const std::function<std::string(Unichar c, const std::string& ours, const std::string& theirs,
                                              bool weRefuse, bool theyRefuse)>& encodeKind) {
  Tally tally;
  QvPtr<UnicodeDecoder> d = Make<UnicodeDecoder>(dec);
  for (const std::string& code : AllCodes(fourByte)) {
    // Each code is judged from the initial state, so bytes pending from the previous one cannot
    // leak in.
    d->Reset();
    const std::u16string ours = DecodeOnce(*d, ToBytes(code), 8).text;
    std::u16string theirs;
    const bool theyRefuse = !peer.Decode(code, &theirs);
    if (!theyRefuse && ours == theirs) continue;
    // A refusal by the peer matches ours only if we produced exactly one U+FFFD. A U+FFFD followed
    // by anything else is still tallied.
    if (theyRefuse && ours == u"\uFFFD") continue;
    // An entry reads code=ours/theirs, as in "A3A0=3000/E5E5"; the part after the slash is empty
    // when the peer refused.
    tally.Add(decodeKind(code, ours, theirs, theyRefuse), CodeHex(code) + "=" + U(ours) + "/" + U(theirs));
  }
  QvPtr<UnicodeEncoder> e = Make<UnicodeEncoder>(enc);
  // ASCII is left out of the encoding comparison.
  for (uint32_t c = 0x80; c < 0x10000; ++c) {
    // A lone surrogate is not a character, so there is nothing to encode.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    e->Reset();
    const std::u16string text(1, static_cast<char16_t>(c));
    CallResult r = EncodeOnce(*e, text, 8);
    const bool weRefuse = r.status != STATUS_OK;
    std::string theirs;
    const bool theyRefuse = !peer.Encode(text, &theirs);
    const std::string ours = ToString(r.bytes);
    // Agreement means that both refuse, or that both accept with the same bytes. Bytes left by a
    // refused call are not compared.
    if (weRefuse == theyRefuse && (weRefuse || ours == theirs)) continue;
    char buf[8];
    std::snprintf(buf, sizeof buf, "U+%04X", c);
    tally.Add(encodeKind(static_cast<Unichar>(c), ours, theirs, weRefuse, theyRefuse),
              std::string(buf) + "=" + CodeHex(ours) + "/" + CodeHex(theirs));
  }
  return tally;
}

// The three areas hold 6 x 94, 7 x 94 and 7 x 96 codes, 1894 in all. 0xA3A0 lies in the third, and
// leaving it out gives the 1893 expected of glibc's GBK in each direction. Four-byte codes are
// never in these areas.
bool IsUserDefined(const std::string& code) {
  if (code.size() != 2) return false;
  const auto lead = static_cast<uint8_t>(code[0]), trail = static_cast<uint8_t>(code[1]);
  return (lead >= 0xAA && lead <= 0xAF && trail >= 0xA1) || (lead >= 0xF8 && trail >= 0xA1) ||
         (lead >= 0xA1 && lead <= 0xA7 && trail < 0xA1);
}
bool IsPrivateUse(Unichar c) { return c >= 0xE000 && c <= 0xF8FF; }
// False for the empty text a refusing peer leaves behind.
bool IsPrivateUse(const std::u16string& t) { return t.size() == 1 && IsPrivateUse(t[0]); }

// The codes where the GB18030 editions part: 2000 (ours, Python) maps
// 0xA8BC to U+E7C7 and 0x8135F437 to U+1E3F; 2005 swaps them.
bool IsEditionSwap(const std::string& code) { return code == "\xA8\xBC" || code == "\x81\x35\xF4\x37"; }
// The same pair seen from the encoder. Two codes and two characters make the 4 differences
// expected of each GB18030 peer.
bool IsEditionSwap(Unichar c) { return c == 0x1E3F || c == 0xE7C7; }

// The expected counts cover decoding and encoding together, since Compare puts both in one tally.
// The gb18030 flag picks our converters and adds the four-byte codes.
struct PeerCase {
  const char* peer;
  const char* name;
  bool gb18030;
  std::map<std::string, size_t> expected;
};

// The first match wins, so single codes come before the general rules. The returned strings are
// the keys of the expected maps and must be changed together with them.
std::string DecodeKind(const std::string& code, const std::u16string& ours, const std::u16string& theirs,
                       bool theyRefuse) {
  if (code == "\xA3\xA0") return "0xA3A0 is U+3000, not U+E5E5";
  if (code == "\x84\x31\xA4\x39") return "U+FFFF has no code";
  // A code we read as U+FFFD is no edition swap; it falls through to the later tests, such as the
  // one for extra private-use codes.
  if (IsEditionSwap(code) && ours != u"\uFFFD") return "2005 edition swaps U+1E3F and U+E7C7";
  if (theyRefuse && IsUserDefined(code) && IsPrivateUse(ours)) return "peer leaves the user-defined areas unmapped";
  if (theyRefuse && code.size() == 4)
    return "peer has no four-byte code for the characters it gives former private-use codes";
  if (!theyRefuse && ours == u"\uFFFD" && IsPrivateUse(theirs)) return "peer maps more codes to private use";
  if (!theyRefuse && IsPrivateUse(ours) && !IsPrivateUse(theirs))
    return "peer reads private-use codes as the characters standardised since";
  // No expected map has this key, so a single unexplained difference fails the test, and the
  // summary shows its code.
  return "unexplained decoding";
}

std::string EncodeKind(Unichar c, const std::string& ours, const std::string& theirs, bool weRefuse,
                       bool theyRefuse) {
  if (c == 0xE5E5 && weRefuse) return "U+E5E5 has no code (0xA3A0 is U+3000)";
  if (c == 0xFFFF && weRefuse) return "U+FFFF has no code";
  if (IsEditionSwap(c) && !weRefuse) return "2005 edition swaps U+1E3F and U+E7C7";
  // Compare drops the cases where both refuse, so a refusal of ours here means the peer wrote
  // something. Below this block our encoder has always succeeded.
  if (weRefuse && !theyRefuse) {
    return IsPrivateUse(c) ? "peer maps more codes to private use" : "peer writes one-way best-fit codes";
  }
  // Tests the bytes we wrote, not the character, so the areas are the same as on the decoding
  // side.
  if (theyRefuse && IsUserDefined(ours)) return "peer leaves the user-defined areas unmapped";
  if (theyRefuse && IsPrivateUse(c) && ours.size() == 2) return "peer writes the standardised character instead";
  // The lengths tell the case: we write four bytes where the peer uses a two-byte code. Two
  // different codes of equal length end up as unexplained.
  if (!weRefuse && !theyRefuse && ours.size() == 4 && theirs.size() == 2)
    return "peer writes the standardised character with the former private-use code";
  if (theyRefuse && IsUserDefined(ours)) return "peer leaves the user-defined areas unmapped";
  return "unexplained encoding";
}

TEST(GbPeers, WholeTablesAgreeExceptTheListedDeviations) {
  const PeerCase cases[] = {
      // ICU's code page 936 maps the codes GB18030 gave U+E766-U+E864 (and
      // 0xA3A0 to U+E5E5); it also writes best-fit codes for invisible
      // formatting characters it cannot map both ways.
      {"icu", "windows-936-2000", false,
       {{"0xA3A0 is U+3000, not U+E5E5", 1},
        {"U+E5E5 has no code (0xA3A0 is U+3000)", 1},
        {"peer maps more codes to private use", 511},
        {"peer writes one-way best-fit codes", 66}}},
      // glibc maps none of the three user-defined areas (nor 0xA3A0).
      {"iconv", "GBK", false,
       {{"0xA3A0 is U+3000, not U+E5E5", 1}, {"peer leaves the user-defined areas unmapped", 2 * 1893}}},
      {"icu", "gb18030", true,
       {{"0xA3A0 is U+3000, not U+E5E5", 1},
        {"U+FFFF has no code", 2},
        {"2005 edition swaps U+1E3F and U+E7C7", 4},
        {"U+E5E5 has no code (0xA3A0 is U+3000)", 1}}},
      {"iconv", "GB18030", true,
       {{"0xA3A0 is U+3000, not U+E5E5", 1},
        {"U+FFFF has no code", 2},
        {"2005 edition swaps U+1E3F and U+E7C7", 4},
        {"U+E5E5 has no code (0xA3A0 is U+3000)", 1},
        {"peer reads private-use codes as the characters standardised since", 24},
        {"peer writes the standardised character with the former private-use code", 18},
        {"peer writes the standardised character instead", 24},
        {"peer has no four-byte code for the characters it gives former private-use codes", 18}}},
  };
  for (const PeerCase& pc : cases) {
    auto peer = PeerOf(pc.peer, pc.name);
    // A missing peer is reported and passed over, so the test can run on machines that have only
    // one of the libraries.
    if (!peer || !peer->ok()) {
      std::printf("%s %s is not available: skipped\n", pc.peer, pc.name);
      continue;
    }
    Tally t = Compare(pc.gb18030 ? CreateGb18030Decoder : CreateGbkDecoder,
                      pc.gb18030 ? CreateGb18030Encoder : CreateGbkEncoder, *peer, pc.gb18030, DecodeKind, EncodeKind);
    // Whole maps are compared, so a difference that disappears fails the test just as a new one
    // does.
    EXPECT_EQ(t.Counts(), pc.expected) << pc.peer << " " << pc.name << "\n" << t.Summary();
  }
}

std::u16string CorpusText() {
  // A file that cannot be opened yields empty text, which the length check in the calling test
  // catches.
  std::ifstream f(std::string(KELVO_SOURCE_DIR) + "/bench/corpus/cjk.txt", std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  // The cut is made in bytes and may split the last character; the bounds check in the loop then
  // drops it.
  const std::string utf8 = ss.str().substr(0, 40000);
  // UTF-8 to UTF-16, the BMP is enough for this text; cut characters dropped.
  std::u16string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<uint8_t>(utf8[i]);
    // The lead byte gives the length. The corpus must be valid UTF-8, as continuation bytes are
    // not checked.
    const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    if (i + n > utf8.size()) break;
    uint32_t c = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
    // Each continuation byte adds six bits: E4 B8 AD starts as 4, becomes 0x138 and ends as
    // U+4E2D.
    for (int k = 1; k < n; ++k) c = c << 6 | (static_cast<uint8_t>(utf8[i + k]) & 0x3F);
    if (c < 0x10000) out += static_cast<char16_t>(c);
    i += n;
  }
  return out;
}

// The corpus text, less what GB 2312 lacks, through HZ and ISO-2022-CN.
TEST(GbPeers, RealTextThroughHzAndIso2022Cn) {
  QvPtr<UnicodeEncoder> hz = Make<UnicodeEncoder>(CreateHzEncoder);
  std::u16string text;
  for (char16_t c : CorpusText()) {
    hz->Reset();
    // Each character is tried alone from a reset encoder, so the text kept is exactly what our HZ
    // encoder can write.
    if (EncodeOnce(*hz, std::u16string(1, c), 8).status == STATUS_OK) text += c;
  }
  // Guards against a missing corpus or a filter that rejects nearly everything, either of which
  // would make the comparisons below trivial.
  ASSERT_GT(text.size(), 10000u);
  hz->Reset();
  const EncodeRun ours = EncodeWhole(*hz, text);
  ASSERT_TRUE(ours.unmapped.empty());
  // Counts the peers that really ran, over both loops; the test is skipped only if it stays zero.
  int compared = 0;
  for (auto [kind, name] : {std::pair{"icu", "HZ"}}) {
    auto peer = PeerOf(kind, name);
    if (!peer || !peer->ok()) continue;
    ++compared;
    std::string theirs;
    ASSERT_TRUE(peer->Encode(text, &theirs));
    // ICU begins its text with a "~}" that changes nothing.
    EXPECT_EQ(theirs.substr(0, 2), "~}");
    // Compared inside EXPECT_TRUE so that a failure does not print both long texts.
    EXPECT_TRUE(theirs.substr(2) == ours.bytes) << "HZ encoded differently from " << kind;
    std::u16string back;
    ASSERT_TRUE(peer->Decode(ours.bytes, &back));
    EXPECT_TRUE(back == text) << kind << " reads our HZ differently";
    QvPtr<UnicodeDecoder> dec = Make<UnicodeDecoder>(CreateHzDecoder);
    // The peer's bytes go in with the leading "~}" still attached, so our decoder must accept it
    // without producing text.
    EXPECT_TRUE(DecodeWhole(*dec, theirs).text == text) << "we read " << kind << "'s HZ differently";
  }
  // Only reading is tested for ISO-2022-CN: the peer writes the text and our decoder must recover
  // it.
  for (auto [kind, name] : {std::pair{"icu", "ISO-2022-CN"}, std::pair{"iconv", "ISO-2022-CN"}}) {
    auto peer = PeerOf(kind, name);
    if (!peer || !peer->ok()) continue;
    ++compared;
    std::string theirs;
    ASSERT_TRUE(peer->Encode(text, &theirs)) << kind;
    QvPtr<UnicodeDecoder> dec = Make<UnicodeDecoder>(CreateIso2022CnDecoder);
    const DecodeRun run = DecodeWhole(*dec, theirs);
    EXPECT_EQ(run.failure, STATUS_OK) << kind;
    // glibc's GB 2312 writes U+30FB and U+2015 as 0xA1A4 and 0xA1AA, which
    // GBK (and so the GB2312 decoder here) reads as U+00B7 and U+2014.
    ASSERT_EQ(run.text.size(), text.size()) << kind << " " << Hex(run.text.substr(0, 8)) << "/" << Hex(text.substr(0, 8))
                                            << " " << Hex(run.text.substr(run.text.size() - 8)) << "/"
                                            << Hex(text.substr(text.size() - 8));
    // Keyed by the character sent and the one read back, so a frequent character gives one entry
    // with a count. Comparing by index relies on the equal lengths asserted just before.
    std::map<std::pair<Unichar, Unichar>, int> differences;
    for (size_t i = 0; i < text.size(); ++i)
      if (run.text[i] != text[i]) ++differences[{text[i], run.text[i]}];
    for (const auto& [pair, count] : differences) {
      // Both substitutions are allowed for either peer, any number of times.
      const bool listed = (pair.first == 0x30FB && pair.second == 0x00B7) || (pair.first == 0x2015 && pair.second == 0x2014);
      EXPECT_TRUE(listed) << kind << ": U+" << std::hex << static_cast<unsigned>(pair.first) << " read as U+"
                          << static_cast<unsigned>(pair.second) << " " << std::dec << count << " times";
    }
  }
  if (compared == 0) GTEST_SKIP() << "no peer with HZ or ISO-2022-CN";
}

}  // namespace
}  // namespace kelvo::test
