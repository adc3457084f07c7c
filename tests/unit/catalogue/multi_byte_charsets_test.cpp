// Every multi-byte table-driven converter (tables/source/charsets.txt)
// against the lists its pairs name: every listed code decodes to its
// character through the registered constructor, every other two-byte
// sequence decodes to nothing, and every BMP code point encodes to the bytes
// of the first pair whose list has it (or is refused), with the
// representable set saying the same. The expectations come from the lists
// alone, read through the real scanners and generators: they do not depend
// on the generated tables or on the decode and encode loops under test.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "converters/catalogue/multi_byte_charsets.h"
#include "host/qv_ptr.h"
#include "host/unicode_converters.h"
#include "list_tables.h"

namespace kelvo {
namespace {

using testing::ListTables;

std::vector<const MultiByteConverter*> Converters(bool encoders) {
  std::vector<const MultiByteConverter*> out;
  for (size_t i = 0; i < kMultiByteConverterCount; ++i)
    if (kMultiByteConverters[i].isEncoder == encoders) out.push_back(&kMultiByteConverters[i]);
  return out;
}

std::vector<ListTables> PairLists(const MultiByteConverter& c) {
  std::vector<ListTables> lists;
  for (int32_t i = 0; i < c.pairCount; ++i) {
    lists.push_back(testing::ReadListTables(c.lists[i]));
    EXPECT_TRUE(lists.back().ok) << c.lists[i] << ": " << lists.back().error;
  }
  return lists;
}

const uint8_t* U8(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

std::string Generate(const ShiftTable* shift, uint16_t code) {
  uint8_t out[16];
  int32_t written = 0;
  if (!GenerateSequence(shift, nullptr, code, out, sizeof out, &written)) return {};
  return std::string(reinterpret_cast<char*>(out), written);
}

struct Reading {
  bool mapped = false;
  uint16_t unicode = 0;
  int32_t consumed = 0;
};

// What the lists say the first sequence of `bytes` is: the first pair whose
// range holds the first byte, whose scanner reads the sequence and whose
// list maps the code.
Reading ModelDecode(const MultiByteConverter& c, const std::vector<ListTables>& lists, const std::string& bytes) {
  const uint8_t b0 = static_cast<uint8_t>(bytes[0]);
  for (int32_t i = 0; i < c.pairCount; ++i) {
    if (b0 < c.byteRanges[i][0] || b0 > c.byteRanges[i][1]) continue;
    uint16_t code = 0;
    int32_t consumed = 0;
    if (!ScanSequence(c.shiftTables[i], nullptr, U8(bytes), &code, static_cast<int32_t>(bytes.size()), &consumed))
      continue;
    auto it = lists[i].decoding.find(code);
    if (it != lists[i].decoding.end()) return {true, it->second, consumed};
  }
  return {};
}

template <typename T>
QvPtr<T> Make(qvConstructorProc ctor) {
  T* p = nullptr;
  EXPECT_EQ(ctor(nullptr, T::IID, reinterpret_cast<void**>(&p)), STATUS_OK);
  return QvPtr<T>::Adopt(p);
}

std::u16string DecodeAll(UnicodeDecoder* dec, const std::string& bytes) {
  dec->Reset();
  Unichar out[32];
  int32_t srcLength = static_cast<int32_t>(bytes.size()), destLength = 32;
  dec->Convert(bytes.data(), &srcLength, out, &destLength);
  return std::u16string(reinterpret_cast<char16_t*>(out), destLength);
}

std::string Name(const ::testing::TestParamInfo<const MultiByteConverter*>& info) {
  std::string s;
  for (const char* p = info.param->charset; *p; ++p) s += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return s;
}

class MultiByteDecoder : public ::testing::TestWithParam<const MultiByteConverter*> {};
class MultiByteEncoder : public ::testing::TestWithParam<const MultiByteConverter*> {};

// Each pair's listed codes, written by its class, decode to what the lists
// say: the pair's own character unless an earlier pair maps the sequence.
TEST_P(MultiByteDecoder, DecodesEveryListedCodeAsItsLists) {
  const MultiByteConverter& c = *GetParam();
  std::vector<ListTables> lists = PairLists(c);
  QvPtr<UnicodeDecoder> dec = Make<UnicodeDecoder>(c.constructor);
  for (int32_t i = 0; i < c.pairCount; ++i) {
    SCOPED_TRACE(std::string("pair ") + std::to_string(i) + " " + c.lists[i]);
    int reached = 0, failures = 0;
    for (const auto& [code, unicode] : lists[i].decoding) {
      const std::string bytes = Generate(c.shiftTables[i], code);
      if (bytes.empty()) continue;
      const uint8_t b0 = static_cast<uint8_t>(bytes[0]);
      if (b0 < c.byteRanges[i][0] || b0 > c.byteRanges[i][1]) continue;  // another range's code
      Reading want = ModelDecode(c, lists, bytes);
      ASSERT_TRUE(want.mapped) << "code 0x" << std::hex << code;
      if (want.consumed != static_cast<int32_t>(bytes.size())) continue;  // an earlier, shorter sequence
      if (want.unicode == unicode) ++reached;
      std::u16string got = DecodeAll(dec.get(), bytes);
      if ((got.size() != 1 || got[0] != want.unicode) && ++failures <= 5)
        ADD_FAILURE() << "code 0x" << std::hex << code << ": " << got.size() << " units, first U+"
                      << (got.empty() ? 0u : static_cast<unsigned>(got[0])) << ", lists say U+" << want.unicode;
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(reached, 0) << "no code of this pair decodes through it";
  }
}

// Every one- and two-byte input: a sequence the lists map decodes to its
// character, any other begins with U+FFFD (or the byte itself, for bytes
// below 0x20 and 0xA0). Two spaces follow the pair, so that a class reading
// four bytes (EUC-TW's planes) sees a whole sequence rather than a prefix
// the decoder holds for more input.
TEST_P(MultiByteDecoder, SequencesNoListMapsDecodeToNothing) {
  const MultiByteConverter& c = *GetParam();
  std::vector<ListTables> lists = PairLists(c);
  QvPtr<UnicodeDecoder> dec = Make<UnicodeDecoder>(c.constructor);
  int failures = 0;
  for (uint32_t w = 0; w < 0x10000 && failures < 10; ++w) {
    const std::string bytes{static_cast<char>(w >> 8), static_cast<char>(w & 0xFF), ' ', ' '};
    Reading want = ModelDecode(c, lists, bytes);
    const uint8_t b0 = static_cast<uint8_t>(bytes[0]);
    const char16_t expected = want.mapped ? want.unicode : (b0 < 0x20 || b0 == 0xA0) ? b0 : 0xFFFD;
    std::u16string got = DecodeAll(dec.get(), bytes);
    if (got.empty() || got[0] != expected) {
      ++failures;
      ADD_FAILURE() << "bytes 0x" << std::hex << w << ": first unit U+"
                    << (got.empty() ? 0u : static_cast<unsigned>(got[0])) << ", lists say U+"
                    << static_cast<unsigned>(expected);
    }
  }
}

// Every BMP code point: the first pair whose list has it writes its bytes
// (through the pair's class); a character no list has is refused, and the
// representable set is the union of the lists (without ASCII for the
// no-ASCII encoder).
TEST_P(MultiByteEncoder, EncodesEveryCodePointAsItsListsAndRepresentableSetAgrees) {
  const MultiByteConverter& c = *GetParam();
  std::vector<ListTables> lists = PairLists(c);
  QvPtr<UnicodeEncoder> enc = Make<UnicodeEncoder>(c.constructor);
  QvPtr<CharRepresentable> rep = QvQuery<CharRepresentable>(enc.get());
  ASSERT_TRUE(rep);
  std::vector<uint32_t> set(kRepresentableSetWords, 0);
  ASSERT_EQ(rep->FillRepresentable(set.data()), STATUS_OK);
  const bool noAscii = std::string(c.routine) == "no-ascii-table";
  int failures = 0, encoded = 0;
  for (uint32_t u = 0; u < 0x10000 && failures < 10; ++u) {
    std::string want;
    bool listed = false;
    for (int32_t i = 0; i < c.pairCount && !listed; ++i) {
      auto it = lists[i].encoding.find(static_cast<uint16_t>(u));
      if (it == lists[i].encoding.end()) continue;
      listed = true;
      want = Generate(c.shiftTables[i], it->second);
      ASSERT_FALSE(want.empty()) << "U+" << std::hex << u << ": its pair cannot write 0x" << it->second;
    }
    Unichar ch = static_cast<Unichar>(u);
    char buf[16];
    int32_t srcLength = 1, destLength = sizeof buf;
    Result status = enc->Convert(&ch, &srcLength, buf, &destLength);
    const std::string got(buf, destLength);
    const bool representable = (set[u >> 5] >> (u & 31)) & 1;
    const bool ok = listed ? status == STATUS_OK && got == want && representable == !(noAscii && u < 0x80)
                           : status == STATUS_ENC_NO_MAPPING && got.empty() && !representable;
    if (listed) ++encoded;
    if (!ok && ++failures <= 10)
      ADD_FAILURE() << "U+" << std::hex << u << ": status 0x" << status << ", " << got.size() << " bytes"
                    << (got == want ? " (as listed)" : " (not as listed)") << ", representable " << representable;
    if (status != STATUS_OK) enc->Reset();
  }
  EXPECT_EQ(failures, 0);
  EXPECT_GT(encoded, 0);
}

INSTANTIATE_TEST_SUITE_P(Declared, MultiByteDecoder, ::testing::ValuesIn(Converters(false)), Name);
INSTANTIATE_TEST_SUITE_P(Declared, MultiByteEncoder, ::testing::ValuesIn(Converters(true)), Name);

}  // namespace
}  // namespace kelvo
