// Arbitrary shift tables (any class value, any item count, any cells) on
// arbitrary bytes: a scanner reads only the bytes it is given and consumes
// between 1 and all of them; a generator writes only the room it is given.
// The buffers are exactly sized heap blocks, so ASan sees any overrun.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "engine/shift_table.h"

namespace kelvo::test {
namespace {

ShiftTable RandomTable(std::mt19937& rng) {
  ShiftTable t{};
  t.itemCount = static_cast<int16_t>(static_cast<int>(rng() % 14) - 2);
  t.shiftClass = static_cast<int16_t>(static_cast<int>(rng() % 25) - 2);
  for (auto& c : t.cells) {
    c.subClass = static_cast<uint8_t>(rng() % 8);
    c.length = static_cast<uint8_t>(rng() % 5);
    c.inputLow = static_cast<uint8_t>(rng());
    c.inputHigh = static_cast<uint8_t>(rng() % 2 ? 0xFF : rng());
    c.outputLowHigh = static_cast<uint8_t>(rng() % 2 ? 0 : rng());
    c.outputLowLow = static_cast<uint8_t>(rng() % 2 ? 0 : rng());
    c.outputHighHigh = static_cast<uint8_t>(rng() % 2 ? 0xFF : rng());
    c.outputHighLow = static_cast<uint8_t>(rng() % 2 ? 0xFF : rng());
  }
  return t;
}

TEST(ShiftTableRobustness, ArbitraryTablesStayInBounds) {
  std::mt19937 rng(2024);
  for (int trial = 0; trial < 20000; ++trial) {
    const ShiftTable t = RandomTable(rng);
    const int32_t n = static_cast<int32_t>(rng() % 10);
    std::unique_ptr<uint8_t[]> in(new uint8_t[static_cast<size_t>(n)]);
    for (int32_t i = 0; i < n; ++i) in[i] = static_cast<uint8_t>(rng() % 3 ? rng() : 0xA4);
    uint16_t code;
    int32_t consumed = 0;
    if (ScanSequence(&t, nullptr, in.get(), &code, n, &consumed)) {
      ASSERT_GE(consumed, 1) << "class " << t.shiftClass;
      ASSERT_LE(consumed, n) << "class " << t.shiftClass;
    }
    const uint32_t room = rng() % 10;
    std::unique_ptr<uint8_t[]> out(new uint8_t[room]);
    int32_t written = 0;
    if (GenerateSequence(&t, nullptr, static_cast<uint16_t>(rng()), out.get(), room, &written)) {
      ASSERT_GE(written, 1) << "class " << t.shiftClass;
      ASSERT_LE(static_cast<uint32_t>(written), room) << "class " << t.shiftClass;
    }
  }
}

}  // namespace
}  // namespace kelvo::test
