// The UTF-8 block kernels at every CPU level this machine has, against
// their scalar form: valid text of every length and script mix, faults of
// every kind at every offset around the block widths, every input length
// and every output room, guards past the destination; and the CPU level
// choice itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/kernels/cpu_level.h"
#include "engine/kernels/utf8_block_kernels.h"

namespace kelvo {
namespace {

using kernels::CpuLevel;

using DecodeFn = void (*)(const uint8_t*&, const uint8_t*, Unichar*&, Unichar*);
using EncodeFn = void (*)(const Unichar*&, const Unichar*, uint8_t*&, uint8_t*);

struct Level {
  CpuLevel level;
  DecodeFn decode;
  EncodeFn encode;
};

// The vector forms this CPU runs.
std::vector<Level> VectorLevels() {
  std::vector<Level> levels;
#if KELVO_X86_LEVELS
  const int best = static_cast<int>(kernels::SupportedCpuLevel());
  if (best >= static_cast<int>(CpuLevel::kSsse3))
    levels.push_back({CpuLevel::kSsse3, &kernels::ssse3::DecodeUtf8Plain, &kernels::ssse3::EncodeUtf8Plain});
  if (best >= static_cast<int>(CpuLevel::kAvx2))
    levels.push_back({CpuLevel::kAvx2, &kernels::avx2::DecodeUtf8Plain, &kernels::avx2::EncodeUtf8Plain});
#endif
  return levels;
}

std::string Bytes(std::initializer_list<int> list) {
  std::string out;
  for (int b : list) out.push_back(static_cast<char>(b));
  return out;
}

std::string Hex(const std::string& bytes) {
  std::string out;
  char buf[4];
  for (unsigned char c : bytes) {
    snprintf(buf, sizeof buf, "%02X ", c);
    out += buf;
  }
  return out;
}

constexpr Unichar kUnitGuard = 0xA5A5;
constexpr uint8_t kByteGuard = 0x5A;

struct DecodeOutcome {
  size_t consumed;
  std::u16string units;
  friend bool operator==(const DecodeOutcome&, const DecodeOutcome&) = default;
};

// Runs a decoder kernel with `room` units and guards after them; the
// guards past the reported units must survive.
DecodeOutcome RunDecode(DecodeFn fn, const std::string& text, size_t room) {
  std::vector<Unichar> buf(room + 40, kUnitGuard);
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const uint8_t* const begin = s;
  Unichar* d = buf.data();
  fn(s, begin + text.size(), d, buf.data() + room);
  const size_t written = static_cast<size_t>(d - buf.data());
  EXPECT_LE(written, room);
  for (size_t i = written; i < buf.size(); ++i) {
    if (buf[i] != kUnitGuard) {
      ADD_FAILURE() << "unit " << i << " written past the " << written << " reported, room " << room << ", "
                    << Hex(text);
      break;
    }
  }
  return {static_cast<size_t>(s - begin), std::u16string(buf.begin(), buf.begin() + static_cast<ptrdiff_t>(written))};
}

// The room the vector forms want to start a block (units or bytes): with
// this much past the whole output they may stop only for lack of input.
constexpr size_t kSpareRoom = 160;

// The vector form is held to the scalar one: it decodes a prefix of what
// the scalar form decodes, ending between characters (the scalar form on
// that prefix gives the same units), and, with room to spare, stops at
// most `slack` bytes before it.
void CheckDecode(const Level& level, const std::string& text, size_t room, size_t slack = 96) {
  const DecodeOutcome scalar = RunDecode(&kernels::scalar::DecodeUtf8Plain, text, room);
  const DecodeOutcome vec = RunDecode(level.decode, text, room);
  ASSERT_LE(vec.consumed, scalar.consumed) << kernels::CpuLevelName(level.level) << " room " << room << " " << Hex(text);
  ASSERT_EQ(RunDecode(&kernels::scalar::DecodeUtf8Plain, text.substr(0, vec.consumed), room), vec)
      << kernels::CpuLevelName(level.level) << " room " << room << " " << Hex(text);
  if (room >= scalar.units.size() + kSpareRoom) {
    ASSERT_GE(vec.consumed + slack, scalar.consumed)
        << kernels::CpuLevelName(level.level) << " stopped early, room " << room << " " << Hex(text);
  }
}

const std::vector<std::string>& ValidPieces() {
  static const std::vector<std::string> pieces = {
      "a", " ", "word ", "0123456789abcdef", "\n",
      Bytes({0xC2, 0x80}), Bytes({0xC3, 0xA9}), Bytes({0xD0, 0x96}), Bytes({0xDF, 0xBF}),
      Bytes({0xE0, 0xA0, 0x80}), Bytes({0xE4, 0xB8, 0xAD}), Bytes({0xEA, 0xB0, 0x80}), Bytes({0xED, 0x9F, 0xBF}),
      Bytes({0xEE, 0x80, 0x80}), Bytes({0xEF, 0xBB, 0xBE}), Bytes({0xEF, 0xBF, 0xBF}),
      Bytes({0xF0, 0x90, 0x80, 0x80}), Bytes({0xF0, 0x9F, 0x98, 0x80}), Bytes({0xF3, 0xA0, 0x80, 0x81}),
      Bytes({0xF4, 0x8F, 0xBF, 0xBF}),
  };
  return pieces;
}

// Every kind of byte the kernels must leave to the decoder's rules; a
// fault may start with a plain character (`plain` bytes) that the kernels
// may take, as the scalar form does.
struct Fault {
  const char* kind;
  std::string bytes;
  size_t plain = 0;
};
const std::vector<Fault>& Faults() {
  static const std::vector<Fault> faults = {
      {"overlong 2", Bytes({0xC0, 0x80})},         {"overlong 2", Bytes({0xC1, 0xBF})},
      {"overlong 3", Bytes({0xE0, 0x80, 0x80})},   {"overlong 3", Bytes({0xE0, 0x9F, 0xBF})},
      {"overlong 4", Bytes({0xF0, 0x80, 0x80, 0x80})}, {"overlong 4", Bytes({0xF0, 0x8F, 0xBF, 0xBF})},
      {"surrogate", Bytes({0xED, 0xA0, 0x80})},    {"surrogate", Bytes({0xED, 0xBF, 0xBF})},
      {"above 10FFFF", Bytes({0xF4, 0x90, 0x80, 0x80})}, {"above 10FFFF", Bytes({0xF5, 0x80, 0x80, 0x80})},
      {"above 10FFFF", Bytes({0xF7, 0xBF, 0xBF, 0xBF})}, {"5-byte", Bytes({0xF8, 0x88, 0x80, 0x80, 0x80})},
      {"6-byte", Bytes({0xFC, 0x84, 0x80, 0x80, 0x80, 0x80})}, {"FE", Bytes({0xFE})}, {"FF", Bytes({0xFF})},
      {"truncated 2", Bytes({0xC3})},              {"truncated 3", Bytes({0xE2, 0x82})},
      {"truncated 4", Bytes({0xF0, 0x9F, 0x98})},  {"stray", Bytes({0x80})}, {"stray", Bytes({0xBF})},
      {"stray after 2", Bytes({0xC3, 0xA9, 0x80}), 2}, {"stray after 4", Bytes({0xF0, 0x9F, 0x98, 0x80, 0x80}), 4},
      {"U+FEFF", Bytes({0xEF, 0xBB, 0xBF})},
  };
  return faults;
}

std::string RandomValid(std::mt19937& rng, size_t minBytes) {
  const auto& pieces = ValidPieces();
  std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
  // Runs of one script now and then, as real text has.
  std::uniform_int_distribution<int> repeat(1, 12);
  std::string out;
  while (out.size() < minBytes) {
    const std::string& p = pieces[pick(rng)];
    for (int n = rng() % 3 == 0 ? repeat(rng) : 1; n > 0; --n) out += p;
  }
  return out;
}

// Texts of every script mix, cut to every length from 0 to 100 bytes and
// beyond, with the room exact, short by a few units, and ample.
TEST(Utf8BlockKernels, DecodeValidTextOfEveryLengthAndRoom) {
  std::mt19937 rng(20261225);
  for (const Level& level : VectorLevels()) {
    for (int iter = 0; iter < 60; ++iter) {
      const std::string text = RandomValid(rng, 200);
      for (size_t n = 0; n <= text.size(); ++n) {
        const std::string cut = text.substr(0, n);
        const size_t units = RunDecode(&kernels::scalar::DecodeUtf8Plain, cut, n).units.size();
        for (size_t room : {size_t{0}, size_t{1}, units / 2, units + 40, units + 119, units + 120, units + 135,
                            units + 136, units + kSpareRoom})
          CheckDecode(level, cut, room);
      }
    }
  }
}

TEST(Utf8BlockKernels, DecodeEveryRoomOnOneText) {
  std::mt19937 rng(7);
  for (const Level& level : VectorLevels()) {
    const std::string text = RandomValid(rng, 400);
    for (size_t room = 0; room <= text.size() + kSpareRoom; ++room) CheckDecode(level, text, room);
  }
}

// Each fault at every offset from 0 to 100 inside valid text (ASCII,
// 2-, 3- and 4-byte text), so that it falls at every place of a block and
// at both sides of every block boundary: the kernels must stop before it.
TEST(Utf8BlockKernels, DecodeStopsBeforeEveryFaultAtEveryOffset) {
  const std::string backgrounds[] = {
      std::string(160, 'x'),
      [] { std::string s; for (int i = 0; i < 80; ++i) s += Bytes({0xD0, 0x96}); return s; }(),
      [] { std::string s; for (int i = 0; i < 60; ++i) s += Bytes({0xE4, 0xB8, 0xAD}); return s; }(),
      [] { std::string s; for (int i = 0; i < 40; ++i) s += Bytes({0xF0, 0x9F, 0x98, 0x80}); return s; }(),
      [] { std::string s; for (int i = 0; i < 20; ++i) s += "ab " + Bytes({0xD0, 0x96, 0xE4, 0xB8, 0xAD, 0xF0, 0x9F, 0x98, 0x80}); return s; }(),
  };
  for (const Level& level : VectorLevels()) {
    for (const std::string& background : backgrounds) {
      for (const Fault& fault : Faults()) {
        SCOPED_TRACE(fault.kind);
        for (size_t at = 0; at <= 100; ++at) {
          // At a character boundary of the background at or after `at`.
          size_t pos = at;
          while (pos < background.size() && (static_cast<uint8_t>(background[pos]) & 0xC0) == 0x80) ++pos;
          const std::string text = background.substr(0, pos) + fault.bytes + background.substr(pos);
          const DecodeOutcome vec = RunDecode(level.decode, text, text.size() + kSpareRoom);
          ASSERT_LE(vec.consumed, pos + fault.plain) << kernels::CpuLevelName(level.level) << " " << Hex(text);
          CheckDecode(level, text, text.size() + kSpareRoom);
          CheckDecode(level, text, 50);
        }
      }
    }
  }
}

// Random text with faults now and then, long enough for many blocks.
TEST(Utf8BlockKernels, DecodeRandomTextWithFaults) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<size_t> faultPick(0, Faults().size() - 1);
  for (const Level& level : VectorLevels()) {
    for (int iter = 0; iter < 400; ++iter) {
      std::string text;
      const int parts = 1 + static_cast<int>(rng() % 5);
      for (int p = 0; p < parts; ++p) {
        text += RandomValid(rng, rng() % 120);
        if (rng() % 2) text += Faults()[faultPick(rng)].bytes;
      }
      for (size_t room : {size_t{48}, size_t{120}, size_t{137}, text.size() / 2, text.size() + kSpareRoom})
        CheckDecode(level, text, room);
    }
  }
}

// --- Encoding -----------------------------------------------------------------

struct EncodeOutcome {
  size_t consumed;
  std::string bytes;
  friend bool operator==(const EncodeOutcome&, const EncodeOutcome&) = default;
};

std::string HexUnits(const std::u16string& units) {
  std::string out;
  char buf[8];
  for (Unichar u : units) {
    snprintf(buf, sizeof buf, "%04X ", static_cast<unsigned>(u));
    out += buf;
  }
  return out;
}

EncodeOutcome RunEncode(EncodeFn fn, const std::u16string& text, size_t room) {
  std::vector<uint8_t> buf(room + 40, kByteGuard);
  const Unichar* s = text.data();
  uint8_t* d = buf.data();
  fn(s, text.data() + text.size(), d, buf.data() + room);
  const size_t written = static_cast<size_t>(d - buf.data());
  EXPECT_LE(written, room);
  for (size_t i = written; i < buf.size(); ++i) {
    if (buf[i] != kByteGuard) {
      ADD_FAILURE() << "byte " << i << " written past the " << written << " reported, room " << room << ", "
                    << HexUnits(text);
      break;
    }
  }
  return {static_cast<size_t>(s - text.data()), std::string(buf.begin(), buf.begin() + static_cast<ptrdiff_t>(written))};
}

void CheckEncode(const Level& level, const std::u16string& text, size_t room, size_t slack = 40) {
  const EncodeOutcome scalar = RunEncode(&kernels::scalar::EncodeUtf8Plain, text, room);
  const EncodeOutcome vec = RunEncode(level.encode, text, room);
  ASSERT_LE(vec.consumed, scalar.consumed) << kernels::CpuLevelName(level.level) << " room " << room << " " << HexUnits(text);
  ASSERT_EQ(RunEncode(&kernels::scalar::EncodeUtf8Plain, text.substr(0, vec.consumed), room), vec)
      << kernels::CpuLevelName(level.level) << " room " << room << " " << HexUnits(text);
  if (room >= scalar.bytes.size() + kSpareRoom) {
    ASSERT_GE(vec.consumed + slack, scalar.consumed)
        << kernels::CpuLevelName(level.level) << " stopped early, room " << room << " " << HexUnits(text);
  }
}

std::u16string RandomUnits(std::mt19937& rng, size_t n, bool lone) {
  static const std::vector<std::u16string> valid = {
      u"a", u" ", u"words ", u"\u00E9", u"\u0416", u"\u07FF", u"\u0080", u"\u0800", u"\u4E2D", u"\uAC00",
      u"\uD7FF", u"\uE000", u"\uFEFF", u"\uFFFF", u"\U0001F600", u"\U00010000", u"\U0010FFFF",
  };
  static const std::vector<std::u16string> lones = {std::u16string(1, 0xD800), std::u16string(1, 0xDBFF),
                                                    std::u16string(1, 0xDC00), std::u16string(1, 0xDFFF)};
  std::uniform_int_distribution<size_t> pick(0, valid.size() - 1);
  std::u16string out;
  while (out.size() < n) {
    if (lone && rng() % 40 == 0) {
      out += lones[rng() % lones.size()];
      continue;
    }
    const std::u16string& p = valid[pick(rng)];
    for (int k = rng() % 3 == 0 ? 1 + static_cast<int>(rng() % 12) : 1; k > 0; --k) out += p;
  }
  return out;
}

TEST(Utf8BlockKernels, EncodeTextOfEveryLengthAndRoom) {
  std::mt19937 rng(3);
  for (const Level& level : VectorLevels()) {
    for (int iter = 0; iter < 60; ++iter) {
      const std::u16string text = RandomUnits(rng, 90, iter % 2 == 1);
      for (size_t n = 0; n <= text.size(); ++n) {
        const std::u16string cut = text.substr(0, n);
        const size_t bytes = RunEncode(&kernels::scalar::EncodeUtf8Plain, cut, 4 * n).bytes.size();
        for (size_t room : {size_t{0}, size_t{1}, bytes / 2, bytes + 59, bytes + 91, bytes + 92, bytes + kSpareRoom})
          CheckEncode(level, cut, room);
      }
    }
  }
}

TEST(Utf8BlockKernels, EncodeEveryRoomAndEveryLoneSurrogateOffset) {
  std::mt19937 rng(5);
  for (const Level& level : VectorLevels()) {
    const std::u16string text = RandomUnits(rng, 200, false);
    for (size_t room = 0; room <= 3 * text.size() + kSpareRoom; ++room) CheckEncode(level, text, room);
    for (Unichar lone : {Unichar{0xD800}, Unichar{0xDBFF}, Unichar{0xDC00}, Unichar{0xDFFF}}) {
      for (size_t at = 0; at <= 70; ++at) {
        std::u16string t = text;
        // Not inside a pair.
        size_t pos = at;
        while (pos < t.size() && (t[pos] & 0xFC00) == 0xDC00) ++pos;
        t.insert(pos, 1, lone);
        const EncodeOutcome vec = RunEncode(level.encode, t, 4 * t.size() + kSpareRoom);
        const bool pairs = (lone & 0xFC00) == 0xD800 && pos + 1 < t.size() && (t[pos + 1] & 0xFC00) == 0xDC00;
        if (!pairs) {
          ASSERT_LE(vec.consumed, pos) << HexUnits(t);
        }
        CheckEncode(level, t, 4 * t.size() + kSpareRoom);
      }
    }
  }
}

// Blocks of 8 with pairs: a pair, a lone surrogate or a pair cut by the end
// of the input at every unit of the first blocks, after units of each
// length; a high surrogate in a block's last lane takes its low one from the
// next block, and the block after starts a unit later.
TEST(Utf8BlockKernels, EncodePairsAtEveryLane) {
  const std::u16string pair = u"\U0001F600";
  const std::u16string hangul = u"\uAC00";
  struct Case {
    const char* name;
    std::u16string filler;
  };
  const Case fillers[] = {{"ascii", u"a"}, {"latin", u"\u00E9"}, {"cjk", u"\u4E2D"}, {"top", u"\uFFFF"}};
  const std::u16string inserts[] = {pair,
                                    pair + pair,
                                    pair + hangul + pair,
                                    std::u16string(1, 0xD83D),
                                    std::u16string(1, 0xDE00),
                                    std::u16string(1, 0xDE00) + pair,
                                    std::u16string(1, 0xD83D) + u"a"};
  for (const Level& level : VectorLevels()) {
    for (const Case& c : fillers) {
      for (const std::u16string& insert : inserts) {
        for (size_t at = 0; at <= 20; ++at) {
          std::u16string text;
          for (size_t i = 0; i < at; ++i) text += c.filler;
          text += insert;
          std::u16string full = text;
          for (size_t i = 0; i < 40; ++i) full += i % 5 == 4 ? pair : c.filler;
          SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(at));
          for (const std::u16string* t : {&text, &full}) {
            const size_t bytes = RunEncode(&kernels::scalar::EncodeUtf8Plain, *t, 4 * t->size()).bytes.size();
            for (size_t room : {bytes, bytes + 63, bytes + 64, bytes + 65, bytes + kSpareRoom})
              CheckEncode(level, *t, room);
          }
        }
      }
    }
  }
}

