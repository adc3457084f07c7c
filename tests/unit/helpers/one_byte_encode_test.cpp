// The single-byte encode loop (blocks, window map, two-level lookup) held to
// the plain loop that takes the general steps one character at a time:
// every BMP code point through every generated single-byte table, random
// mixed texts in every room, a window map whose suspect byte is also a
// mapped character's byte, and the generated maps. Both loops must
// give the same status, counts and whole destination (nothing written past
// the bytes reported, guard bytes after the room).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/one_byte_encode.h"
#include "services/one_byte_window.h"
#include "tables/all_mapping_tables.h"
#include "tables/mapping_tables.h"
#include "tables/one_byte_window_maps.h"
#include "tables/shift_tables.h"
#include "tests/unit/support/tables.h"

namespace kelvo::test {
namespace {

constexpr uint8_t kFill = 0xCC;
constexpr size_t kGuardCount = 16;

struct Outcome {
  Result status;
  int32_t consumed;
  int32_t produced;
  std::vector<uint8_t> dest;  // the room and the guards after it
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

using Loop = std::function<Result(const Unichar*, int32_t*, uint8_t*, int32_t*)>;

Outcome RunLoop(const Loop& loop, const Unichar* src, int32_t n, int32_t room) {
  Outcome o{0, n, room, std::vector<uint8_t>(static_cast<size_t>(room) + kGuardCount, kFill)};
  o.status = loop(src, &o.consumed, o.dest.data(), &o.produced);
  return o;
}

Loop Plain(const MappingTable* t) {
  return [t](const Unichar* s, int32_t* sl, uint8_t* d, int32_t* dl) {
    return EncodeOneBytePlain(s, sl, d, dl, &kOneByteShiftTable, t);
  };
}
Loop Fast(const MappingTable* t) {
  return [t](const Unichar* s, int32_t* sl, uint8_t* d, int32_t* dl) { return EncodeOneByte(s, sl, d, dl, t); };
}
Loop FastWith(const MappingTable* t, const OneByteWindowMap* map) {
  return [t, map](const Unichar* s, int32_t* sl, uint8_t* d, int32_t* dl) {
    return EncodeOneByteWith(s, sl, d, dl, t, map);
  };
}

void ExpectSame(const Loop& fast, const Loop& plain, const Unichar* src, int32_t n, int32_t room,
                const std::string& where) {
  const Outcome f = RunLoop(fast, src, n, room), p = RunLoop(plain, src, n, room);
  EXPECT_EQ(f, p) << where << " n " << n << " room " << room << ": status " << std::hex << f.status << "/"
                  << p.status << std::dec << " consumed " << f.consumed << "/" << p.consumed << " produced "
                  << f.produced << "/" << p.produced;
  for (size_t g = static_cast<size_t>(room); g < p.dest.size(); ++g)
    if (p.dest[g] != kFill || f.dest[g] != kFill) ADD_FAILURE() << where << ": written past the room";
}

std::vector<Unichar> MappedCodePoints(const MappingTable* t) {
  std::vector<Unichar> mapped;
  for (uint32_t c = 0; c <= 0xFFFF; ++c) {
    uint16_t code;
    if (LookupCode(t, static_cast<uint16_t>(c), &code)) mapped.push_back(static_cast<Unichar>(c));
  }
  return mapped;
}

// Tables that write every code as one byte: those of the single-byte
// charsets.
std::vector<NamedMappingTable> SingleByteEncodingTables() {
  std::vector<NamedMappingTable> tables;
  for (size_t k = 0; k < kAllMappingTableCount; ++k) {
    const std::string name = kAllMappingTables[k].name;
    if (name.size() < 9 || name.compare(name.size() - 9, 9, " encoding") != 0) continue;
    bool oneByte = true;
    for (uint32_t c = 0; c <= 0xFFFF && oneByte; ++c) {
      uint16_t code;
      oneByte = !LookupCode(kAllMappingTables[k].table, static_cast<uint16_t>(c), &code) || code <= 0xFF;
    }
    if (oneByte) tables.push_back(kAllMappingTables[k]);
  }
  return tables;
}

// Every BMP code point, in order, through each table: each call offers up
// to 64 units with room for all, and the next call starts where the last
// stopped, so every unmapped code point ends a call at its own place in a
// block, and every mapped one is written inside blocks of its neighbours.
// Then the mapped code points alone in one text, which the block loops
// write whole.
TEST(OneByteEncode, EveryBmpCodePointThroughEverySingleByteTable) {
  std::vector<Unichar> all(0x10000);
  for (uint32_t c = 0; c <= 0xFFFF; ++c) all[c] = static_cast<Unichar>(c);
  const auto tables = SingleByteEncodingTables();
  ASSERT_GE(tables.size(), 40u);
  for (const NamedMappingTable& t : tables) {
    const Loop fast = Fast(t.table), plain = Plain(t.table);
    for (int32_t p = 0; p < 0x10000;) {
      const int32_t n = std::min<int32_t>(64, 0x10000 - p);
      Outcome f = RunLoop(fast, all.data() + p, n, 64), q = RunLoop(plain, all.data() + p, n, 64);
      if (f != q) {
        ADD_FAILURE() << t.name << " from U+" << std::hex << p;
        break;
      }
      p += q.consumed;
    }
    const std::vector<Unichar> mapped = MappedCodePoints(t.table);
    ExpectSame(fast, plain, mapped.data(), static_cast<int32_t>(mapped.size()),
               static_cast<int32_t>(mapped.size()), t.name);
  }
}

// Random texts of a table's own characters with now and then one it lacks
// (a surrogate, U+FFFF, DEL, a code point beyond the window), in every room
// from 0 up; after each call the text goes on from where the call stopped,
// as a converter does, so later parts meet small rooms too.
TEST(OneByteEncode, RandomMixedTextsInEveryRoom) {
  struct Named {
    const char* name;
    const MappingTable* table;
  };
  const Named tables[] = {{"ISO-8859-7", &kIso88597Encoding},     {"windows-1251", &kWindows1251Encoding},
                          {"KOI8-R", &kKoi8REncoding},             {"windows-1252", &kWindows1252Encoding},
                          {"ISO-8859-1", &kIso88591Encoding}};
  const Unichar rare[] = {0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xFFFF, 0xFFFD, 0x007F, 0x0800, 0x07FF, 0x20AC, 0x0000};
  std::mt19937 rng(20261222);
  for (const Named& t : tables) {
    const std::vector<Unichar> mapped = MappedCodePoints(t.table);
    std::vector<Unichar> script;  // the letters above ASCII, the usual text
    for (Unichar c : mapped)
      if (c >= 0x80) script.push_back(c);
    const Loop fast = Fast(t.table), plain = Plain(t.table);
    for (int text = 0; text < 24; ++text) {
      std::vector<Unichar> in(std::uniform_int_distribution<size_t>(0, 90)(rng));
      for (Unichar& c : in) {
        const unsigned roll = rng() % 100;
        c = roll < 2 ? rare[rng() % std::size(rare)]
            : roll < 40 ? static_cast<Unichar>(0x20 + rng() % 0x5F)
            : roll < 90 ? script[rng() % script.size()]
                        : mapped[rng() % mapped.size()];
      }
      for (int32_t room = 0; room <= static_cast<int32_t>(in.size()) + 2; ++room) {
        for (size_t p = 0; p < in.size();) {
          const int32_t n = static_cast<int32_t>(in.size() - p);
          ExpectSame(fast, plain, in.data() + p, n, room, std::string(t.name) + " text " + std::to_string(text));
          const Outcome q = RunLoop(plain, in.data() + p, n, room);
          if (q.consumed == 0) break;  // no room at all
          p += static_cast<size_t>(q.consumed);
        }
      }
    }
  }
}

// Mostly ASCII, as markup and English text are, with a letter of the table
// (or one it lacks) every few characters, so that the 16-unit blocks meet
// them at every place in a block, now and then two blocks in a row. Cut
// into calls of every length around the block sizes, each call in every
// room around them, and held to the plain loop; DEL is among the ASCII,
// which KOI8-R and the ISO-8859 parts do not write as itself.
TEST(OneByteEncode, AsciiTextWithLettersEveryFewCharacters) {
  struct Named {
    const char* name;
    const MappingTable* table;
  };
  const Named tables[] = {{"windows-1252", &kWindows1252Encoding}, {"KOI8-R", &kKoi8REncoding},
                          {"ISO-8859-7", &kIso88597Encoding},     {"windows-1251", &kWindows1251Encoding}};
  const Unichar unmapped[] = {0xD800, 0xFFFF, 0x0800, 0x4E00, 0x07FF};
  std::mt19937 rng(20261225);
  for (const Named& t : tables) {
    std::vector<Unichar> script;
    for (Unichar c : MappedCodePoints(t.table))
      if (c >= 0x80) script.push_back(c);
    const Loop fast = Fast(t.table), plain = Plain(t.table);
    for (int text = 0; text < 12; ++text) {
      const unsigned every = 2 + rng() % 40;
      std::vector<Unichar> in(static_cast<size_t>(100 + rng() % 100));
      for (Unichar& c : in) {
        const unsigned roll = rng() % 1000;
        c = rng() % every == 0 ? (roll < 30 ? unmapped[rng() % std::size(unmapped)] : script[rng() % script.size()])
            : roll < 10       ? Unichar{0x7F}
                              : static_cast<Unichar>(0x20 + rng() % 0x5F);
      }
      for (int32_t n : {15, 16, 17, 23, 24, 31, 32, 33, 47, 48, 49, 64, 65, 100}) {
        for (int32_t room = 0; room <= n + 1; ++room) {
          for (size_t p = 0; p + static_cast<size_t>(n) <= in.size(); p += 37)
            ExpectSame(fast, plain, in.data() + p, n, room,
                       std::string(t.name) + " text " + std::to_string(text) + " at " + std::to_string(p));
        }
      }
      // The whole text in one room after another, each call going on from
      // where the last stopped.
      for (int32_t room : {1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 64}) {
        for (size_t p = 0; p < in.size();) {
          const int32_t n = static_cast<int32_t>(in.size() - p);
          ExpectSame(fast, plain, in.data() + p, n, room, std::string(t.name) + " text " + std::to_string(text));
          p += static_cast<size_t>(RunLoop(plain, in.data() + p, n, room).consumed);
        }
      }
    }
  }
}

// The statuses at the edge of a block and of the room, with the bytes.
TEST(OneByteEncode, StatusesAtTheEdges) {
  // "Αθήνα " repeated: C1 E8 DE ED E1 20.
  std::u16string greek;
  while (greek.size() < 48) greek += u"Αθήνα ";
  const std::vector<uint8_t> word = {0xC1, 0xE8, 0xDE, 0xED, 0xE1, 0x20};
  struct Case {
    const char* name;
    size_t unmappedAt;  // where U+20AC (not in the 1987 edition) goes; npos: nowhere
    int32_t room;
    Result status;
    int32_t consumed;
  };
  constexpr size_t kNone = std::u16string::npos;
  const Case cases[] = {
      {"all fits", kNone, 48, STATUS_OK, 48},
      {"room ends the text", kNone, 20, STATUS_ENC_MORE_OUTPUT, 20},
      {"room of one block", kNone, 8, STATUS_ENC_MORE_OUTPUT, 8},
      {"no room", kNone, 0, STATUS_ENC_MORE_OUTPUT, 0},
      {"unmapped inside a block", 19, 48, STATUS_ENC_NO_MAPPING, 20},
      {"unmapped first in a block", 16, 48, STATUS_ENC_NO_MAPPING, 17},
      {"unmapped last in a block", 23, 48, STATUS_ENC_NO_MAPPING, 24},
      {"unmapped just past the room", 20, 20, STATUS_ENC_NO_MAPPING, 21},
      {"unmapped past the room", 21, 20, STATUS_ENC_MORE_OUTPUT, 20},
      {"unmapped with no room", 0, 0, STATUS_ENC_NO_MAPPING, 1},
  };
  for (const Case& c : cases) {
    std::u16string in = greek.substr(0, 48);
    if (c.unmappedAt != kNone) in[c.unmappedAt] = u'\u20AC';
    const Outcome o = RunLoop(Fast(&kIso88597Encoding), reinterpret_cast<const Unichar*>(in.data()),
                          static_cast<int32_t>(in.size()), c.room);
    EXPECT_EQ(o.status, c.status) << c.name;
    EXPECT_EQ(o.consumed, c.consumed) << c.name;
    const int32_t written = c.status == STATUS_ENC_NO_MAPPING ? c.consumed - 1 : c.consumed;
    ASSERT_EQ(o.produced, written) << c.name;
    for (int32_t k = 0; k < written; ++k) EXPECT_EQ(o.dest[k], word[k % 6]) << c.name << " byte " << k;
    for (size_t k = static_cast<size_t>(written); k < o.dest.size(); ++k)
      EXPECT_EQ(o.dest[k], kFill) << c.name << " byte " << k << " written but not reported";
  }
}

// A table in which every byte value is written for some code point below
// the window, so the suspect byte is also a real one: U+0000-U+00FF and
// U+0100-U+01FF both map to 0x00-0xFF, U+0300 to a code whose low byte is
// written (0x4141 as 0x41), U+0200-U+02FF are unmapped.
TEST(OneByteEncode, SuspectByteThatAlsoMaps) {
  auto t = MakeTable({{0, 0x0000, 0x00FF, 0x0000}, {0, 0x0100, 0x01FF, 0x0000}, {2, 0x0300, 0, 0x4141}});
  OneByteWindowMap map;
  BuildOneByteWindowMap(&t->table, &map);
  ASSERT_EQ(map.suspect, 0x00);  // every byte has two users but 0x41, which has three
  EXPECT_EQ(map.bytes[0x0200], map.suspect);
  const Loop fast = FastWith(&t->table, &map), plain = Plain(&t->table);
  const Unichar pick[] = {0x0000, 0x0100, 0x0041, 0x0141, 0x0300, 0x00FF, 0x01FF, 0x0061, 0x0200, 0x02FF, 0x0800};
  std::mt19937 rng(7);
  for (int text = 0; text < 200; ++text) {
    std::vector<Unichar> in(32 + rng() % 40);
    for (Unichar& c : in) {
      const unsigned roll = rng() % 100;
      c = roll < 60 ? static_cast<Unichar>(0x41 + rng() % 26) : pick[rng() % (roll < 97 ? 8 : std::size(pick))];
    }
    for (int32_t room : {0, 1, 7, 8, 9, 16, 31, 100})
      ExpectSame(fast, plain, in.data(), static_cast<int32_t>(in.size()), room, "text " + std::to_string(text));
  }
}

// Every single-byte encoding table of the library has its generated map, and
// that map is the one BuildOneByteWindowMap makes from the table; no other
// table of the registry has one.
TEST(OneByteEncode, EveryGeneratedWindowMapIsTheBuiltOne) {
  const auto tables = SingleByteEncodingTables();
  EXPECT_EQ(tables.size(), kOneByteEncodingTableCount);
  std::set<const OneByteWindowMap*> maps;
  for (const NamedMappingTable& t : tables) {
    const OneByteWindowMap* const map = FindOneByteWindowMap(t.table);
    ASSERT_NE(map, nullptr) << t.name;
    EXPECT_TRUE(maps.insert(map).second) << t.name << ": a map found for two tables";
    OneByteWindowMap built;
    BuildOneByteWindowMap(t.table, &built);
    EXPECT_EQ(map->suspect, built.suspect) << t.name;
    EXPECT_EQ(map->asciiReach, built.asciiReach) << t.name;
    for (uint32_t c = 0; c < kOneByteWindow; ++c)
      if (map->bytes[c] != built.bytes[c]) {
        ADD_FAILURE() << t.name << ": U+" << std::hex << c << " maps to " << +map->bytes[c] << ", built "
                      << +built.bytes[c];
        break;
      }
  }
  for (size_t k = 0; k < kAllMappingTableCount; ++k) {
    const NamedMappingTable& t = kAllMappingTables[k];
    const bool oneByte =
        std::any_of(tables.begin(), tables.end(), [&](const NamedMappingTable& s) { return s.table == t.table; });
    if (!oneByte) {
      EXPECT_EQ(FindOneByteWindowMap(t.table), nullptr) << t.name;
    }
  }
  // The reach of ASCII, where the tables differ.
  EXPECT_EQ(FindOneByteWindowMap(&kKoi8REncoding)->asciiReach, 0x7F);  // DEL left out
  EXPECT_EQ(FindOneByteWindowMap(&kWindows1252Encoding)->asciiReach, 0x80);
}

// Tables made at run time get no map, even when they share a generated
// table's page index: the map belongs to the generated table, not to its
// page index.
TEST(OneByteEncode, TablesMadeAtRunTimeGetNoWindowMap) {
  auto runtime = MakeTable({{0, 0x0000, 0x00FF, 0x0000}});
  const MappingTable copy = kKoi8REncoding;
  const MappingTable borrowed = {runtime->table.words, kIso88597Encoding.pageIndex, runtime->table.pages};
  // Page indexes just past the generated ones and inside one of them (only
  // the address is looked at).
  const uint16_t* const end = &kOneByteEncodingPageIndexes[0][0] + 256 * kOneByteEncodingTableCount;
  const MappingTable pastTheEnd = {runtime->table.words, end, runtime->table.pages};
  const MappingTable inside = {runtime->table.words, kKoi8REncoding.pageIndex + 1, runtime->table.pages};
  const struct {
    const char* name;
    const MappingTable* table;
  } cases[] = {{"compiled at run time", &runtime->table},
               {"a copy of KOI8-R", &copy},
               {"ISO-8859-7's page index", &borrowed},
               {"past the page indexes", &pastTheEnd},
               {"inside KOI8-R's page index", &inside}};
  for (const auto& c : cases) EXPECT_EQ(FindOneByteWindowMap(c.table), nullptr) << c.name;
  EXPECT_NE(FindOneByteWindowMap(&kKoi8REncoding), nullptr);
}

}  // namespace
}  // namespace kelvo::test
