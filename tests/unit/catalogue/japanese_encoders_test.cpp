// The table-driven Japanese encoders: their telling rows as one table of
// cases, and every BMP code point against ICU and glibc iconv, allowing only
// the differences the lists' headers name (peer-deviation lines).
#include <gtest/gtest.h>

#include <iconv.h>

#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "converters/catalogue/multi_byte_charsets.h"
#include "host/qv_ptr.h"
#include "host/unicode_converters.h"
#include "mapping_list_reader.h"

#ifdef KELVO_HAVE_ICU
#include <unicode/ucnv.h>
#endif

namespace kelvo {
namespace {

using testing::ReadMappingList;

// Checks the Japanese encoders in two ways: against fixed rows, and against ICU or iconv for each
// BMP code point outside the surrogates. NewEncoder finds an encoder in the converter table by
// charset name, and EncodeOne reduces it to bytes or nullopt for one character. The peer functions
// build a map in which a missing entry means no mapping, so both sides compare directly. A
// difference passes only if AllowanceFor, parsing the deviation lines of the mapping list, covers
// it. A peer that cannot be opened skips its test.
QvPtr<UnicodeEncoder> NewEncoder(const std::string& charset) {
  for (size_t i = 0; i < kMultiByteConverterCount; ++i) {
    const MultiByteConverter& c = kMultiByteConverters[i];
    // Decoders share the table, possibly under the same charset name, so the name alone does not
    // decide.
    if (!c.isEncoder || charset != c.charset) continue;
    UnicodeEncoder* p = nullptr;
    EXPECT_EQ(c.constructor(nullptr, UnicodeEncoder::IID, reinterpret_cast<void**>(&p)), STATUS_OK);
    return QvPtr<UnicodeEncoder>::Adopt(p);
  }
  // The failure is recorded but the function still returns, with a null pointer, so callers assert
  // on the result before using it.
  ADD_FAILURE() << charset << " is not declared";
  return QvPtr<UnicodeEncoder>();
}

// Bytes for one character; nullopt when the encoder reports no mapping.
std::optional<std::string> EncodeOne(UnicodeEncoder* enc, Unichar c) {
  // One encoder serves a whole run of code points, so anything left from the previous character
  // has to go first.
  enc->Reset();
  char buf[8];
  int32_t srcLength = 1, destLength = sizeof buf;
  Result r = enc->Convert(&c, &srcLength, buf, &destLength);
  if (r == STATUS_ENC_NO_MAPPING) {
    // A refused character must not leave part of a code behind.
    EXPECT_EQ(destLength, 0);
    return std::nullopt;
  }
  EXPECT_EQ(r, STATUS_OK) << std::hex << "U+" << static_cast<uint32_t>(c);
  return std::string(buf, destLength);
}

// Nullopt becomes "none", which keeps it apart from an empty string. The loop variable is unsigned
// so that 0x81 does not turn negative, and +b makes the stream print a number instead of a
// character: 81 5C gives "815c".
std::string Hex(const std::optional<std::string>& s) {
  if (!s) return "none";
  std::ostringstream o;
  for (unsigned char b : *s) o << std::hex << (b < 16 ? "0" : "") << +b;
  return o.str();
}

TEST(JapaneseEncoders, TellingRows) {
  struct Case {
    const char* charset;
    Unichar c;
    const char* bytes;  // null: unrepresentable
  };
  // Several characters may share a code: U+2014 and U+2015 both become 81 5C in Shift_JIS, so
  // decoding cannot always return the original character.
  const Case cases[] = {
      {"Shift_JIS", 0x2160, "\x87\x54"}, {"Shift_JIS", 0x00A6, "\xFA\x55"}, {"Shift_JIS", 0x2170, "\xFA\x40"},
      {"Shift_JIS", 0x00A5, "\x5C"},     {"Shift_JIS", 0x203E, "\x7E"},     {"Shift_JIS", 0x2014, "\x81\x5C"},
      {"Shift_JIS", 0x2015, "\x81\x5C"}, {"Shift_JIS", 0x2026, "\x81\x63"}, {"Shift_JIS", 0x22EF, "\x81\x63"},
      {"Shift_JIS", 0xE000, nullptr},    {"Shift_JIS", 0xFF61, "\xA1"},     {"Shift_JIS", 0x3042, "\x82\xA0"},
      {"Shift_JIS", 0x0041, "A"},        {"Shift_JIS", 0x00E9, nullptr},
      {"EUC-JP", 0x3042, "\xA4\xA2"},    {"EUC-JP", 0x2160, "\xAD\xB5"},    {"EUC-JP", 0x4E28, "\xF9\xAD"},
      {"EUC-JP", 0x00A6, "\xFC\xFC"},    {"EUC-JP", 0xFFE4, "\xFC\xFC"},    {"EUC-JP", 0xFF61, "\x8E\xA1"},
      {"EUC-JP", 0x4E02, "\x8F\xB0\xA1"}, {"EUC-JP", 0x00A5, "\x5C"},       {"EUC-JP", 0xFF5E, "\xA1\xC1"},
      {"EUC-JP", 0x0041, "A"},           {"EUC-JP", 0xE000, nullptr},
      {"jis_0201", 0x0041, "A"},         {"jis_0201", 0x00A5, "\x5C"},      {"jis_0201", 0x203E, "\x7E"},
      {"jis_0201", 0xFF61, "\xA1"},      {"jis_0201", 0xFF9F, "\xDF"},      {"jis_0201", 0x3042, nullptr},
      {"jis_0208-1983", 0x3042, "\x24\x22"}, {"jis_0208-1983", 0x2015, "\x21\x3D"},
      {"jis_0208-1983", 0x2160, nullptr},    {"jis_0208-1983", 0x0041, nullptr},
      {"jis_0212-1990", 0x4E02, "\x30\x21"}, {"jis_0212-1990", 0xFF5E, "\x22\x37"},
      {"jis_0212-1990", 0x3042, nullptr},
  };
  for (const Case& k : cases) {
    QvPtr<UnicodeEncoder> enc = NewEncoder(k.charset);
    ASSERT_TRUE(enc);
    std::optional<std::string> want;
    // The string ends at the first zero byte, so a row cannot expect one. A null pointer leaves
    // `want` empty, meaning unrepresentable.
    if (k.bytes) want = std::string(k.bytes);
    EXPECT_EQ(Hex(EncodeOne(enc.get(), k.c)), Hex(want)) << k.charset << " U+" << std::hex << static_cast<uint32_t>(k.c);
  }
}

// What a peer writes for each BMP code point alone (absent: no mapping).
using PeerEncoding = std::map<uint32_t, std::string>;

std::optional<PeerEncoding> IconvEncodeEach(const std::string& name) {
  // Naming the byte order means the input needs no byte order mark.
  iconv_t cd = iconv_open(name.c_str(), "UTF-16LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  PeerEncoding out;
  // The counter is wider than 16 bits, as it must reach 0x10000 for the loop to end.
  for (uint32_t u = 0; u < 0x10000; ++u) {
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    // Null buffers return the converter to its initial state, so a failed character cannot affect
    // the next.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Low byte first: U+3042 goes in as 42 30.
    char in[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    char buf[16];
    char *ip = in, *op = buf;
    size_t inLeft = 2, outLeft = sizeof buf;
    if (iconv(cd, &ip, &inLeft, &op, &outLeft) == static_cast<size_t>(-1) || inLeft) continue;
    // Flushes what the converter still holds, such as a closing shift sequence, before the length
    // is taken.
    iconv(cd, nullptr, nullptr, &op, &outLeft);
    // The length is what was used of the buffer: 14 bytes left of 16 means a two-byte code. No
    // output at all counts as no mapping.
    if (outLeft < sizeof buf) out[u] = std::string(buf, sizeof buf - outLeft);
  }
  iconv_close(cd);
  return out;
}

std::optional<PeerEncoding> IcuEncodeEach(const std::string& name) {
#ifdef KELVO_HAVE_ICU
  UErrorCode status = U_ZERO_ERROR;
  UConverter* cnv = ucnv_open(name.c_str(), &status);
  if (U_FAILURE(status)) return std::nullopt;
  // ICU substitutes unmapped characters by default. Stopping turns them into errors, which the
  // loop leaves out of the map.
  ucnv_setFromUCallBack(cnv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  PeerEncoding out;
  for (uint32_t u = 0; u < 0x10000; ++u) {
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    ucnv_reset(cnv);
    // ICU calls return at once when handed a failed status, so without this one unmapped character
    // would make all later ones look unmapped.
    status = U_ZERO_ERROR;
    UChar c = static_cast<UChar>(u);
    char buf[16];
    int32_t n = ucnv_fromUChars(cnv, buf, sizeof buf, &c, 1, &status);
    if (U_SUCCESS(status) && n > 0) out[u] = std::string(buf, n);
  }
  ucnv_close(cnv);
  return out;
#else
  (void)name;
  // A build without ICU looks like a missing peer, so the ICU cases are skipped, not failed.
  return std::nullopt;
#endif
}

// "PEER ITEMS (why)": the characters a line allows, U+XXXX[-U+YYYY] by
// character, 0xLO-0xHI by the code kelvo writes.
struct Allowance {
  std::set<uint32_t> chars;
  std::vector<std::pair<uint32_t, uint32_t>> codes;
  bool Allows(uint32_t u, const std::optional<std::string>& ours) const {
    if (chars.count(u)) return true;
    // With no bytes there is no code to look up, so a character kelvo refuses can be excused only
    // through `chars`.
    if (!ours) return false;
    // Packs the bytes with the first one highest: 81 5C becomes 0x815C and 8F B0 A1 becomes
    // 0x8FB0A1. Both ends of a range are included.
    uint32_t code = 0;
    for (unsigned char b : *ours) code = code << 8 | b;
    for (const auto& [lo, hi] : codes)
      if (code >= lo && code <= hi) return true;
    return false;
  }
};

Allowance AllowanceFor(const std::string& peer, const std::vector<std::string>& lines) {
  Allowance a;
  for (const std::string& line : lines) {
    // Comparing the space as well keeps a peer from matching lines of another whose name merely
    // begins with its own.
    if (line.compare(0, peer.size() + 1, peer + " ") != 0) continue;
    // Keeps what lies between the peer's name and the " (" that opens the reason.
    std::string items = line.substr(peer.size() + 1, line.find(" (") - peer.size() - 1);
    std::stringstream parts(items);
    std::string part;
    while (std::getline(parts, part, ',')) {
      while (!part.empty() && part.front() == ' ') part.erase(0, 1);
      const bool byChar = part.compare(0, 2, "U+") == 0;
      const size_t dash = part.find('-');
      // Both prefixes, "U+" and "0x", are two characters long. For "U+2160-U+2169" the dash is at
      // 6, so this reads the four digits from 2, and the upper end starts at 6 + 3 = 9, past the
      // dash and the second prefix.
      const uint32_t lo = std::stoul(part.substr(2, dash == std::string::npos ? std::string::npos : dash - 2), nullptr, 16);
      const uint32_t hi = dash == std::string::npos ? lo : std::stoul(part.substr(dash + (byChar ? 3 : 3)), nullptr, 16);
      if (byChar)
        for (uint32_t u = lo; u <= hi; ++u) a.chars.insert(u);
      else
        a.codes.emplace_back(lo, hi);
    }
  }
  return a;
}

struct PeerCase {
  const char* charset;
  const char* list;  // the list whose header names the differences
  const char* peer;  // "icu NAME" or "iconv NAME"
};
const PeerCase kPeerCases[] = {
    {"Shift_JIS", "shift_jis", "icu windows-31j"},      {"Shift_JIS", "shift_jis", "icu ibm-943_P130-1999"},
    {"Shift_JIS", "shift_jis", "iconv CP932"},          {"Shift_JIS", "shift_jis", "iconv SHIFT_JIS"},
    {"EUC-JP", "jis_x_0208", "icu EUC-JP"},             {"EUC-JP", "jis_x_0208", "iconv EUC-JP"},
};

class JapaneseEncoderPeer : public ::testing::TestWithParam<PeerCase> {};

TEST_P(JapaneseEncoderPeer, EveryCodePointAgreesButTheListedDeviations) {
  const PeerCase& p = GetParam();
  // Splits at the first space: "icu windows-31j" gives the kind "icu" and the converter name
  // "windows-31j".
  const std::string peer = p.peer, kind = peer.substr(0, peer.find(' ')), name = peer.substr(peer.find(' ') + 1);
  std::optional<PeerEncoding> theirs = kind == "icu" ? IcuEncodeEach(name) : IconvEncodeEach(name);
  if (!theirs) GTEST_SKIP() << peer << " is not available here";
  testing::MappingList list = ReadMappingList(p.list);
  ASSERT_TRUE(list.ok) << list.path;
  const Allowance allowed = AllowanceFor(peer, list.peerDeviations);
  // An empty allowance means no line matched this peer, which is reported here before it could
  // surface as a flood of differences.
  ASSERT_FALSE(allowed.chars.empty() && allowed.codes.empty()) << "no deviations listed for " << peer;
  QvPtr<UnicodeEncoder> enc = NewEncoder(p.charset);
  ASSERT_TRUE(enc);
  int failures = 0, differences = 0;
  for (uint32_t u = 0; u < 0x10000; ++u) {
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    std::optional<std::string> ours = EncodeOne(enc.get(), static_cast<Unichar>(u));
    auto it = theirs->find(u);
    std::optional<std::string> peerBytes;
    if (it != theirs->end()) peerBytes = it->second;
    // Two empty optionals are equal, so a character both sides refuse counts as agreement.
    if (ours == peerBytes) continue;
    ++differences;
    // Listed differences do not raise `failures`, because the left side is tested first. Only the
    // first ten unlisted ones are printed, enough to fail the test without flooding the log.
    if (!allowed.Allows(u, ours) && ++failures <= 10)
      ADD_FAILURE() << "U+" << std::hex << u << ": kelvo " << Hex(ours) << ", " << peer << " " << Hex(peerBytes)
                    << " (not listed in " << list.path << ")";
  }
  EXPECT_GT(differences, 0);  // the listed deviations are real
}

// Test names may hold only letters, digits and underscores, so "icu ibm-943_P130-1999" for
// Shift_JIS becomes "Shift_JIS_icu_ibm_943_P130_1999". Charset and peer together keep the six
// names distinct.
INSTANTIATE_TEST_SUITE_P(Peers, JapaneseEncoderPeer, ::testing::ValuesIn(kPeerCases), [](const auto& info) {
  std::string s = std::string(info.param.charset) + "_" + info.param.peer;
  for (char& c : s)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return s;
});

}  // namespace
}  // namespace kelvo
