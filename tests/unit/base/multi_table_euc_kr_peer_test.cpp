// The multi-table converters over a real double-byte mapping: EUC-KR's
// KS X 1001 part, read from ICU at start, bound to a MultiTableDecoder and a
// MultiTableEncoder (ASCII by ONE_BYTE, KS X 1001 by EUC_TWO_BYTE). Random
// texts of ASCII and KS X 1001 characters must encode as ICU encodes them and
// decode back as ICU decodes them, in any pieces and with any room.
//
// Deviations from ICU, by design of the multi-table rules, and kept out of
// the random texts: a lead byte before a byte below 0xA1 or before 0xFF, an
// unmapped GR pair, and the bytes 0x80-0xA0 and 0xFF on their own (ICU
// reports such bytes as illegal or unmapped in its own grouping; the
// decoder writes U+FFFD for one or two bytes and 0xA0 as U+00A0). The last
// test pins those rules down on a few rows.
#if defined(KELVO_HAVE_ICU)
#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "converters/base/multi_table_decoder.h"
#include "converters/base/multi_table_encoder.h"
#include "host/qv_ptr.h"
#include "tests/unit/support/chunking_driver.h"

namespace kelvo {
namespace {

// A table in the item-list layout: one format-1 item per 256-code page that
// has mappings, from its lowest to its highest code, 0xFFFD in the holes.
OwnedMappingTable TableOf(const std::map<uint16_t, uint16_t>& map) {
  std::vector<std::pair<uint16_t, uint16_t>> runs;
  for (const auto& [code, result] : map) {
    if (!runs.empty() && (runs.back().first >> 8) == (code >> 8))
      runs.back().second = code;
    else
      runs.emplace_back(code, code);
  }
  const auto n = static_cast<uint16_t>(runs.size());
  const auto cellOffset = static_cast<uint16_t>(5 + n / 4);
  std::vector<uint16_t> words = {n, 4, cellOffset, static_cast<uint16_t>(cellOffset + 3 * n)};
  words.resize(cellOffset, 0);
  for (uint16_t i = 0; i < n; ++i) words[4 + i / 4] |= static_cast<uint16_t>(1u << (4 * (i % 4)));
  std::vector<uint16_t> mapArray;
  for (const auto& [first, last] : runs) {
    words.insert(words.end(), {first, last, static_cast<uint16_t>(mapArray.size())});
    for (uint32_t c = first; c <= last; ++c) {
      auto it = map.find(static_cast<uint16_t>(c));
      mapArray.push_back(it == map.end() ? kNoMapping : it->second);
    }
  }
  words.insert(words.end(), mapArray.begin(), mapArray.end());
  return CompileMappingTable(std::move(words));
}

struct EucKr {
  OwnedMappingTable ascii = CompileMappingTable({1, 4, 5, 8, 0, 0x0000, 0x007F, 0x0000});
  OwnedMappingTable decoding, encoding;
  ShiftTable oneByte = {0, ONE_BYTE, {}};
  ShiftTable eucTwoByte = {0, EUC_TWO_BYTE, {}};
  ByteRange ranges[2] = {{0x00, 0x7F}, {0xA1, 0xFE}};
  const ShiftTable* shifts[2] = {&oneByte, &eucTwoByte};
  const MappingTable* decodingMaps[2] = {};
  const MappingTable* encodingMaps[2] = {};
  std::vector<std::pair<std::string, char16_t>> pairs;  // every mapped GR pair
  bool ok = false;

