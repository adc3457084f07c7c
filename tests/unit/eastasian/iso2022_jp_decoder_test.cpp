// The ISO-2022-JP decoder: its telling sequences as one table of cases
// (text, status, where a failure lies), the preference's cells, the
// delegates, and the scripted run through every escape sequence and state,
// cut at every byte and given every room from 0 up, failures included; the
// fast region (blocks of text and pairs, and the designations between
// them) held to the byte machine at every CPU level.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "converters/eastasian/iso2022_jp_decoder.h"
#include "engine/kernels/cpu_level.h"
#include "unit/conformance/registered.h"
#include "unit/eastasian/jis_preference.h"
#include "unit/support/chunking_driver.h"
#include "unit/support/toy_converters.h"
#include "tests/unit/support/every_cpu_level.h"

namespace kelvo {
namespace {

using test::AtEveryCpuLevel;

using test::Bytes;
using test::DecodeOnce;
using test::Hex;
using test::JisPreference;

QvPtr<UnicodeDecoder> NewDecoder() { return test::Make<UnicodeDecoder>(CreateIso2022JpDecoder); }

Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

struct Case {
  std::string bytes;
  std::u16string text;  // the units written, those before a failure included
  Result status;
  int32_t consumed;  // -1: all of it
  const char* why;
};

const Case kCases[] = {
    {"\x1B$B0!\x1B(BA", u"\u4E9C" "A", STATUS_OK, -1, "a kanji, then ASCII"},
    {"\x1B$@0!", u"\u4E9C", STATUS_OK, -1, "JIS X 0208-1978 reads as -1983"},
    {"\x1B$B!A", u"\u301C", STATUS_OK, -1, "the wave dash cell, default reading"},
    {"\x1B$B)!", u"\uFFFD", STATUS_OK, -1, "an unassigned row"},
    {"\x1B$B-!y!", u"\u2460\u7E8A", STATUS_OK, -1, "NEC row 13 and the NEC-selected IBM rows"},
    {"\x1B(Z", u"\x1B(Z", STATUS_OK, -1, "an unknown designation is text"},
    {"\x1B$B\x1B(Z0!", u"\x1B(Z\u4E9C", STATUS_OK, -1, "and the set before it goes on"},
    {"\x1B$Z\x1B$(Z\x1B.Z", u"\x1B$Z\x1B$(Z\x1B.Z", STATUS_OK, -1, "every escape prefix replayed"},
    {"\x1BZ\x1B\x1B", u"\x1BZ\x1B\x1B", STATUS_OK, -1, "ESC and a byte it does not begin"},
    {"\x1BN\x10", u"\x1BN\x10", STATUS_OK, -1, "a single shift of no character"},
    {"\x1B.A\x1BNA", u"\u00C1", STATUS_OK, -1, "ISO-8859-1's upper half"},
    {"\x1B.A\x1BN\x7F", u"\u00FF", STATUS_OK, -1, "its last byte"},
    {"\x1B$B\x1B.A0!\x1BN \x30!", u"\u4E9C\u00A0\u4E9C", STATUS_OK, -1, "single shifts keep the set"},
    {"\x1B.F\x1BNA", u"\u0391", STATUS_OK, -1, "ISO-8859-7's upper half"},
    {"\x1B(I1_", u"\uFF71\uFF9F", STATUS_OK, -1, "half-width katakana"},
    {"\x1B(J\\~", u"\\~", STATUS_OK, -1, "JIS X 0201 Roman reads as ASCII"},
    {"\x1B$(D\"7", u"\uFF5E", STATUS_OK, -1, "JIS X 0212's tilde cell"},
    {"\x1B$(D0!", u"\u4E02", STATUS_OK, -1, "a JIS X 0212 kanji"},
    {"\x1B$(C0!", u"\uAC00", STATUS_OK, -1, "KS C 5601 through EUC-KR"},
    {"\x1B$B0", u"", STATUS_OK, -1, "a lead at the end is kept"},
    {"\x1B$", u"", STATUS_OK, -1, "an escape prefix at the end is kept"},
    // Failures: the offending byte is not consumed.
    {"\x1B$B0\n", u"", STATUS_UNEXPECTED, 4, "a line feed in a trail position"},
    {"\x1B$B0!\n", u"\u4E9C", STATUS_UNEXPECTED, 5, "a line feed in a lead position"},
    {"\x1B$B\x7F", u"", STATUS_UNEXPECTED, 3, "0x7F is no lead"},
    {"\x1B$B0\x1B", u"", STATUS_UNEXPECTED, 4, "ESC is not read in a trail position"},
    {"A\xA4", u"A", STATUS_UNEXPECTED, 1, "an 8-bit byte in ASCII"},
    {"\x1B(J\xA4", u"", STATUS_UNEXPECTED, 3, "an 8-bit byte in JIS X 0201 Roman"},
    {"\x1B$B\xB0!", u"", STATUS_UNEXPECTED, 4, "an 8-bit lead is taken, the next byte fails"},
    {"\x1B$B\xB0", u"", STATUS_OK, -1, "an 8-bit lead at the end"},
    {"\x1B(I ", u"", STATUS_UNEXPECTED, 3, "a space in katakana"},
    {"\x1B(I`", u"", STATUS_UNEXPECTED, 3, "past the katakana"},
    {"\x1B(I\n", u"", STATUS_UNEXPECTED, 3, "a line end in katakana"},
    {"\x1B\x80", u"\x1B", STATUS_UNEXPECTED, 1, "ESC is text, then the 8-bit byte fails"},
    {"\x1BNA", u"", STATUS_UNEXPECTED, 2, "a single shift without G2"},
    {"\x1B$(C\x7F", u"", STATUS_UNEXPECTED, 4, "0x7F is no KS C 5601 lead"},
};

TEST(Iso2022JpDecoder, TellingSequences) {
  JisPreference unset(nullptr);
  for (const Case& c : kCases) {
    SCOPED_TRACE(Hex(c.bytes) + ": " + c.why);
    QvPtr<UnicodeDecoder> dec = NewDecoder();
    const test::CallResult r = DecodeOnce(*dec, B(c.bytes), 64);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.consumed, c.consumed < 0 ? static_cast<int32_t>(c.bytes.size()) : c.consumed);
    EXPECT_EQ(Hex(r.text), Hex(c.text));
  }
}

// Where the decoder stands after a failure: a caller that skips the byte
// goes on in the same set; Reset starts over in ASCII.
TEST(Iso2022JpDecoder, AfterAFailure) {
  struct After {
    std::string before, after;
    std::u16string skipping, resetting;
  } cases[] = {
      // The trail position stays: the next byte completes the character.
      {"\x1B$B0\n", "!", u"\u4E9C", u"!"},
      // The lead position stays.
      {"\x1B$B\xB0!", "0!", u"\u4E9C", u"0!"},
      {"\x1B(I ", "1", u"\uFF71", u"1"},
      // A failed single shift is over: back in the set before it.
      {"\x1B$B\x1BNA", "0!", u"\u4E9C", u"0!"},
  };
  for (const After& c : cases) {
    SCOPED_TRACE(Hex(c.before));
    for (bool reset : {false, true}) {
      QvPtr<UnicodeDecoder> dec = NewDecoder();
      const test::CallResult r = DecodeOnce(*dec, B(c.before), 16);
      ASSERT_EQ(r.status, STATUS_UNEXPECTED);
      if (reset) {
        ASSERT_EQ(dec->Reset(), STATUS_OK);
      }
      const std::string rest = c.before.substr(static_cast<size_t>(r.consumed) + 1) + c.after;
      EXPECT_EQ(Hex(DecodeOnce(*dec, B(rest), 16).text), Hex(reset ? c.resetting : c.skipping)) << "reset " << reset;
    }
  }
}

// The 8-bit lead's failure survives the end of the call: the next call
// fails at its first byte.
TEST(Iso2022JpDecoder, DeferredFailureCrossesCalls) {
  QvPtr<UnicodeDecoder> dec = NewDecoder();
  test::CallResult a = DecodeOnce(*dec, B("\x1B$B\xB0"), 8);
  EXPECT_EQ(a.status, STATUS_OK);
  EXPECT_EQ(a.consumed, 4);
  test::CallResult b = DecodeOnce(*dec, B("0!"), 8);
  EXPECT_EQ(b.status, STATUS_UNEXPECTED);
  EXPECT_EQ(b.consumed, 0);
}

TEST(Iso2022JpDecoder, PreferenceReachesJisX0208) {
  for (const char* value : {"cp932", "CP932", "ibm943"}) {
    JisPreference set(value);
    QvPtr<UnicodeDecoder> dec = NewDecoder();
    const bool cp932 = value[0] == 'c' || value[0] == 'C';
    EXPECT_EQ(Hex(DecodeOnce(*dec, B("\x1B$B!A!q\"L"), 8).text),
              Hex(cp932 ? u"\uFF5E\uFFE0\uFFE2" : u"\u301C\uFFE0\uFFE2"))
        << value;
  }
}

// A replay is written whole or not at all: without room for its units the
// decoder stops in the escape state and replays all of it next time.
TEST(Iso2022JpDecoder, ReplaysWaitForRoom) {
  for (int32_t room = 1; room <= 3; ++room) {
    QvPtr<UnicodeDecoder> dec = NewDecoder();
    test::CallResult a = DecodeOnce(*dec, B("\x1B$(Z"), room);
    EXPECT_EQ(a.status, STATUS_MORE_OUTPUT);
    EXPECT_EQ(a.consumed, 3);
    EXPECT_EQ(a.text, u"");
    test::CallResult b = DecodeOnce(*dec, B("Z"), 4);
    EXPECT_EQ(b.status, STATUS_OK);
    EXPECT_EQ(Hex(b.text), Hex(u"\x1B$(Z"));
  }
}

// A delegate that writes nothing for a character: U+FFFD, and the delegate
// is reset so that the bytes it kept do not begin the next character.
class SilentDecoder final : public test::Counted<UnicodeDecoder> {
 public:
  Result Convert(const char*, int32_t* srcLength, Unichar*, int32_t* destLength) override {
    *destLength = 0;
    (void)srcLength;
    return STATUS_OK;
  }
  Result GetMaxLength(const char*, int32_t n, int32_t* out) override {
    *out = n;
    return STATUS_OK;
  }
  Result Reset() override {
    ++resets;
    return STATUS_OK;
  }
  int resets = 0;
};

TEST(Iso2022JpDecoder, DelegateThatWritesNothingGivesReplacement) {
  auto* silent = new SilentDecoder;
  QvPtr<UnicodeDecoder> owner(silent);
  EXPECT_EQ(Iso2022JpDecoder::DecodeThrough(silent, "\xB0\xA1", 2), 0xFFFD);
  EXPECT_EQ(silent->resets, 1);
}

// GB 2312 comes through the "GB2312" decoder once the module has one.
TEST(Iso2022JpDecoder, Gb2312ThroughItsDecoder) {
  if (!conformance::CreateDecoder("GB2312"))
    GTEST_SKIP() << "the module has no GB2312 decoder yet: ESC $ A characters fail until it has";
  QvPtr<UnicodeDecoder> dec = NewDecoder();
  const test::CallResult r = DecodeOnce(*dec, B("\x1B$A0!\x1B(BA"), 8);
  EXPECT_EQ(r.status, STATUS_OK);
  EXPECT_EQ(Hex(r.text), Hex(u"\u554A" "A"));
}

TEST(Iso2022JpDecoder, Gb2312FailsWhileItHasNoDecoder) {
  if (conformance::CreateDecoder("GB2312")) GTEST_SKIP() << "the module has a GB2312 decoder";
  QvPtr<UnicodeDecoder> dec = NewDecoder();
  const test::CallResult r = DecodeOnce(*dec, B("\x1B$A0!"), 8);
  EXPECT_EQ(r.status, STATUS_UNEXPECTED);
  EXPECT_EQ(r.consumed, 4);
}

// A caller that skips malformed input as the contract says: on a failure
// it records the absolute position, resets and goes on one byte past it.
// Every call is first offered no room at all, which must take nothing.
struct Outcome {
  std::u16string text;
  std::vector<size_t> failures;
  bool operator==(const Outcome&) const = default;
};

Outcome DecodeSkipping(const std::string& input, size_t piece, int32_t room) {
  QvPtr<UnicodeDecoder> dec = NewDecoder();
  Outcome o;
  size_t pos = 0;  // bytes given to the decoder so far and taken
  size_t calls = 0;
  while (pos < input.size()) {
    const size_t pieceEnd = std::min(input.size(), (pos / piece + 1) * piece);
    std::string chunk = input.substr(pos, pieceEnd - pos);
    // The zero-room probe.
    {
      const test::CallResult z = DecodeOnce(*dec, B(chunk), 0);
      EXPECT_EQ(z.status, STATUS_MORE_OUTPUT);
      EXPECT_EQ(z.consumed, 0);
    }
    int32_t callRoom = room;
    test::CallResult r = DecodeOnce(*dec, B(chunk), callRoom);
    while (r.status == STATUS_MORE_OUTPUT && r.consumed == 0 && r.text.empty()) {
      callRoom *= 2;  // no progress: the caller grows its buffer
      r = DecodeOnce(*dec, B(chunk), callRoom);
    }
    if (++calls > 64 * input.size() + 64) {
      ADD_FAILURE() << "the decoder never finishes";
      break;
    }
    o.text += r.text;
    if (r.status == STATUS_UNEXPECTED) {
      o.failures.push_back(pos + static_cast<size_t>(r.consumed));
      EXPECT_EQ(dec->Reset(), STATUS_OK);
      pos += static_cast<size_t>(r.consumed) + 1;
      continue;
    }
    EXPECT_TRUE(r.status == STATUS_OK || r.status == STATUS_MORE_OUTPUT) << std::hex << r.status;
    if (r.status == STATUS_OK) {
      EXPECT_EQ(r.consumed, static_cast<int32_t>(chunk.size()));
    }
    pos += static_cast<size_t>(r.consumed);
  }
  return o;
}

// Every designation, every escape prefix replayed, the single shifts, every
// set's characters, a deferred failure and the other failures, a character
// cut by the end, all in one text.
const char kScript[] =
    "A\x1B$B0!\x1B(J\\\x1B(I1\x1B$@0!\x1B$(D\"7\x1B$(C0!\x1B.A\x1BNA\x1B.F\x1BNa\x1B(Z\x1B$Z\x1B$(Z"
    "\x1B.Z\x1BN\x10\x1BZ\x1B\x80\x1B$B\xB0!\x1B$B0\n0!\x1B(I \x1B(B\xA4z\x1B$B0";

TEST(Iso2022JpDecoder, EveryCutAndEveryRoomGiveTheOneCallResult) {
  const std::string input(kScript, sizeof kScript - 1);
  const Outcome whole = DecodeSkipping(input, input.size(), 4 * static_cast<int32_t>(input.size()));
  ASSERT_EQ(whole.failures.size(), 5u);
  for (size_t piece = 1; piece <= input.size(); ++piece)
    for (int32_t room = 1; room <= 6; ++room)
      ASSERT_EQ(DecodeSkipping(input, piece, room), whole) << "pieces of " << piece << ", room " << room;
}


// The stretches of ASCII text and JIS X 0208 pairs read in one step against
// the byte machine: random texts of designations, text, pairs and every kind
// of failure, decoded whole and one byte per call (where no stretch is ever
// taken), and at a room of 1, 2 and 7 (where stretches end at the room).
TEST(Iso2022JpDecoder, StretchesAreTheByteMachine) {
  const char* const kPieces[] = {"\x1B$B", "\x1B$@", "\x1B(B", "\x1B(J", "\x1B(I", "0!", "Fn", "~~", "!!",
                                 "abcdefghij", "x", " ", "\n", "\x7F", "\xA4", "\x1B", "\x1B$", "t", "\x1B$(D",
                                 "\x1B.A\x1BNA", ")!", "0\x1B", "\x7E\x21", "1_"};
  uint32_t seed = 11;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  for (int round = 0; round < 300; ++round) {
    std::string input;
    const size_t count = 1 + next() % 40;
    for (size_t i = 0; i < count; ++i) input += kPieces[next() % std::size(kPieces)];
    SCOPED_TRACE(Hex(input));
    const Outcome whole = DecodeSkipping(input, input.size(), 4 * static_cast<int32_t>(input.size()) + 4);
    ASSERT_EQ(DecodeSkipping(input, 1, 64), whole);
    for (int32_t room : {1, 2, 7}) ASSERT_EQ(DecodeSkipping(input, input.size(), room), whole) << "room " << room;
  }
}

// The fast region against the byte machine. Random texts of ASCII and
// Roman text, runs of JIS X 0208 pairs long and short under both of its
// designations, every other designation with its characters, unknown
// escape sequences, controls, spaces and 8-bit bytes in pair runs and in
// text, and an escape sequence or a pair cut by the end. Each is decoded
// one byte per call (the machine alone), in one call, cut in two at every
// byte, and into every room from 1 unit up, at every CPU level; every call
// leaves each unit of the destination past the ones it reports as it was.
class FastRegionText {
 public:
  explicit FastRegionText(uint32_t seed) : rng(seed) {}

