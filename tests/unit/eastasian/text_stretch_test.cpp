// The 16-byte blocks of converters/eastasian/text_stretch.h: each scalar form
// agrees with a plain model of its contract, and the SSE2 form (where the
// build has it) with the scalar one, for every byte value at every place of
// a block and for random blocks with several stops.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "converters/eastasian/text_stretch.h"

namespace kelvo::test {
namespace {

using stretch::GraphicBlock;

struct Text {
  int32_t length;
  std::vector<Unichar> units;  // the 16 written, then a guard
};

bool IsTextStop(uint8_t b) { return b == 0x1B || b >= 0x80; }
bool IsGraphic(uint8_t b) { return b >= 0x21 && b <= 0x7E; }

Text ModelText(const uint8_t* s) {
  Text t{16, std::vector<Unichar>(s, s + 16)};
  t.units.push_back(0xA5A5);
  for (int32_t i = 0; i < 16; ++i)
    if (IsTextStop(s[i])) {
      t.length = i;
      break;
    }
  return t;
}

template <class Widen>
Text RunText(Widen widen, const uint8_t* s) {
  Text t{0, std::vector<Unichar>(17, 0xA5A5)};
  t.length = widen(s, t.units.data());
  return t;
}

GraphicBlock ModelGraphic(const uint8_t* s) {
  GraphicBlock g{16, 0, 0};
  for (int32_t i = 15; i >= 0; --i) {
    if (!IsGraphic(s[i])) g.length = i;
    const uint64_t b = IsGraphic(s[i]) ? s[i] : 0x21;
    (i < 8 ? g.low : g.high) |= b << (8 * (i % 8));
  }
  return g;
}

void ExpectBlock(const uint8_t* s, const std::string& what) {
  const Text text = ModelText(s);
  const Text scalarText = RunText(stretch::scalar::WidenText16, s);
  EXPECT_EQ(scalarText.length, text.length) << what;
  EXPECT_EQ(scalarText.units, text.units) << what;
  const GraphicBlock graphic = ModelGraphic(s);
  const GraphicBlock scalarGraphic = stretch::scalar::GraphicStretch16(s);
  EXPECT_EQ(scalarGraphic.length, graphic.length) << what;
  EXPECT_EQ(scalarGraphic.low, graphic.low) << what;
  EXPECT_EQ(scalarGraphic.high, graphic.high) << what;
#if KELVO_SSE2
  const Text vectorText = RunText(stretch::sse2::WidenText16, s);
  EXPECT_EQ(vectorText.length, scalarText.length) << what;
  EXPECT_EQ(vectorText.units, scalarText.units) << what;
  const GraphicBlock vectorGraphic = stretch::sse2::GraphicStretch16(s);
  EXPECT_EQ(vectorGraphic.length, scalarGraphic.length) << what;
  EXPECT_EQ(vectorGraphic.low, scalarGraphic.low) << what;
  EXPECT_EQ(vectorGraphic.high, scalarGraphic.high) << what;
#endif
}

// Every byte at every place, in text and in a run of pairs; a stop after
// it, so that a mark carried past the first stop would show.
TEST(TextStretchBlocks, EveryByteAtEveryPlace) {
  for (const std::string background : {"abcdefghijklmnop", "0!0\"F~!!~~Fn1_!~", " \n\t \r\n  \t\t      "}) {
    ASSERT_EQ(background.size(), 16u);
    for (int place = 0; place < 16; ++place)
      for (int b = 0; b < 256; ++b)
        for (int after : {-1, 0x1B, 0x80, 0x20}) {
          uint8_t block[16];
          std::memcpy(block, background.data(), 16);
          block[place] = static_cast<uint8_t>(b);
          if (after >= 0 && place + 1 < 16) block[place + 1] = static_cast<uint8_t>(after);
          ExpectBlock(block, std::string(background) + " place " + std::to_string(place) + " byte " +
                                 std::to_string(b) + " then " + std::to_string(after));
          if (testing::Test::HasFailure()) return;
        }
  }
}

TEST(TextStretchBlocks, RandomBlocks) {
  std::mt19937 rng(2022);
  const uint8_t kStops[] = {0x1B, 0x80, 0xFF, 0x9B, 0xA1, 0x00, 0x20, 0x7F, 0x0A};
  for (int round = 0; round < 20000; ++round) {
    uint8_t block[16];
    for (uint8_t& b : block) b = static_cast<uint8_t>(0x21 + rng() % 94);
    for (int k = static_cast<int>(rng() % 4); k > 0; --k) block[rng() % 16] = kStops[rng() % std::size(kStops)];
    ExpectBlock(block, "round " + std::to_string(round));
    if (testing::Test::HasFailure()) return;
  }
}

}  // namespace
}  // namespace kelvo::test
