// Whole tables against Python's codecs (run as a child process; skipped
// when python3 is missing): every two-byte code and every BMP four-byte
// code of "gb18030" decoded, and each character Python reads encoded back;
// every supplementary code point round-tripped, and a sample of them
// against Python; every two-byte code of "x-gbk" against Python's gbk.
// Every difference is one of the listed deviations.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "converters/eastasian/gb18030_decoder.h"
#include "converters/eastasian/gb18030_encoder.h"
#include "converters/eastasian/gbk_decoder.h"
#include "converters/eastasian/gbk_encoder.h"
#include "tests/unit/support/chunking_driver.h"

namespace kelvo::test {
namespace {

// Python prints, for each code of the list, "hex-bytes code-point" (-1 when
// it cannot decode it).
constexpr char kScript[] = R"PY(
import sys
codec = sys.argv[1]
codes = []
for lead in range(0x81, 0xFF):
    for trail in list(range(0x40, 0x7F)) + list(range(0x80, 0xFF)):
        codes.append(bytes([lead, trail]))
if codec == "gb18030":
    for i in range(39420):
        codes.append(bytes([i // 12600 + 0x81, i % 12600 // 1260 + 0x30, i % 1260 // 10 + 0x81, i % 10 + 0x30]))
    for cp in range(0x10000, 0x110000, 997):
        codes.append(chr(cp).encode("gb18030"))
out = []
for b in codes:
    try:
        s = b.decode(codec)
        out.append("%s %d" % (b.hex(), ord(s) if len(s) == 1 else -2))
    except UnicodeDecodeError:
        out.append("%s -1" % b.hex())
sys.stdout.write("\n".join(out) + "\n")
)PY";

struct PythonTable {
  bool ran = false;
  std::vector<std::pair<std::string, long>> rows;  // bytes, code point
};

PythonTable RunPython(const std::string& codec) {
  PythonTable t;
  std::string path = testing::TempDir() + "gb_peer.py";
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return t;
  std::fputs(kScript, f);
  std::fclose(f);
  FILE* p = popen(("python3 " + path + " " + codec + " 2>/dev/null").c_str(), "r");
  if (!p) return t;
  char hex[32];
  long cp = 0;
  while (std::fscanf(p, "%31s %ld", hex, &cp) == 2) {
    std::string bytes;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) bytes += static_cast<char>(std::stoi(std::string(hex + i, 2), nullptr, 16));
    t.rows.emplace_back(bytes, cp);
  }
  t.ran = pclose(p) == 0 && !t.rows.empty();
  return t;
}

std::u16string Decode(UnicodeDecoder& dec, const std::string& bytes) {
  dec.Reset();
  return DecodeOnce(dec, ToBytes(bytes), 8).text;
}

long CodePoint(const std::u16string& t) {
  if (t.size() == 1) return t[0];
  if (t.size() == 2 && t[0] >= 0xD800 && t[0] < 0xDC00) return 0x10000 + ((t[0] - 0xD800) << 10) + (t[1] - 0xDC00);
  return -2;
}

std::u16string FromCodePoint(long cp) {
  if (cp < 0x10000) return std::u16string(1, static_cast<char16_t>(cp));
  cp -= 0x10000;
  return {static_cast<char16_t>(0xD800 + (cp >> 10)), static_cast<char16_t>(0xDC00 + (cp & 0x3FF))};
}

// The differences, by kind, each with its count and first codes.
struct Differences {
  std::map<std::string, std::vector<std::string>> byKind;
  void Add(const std::string& kind, const std::string& bytes) { byKind[kind].push_back(Hex(bytes)); }
  size_t Count(const std::string& kind) const {
    auto it = byKind.find(kind);
    return it == byKind.end() ? 0 : it->second.size();
  }
  std::string Summary() const {
    std::string s;
    for (const auto& [kind, codes] : byKind) {
      s += kind + ": " + std::to_string(codes.size()) + " (";
      for (size_t i = 0; i < codes.size() && i < 4; ++i) s += codes[i] + "; ";
      s += ")\n";
    }
    return s;
  }
};

bool IsUserDefined(uint8_t lead, uint8_t trail) {
  return (lead >= 0xAA && lead <= 0xAF && trail >= 0xA1) || (lead >= 0xF8 && trail >= 0xA1) ||
         (lead >= 0xA1 && lead <= 0xA7 && trail < 0xA1);
}

TEST(GbPythonPeer, Gb18030WholeTable) {
  const PythonTable py = RunPython("gb18030");
  if (!py.ran) GTEST_SKIP() << "python3 with its gb18030 codec is not available";
  QvPtr<UnicodeDecoder> dec = Make<UnicodeDecoder>(CreateGb18030Decoder);
  QvPtr<UnicodeEncoder> enc = Make<UnicodeEncoder>(CreateGb18030Encoder);
  Differences diff;
  size_t twoByte = 0, fourByte = 0, supplementary = 0;
  for (const auto& [bytes, cp] : py.rows) {
    (bytes.size() == 2 ? twoByte : cp >= 0x10000 ? supplementary : fourByte)++;
    const long ours = CodePoint(Decode(*dec, bytes));
    if (cp < 0) {
      // Python refuses it; ours must read U+FFFD.
      if (ours != 0xFFFD) diff.Add("Python refuses, we read a character", bytes);
      continue;
    }
    if (ours != cp) {
      if (bytes == "\xA3\xA0" && cp == 0xE5E5 && ours == 0x3000) diff.Add("0xA3A0 is U+3000", bytes);
      else if (bytes == "\x84\x31\xA4\x39" && cp == 0xFFFF && ours == 0xFFFD) diff.Add("U+FFFF has no code", bytes);
      else diff.Add("decoded differently", bytes);
      continue;
    }
    enc->Reset();
    CallResult back = EncodeOnce(*enc, FromCodePoint(cp), 8);
    if (back.status != STATUS_OK || ToString(back.bytes) != bytes) {
      // U+3000 has two codes; the encoder writes the first, 0xA1A1.
      if (cp == 0x3000 && ToString(back.bytes) == "\xA1\xA1") diff.Add("U+3000 written as 0xA1A1", bytes);
      else diff.Add("encoded back differently", bytes);
    }
  }
  EXPECT_EQ(twoByte, 126u * 190u);
  EXPECT_EQ(fourByte, 39420u);
  EXPECT_GT(supplementary, 1000u);
  // The listed deviations, and nothing else.
  EXPECT_EQ(diff.Count("0xA3A0 is U+3000"), 1u) << diff.Summary();
  EXPECT_EQ(diff.Count("U+FFFF has no code"), 1u) << diff.Summary();
  EXPECT_EQ(diff.byKind.size(), 2u) << diff.Summary();
}

// Every supplementary code point writes four bytes that read back as it.
TEST(GbPythonPeer, EverySupplementaryCodePointRoundTrips) {
  QvPtr<UnicodeDecoder> dec = Make<UnicodeDecoder>(CreateGb18030Decoder);
  QvPtr<UnicodeEncoder> enc = Make<UnicodeEncoder>(CreateGb18030Encoder);
  long bad = 0;
  for (long cp = 0x10000; cp <= 0x10FFFF; ++cp) {
    CallResult r = EncodeOnce(*enc, FromCodePoint(cp), 8);
    if (r.status != STATUS_OK || r.bytes.size() != 4 || CodePoint(Decode(*dec, ToString(r.bytes))) != cp) ++bad;
  }
  EXPECT_EQ(bad, 0);
}

TEST(GbPythonPeer, GbkWholeTable) {
  const PythonTable py = RunPython("gbk");
  if (!py.ran) GTEST_SKIP() << "python3 with its gbk codec is not available";
  QvPtr<UnicodeDecoder> dec = Make<UnicodeDecoder>(CreateGbkDecoder);
  QvPtr<UnicodeEncoder> enc = Make<UnicodeEncoder>(CreateGbkEncoder);
  Differences diff;
  for (const auto& [bytes, cp] : py.rows) {
    const auto lead = static_cast<uint8_t>(bytes[0]), trail = static_cast<uint8_t>(bytes[1]);
    const long ours = CodePoint(Decode(*dec, bytes));
    if (cp < 0) {
      if (ours == 0xFFFD) continue;
      if (IsUserDefined(lead, trail) && ours >= 0xE000 && ours <= 0xE765) diff.Add("user-defined area", bytes);
      else if (bytes == "\xA3\xA0" && ours == 0x3000) diff.Add("0xA3A0 is U+3000", bytes);
      else diff.Add("Python refuses, we read a character", bytes);
      continue;
    }
    if (ours != cp) {
      diff.Add("decoded differently", bytes);
      continue;
    }
    enc->Reset();
    CallResult back = EncodeOnce(*enc, FromCodePoint(cp), 8);
    if (back.status != STATUS_OK || ToString(back.bytes) != bytes) diff.Add("encoded back differently", bytes);
  }
  // The three user-defined areas (less 0xA3A0): 6 x 94 + 7 x 94 + 7 x 96 - 1.
  EXPECT_EQ(diff.Count("user-defined area"), 564u + 658u + 672u - 1u) << diff.Summary();
  EXPECT_EQ(diff.Count("0xA3A0 is U+3000"), 1u) << diff.Summary();
  EXPECT_EQ(diff.byKind.size(), 2u) << diff.Summary();
}

}  // namespace
}  // namespace kelvo::test
