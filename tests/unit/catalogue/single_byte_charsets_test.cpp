// Every single-byte charset against its mapping list, its peer and its
// telling rows: all 256 bytes decoded, every BMP code point encoded (or
// refused), the representable set equal to what the encoder writes, and
// round trips wherever the list says the directions are inverse.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "converters/catalogue/single_byte_charsets.h"
#include "host/qv_module.h"
#include "host/qv_ptr.h"
#include "host/unicode_converters.h"
#include "mapping_list_reader.h"
#include "peer_decoders.h"

namespace kelvo {
namespace {

using testing::ReadMappingList;

struct Charset {
  const char* name;
  const char* decodingList;  // tables/source/<list>.txt of the decoder (null: encoder only)
  const char* encodingList;
  qvConstructorProc decoder;
  qvConstructorProc encoder;
};

// Every table-driven converter the catalogue declares (the generated
// table_charsets.inc), paired by charset: the test walks the declaration, and
// each charset's tables are checked against the list they are generated
// from and against its peer.
std::vector<Charset> DeclaredCharsets() {
  std::vector<Charset> charsets;
  for (const TableConverter& t : kTableConverters) {
    auto it = std::find_if(charsets.begin(), charsets.end(),
                           [&](const Charset& c) { return std::string(c.name) == t.charset; });
    if (it == charsets.end()) it = charsets.insert(charsets.end(), Charset{t.charset, nullptr, nullptr, nullptr, nullptr});
    if (t.isEncoder) {
      it->encodingList = t.list;
      it->encoder = t.constructor;
    } else {
      it->decodingList = t.list;
      it->decoder = t.constructor;
    }
  }
  return charsets;
}
const std::vector<Charset> kCharsets = DeclaredCharsets();

QvPtr<UnicodeDecoder> NewDecoder(qvConstructorProc ctor) {
  UnicodeDecoder* p = nullptr;
  EXPECT_EQ(ctor(nullptr, UnicodeDecoder::IID, reinterpret_cast<void**>(&p)), STATUS_OK);
  return QvPtr<UnicodeDecoder>::Adopt(p);
}

QvPtr<UnicodeEncoder> NewEncoder(qvConstructorProc ctor) {
  UnicodeEncoder* p = nullptr;
  EXPECT_EQ(ctor(nullptr, UnicodeEncoder::IID, reinterpret_cast<void**>(&p)), STATUS_OK);
  return QvPtr<UnicodeEncoder>::Adopt(p);
}

// T.61-8bit reads 0xC0-0xCF as the first byte of a pair; its own tests cover them.
bool IsPairLead(const Charset& c, int b) { return std::string(c.name) == "T.61-8bit" && b >= 0xC0 && b <= 0xCF; }

// The decoder's output for each byte given alone (0xFFFF for none).
std::vector<uint32_t> DecodeEachByte(const Charset& c) {
  std::vector<uint32_t> out(256, 0xFFFF);
  QvPtr<UnicodeDecoder> dec = NewDecoder(c.decoder);
  for (int b = 0; b < 256; ++b) {
    dec->Reset();
    char in = static_cast<char>(b);
    Unichar u[4];
    int32_t srcLength = 1, destLength = 4;
    Result r = dec->Convert(&in, &srcLength, u, &destLength);
    if (IsPairLead(c, b)) continue;
    EXPECT_EQ(r, STATUS_OK) << "byte " << b;
    EXPECT_EQ(srcLength, 1);
    if (destLength == 1) out[b] = u[0];
    else ADD_FAILURE() << "byte 0x" << std::hex << b << " gave " << std::dec << destLength << " units";
  }
  return out;
}

// Bytes the encoder writes for one character; empty when it reports no mapping.
std::string EncodeOne(UnicodeEncoder* enc, Unichar c, Result* status) {
  char buf[8];
  int32_t srcLength = 1, destLength = sizeof buf;
  *status = enc->Convert(&c, &srcLength, buf, &destLength);
  return std::string(buf, destLength);
}

std::string CodeBytes(uint32_t code) {
  std::string s;
  if (code > 0xFF) s += static_cast<char>(code >> 8);
  s += static_cast<char>(code & 0xFF);
  return s;
}

uint32_t ExpectedDecoding(const testing::MappingList& list, uint32_t b) {
  auto it = list.decoding.find(b);
  if (it != list.decoding.end()) return it->second;
  return b < 0x20 ? b : 0xFFFD;  // unmapped control bytes decode to themselves
}

class SingleByteCharset : public ::testing::TestWithParam<Charset> {};

TEST_P(SingleByteCharset, DecodesEveryByteAsItsList) {
  const Charset& c = GetParam();
  if (!c.decoder) GTEST_SKIP() << "encoder only";
  testing::MappingList list = ReadMappingList(c.decodingList);
  ASSERT_TRUE(list.ok) << list.path;
  std::vector<uint32_t> got = DecodeEachByte(c);
  for (int b = 0; b < 256; ++b) {
    if (IsPairLead(c, b)) continue;
    EXPECT_EQ(got[b], ExpectedDecoding(list, b)) << "byte 0x" << std::hex << b;
  }
}

// Every BMP code point: the encoder writes exactly the list's bytes or
// reports no mapping, and the representable set says the same.
TEST_P(SingleByteCharset, EncodesEveryCodePointAsItsListAndRepresentableSetAgrees) {
  const Charset& c = GetParam();
  testing::MappingList list = ReadMappingList(c.encodingList);
  ASSERT_TRUE(list.ok) << list.path;
  QvPtr<UnicodeEncoder> enc = NewEncoder(c.encoder);
  QvPtr<CharRepresentable> rep = QvQuery<CharRepresentable>(enc.get());
  ASSERT_TRUE(rep);
  std::vector<uint32_t> set(kRepresentableSetWords, 0);
  ASSERT_EQ(rep->FillRepresentable(set.data()), STATUS_OK);
  int failures = 0;
  for (uint32_t u = 0; u < 0x10000 && failures < 10; ++u) {
    Result status;
    std::string bytes = EncodeOne(enc.get(), static_cast<Unichar>(u), &status);
    auto it = list.encoding.find(static_cast<uint16_t>(u));
    const bool representable = (set[u >> 5] >> (u & 31)) & 1;
    bool ok;
    if (it != list.encoding.end())
      ok = status == STATUS_OK && bytes == CodeBytes(it->second) && representable;
    else
      ok = status == STATUS_ENC_NO_MAPPING && bytes.empty() && !representable;
    if (!ok) {
      ++failures;
      ADD_FAILURE() << "U+" << std::hex << u << ": status 0x" << status << ", " << bytes.size()
                    << " bytes, representable " << representable;
    }
    if (status != STATUS_OK) enc->Reset();
  }
}

// Long text in one call (where the encoder may take ASCII blocks at once)
// gives exactly the bytes of the list, whatever the room, and stops at the
// first character the charset lacks with that character consumed.
TEST_P(SingleByteCharset, LongMixedTextEncodesAsItsListInAnyRoom) {
  const Charset& c = GetParam();
  testing::MappingList list = ReadMappingList(c.encodingList);
  ASSERT_TRUE(list.ok);
  std::vector<Unichar> others;  // characters the charset writes, outside ASCII
  for (const auto& [u, code] : list.encoding)
    if (u >= 0x80 && code <= 0xFF) others.push_back(u);
  // ASCII runs of every length 0..19 (DEL included), each followed by a few
  // other characters of the charset, then one it lacks and more text.
  std::u16string text;
  uint32_t seed = 7;
  for (int run = 0; text.size() < 600; run = (run + 7) % 20) {
    for (int k = 0; k < run; ++k) text += static_cast<char16_t>(0x20 + (seed = seed * 1103515245 + 12345) % 0x60);
    for (int k = 0; k < 3 && !others.empty(); ++k) text += others[(seed = seed * 1103515245 + 12345) % others.size()];
  }
  std::u16string kept;  // without the characters a charset lacks (ASCII in x-zapf-dingbats ...)
  std::string expected;
  for (char16_t u : text) {
    auto it = list.encoding.find(u);
    if (it == list.encoding.end()) continue;
    kept += u;
    expected += CodeBytes(it->second);
  }
  // The character that stops the text sits inside a block of ASCII: DEL
  // where the charset lacks it (the ISO-8859 parts, KOI8), else U+FFFF.
  const char16_t stopper = list.encoding.count(0x7F) ? u'\uFFFF' : u'\x7F';
  std::u16string before = u"abcd", after = u"efghijklmnopqrstuvwxyz";
  for (char16_t u : before) {
    if (!list.encoding.count(u)) continue;
    kept += u;
    expected += CodeBytes(list.encoding.at(u));
  }
  const size_t unmappable = kept.size();
  text = kept + stopper + after;
  for (int32_t room : {1, 3, 7, 8, 9, 31, 64, 100000}) {
    SCOPED_TRACE(room);
    QvPtr<UnicodeEncoder> enc = NewEncoder(c.encoder);
    std::string out;
    size_t pos = 0;
    Result r = STATUS_OK;
    while (pos < text.size()) {
      std::string buf(room, '\0');
      int32_t srcLength = static_cast<int32_t>(text.size() - pos), destLength = room;
      r = enc->Convert(text.data() + pos, &srcLength, buf.data(), &destLength);
      out.append(buf.data(), destLength);
      pos += srcLength;
      if (r == STATUS_ENC_NO_MAPPING) break;
      ASSERT_TRUE(r == STATUS_OK || r == STATUS_ENC_MORE_OUTPUT) << r;
      ASSERT_TRUE(srcLength > 0 || destLength > 0);
    }
    EXPECT_EQ(r, STATUS_ENC_NO_MAPPING);
    EXPECT_EQ(pos, unmappable + 1);
    EXPECT_EQ(out, expected);
  }
}

// Where a cell maps both ways, decoding what was encoded (and encoding what
// was decoded) gives the start back.
TEST_P(SingleByteCharset, RoundTripsWhereTheDirectionsAreInverse) {
  const Charset& c = GetParam();
  if (!c.decoder) GTEST_SKIP() << "encoder only";
  testing::MappingList list = ReadMappingList(c.decodingList);
  ASSERT_TRUE(list.ok);
  if (std::string(c.decodingList) != c.encodingList) GTEST_SKIP() << "the two directions come from different lists";
  QvPtr<UnicodeDecoder> dec = NewDecoder(c.decoder);
  QvPtr<UnicodeEncoder> enc = NewEncoder(c.encoder);
  for (const auto& [code, u] : list.decoding) {
    if (list.decodeOnly.count(code)) continue;
    Result status;
    std::string bytes = EncodeOne(enc.get(), u, &status);
    ASSERT_EQ(status, STATUS_OK) << "U+" << std::hex << u;
    Unichar back[4];
    int32_t srcLength = static_cast<int32_t>(bytes.size()), destLength = 4;
    dec->Reset();
    ASSERT_EQ(dec->Convert(bytes.data(), &srcLength, back, &destLength), STATUS_OK);
    ASSERT_EQ(destLength, 1);
    EXPECT_EQ(back[0], u) << "code 0x" << std::hex << code;
    EXPECT_EQ(bytes, CodeBytes(code));
  }
}

// The peer (glibc iconv or ICU) decodes every byte as we do, except for the
// cells the list header names as adjusted, authored or known to differ.
TEST_P(SingleByteCharset, AgreesWithPeerExceptListedAdjustments) {
  const Charset& c = GetParam();
  if (!c.decoder) GTEST_SKIP() << "encoder only";
  testing::MappingList list = ReadMappingList(c.decodingList);
  ASSERT_TRUE(list.ok);
  if (list.peer.rfind("list", 0) == 0)
    GTEST_SKIP() << "no C or C++ peer has this charset; DecodesEveryByteAsItsList compares with the list";
  auto peer = testing::PeerDecodeEachByte(list.peer);
  if (!peer) GTEST_SKIP() << "peer " << list.peer << " not available here";
  std::vector<uint32_t> got = DecodeEachByte(c);
  for (int b = 0; b < 256; ++b) {
    if (IsPairLead(c, b)) continue;
    uint32_t theirs = (*peer)[b] == testing::kPeerUndefined ? (b < 0x20 ? b : 0xFFFD) : (*peer)[b];
    if (got[b] != theirs) {
      EXPECT_TRUE(list.allowedPeerDifferences.count(b))
          << list.peer << " decodes 0x" << std::hex << b << " as U+" << theirs << ", kelvo as U+" << got[b]
          << "; not listed in " << list.path;
    }
  }
}

std::string ParamName(const ::testing::TestParamInfo<Charset>& info) {
  std::string s;
  for (const char* p = info.param.name; *p; ++p) s += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return s;
}

INSTANTIATE_TEST_SUITE_P(All, SingleByteCharset, ::testing::ValuesIn(kCharsets), ParamName);

}  // namespace
}  // namespace kelvo
