// The kernels of engine/kernels/: each vector form gives the results and
// leaves the destination exactly as its scalar twin does, and each scalar
// form agrees with a plain model of its contract. Every length 0..64 and a
// few long ones, every alignment offset 0..15 of source and destination,
// random and edge inputs; the input ends its heap block (a read past it is
// an AddressSanitizer report) and guard bytes around the output show any
// write outside it. A build without the vector kernels runs the scalar
// checks alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

#include "engine/kernels/ascii_kernels.h"
#include "engine/kernels/byte_swap_kernels.h"
#include "engine/kernels/utf8_kernels.h"

namespace kelvo::test {
namespace {

constexpr size_t kGuard = 40;
constexpr uint8_t kFill = 0xA5;

// `bytes` of input starting `offset` bytes past a 16-byte boundary and
// ending its heap block.
class PlacedInput {
 public:
  PlacedInput(const void* data, size_t bytes, size_t offset) : block_(new uint8_t[offset + bytes]) {
    at_ = block_.get() + offset;
    if (bytes) std::memcpy(at_, data, bytes);
  }
  template <class T>
  const T* As() const {
    return reinterpret_cast<const T*>(at_);
  }

 private:
  std::unique_ptr<uint8_t[]> block_;
  uint8_t* at_;
};

// Room for `bytes` of output starting `offset` bytes past a 64-byte
// boundary, with guard bytes before and after; Image() is everything from
// the boundary to the end of the guard, comparable between two placements.
class PlacedOutput {
 public:
  PlacedOutput(size_t bytes, size_t offset) : raw_(64 + offset + bytes + kGuard, kFill) {
    base_ = raw_.data() + (64 - reinterpret_cast<uintptr_t>(raw_.data()) % 64);
    at_ = base_ + offset;
    span_ = offset + bytes + kGuard;
  }
  template <class T>
  T* As() {
    return reinterpret_cast<T*>(at_);
  }
  uint8_t* End(size_t bytes) { return at_ + bytes; }
  std::vector<uint8_t> Image() const { return {base_, base_ + span_}; }

