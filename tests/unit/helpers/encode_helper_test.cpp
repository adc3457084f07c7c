// The encode helper's loops: statuses and counts (no mapping consumes the
// character, no room does not), the first mapping table deciding, the
// single-byte fast path against the general path, room invariance with
// guard bytes, the representable-set fills and the component's identity.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "tests/unit/support/chunking_driver.h"
#include "tests/unit/support/helper_components.h"
#include "tests/unit/support/tables.h"

namespace kelvo::test {
namespace {

// Holds what the call left in its two in/out lengths: consumed is the final source length, and out
// has as many bytes as the final destination length. The defaulted equality lets two paths be
// compared whole.
struct Outcome {
  Result status;
  int32_t consumed;
  std::vector<uint8_t> out;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

// Tells the call of only `room` bytes although the buffer has kGuard more, all filled with
// kGuardByte, so a write past the stated room shows up as a changed guard instead of corrupting
// the heap.
template <class Call>
Outcome Encode(const std::u16string& in, int32_t room, Call call) {
  std::vector<char> dest(static_cast<size_t>(room) + kGuard, static_cast<char>(kGuardByte));
  // Both lengths go in as the amount available and come back as the amount used, which is why they
  // are fresh locals for every call.
  int32_t srcLength = static_cast<int32_t>(in.size()), destLength = room;
  const Result r = call(in.data(), &srcLength, dest.data(), &destLength);
  for (size_t g = static_cast<size_t>(room); g < dest.size(); ++g)
    if (static_cast<uint8_t>(dest[g]) != kGuardByte) ADD_FAILURE() << "written past the destination, room " << room;
  EXPECT_GE(destLength, 0);
  EXPECT_LE(destLength, room);
  return {r, srcLength, std::vector<uint8_t>(dest.begin(), dest.begin() + destLength)};
}

// Latin-1-like: U+0000-U+007E and U+00A0-U+00FF, U+20AC to 0x80.
std::unique_ptr<OwnedMappingTable> LatinTable() {
  // A kind 0 item maps a range by offset, so U+00E9 gives 0xA0 + 0x49 = 0xE9; a kind 2 item maps a
  // single character and leaves its second field 0. The gap from U+007F to U+009F is what the
  // no-mapping cases rely on.
  return MakeTable({{0, 0x0000, 0x007E, 0x0000}, {0, 0x00A0, 0x00FF, 0x00A0}, {2, 0x20AC, 0, 0x0080}});
}

// An EUC-KR shape: ASCII, KS X 1001 as EUC, other syllables composed.
struct EucKrLike {
  std::unique_ptr<OwnedMappingTable> ascii = MakeTable({{0, 0x0000, 0x007F, 0x0000}});
  // Codes are stored without high bits: 0x3021 goes out as 0xB0 0xA1 under the EUC shift. U+AC00
  // and U+AC01 are also in the syllables table, so the order of the tables decides their form.
  std::unique_ptr<OwnedMappingTable> ksc = MakeTable({{0, 0xAC00, 0xAC01, 0x3021}, {2, 0x3164, 0, 0x2454}});
  std::unique_ptr<OwnedMappingTable> syllables = MakeTable({{0, 0xAC00, 0xD7A3, 0xAC00}});
  ShiftTable one = Plain(ONE_BYTE), euc = Plain(EUC_TWO_BYTE), composed = Plain(HANGUL_COMPOSED_8BIT);
  // These arrays point at members of this same object, so it is used where it was built; after a
  // move, `shifts` would still refer to the old object.
  const ShiftTable* shifts[3] = {&one, &euc, &composed};
  const MappingTable* maps[3] = {&ascii->table, &ksc->table, &syllables->table};
};

struct EncodeCase {
  const char* name;
  std::u16string in;
  int32_t room;
  Result status;
  int32_t consumed;
  std::vector<uint8_t> out;
};

TEST(EncodeWithTable, StatusesAndCounts) {
  auto h = NewEncodeHelper();
  auto t = LatinTable();
  const ShiftTable one = Plain(ONE_BYTE);
  // With "A", U+0080, "B" the count is 2, the failing character included, while out holds only the
  // byte of A. A short room leaves the count before the character that did not fit, so the caller
  // can offer that one again.
  const EncodeCase cases[] = {
      {"empty", u"", 4, STATUS_OK, 0, {}},
      {"mapped", u"A\u00E9\u20AC", 4, STATUS_OK, 3, Bytes({0x41, 0xE9, 0x80})},
      {"no mapping: consumed, bytes before it written", u"A\u0080B", 4, STATUS_ENC_NO_MAPPING, 2, Bytes({0x41})},
      {"U+007F unmapped", u"\u007F", 4, STATUS_ENC_NO_MAPPING, 1, {}},
      {"room 0", u"A", 0, STATUS_ENC_MORE_OUTPUT, 0, {}},
      {"room short: not consumed", u"ABC", 2, STATUS_ENC_MORE_OUTPUT, 2, Bytes({0x41, 0x42})},
      {"full, then an unmapped one: lookup comes first", u"AB\u0080", 2, STATUS_ENC_NO_MAPPING, 3,
       Bytes({0x41, 0x42})},
      {"unmapped first even with no room", u"\u0080", 0, STATUS_ENC_NO_MAPPING, 1, {}},
  };
  for (const auto& c : cases) {
    const Outcome o = Encode(c.in, c.room, [&](const Unichar* s, int32_t* sl, char* d, int32_t* dl) {
      return h->EncodeWithTable(s, sl, d, dl, &one, &t->table);
    });
    EXPECT_EQ(o.status, c.status) << c.name;
    EXPECT_EQ(o.consumed, c.consumed) << c.name;
    EXPECT_EQ(o.out, c.out) << c.name;
  }
  // The general path: a two-byte class with room for half a character.
  const ShiftTable two = Plain(TWO_BYTE);
  // A has the code 0x0041 and takes two bytes, 0x00 0x41. The one byte left cannot hold B, and no
  // half of it may be written or counted.
  const Outcome o = Encode(u"AB", 3, [&](const Unichar* s, int32_t* sl, char* d, int32_t* dl) {
    return h->EncodeWithTable(s, sl, d, dl, &two, &t->table);
  });
  EXPECT_EQ(o.status, STATUS_ENC_MORE_OUTPUT);
  EXPECT_EQ(o.consumed, 1);
  EXPECT_EQ(o.out, Bytes({0x00, 0x41}));
}

// The single-byte fast path against the general loop: a MULTI_RANGE table
// with one one-byte cell over codes 0x00-0xFF writes the same bytes through
// GenerateSequence. Every prefix of a mixed text, every room.
TEST(EncodeWithTable, OneByteFastPathEqualsGeneralPath) {
  auto h = NewEncodeHelper();
  auto t = LatinTable();
  const ShiftTable one = Plain(ONE_BYTE);
  // The cell has to span every code the Latin table yields, up to 0xFF; a narrower one would make
  // the general path refuse characters that the fast path writes.
  const ShiftTable general = {1, MULTI_RANGE, {{RANGE_ONE_BYTE, 1, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF}}};
  const std::u16string text = u"Caf\u00E9 \u20AC5 \u0080x\u00FF\u007F\u00A0end";
  int compared = 0;
  for (size_t len = 0; len <= text.size(); ++len)
    for (int32_t room = 0; room <= static_cast<int32_t>(text.size()) + 1; ++room) {
      const std::u16string in = text.substr(0, len);
      auto with = [&](const ShiftTable* s) {
        return Encode(in, room, [&](const Unichar* src, int32_t* sl, char* d, int32_t* dl) {
          return h->EncodeWithTable(src, sl, d, dl, s, &t->table);
        });
      };
      EXPECT_EQ(with(&one), with(&general)) << "len " << len << " room " << room;
      ++compared;
    }
  // The text has 16 units, hence 17 prefixes and 18 rooms, 306 comparisons. Shortening it by one
  // unit gives 272 and fails here.
  EXPECT_GT(compared, 300);
}

TEST(EncodeWithTables, FirstTableThatMapsDecides) {
  auto h = NewEncodeHelper();
  EucKrLike k;
  auto call = [&](int32_t n) {
    // The count is captured by value because the returned lambda outlives the parameter; the
    // helper and the tables are locals of the test and can be captured by reference.
    return [&, n](const Unichar* s, int32_t* sl, char* d, int32_t* dl) {
      return h->EncodeWithTables(s, sl, d, dl, n, k.shifts, k.maps);
    };
  };
  // U+AC02 is syllable index 2: first consonant 0, vowel 0, final 2. It becomes the filler pair
  // 0xA4 0xD4 followed by three pairs, 8 bytes in all, so after an A in a room of 8 the remaining
  // 7 are too few.
  const EncodeCase cases[] = {
      {"ASCII", u"A", 8, STATUS_OK, 1, Bytes({0x41})},
      {"KS X 1001 before the composed pair", u"\uAC00", 8, STATUS_OK, 1, Bytes({0xB0, 0xA1})},
      {"syllable outside KS X 1001: composed", u"\uAC02", 8, STATUS_OK, 1,
       Bytes({0xA4, 0xD4, 0xA4, 0xA1, 0xA4, 0xBF, 0xA4, 0xA2})},
      {"7 bytes for the composed form: not consumed", u"A\uAC02", 8, STATUS_ENC_MORE_OUTPUT, 1, Bytes({0x41})},
      {"no table maps", u"A\u00E9B", 8, STATUS_ENC_NO_MAPPING, 2, Bytes({0x41})},
      {"room 0", u"A", 0, STATUS_ENC_MORE_OUTPUT, 0, {}},
  };
  for (const auto& c : cases) {
    const Outcome o = Encode(c.in, c.room, call(3));
    EXPECT_EQ(o.status, c.status) << c.name;
    EXPECT_EQ(o.consumed, c.consumed) << c.name;
    EXPECT_EQ(o.out, c.out) << c.name;
  }
  // No tables: the first character is unmappable and consumed.
  const Outcome none = Encode(u"AB", 8, call(0));
  EXPECT_EQ(none.status, STATUS_ENC_NO_MAPPING);
  EXPECT_EQ(none.consumed, 1);
  EXPECT_TRUE(none.out.empty());
}

TEST(EncodeWithTables, NoRoomIsNotRetriedWithALaterTable) {
  // U+0041 maps in both tables; the first writes two bytes. With one byte of
  // room the step stops rather than using the second table's one byte.
  auto h = NewEncodeHelper();
  auto wide = MakeTable({{0, 0x0041, 0x0041, 0x0041}});
  auto narrow = MakeTable({{0, 0x0000, 0x007F, 0x0000}});
  const ShiftTable two = Plain(TWO_BYTE), one = Plain(ONE_BYTE);
  const ShiftTable* shifts[2] = {&two, &one};
  const MappingTable* maps[2] = {&wide->table, &narrow->table};
  const Outcome o = Encode(u"A", 1, [&](const Unichar* s, int32_t* sl, char* d, int32_t* dl) {
    return h->EncodeWithTables(s, sl, d, dl, 2, shifts, maps);
  });
  EXPECT_EQ(o.status, STATUS_ENC_MORE_OUTPUT);
  // Zero shows that the character stays with the caller; had the second table been tried, the
  // count would be 1.
  EXPECT_EQ(o.consumed, 0);
  EXPECT_TRUE(o.out.empty());
}

// Encoding a text in steps, each with the same room (at least one whole
// sequence), gives the bytes of one call; a no-mapping stop resumes after
// the character.
TEST(EncodeHelperLoops, RoomInvariance) {
  auto h = NewEncodeHelper();
  EucKrLike k;
  std::mt19937 rng(99);
  // The mix gives sequences of one, two and eight bytes (U+AC02 and U+D7A3 are composed) and
  // U+00E9, which no table maps.
  const char16_t alphabet[] = {u'A', u'z', 0xAC00, 0xAC01, 0xAC02, 0xD7A3, 0x3164, 0x00E9};
  for (int trial = 0; trial < 5; ++trial) {
    std::u16string text;
    for (int i = 0; i < 30; ++i) text.push_back(alphabet[rng() % std::size(alphabet)]);
    auto run = [&](int32_t room) {
      std::vector<uint8_t> bytes;
      std::vector<size_t> unmapped;
      size_t pos = 0;
      while (pos < text.size()) {
        const Outcome o = Encode(text.substr(pos), room, [&](const Unichar* s, int32_t* sl, char* d, int32_t* dl) {
          return h->EncodeWithTables(s, sl, d, dl, 3, k.shifts, k.maps);
        });
        bytes.insert(bytes.end(), o.out.begin(), o.out.end());
        pos += static_cast<size_t>(o.consumed);
        // The stop has already consumed the character, so its index in the whole text is one less
        // than the advanced position.
        if (o.status == STATUS_ENC_NO_MAPPING) unmapped.push_back(pos - 1);
        // A call that consumes and writes nothing would repeat forever with the same arguments, so
        // it is reported and ends the loop.
        if (o.status == STATUS_ENC_MORE_OUTPUT && o.consumed == 0 && o.out.empty()) {
          ADD_FAILURE() << "no progress with room " << room;
          break;
        }
      }
      return std::make_pair(bytes, unmapped);
    };
    // Thirty characters of at most 8 bytes need 240, so in this run only unmapped characters cause
    // a stop. The rooms below start at 8 because a composed syllable needs that much at once.
    const auto whole = run(1000);
    for (int32_t room = 8; room < 40; ++room) EXPECT_EQ(run(room), whole) << "room " << room;
  }
}

TEST(EncodeHelperFill, SetsTheMappedCodesAndKeepsOtherBits) {
  auto h = NewEncodeHelper();
  auto latin = LatinTable();
  // The kind 1 item takes its codes from the second list, one entry for each character; 0xFFFD
  // there marks a hole, so U+0401 must stay clear in the set.
  auto holes = MakeTable({{1, 0x0400, 0x0403, 0}}, {0x00C0, 0xFFFD, 0x00C2, 0x00C3});
  std::array<uint32_t, kRepresentableSetWords> set{};
  // Word 1000 stands for U+7D00 to U+7D1F, where the Latin table maps nothing. Its first and last
  // bits are set beforehand to show that the fill only adds bits.
  set[1000] = 0x80000001u;
  EXPECT_EQ(h->FillRepresentableFromTable(set.data(), &latin->table), STATUS_OK);
  // Bit c & 31 of word c >> 5 stands for character c: U+20AC is bit 12 of word 261.
  auto bit = [&](uint32_t c) { return (set[c >> 5] >> (c & 31)) & 1u; };
  EXPECT_TRUE(bit(0x0041));
  EXPECT_FALSE(bit(0x007F));
  EXPECT_TRUE(bit(0x00A0));
  EXPECT_TRUE(bit(0x20AC));
  EXPECT_EQ(set[1000], 0x80000001u);
  EXPECT_FALSE(bit(0x0401));
  const MappingTable* both[2] = {&holes->table, &latin->table};
  std::array<uint32_t, kRepresentableSetWords> multi{};
  EXPECT_EQ(h->FillRepresentableFromTables(multi.data(), 2, both), STATUS_OK);
  for (uint32_t c : {0x0041u, 0x20ACu, 0x0400u, 0x0402u}) EXPECT_TRUE((multi[c >> 5] >> (c & 31)) & 1u) << c;
  EXPECT_FALSE((multi[0x0401 >> 5] >> (0x0401 & 31)) & 1u);
  std::array<uint32_t, kRepresentableSetWords> untouched{};
  // With a count of 0 the null table array is accepted and the set stays as it was.
  EXPECT_EQ(h->FillRepresentableFromTables(untouched.data(), 0, nullptr), STATUS_OK);
  EXPECT_EQ(untouched, (std::array<uint32_t, kRepresentableSetWords>{}));
}

TEST(TableEncodeHelper, IdentityAndReferenceCounting) {
  QvPtr<qvISupports> base;
  ASSERT_EQ(CreateTableEncodeHelper(nullptr, qvISupports::IID, base.StartAssignmentVoid()), STATUS_OK);
  QvPtr<EncodeHelper> h = QvQuery<EncodeHelper>(base.get());
  ASSERT_TRUE(h);
  EXPECT_EQ(static_cast<qvISupports*>(h.get()), base.get());
  // A non-null value goes in first, so that the null expected after the failed query proves the
  // callee cleared it.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(h->QueryInterface(DecodeHelper::IID, &out), STATUS_NO_INTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(h->QueryInterface(EncodeHelper::IID, nullptr), STATUS_NULL_POINTER);
  EXPECT_EQ(h->ReservedA(nullptr, nullptr), STATUS_OK);
  EXPECT_EQ(h->ReservedB(nullptr), STATUS_OK);
  out = reinterpret_cast<void*>(1);
  EXPECT_EQ(CreateTableEncodeHelper(base.get(), EncodeHelper::IID, &out), STATUS_NO_AGGREGATION);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(CreateTableEncodeHelper(nullptr, UnicodeEncoder::IID, &out), STATUS_NO_INTERFACE);
  EXPECT_EQ(out, nullptr);
  // Forget hands over the reference without releasing it. Once base is cleared too, raw stands for
  // the last reference, and its Release has to return 0.
  qvISupports* raw = h.Forget();
  base = nullptr;
  EXPECT_EQ(raw->Release(), 0u);
}

}  // namespace
}  // namespace kelvo::test