// --- The CPU level ------------------------------------------------------------

TEST(CpuLevel, NamesAndCapping) {
  for (CpuLevel level : {CpuLevel::kScalar, CpuLevel::kSse2, CpuLevel::kSsse3, CpuLevel::kAvx2}) {
    CpuLevel parsed = CpuLevel::kScalar;
    ASSERT_TRUE(kernels::ParseCpuLevel(kernels::CpuLevelName(level), &parsed));
    EXPECT_EQ(parsed, level);
  }
  CpuLevel untouched = CpuLevel::kSse2;
  EXPECT_FALSE(kernels::ParseCpuLevel("avx512", &untouched));
  EXPECT_FALSE(kernels::ParseCpuLevel("", &untouched));
  EXPECT_EQ(untouched, CpuLevel::kSse2);

  const CpuLevel before = kernels::ActiveCpuLevel();
  const CpuLevel best = kernels::SupportedCpuLevel();
  // Asking for more than the CPU has gives what it has, never more.
  EXPECT_EQ(kernels::SetActiveCpuLevel(CpuLevel::kAvx2), best);
  EXPECT_EQ(kernels::ActiveCpuLevel(), best);
  EXPECT_EQ(kernels::SetActiveCpuLevel(CpuLevel::kScalar), CpuLevel::kScalar);
  EXPECT_EQ(kernels::ActiveCpuLevel(), CpuLevel::kScalar);
  kernels::SetActiveCpuLevel(before);
#if KELVO_X86_LEVELS
  EXPECT_GE(static_cast<int>(best), static_cast<int>(CpuLevel::kSse2));
#else
  EXPECT_EQ(best, CpuLevel::kScalar);
#endif
}

// CI runs the tests once per level with KELVO_CPU set; the level in force
// is the one asked for, capped at the CPU's.
TEST(CpuLevel, FollowsTheEnvironment) {
  const char* name = std::getenv("KELVO_CPU");
  CpuLevel asked;
  if (name == nullptr || !kernels::ParseCpuLevel(name, &asked)) GTEST_SKIP() << "KELVO_CPU names no level";
  const int capped = std::min(static_cast<int>(asked), static_cast<int>(kernels::SupportedCpuLevel()));
  EXPECT_EQ(static_cast<int>(kernels::ActiveCpuLevel()), capped);
}

}  // namespace
}  // namespace kelvo
