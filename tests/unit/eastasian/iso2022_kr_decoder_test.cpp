// The ISO-2022-KR decoder: its edge cases one call at a time, a script
// through every state and transition cut at every byte and given every
// room, and the calls short of room.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converters/eastasian/iso2022_kr_decoder.h"
#include "tests/unit/support/chunking_driver.h"

namespace kelvo::test {
namespace {

QvPtr<UnicodeDecoder> NewDecoder() { return Make<UnicodeDecoder>(CreateIso2022KrDecoder); }

const std::string kDesignation = "\x1B$)C";

struct Case {
  const char* what;
  std::string bytes;
  std::u16string text;
};

// One call with ample room.
const Case kCases[] = {
    {"designation, a KS C 5601 character, back to ASCII", kDesignation + "\x0E\x30\x21\x0F\x41", u"\uAC00A"},
    {"the designation may be left out", "\x0E\x30\x21\x0F\x41", u"\uAC00A"},
    {"a line feed ends the shift", "\x0E\x30\x21\n\x41", u"\uAC00\nA"},
    {"so does a carriage return", "\x0E\x30\x21\r\x30\x21", u"\uAC00\r0!"},
    // The lead is not dropped unseen: it is marked, and the line end stays.
    {"a line end cuts a character", "\x0E\x30\n\x41", u"\uFFFD\nA"},
    {"ESC while shifted in", "\x0E\x1B", u"\uFFFD"},
    {"ESC Z in ASCII is given back", "\x1BZ", u"\x1BZ"},
    {"ESC $ x is given back", "\x1B$x", u"\x1B$x"},
    {"ESC $ ) x is given back", "\x1B$)x", u"\x1B$)x"},
    {"an 8-bit byte ends a broken escape as U+FFFD", "\x1B$\xA1", u"\x1B$\uFFFD"},
    {"ESC ESC: both given back, no new escape", "\x1B\x1B$)C", u"\x1B\x1B$)C"},
    {"a line end inside an escape gives it back", "\x1B$\nA", u"\x1B$\nA"},
    {"an escape open at the end of the text writes nothing yet", "A\x1B$)", u"A"},
    {"8-bit bytes in ASCII", "\x80\xFF" "A", u"\uFFFD\uFFFDA"},
    {"space and TAB stay text while shifted in", "\x0E \t\x30\x21\x0F", u" \t\uAC00"},
    {"other controls, DEL and 8-bit bytes while shifted in", "\x0E\x01\x7F\xC1\x0F", u"\uFFFD\uFFFD\uFFFD"},
    {"a bad trail byte takes the lead with it", "\x0E\x30\x7F\x30\x21\x0F", u"\uFFFD\uAC00"},
    {"SI after a lead", "\x0E\x30\x0F\x41", u"\uFFFDA"},
    {"a second SO while shifted in", "\x0E\x0E\x30\x21", u"\uFFFD\uAC00"},
    {"KS C 5601 symbols and Hanja", "\x0E\x21\x21\x22\x66\x6A\x21\x0F", u"\u3000\u20AC\u904B"},
    // Read pair by pair, the composition's filler is a character of its own.
    {"the jamo filler pair", "\x0E\x24\x54\x24\x21\x0F", u"\u3164\u3131"},
    {"an unmapped pair", "\x0E\x49\x21\x0F", u"\uFFFD"},
    {"the designation again, mid-text", kDesignation + "A" + kDesignation + "B", u"AB"},
};

TEST(Iso2022KrDecoder, EdgeCasesInOneCall) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    auto decoder = NewDecoder();
    const DecodeRun run = DecodeWhole(*decoder, c.bytes);
    EXPECT_EQ(Hex(run.text), Hex(c.text));
    EXPECT_EQ(run.stalls, 0);
  }
}

