// The lead-run kernels: the starts of pairs against a walk over the bytes,
// and the vector masks against the scalar ones, over random blocks and the
// ends of the ranges.
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "engine/kernels/lead_runs.h"

namespace kelvo::kernels {
namespace {

uint64_t WalkedStarts(uint64_t leads) {
  uint64_t starts = 0;
  for (int i = 0; i < 64; ++i) {
    if (!(leads >> i & 1)) continue;
    starts |= uint64_t{1} << i;
    ++i;  // its trail, whatever it is
  }
  return starts;
}

TEST(LeadRuns, PairStartsAreTheWalkedOnes) {
  std::mt19937_64 rng(5);
  for (int round = 0; round < 200000; ++round) {
    // Dense and sparse masks, and long runs reaching the top bit.
    uint64_t leads = rng();
    if (round % 3 == 1) leads &= rng();
    if (round % 3 == 2) leads |= rng() | rng();
    ASSERT_EQ(LeadStarts(leads), WalkedStarts(leads)) << std::hex << leads;
  }
  for (int from = 0; from < 64; ++from)
    for (int to = from; to < 64; ++to) {
      const uint64_t run = (~uint64_t{0} >> (63 - to)) & (~uint64_t{0} << from);
      ASSERT_EQ(LeadStarts(run), WalkedStarts(run)) << from << ".." << to;
    }
}

#if KELVO_SSE2
TEST(LeadRuns, VectorMasksAreTheScalarOnes) {
  std::mt19937 rng(9);
  uint8_t block[kLeadBlock];
  const uint8_t kEdges[] = {0x00, 0x7F, 0x80, 0x81, 0x9F, 0xA0, 0xDF, 0xE0, 0xFC, 0xFD, 0xFE, 0xFF};
  for (int round = 0; round < 20000; ++round) {
    for (uint8_t& b : block) b = round % 2 ? static_cast<uint8_t>(rng()) : kEdges[rng() % sizeof kEdges];
    for (const auto& [lo1, hi1, lo2, hi2] : {std::array<uint8_t, 4>{0x81, 0x9F, 0xE0, 0xFC},
                                            std::array<uint8_t, 4>{0x81, 0xFE, 0x81, 0xFE}}) {
      const LeadMasks v = sse2::BlockMasks(block, lo1, hi1, lo2, hi2);
      const LeadMasks s = scalar::BlockMasks(block, lo1, hi1, lo2, hi2);
      ASSERT_EQ(v.high, s.high);
      ASSERT_EQ(v.leads, s.leads);
    }
  }
}
#endif

}  // namespace
}  // namespace kelvo::kernels
