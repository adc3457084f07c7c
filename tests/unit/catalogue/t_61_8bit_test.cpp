// T.61-8bit: a diacritic byte and the following byte form one character.
// Decoding pairs, a pair cut by the end of the input, the spacing marks the
// encoder writes as diacritic + space, and agreement with glibc over every
// diacritic pair.
#include <gtest/gtest.h>

#include <string>

#include "converters/catalogue/single_byte_charsets.h"
#include "host/qv_ptr.h"
#include "host/unicode_converters.h"
#include "mapping_list_reader.h"
#include "peer_decoders.h"

namespace kelvo {
namespace {

QvPtr<UnicodeDecoder> NewDecoder() {
  UnicodeDecoder* p = nullptr;
  EXPECT_EQ(CreateT618bitDecoder(nullptr, UnicodeDecoder::IID, reinterpret_cast<void**>(&p)), STATUS_OK);
  return QvPtr<UnicodeDecoder>::Adopt(p);
}

QvPtr<UnicodeEncoder> NewEncoder() {
  UnicodeEncoder* p = nullptr;
  EXPECT_EQ(CreateT618bitEncoder(nullptr, UnicodeEncoder::IID, reinterpret_cast<void**>(&p)), STATUS_OK);
  return QvPtr<UnicodeEncoder>::Adopt(p);
}

std::u16string Decode(UnicodeDecoder* dec, const std::string& bytes, Result* status = nullptr,
                      int32_t* consumed = nullptr) {
  std::u16string out(bytes.size() + 4, u'\0');
  int32_t srcLength = static_cast<int32_t>(bytes.size()), destLength = static_cast<int32_t>(out.size());
  Result r = dec->Convert(bytes.data(), &srcLength, out.data(), &destLength);
  if (status) *status = r;
  if (consumed) *consumed = srcLength;
  out.resize(destLength);
  return out;
}

std::string Encode(UnicodeEncoder* enc, const std::u16string& text, Result* status) {
  char out[64];
  int32_t srcLength = static_cast<int32_t>(text.size()), destLength = sizeof out;
  *status = enc->Convert(text.data(), &srcLength, out, &destLength);
  return std::string(out, destLength);
}

TEST(T618bit, DecodesPairsAndSingleBytes) {
  struct Row {
    std::string bytes;
    std::u16string text;
  } rows[] = {
      {"\xC2\x61", u"\u00E1"}, {"\xC3\x41", u"\u00C2"}, {"\xC3\x20", u"\u005E"}, {"\xC1\x20", u"\u0060"},
      {"\xC4\x20", u"\u007E"}, {"\x24\xA4", u"\u0024\u0024"}, {"\xE0", u"\u2126"}, {"A\xC2" "aB", u"A\u00E1B"},
      // A diacritic with a letter it does not combine with is one unmapped pair.
      {"\xC2\x31", u"\uFFFD"},
  };
  for (const Row& row : rows) {
    QvPtr<UnicodeDecoder> dec = NewDecoder();
    EXPECT_EQ(Decode(dec.get(), row.bytes), row.text) << row.bytes;
  }
}

TEST(T618bit, PairCutByTheEndOfInputIsHeldForTheNextCall) {
  QvPtr<UnicodeDecoder> dec = NewDecoder();
  Result status;
  int32_t consumed = 0;
  EXPECT_EQ(Decode(dec.get(), "x\xC2", &status, &consumed), u"x");
  EXPECT_EQ(status, STATUS_MORE_INPUT);
  EXPECT_EQ(consumed, 2);  // the held byte counts as consumed
  EXPECT_EQ(Decode(dec.get(), "a"), u"\u00E1");
  // Reset drops the held diacritic.
  EXPECT_EQ(Decode(dec.get(), "\xC2"), u"");
  dec->Reset();
  EXPECT_EQ(Decode(dec.get(), "a"), u"a");
}

// The thirteen spacing marks are written as diacritic + space and read back.
TEST(T618bit, SpacingMarksAreWrittenAsDiacriticAndSpace) {
  const std::u16string marks = u"\u005E\u0060\u007E\u00A8\u00AF\u00B4\u00B8\u02C7\u02D8\u02D9\u02DA\u02DB\u02DD";
  QvPtr<UnicodeEncoder> enc = NewEncoder();
  QvPtr<UnicodeDecoder> dec = NewDecoder();
  for (char16_t mark : marks) {
    Result status;
    std::string bytes = Encode(enc.get(), std::u16string(1, mark), &status);
    ASSERT_EQ(status, STATUS_OK) << std::hex << static_cast<uint32_t>(mark);
    ASSERT_EQ(bytes.size(), 2u);
    EXPECT_GE(static_cast<uint8_t>(bytes[0]), 0xC1);
    EXPECT_LE(static_cast<uint8_t>(bytes[0]), 0xCF);
    EXPECT_EQ(bytes[1], ' ');
    EXPECT_EQ(Decode(dec.get(), bytes), std::u16string(1, mark));
  }
  Result status;
  EXPECT_EQ(Encode(enc.get(), u"\u005E", &status), "\xC3\x20");
  EXPECT_EQ(Encode(enc.get(), u"\u00E1$", &status), "\xC2\x61\xA4");
  EXPECT_EQ(status, STATUS_OK);
}

// glibc agrees on every pair of a diacritic byte and a byte 0x20-0x7F, except
// for the three spacing marks kelvo's list adds.
TEST(T618bit, PairsAgreeWithGlibc) {
  testing::MappingList list = testing::ReadMappingList("t_61_8bit");
  ASSERT_TRUE(list.ok);
  if (testing::IconvDecodeOne("T.61-8BIT", "A") != 'A') GTEST_SKIP() << "iconv has no T.61-8BIT here";
  QvPtr<UnicodeDecoder> dec = NewDecoder();
  for (int lead = 0xC1; lead <= 0xCF; ++lead) {
    for (int trail = 0x20; trail <= 0x7F; ++trail) {
      std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      dec->Reset();
      std::u16string ours = Decode(dec.get(), pair);
      uint32_t theirs = testing::IconvDecodeOne("T.61-8BIT", pair);
      ASSERT_EQ(ours.size(), 1u);
      if (theirs == testing::kPeerUndefined) theirs = 0xFFFD;
      if (ours[0] != theirs) {
        EXPECT_TRUE(list.allowedPeerDifferences.count(lead << 8 | trail))
            << std::hex << lead << " " << trail << ": glibc U+" << theirs << ", kelvo U+" << static_cast<uint32_t>(ours[0]);
      }
    }
  }
}

}  // namespace
}  // namespace kelvo
