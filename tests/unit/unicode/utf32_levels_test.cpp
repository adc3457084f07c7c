// The UTF-32 decoders and encoders at every CPU level this machine has (set
// in the process, one after the other): long texts where pairs, lone
// surrogates and values beyond Unicode fall at every place of a block give
// at every level the text of the scalar level, in one call and in pieces of
// any size with any room down to one unit or one value; and where the text
// is valid, both byte orders round-trip.
#include <gtest/gtest.h>

#include <random>

#include "converters/unicode/utf32_decoder.h"
#include "converters/unicode/utf32_encoder.h"
#include "engine/kernels/cpu_level.h"
#include "tests/unit/support/chunking_driver.h"
#include "tests/unit/support/every_cpu_level.h"

namespace kelvo {
namespace {

using test::AtEveryCpuLevel;

using kernels::CpuLevel;
using test::Bytes;
using test::Hex;
using test::Make;

template <class F>
auto AtScalarLevel(F f) {
  const CpuLevel before = kernels::SetActiveCpuLevel(CpuLevel::kScalar);
  auto result = f();
  kernels::SetActiveCpuLevel(before);
  return result;
}

QvPtr<UnicodeDecoder> MakeDecoder(bool be) {
  return Make<UnicodeDecoder>(be ? CreateUtf32BeDecoder : CreateUtf32LeDecoder);
}
QvPtr<UnicodeEncoder> MakeEncoder(bool be) {
  return Make<UnicodeEncoder>(be ? CreateUtf32BeEncoder : CreateUtf32LeEncoder);
}

// Chat-like text: words, CJK, emoji and emoji sequences; with `faults`,
// also lone surrogates of both halves.
std::u16string ChatText(std::mt19937& rng, size_t units, bool faults) {
  static const std::u16string kPieces[] = {
      u"a",         u"word ",        u"\u00E9t\u00E9 ",   u"\u65E5\u672C\u8A9E", u"\U0001F600",
      u"\U0001F44D\U0001F3FD",       u"\U0001F469\u200D\u2764\uFE0F\u200D\U0001F468",
      u"\U00020000\U0002A6D6",       u"\U0010FFFF",       u" ",                  u"\uFFFF",
  };
  static const std::u16string kFaults[] = {u"\xD83D", u"\xDE00", u"\xD83D\xD83D", u"\xDE00\xD83D"};
  std::u16string text;
  while (text.size() < units) {
    if (faults && rng() % 8 == 0) {
      text += kFaults[rng() % std::size(kFaults)];
    } else {
      text += kPieces[rng() % std::size(kPieces)];
    }
  }
  return text;
}

// 4-byte values of every kind, surrogate values and values beyond Unicode
// among them, and a group cut short at the end.
Bytes AnyValues(std::mt19937& rng, size_t count, bool be) {
  static const uint32_t kEdges[] = {0x41, 0xD83D, 0xDE00, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF, 0x110000, 0xFFFE0000};
  Bytes b;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t v = rng() % 3 == 0 ? kEdges[rng() % std::size(kEdges)] : rng() % 2 ? rng() % 0x80 : rng() % 0x30000;
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (be ? 24 - 8 * k : 8 * k)));
  }
  for (uint32_t k = rng() % 4; k > 0; --k) b.push_back(0xD8);
  return b;
}

// Pieces and rooms that split blocks everywhere: tiny ones, and ones around
// the widths of the vector blocks.
const std::pair<size_t, int32_t> kCuts[] = {{1, 1}, {3, 1}, {5, 2}, {7, 3}, {13, 5}, {17, 9},
                                            {31, 16}, {33, 17}, {64, 33}, {101, 47}, {4096, 7}, {4096, 4096}};

TEST(Utf32Levels, DecodeGivesTheScalarTextInAnyPiecesAndRoom) {
  std::mt19937 rng(320);
  for (int round = 0; round < 6; ++round) {
    for (bool be : {false, true}) {
      const Bytes input = AnyValues(rng, 300 + rng() % 100, be);
      const auto want = AtScalarLevel([&] {
        auto dec = MakeDecoder(be);
        return test::DecodeWhole(*dec, input);
      });
      AtEveryCpuLevel([&] {
        for (auto [piece, room] : kCuts) {
          auto dec = MakeDecoder(be);
          const auto got = test::DecodeInPieces(*dec, input, piece, room);
          ASSERT_EQ(Hex(got.text), Hex(want.text))
              << (be ? "BE" : "LE") << " piece " << piece << " room " << room;
          ASSERT_EQ(got.heldAtEnd, want.heldAtEnd) << (be ? "BE" : "LE") << " piece " << piece << " room " << room;
        }
      });
    }
  }
}

TEST(Utf32Levels, EncodeGivesTheScalarBytesInAnyPiecesAndRoom) {
  std::mt19937 rng(321);
  for (int round = 0; round < 6; ++round) {
    const std::u16string text = ChatText(rng, 400, true);
    for (bool be : {false, true}) {
      const auto want = AtScalarLevel([&] {
        auto enc = MakeEncoder(be);
        return test::EncodeWhole(*enc, text);
      });
      AtEveryCpuLevel([&] {
        for (auto [piece, room] : kCuts) {
          auto enc = MakeEncoder(be);
          const auto got = test::EncodeInPieces(*enc, text, piece, room);
          ASSERT_EQ(Hex(test::ToBytes(got.bytes)), Hex(test::ToBytes(want.bytes)))
              << (be ? "BE" : "LE") << " piece " << piece << " room " << room;
        }
      });
    }
  }
}

// Any unit sequence, lone surrogates too, comes back at every level.
TEST(Utf32Levels, LongTextsRoundTrip) {
  std::mt19937 rng(322);
  for (int round = 0; round < 6; ++round) {
    const std::u16string text = ChatText(rng, 1000, round % 2 == 1);
    AtEveryCpuLevel([&] {
      for (bool be : {false, true}) {
        auto enc = MakeEncoder(be);
        auto dec = MakeDecoder(be);
        const Bytes bytes = test::ToBytes(test::EncodeWhole(*enc, text).bytes);
        ASSERT_EQ(Hex(test::DecodeWhole(*dec, bytes).text), Hex(text)) << (be ? "BE" : "LE");
      }
    });
  }
}

}  // namespace
}  // namespace kelvo
