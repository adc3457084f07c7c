// The "x-x11johab" encoder: its edge cases, the glyph codes of every
// precomposed syllable and of the jamo as an independent computation gives
// them (tests/data/korean/x11johab_glyphs.txt), any cut and any room, and
// the calls short of room.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "converters/eastasian/x11_johab_encoder.h"
#include "tests/unit/support/chunking_driver.h"

namespace kelvo::test {
namespace {

QvPtr<UnicodeEncoder> NewEncoder() { return Make<UnicodeEncoder>(CreateX11JohabEncoder); }

// The encoder holds a jamo syllable back until it knows that no final follows, so the expected
// bytes include what Finish writes for a syllable still waiting at the end of the text.
struct Case {
  const char* what;
  std::u16string text;
  std::string bytes;  // Convert, then Finish
};

// A glyph code is two bytes, high byte first, and many start with a zero byte, so the strings are
// built with an explicit length; without it they would end at the first zero. U+AC00 gives the
// codes 0x0001 and 0x0137. U+AC01 gives 0x0006, 0x0138 and 0x0195: the final adds a code and also
// changes the codes of the initial and the vowel, which is why nothing can be written before the
// final is known.
const Case kCases[] = {
    {"a syllable", u"\uAC00", std::string("\x00\x01\x01\x37", 4)},
    {"a syllable with a final", u"\uAC01", std::string("\x00\x06\x01\x38\x01\x95", 6)},
    {"the same as jamo", u"\u1100\u1161", std::string("\x00\x01\x01\x37", 4)},
    {"jamo with a final", u"\u1100\u1161\u11A8", std::string("\x00\x06\x01\x38\x01\x95", 6)},
    {"ASCII has no glyph", u"A", ""},
    {"an initial alone is never written", u"\u1100", ""},
    {"nor one replaced by another", u"\u1100\u1102\u1161", std::string("\x00\x15\x01\x37", 4)},
    {"a syllable replaces a lone initial", u"\u1100\uAC00", std::string("\x00\x01\x01\x37", 4)},
    {"characters without glyphs between jamo", u"\u1100A\u1161-\u11A8", std::string("\x00\x06\x01\x38\x01\x95", 6)},
    {"a second vowel replaces the first", u"\u1100\u1162\u1161", std::string("\x00\x01\x01\x37", 4)},
    {"a final without a vowel", u"\u1100\u11A8", std::string("\x00\x06\x01\x95", 4)},
    {"a jamo without any glyph writes the blank", u"\u11C3", std::string("\x00\x00", 2)},
    {"a waiting syllable is written before the next initial", u"\u1100\u1161\u1100\u1161",
     std::string("\x00\x01\x01\x37\x00\x01\x01\x37", 8)},
    {"U+11A3-U+11A7 are no jamo here", u"\u1100\u1161\u11A3\u11A7", std::string("\x00\x01\x01\x37", 4)},
};

TEST(X11JohabEncoder, EdgeCases) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    auto encoder = NewEncoder();
    const EncodeRun run = EncodeWhole(*encoder, c.text);
    EXPECT_EQ(Hex(run.bytes), Hex(c.bytes));
    // Characters without a glyph are dropped silently: the "A" in the table leaves no bytes and
    // isn't reported as unmapped either.
    EXPECT_TRUE(run.unmapped.empty());
  }
}

// Convert and Finish are called apart here to show that neither writes the initial. Had Finish
// kept it, the vowel encoded next would join it and give 0x0001 0x0137 in place of 0x0137 alone.
TEST(X11JohabEncoder, LoneInitialStaysUnwrittenAfterFinish) {
  auto encoder = NewEncoder();
  const std::u16string text = u"\u1100";
  EXPECT_EQ(EncodeOnce(*encoder, text, 16).bytes.size(), 0u);
  const CallResult finish = FinishOnce(*encoder, 16);
  EXPECT_EQ(finish.status, STATUS_OK);
  EXPECT_EQ(finish.bytes.size(), 0u);
  // And it is gone with the text: the next text's vowel stands alone.
  EXPECT_EQ(Hex(EncodeWhole(*encoder, u"\u1161").bytes), Hex(std::string("\x01\x37", 2)));
}

TEST(X11JohabEncoder, MaxLength) {
  auto encoder = NewEncoder();
  int32_t n = -1;
  EXPECT_EQ(encoder->GetMaxLength(nullptr, 10, &n), STATUS_OK);
  // 66 is 11 times 6: a syllable takes at most three codes of two bytes, so there are six bytes
  // for each of the ten units and six more, enough for a syllable left waiting by an earlier call.
  EXPECT_EQ(n, 66);
  EXPECT_EQ(encoder->GetMaxLength(nullptr, INT32_MAX, &n), STATUS_OK);
  // Six times this length doesn't fit in an int32_t, so the answer stays at the largest value
  // instead of wrapping.
  EXPECT_EQ(n, INT32_MAX);
}