  std::string Next() {
    std::string s;
    const size_t pieces = 4 + Below(24);
    for (size_t i = 0; i < pieces; ++i) AddPiece(s);
    static const char* const kCutEnds[] = {"", "", "\x1B", "\x1B$", "\x1B(", "\x1B$(", "\x1B$B0", "\x1B$B\xB0"};
    s += kCutEnds[Below(std::size(kCutEnds))];
    return s;
  }

 private:
  size_t Below(size_t n) { return rng() % n; }
  uint8_t Graphic() { return static_cast<uint8_t>(0x21 + Below(94)); }
  // Leads of every kind of row: symbols (where the readings differ), the
  // unassigned rows, NEC row 13, kanji, the IBM rows and the last.
  uint8_t Lead() {
    static const uint8_t kLeads[] = {0x21, 0x22, 0x24, 0x25, 0x29, 0x2D, 0x30, 0x3B, 0x4F, 0x50, 0x74, 0x79, 0x7C, 0x7E};
    return Below(3) == 0 ? Graphic() : kLeads[Below(std::size(kLeads))];
  }
  void Pairs(std::string& s, size_t n) {
    for (size_t k = 0; k < n; ++k) {
      s += static_cast<char>(Lead());
      s += static_cast<char>(Graphic());
    }
  }
  void Text(std::string& s, size_t n) {
    static const char kText[] = "the quick brown fox\\~ jumps\n\tover-lazy dogs 0123456789.,;:!?\r\n";
    for (size_t k = 0; k < n; ++k) s += kText[Below(sizeof kText - 1)];
  }
  void AddPiece(std::string& s) {
    switch (Below(16)) {
      case 0: case 1: case 2:
        s += Below(2) ? "\x1B(B" : "\x1B(J";
        Text(s, 1 + Below(Below(4) == 0 ? 60 : 14));
        break;
      case 3: case 4: case 5: case 6:
        s += Below(4) ? "\x1B$B" : "\x1B$@";
        Pairs(s, 1 + Below(Below(4) == 0 ? 40 : 8));
        break;
      case 7:  // a bad byte inside a pair run, at a lead or a trail place
        Pairs(s, Below(12));
        if (Below(2)) s += static_cast<char>(Lead());
        s += "\n\r \x7F\xA4\x80\xFF\x1B"[Below(8)];
        Pairs(s, Below(12));
        break;
      case 8:  // 8-bit bytes and ESC in text
        Text(s, Below(20));
        s += "\xA4\x80\xFF\x9B\x1B"[Below(5)];
        Text(s, Below(20));
        break;
      case 9: {  // the other sets
        static const char* const kOther[] = {"\x1B(I1_!", "\x1B$(D\"70!", "\x1B$(C0!", "\x1B$A0!", "\x1B.A\x1BNA",
                                             "\x1B.F\x1BNa", "\x1B(I ", "\x1B$(D\n"};
        s += kOther[Below(std::size(kOther))];
        break;
      }
      case 10: {  // escape sequences the decoder does not know, and cut ones
        static const char* const kUnknown[] = {"\x1B(Z", "\x1B$Z", "\x1B$(Z", "\x1B.Z", "\x1BZ", "\x1B\x1B",
                                               "\x1BN\x10", "\x1B\x80", "\x1B(", "\x1B$"};
        s += kUnknown[Below(std::size(kUnknown))];
        break;
      }
      case 11:  // designations back to back
        s += "\x1B$B\x1B(B\x1B$@\x1B(J"[Below(4) * 3];
        s += Below(2) ? "(B" : "$B";
        break;
      default:  // the text the region is for: ASCII and kanji alternating
        s += "\x1B$B";
        Pairs(s, 1 + Below(10));
        s += "\x1B(B";
        Text(s, 1 + Below(12));
        break;
    }
  }