// Every state entered and left by each of its transitions, in one text:
// ASCII, ESC, ESC $, ESC $ ), the lead and the trail, each left by the byte
// that continues, by one that breaks it, by a line end and by SI where they
// differ.
const std::string kScript = std::string("Hi ") +
                            kDesignation +                   // 0 -> 1 -> 2 -> 3 -> 0
                            "\x1BX" "\x1B$Y" "\x1B$)Z" +     // replays from 1, 2, 3
                            "\x1B\x80" "\x1B$\x1B" +         // replays ending in an 8-bit byte and ESC
                            "\x0E\x30\x21\x30\x22" +         // 0 -> 4 -> 5 -> 4 -> 5 -> 4
                            " \t\x01" +                      // 4: space, TAB, other control
                            "\x30\x0F" +                     // 5 -> SI: U+FFFD, ASCII
                            "a\x0E\x30\x20\x31\x21" +        // 5 -> bad trail -> 4
                            "\x0F" "b" +                     // 4 -> SI
                            "\x0E\x30\n" +                   // 5 -> line end
                            "\x0E\x30\x21\r\n" +             // 4 -> line end
                            "\x1B$\r" "\x1B\n" +             // 2, 1 -> line end
                            "\x0E\x30\x21";                  // shifted in at the end
const std::u16string kScriptText = u"Hi "
                                   u"\x1BX" u"\x1B$Y" u"\x1B$)Z"
                                   u"\x1B\uFFFD" u"\x1B$\x1B"
                                   u"\uAC00\uAC01"
                                   u" \t\uFFFD"
                                   u"\uFFFD"
                                   u"a\uFFFD\uAD0C"
                                   u"b"
                                   u"\uFFFD\n"
                                   u"\uAC00\r\n"
                                   u"\x1B$\r" u"\x1B\n"
                                   u"\uAC00";

TEST(Iso2022KrDecoder, ScriptThroughEveryState) {
  auto decoder = NewDecoder();
  const DecodeRun whole = DecodeWhole(*decoder, kScript);
  ASSERT_EQ(Hex(whole.text), Hex(kScriptText));
  EXPECT_FALSE(whole.heldAtEnd);
}

// Cut anywhere, into pieces of any size, with any room from one unit: the
// text of one call, and no call ever stalls (a replay is written unit by
// unit, so one unit of room always makes progress).
TEST(Iso2022KrDecoder, ScriptCutAtEveryByteAndEveryRoom) {
  const DecodeRun whole = [] {
    auto decoder = NewDecoder();
    return DecodeWhole(*decoder, kScript);
  }();
  for (size_t piece = 1; piece <= kScript.size(); ++piece) {
    for (int32_t room = 1; room <= 5; ++room) {
      auto decoder = NewDecoder();
      const DecodeRun run = DecodeInPieces(*decoder, kScript, piece, room);
      ASSERT_EQ(run, whole) << "pieces of " << piece << ", room " << room;
    }
  }
  // Two pieces, cut at every byte, under every room.
  for (size_t cut = 0; cut <= kScript.size(); ++cut) {
    for (int32_t room = 1; room <= static_cast<int32_t>(kScriptText.size()) + 1; ++room) {
      auto decoder = NewDecoder();
      DecodeRun run = DecodeInPieces(*decoder, kScript.substr(0, cut), kScript.size(), room);
      const DecodeRun rest = DecodeInPieces(*decoder, kScript.substr(cut), kScript.size(), room);
      run.text += rest.text;
      run.stalls += rest.stalls;
      run.heldAtEnd = rest.heldAtEnd;
      ASSERT_EQ(run.text, whole.text) << "cut at " << cut << ", room " << room;
      ASSERT_EQ(run.stalls, 0) << "cut at " << cut << ", room " << room;
    }
  }
}

// The calls short of room, with their exact counts.
struct RoomCase {
  const char* what;
  std::string bytes;
  int32_t room;
  Result status;
  int32_t consumed;
  std::u16string text;
};

const RoomCase kRoomCases[] = {
    {"no room, text first", "AB", 0, STATUS_MORE_OUTPUT, 0, u""},
    {"no room, a character first", "\x0E\x30\x21", 0, STATUS_MORE_OUTPUT, 2, u""},
    // Bytes that write nothing are taken even without room.
    {"no room, only a designation and a shift", kDesignation + "\x0E", 0, STATUS_OK, 5, u""},
    {"a character fills the room; the next lead is taken, its trail not", "\x0E\x30\x21\x30\x22", 1,
     STATUS_MORE_OUTPUT, 4, u"\uAC00"},
    {"a character fills the room as the last byte", "\x0E\x30\x21", 1, STATUS_OK, 3, u"\uAC00"},
    {"a replay begins in the room there is", "\x1B$)x", 2, STATUS_MORE_OUTPUT, 3, u"\x1B$"},
    {"a cut character's mark fits, its line end not", "\x0E\x30\n", 1, STATUS_MORE_OUTPUT, 2, u"\uFFFD"},
};