TEST(X11JohabEncoder, ErrorBehaviourCannotBeSet) {
  auto encoder = NewEncoder();
  EXPECT_EQ(encoder->SetErrorBehavior(ON_ERROR_REPLACE, nullptr, u'?'), STATUS_NOT_IMPLEMENTED);
  // The refused call leaves the encoder usable, and no '?' is written for the "A".
  EXPECT_EQ(Hex(EncodeWhole(*encoder, u"A\uAC00").bytes), Hex(std::string("\x00\x01\x01\x37", 4)));
}

struct GlyphLine {
  std::u16string text;
  std::string bytes;
};

// Reads lines of the form "units : codes", all in hexadecimal, and skips empty lines and those
// starting with '#'. The other lines need their colon, since both halves are cut at it. If the
// file can't be opened the list comes back empty, and the syllable count in the test that uses it
// then fails too.
std::vector<GlyphLine> ReadGlyphLines() {
  std::vector<GlyphLine> lines;
  std::ifstream in(std::string(KELVO_TEST_DATA_DIR) + "/korean/x11johab_glyphs.txt");
  EXPECT_TRUE(in) << "x11johab_glyphs.txt missing";
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t colon = line.find(':');
    std::istringstream units(line.substr(0, colon)), codes(line.substr(colon + 1));
    GlyphLine g;
    unsigned v;
    while (units >> std::hex >> v) g.text += static_cast<char16_t>(v);
    while (codes >> std::hex >> v) {
      // Split high byte first, as the encoder writes it: 0x0137 becomes 01 37.
      g.bytes += static_cast<char>(v >> 8);
      g.bytes += static_cast<char>(v & 0xFF);
    }
    lines.push_back(g);
  }
  return lines;
}

TEST(X11JohabEncoder, GlyphCodesOfEverySyllableAndJamo) {
  const auto lines = ReadGlyphLines();
  size_t syllables = 0;
  auto encoder = NewEncoder();
  for (const GlyphLine& g : lines) {
    if (g.text.size() == 1 && g.text[0] >= 0xAC00) ++syllables;
    // One encoder serves all lines, so it is reset before each to keep a syllable or initial from
    // one line out of the next.
    ASSERT_EQ(encoder->Reset(), STATUS_OK);
    EXPECT_EQ(Hex(EncodeWhole(*encoder, g.text).bytes), Hex(g.bytes)) << "text " << Hex(g.text);
  }
  // 19 initials times 21 vowels times 28 finals, counting "no final" as one. This guards against a
  // data file cut short, which would otherwise pass with fewer comparisons.
  EXPECT_EQ(syllables, 11172u);
}

// Text that visits every path: syllables, jamo syllables with and without
// finals, lone and replaced initials, characters without glyphs, blanks.
const std::u16string kMixed =
    u"\uAC00\uD7A3 \u1100\u1161\u11A8\u1112\u1175A\u1100\u1102\u1165\uAC01\u11C3\u1160\u11F9\u1159\u1184\uB098\u1100";

TEST(X11JohabEncoder, AnyCutAndAnyRoomGiveTheOneCallBytes) {
  const EncodeRun whole = [] {
    auto encoder = NewEncoder();
    return EncodeWhole(*encoder, kMixed);
  }();
  // An empty reference would let an encoder that writes nothing pass all the comparisons below.
  ASSERT_FALSE(whole.bytes.empty());
  for (size_t piece = 1; piece <= kMixed.size(); ++piece) {
    for (int32_t room = 1; room <= 14; ++room) {
      auto encoder = NewEncoder();
      const EncodeRun run = EncodeInPieces(*encoder, kMixed, piece, room);
      ASSERT_EQ(run.bytes, whole.bytes) << "pieces of " << piece << ", room " << room;
      ASSERT_TRUE(run.unmapped.empty());
      // A syllable's codes are written whole or not at all: only a room
      // smaller than the largest syllable (three codes) ever stalls.
      if (room >= 6) {
        ASSERT_EQ(run.stalls, 0) << "pieces of " << piece << ", room " << room;
      }
    }
  }
}

// The calls short of room: nothing past the destination (the driver's
// guards), STATUS_ENC_MORE_OUTPUT before the character whose syllable does
// not fit, everything before it read.
struct RoomCase {
  const char* what;
  std::u16string text;
  int32_t room;
  Result status;
  // Counted in UTF-16 units; the character that reported the lack of room is not among them, so
  // the caller can offer it again.
  int32_t consumed;
  std::string bytes;
};

