// The Shift_JIS decoder's blocks of 64 bytes at every CPU level, held to the
// byte machine alone (input given one byte at a time, where no block and no
// pair is ever whole): Japanese-like text with faults of every class, each
// fault at every place of a block, runs of leads whose trails look like
// leads, every two-byte sequence set in text; in one call with guards past
// the room, cut before the end, and in pieces with rooms down to one unit.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "converters/eastasian/shift_jis_decoder.h"
#include "engine/kernels/cpu_level.h"
#include "tests/unit/support/chunking_driver.h"

namespace kelvo::test {
namespace {

using kernels::CpuLevel;

template <class F>
void AtEveryLevel(F f) {
  const CpuLevel before = kernels::ActiveCpuLevel();
  for (int level = 0; level <= static_cast<int>(kernels::SupportedCpuLevel()); ++level) {
    SCOPED_TRACE(kernels::CpuLevelName(static_cast<CpuLevel>(level)));
    kernels::SetActiveCpuLevel(static_cast<CpuLevel>(level));
    f();
    if (testing::Test::HasFatalFailure()) break;
  }
  kernels::SetActiveCpuLevel(before);
}

DecodeRun ByTheMachine(const std::string& bytes) {
  QvPtr<UnicodeDecoder> dec = Make<UnicodeDecoder>(CreateShiftJisDecoder);
  return DecodeInPieces(*dec, bytes, 1, static_cast<int32_t>(bytes.size()) + 1);
}

DecodeRun InPieces(const std::string& bytes, size_t piece, int32_t room) {
  QvPtr<UnicodeDecoder> dec = Make<UnicodeDecoder>(CreateShiftJisDecoder);
  return DecodeInPieces(*dec, bytes, piece, room);
}

void Push(std::string& s, std::initializer_list<int> bytes) {
  for (int b : bytes) s.push_back(static_cast<char>(b));
}

// The faults and the characters off the blocks' path, one piece each.
const std::vector<std::string>& Faults() {
  static const std::vector<std::string> faults = {
      {'\xB1'}, {'\xDF', '\xA1'},        // half-width katakana
      {'\xF0', '\x40'}, {'\xF9', '\xFC'},  // user-defined leads
      {'\x80'}, {'\xA0'}, {'\xFD'}, {'\xFF'},
      {'\x88', '\x20'},                  // a space after a lead is swallowed
      {'\x88', '\x7F'},                  // 0x7F is no trail
      {'\x81', '\x0A'},                  // a line feed after a lead
      {'\x85', '\x40'},                  // a lead of unassigned rows
      {'\x87', '\x9F'},                  // an unassigned cell
      {'\x88'},                          // a lead before whatever follows
      {'\x88', '\x88', '\x88'},          // a trail that is a lead, then a lead
      {'\xFC', '\xFC'}, {'\xE0', '\x9F'},  // trails in the lead ranges
  };
  return faults;
}

std::string JapaneseLikeText(std::mt19937& rng, size_t minBytes, int faultsPerThousand) {
  std::string s;
  while (s.size() < minBytes) {
    if (static_cast<int>(rng() % 1000) < faultsPerThousand) {
      s += Faults()[rng() % Faults().size()];
      continue;
    }
    switch (rng() % 6) {
      case 0: s += ".TH \"x\" 1"; break;
      case 1: s += rng() % 2 ? "\n" : " "; break;
      case 2:  // kanji whose trails are in the lead ranges
        for (unsigned k = 1 + rng() % 6; k > 0; --k)
          Push(s, {static_cast<int>(0x88 + rng() % 0x18), static_cast<int>(0x80 + rng() % 0x20)});
        break;
      default:  // hiragana and kanji
        for (unsigned k = 1 + rng() % 9; k > 0; --k) {
          if (rng() % 2)
            Push(s, {0x82, static_cast<int>(0x9F + rng() % 0x53)});
          else
            Push(s, {static_cast<int>(0x88 + rng() % 0x10), static_cast<int>(0x40 + rng() % 0x3F)});
        }
    }
  }
  return s;
}

TEST(ShiftJisBlocks, TextWithFaultsDecodesAsTheByteMachineDoes) {
  std::mt19937 rng(20261225);
  std::vector<std::string> texts;
  for (int faults : {0, 3, 30, 300}) texts.push_back(JapaneseLikeText(rng, 2500, faults));
  AtEveryLevel([&] {
    for (const std::string& text : texts) {
      const auto n = text.size();
      for (size_t cut = n - 70; cut <= n; ++cut) {
        const std::string part = text.substr(0, cut);
        ASSERT_EQ(InPieces(part, part.size(), static_cast<int32_t>(cut) + 2), ByTheMachine(part)) << "cut " << cut;
      }
      const DecodeRun ref = ByTheMachine(text);
      for (int32_t room = 1; room <= static_cast<int32_t>(n) + 2; room += room < 140 ? 1 : 97)
        ASSERT_EQ(InPieces(text, n, room), ref) << "room " << room;
      for (size_t piece : {size_t{5}, size_t{63}, size_t{64}, size_t{65}, size_t{700}})
        for (int32_t room : {1, 2, 63, 64, 65, 900})
          ASSERT_EQ(InPieces(text, piece, room), ref) << "piece " << piece << " room " << room;
    }
  });
}

TEST(ShiftJisBlocks, EveryFaultAtEveryPlaceOfABlock) {
  std::mt19937 rng(11);
  const std::string clean = JapaneseLikeText(rng, 300, 0);
  AtEveryLevel([&] {
    for (const std::string& fault : Faults())
      for (size_t before = 0; before < 130; ++before) {
        const std::string text = clean.substr(0, before) + fault + clean;
        ASSERT_EQ(InPieces(text, text.size(), static_cast<int32_t>(text.size())), ByTheMachine(text))
            << "fault at " << before;
      }
  });
}

TEST(ShiftJisBlocks, RunsOfLeadsOfEveryLengthAndPlace) {
  // A lead-range byte run of length `run` after `before` ASCII bytes: the
  // pairs and a last lone lead fall on every side of a block's end.
  AtEveryLevel([&] {
    for (size_t before = 0; before < 66; ++before)
      for (size_t run = 1; run <= 70; ++run) {
        std::string text(before, 'a');
        text.append(run, '\x89');
        text += "bc";
        text.append(64, 'z');
        ASSERT_EQ(InPieces(text, text.size(), static_cast<int32_t>(text.size())), ByTheMachine(text))
            << before << " then " << run;
      }
  });
}

TEST(ShiftJisBlocks, EveryPairInTextDecodesAsTheByteMachineDoes) {
  std::string text;
  for (int lead = 0x80; lead < 256; ++lead)
    for (int trail = 0; trail < 256; ++trail) {
      Push(text, {0x88, 0x9F, lead, trail, 0x82, 0xA0});
      text += (lead + trail) % 3 ? " " : "";
    }
  const DecodeRun ref = ByTheMachine(text);
  AtEveryLevel([&] {
    EXPECT_EQ(InPieces(text, text.size(), static_cast<int32_t>(text.size())), ref);
    EXPECT_EQ(InPieces(text, 4093, 1021), ref);
  });
}

}  // namespace
}  // namespace kelvo::test