  std::mt19937 rng;
};

struct RegionRun {
  std::u16string text;
  std::vector<size_t> failures;
  bool operator==(const RegionRun&) const = default;
};

// Decodes `input` in the pieces that `cuts` (increasing) make, into
// destinations of `room` units, skipping a failing byte as a caller does.
// The destination is filled beforehand with units that differ by place;
// those past what each call reports must be as they were.
RegionRun DecodeCut(const std::string& input, const std::vector<size_t>& cuts, int32_t room) {
  QvPtr<UnicodeDecoder> dec = NewDecoder();
  RegionRun run;
  size_t pos = 0;
  size_t calls = 0;
  for (size_t piece = 0; piece <= cuts.size(); ++piece) {
    const size_t pieceEnd = piece < cuts.size() ? cuts[piece] : input.size();
    while (pos < pieceEnd) {
      if (++calls > 8 * input.size() + 64) {
        ADD_FAILURE() << "the decoder never finishes";
        return run;
      }
      int32_t callRoom = room;
      int32_t srcLength, destLength;
      Result r;
      std::vector<Unichar> dest, before;
      for (;;) {
        before.resize(static_cast<size_t>(callRoom) + test::kGuard);
        for (size_t i = 0; i < before.size(); ++i) before[i] = static_cast<Unichar>(0xA500 + (i * 7 & 0xFF));
        dest = before;
        srcLength = static_cast<int32_t>(pieceEnd - pos);
        destLength = callRoom;
        r = dec->Convert(input.data() + pos, &srcLength, dest.data(), &destLength);
        if (r != STATUS_MORE_OUTPUT || srcLength > 0 || destLength > 0) break;
        callRoom *= 2;  // a replay that does not fit: the caller grows its buffer
      }
      EXPECT_TRUE(std::equal(dest.begin() + destLength, dest.end(), before.begin() + destLength))
          << "units past the " << destLength << " reported changed, room " << callRoom;
      run.text.append(dest.begin(), dest.begin() + destLength);
      pos += static_cast<size_t>(srcLength);
      if (r == STATUS_UNEXPECTED) {
        run.failures.push_back(pos);
        EXPECT_EQ(dec->Reset(), STATUS_OK);
        ++pos;
      } else {
        EXPECT_TRUE(r == STATUS_OK || r == STATUS_MORE_OUTPUT) << std::hex << r;
      }
    }
  }
  return run;
}

TEST(Iso2022JpDecoder, FastRegionIsTheByteMachine) {
  FastRegionText texts(2022);
  for (int round = 0; round < 40; ++round) {
    const std::string input = texts.Next();
    SCOPED_TRACE(Hex(input));
    const int32_t ample = static_cast<int32_t>(4 * input.size() + 64);
    std::vector<size_t> everyByte;
    for (size_t i = 1; i < input.size(); ++i) everyByte.push_back(i);
    // One byte per call: the region never has the 17 bytes a block needs.
    const RegionRun machine = DecodeCut(input, everyByte, ample);
    AtEveryCpuLevel([&] {
      const RegionRun whole = DecodeCut(input, {}, ample);
      ASSERT_EQ(whole, machine) << "one call against one byte per call";
      ASSERT_EQ(DecodeCut(input, everyByte, ample), machine);
      for (size_t cut = 1; cut < input.size(); ++cut)
        ASSERT_EQ(DecodeCut(input, {cut}, ample), whole) << "cut at " << cut;
      for (int32_t room = 1; room <= static_cast<int32_t>(input.size()) + 1; ++room)
        ASSERT_EQ(DecodeCut(input, {}, room), whole) << "room " << room;
    });
  }
}

// Both at once, on fewer texts: every cut with the rooms about the one the
// region needs for a block.
TEST(Iso2022JpDecoder, FastRegionCutAndShortOfRoom) {
  FastRegionText texts(7);
  for (int round = 0; round < 6; ++round) {
    const std::string input = texts.Next();
    SCOPED_TRACE(Hex(input));
    AtEveryCpuLevel([&] {
      const RegionRun whole = DecodeCut(input, {}, static_cast<int32_t>(4 * input.size() + 64));
      for (size_t cut = 1; cut < input.size(); ++cut)
        for (int32_t room : {1, 3, 16, 47, 48, 49, 64})
          ASSERT_EQ(DecodeCut(input, {cut}, room), whole) << "cut at " << cut << ", room " << room;
    });
  }
}

// Every reading of intl.jis0208.map reaches the pairs the region decodes:
// the region's units are the machine's under each.
TEST(Iso2022JpDecoder, FastRegionFollowsThePreference) {
  for (const char* value : {static_cast<const char*>(nullptr), "cp932", "ibm943"}) {
    JisPreference set(value);
    SCOPED_TRACE(value ? value : "unset");
    std::string input = "\x1B$B";
    for (int lead = 0x21; lead <= 0x7E; ++lead)
      for (int trail : {0x21, 0x22, 0x41, 0x4C, 0x71, 0x7E}) {
        input += static_cast<char>(lead);
        input += static_cast<char>(trail);
      }
    input += "\x1B(Bz";
    std::vector<size_t> everyByte;
    for (size_t i = 1; i < input.size(); ++i) everyByte.push_back(i);
    const RegionRun machine = DecodeCut(input, everyByte, 4096);
    EXPECT_TRUE(machine.failures.empty());
    AtEveryCpuLevel([&] { ASSERT_EQ(DecodeCut(input, {}, 4096), machine); });
  }
}

}  // namespace
}  // namespace kelvo
