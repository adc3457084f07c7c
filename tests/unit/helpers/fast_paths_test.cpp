// The helpers' loops over long inputs (a per-call plan of the lead bytes,
// blocks of ASCII, direct writes per class) held to the plain loops: for
// random and hostile inputs, every cut of the source, rooms from 0 up and
// inputs and destinations off their usual alignment, both give the same
// status, the same counts and the same destination, byte for byte, guard
// units included.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "converters/catalogue/multi_byte_charsets.h"
#include "engine/table_decode.h"
#include "engine/table_encode.h"
#include "services/direct_encode_forms.h"
#include "tests/unit/support/chunking_driver.h"
#include "tests/unit/support/helper_components.h"
#include "tests/unit/support/tables.h"

namespace kelvo::test {
namespace {

using Table = std::unique_ptr<OwnedMappingTable>;

// A format-1 item over [first, last] whose entries come from `value`
// (kNoMapping for holes), added to items/map.
template <class F>
void AddIndexed(std::vector<Item>& items, std::vector<uint16_t>& map, uint16_t first, uint16_t last, F value) {
  // The item's last field is the index of its first entry in the shared map, so it has to be taken
  // before the entries are appended. The entry for code c then lies at that index plus c - first,
  // and several items can share one map.
  items.push_back({1, first, last, static_cast<uint16_t>(map.size())});
  // The counter is wider than the codes: with last at 0xFFFF a 16-bit counter would wrap to 0 and
  // the loop would never end.
  for (uint32_t c = first; c <= last; ++c) map.push_back(value(static_cast<uint16_t>(c)));
}

// Deterministic "random" mapping with holes: about one code in five unmapped.
uint16_t Scatter(uint16_t c, uint16_t base) {
  // The product wraps modulo 2^32 and its upper 16 bits are h. Code 1 gives h = 0x9E37, not a
  // multiple of 5, so with base 0x2500 it maps to 0x2500 + 0x0E37 = 0x3337. Code 0 gives h = 0 and
  // is a hole. Two codes may land on the same character, which Inverse has to settle.
  const uint32_t h = (c * 2654435761u) >> 16;
  return h % 5 == 0 ? kNoMapping : static_cast<uint16_t>(base + (h & 0x0FFF));
}

// Owns the shift and mapping tables of one configuration and keeps the pointer arrays that the
// loops take. Entry i of shifts, maps and, for decoding, ranges belong together, and their order
// is the order of the pairs.
struct PairSet {
  std::string name;
  std::vector<ShiftTable> shifts;
  std::vector<Table> maps;
  ByteRange ranges[8] = {};  // decoding only
  // Entry i goes with shift i and map i, and a list may have at most eight entries, the size of
  // the array.
  void SetRanges(std::initializer_list<std::pair<int, int>> list) {
    int i = 0;
    for (auto [low, high] : list) {
      ranges[i][0] = static_cast<uint8_t>(low);
      ranges[i][1] = static_cast<uint8_t>(high);
      ++i;
    }
  }
  std::vector<const ShiftTable*> shiftPtrs;
  std::vector<const MappingTable*> mapPtrs;
  // To be called once, after both vectors are complete: a later push into shifts could move its
  // elements and leave shiftPtrs dangling, and a second call would append every pointer again.
  void Bind() {
    for (const ShiftTable& s : shifts) shiftPtrs.push_back(&s);
    for (const Table& m : maps) mapPtrs.push_back(&m->table);
  }
};

// With last 0x7E, byte 0x7F has no mapping; with 0xFF the table covers Latin-1 as it stands.
Table AsciiTable(uint16_t last) { return MakeTable({{0, 0x0000, last, 0x0000}}); }

Table EucRowsTable() {
  // Also codes no EUC trail forms (trail bytes 0xA0, 0xFF, 0x80 after the
  // mask, the invalid marker) and the first bytes 0x80-0x9F, so that a
  // sequence taken for the wrong kind would show.
  std::vector<Item> items = {{0, 0x2121, 0x217E, 0x3000}, {2, 0x3020, 0, 0x2460}, {2, 0x307F, 0, 0x2461},
                             {2, 0x3000, 0, 0x2462},      {2, 0x00FF, 0, 0x2463}, {0, 0x8000, 0x9FFF, 0x6000}};
  std::vector<uint16_t> map;
  // The item runs straight through from 0x3021 to 0x3A7E, so it also gives entries to codes
  // between the rows, such as 0x3080, which a well-formed EUC pair does not produce.
  AddIndexed(items, map, 0x3021, 0x3A7E, [](uint16_t c) { return Scatter(c, 0xAC00); });
  AddIndexed(items, map, 0x7E21, 0x7E7E, [](uint16_t c) { return Scatter(c, 0x4E00); });
  items.push_back({2, 0x007F, 0, 0x2400});  // the marker code's neighbour
  return MakeTable(items, map);
}

Table TwoByteTable() {
  std::vector<Item> items;
  std::vector<uint16_t> map;
  AddIndexed(items, map, 0x8140, 0x8FFE, [](uint16_t c) { return Scatter(c, 0x5000); });
  AddIndexed(items, map, 0xC041, 0xCF7A, [](uint16_t c) { return Scatter(c, 0x00C0); });
  // These codes have a zero high byte, so only a pair with lead 0x00 forms them; the last set of
  // ranges in the "overlapping" set lets such a lead in.
  AddIndexed(items, map, 0x0001, 0x001F, [](uint16_t c) { return Scatter(c, 0x2500); });
  items.push_back({0, 0xE000, 0xE0FF, 0xE000});
  return MakeTable(items, map);
}

// One-byte decodings with holes, and with 'A' not itself.
Table OneByteTable() {
  std::vector<Item> items = {{2, 0x0041, 0, 0x0391}, {0, 0x0020, 0x007F, 0x0020}};
  std::vector<uint16_t> map;
  AddIndexed(items, map, 0x0080, 0x00FF, [](uint16_t c) { return Scatter(c, 0x0400); });
  return MakeTable(items, map);
}

// ASCII and the T.61 layout: one-byte ranges with holes, diacritic pairs.
Table T61LikeTable() {
  std::vector<Item> items = {{0, 0x0000, 0x007F, 0x0000}};
  std::vector<uint16_t> map;
  AddIndexed(items, map, 0x0080, 0x00FF, [](uint16_t c) { return Scatter(c, 0x0100); });
  // Leads 0xC0 to 0xCF are the ones that start a pair here, and the same bytes also have one-byte
  // entries in the item above, so reading a pair as two single bytes gives different text.
  AddIndexed(items, map, 0xC041, 0xCF7A, [](uint16_t c) { return Scatter(c, 0x1E00); });
  return MakeTable(items, map);
}

// A cell holds its kind, its length in bytes, the range of lead bytes, and the lowest and highest
// code as high and low byte. In the GR cell the codes are without high bits: bytes 0xB0 0xA1 form
// 0x3021. The two TWO_BYTE cells declare lengths of 1 and 3 on purpose, to hold both loops to the
// same behaviour when length and kind disagree.
constexpr ShiftTable kGrSs2Table = {5,
                                    MULTI_RANGE,
                                    {{RANGE_ONE_BYTE, 1, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x7F},
                                     {RANGE_SS2_BYTE, 2, 0x8E, 0x8E, 0x00, 0xA1, 0x00, 0xDF},
                                     {RANGE_TWO_BYTE, 1, 0x80, 0x8D, 0x80, 0x00, 0x8D, 0xFF},  // too short
                                     {RANGE_TWO_BYTE, 3, 0x8F, 0x9F, 0x8F, 0x00, 0x9F, 0xFF},  // too long
                                     {RANGE_TWO_BYTE_GR, 2, 0xA1, 0xFE, 0x21, 0x21, 0x7E, 0x7E}}};

std::vector<std::unique_ptr<PairSet>> DecodeSets() {
  std::vector<std::unique_ptr<PairSet>> sets;
  // The returned pointer stays valid while later sets are added, because the vector holds pointers
  // and growing it does not move a PairSet.
  auto add = [&](std::string name) {
    sets.push_back(std::make_unique<PairSet>());
    sets.back()->name = std::move(name);
    return sets.back().get();
  };
  PairSet* s = add("ascii+euc");
  s->shifts = {Plain(ONE_BYTE), Plain(EUC_TWO_BYTE)};
  s->maps.push_back(AsciiTable(0x7F));
  s->maps.push_back(EucRowsTable());
  s->SetRanges({{0x00, 0x7F}, {0xA1, 0xFE}});
  s = add("ascii-to-7e+euc");
  s->shifts = {Plain(ONE_BYTE), Plain(EUC_TWO_BYTE)};
  s->maps.push_back(AsciiTable(0x7E));
  s->maps.push_back(EucRowsTable());
  // Byte 0x7F is in neither range, so no pair claims it as a lead.
  s->SetRanges({{0x00, 0x7E}, {0xA1, 0xFE}});
  s = add("overlapping");
  s->shifts = {Plain(TWO_BYTE), Plain(ONE_BYTE), Plain(EUC_TWO_BYTE), Plain(ONE_BYTE_GL), Plain(TWO_BYTE_ALT)};
  s->maps.push_back(TwoByteTable());
  s->maps.push_back(OneByteTable());
  s->maps.push_back(EucRowsTable());
  s->maps.push_back(OneByteTable());
  s->maps.push_back(TwoByteTable());
  // The ranges overlap deliberately. Lead 0xA5 is in the first three of them, so the order of the
  // pairs decides what is tried first, and a plan made per lead byte has to keep that order.
  s->SetRanges({{0x80, 0xCF}, {0x20, 0xFF}, {0xA0, 0xFF}, {0x00, 0x1F}, {0x00, 0x10}});
  s = add("multi-range");
  s->shifts = {kT61Table, Plain(ONE_BYTE), kGrSs2Table};
  s->maps.push_back(T61LikeTable());
  s->maps.push_back(OneByteTable());
  s->maps.push_back(EucRowsTable());
  s->SetRanges({{0x00, 0xFF}, {0xC0, 0xCF}, {0x80, 0xFE}});
  s = add("gr-ss2-multi-range");
  s->shifts = {kGrSs2Table, Plain(EUC_SS3_TWO_BYTE)};
  s->maps.push_back(EucRowsTable());
  s->maps.push_back(EucRowsTable());
  s->SetRanges({{0x00, 0xFE}, {0x8F, 0x8F}});
  s = add("reversed-range");
  s->shifts = {Plain(EUC_TWO_BYTE), Plain(ONE_BYTE)};
  s->maps.push_back(EucRowsTable());
  s->maps.push_back(AsciiTable(0x7F));
  // The first range has its low end above its high end, so no byte lies within it, and a fast path
  // that fills a table from low to high must come to the same result as the plain comparison.
  s->SetRanges({{0xFE, 0xA1}, {0x00, 0x7F}});
  // Binding waits until here because the vectors of every set are now complete.
  for (auto& set : sets) set->Bind();
  return sets;
}

// Inputs: mostly text-like (ASCII runs, leads with good and bad trails, the
// leads of every table), every byte value, and a third of all lead-trail
// pairs, every trail after leads of each residue.
const std::vector<std::string>& DecodeInputs() {
  // Built on the first call and shared by every comparison afterwards. The seed is fixed, and the
  // standard fixes the sequence of mt19937, so a failure comes back with the same bytes.
  static std::vector<std::string> inputs;
  if (!inputs.empty()) return inputs;
  std::mt19937 rng(20261222);
  for (int k = 0; k < 6; ++k) {
    std::string s;
    // Every random input is longer than the length from which the lead-byte plan is used, so that
    // whole inputs go through the planned loop and only the cuts fall below it.
    while (s.size() < kPlannedDecodeMinimum + 200) {
      const unsigned pick = rng() % 8;
      if (pick < 3) {
        // The first three inputs have ASCII runs of up to 39 bytes, long enough for block copies;
        // the others stop at 3, so the loop keeps switching between ASCII and the rest.
        const unsigned run = rng() % (k < 3 ? 40 : 4);
        for (unsigned j = 0; j < run; ++j) s.push_back(static_cast<char>(0x20 + rng() % 0x5F));
      } else if (pick < 6) {
        s.push_back(static_cast<char>(0xA1 + rng() % 0x5E));
        // One pair in three gets a trail of any value, so valid leads are also followed by ASCII
        // and control bytes and by bytes outside 0xA1 to 0xFE.
        s.push_back(static_cast<char>(pick == 5 ? rng() % 256 : 0xA1 + rng() % 0x5E));
      } else {
        s.push_back(static_cast<char>(rng() % 256));
      }
    }
    inputs.push_back(s);
  }
  std::string all;
  for (int r = 0; r < 3; ++r)
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  inputs.push_back(all);
  std::string pairs;
  // The start makes b0 + b1 a multiple of 3: lead 0 takes trails 0, 3, 6 and so on, lead 1 takes
  // 2, 5, 8, lead 2 takes 1, 4, 7. Any three neighbouring leads together see all 256 trails, for
  // 21846 pairs instead of 65536.
  for (int b0 = 0; b0 < 256; ++b0)
    for (int b1 = (3 - b0 % 3) % 3; b1 < 256; b1 += 3) pairs += {static_cast<char>(b0), static_cast<char>(b1)};
  inputs.push_back(pairs);
  return inputs;
}

// Source lengths worth cutting at: the whole input, just before its end
// (cut sequences), and around the length `plan` from which the plan is made.
std::vector<int32_t> Cuts(int32_t n, int32_t plan) {
  std::vector<int32_t> cuts = {n, n - 1, n - 2, n - 3, 255, plan - 1, plan, plan + 1, plan + 44};
  std::vector<int32_t> out;
  // Lengths outside 0 to n are dropped, since the callers copy that many units from an input of n.
  // A value that occurs twice only repeats a comparison.
  for (int32_t c : cuts)
    if (c >= 0 && c <= n) out.push_back(c);
  return out;
}

// Takes every room from 0 to 20, where a sequence can fail to fit at each of its bytes, then each
// one within 6 of the plan's threshold, then a coarser walk past n. The last two are the exact fit
// and one more.
std::vector<int32_t> Rooms(int32_t n, int32_t plan) {
  std::vector<int32_t> rooms;
  for (int32_t r = 0; r <= 20; ++r) rooms.push_back(r);
  for (int32_t r = plan - 6; r <= plan + 6; ++r) rooms.push_back(r);
  // For a long input the span above the threshold is divided by 16, so that the number of rooms
  // hardly grows with its length.
  const int32_t step = n > 2 * plan ? (n - plan) / 16 : 37;  // long inputs: fewer rooms
  for (int32_t r = plan + 7; r <= n + 20; r += step) rooms.push_back(r);
  rooms.push_back(n);
  rooms.push_back(n + 1);
  return rooms;
}

using DecodeFn = std::function<Result(const char*, int32_t*, Unichar*, int32_t*)>;

// Runs both decoders on the same bytes at `srcOffset` into destinations at
// `destOffset` units past a guard-filled start, and compares everything.
void ExpectSameDecode(const DecodeFn& fast, const DecodeFn& plain, const std::string& input, int32_t length,
                      int32_t room, int srcOffset, int destOffset, const std::string& what) {
  // The 8 spare bytes leave room for the source offset, which is at most 3 in the callers here.
  std::vector<char> src(static_cast<size_t>(length) + 8);
  std::memcpy(src.data() + srcOffset, input.data(), static_cast<size_t>(length));
  // The offset of the destination uses up part of the two guard widths; what remains after the
  // room still catches overruns, and the units before the offset catch a write in front of the
  // destination.
  const size_t destUnits = static_cast<size_t>(room) + 2 * kGuard;
  std::vector<Unichar> a(destUnits, kGuardUnit), b(destUnits, kGuardUnit);
  // Each run gets its own pair of lengths because both are overwritten with the amounts used.
  int32_t aSrc = length, aDest = room, bSrc = length, bDest = room;
  const Result ra = fast(src.data() + srcOffset, &aSrc, a.data() + destOffset, &aDest);
  const Result rb = plain(src.data() + srcOffset, &bSrc, b.data() + destOffset, &bDest);
  // An ASSERT returns from this function only, so the caller's loops go on with the next
  // combination after a failure. Status and counts come first since a difference there explains
  // one in the contents.
  ASSERT_EQ(ra, rb) << what;
  ASSERT_EQ(aSrc, bSrc) << what;
  ASSERT_EQ(aDest, bDest) << what;
  ASSERT_TRUE(a == b) << what;  // the guards too: nothing written beyond what the plain loop writes
}

template <class Fast, class Plain>
void CompareDecodeOverInputs(Fast fast, Plain plain, const std::string& name) {
  for (const std::string& input : DecodeInputs()) {
    const auto n = static_cast<int32_t>(input.size());
    // The first alignment uses source offset 0 and destination offset 1, the second 3 and 2, so
    // the source is tried both on and off a word boundary.
    for (int32_t cut : Cuts(n, kPlannedDecodeMinimum))
      for (int32_t room : Rooms(cut, kPlannedDecodeMinimum))
        for (int align = 0; align < 2; ++align)
          ExpectSameDecode(fast, plain, input, cut, room, align * 3, align + 1,
                           name + " length " + std::to_string(cut) + " room " + std::to_string(room));
    // The whole of each input decodes alike however it is cut up.
    for (size_t chunk : {size_t{300}, size_t{1000}, input.size()}) {
      // Here the state between calls matters as well: with room 1 nearly every call ends for lack
      // of space, and with 4096 the end of the chunk is the usual reason to stop.
      for (int32_t room : {1, 600, 4096}) {
        const DecodeRun a = DecodeInPieces(fast, input, chunk, room, CutBytes::kCallerHolds);
        const DecodeRun b = DecodeInPieces(plain, input, chunk, room, CutBytes::kCallerHolds);
        EXPECT_EQ(a.stalls, 0) << name << " chunk " << chunk << " room " << room;
        EXPECT_EQ(a, b) << name << " chunk " << chunk << " room " << room;
      }
    }
  }
}

TEST(FastPaths, DecodeWithTablesMatchesThePlainLoop) {
  QvPtr<DecodeHelper> helper = NewDecodeHelper();
  for (const auto& set : DecodeSets()) {
    // The three arrays below belong to the set, which outlives the lambdas that refer to them.
    const auto count = static_cast<int32_t>(set->shifts.size());
    const ByteRange* ranges = set->ranges;
    const ShiftTable* const* shifts = set->shiftPtrs.data();
    const MappingTable* const* maps = set->mapPtrs.data();
    auto fast = [&](const char* s, int32_t* sl, Unichar* d, int32_t* dl) {
      return helper->DecodeWithTables(s, sl, d, dl, count, ranges, shifts, maps);
    };
    auto plain = [&](const char* s, int32_t* sl, Unichar* d, int32_t* dl) {
      return DecodeWithTablesPlain(s, sl, d, dl, count, ranges, shifts, maps);
    };
    CompareDecodeOverInputs(fast, plain, set->name);
    // Fewer pairs than given: every prefix of the set is a table set too.
    const std::string input = DecodeInputs()[0];
    // Starts at 0, where no pair may be tried at all although the arrays are not empty, and stops
    // short of the full count, which has just been compared. A plan must not take in ranges beyond
    // the count it was given.
    for (int32_t fewer = 0; fewer < count; ++fewer) {
      for (int32_t room : {0, 300, 1000}) {
        auto fastFewer = [&](const char* s, int32_t* sl, Unichar* d, int32_t* dl) {
          return helper->DecodeWithTables(s, sl, d, dl, fewer, ranges, shifts, maps);
        };
        auto plainFewer = [&](const char* s, int32_t* sl, Unichar* d, int32_t* dl) {
          return DecodeWithTablesPlain(s, sl, d, dl, fewer, ranges, shifts, maps);
        };
        ExpectSameDecode(fastFewer, plainFewer, input, static_cast<int32_t>(input.size()), room, 1, 0,
                         set->name + " with " + std::to_string(fewer) + " pairs");
      }
    }
  }
}

TEST(FastPaths, DecodeWithTableMatchesThePlainLoop) {
  QvPtr<DecodeHelper> helper = NewDecodeHelper();
  struct Case {
    const char* name;
    ShiftTable shift;
    Table map;
  };
  // Each shift meets a map whose codes it can form. The last case has a MULTI_RANGE table with no
  // cells, so no lead byte finds one whatever the map holds.
  Case cases[] = {{"t61", kT61Table, T61LikeTable()},
                  {"gr-ss2", kGrSs2Table, EucRowsTable()},
                  {"euc", Plain(EUC_TWO_BYTE), EucRowsTable()},
                  {"two-byte", Plain(TWO_BYTE), TwoByteTable()},
                  {"two-byte-alt", Plain(TWO_BYTE_ALT), TwoByteTable()},
                  {"shift-jis-cells", kShiftJisTable, TwoByteTable()},
                  {"empty-multi-range", ShiftTable{0, MULTI_RANGE, {}}, T61LikeTable()}};
  for (const Case& c : cases) {
    const ShiftTable* shift = &c.shift;
    const MappingTable* map = &c.map->table;
    auto fast = [&](const char* s, int32_t* sl, Unichar* d, int32_t* dl) {
      return helper->DecodeWithTable(s, sl, d, dl, shift, map);
    };
    auto plain = [&](const char* s, int32_t* sl, Unichar* d, int32_t* dl) {
      return DecodeWithTablePlain(s, sl, d, dl, shift, map);
    };
    CompareDecodeOverInputs(fast, plain, c.name);
  }
}

// ---------------------------------------------------------------------------
// Encoding.

Table Inverse(const OwnedMappingTable& decoding) {
  // Unichar -> code by scanning every code; the first code of a character wins.
  std::vector<uint16_t> codeOf(65536, kNoMapping);
  // Codes are visited in ascending order and a filled slot is left alone, so the lowest code of a
  // character is the one kept.
  for (uint32_t code = 0; code < 65536; ++code) {
    uint16_t u;
    // The lookup has to succeed before u is read, which the order of the two conditions ensures.
    if (LookupCode(&decoding.table, static_cast<uint16_t>(code), &u) && codeOf[u] == kNoMapping)
      codeOf[u] = static_cast<uint16_t>(code);
  }
  std::vector<Item> items;
  std::vector<uint16_t> map;
  // A page with at least one mapped character becomes one item of 256 entries, its holes marked
  // kNoMapping; an empty page gets no item. U+2460, code 0x3020 in the EUC rows, lands in the item
  // for 0x2400 to 0x24FF at entry 0x60. Even with all 256 pages the last item starts at map index
  // 0xFF00, which still fits its 16-bit field.
  for (uint32_t page = 0; page < 256; ++page) {
    bool any = false;
    for (uint32_t lo = 0; lo < 256; ++lo) any |= codeOf[page << 8 | lo] != kNoMapping;
    if (any)
      AddIndexed(items, map, static_cast<uint16_t>(page << 8), static_cast<uint16_t>(page << 8 | 0xFF),
                 [&](uint16_t u) { return codeOf[u]; });
  }
  return MakeTable(items, map);
}

std::vector<std::unique_ptr<PairSet>> EncodeSets() {
  std::vector<std::unique_ptr<PairSet>> sets;
  auto add = [&](std::string name) {
    sets.push_back(std::make_unique<PairSet>());
    sets.back()->name = std::move(name);
    return sets.back().get();
  };
  PairSet* s = add("ascii+euc");
  s->shifts = {Plain(ONE_BYTE), Plain(EUC_TWO_BYTE)};
  s->maps.push_back(AsciiTable(0x7F));
  // The decoding table is a temporary that dies at the end of this statement; Inverse has copied
  // the codes out by then, and its result does not refer to it.
  s->maps.push_back(Inverse(*EucRowsTable()));
  s = add("ascii-to-7e+two-byte");
  s->shifts = {Plain(ONE_BYTE), Plain(TWO_BYTE)};
  s->maps.push_back(AsciiTable(0x7E));
  s->maps.push_back(Inverse(*TwoByteTable()));
  s = add("t61-cells");
  s->shifts = {kT61Table};
  s->maps.push_back(Inverse(*T61LikeTable()));
  s = add("mixed-classes");
  // 'A' goes to the GL table; codes the Shift_JIS cells do not cover fail.
  s->shifts = {Plain(ONE_BYTE_GL), kShiftJisTable, Plain(EUC_TWO_BYTE), kEucJpHalfWidthTable, Plain(TWO_BYTE_LE),
               Plain(UCS4_BE)};
  s->maps.push_back(Inverse(*OneByteTable()));
  s->maps.push_back(Inverse(*TwoByteTable()));
  s->maps.push_back(Inverse(*EucRowsTable()));
  s->maps.push_back(AsciiTable(0xFF));
  s->maps.push_back(Inverse(*T61LikeTable()));
  // One item spans all 65536 units, so this pair is the fallback for characters that the five maps
  // before it leave out, and it makes the longest sequences of the set, four bytes.
  s->maps.push_back(MakeTable({{0, 0x0000, 0xFFFF, 0x0000}}));
  s = add("gr-ss2-cells");
  s->shifts = {kGrSs2Table, Plain(ONE_BYTE)};
  // Some codes fit a cell and some do not: U+3000 becomes 0x2121, the lowest code of the GR cell,
  // while U+305E becomes 0x217F, whose low byte is past that cell's 0x7E. U+8100 becomes 0x8F00
  // and meets the cell that declares three bytes.
  s->maps.push_back(MakeTable({{0, 0x0000, 0x00FF, 0x0000}, {0, 0x3000, 0x3FFF, 0x2121}, {0, 0x8000, 0x8FFF, 0x8E00}}));
  s->maps.push_back(AsciiTable(0x7F));
  for (auto& set : sets) set->Bind();
  return sets;
}

const std::vector<std::u16string>& EncodeInputs() {
  static std::vector<std::u16string> inputs;
  if (!inputs.empty()) return inputs;
  // Characters the fixtures map (and some they do not), with ASCII runs.
  std::vector<char16_t> pool;
  // The steps in these loops thin out each block that a fixture maps into while still reaching
  // many of its pages.
  for (char16_t c = 0x80; c < 0x200; c += 3) pool.push_back(c);
  for (char16_t c = 0x3000; c < 0x3100; c += 5) pool.push_back(c);
  for (char16_t c = 0xAC00; c < 0xBC00; c += 97) pool.push_back(c);
  for (char16_t c = 0x1E00; c < 0x2F00; c += 61) pool.push_back(c);
  for (char16_t c = 0x5000; c < 0x6000; c += 89) pool.push_back(c);
  // Adds single units at the edges, among them a lone surrogate, which the encoders receive as an
  // ordinary unit, and the last unit, U+FFFF.
  for (char16_t c : {0x8E41, 0x8F00, 0xE041, 0xD800, 0xFFFD, 0xFFFF, 0x0391}) pool.push_back(c);
  std::mt19937 rng(1222);
  for (int k = 0; k < 8; ++k) {
    std::u16string s;
    while (s.size() < kPlannedEncodeMinimum + 600) {
      if (rng() % 3 == 0) {
        const unsigned run = rng() % (k < 4 ? 50 : 5);
        // Runs cover 0x00 to 0x7F, control characters and 0x7F included, so a table that ends at
        // 0x7E is interrupted inside a run.
        for (unsigned j = 0; j < run; ++j) s.push_back(static_cast<char16_t>(rng() % 0x80));
      } else {
        s.push_back(pool[rng() % pool.size()]);
      }
    }
    inputs.push_back(s);
  }
  std::u16string ascii;
  // Gives 5120 ASCII units with one other character at the very end, so a loop that works through
  // blocks has to notice the change after a long stretch of them.
  for (int r = 0; r < 40; ++r)
    for (char16_t c = 0; c < 0x80; ++c) ascii.push_back(c);
  ascii.push_back(0x0100);
  inputs.push_back(ascii);
  return inputs;
}

using EncodeFn = std::function<Result(const Unichar*, int32_t*, char*, int32_t*)>;

void ExpectSameEncode(const EncodeFn& fast, const EncodeFn& plain, const std::u16string& input, int32_t length,
                      int32_t room, int srcOffset, int destOffset, const std::string& what) {
  // The counterpart of ExpectSameDecode with 16-bit units in and bytes out; the 4 spare units take
  // the source offset, at most 1 in the callers here.
  std::vector<Unichar> src(static_cast<size_t>(length) + 4);
  std::copy(input.begin(), input.begin() + length, src.begin() + srcOffset);
  const size_t destBytes = static_cast<size_t>(room) + 2 * kGuard;
  std::vector<char> a(destBytes, kGuardByte), b(destBytes, kGuardByte);
  int32_t aSrc = length, aDest = room, bSrc = length, bDest = room;
  const Result ra = fast(src.data() + srcOffset, &aSrc, a.data() + destOffset, &aDest);
  const Result rb = plain(src.data() + srcOffset, &bSrc, b.data() + destOffset, &bDest);
  ASSERT_EQ(ra, rb) << what;
  ASSERT_EQ(aSrc, bSrc) << what;
  ASSERT_EQ(aDest, bDest) << what;
  ASSERT_TRUE(a == b) << what;
}

template <class Fast, class Plain>
void CompareEncodeOverInputs(Fast fast, Plain plain, const std::string& name) {
  for (const std::u16string& input : EncodeInputs()) {
    const auto n = static_cast<int32_t>(input.size());
    // Rooms go up to twice the cut and a little beyond, enough for two bytes a unit. Sets with
    // longer sequences can still run out of room at the largest value, which both loops have to
    // report at the same unit.
    for (int32_t cut : Cuts(n, kPlannedEncodeMinimum))
      for (int32_t room : Rooms(2 * cut, kPlannedEncodeMinimum))
        for (int align = 0; align < 2; ++align)
          ExpectSameEncode(fast, plain, input, cut, room, align, align * 3 + 1,
                           name + " length " + std::to_string(cut) + " room " + std::to_string(room));
  }
}

TEST(FastPaths, EncodeWithTablesMatchesThePlainLoop) {
  QvPtr<EncodeHelper> helper = NewEncodeHelper();
  for (const auto& set : EncodeSets()) {
    const auto count = static_cast<int32_t>(set->shifts.size());
    const ShiftTable* const* shifts = set->shiftPtrs.data();
    const MappingTable* const* maps = set->mapPtrs.data();
    // Every prefix of the pairs is a configuration of its own: a character that a later table maps
    // has to fail while that table is left out.
    for (int32_t used = 1; used <= count; ++used) {
      auto fast = [&](const Unichar* s, int32_t* sl, char* d, int32_t* dl) {
        return helper->EncodeWithTables(s, sl, d, dl, used, shifts, maps);
      };
      auto plain = [&](const Unichar* s, int32_t* sl, char* d, int32_t* dl) {
        return EncodeWithTablesPlain(s, sl, d, dl, used, shifts, maps);
      };
      CompareEncodeOverInputs(fast, plain, set->name + " pairs " + std::to_string(used));
    }
  }
}

TEST(FastPaths, EncodeWithTableMatchesThePlainLoop) {
  QvPtr<EncodeHelper> helper = NewEncodeHelper();
  for (const auto& set : EncodeSets()) {
    // Takes each pair by itself, so characters that other pairs of the set would have caught end
    // in a no-mapping stop here.
    for (size_t t = 0; t < set->shifts.size(); ++t) {
      const ShiftTable* shift = set->shiftPtrs[t];
      if (shift->shiftClass == ONE_BYTE) continue;  // its own loop, tested with the single-byte encoders
      const MappingTable* map = set->mapPtrs[t];
      auto fast = [&](const Unichar* s, int32_t* sl, char* d, int32_t* dl) {
        return helper->EncodeWithTable(s, sl, d, dl, shift, map);
      };
      auto plain = [&](const Unichar* s, int32_t* sl, char* d, int32_t* dl) {
        return EncodeWithTablePlain(s, sl, d, dl, shift, map);
      };
      CompareEncodeOverInputs(fast, plain, set->name + " table " + std::to_string(t));
    }
  }
}

// ---------------------------------------------------------------------------
// The library's multi-byte encoders through their generated direct forms.

struct DirectCase {
  // Ties one library converter to its generated form and to three ways of running the same tables,
  // so that the tests can compare any of them with the plain loop.
  const MultiByteConverter* converter;
  const DirectEncodeForm* form;
  EncodeFn viaHelper;  // as the converter calls the helper
  EncodeFn direct;     // the engine's loop with the form, whatever the length
  EncodeFn plain;
};

// The returned functions hold the helper as a bare pointer, so the caller's QvPtr must outlive the
// cases.
std::vector<DirectCase> DirectCases(EncodeHelper* helper) {
  std::vector<DirectCase> cases;
  for (size_t k = 0; k < kMultiByteConverterCount; ++k) {
    const MultiByteConverter* c = &kMultiByteConverters[k];
    const DirectEncodeForm* form = kMultiByteDirectForms[k];
    // A converter without a generated form has nothing to compare and gets no case.
    if (!form) continue;
    const int32_t count = c->pairCount;
    const ShiftTable* const* shifts = c->shiftTables;
    const MappingTable* const* maps = c->mappingTables;
    DirectCase d{c, form, {}, {}, {}};
    // The converter's routine name selects the entry point: "multi-table" passes all its pairs,
    // and any other name uses the first pair only, through the single-table functions.
    if (std::string(c->routine) == "multi-table") {
      // Captures by value, since count and the table pointers are locals of this loop and the
      // function is returned in the case.
      d.viaHelper = [=](const Unichar* s, int32_t* sl, char* o, int32_t* ol) {
        return helper->EncodeWithTables(s, sl, o, ol, count, shifts, maps);
      };
      d.direct = [=](const Unichar* s, int32_t* sl, char* o, int32_t* ol) {
        return EncodeWithTables(s, sl, o, ol, count, shifts, maps, form);
      };
      d.plain = [=](const Unichar* s, int32_t* sl, char* o, int32_t* ol) {
        return EncodeWithTablesPlain(s, sl, o, ol, count, shifts, maps);
      };
    } else {
      d.viaHelper = [=](const Unichar* s, int32_t* sl, char* o, int32_t* ol) {
        return helper->EncodeWithTable(s, sl, o, ol, shifts[0], maps[0]);
      };
      d.direct = [=](const Unichar* s, int32_t* sl, char* o, int32_t* ol) {
        return EncodeWithTable(s, sl, o, ol, shifts[0], maps[0], nullptr, form);
      };
      d.plain = [=](const Unichar* s, int32_t* sl, char* o, int32_t* ol) {
        return EncodeWithTablePlain(s, sl, o, ol, shifts[0], maps[0]);
      };
    }
    cases.push_back(std::move(d));
  }
  return cases;
}

// The characters an encoder maps, for texts like its own.
std::vector<char16_t> Mapped(const DirectCase& d) {
  std::vector<char16_t> mapped;
  // Starts above ASCII because the text test adds its ASCII runs separately.
  for (uint32_t c = 0x80; c < 0x10000; ++c) {
    const Unichar u = static_cast<Unichar>(c);
    // Both lengths are set anew for each character since the call overwrites them. Sixteen bytes
    // exceed the 8 of a composed Hangul syllable, so a failure here means no mapping and not a
    // lack of room.
    int32_t one = 1, room = 16;
    char out[16];
    if (d.plain(&u, &one, out, &room) == STATUS_OK) mapped.push_back(static_cast<char16_t>(c));
  }
  return mapped;
}

TEST(FastPaths, EveryMultiByteEncoderWithADirectFormHasItFound) {
  QvPtr<EncodeHelper> helper = NewEncodeHelper();
  const std::vector<DirectCase> cases = DirectCases(helper.get());
  // Without this check an empty list would let the loop below pass without comparing anything.
  ASSERT_FALSE(cases.empty());
  for (const DirectCase& d : cases) {
    const MultiByteConverter& c = *d.converter;
    const DirectEncodeForm* found = std::string(c.routine) == "multi-table"
                                        ? FindDirectEncodeForm(c.pairCount, c.shiftTables, c.mappingTables)
                                        : FindDirectEncodeForm(c.shiftTables[0], c.mappingTables[0]);
    // Compares pointers: the lookup has to return the very form listed for the converter, not one
    // with equal contents.
    EXPECT_EQ(found, d.form) << c.charset;
    // Other pairs over the same arrays are not these pairs.
    if (c.pairCount > 1) {
      // The arrays are the same and only the count differs, so the lookup has to take the count
      // into account.
      EXPECT_EQ(FindDirectEncodeForm(c.pairCount - 1, c.shiftTables, c.mappingTables), nullptr) << c.charset;
    }
  }
}

TEST(FastPaths, DirectFormsMatchThePlainLoopOnEveryUnit) {
  // Every UTF-16 unit, in blocks of 64 consecutive units: each call goes on
  // from where the last one stopped (after an unmappable unit, or at a unit
  // the room cannot take) over the rest of the block and the 40 units after
  // it, so that every call is long enough for the form, with rooms of 1 to
  // many bytes.
  QvPtr<EncodeHelper> helper = NewEncodeHelper();
  constexpr int32_t kAfter = 40;
  // The start of a call is at most 63, so 104 - 63 = 41 units remain at the least, and no call
  // falls below the form's minimum.
  static_assert(kAfter >= kDirectEncodeMinimum);
  for (const DirectCase& d : DirectCases(helper.get())) {
    const std::string name = d.converter->charset;
    for (int32_t room : {1, 2, 3, 9, 300}) {
      for (uint32_t block = 0; block < 0x10000; block += 64) {
        std::vector<Unichar> units(64 + kAfter);
        // The mask lets the units after the last block wrap round to U+0000, so that block also
        // gets its full tail.
        for (uint32_t k = 0; k < units.size(); ++k) units[k] = static_cast<Unichar>((block + k) & 0xFFFF);
        int32_t at = 0;
        while (at < 64) {
          std::vector<char> a(static_cast<size_t>(room) + kGuard, kGuardByte), b = a;
          const auto left = static_cast<int32_t>(units.size()) - at;
          int32_t aSrc = left, aDest = room, bSrc = left, bDest = room;
          const Result ra = d.direct(units.data() + at, &aSrc, a.data(), &aDest);
          const Result rb = d.plain(units.data() + at, &bSrc, b.data(), &bDest);
          const std::string what = name + " at U+" + std::to_string(block + static_cast<uint32_t>(at)) +
                                   " room " + std::to_string(room);
          ASSERT_EQ(ra, rb) << what;
          ASSERT_EQ(aSrc, bSrc) << what;
          ASSERT_EQ(aDest, bDest) << what;
          ASSERT_TRUE(a == b) << what;
          if (rb == STATUS_ENC_MORE_OUTPUT && bSrc == 0) {
            // Eight bytes hold the longest sequence, so a call that takes nothing in such a room
            // is stuck, not short of space.
            if (room >= 8) FAIL() << what << ": no progress";
            // A room of 1 cannot take a two-byte character however often it is offered; stepping
            // over it lets the comparison reach the rest of the block.
            ++at;  // a unit longer than the room: skip it
          }
          // May go past 64, since the call also covers the tail; the units skipped that way belong
          // to the next block, which starts again at its own first unit.
          at += bSrc;
        }
      }
    }
  }
}

TEST(FastPaths, DirectFormsMatchThePlainLoopOnText) {
  // Texts of the encoder's own characters with ASCII runs of every length,
  // some characters it cannot write and some it writes longer, cut around
  // the thresholds and in every small room, through the helper as the
  // converters call it.
  QvPtr<EncodeHelper> helper = NewEncodeHelper();
  for (const DirectCase& d : DirectCases(helper.get())) {
    const std::vector<char16_t> mapped = Mapped(d);
    // An empty list would make the modulo in the text loop below divide by zero.
    ASSERT_FALSE(mapped.empty()) << d.converter->charset;
    std::mt19937 rng(20261225);
    for (int k = 0; k < 3; ++k) {
      std::u16string s;
      while (s.size() < kDirectEncodeMinimum + 300) {
        const unsigned pick = rng() % 10;
        if (pick < 3) {
          // The first text has ASCII runs of up to 39 units and otherwise only characters the
          // encoder maps, so long stretches succeed; the other two keep runs to 8 and mix in
          // arbitrary units, which end calls early.
          const unsigned run = rng() % (k == 0 ? 40 : 9);
          for (unsigned j = 0; j < run; ++j) s.push_back(static_cast<char16_t>(0x20 + rng() % 0x5F));
        } else if (pick < 9 || k == 0) {
          s.push_back(mapped[rng() % mapped.size()]);
        } else {
          s.push_back(static_cast<char16_t>(rng() % 0x10000));  // often unmapped, or a longer sequence
        }
      }
      const auto n = static_cast<int32_t>(s.size());
      // The text is at least 300 units longer than the minimum, so each of these lengths lies
      // within it. The step from one below the minimum to the minimum itself is where a choice by
      // length would change paths, and both the helper and the direct loop are held to the plain
      // result on each side.
      for (int32_t cut : {n, n - 1, kDirectEncodeMinimum - 1, kDirectEncodeMinimum, kDirectEncodeMinimum + 1,
                          kDirectEncodeMinimum + 7})
        for (int32_t room : Rooms(2 * cut, kDirectEncodeMinimum))
          for (const EncodeFn* fast : {&d.viaHelper, &d.direct})
            ExpectSameEncode(*fast, d.plain, s, cut, room, k % 2, k % 3,
                             std::string(d.converter->charset) + " text " + std::to_string(k) + " length " +
                                 std::to_string(cut) + " room " + std::to_string(room));
    }
  }
}

}  // namespace
}  // namespace kelvo::test