 private:
  std::vector<uint8_t> raw_;
  uint8_t* base_;
  uint8_t* at_;
  size_t span_;
};

struct Outcome {
  size_t result;
  std::vector<uint8_t> image;
  bool operator==(const Outcome&) const = default;
};

// The lengths: all of 0..64 and a few long ones.
std::vector<size_t> Lengths() {
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= 64; ++n) lengths.push_back(n);
  for (size_t n : {100, 255, 1000, 4099}) lengths.push_back(n);
  return lengths;
}

// Where an input of length n gets its first non-ASCII element: every
// place for the short ones, the block edges and ends for the long ones;
// n itself means nowhere.
std::vector<size_t> StopPlaces(size_t n) {
  std::vector<size_t> places;
  if (n <= 64) {
    for (size_t p = 0; p <= n; ++p) places.push_back(p);
  } else {
    for (size_t p : {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{17}, n / 2, n - 17, n - 16, n - 1, n})
      places.push_back(p);
  }
  return places;
}

// ---- ASCII runs, bytes to units and units to bytes ----

using WidenRun = size_t (*)(const uint8_t*, size_t, Unichar*);
using NarrowRun = size_t (*)(const Unichar*, size_t, uint8_t*);

// The plain models: the leading run, or its whole blocks of 16.
size_t ModelWidenRun(const uint8_t* s, size_t n, Unichar* d) {
  size_t i = 0;
  for (; i < n && s[i] < 0x80; ++i) d[i] = s[i];
  return i;
}
size_t ModelWidenBlocks(const uint8_t* s, size_t n, Unichar* d) {
  size_t run = 0;
  while (run < n && s[run] < 0x80) ++run;
  const size_t done = run / 16 * 16;
  for (size_t i = 0; i < done; ++i) d[i] = s[i];
  return done;
}
size_t ModelNarrowRun(const Unichar* s, size_t n, uint8_t* d) {
  size_t i = 0;
  for (; i < n && s[i] < 0x80; ++i) d[i] = static_cast<uint8_t>(s[i]);
  return i;
}
size_t ModelNarrowBlocks(const Unichar* s, size_t n, uint8_t* d) {
  size_t run = 0;
  while (run < n && s[run] < 0x80) ++run;
  const size_t done = run / 16 * 16;
  for (size_t i = 0; i < done; ++i) d[i] = static_cast<uint8_t>(s[i]);
  return done;
}

template <class In, class Out, class Fn>
Outcome RunOnRun(Fn fn, const std::vector<In>& in, size_t inOffset, size_t outOffset) {
  PlacedInput src(in.data(), in.size() * sizeof(In), inOffset * sizeof(In));
  PlacedOutput dst(in.size() * sizeof(Out), outOffset * sizeof(Out));
  const size_t result = fn(src.As<In>(), in.size(), dst.As<Out>());
  return {result, dst.Image()};
}

template <class Fn>
struct RunTwins {
  const char* name;
  Fn model;
  Fn scalar;
  Fn vector;  // null where the build has no vector form
};

// Byte inputs: ASCII (0x00 and 0x7F among it) up to `stop`, there one of
// the bytes from 0x80 up, then anything.
std::vector<uint8_t> ByteInput(std::mt19937& rng, size_t n, size_t stop) {
  static constexpr uint8_t kHigh[] = {0x80, 0xFF, 0xC3, 0xBF, 0xE2, 0xF0};
  std::vector<uint8_t> in(n);
  for (size_t i = 0; i < n; ++i) in[i] = static_cast<uint8_t>(i % 23 == 0 ? 0x7F * (i % 2) : rng() & 0x7F);
  if (stop < n) in[stop] = kHigh[rng() % std::size(kHigh)];
  for (size_t i = stop + 1; i < n; ++i) in[i] = static_cast<uint8_t>(rng());
  return in;
}

// Unit inputs alike: below 0x80 up to `stop`, there a unit with a bit from
// 0x80 up set (the edges of the test and values that saturate a pack).
std::vector<Unichar> UnitInput(std::mt19937& rng, size_t n, size_t stop) {
  static constexpr Unichar kHigh[] = {0x0080, 0x00FF, 0x0100, 0x017F, 0x07FF, 0x7F80, 0x8000, 0xD800, 0xFFFF};
  std::vector<Unichar> in(n);
  for (size_t i = 0; i < n; ++i) in[i] = static_cast<Unichar>(i % 23 == 0 ? 0x7F * (i % 2) : rng() & 0x7F);
  if (stop < n) in[stop] = kHigh[rng() % std::size(kHigh)];
  for (size_t i = stop + 1; i < n; ++i) in[i] = static_cast<Unichar>(rng());
  return in;
}

// Every length and stop place under all 16 input offsets, each with a
// different output offset (offsets in elements: units stay aligned to 2).
template <class In, class Out, class Fn, class Make>
void CheckRunTwins(const RunTwins<Fn>& k, Make make) {
  std::mt19937 rng(7);
  for (size_t n : Lengths()) {
    for (size_t stop : StopPlaces(n)) {
      const std::vector<In> in = make(rng, n, stop);
      for (size_t offset = 0; offset < 16; ++offset) {
        const size_t outOffset = (offset * 7 + stop + n) % 16;
        const Outcome scalar = RunOnRun<In, Out>(k.scalar, in, offset, outOffset);
        ASSERT_EQ(scalar, (RunOnRun<In, Out>(k.model, in, offset, outOffset)))
            << k.name << " scalar: length " << n << " stop " << stop << " offsets " << offset << "/" << outOffset;
        if (k.vector) {
          ASSERT_EQ((RunOnRun<In, Out>(k.vector, in, offset, outOffset)), scalar)
              << k.name << " vector: length " << n << " stop " << stop << " offsets " << offset << "/" << outOffset;
        }
      }
    }
  }
}

#if KELVO_SSE2
#define KELVO_VECTOR_FORM(name) &kernels::sse2::name
#else
#define KELVO_VECTOR_FORM(name) nullptr
#endif

TEST(VectorKernels, WidenAsciiRuns) {
  const RunTwins<WidenRun> twins[] = {
      {"WidenAscii", ModelWidenRun, &kernels::scalar::WidenAscii, KELVO_VECTOR_FORM(WidenAscii)},
      {"WidenAsciiBlocks", ModelWidenBlocks, &kernels::scalar::WidenAsciiBlocks, KELVO_VECTOR_FORM(WidenAsciiBlocks)},
  };
  for (const auto& k : twins) CheckRunTwins<uint8_t, Unichar>(k, ByteInput);
}

TEST(VectorKernels, NarrowAsciiRuns) {
  const RunTwins<NarrowRun> twins[] = {
      {"NarrowAscii", ModelNarrowRun, &kernels::scalar::NarrowAscii, KELVO_VECTOR_FORM(NarrowAscii)},
      {"NarrowAsciiBlocks", ModelNarrowBlocks, &kernels::scalar::NarrowAsciiBlocks,
       KELVO_VECTOR_FORM(NarrowAsciiBlocks)},
  };
  for (const auto& k : twins) CheckRunTwins<Unichar, uint8_t>(k, UnitInput);
}

// ---- one window of 16 bytes ----

using Widen16Fn = size_t (*)(const uint8_t*, Unichar*);

// The stretch alone written, or all 16 bytes whatever the stretch.
size_t ModelPrefix16(const uint8_t* s, Unichar* d) { return ModelWidenRun(s, 16, d); }
size_t ModelWiden16(const uint8_t* s, Unichar* d) {
  Unichar scratch[16];
  for (int k = 0; k < 16; ++k) d[k] = s[k];
  return ModelWidenRun(s, 16, scratch);
}

Outcome RunOn16(Widen16Fn fn, const std::vector<uint8_t>& in, size_t inOffset, size_t outOffset) {
  PlacedInput src(in.data(), 16, inOffset);
  PlacedOutput dst(16 * sizeof(Unichar), outOffset * sizeof(Unichar));
  const size_t result = fn(src.As<uint8_t>(), dst.As<Unichar>());
  return {result, dst.Image()};
}

TEST(VectorKernels, WidenSixteenBytes) {
  const RunTwins<Widen16Fn> twins[] = {
      {"WidenAsciiPrefix16", ModelPrefix16, &kernels::scalar::WidenAsciiPrefix16,
       KELVO_VECTOR_FORM(WidenAsciiPrefix16)},
      {"Widen16", ModelWiden16, &kernels::scalar::Widen16, KELVO_VECTOR_FORM(Widen16)},
  };
  std::mt19937 rng(11);
  for (const auto& k : twins) {
    for (int round = 0; round < 40; ++round) {
      for (size_t stop = 0; stop <= 16; ++stop) {
        const std::vector<uint8_t> in = ByteInput(rng, 16, stop);
        for (size_t offset = 0; offset < 16; ++offset) {
          const size_t outOffset = (offset * 5 + stop + round) % 16;
          const Outcome scalar = RunOn16(k.scalar, in, offset, outOffset);
          ASSERT_EQ(scalar, RunOn16(k.model, in, offset, outOffset)) << k.name << " scalar: stop " << stop;
          ASSERT_EQ(scalar.result, stop) << k.name;
          if (k.vector) {
            ASSERT_EQ(RunOn16(k.vector, in, offset, outOffset), scalar) << k.name << " vector: stop " << stop;
          }
        }
      }
    }
  }
}

// ---- byte swap ----

using SwapFn = void (*)(void*, const void*, size_t);

void ModelSwap(void* dest, const void* src, size_t units) {
  auto* d = static_cast<uint8_t*>(dest);
  const auto* s = static_cast<const uint8_t*>(src);
  for (size_t i = 0; i < units; ++i) {
    d[2 * i] = s[2 * i + 1];
    d[2 * i + 1] = s[2 * i];
  }
}

Outcome RunSwap(SwapFn fn, const std::vector<uint8_t>& in, size_t inOffset, size_t outOffset) {
  PlacedInput src(in.data(), in.size(), inOffset);
  PlacedOutput dst(in.size(), outOffset);
  fn(dst.As<void>(), src.As<void>(), in.size() / 2);
  return {0, dst.Image()};
}

TEST(VectorKernels, SwapCopy16) {
  std::mt19937 rng(5);
  for (size_t units : Lengths()) {
    std::vector<uint8_t> in(2 * units);
    for (auto& b : in) b = static_cast<uint8_t>(rng());
    // Byte offsets: the units need no alignment, not even to 2.
    for (size_t offset = 0; offset < 16; ++offset) {
      for (size_t outOffset : {offset, (offset * 7 + units) % 16}) {
        const Outcome scalar = RunSwap(&kernels::scalar::SwapCopy16, in, offset, outOffset);
        ASSERT_EQ(scalar, RunSwap(ModelSwap, in, offset, outOffset)) << "units " << units << " offset " << offset;
#if KELVO_SSE2
        ASSERT_EQ(RunSwap(&kernels::sse2::SwapCopy16, in, offset, outOffset), scalar)
            << "units " << units << " offset " << offset;
#endif
      }
    }
  }
}

// ---- UTF-8 blocks of 8 units ----

using Utf8BlockFn = bool (*)(const Unichar*&, uint8_t*&, const uint8_t*);

// The model: the first 7 units when the 8th is a high surrogate, else all
// 8; refused when a surrogate among them is not half of a pair; the UTF-8
// of their code points otherwise.
bool ModelUtf8Block(const Unichar*& sRef, uint8_t*& dRef, const uint8_t*) {
  const Unichar* s = sRef;
  const size_t units = kernels::IsHighSurrogate(s[7]) ? 7 : 8;
  std::vector<uint32_t> codePoints;
  for (size_t i = 0; i < units; ++i) {
    if (kernels::IsHighSurrogate(s[i])) {
      if (i + 1 == units || !kernels::IsLowSurrogate(s[i + 1])) return false;
      codePoints.push_back(0x10000 + ((uint32_t(s[i]) - 0xD800) << 10) + (s[i + 1] - 0xDC00));
      ++i;
    } else if (kernels::IsLowSurrogate(s[i])) {
      return false;
    } else {
      codePoints.push_back(s[i]);
    }
  }
  uint8_t* d = dRef;
  for (uint32_t c : codePoints) {
    if (c < 0x80) {
      *d++ = static_cast<uint8_t>(c);
      continue;
    }
    const int trail = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
    *d++ = static_cast<uint8_t>(((0xFF00u >> (trail + 1)) & 0xFF) | (c >> (6 * trail)));
    for (int t = trail - 1; t >= 0; --t) *d++ = static_cast<uint8_t>(0x80 | ((c >> (6 * t)) & 0x3F));
  }
  sRef = s + units;
  dRef = d;
  return true;
}

struct BlockOutcome {
  bool encoded;
  ptrdiff_t units, bytes;
  std::vector<uint8_t> image;
  bool operator==(const BlockOutcome&) const = default;
};

BlockOutcome RunUtf8Block(Utf8BlockFn fn, const std::vector<Unichar>& in, size_t inOffset, size_t outOffset,
                          size_t room) {
  PlacedInput src(in.data(), 8 * sizeof(Unichar), 2 * inOffset);
  PlacedOutput dst(room, outOffset);
  const Unichar* s = src.As<Unichar>();
  uint8_t* d = dst.As<uint8_t>();
  const bool encoded = fn(s, d, dst.End(room));
  return {encoded, s - src.As<Unichar>(), d - dst.As<uint8_t>(), dst.Image()};
}

// A unit of one kind: 0 ASCII, 1 two bytes, 2 three bytes, 3 high
// surrogate, 4 low surrogate; edge values as often as random ones.
Unichar UnitOfKind(std::mt19937& rng, int kind) {
  static constexpr Unichar kEdges[5][4] = {{0x0000, 0x007F, 0x0041, 0x0020},
                                           {0x0080, 0x07FF, 0x00E9, 0x0430},
                                           {0x0800, 0xD7FF, 0xE000, 0xFFFF},
                                           {0xD800, 0xDBFF, 0xD83D, 0xDB40},
                                           {0xDC00, 0xDFFF, 0xDE00, 0xDC80}};
  static constexpr uint32_t kLow[] = {0, 0x80, 0x800, 0xD800, 0xDC00}, kSize[] = {0x80, 0x780, 0xD000, 0x400, 0x400};
  if (rng() % 2) return kEdges[kind][rng() % 4];
  uint32_t u = kLow[kind] + rng() % kSize[kind];
  if (kind == 2 && u >= 0xD800) u += 0x800;  // past the surrogates
  return static_cast<Unichar>(u);
}

TEST(VectorKernels, EncodeUtf8Block8) {
  std::mt19937 rng(13);
  size_t refused = 0, seven = 0;
  auto check = [&](const std::vector<Unichar>& in, size_t caseIndex) {
    const size_t offset = caseIndex % 16, outOffset = (caseIndex * 7 / 16) % 16;
    // The least room the kernel takes, and more.
    for (size_t room : {size_t(kernels::kUtf8BlockRoom), size_t{40}}) {
      const BlockOutcome scalar = RunUtf8Block(&kernels::scalar::EncodeUtf8Block8, in, offset, outOffset, room);
      ASSERT_EQ(scalar, RunUtf8Block(ModelUtf8Block, in, offset, outOffset, room)) << "case " << caseIndex;
#if KELVO_SSE2
      ASSERT_EQ(RunUtf8Block(&kernels::sse2::EncodeUtf8Block8, in, offset, outOffset, room), scalar)
          << "case " << caseIndex;
#endif
      refused += !scalar.encoded;
      seven += scalar.units == 7;
    }
  };
  // Every arrangement of high, low and other units over the 8 lanes.
  size_t caseIndex = 0;
  for (int pattern = 0; pattern < 6561; ++pattern) {
    std::vector<Unichar> in(8);
    for (int lane = 0, p = pattern; lane < 8; ++lane, p /= 3) {
      const int kind = p % 3 == 0 ? static_cast<int>(rng() % 3) : 2 + p % 3;
      in[lane] = UnitOfKind(rng, kind);
    }
    check(in, caseIndex++);
  }
  // Blocks of one kind, of two, and mixed, as text has them.
  for (int round = 0; round < 6000; ++round) {
    const int a = static_cast<int>(rng() % 3), b = static_cast<int>(rng() % 5);
    std::vector<Unichar> in(8);
    for (auto& u : in) u = UnitOfKind(rng, round % 3 == 0 ? a : rng() % 4 ? a : b);
    check(in, caseIndex++);
  }
  // Well-formed blocks with pairs anywhere (emoji among text), some with
  // the first half of a pair in the last lane.
  for (int round = 0; round < 6000; ++round) {
    std::vector<Unichar> in;
    while (in.size() < 8) {
      if (in.size() < 7 && rng() % 2) {
        in.push_back(UnitOfKind(rng, 3));
        in.push_back(UnitOfKind(rng, 4));
      } else {
        in.push_back(UnitOfKind(rng, in.size() == 7 && rng() % 3 == 0 ? 3 : static_cast<int>(rng() % 3)));
      }
    }
    check(in, caseIndex++);
  }
  EXPECT_GT(refused, 1000u);
  EXPECT_GT(seven, 1000u);
}

// The converters run the vector forms wherever the build has them.
TEST(VectorKernels, EntryPointsAreTheVectorForms) {
#if KELVO_SSE2
  EXPECT_EQ(&kernels::WidenAscii, &kernels::sse2::WidenAscii);
  EXPECT_EQ(&kernels::WidenAsciiBlocks, &kernels::sse2::WidenAsciiBlocks);
  EXPECT_EQ(&kernels::WidenAsciiPrefix16, &kernels::sse2::WidenAsciiPrefix16);
  EXPECT_EQ(&kernels::Widen16, &kernels::sse2::Widen16);
  EXPECT_EQ(&kernels::NarrowAscii, &kernels::sse2::NarrowAscii);
  EXPECT_EQ(&kernels::NarrowAsciiBlocks, &kernels::sse2::NarrowAsciiBlocks);
  EXPECT_EQ(&kernels::SwapCopy16, &kernels::sse2::SwapCopy16);
  EXPECT_EQ(&kernels::EncodeUtf8Block8, &kernels::sse2::EncodeUtf8Block8);
#elif defined(__SSE2__)
  GTEST_SKIP() << "built with KELVO_SIMD=OFF: the scalar forms alone";
#else
  GTEST_SKIP() << "no SSE2 on this target";
#endif
}

}  // namespace
}  // namespace kelvo::test