  EucKr() {
    UErrorCode err = U_ZERO_ERROR;
    UConverter* conv = ucnv_open("EUC-KR", &err);
    if (U_FAILURE(err)) return;
    ucnv_setToUCallBack(conv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    std::map<uint16_t, uint16_t> toUnicode, fromUnicode;
    for (int lead = 0xA1; lead <= 0xFE; ++lead) {
      for (int trail = 0xA1; trail <= 0xFE; ++trail) {
        const std::string bytes = {static_cast<char>(lead), static_cast<char>(trail)};
        UChar out[4];
        UErrorCode e = U_ZERO_ERROR;
        ucnv_resetToUnicode(conv);
        if (ucnv_toUChars(conv, out, 4, bytes.data(), 2, &e) != 1 || U_FAILURE(e) || out[0] == 0xFFFD) continue;
        const auto code = static_cast<uint16_t>((lead & 0x7F) << 8 | (trail & 0x7F));
        toUnicode[code] = out[0];
        if (fromUnicode.emplace(out[0], code).second) pairs.emplace_back(bytes, out[0]);
      }
    }
    ucnv_close(conv);
    decoding = TableOf(toUnicode);
    encoding = TableOf(fromUnicode);
    decodingMaps[0] = encodingMaps[0] = &ascii.table;
    decodingMaps[1] = &decoding.table;
    encodingMaps[1] = &encoding.table;
    ok = pairs.size() > 8000;  // KS X 1001 has 8224 characters
  }
};

const EucKr& Tables() {
  static const EucKr t;
  return t;
}

QvPtr<UnicodeDecoder> NewDecoder() {
  const EucKr& t = Tables();
  return QvPtr<UnicodeDecoder>(new MultiTableDecoder(2, t.ranges, t.shifts, t.decodingMaps, 1));
}
QvPtr<UnicodeEncoder> NewEncoder() {
  const EucKr& t = Tables();
  return QvPtr<UnicodeEncoder>(new MultiTableEncoder(2, t.shifts, t.encodingMaps, 2));
}

std::string IcuEncode(const std::u16string& text) {
  UErrorCode err = U_ZERO_ERROR;
  UConverter* conv = ucnv_open("EUC-KR", &err);
  std::string out(text.size() * 4 + 16, '\0');
  const int32_t n = ucnv_fromUChars(conv, out.data(), static_cast<int32_t>(out.size()), text.data(),
                                    static_cast<int32_t>(text.size()), &err);
  ucnv_close(conv);
  out.resize(U_SUCCESS(err) ? static_cast<size_t>(n) : 0);
  return out;
}

std::u16string IcuDecode(const std::string& bytes) {
  UErrorCode err = U_ZERO_ERROR;
  UConverter* conv = ucnv_open("EUC-KR", &err);
  std::u16string out(bytes.size() + 16, u'\0');
  const int32_t n = ucnv_toUChars(conv, out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                                  static_cast<int32_t>(bytes.size()), &err);
  ucnv_close(conv);
  out.resize(U_SUCCESS(err) ? static_cast<size_t>(n) : 0);
  return out;
}

TEST(MultiTableEucKrPeer, RandomTextsAgreeWithIcuInAnyPiecesAndRoom) {
  const EucKr& t = Tables();
  ASSERT_TRUE(t.ok) << "ICU's EUC-KR table could not be read";
  std::mt19937 rng(1987);
  for (int round = 0; round < 40; ++round) {
    std::u16string text;
    const size_t len = 1 + rng() % 12;
    for (size_t i = 0; i < len; ++i)
      text += rng() % 3 == 0 ? static_cast<char16_t>(rng() % 0x80) : t.pairs[rng() % t.pairs.size()].second;
    const std::string bytes = IcuEncode(text);
    ASSERT_FALSE(bytes.empty());
    ASSERT_EQ(IcuDecode(bytes), text);

    const test::EncodeRun encoded = test::EncodeWhole(*NewEncoder(), text);
    EXPECT_EQ(encoded.bytes, bytes) << "round " << round;
    const test::DecodeRun decoded = test::DecodeWhole(*NewDecoder(), bytes);
    EXPECT_EQ(decoded.text, text) << "round " << round;

    for (size_t piece : {size_t{1}, size_t{2}, size_t{3}}) {
      for (int32_t room = 1; room <= 4; ++room) {
        EXPECT_EQ(test::DecodeInPieces(*NewDecoder(), bytes, piece, room).text, text)
            << "round " << round << " piece " << piece << " room " << room;
        EXPECT_EQ(test::EncodeInPieces(*NewEncoder(), text, piece, room).bytes, bytes)
            << "round " << round << " piece " << piece << " room " << room;
      }
    }
  }
}

TEST(MultiTableEucKrPeer, BytesOutsideThePairsFollowTheMultiTableRules) {
  ASSERT_TRUE(Tables().ok);
  struct Case {
    std::string bytes;
    std::u16string text;
  };
  const std::vector<Case> cases = {
      {"\xB0\x41", u"\uFFFDA"},         // lead and ASCII: the ASCII byte is kept
      {"\xB0\xA0", u"\uFFFD"},          // 0xA0 is no trail: the two bytes are one U+FFFD
      {"\xA0", u"\u00A0"},              // 0xA0 alone, in no range
      {"\x80\x41", u"\uFFFDA"},         // a byte in no range
      {"\xA2\xE8\x41", u"\uFFFDA"},     // an unmapped GR pair is one U+FFFD
      {"\xB0\xA1\x0A\xB0", u"\uAC00\n"},  // the last lead is held
  };
  for (const Case& c : cases) {
    test::DecodeRun run = test::DecodeWhole(*NewDecoder(), c.bytes);
    EXPECT_EQ(run.text, c.text) << testing::PrintToString(c.bytes);
  }
}

}  // namespace
}  // namespace kelvo
#endif
