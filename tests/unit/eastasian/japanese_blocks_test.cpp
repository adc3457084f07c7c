// The Shift_JIS and EUC-JP decoders' blocks of 64 bytes at every CPU level,
// held to the byte machine alone (input given one byte at a time, where no block and no
// pair is ever whole): Japanese-like text with faults of every class, each
// fault at every place of a block, runs of leads whose trails look like
// leads, every two-byte sequence set in text; in one call with guards past
// the room, cut before the end, and in pieces with rooms down to one unit.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "converters/eastasian/euc_jp_decoder.h"
#include "converters/eastasian/shift_jis_decoder.h"
#include "engine/kernels/cpu_level.h"
#include "tests/unit/support/chunking_driver.h"
#include "tests/unit/support/every_cpu_level.h"

namespace kelvo::test {
namespace {

void Push(std::string& s, std::initializer_list<int> bytes) {
  for (int b : bytes) s.push_back(static_cast<char>(b));
}

struct Charset {
  const char* name;
  Constructor create;
  // The faults and the characters off the blocks' path, one piece each.
  std::vector<std::string> faults;
  // A lead that is a lead anywhere, and the pair kinds of the text.
  int lead;
  void (*pair)(std::mt19937& rng, std::string& s);
};

const std::vector<Charset>& Charsets() {
  static const std::vector<Charset> charsets = {
      {"Shift_JIS",
       CreateShiftJisDecoder,
       {
           {'\xB1'}, {'\xDF', '\xA1'},          // half-width katakana
           {'\xF0', '\x40'}, {'\xF9', '\xFC'},  // user-defined leads
           {'\x80'}, {'\xA0'}, {'\xFD'}, {'\xFF'},
           {'\x88', '\x20'},                    // a space after a lead is swallowed
           {'\x88', '\x7F'},                    // 0x7F is no trail
           {'\x81', '\x0A'},                    // a line feed after a lead
           {'\x85', '\x40'},                    // a lead of unassigned rows
           {'\x87', '\x9F'},                    // an unassigned cell
           {'\x88'},                            // a lead before whatever follows
           {'\x88', '\x88', '\x88'},            // a trail that is a lead, then a lead
           {'\xFC', '\xFC'}, {'\xE0', '\x9F'},  // trails in the lead ranges
       },
       0x89,
       [](std::mt19937& rng, std::string& s) {
         switch (rng() % 3) {
           case 0: Push(s, {static_cast<int>(0x88 + rng() % 0x18), static_cast<int>(0x80 + rng() % 0x20)}); break;
           case 1: Push(s, {0x82, static_cast<int>(0x9F + rng() % 0x53)}); break;
           default: Push(s, {static_cast<int>(0x88 + rng() % 0x10), static_cast<int>(0x40 + rng() % 0x3F)});
         }
       }},
      {"EUC-JP",
       CreateEucJpDecoder,
       {
           {'\x8E', '\xB1'}, {'\x8E', '\x41'}, {'\x8E', '\xE0'},  // half-width katakana, good and bad
           {'\x8F', '\xA2', '\xB7'}, {'\x8F', '\x41', '\x42'},    // JIS X 0212, good and bad
           {'\x80'}, {'\xA0'}, {'\xFF'},
           {'\xA4', '\x0A'},                    // a line feed after a lead is kept
           {'\xA4', '\x41'},                    // a byte from 0x40 after a lead is not
           {'\xA4', '\xFF'},                    // 0xFF is no trail
           {'\xA9', '\xA1'},                    // an unassigned row
           {'\xA4'},                            // a lead before whatever follows
           {'\xA4', '\xA4', '\xA4'},            // three leads
       },
       0xB0,
       [](std::mt19937& rng, std::string& s) {
         if (rng() % 2)
           Push(s, {0xA4, static_cast<int>(0xA1 + rng() % 0x53)});
         else
           Push(s, {static_cast<int>(0xB0 + rng() % 0x20), static_cast<int>(0xA1 + rng() % 0x5E)});
       }},
  };
  return charsets;
}

DecodeRun ByTheMachine(const Charset& c, const std::string& bytes) {
  QvPtr<UnicodeDecoder> dec = Make<UnicodeDecoder>(c.create);
  return DecodeInPieces(*dec, bytes, 1, 8);  // a byte makes at most one unit
}

DecodeRun InPieces(const Charset& c, const std::string& bytes, size_t piece, int32_t room) {
  QvPtr<UnicodeDecoder> dec = Make<UnicodeDecoder>(c.create);
  return DecodeInPieces(*dec, bytes, piece, room);
}

// One call with room to spare: the units past the count are as they were.
void ExpectNothingPastTheCount(const Charset& c, const std::string& bytes) {
  QvPtr<UnicodeDecoder> dec = Make<UnicodeDecoder>(c.create);
  std::vector<Unichar> dest(bytes.size() + 80, kGuardUnit);
  auto srcLength = static_cast<int32_t>(bytes.size());
  auto destLength = static_cast<int32_t>(dest.size());
  dec->Convert(bytes.data(), &srcLength, dest.data(), &destLength);
  ASSERT_GE(destLength, 0);
  for (size_t i = static_cast<size_t>(destLength); i < dest.size(); ++i)
    ASSERT_EQ(dest[i], kGuardUnit) << "unit " << i << " past the count of " << destLength;
}

std::string JapaneseLikeText(const Charset& c, std::mt19937& rng, size_t minBytes, int faultsPerThousand) {
  std::string s;
  while (s.size() < minBytes) {
    if (static_cast<int>(rng() % 1000) < faultsPerThousand) {
      s += c.faults[rng() % c.faults.size()];
      continue;
    }
    switch (rng() % 4) {
      case 0: s += ".TH \"x\" 1"; break;
      case 1: s += rng() % 2 ? "\n" : " "; break;
      default:
        for (unsigned k = 1 + rng() % 9; k > 0; --k) c.pair(rng, s);
    }
  }
  return s;
}

TEST(JapaneseBlocks, TextWithFaultsDecodesAsTheByteMachineDoes) {
  for (const Charset& c : Charsets()) {
    SCOPED_TRACE(c.name);
    std::mt19937 rng(20261225);
    std::vector<std::string> texts;
    for (int faults : {0, 3, 30, 300}) texts.push_back(JapaneseLikeText(c, rng, 2500, faults));
    AtEveryCpuLevel([&] {
      for (const std::string& text : texts) {
        const auto n = text.size();
        for (size_t cut = n - 140; cut <= n; ++cut) ExpectNothingPastTheCount(c, text.substr(0, cut));
        for (size_t cut = n - 70; cut <= n; ++cut) {
          const std::string part = text.substr(0, cut);
          ASSERT_EQ(InPieces(c, part, part.size(), static_cast<int32_t>(cut) + 2), ByTheMachine(c, part))
              << "cut " << cut;
        }
        const DecodeRun ref = ByTheMachine(c, text);
        for (int32_t room = 1; room <= static_cast<int32_t>(n) + 2; room += room < 140 ? 1 : 97)
          ASSERT_EQ(InPieces(c, text, n, room), ref) << "room " << room;
        for (size_t piece : {size_t{5}, size_t{63}, size_t{64}, size_t{65}, size_t{700}})
          for (int32_t room : {1, 2, 63, 64, 65, 900})
            ASSERT_EQ(InPieces(c, text, piece, room), ref) << "piece " << piece << " room " << room;
      }
    });
  }
}

TEST(JapaneseBlocks, EveryFaultAtEveryPlaceOfABlock) {
  for (const Charset& c : Charsets()) {
    SCOPED_TRACE(c.name);
    std::mt19937 rng(11);
    const std::string clean = JapaneseLikeText(c, rng, 300, 0);
    AtEveryCpuLevel([&] {
      for (const std::string& fault : c.faults)
        for (size_t before = 0; before < 130; ++before) {
          const std::string text = clean.substr(0, before) + fault + clean;
          ExpectNothingPastTheCount(c, text);
          ASSERT_EQ(InPieces(c, text, text.size(), static_cast<int32_t>(text.size())), ByTheMachine(c, text))
              << "fault at " << before;
        }
    });
  }
}

TEST(JapaneseBlocks, RunsOfLeadsOfEveryLengthAndPlace) {
  // A run of `run` lead bytes after `before` ASCII bytes: the pairs and a
  // last lone lead fall on every side of a block's end.
  for (const Charset& c : Charsets()) {
    SCOPED_TRACE(c.name);
    AtEveryCpuLevel([&] {
      for (size_t before = 0; before < 66; ++before)
        for (size_t run = 1; run <= 70; ++run) {
          std::string text(before, 'a');
          text.append(run, static_cast<char>(c.lead));
          text += "bc";
          text.append(64, 'z');
          ExpectNothingPastTheCount(c, text);
          ASSERT_EQ(InPieces(c, text, text.size(), static_cast<int32_t>(text.size())), ByTheMachine(c, text))
              << before << " then " << run;
        }
    });
  }
}

TEST(JapaneseBlocks, EveryPairInTextDecodesAsTheByteMachineDoes) {
  for (const Charset& c : Charsets()) {
    SCOPED_TRACE(c.name);
    std::string text;
    std::mt19937 rng(3);
    for (int lead = 0x80; lead < 256; ++lead)
      for (int trail = 0; trail < 256; ++trail) {
        c.pair(rng, text);
        Push(text, {lead, trail});
        c.pair(rng, text);
        text += (lead + trail) % 3 ? " " : "";
      }
    const DecodeRun ref = ByTheMachine(c, text);
    AtEveryCpuLevel([&] {
      EXPECT_EQ(InPieces(c, text, text.size(), static_cast<int32_t>(text.size())), ref);
      EXPECT_EQ(InPieces(c, text, 4093, 1021), ref);
    });
  }
}

}  // namespace
}  // namespace kelvo::test