// U+AC01 needs six bytes, so with a room of 4 nothing is written or read. In "the waiting syllable
// fits, the next one not", the four bytes of the waiting syllable go out although the U+AC01 that
// forced them out stays unread. In the last case the syllable is still waiting when the call
// returns, so a room of 0 is enough.
const RoomCase kRoomCases[] = {
    {"no room for a syllable", u"\uAC00", 0, STATUS_ENC_MORE_OUTPUT, 0, ""},
    {"one code short", u"\uAC01", 4, STATUS_ENC_MORE_OUTPUT, 0, ""},
    {"the first syllable fits, the second not", u"\uAC00\uAC01", 5, STATUS_ENC_MORE_OUTPUT, 1,
     std::string("\x00\x01\x01\x37", 4)},
    {"jamo are read without room; the final that completes them waits", u"\u1100\u1161\u11A8", 5,
     STATUS_ENC_MORE_OUTPUT, 2, ""},
    {"the waiting syllable does not fit before the next initial", u"\u1100\u1161\u1102", 3, STATUS_ENC_MORE_OUTPUT, 2,
     ""},
    {"the waiting syllable fits, the next one not", u"\u1100\u1161\uAC01", 4, STATUS_ENC_MORE_OUTPUT, 2,
     std::string("\x00\x01\x01\x37", 4)},
    {"characters without glyphs need no room", u"A\u1100\u1161", 0, STATUS_OK, 3, ""},
};

TEST(X11JohabEncoder, CallsShortOfRoom) {
  for (const RoomCase& c : kRoomCases) {
    SCOPED_TRACE(c.what);
    auto encoder = NewEncoder();
    // A single Convert without Finish, so a syllable still waiting doesn't show in the bytes.
    const CallResult r = EncodeOnce(*encoder, c.text, c.room);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.consumed, c.consumed);
    EXPECT_EQ(Hex(r.bytes), Hex(ToBytes(c.bytes)));
  }
}

// A Finish that lacks room must keep the waiting syllable: three bytes can't hold its two codes,
// the retry with four writes them, and a further Finish finds nothing left to write.
TEST(X11JohabEncoder, FinishShortOfRoomWritesLater) {
  auto encoder = NewEncoder();
  ASSERT_EQ(EncodeOnce(*encoder, u"\u1100\u1161", 16).bytes.size(), 0u);
  const CallResult short1 = FinishOnce(*encoder, 3);
  EXPECT_EQ(short1.status, STATUS_ENC_MORE_OUTPUT);
  EXPECT_TRUE(short1.bytes.empty());
  const CallResult done = FinishOnce(*encoder, 4);
  EXPECT_EQ(done.status, STATUS_OK);
  EXPECT_EQ(Hex(done.bytes), Hex(ToBytes(std::string("\x00\x01\x01\x37", 4))));
  EXPECT_TRUE(FinishOnce(*encoder, 4).bytes.empty());
}

TEST(X11JohabEncoder, RepresentableSet) {
  auto encoder = NewEncoder();
  QvPtr<CharRepresentable> rep;
  ASSERT_EQ(encoder->QueryInterface(CharRepresentable::IID, rep.StartAssignmentVoid()), STATUS_OK);
  // One bit for each 16-bit code unit: 2048 words of 32 bits make 65536.
  std::vector<uint32_t> set(2048, 0);
  ASSERT_EQ(rep->FillRepresentable(set.data()), STATUS_OK);
  // The upper bits of the character pick the word and the low five the bit: U+1161 is bit 1 of
  // word 139.
  auto has = [&](uint32_t c) { return (set[c >> 5] >> (c & 31)) & 1; };
  size_t count = 0;
  for (uint32_t c = 0; c < 0x10000; ++c) count += has(c);
  // 11172 syllables; initials 19 + filler + 12 old; vowels 22 + 8 old;
  // finals 27 + 4 old.
  EXPECT_EQ(count, 11172u + 32 + 30 + 31);
  // The total alone can't tell which characters are set, so these check both sides of range ends,
  // such as U+D7A3 in and U+D7A4 out, or U+11C2 in and U+11C3 out.
  const struct {
    uint32_t c;
    bool in;
  } kMembers[] = {{0xAC00, true}, {0xD7A3, true},  {0xD7A4, false}, {0x0041, false}, {0x1100, true},
                  {0x1112, true}, {0x1113, false}, {0x111E, true},  {0x1159, true},  {0x115E, false},
                  {0x115F, true}, {0x1160, true},  {0x1175, true},  {0x1176, false}, {0x1184, true},
                  {0x11A2, false}, {0x11A1, true}, {0x11A3, false}, {0x11A8, true},  {0x11C2, true},
                  {0x11C3, false}, {0x11D9, true}, {0x11F9, true},  {0x11FA, false}};
  for (const auto& m : kMembers) EXPECT_EQ(has(m.c), m.in ? 1u : 0u) << std::hex << m.c;
  // Every vowel and final claimed writes a glyph of its own, not the
  // blank; only the vowel filler U+1160, claimed with the modern vowels,
  // stands for "no vowel".
  for (uint32_t c = 0x1161; c <= 0x11F9; ++c) {
    if (!has(c)) continue;
    encoder->Reset();
    const std::string bytes = EncodeWhole(*encoder, std::u16string(1, static_cast<char16_t>(c))).bytes;
    EXPECT_NE(bytes, std::string("\x00\x00", 2)) << std::hex << c;
  }
}

}  // namespace
}  // namespace kelvo::test
