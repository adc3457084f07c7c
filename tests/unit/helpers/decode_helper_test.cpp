// The decode helper's loops: the unmapped-byte rules of the single- and
// multi-table loops, their statuses and counts, the fast table, the
// component's identity, and invariance under chunking and output room.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/kernels/cpu_level.h"
#include "tests/unit/support/chunking_driver.h"
#include "tests/unit/support/helper_components.h"
#include "tables/mapping_tables.h"
#include "tables/shift_tables.h"
#include "tests/unit/support/tables.h"
#include "tests/unit/support/every_cpu_level.h"

namespace kelvo::test {
namespace {

std::string S(std::initializer_list<int> b) {
  std::string s;
  for (int x : b) s.push_back(static_cast<char>(x));
  return s;
}

// A single-byte charset: 0x20-0x7E identity, 0xA0-0xA3 indexed with a hole
// at 0xA1; control bytes and 0x7F-0x9F unmapped.
std::unique_ptr<OwnedMappingTable> SingleByteTable() {
  return MakeTable({{0, 0x0020, 0x007E, 0x0020}, {1, 0x00A0, 0x00A3, 0}}, {0x00A0, 0xFFFD, 0x0104, 0x0105});
}

// A Big5-like pair set: ASCII identity for 0x00-0x7E, a two-byte table for
// 0x81-0xFE that maps only 0xA440-0xA442.
struct Big5Like {
  std::unique_ptr<OwnedMappingTable> ascii = MakeTable({{0, 0x0000, 0x007F, 0x0000}});
  std::unique_ptr<OwnedMappingTable> big5 = MakeTable({{0, 0xA440, 0xA442, 0x4E00}});
  ShiftTable one = Plain(ONE_BYTE), two = Plain(TWO_BYTE);
  ByteRange ranges[2] = {{0x00, 0x7E}, {0x81, 0xFE}};
  const ShiftTable* shifts[2] = {&one, &two};
  const MappingTable* maps[2] = {&ascii->table, &big5->table};
};

struct Outcome {
  Result status;
  int32_t consumed;
  std::u16string out;
};

Outcome DecodeOnce(DecodeHelper* h, const std::string& in, int32_t room, const ShiftTable* shift,
                   const MappingTable* map) {
  std::vector<Unichar> dest(static_cast<size_t>(room) + kGuard, kGuardUnit);
  int32_t srcLength = static_cast<int32_t>(in.size()), destLength = room;
  const Result r = h->DecodeWithTable(in.data(), &srcLength, dest.data(), &destLength, shift, map);
  for (size_t g = static_cast<size_t>(room); g < dest.size(); ++g) EXPECT_EQ(dest[g], kGuardUnit);
  return {r, srcLength, std::u16string(dest.begin(), dest.begin() + destLength)};
}

Outcome DecodeMultiOnce(DecodeHelper* h, const std::string& in, int32_t room, int32_t n, const ByteRange* ranges,
                        const ShiftTable* const* shifts, const MappingTable* const* maps) {
  std::vector<Unichar> dest(static_cast<size_t>(room) + kGuard, kGuardUnit);
  int32_t srcLength = static_cast<int32_t>(in.size()), destLength = room;
  const Result r = h->DecodeWithTables(in.data(), &srcLength, dest.data(), &destLength, n, ranges, shifts, maps);
  for (size_t g = static_cast<size_t>(room); g < dest.size(); ++g) EXPECT_EQ(dest[g], kGuardUnit);
  return {r, srcLength, std::u16string(dest.begin(), dest.begin() + destLength)};
}

struct DecodeCase {
  const char* name;
  std::string in;
  int32_t room;
  Result status;
  int32_t consumed;
  std::u16string out;
};

TEST(DecodeWithTable, UnmappedCodesStatusesAndCounts) {
  auto h = NewDecodeHelper();
  auto t = SingleByteTable();
  const ShiftTable one = Plain(ONE_BYTE);
  const DecodeCase cases[] = {
      {"empty", "", 4, STATUS_OK, 0, u""},
      {"mapped", "Az", 4, STATUS_OK, 2, u"Az"},
      {"unmapped control bytes are themselves", S({0x00, 0x0A, 0x1F}), 4, STATUS_OK, 3,
       std::u16string(u"\0\n\x1F", 3)},
      {"unmapped 0x7F-0x9F and holes are U+FFFD", S({0x7F, 0x9F, 0xA1, 0xFF}), 4, STATUS_OK, 4,
       u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"indexed", S({0xA0, 0xA2, 0xA3}), 4, STATUS_OK, 3, u"\u00A0\u0104\u0105"},
      {"room 0", "A", 0, STATUS_MORE_OUTPUT, 0, u""},
      {"room short", "ABCDE", 3, STATUS_MORE_OUTPUT, 3, u"ABC"},
      {"room exact", "ABC", 3, STATUS_OK, 3, u"ABC"},
  };
  for (const auto& c : cases) {
    const Outcome o = DecodeOnce(h.get(), c.in, c.room, &one, &t->table);
    EXPECT_EQ(o.status, c.status) << c.name;
    EXPECT_EQ(o.consumed, c.consumed) << c.name;
    EXPECT_EQ(o.out, c.out) << c.name;
  }
}

TEST(DecodeWithTable, MultiByteClassesCutAndRejectedSequences) {
  auto h = NewDecodeHelper();
  // Two-byte codes 0xA440-0xA442 and 0x0041; code 0x0010 is unmapped and
  // below 0x20, so it comes out as itself even from two bytes.
  auto t = MakeTable({{0, 0xA440, 0xA442, 0x4E00}, {2, 0x0041, 0, 0x0041}});
  const ShiftTable two = Plain(TWO_BYTE), euc = Plain(EUC_TWO_BYTE);
  auto kscLike = MakeTable({{0, 0x3021, 0x3022, 0xAC00}});
  const DecodeCase cases[] = {
      {"two pairs", S({0xA4, 0x40, 0xA4, 0x42}), 4, STATUS_OK, 4, u"\u4E00\u4E02"},
      {"cut pair: complete ones counted", S({0xA4, 0x40, 0xA4}), 4, STATUS_MORE_INPUT, 2, u"\u4E00"},
      {"control code from two bytes", S({0x00, 0x10, 0x00, 0x41}), 4, STATUS_OK, 4, u"\u0010A"},
      {"unmapped pair", S({0xA5, 0x40}), 4, STATUS_OK, 2, u"\uFFFD"},
      {"room before the cut", S({0xA4, 0x40, 0xA4}), 1, STATUS_MORE_OUTPUT, 2, u"\u4E00"},
  };
  for (const auto& c : cases) {
    const Outcome o = DecodeOnce(h.get(), c.in, c.room, &two, &t->table);
    EXPECT_EQ(o.status, c.status) << c.name;
    EXPECT_EQ(o.consumed, c.consumed) << c.name;
    EXPECT_EQ(o.out, c.out) << c.name;
  }
  // EUC: the invalid marker decodes to U+FFFD with both bytes consumed.
  Outcome o = DecodeOnce(h.get(), S({0xB0, 0xA1, 0xB0, 0x41, 0xB0, 0xA2}), 8, &euc, &kscLike->table);
  EXPECT_EQ(o.status, STATUS_OK);
  EXPECT_EQ(o.out, u"\uAC00\uFFFD\uAC01");
  // A sequence the scanner rejects whatever follows stops the loop as if cut.
  const ShiftTable gb = Plain(GB18030_FOUR_BYTE);
  auto gbIndex = MakeTable({{0, 0x0000, 0xFFFF, 0x0000}});
  o = DecodeOnce(h.get(), S({0x81, 0x30, 0x81, 0x31, 0x81, 0x30, 0x81, 0x3A}), 8, &gb, &gbIndex->table);
  EXPECT_EQ(o.status, STATUS_MORE_INPUT);
  EXPECT_EQ(o.consumed, 4);
  EXPECT_EQ(o.out, u"\u0001");
}

// DecodeWithTable takes the class dispatch out of its loop for ONE_BYTE and
// TWO_BYTE; MULTI_RANGE tables with one cell of the same sub-class go
// through the general scanner. Both must give the same statuses, counts and
// units for every input length and room.
TEST(DecodeWithTable, SpecialisedLoopsEqualGeneralScanner) {
  auto h = NewDecodeHelper();
  auto single = SingleByteTable();
  auto pairs = MakeTable({{0, 0xA440, 0xA442, 0x4E00}, {2, 0x0041, 0, 0x0041}, {1, 0x4100, 0x4102, 0}},
                         {0x3042, 0xFFFD, 0x0012});
  const ShiftTable one = Plain(ONE_BYTE), two = Plain(TWO_BYTE), alt = Plain(TWO_BYTE_ALT);
  const ShiftTable oneCell = {1, MULTI_RANGE, {{RANGE_ONE_BYTE, 1, 0x00, 0xFF, 0, 0, 0, 0xFF}}};
  const ShiftTable twoCell = {1, MULTI_RANGE, {{RANGE_TWO_BYTE, 2, 0x00, 0xFF, 0, 0, 0xFF, 0xFF}}};
  struct Pair {
    const ShiftTable *fast, *general;
    const MappingTable* map;
  } pairsToCompare[] = {{&one, &oneCell, &single->table}, {&two, &twoCell, &pairs->table},
                        {&alt, &twoCell, &pairs->table}};
  std::mt19937 rng(7);
  const int alphabet[] = {0x00, 0x12, 0x41, 0x42, 0x7F, 0xA0, 0xA2, 0xA4, 0x40, 0xFF};
  std::string text;
  for (int i = 0; i < 41; ++i) text.push_back(static_cast<char>(alphabet[rng() % std::size(alphabet)]));
  for (const auto& p : pairsToCompare)
    for (size_t len = 0; len <= text.size(); len += 3)
      for (int32_t room = 0; room <= 42; room += 5) {
        const std::string in = text.substr(0, len);
        const Outcome a = DecodeOnce(h.get(), in, room, p.fast, p.map);
        const Outcome b = DecodeOnce(h.get(), in, room, p.general, p.map);
        EXPECT_EQ(a.status, b.status) << len << " " << room;
        EXPECT_EQ(a.consumed, b.consumed) << len << " " << room;
        EXPECT_EQ(a.out, b.out) << len << " " << room;
      }
}

TEST(DecodeWithTables, UnmappedByteRules) {
  auto h = NewDecodeHelper();
  Big5Like b;
  const DecodeCase cases[] = {
      {"empty", "", 4, STATUS_OK, 0, u""},
      {"ASCII and two-byte", S({0x41, 0xA4, 0x40, 0x42}), 8, STATUS_OK, 4, u"A\u4E00B"},
      {"byte outside every range", S({0x80, 0x41}), 8, STATUS_OK, 2, u"\uFFFDA"},
      {"0x7F outside every range", S({0x7F}), 8, STATUS_OK, 1, u"\uFFFD"},
      {"0xFF outside every range", S({0xFF}), 8, STATUS_OK, 1, u"\uFFFD"},
      {"unmapped 0xA0 is itself, trail decoded next", S({0xA0, 0x41}), 8, STATUS_OK, 2, u"\u00A0A"},
      {"unmapped 0xA0 with high trail", S({0xA0, 0xA1, 0xA1}), 8, STATUS_OK, 3, u"\u00A0\uFFFD"},
      {"unmapped pair, low trail: one byte", S({0xA5, 0x41}), 8, STATUS_OK, 2, u"\uFFFDA"},
      {"unmapped pair, high trail: both bytes", S({0xA5, 0xA1, 0x41}), 8, STATUS_OK, 3, u"\uFFFDA"},
      {"unmapped pair, trail 0x80", S({0xA5, 0x80}), 8, STATUS_OK, 2, u"\uFFFD"},
      {"unmapped pair, trail 0x7F", S({0xA5, 0x7F}), 8, STATUS_OK, 2, u"\uFFFD\uFFFD"},
      {"cut pair", S({0x41, 0xA4}), 8, STATUS_MORE_INPUT, 1, u"A"},
      {"room short", S({0x41, 0xA4, 0x40, 0x42}), 2, STATUS_MORE_OUTPUT, 3, u"A\u4E00"},
      {"room 0", S({0x41}), 0, STATUS_MORE_OUTPUT, 0, u""},
  };
  for (const auto& c : cases) {
    const Outcome o = DecodeMultiOnce(h.get(), c.in, c.room, 2, b.ranges, b.shifts, b.maps);
    EXPECT_EQ(o.status, c.status) << c.name;
    EXPECT_EQ(o.consumed, c.consumed) << c.name;
    EXPECT_EQ(o.out, c.out) << c.name;
  }
}

TEST(DecodeWithTables, ControlBytesAndNoTables) {
  auto h = NewDecodeHelper();
  // ASCII table without controls: 0x05 scans in range but does not map.
  auto printable = MakeTable({{0, 0x0020, 0x007E, 0x0020}});
  const ShiftTable one = Plain(ONE_BYTE);
  const ByteRange ranges[1] = {{0x00, 0x7F}};
  const ShiftTable* shifts[1] = {&one};
  const MappingTable* maps[1] = {&printable->table};
  Outcome o = DecodeMultiOnce(h.get(), S({0x05, 0x41, 0x7F, 0x1F}), 8, 1, ranges, shifts, maps);
  EXPECT_EQ(o.status, STATUS_OK);
  EXPECT_EQ(o.out, u"\u0005A\uFFFD\u001F");
  // No pairs at all: every byte goes through the unmapped rules.
  o = DecodeMultiOnce(h.get(), S({0x05, 0x41, 0xA0, 0xA4, 0x40}), 8, 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(o.status, STATUS_OK);
  EXPECT_EQ(o.consumed, 5);
  EXPECT_EQ(o.out, u"\u0005\uFFFD\u00A0\uFFFD\uFFFD");
}

TEST(DecodeWithTables, PlaneByteWithoutAPair) {
  // x-euc-tw shape: 0x8E is claimed only by the plane pairs. A plane byte no
  // pair reads (0xA1, plane 1's four-byte form) gives the invalid marker:
  // its two bytes become one U+FFFD and the rest decodes as plane 1.
  auto h = NewDecodeHelper();
  auto ascii = MakeTable({{0, 0x0000, 0x007F, 0x0000}});
  auto plane1 = MakeTable({{0, 0x2421, 0x2421, 0xFF10}});
  auto plane2 = MakeTable({{0, 0x2121, 0x2121, 0x4E42}});
  auto plane3 = MakeTable({{0, 0x2121, 0x2121, 0x4E28}});
  const ShiftTable one = Plain(ONE_BYTE), euc = Plain(EUC_TWO_BYTE), p2 = Plain(EUC_TW_PLANE_2),
                   p3 = Plain(EUC_TW_PLANE_3);
  const ByteRange ranges[4] = {{0x00, 0x7E}, {0xA1, 0xFE}, {0x8E, 0x8E}, {0x8E, 0x8E}};
  const ShiftTable* shifts[4] = {&one, &euc, &p2, &p3};
  const MappingTable* maps[4] = {&ascii->table, &plane1->table, &plane2->table, &plane3->table};
  const DecodeCase cases[] = {
      {"plane 2", S({0x8E, 0xA2, 0xA1, 0xA1}), 8, STATUS_OK, 4, u"\u4E42"},
      {"plane 3 after plane 2 fails to map", S({0x8E, 0xA3, 0xA1, 0xA1}), 8, STATUS_OK, 4, u"\u4E28"},
      {"plane 1 four-byte form", S({0x8E, 0xA1, 0xA4, 0xA1}), 8, STATUS_OK, 4, u"\uFFFD\uFF10"},
      {"cut plane sequence held", S({0x41, 0x8E, 0xA2, 0xA1}), 8, STATUS_MORE_INPUT, 1, u"A"},
      {"unmapped plane character, all bytes", S({0x8E, 0xA2, 0xA1, 0xA2, 0x41}), 8, STATUS_OK, 5, u"\uFFFDA"},
      // 0x41 in the sequence: only 0x8E is dropped, then 0xA2 0x41 is an EUC
      // pair with a low trail (0xA2 dropped), then "A", then 0xA1 is held.
      {"plane marker with a low byte", S({0x8E, 0xA2, 0x41, 0xA1}), 8, STATUS_MORE_INPUT, 3, u"\uFFFD\uFFFDA"},
  };
  for (const auto& c : cases) {
    const Outcome o = DecodeMultiOnce(h.get(), c.in, c.room, 4, ranges, shifts, maps);
    EXPECT_EQ(o.status, c.status) << c.name;
    EXPECT_EQ(o.consumed, c.consumed) << c.name;
    EXPECT_EQ(o.out, c.out) << c.name;
  }
}

TEST(DecodeWithTables, PairOrderAndOverlap) {
  auto h = NewDecodeHelper();
  // Two two-byte pairs over the same range: the first that maps decides;
  // one whose scan succeeds but whose lookup fails does not stop the pass.
  auto first = MakeTable({{0, 0xC6A1, 0xC6A1, 0x2460}});
  auto second = MakeTable({{0, 0xC6A1, 0xC6A2, 0xF000}});
  const ShiftTable two = Plain(TWO_BYTE);
  const ByteRange ranges[2] = {{0xA1, 0xC6}, {0xC6, 0xC8}};
  const ShiftTable* shifts[2] = {&two, &two};
  const MappingTable* maps[2] = {&first->table, &second->table};
  Outcome o = DecodeMultiOnce(h.get(), S({0xC6, 0xA1, 0xC6, 0xA2, 0xC7, 0xA1}), 8, 2, ranges, shifts, maps);
  EXPECT_EQ(o.status, STATUS_OK);
  EXPECT_EQ(o.out, u"\u2460\uF001\uFFFD");
  EXPECT_EQ(o.consumed, 6);
}

TEST(DecodeWithTables, ShortScannerInRangeDoesNotHoldWhenALaterOneScans) {
  // x-windows-949 shape: the composed-Hangul pair claims 0xA4 but needs 8
  // bytes; the EUC pair after it reads the same lead as a jamo.
  auto h = NewDecodeHelper();
  auto ascii = MakeTable({{0, 0x0000, 0x007F, 0x0000}});
  auto syllables = MakeTable({{0, 0xAC00, 0xD7A3, 0xAC00}});
  auto ksc = MakeTable({{0, 0x2454, 0x2454, 0x3164}, {0, 0x3021, 0x3021, 0xAC00}});
  const ShiftTable one = Plain(ONE_BYTE), composed = Plain(HANGUL_COMPOSED_8BIT), euc = Plain(EUC_TWO_BYTE);
  const ByteRange ranges[3] = {{0x00, 0x7E}, {0xA4, 0xA4}, {0xA1, 0xFE}};
  const ShiftTable* shifts[3] = {&one, &composed, &euc};
  const MappingTable* maps[3] = {&ascii->table, &syllables->table, &ksc->table};
  const std::string composedAc00 = S({0xA4, 0xD4, 0xA4, 0xA1, 0xA4, 0xBF, 0xA4, 0xD4});
  Outcome o = DecodeMultiOnce(h.get(), composedAc00 + S({0xB0, 0xA1}), 8, 3, ranges, shifts, maps);
  EXPECT_EQ(o.status, STATUS_OK);
  EXPECT_EQ(o.out, u"\uAC00\uAC00");
  o = DecodeMultiOnce(h.get(), S({0xA4, 0xD4, 0x41}), 8, 3, ranges, shifts, maps);
  EXPECT_EQ(o.status, STATUS_OK);
  EXPECT_EQ(o.out, u"\u3164A");
  // Only the composed pair claims the byte and it cannot scan: held.
  const ByteRange only[1] = {{0xA4, 0xA4}};
  o = DecodeMultiOnce(h.get(), S({0x41, 0xA4, 0xD4}), 8, 1, only, &shifts[1], &maps[1]);
  EXPECT_EQ(o.status, STATUS_MORE_INPUT);
  EXPECT_EQ(o.consumed, 1);
  EXPECT_EQ(o.out, u"\uFFFD");
}

// Random byte soup over a multi-pair charset and a single-table two-byte
// charset: every chunking and every room gives the one-call result.
TEST(DecodeHelperLoops, ChunkingAndRoomInvariance) {
  auto h = NewDecodeHelper();
  Big5Like b;
  // An x-euc-tw shape: a four-byte pair on 0x8E, which no other pair
  // claims, gives long, cut and invalid sequences. (Where a shorter pair
  // also claims a lead, as the composed-Hangul lead 0xA4 of x-windows-949,
  // a cut long sequence decodes through the shorter pair instead, so the
  // result depends on where the input was cut.)
  auto plane2 = MakeTable({{0, 0x2121, 0x2130, 0x4E42}});
  const ShiftTable p2 = Plain(EUC_TW_PLANE_2);
  const ByteRange ranges[3] = {{0x00, 0x7E}, {0xA1, 0xFE}, {0x8E, 0x8E}};
  const ShiftTable* shifts[3] = {&b.one, &b.two, &p2};
  const MappingTable* maps[3] = {b.maps[0], b.maps[1], &plane2->table};
  const DecodeStep multi = [&](const char* s, int32_t* sl, Unichar* d, int32_t* dl) {
    return h->DecodeWithTables(s, sl, d, dl, 3, ranges, shifts, maps);
  };
  const DecodeStep single = [&](const char* s, int32_t* sl, Unichar* d, int32_t* dl) {
    return h->DecodeWithTable(s, sl, d, dl, &b.two, b.maps[1]);
  };
  std::mt19937 rng(1234);
  const int alphabet[] = {0x41, 0x00, 0x1B, 0xA0, 0xA4, 0x40, 0x41, 0x42, 0x8E, 0xA2, 0xA1, 0xA3, 0x80, 0xFF, 0x7F};
  for (int trial = 0; trial < 6; ++trial) {
    std::string in = trial == 0 ? S({0x8E, 0xA2, 0xA1, 0xA1, 0x8E, 0xA2, 0xA1, 0x41}) : "";
    for (int i = 0; i < 40; ++i) in.push_back(static_cast<char>(alphabet[rng() % std::size(alphabet)]));
    for (const DecodeStep* step : {&multi, &single}) {
      auto run = [&](size_t chunk, int32_t room) {
        return DecodeInPieces(*step, in, chunk, room, CutBytes::kCallerHolds);
      };
      const DecodeRun whole = run(in.size(), static_cast<int32_t>(in.size()) + 1);
      for (size_t chunk = 1; chunk <= in.size(); ++chunk)
        EXPECT_EQ(run(chunk, 64), whole) << "chunk " << chunk << " trial " << trial;
      for (int32_t room = 1; room <= static_cast<int32_t>(in.size()); ++room)
        EXPECT_EQ(run(in.size(), room), whole) << "room " << room << " trial " << trial;
    }
  }
}

TEST(DecodeWithFastTable, CountsAndStatus) {
  auto h = NewDecodeHelper();
  Unichar table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<Unichar>(0x0400 + i);
  const std::string in = "0123456789";
  struct Case {
    int32_t srcLength, room;
    Result status;
    int32_t n;
  } cases[] = {{10, 4, STATUS_MORE_OUTPUT, 4}, {10, 10, STATUS_OK, 10}, {3, 10, STATUS_OK, 3},
               {0, 4, STATUS_OK, 0},           {5, 0, STATUS_MORE_OUTPUT, 0}};
  for (const auto& c : cases) {
    std::vector<Unichar> dest(static_cast<size_t>(c.room) + kGuard, kGuardUnit);
    int32_t srcLength = c.srcLength, destLength = c.room;
    EXPECT_EQ(h->DecodeWithFastTable(in.data(), &srcLength, dest.data(), &destLength, table, 256), c.status);
    EXPECT_EQ(srcLength, c.n);
    EXPECT_EQ(destLength, c.n);
    for (int32_t i = 0; i < c.n; ++i) EXPECT_EQ(dest[i], 0x0400 + in[i]);
    for (size_t g = static_cast<size_t>(c.room); g < dest.size(); ++g) EXPECT_EQ(dest[g], kGuardUnit);
  }
}

// The fast loop widens blocks of ASCII bytes only when the table decodes
// every one of 0x00-0x7F as itself, and looks every other block up. Held to
// one read per byte: tables that do and do not (one ASCII entry changed,
// 0x00 or 0x7F changed, no ASCII at all), texts of mostly ASCII with a high
// byte every few bytes and texts of mostly high bytes, every length cut
// around the 16-byte blocks and every room.
TEST(DecodeWithFastTable, BlocksEqualOneReadPerByte) {
  auto h = NewDecodeHelper();
  struct Table {
    const char* name;
    int changed;  // an entry below 0x80 that is not itself; -1: none
    bool asciiItself;
  };
  const Table tables[] = {{"ASCII and Cyrillic", -1, true}, {"yen at 0x5C", 0x5C, true},
                          {"0x00 changed", 0x00, true},     {"0x7F changed", 0x7F, true},
                          {"no ASCII", -1, false}};
  AtEveryCpuLevel([&] {
  std::mt19937 rng(20261225);
  for (const Table& t : tables) {
    Unichar table[256];
    for (int b = 0; b < 256; ++b)
      table[b] = static_cast<Unichar>(b < 0x80 && t.asciiItself ? b : 0x0400 + b);
    if (t.changed >= 0) table[t.changed] = 0x00A5;
    for (int text = 0; text < 40; ++text) {
      const unsigned highEvery = text % 2 ? 2 : 3 + rng() % 20;
      std::string in(static_cast<size_t>(16 + rng() % 120), '\0');
      for (char& c : in) {
        const unsigned roll = rng() % 100;
        c = static_cast<char>(rng() % highEvery == 0 ? 0x80 + rng() % 0x80
                              : roll < 5         ? (t.changed >= 0 ? t.changed : 0x7F)
                                                 : 0x20 + rng() % 0x60);
      }
      for (int32_t len = 0; len <= static_cast<int32_t>(in.size()); len += (len < 70 ? 1 : 13)) {
        for (int32_t room = 0; room <= len + 1; room += (room < 70 ? 1 : 7)) {
          std::vector<Unichar> dest(static_cast<size_t>(room) + kGuard, kGuardUnit);
          int32_t srcLength = len, destLength = room;
          const Result r = h->DecodeWithFastTable(in.data(), &srcLength, dest.data(), &destLength, table, 256);
          const int32_t n = std::min(len, room);
          EXPECT_EQ(r, len > room ? STATUS_MORE_OUTPUT : STATUS_OK) << t.name;
          ASSERT_EQ(srcLength, n) << t.name << " len " << len << " room " << room;
          ASSERT_EQ(destLength, n) << t.name << " len " << len << " room " << room;
          for (int32_t i = 0; i < n; ++i)
            if (dest[i] != table[static_cast<uint8_t>(in[i])]) {
              ADD_FAILURE() << t.name << " text " << text << " len " << len << " room " << room << " unit " << i;
              break;
            }
          for (size_t g = static_cast<size_t>(room); g < dest.size(); ++g)
            EXPECT_EQ(dest[g], kGuardUnit) << t.name << ": written past the room";
        }
      }
    }
  }
  });
}

// Calls long enough for the loop to look for stretches of bytes that decode
// as the byte plus one distance (and add instead of looking up): the
// library's tables that have them on one side or both sides of a hole and
// one that has none, and made tables with stretches at 0x80 and at 0xFF,
// two with one distance and a third with another. Texts mostly of the
// stretches' bytes and ASCII (DEL among it, which the ISO-8859 parts and
// KOI8 leave unmapped), with now and then a byte just outside one.
TEST(DecodeWithFastTable, LinearStretchesEqualOneReadPerByte) {
  auto h = NewDecodeHelper();
  struct Table {
    const char* name;
    std::vector<Unichar> entries;
  };
  std::vector<Table> tables;
  for (const auto& [name, map] : {std::pair{"windows-1251", &kWindows1251Decoding},
                                  std::pair{"ISO-8859-7", &kIso88597Decoding}, std::pair{"KOI8-R", &kKoi8RDecoding}}) {
    Table t{name, std::vector<Unichar>(256)};
    ASSERT_EQ(h->BuildFastTable(&kOneByteShiftTable, map, t.entries.data(), 256), STATUS_OK);
    tables.push_back(t);
  }
  Table made{"made", std::vector<Unichar>(256)};
  for (int b = 0; b < 256; ++b)
    made.entries[b] = static_cast<Unichar>(b < 0x80 ? b : b < 0x98 ? b + 0x300 : b < 0xA0 ? 0xFFFD : b < 0xC0 ? b + 0x100
                                                      : b < 0xD0 ? 0x2000 + b * 3 : b + 0x300);
  tables.push_back(made);
  Table wrap{"distance wraps", std::vector<Unichar>(256)};
  for (int b = 0; b < 256; ++b) wrap.entries[b] = static_cast<Unichar>(b < 0x80 ? b : b + 0xFF00);
  tables.push_back(wrap);
  AtEveryCpuLevel([&] {
  std::mt19937 rng(20261227);
  for (const Table& t : tables) {
    for (int text = 0; text < 6; ++text) {
      std::string in(static_cast<size_t>(512 + rng() % 700), '\0');
      const unsigned asciiShare = 10 + 20 * static_cast<unsigned>(text);
      for (char& c : in) {
        const unsigned roll = rng() % 1000;
        c = static_cast<char>(roll < asciiShare * 9   ? 0x20 + rng() % 0x60  // DEL too
                              : roll < 995            ? 0xC0 + rng() % 0x40
                              : roll < 998            ? 0x80 + rng() % 0x40
                                                      : rng() % 0x100);
      }
      for (int32_t len : {512, 527, 528, 600, static_cast<int32_t>(in.size())}) {
        if (len > static_cast<int32_t>(in.size())) continue;
        for (int32_t room : {len - 17, len - 1, len, len + 1}) {
          std::vector<Unichar> dest(static_cast<size_t>(room) + kGuard, kGuardUnit);
          int32_t srcLength = len, destLength = room;
          h->DecodeWithFastTable(in.data(), &srcLength, dest.data(), &destLength, t.entries.data(), 256);
          const int32_t n = std::min(len, room);
          ASSERT_EQ(destLength, n) << t.name;
          for (int32_t i = 0; i < n; ++i)
            if (dest[i] != t.entries[static_cast<uint8_t>(in[i])]) {
              ADD_FAILURE() << t.name << " text " << text << " len " << len << " room " << room << " unit " << i
                            << " byte " << std::hex << +static_cast<uint8_t>(in[i]);
              break;
            }
          for (size_t g = static_cast<size_t>(room); g < dest.size(); ++g)
            EXPECT_EQ(dest[g], kGuardUnit) << t.name << ": written past the room";
        }
      }
    }
  }
  });
}

// The library's tables whose high half has no stretches to add, which the
// vector levels look up by shuffles, and made ones that put every kind of
// unit in every one of the 128 high places (high bytes 0x00, 0xFF, the DEL
// entry changed or not): texts of all 256 byte values, DEL and ASCII among
// them, at every start 0-63, lengths on both sides of the 16- and 32-byte
// blocks and rooms that cut them, against one read per byte.
TEST(DecodeWithFastTable, ShuffledHighHalfEqualsOneReadPerByte) {
  auto h = NewDecodeHelper();
  struct Table {
    std::string name;
    std::vector<Unichar> entries;
  };
  std::vector<Table> tables;
  for (const auto& [name, map] :
       {std::pair{"KOI8-R", &kKoi8RDecoding}, std::pair{"KOI8-U", &kKoi8UDecoding},
        std::pair{"IBM866", &kIbm866Decoding}, std::pair{"IBM850", &kIbm850Decoding},
        std::pair{"IBM864", &kIbm864Decoding}, std::pair{"IBM855", &kIbm855Decoding}}) {
    Table t{name, std::vector<Unichar>(256)};
    ASSERT_EQ(h->BuildFastTable(&kOneByteShiftTable, map, t.entries.data(), 256), STATUS_OK);
    tables.push_back(t);
  }
  std::mt19937 rng(20261228);
  for (int made = 0; made < 3; ++made) {
    Table t{"made " + std::to_string(made), std::vector<Unichar>(256)};
    for (int b = 0; b < 256; ++b) t.entries[b] = static_cast<Unichar>(b);
    for (int b = 0x80; b < 0x100; ++b) {
      const unsigned kind = rng() % 4;
      t.entries[b] = static_cast<Unichar>(kind == 0 ? rng() % 0x100 : kind == 1 ? 0xFF00 | rng() % 0x100
                                                                                : rng() % 0x10000);
    }
    if (made != 0) t.entries[0x7F] = made == 1 ? 0xFFFD : 0x25A0;
    tables.push_back(t);
  }
  std::string text;
  for (int round = 0; round < 6; ++round)
    for (int b = 0; b < 256; ++b) text.push_back(static_cast<char>(round % 2 ? rng() % 256 : b));
  for (int b = 0; b < 200; ++b) text.push_back(static_cast<char>(rng() % 4 ? 0xC0 + rng() % 0x40 : 0x20));
  AtEveryCpuLevel([&] {
    for (const Table& t : tables) {
      for (size_t offset = 0; offset < 64; offset += (offset < 33 ? 1 : 7)) {
        for (int32_t len : {15, 16, 31, 32, 33, 63, 64, 65, 95, 511, 512, 513, 1000,
                            static_cast<int32_t>(text.size() - offset)}) {
          for (int32_t room : {len, len - 1, len - 17, len / 2 + 3, len + 5}) {
            if (room < 0) continue;
            std::vector<Unichar> dest(static_cast<size_t>(room) + kGuard, kGuardUnit);
            int32_t srcLength = len, destLength = room;
            h->DecodeWithFastTable(text.data() + offset, &srcLength, dest.data(), &destLength, t.entries.data(),
                                   256);
            const int32_t n = std::min(len, room);
            ASSERT_EQ(destLength, n) << t.name;
            ASSERT_EQ(srcLength, n) << t.name;
            for (int32_t i = 0; i < n; ++i)
              if (dest[i] != t.entries[static_cast<uint8_t>(text[offset + i])]) {
                ADD_FAILURE() << t.name << " offset " << offset << " len " << len << " room " << room << " unit "
                              << i << " byte " << std::hex << +static_cast<uint8_t>(text[offset + i]);
                break;
              }
            for (size_t g = static_cast<size_t>(room); g < dest.size(); ++g)
              ASSERT_EQ(dest[g], kGuardUnit) << t.name << ": written past the room";
          }
        }
      }
    }
  });
}

TEST(BuildFastTable, EqualsDecodingEachByteAndFastLoopEqualsTableLoop) {
  auto h = NewDecodeHelper();
  auto t = SingleByteTable();
  const ShiftTable one = Plain(ONE_BYTE);
  Unichar fast[256];
  ASSERT_EQ(h->BuildFastTable(&one, &t->table, fast, 256), STATUS_OK);
  for (int b = 0; b < 256; ++b) {
    const Outcome o = DecodeOnce(h.get(), std::string(1, static_cast<char>(b)), 1, &one, &t->table);
    ASSERT_EQ(o.out.size(), 1u);
    EXPECT_EQ(fast[b], o.out[0]) << b;
  }
  EXPECT_EQ(fast[0x0A], 0x000A);
  EXPECT_EQ(fast[0x7F], 0xFFFD);
  EXPECT_EQ(fast[0xA1], 0xFFFD);
  EXPECT_EQ(fast[0xA2], 0x0104);
  // All 256 byte values at every alignment 0-31 and lengths around the
  // unrolled block: the fast loop gives what the table loop gives.
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  all += all;
  for (size_t offset = 0; offset < 32; ++offset)
    for (size_t len : {size_t{0}, size_t{1}, size_t{7}, size_t{8}, size_t{9}, size_t{17}, all.size() - offset}) {
      const std::string in = all.substr(offset, len);
      const Outcome slow = DecodeOnce(h.get(), in, static_cast<int32_t>(in.size()), &one, &t->table);
      std::vector<Unichar> dest(in.size() + kGuard, kGuardUnit);
      int32_t srcLength = static_cast<int32_t>(in.size()), destLength = srcLength;
      EXPECT_EQ(h->DecodeWithFastTable(in.data(), &srcLength, dest.data(), &destLength, fast, 256), STATUS_OK);
      EXPECT_EQ(std::u16string(dest.begin(), dest.begin() + destLength), slow.out) << offset << " " << len;
      for (size_t g = in.size(); g < dest.size(); ++g) EXPECT_EQ(dest[g], kGuardUnit);
    }
}

TEST(BuildFastTable, MultiByteShiftTableLeavesNoEntryUnwritten) {
  // Misuse (a two-byte class) must not leave garbage: entries the loop does
  // not reach read as unmapped.
  auto h = NewDecodeHelper();
  auto t = MakeTable({{0, 0x0001, 0x0001, 0x0041}});
  const ShiftTable two = Plain(TWO_BYTE);
  Unichar fast[256];
  for (auto& u : fast) u = 0x1234;
  EXPECT_EQ(h->BuildFastTable(&two, &t->table, fast, 256), STATUS_OK);
  EXPECT_EQ(fast[0], 0x0041);  // bytes 00 01
  for (int b = 128; b < 256; ++b) EXPECT_EQ(fast[b], 0xFFFD) << b;
}

TEST(TableDecodeHelper, IdentityAndReferenceCounting) {
  QvPtr<qvISupports> base;
  ASSERT_EQ(CreateTableDecodeHelper(nullptr, qvISupports::IID, base.StartAssignmentVoid()), STATUS_OK);
  QvPtr<DecodeHelper> h = QvQuery<DecodeHelper>(base.get());
  ASSERT_TRUE(h);
  EXPECT_EQ(static_cast<qvISupports*>(h.get()), base.get());
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(h->QueryInterface(UnicodeDecoder::IID, &out), STATUS_NO_INTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(h->QueryInterface(EncodeHelper::IID, &out), STATUS_NO_INTERFACE);
  EXPECT_EQ(h->QueryInterface(DecodeHelper::IID, nullptr), STATUS_NULL_POINTER);
  EXPECT_EQ(h->AddRef(), 3u);
  EXPECT_EQ(h->Release(), 2u);
  EXPECT_EQ(h->ReservedA(nullptr, nullptr), STATUS_OK);
  EXPECT_EQ(h->ReservedB(nullptr), STATUS_OK);

  out = reinterpret_cast<void*>(1);
  EXPECT_EQ(CreateTableDecodeHelper(base.get(), DecodeHelper::IID, &out), STATUS_NO_AGGREGATION);
  EXPECT_EQ(out, nullptr);
  // An interface the helper lacks: the object is destroyed (LeakSanitizer
  // would report it otherwise) and the query's result returned.
  EXPECT_EQ(CreateTableDecodeHelper(nullptr, UnicodeEncoder::IID, &out), STATUS_NO_INTERFACE);
  EXPECT_EQ(out, nullptr);
  // The last release destroys and reports 0.
  qvISupports* raw = h.Forget();
  base = nullptr;
  EXPECT_EQ(raw->Release(), 0u);
}

}  // namespace
}  // namespace kelvo::test
