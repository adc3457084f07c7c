// The UTF-32 kernels at every vector level this machine has, against their
// scalar form, in both byte orders: texts dense and sparse in pairs, with
// every kind of value (lone surrogate values, values beyond Unicode) and
// unit (lone surrogates of both halves, a high one before a high one) at
// every place of a block, cut at every byte or unit near the end, with
// every room from none up; guards past the destination. The vector forms
// must give the scalar result exactly, which the converters rely on.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/kernels/cpu_level.h"
#include "engine/kernels/utf32_kernels.h"

namespace kelvo {
namespace {

using kernels::CpuLevel;

using DecodeFn = void (*)(const uint8_t*&, const uint8_t*, Unichar*&, Unichar*, bool);
using EncodeFn = void (*)(const Unichar*&, const Unichar*, uint8_t*&, uint8_t*, bool);

struct Level {
  CpuLevel level;
  DecodeFn decode;
  EncodeFn encode;
};

std::vector<Level> VectorLevels() {
  std::vector<Level> levels;
#if KELVO_X86_LEVELS
  const int best = static_cast<int>(kernels::SupportedCpuLevel());
  if (best >= static_cast<int>(CpuLevel::kSsse3))
    levels.push_back({CpuLevel::kSsse3, &kernels::ssse3::DecodeUtf32, &kernels::ssse3::EncodeUtf32});
  if (best >= static_cast<int>(CpuLevel::kAvx2))
    levels.push_back({CpuLevel::kAvx2, &kernels::avx2::DecodeUtf32, &kernels::avx2::EncodeUtf32});
#endif
  return levels;
}

constexpr Unichar kUnitGuard = 0xA5A5;
constexpr uint8_t kByteGuard = 0x5A;
constexpr size_t kGuards = 80;

template <class Out>
struct Outcome {
  size_t consumed;
  std::vector<Out> out;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

// Runs a kernel with `room` elements and guards after them; every guard
// past the reported output must survive.
template <class In, class Out, class Fn>
Outcome<Out> RunKernel(Fn fn, const std::vector<In>& text, size_t length, size_t room, bool big, Out guard) {
  std::vector<Out> buf(room + kGuards, guard);
  const In* s = text.data();
  Out* d = buf.data();
  fn(s, text.data() + length, d, buf.data() + room, big);
  const size_t written = static_cast<size_t>(d - buf.data());
  EXPECT_LE(written, room);
  for (size_t i = written; i < buf.size(); ++i) {
    if (buf[i] != guard) {
      ADD_FAILURE() << "element " << i << " written past the " << written << " reported, room " << room;
      break;
    }
  }
  return {static_cast<size_t>(s - text.data()), std::vector<Out>(buf.begin(), buf.begin() + static_cast<ptrdiff_t>(written))};
}

// Values of every class the decoder tells apart, and where the vector
// forms' lane tests have their edges.
uint32_t RandomValue(std::mt19937& rng, int pairPercent) {
  static const uint32_t kEdges[] = {0x0,      0x7F,     0xD7FF,     0xD800,     0xDBFF,     0xDC00,
                                    0xDFFF,   0xFEFF,   0xFFFE,     0xFFFF,     0x10000,    0x10FFFF,
                                    0x110000, 0x1FFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFEFFFF, 0xFFFFFFFF};
  const int pick = static_cast<int>(rng() % 100);
  if (pick < pairPercent) return 0x10000 + rng() % 0x100000;
  if (pick < pairPercent + 10) return kEdges[rng() % std::size(kEdges)];
  if (pick < pairPercent + 15) return rng();
  if (pick < pairPercent + 55) return rng() % 0x80;
  return rng() % 0x10000;
}

// Units of every class the encoder tells apart: pairs, lone halves, a high
// half before another high one.
void AppendUnits(std::mt19937& rng, int pairPercent, std::vector<Unichar>& units) {
  const int pick = static_cast<int>(rng() % 100);
  if (pick < pairPercent) {
    units.push_back(static_cast<Unichar>(0xD800 + rng() % 0x400));
    units.push_back(static_cast<Unichar>(0xDC00 + rng() % 0x400));
  } else if (pick < pairPercent + 4) {
    units.push_back(static_cast<Unichar>(0xD800 + rng() % 0x400));
  } else if (pick < pairPercent + 8) {
    units.push_back(static_cast<Unichar>(0xDC00 + rng() % 0x400));
  } else if (pick < pairPercent + 50) {
    units.push_back(static_cast<Unichar>(rng() % 0x80));
  } else {
    units.push_back(static_cast<Unichar>(rng() % 0x10000));
  }
}

std::vector<uint8_t> Serialize(const std::vector<uint32_t>& values, bool big) {
  std::vector<uint8_t> bytes;
  for (uint32_t v : values)
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (big ? 24 - 8 * i : 8 * i)));
  return bytes;
}

// Mostly pairs, some, none: blocks full of pair lanes, mixed, and plain.
constexpr int kPairPercents[] = {70, 20, 0};

TEST(Utf32Kernels, DecodeGivesTheScalarResultAtEveryCutAndRoom) {
  const auto levels = VectorLevels();
  if (levels.empty()) GTEST_SKIP() << "no vector level on this CPU";
  std::mt19937 rng(32);
  for (int pairPercent : kPairPercents) {
    for (int round = 0; round < 4; ++round) {
      std::vector<uint32_t> values(40 + rng() % 40);
      for (auto& v : values) v = RandomValue(rng, pairPercent);
      for (bool big : {false, true}) {
        std::vector<uint8_t> bytes = Serialize(values, big);
        bytes.push_back(0x12);  // a group cut short
        bytes.push_back(0x34);
        for (size_t cut = 0; cut < 40; ++cut) {
          const size_t length = bytes.size() - cut;
          for (size_t room = 0; room <= 2 * values.size() + 40; ++room) {
            const auto want = RunKernel(&kernels::scalar::DecodeUtf32, bytes, length, room, big, kUnitGuard);
            for (const Level& level : levels) {
              ASSERT_EQ(RunKernel(level.decode, bytes, length, room, big, kUnitGuard), want)
                  << kernels::CpuLevelName(level.level) << (big ? " BE" : " LE") << ", pairs " << pairPercent
                  << "%, length " << length << ", room " << room;
            }
          }
        }
      }
    }
  }
}

TEST(Utf32Kernels, EncodeGivesTheScalarResultAtEveryCutAndRoom) {
  const auto levels = VectorLevels();
  if (levels.empty()) GTEST_SKIP() << "no vector level on this CPU";
  std::mt19937 rng(16);
  for (int pairPercent : kPairPercents) {
    for (int round = 0; round < 4; ++round) {
      std::vector<Unichar> units;
      while (units.size() < 60 + rng() % 40) AppendUnits(rng, pairPercent, units);
      for (bool big : {false, true}) {
        for (size_t cut = 0; cut < 30; ++cut) {
          const size_t length = units.size() - cut;
          for (size_t room = 0; room <= 4 * length + 60; ++room) {
            const auto want = RunKernel(&kernels::scalar::EncodeUtf32, units, length, room, big, kByteGuard);
            for (const Level& level : levels) {
              ASSERT_EQ(RunKernel(level.encode, units, length, room, big, kByteGuard), want)
                  << kernels::CpuLevelName(level.level) << (big ? " BE" : " LE") << ", pairs " << pairPercent
                  << "%, length " << length << ", room " << room;
            }
          }
        }
      }
    }
  }
}

// The scalar form itself, on the cases where the vector lanes differ: what
// the others are held to.
TEST(Utf32Kernels, ScalarFormGivesEachValueItsForm) {
  const struct {
    uint32_t value;
    std::vector<Unichar> units;
  } cases[] = {
      {0x41, {0x41}},           {0xD800, {0xD800}},           {0xDFFF, {0xDFFF}},           {0xFFFF, {0xFFFF}},
      {0x10000, {0xD800, 0xDC00}}, {0x1F600, {0xD83D, 0xDE00}}, {0x10FFFF, {0xDBFF, 0xDFFF}}, {0x110000, {0xFFFD}},
      {0xFFFFFFFF, {0xFFFD}},
  };
  for (const auto& c : cases) {
    for (bool big : {false, true}) {
      const auto bytes = Serialize({c.value}, big);
      EXPECT_EQ(RunKernel(&kernels::scalar::DecodeUtf32, bytes, bytes.size(), 2, big, kUnitGuard).out, c.units)
          << std::hex << c.value;
      // A pair never goes out half.
      const auto one = RunKernel(&kernels::scalar::DecodeUtf32, bytes, bytes.size(), 1, big, kUnitGuard);
      EXPECT_EQ(one.consumed, c.units.size() == 1 ? 4u : 0u) << std::hex << c.value;
    }
  }
  // Encoding: a high half at the end waits; one before a unit that is not
  // a low half is its own value, as is a low half alone.
  const std::vector<Unichar> units = {0xD83D, 0xD83D, 0xDE00, 0xDC00, 0x41, 0xD800};
  const auto got = RunKernel(&kernels::scalar::EncodeUtf32, units, units.size(), 64, false, kByteGuard);
  EXPECT_EQ(got.consumed, 5u);
  EXPECT_EQ(got.out, Serialize({0xD83D, 0x1F600, 0xDC00, 0x41}, false));
}

}  // namespace
}  // namespace kelvo