TEST(Iso2022KrDecoder, CallsShortOfRoom) {
  for (const RoomCase& c : kRoomCases) {
    SCOPED_TRACE(c.what);
    auto decoder = NewDecoder();
    const CallResult r = DecodeOnce(*decoder, ToBytes(c.bytes), c.room);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.consumed, c.consumed);
    EXPECT_EQ(Hex(r.text), Hex(c.text));
  }
}

// The character that exactly filled the output is not decoded again: the
// next call starts after it.
TEST(Iso2022KrDecoder, CharacterThatFillsTheOutputIsNotDecodedAgain) {
  auto decoder = NewDecoder();
  const std::string input = "\x0E\x30\x21\x30\x22\x0F";
  CallResult first = DecodeOnce(*decoder, ToBytes(input), 1);
  ASSERT_EQ(first.status, STATUS_MORE_OUTPUT);
  ASSERT_EQ(Hex(first.text), Hex(u"\uAC00"));
  const CallResult second = DecodeOnce(*decoder, ToBytes(input.substr(static_cast<size_t>(first.consumed))), 4);
  EXPECT_EQ(second.status, STATUS_OK);
  EXPECT_EQ(Hex(second.text), Hex(u"\uAC01"));
}

// A replay cut short of room goes on from where it stopped, however the
// room comes.
TEST(Iso2022KrDecoder, ReplayGoesOnUnitByUnit) {
  auto decoder = NewDecoder();
  std::u16string text;
  std::string input = "\x1B$)x";
  for (int calls = 0; calls < 8 && !input.empty(); ++calls) {
    const CallResult r = DecodeOnce(*decoder, ToBytes(input), 1);
    ASSERT_EQ(r.text.size(), 1u) << "call " << calls;
    text += r.text;
    input.erase(0, static_cast<size_t>(r.consumed));
    if (r.status == STATUS_OK) break;
    ASSERT_EQ(r.status, STATUS_MORE_OUTPUT);
  }
  EXPECT_TRUE(input.empty());
  EXPECT_EQ(Hex(text), Hex(u"\x1B$)x"));
}

// What is still open at the end of the input is held and reported, so a
// caller at the end of its text knows bytes are left over.
TEST(Iso2022KrDecoder, OpenSequenceAtTheEndIsReported) {
  const struct {
    std::string bytes;
    Result status;
  } kEnds[] = {
      {"A", STATUS_OK},        {"A\x1B", STATUS_MORE_INPUT},   {"A\x1B$", STATUS_MORE_INPUT},
      {"A\x1B$)", STATUS_MORE_INPUT}, {"\x0E", STATUS_OK}, {"\x0E\x30", STATUS_MORE_INPUT},
      {"\x0E\x30\x21", STATUS_OK},
  };
  for (const auto& e : kEnds) {
    auto decoder = NewDecoder();
    EXPECT_EQ(DecodeOnce(*decoder, ToBytes(e.bytes), 8).status, e.status) << Hex(e.bytes);
  }
}

TEST(Iso2022KrDecoder, ResetReturnsToAscii) {
  for (const std::string& open : {std::string("\x0E"), std::string("\x0E\x30"), std::string("\x1B$"),
                                  std::string("\x1B$)")}) {
    auto decoder = NewDecoder();
    (void)DecodeWhole(*decoder, open);
    ASSERT_EQ(decoder->Reset(), STATUS_OK);
    EXPECT_EQ(Hex(DecodeWhole(*decoder, std::string("0!")).text), Hex(u"0!")) << Hex(open);
  }
}

TEST(Iso2022KrDecoder, MaxLengthIsOneUnitPerByte) {
  auto decoder = NewDecoder();
  int32_t n = -1;
  EXPECT_EQ(decoder->GetMaxLength(nullptr, 10, &n), STATUS_OK);
  EXPECT_EQ(n, 10);
  // Within it from the initial state, also for the densest text: replays
  // and marked line ends.
  const std::string dense = "\x1B$x\x0E\x30\n\x1B$)\xFF";
  EXPECT_EQ(decoder->GetMaxLength(nullptr, static_cast<int32_t>(dense.size()), &n), STATUS_OK);
  EXPECT_LE(DecodeWhole(*decoder, dense).text.size(), static_cast<size_t>(n));
}

}  // namespace
}  // namespace kelvo::test
