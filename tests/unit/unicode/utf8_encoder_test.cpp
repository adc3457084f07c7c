// Utf8Encoder: the unit rules, held surrogates and Finish, split input and
// any output room, guard bytes, the fast paths against the unit-by-unit
// path, round trips through the decoder, and agreement with ICU.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "converters/unicode/utf8_decoder.h"
#include "converters/unicode/utf8_encoder.h"
#include "host/qv_ptr.h"

#if KELVO_HAVE_ICU
#include <unicode/ucnv.h>
#endif

namespace kelvo {
namespace {

// Takes ints so that values above 0x7F can be listed without a narrowing error. Bytes are pushed
// one at a time, so a zero byte is kept: Bytes({0}) has length 1, which the Nul row relies on.
std::string Bytes(std::initializer_list<int> list) {
  std::string out;
  for (int b : list) out.push_back(static_cast<char>(b));
  return out;
}

// Gives four hex digits and a space per unit, so lone surrogates and control characters stay
// readable in failure messages. Each piece takes six bytes of buf, terminator included.
std::string Hex(const std::u16string& units) {
  std::string out;
  char buf[8];
  for (Unichar u : units) {
    snprintf(buf, sizeof buf, "%04X ", static_cast<unsigned>(u));
    out += buf;
  }
  return out;
}

// Fills output buffers before a call so that stray writes show. A stray write of this same value
// would go unseen, but in UTF-8 0x5A can only be the letter Z, which the block, split and random
// texts do not contain.
constexpr char kGuard = '\x5A';

// Everything a caller can observe after one call: the status, the units consumed, the bytes
// written and the surrogate still held (0 for none). The defaulted comparison covers all four, so
// a test that compares results also checks the state carried into the next call.
struct CallResult {
  Result res;
  int32_t consumed;
  std::string out;
  Unichar held;
  friend bool operator==(const CallResult&, const CallResult&) = default;
};

// gtest uses this to print mismatches. Reading the bytes as unsigned char matters: a signed 0xED
// would be sign-extended and print as ffffffed. The final std::dec leaves the stream decimal for
// whatever is printed next.
std::ostream& operator<<(std::ostream& os, const CallResult& r) {
  os << "{res " << std::hex << r.res << ", consumed " << std::dec << r.consumed << ", bytes";
  for (unsigned char c : r.out) os << ' ' << std::hex << static_cast<int>(c);
  return os << ", held " << std::hex << static_cast<int>(r.held) << std::dec << '}';
}

// The encoder's destructor is private (it is freed by Release only).
struct EncoderRef {
  // Takes the one reference that the destructor gives back, so the encoder lives exactly as long
  // as this object unless someone else adds a reference.
  EncoderRef() : enc(new Utf8Encoder) { enc->AddRef(); }
  ~EncoderRef() { enc->Release(); }
  Utf8Encoder* operator->() const { return enc; }
  Utf8Encoder& operator*() const { return *enc; }
  Utf8Encoder* enc;
};

// Makes one conversion call and captures its outcome. kPlain selects ConvertPlain, the
// unit-by-unit path, in place of Convert. For u"A\x00E9" with room 2 the buffer has 10 bytes; the
// call reports 1 byte written, so bytes 1 to 9 must still be guards.
template <bool kPlain = false>
CallResult Call(Utf8Encoder& enc, const std::u16string& units, int32_t room) {
  std::string buf(static_cast<size_t>(room) + 8, kGuard);
  // Both lengths are in-out: they go in as units available and bytes of room, and come back as
  // units consumed and bytes written.
  int32_t srcLen = static_cast<int32_t>(units.size());
  int32_t destLen = room;
  Result res = kPlain ? enc.ConvertPlain(units.data(), &srcLen, buf.data(), &destLen)
                      : enc.Convert(units.data(), &srcLen, buf.data(), &destLen);
  // Nothing changes past the reported length: not in the room, not after it.
  for (size_t i = static_cast<size_t>(std::max(destLen, 0)); i < buf.size(); ++i)
    EXPECT_EQ(buf[i], kGuard) << "written past the reported length, input " << Hex(units);
  // A negative length is reported here as a failure. The std::max calls around it keep such a
  // value from turning into a huge size_t in the loop and in substr.
  EXPECT_GE(destLen, 0);
  EXPECT_LE(destLen, room);
  return {res, srcLen, buf.substr(0, static_cast<size_t>(std::max(destLen, 0))), enc.HeldSurrogate()};
}

// The counterpart of Call for the end of the text. Finish takes no input, so consumed is always 0
// here, and the guard check covers only the 8 bytes after the room.
CallResult CallFinish(Utf8Encoder& enc, int32_t room) {
  std::string buf(static_cast<size_t>(room) + 8, kGuard);
  int32_t destLen = room;
  Result res = enc.Finish(buf.data(), &destLen);
  for (size_t i = static_cast<size_t>(room); i < buf.size(); ++i) EXPECT_EQ(buf[i], kGuard);
  return {res, 0, buf.substr(0, static_cast<size_t>(destLen)), enc.HeldSurrogate()};
}

// The outcomes in the tables: OK when the input is used up and nothing is held, MORE_IN when it is
// used up but a high surrogate waits for its partner, MORE_OUT when the encoder stopped for lack
// of room.
constexpr Result OK = STATUS_OK;
constexpr Result MORE_IN = STATUS_ENC_MORE_INPUT;
constexpr Result MORE_OUT = STATUS_ENC_MORE_OUTPUT;

// --- The rules, as sequences of calls -------------------------------------

struct Step {
  // Only kConvert reads units. kReset ignores room and expected as well, because the test body
  // checks the reset state directly.
  enum Kind { kConvert, kFinish, kReset } kind;
  std::u16string units;
  int32_t room;
  CallResult expected;
};

// A literal passed as units ends at its first NUL, which is why the Nul row builds its string by
// count instead.
Step Conv(std::u16string units, int32_t room, CallResult expected) {
  return {Step::kConvert, std::move(units), room, std::move(expected)};
}
Step Fin(int32_t room, CallResult expected) { return {Step::kFinish, u"", room, std::move(expected)}; }
Step Rst() { return {Step::kReset, u"", 0, {}}; }

// The steps run in order on a single encoder, so a surrogate held by one step affects the next.
// The name becomes part of the gtest test name, so it must be unique and made of characters valid
// in an identifier.
struct SequenceCase {
  const char* name;
  std::vector<Step> steps;
};

class Utf8EncoderRules : public testing::TestWithParam<SequenceCase> {};

// Runs each case twice, through Convert and through ConvertPlain, with a fresh encoder each time.
// Both paths must therefore meet the same table, including when they return MORE_OUT and what they
// hold.
TEST_P(Utf8EncoderRules, EachCall) {
  for (bool plain : {false, true}) {
    EncoderRef enc;
    int i = 0;
    for (const Step& step : GetParam().steps) {
      SCOPED_TRACE((plain ? "plain, call " : "call ") + std::to_string(i++));
      switch (step.kind) {
        case Step::kConvert:
          EXPECT_EQ(plain ? Call<true>(*enc, step.units, step.room) : Call(*enc, step.units, step.room),
                    step.expected);
          break;
        case Step::kFinish:
          EXPECT_EQ(CallFinish(*enc, step.room), step.expected);
          break;
        case Step::kReset:
          EXPECT_EQ(enc->Reset(), STATUS_OK);
          EXPECT_EQ(enc->HeldSurrogate(), 0);
          break;
      }
    }
  }
}

// An expected result reads status, units consumed, bytes, held surrogate. D83D DE00 is 0x10000 +
// (0x3D << 10) + 0x200 = U+1F600, hence F0 9F 98 80; D83D without its partner becomes ED A0 BD. A
// high surrogate followed by another unit, in the same call or a later one, needs four bytes of
// room before anything is written, even if only three get used. At the end of the input it is held
// and needs no room.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8EncoderRules,
    testing::Values(
        SequenceCase{"FormBoundaries",
                     {Conv(u"\x007F\x0080\x07FF\x0800\xFFFF", 32,
                           {OK, 5, Bytes({0x7F, 0xC2, 0x80, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF}), 0})}},
        SequenceCase{"Nul", {Conv(std::u16string(1, u'\0'), 4, {OK, 1, Bytes({0}), 0})}},
        SequenceCase{"Pairs",
                     {Conv(u"\xD83D\xDE00\xDBFF\xDFFF\xD800\xDC00", 32,
                           {OK, 6,
                            Bytes({0xF0, 0x9F, 0x98, 0x80, 0xF4, 0x8F, 0xBF, 0xBF, 0xF0, 0x90, 0x80, 0x80}),
                            0})}},
        SequenceCase{"HighSurrogateBeforeOtherUnit",
                     {Conv(u"\xD83D\x0041", 8, {OK, 2, Bytes({0xED, 0xA0, 0xBD, 0x41}), 0})}},
        SequenceCase{"TwoHighSurrogatesThenLow",
                     {Conv(u"\xD83D\xD83D\xDE00", 16,
                           {OK, 3, Bytes({0xED, 0xA0, 0xBD, 0xF0, 0x9F, 0x98, 0x80}), 0})}},
        SequenceCase{"LoneLowSurrogates",
                     {Conv(u"\xDC00\xDFFF", 8, {OK, 2, Bytes({0xED, 0xB0, 0x80, 0xED, 0xBF, 0xBF}), 0})}},
        SequenceCase{"LowBeforeHighIsNotAPair",
                     {Conv(u"\xDE00\xD83D" u"A", 16,
                           {OK, 3, Bytes({0xED, 0xB8, 0x80, 0xED, 0xA0, 0xBD, 0x41}), 0})}},
        SequenceCase{"ByteOrderMarkIsWritten",
                     {Conv(u"\xFEFF", 4, {OK, 1, Bytes({0xEF, 0xBB, 0xBF}), 0})}},
        SequenceCase{"EmptyInput", {Conv(u"", 4, {OK, 0, "", 0})}},
        SequenceCase{"NoRoomForThreeBytes", {Conv(u"\x20AC", 2, {MORE_OUT, 0, "", 0})}},
        SequenceCase{"NoRoomForTwoBytes", {Conv(u"A\x00E9", 2, {MORE_OUT, 1, "A", 0})}},
        SequenceCase{"NoRoomAtAll", {Conv(u"A", 0, {MORE_OUT, 0, "", 0})}},
        SequenceCase{"ExactRoom", {Conv(u"A\x20AC", 4, {OK, 2, Bytes({0x41, 0xE2, 0x82, 0xAC}), 0})}},
        SequenceCase{"PairNeedsFourBytes",
                     {Conv(u"\xD83D\xDE00", 3, {MORE_OUT, 0, "", 0}),
                      Conv(u"\xD83D\xDE00", 4, {OK, 2, Bytes({0xF0, 0x9F, 0x98, 0x80}), 0})}},
        SequenceCase{"HighSurrogateWantsFourBytesEvenWithoutItsPair",
                     {Conv(u"\xD83D" u"A", 3, {MORE_OUT, 0, "", 0})}},
        SequenceCase{"PairSplitAcrossCalls",
                     {Conv(u"A\xD83D", 8, {MORE_IN, 2, "A", 0xD83D}),
                      Conv(u"\xDE00" u"B", 8, {OK, 2, Bytes({0xF0, 0x9F, 0x98, 0x80, 0x42}), 0})}},
        SequenceCase{"TrailingHighSurrogateIsHeldWhateverTheRoom",
                     {Conv(u"\xD83D", 0, {MORE_IN, 1, "", 0xD83D})}},
        SequenceCase{"HeldSurrogateAndEmptyInput",
                     {Conv(u"\xD83D", 8, {MORE_IN, 1, "", 0xD83D}), Conv(u"", 8, {MORE_IN, 0, "", 0xD83D})}},
        SequenceCase{"HeldSurrogateAndLessThanFourBytes",
                     {Conv(u"\xD83D", 8, {MORE_IN, 1, "", 0xD83D}),
                      Conv(u"A", 3, {MORE_OUT, 0, "", 0xD83D}),
                      Conv(u"A", 4, {OK, 1, Bytes({0xED, 0xA0, 0xBD, 0x41}), 0})}},
        SequenceCase{"HeldSurrogateThenAnotherHighAtTheEnd",
                     {Conv(u"\xD83D", 8, {MORE_IN, 1, "", 0xD83D}),
                      Conv(u"\xD83E", 8, {MORE_IN, 1, Bytes({0xED, 0xA0, 0xBD}), 0xD83E}),
                      Conv(u"\xDD14", 8, {OK, 1, Bytes({0xF0, 0x9F, 0xA4, 0x94}), 0})}},
        SequenceCase{"HeldSurrogateThenRoomRunsOut",
                     {Conv(u"\xD83D", 8, {MORE_IN, 1, "", 0xD83D}),
                      Conv(u"\xDE00\x20AC", 5, {MORE_OUT, 1, Bytes({0xF0, 0x9F, 0x98, 0x80}), 0})}},
        SequenceCase{"FinishWritesHeldSurrogate",
                     {Conv(u"\xD83D", 8, {MORE_IN, 1, "", 0xD83D}),
                      Fin(2, {MORE_OUT, 0, "", 0xD83D}),
                      Fin(3, {OK, 0, Bytes({0xED, 0xA0, 0xBD}), 0}),
                      Fin(3, {OK, 0, "", 0})}},
        SequenceCase{"FinishWithNothingHeld", {Fin(0, {OK, 0, "", 0}), Fin(8, {OK, 0, "", 0})}},
        SequenceCase{"ResetDropsHeldSurrogate",
                     {Conv(u"\xD83D", 8, {MORE_IN, 1, "", 0xD83D}), Rst(),
                      Conv(u"\xDE00", 8, {OK, 1, Bytes({0xED, 0xB8, 0x80}), 0}), Fin(8, {OK, 0, "", 0})}}),
    [](const testing::TestParamInfo<SequenceCase>& info) { return info.param.name; });

// --- Split input, any room, fast against plain ------------------------------

// Drives the encoder like a caller: pieces in order, more calls on
// STATUS_ENC_MORE_OUTPUT, Finish at the end. Records every call.
template <bool kPlain = false>
std::string EncodePieces(const std::vector<std::u16string>& pieces, int32_t room,
                         std::vector<CallResult>* calls = nullptr) {
  EncoderRef enc;
  std::string out;
  for (const std::u16string& piece : pieces) {
    size_t offset = 0;
    // Caps the calls per piece, so an encoder that stops making progress fails a comparison
    // instead of hanging the test.
    for (int guard = 0; guard < 100000; ++guard) {
      int32_t r = room;
      CallResult c = Call<kPlain>(*enc, piece.substr(offset), r);
      // A room below 4 may be too small for the next character, and repeating the same call would
      // never advance. With room 1, U+20AC consumes and writes nothing, so the retry offers 4
      // bytes and gets its 3. The retry overwrites the stuck result, so only the retry reaches
      // calls. A call that consumed nothing but wrote bytes counts as progress and is not retried.
      if (c.res == MORE_OUT && c.consumed == 0 && c.out.empty()) {
        c = Call<kPlain>(*enc, piece.substr(offset), 4);  // room for any one character
      }
      if (calls) calls->push_back(c);
      out += c.out;
      offset += static_cast<size_t>(c.consumed);
      // Any status other than MORE_OUT ends the piece, and the whole piece must have been consumed
      // by then. MORE_IN is fine here: the held half is completed by the next piece or written by
      // Finish.
      if (c.res != MORE_OUT) {
        EXPECT_TRUE(c.res == OK || c.res == MORE_IN) << c;
        EXPECT_EQ(offset, piece.size());
        break;
      }
    }
  }
  // Tries Finish with the caller's room first, then with 3 bytes, the size of a lone surrogate's
  // form. With room 1 and D83D held, the first call returns MORE_OUT and the second writes ED A0
  // BD.
  for (int32_t r = room;; r = 3) {
    CallResult c = CallFinish(*enc, r);
    if (calls) calls->push_back(c);
    out += c.out;
    if (c.res == OK) break;
  }
  return out;
}

// Builds 0 to 31 ASCII units followed by 0 to 40 random fragments; the prefix shifts where the
// fragments fall relative to the encoder's blocks. The result may be empty, and neighbouring
// fragments can combine: a lone D83D followed by a lone DE00 becomes a valid pair.
std::u16string RandomUtf16(std::mt19937& rng) {
  // Where a hex digit follows an escape the literal is split, as in u"\xD800" u"A", because \x
  // takes in every hex digit after it.
  static const std::vector<std::u16string> fragments = {
      u"a", u"0123456789abcdef", u"The quick brown fox jumps over the lazy dog. ", u" ", u"\n",
      u"\x00E9", u"\x0416\x0430\x0440", u"\x07FF", u"\x0080", u"\x4E2D\x6587", u"\x20AC",
      u"\xFFFF", u"\x0800", u"\xFEFF", u"\xD83D\xDE00", u"\xDBFF\xDFFF", u"\xD800\xDC00",
      u"\xD83D", u"\xDE00", u"\xDFFF", u"\xD800" u"A",
  };
  std::uniform_int_distribution<size_t> pick(0, fragments.size() - 1);
  std::uniform_int_distribution<int> count(0, 40);
  std::uniform_int_distribution<int> prefix(0, 31);
  std::u16string out(static_cast<size_t>(prefix(rng)), u'p');
  for (int n = count(rng); n > 0; --n) out += fragments[pick(rng)];
  return out;
}

TEST(Utf8Encoder, FastPathsGiveExactlyWhatThePlainPathGives) {
  // The fixed seed makes a failing text come back on every run.
  std::mt19937 rng(1222);
  std::uniform_int_distribution<int> chunkSize(1, 40);
  for (int iter = 0; iter < 1000; ++iter) {
    const std::u16string text = RandomUtf16(rng);
    std::vector<std::u16string> pieces;
    for (size_t pos = 0; pos < text.size();) {
      // Every third text goes in as one piece, the others in pieces of 1 to 40 units, which can
      // cut a pair in two. substr shortens the last piece, so pos may run past the end. An empty
      // text gives no pieces and exercises Finish alone.
      const size_t n = iter % 3 == 0 ? text.size() : static_cast<size_t>(chunkSize(rng));
      pieces.push_back(text.substr(pos, n));
      pos += n;
    }
    // Rooms 1 to 3 depend on the retry in EncodePieces. 4000 is more than any text needs: the
    // longest is 31 + 40 * 45 = 1831 bytes.
    for (int32_t room : {1, 2, 3, 4, 5, 7, 16, 17, 48, 49, 50, 4000}) {
      std::vector<CallResult> fastCalls, plainCalls;
      const std::string fast = EncodePieces<false>(pieces, room, &fastCalls);
      const std::string plain = EncodePieces<true>(pieces, room, &plainCalls);
      // Comparing the calls one by one is stricter than comparing the joined bytes: both paths
      // must also stop at the same unit, with the same status and the same held surrogate.
      ASSERT_EQ(fastCalls, plainCalls) << Hex(text) << " room " << room;
      ASSERT_EQ(fast, plain);
    }
  }
}

// Texts that end exactly where an 8-unit block of each kind ends (and just
// before or after), behind 0 to 31 ASCII units, with the room exact or a
// little larger: the block paths must leave nothing past the reported
// length, which Call checks.
TEST(Utf8Encoder, BlockPathsEndingTheInputLeaveTheRestAlone) {
  const std::u16string tails[] = {
      std::u16string(16, u'\x4E2D'),                        // 3-byte units
      u"\x0416\x0430 \x0440\x0416\x0430 \x0440\x0416",   // 1- and 2-byte units
      u"\x0416\x0430\x0440\x0416\x0430\x0440\x0416z",     // ends with ASCII
      u"a\xD83D\xDE00" u"b\xD83D\xDE00" u"c\xD83D\xDE00",  // pairs
      u"ab\x4E2D\xD83D\xDE00\x0416\x4E2D\x4E2D",
  };
  for (const std::u16string& tail : tails) {
    for (size_t prefix = 0; prefix < 32; ++prefix) {
      for (size_t cut = 0; cut <= 2; ++cut) {
        // Cutting one unit from the tail of pairs removes the last DE00, so the text ends in a
        // high surrogate that is held. Cutting two removes the whole pair.
        const std::u16string text = std::u16string(prefix, u'p') + tail.substr(0, tail.size() - cut);
        EncoderRef plain;
        // Three bytes per unit plus three is the bound that GetMaxLength reports, so the plain
        // call cannot run out of room and its byte count is the exact need.
        const CallResult expected = Call<true>(*plain, text, static_cast<int32_t>(text.size()) * 3 + 3);
        ASSERT_TRUE(expected.res == OK || expected.res == MORE_IN);  // a cut pair holds its high half
        for (int32_t extra = 0; extra <= 8; ++extra) {
          EncoderRef enc;
          // With extra 0 the room is exactly what the plain path wrote, so a block path that
          // demanded spare room before finishing would return MORE_OUT and fail the comparison.
          const int32_t room = static_cast<int32_t>(expected.out.size()) + extra;
          ASSERT_EQ(Call(*enc, text, room), expected) << Hex(text) << " room " << room;
        }
      }
    }
  }
}

TEST(Utf8Encoder, AnySplitAndAnyRoomGiveTheSameBytes) {
  // The second text has a lone high surrogate before B and a lone low one at the end. The third
  // ends in a high surrogate, whose bytes only Finish writes.
  const std::u16string texts[] = {
      u"plain ascii text",
      u"A\x00E9\x20AC\xD83D\xDE00z\xD83D" u"B\xDC00",
      u"\xFEFF\x0416\xD83D\xD83D\xDE00\x4E2D\xDBFF",
  };
  for (const std::u16string& text : texts) {
    SCOPED_TRACE(Hex(text));
    const std::string whole = EncodePieces({text}, 1000);
    // Cuts the text at i and j into three pieces, any of which may be empty. When i equals j in
    // the middle of a pair, an empty call falls between its halves, and the held one must survive
    // it.
    for (size_t i = 0; i <= text.size(); ++i) {
      for (size_t j = i; j <= text.size(); ++j) {
        for (int32_t room : {1, 2, 3, 4, 6, 64}) {
          ASSERT_EQ(EncodePieces({text.substr(0, i), text.substr(i, j - i), text.substr(j)}, room), whole)
              << "split " << i << "," << j << " room " << room;
        }
      }
    }
  }
}

// Decodes in a single call, so bytes must hold complete sequences. UTF-8 never yields more UTF-16
// units than it has bytes (one byte gives one unit, four bytes give two), so the buffer is large
// enough; the extra unit keeps the room above zero for empty text.
std::u16string DecodeAll(const std::string& bytes) {
  Utf8Decoder dec;
  std::u16string out(bytes.size() + 1, u'\0');
  int32_t srcLen = static_cast<int32_t>(bytes.size());
  int32_t destLen = static_cast<int32_t>(out.size());
  EXPECT_EQ(dec.Convert(bytes.data(), &srcLen, out.data(), &destLen), STATUS_OK);
  out.resize(static_cast<size_t>(destLen));
  return out;
}

TEST(Utf8Encoder, RoundTripsThroughTheDecoder) {
  // Every unit sequence without U+FEFF comes back as it was, lone surrogates
  // included (they travel as 3-byte forms).
  std::mt19937 rng(7);
  for (int iter = 0; iter < 2000; ++iter) {
    std::u16string text = RandomUtf16(rng);
    // Erasing can bring a high and a low surrogate together. That does no harm, since the
    // comparison uses the text after erasing.
    std::erase(text, u'\xFEFF');
    ASSERT_EQ(DecodeAll(EncodePieces({text}, 1000)), text) << Hex(text);
  }
  // Every BMP unit on its own.
  for (uint32_t u = 0; u <= 0xFFFF; ++u) {
    // The loop counter is 32 bits wide because a 16-bit one would wrap at 0xFFFF and never end the
    // loop.
    if (u == 0xFEFF) continue;
    const std::u16string one(1, static_cast<Unichar>(u));
    ASSERT_EQ(DecodeAll(EncodePieces({one}, 8)), one) << u;
  }
}

// --- Interface ----------------------------------------------------------------

TEST(Utf8Encoder, LengthsSettingsAndRepresentableSet) {
  EncoderRef enc;
  for (int32_t n : {0, 1, 10, 100000}) {
    // Starts at -1, which no expected length equals, so an output left unwritten is noticed.
    int32_t out = -1;
    EXPECT_EQ(enc->GetMaxLength(nullptr, n, &out), STATUS_OK);
    // A unit takes at most three bytes, and a pair only four for its two units. The extra three
    // cover a surrogate held from an earlier call, so 10 units give 33.
    EXPECT_EQ(out, 3 * n + 3);
  }
  // Every setting is accepted and changes nothing, even a fallback
  // behaviour without a fallback encoder.
  for (int32_t behavior : {ON_ERROR_SIGNAL, ON_ERROR_FALLBACK, ON_ERROR_REPLACE, 77}) {
    EXPECT_EQ(enc->SetErrorBehavior(behavior, nullptr, u'?'), STATUS_OK);
  }
  // Runs after all the settings above: the lone surrogate still gets its 3-byte form, not the '?'
  // replacement or an error.
  EXPECT_EQ(Call(*enc, u"\xD800" u"A", 8).out, Bytes({0xED, 0xA0, 0x80, 0x41}));

  // One spare word on each side of the set catches writes outside it. The fill value differs from
  // all ones, so a word the encoder skipped would show too.
  std::vector<uint32_t> set(kRepresentableSetWords + 2, 0x12345678u);
  EXPECT_EQ(enc->FillRepresentable(set.data() + 1), STATUS_OK);
  for (int i = 1; i <= kRepresentableSetWords; ++i) ASSERT_EQ(set[static_cast<size_t>(i)], 0xFFFFFFFFu);
  EXPECT_EQ(set.front(), 0x12345678u);
  EXPECT_EQ(set.back(), 0x12345678u);
}

TEST(Utf8Encoder, ConstructorAndInterfaces) {
  QvPtr<UnicodeEncoder> enc;
  ASSERT_EQ(CreateUtf8Encoder(nullptr, UnicodeEncoder::IID, enc.StartAssignmentVoid()), STATUS_OK);
  EXPECT_TRUE(QvQuery<qvISupports>(enc.get()));
  Result res = STATUS_OK;
  // FillRepresentable can be called on the concrete class, yet the object does not offer
  // CharRepresentable through QueryInterface.
  EXPECT_FALSE(QvQuery<CharRepresentable>(enc.get(), &res));
  EXPECT_EQ(res, STATUS_NO_INTERFACE);
  EXPECT_FALSE(QvQuery<UnicodeDecoder>(enc.get(), &res));
  EXPECT_EQ(res, STATUS_NO_INTERFACE);
  EXPECT_EQ(enc->QueryInterface(UnicodeEncoder::IID, nullptr), STATUS_NULL_POINTER);
  // A non-null start value shows that the refused call itself clears the output pointer. Passing
  // an outer object is what makes the factory refuse.
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(CreateUtf8Encoder(enc.get(), UnicodeEncoder::IID, &out), STATUS_NO_AGGREGATION);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(CreateUtf8Encoder(nullptr, CharRepresentable::IID, &out), STATUS_NO_INTERFACE);
  EXPECT_EQ(out, nullptr);
}

// --- Agreement with ICU -------------------------------------------------------

#if KELVO_HAVE_ICU
std::optional<std::string> IcuEncode(const std::u16string& units) {
  // ICU functions return at once when err already holds a failure, so the single check after
  // ucnv_close covers every step.
  UErrorCode err = U_ZERO_ERROR;
  UConverter* conv = ucnv_open("UTF-8", &err);
  // By default the converter would substitute a replacement for ill-formed input. The stop
  // callback turns a lone surrogate into an error, and so into nullopt.
  ucnv_setFromUCallBack(conv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  std::string out(units.size() * 3 + 8, '\0');
  const int32_t n = ucnv_fromUChars(conv, out.data(), static_cast<int32_t>(out.size()), units.data(),
                                    static_cast<int32_t>(units.size()), &err);
  ucnv_close(conv);
  if (U_FAILURE(err)) return std::nullopt;
  out.resize(static_cast<size_t>(n));
  return out;
}

TEST(Utf8Encoder, AgreesWithIcuOnWellFormedText) {
  // Every code point, in blocks.
  std::u16string text;
  for (uint32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    if (c < 0x10000) {
      text.push_back(static_cast<Unichar>(c));
    } else {
      // For U+1F600, (0x1F600 - 0x10000) >> 10 is 0x3D, giving D83D, and the low ten bits are
      // 0x200, giving DE00. Subtracting 0x10000 leaves those ten bits unchanged, so the next line
      // can use c directly.
      text.push_back(static_cast<Unichar>(0xD800 + ((c - 0x10000) >> 10)));
      text.push_back(static_cast<Unichar>(0xDC00 + (c & 0x3FF)));
    }
    // The check comes after a whole code point is added, so a block never ends inside a pair. The
    // first block holds U+0000 to U+1000, 4097 units; the second condition flushes the last,
    // shorter block.
    if (text.size() > 4096 || c == 0x10FFFF) {
      const auto icu = IcuEncode(text);
      ASSERT_TRUE(icu.has_value());
      ASSERT_EQ(EncodePieces({text}, static_cast<int32_t>(text.size()) * 3), *icu)
          << "block ending at U+" << std::hex << c;
      text.clear();
    }
  }
}

TEST(Utf8Encoder, DeviationsFromIcuAreTheIntendedOnes) {
  // Lone surrogates get their 3-byte forms; ICU refuses them.
  struct Case {
    std::u16string units;
    std::string ours;
  };
  // In the last row the text ends in a high surrogate, so its ED A0 BD comes from the Finish call
  // inside EncodePieces.
  const Case lone[] = {
      {u"\xD800", Bytes({0xED, 0xA0, 0x80})},
      {u"\xDC00", Bytes({0xED, 0xB0, 0x80})},
      {u"\xD83D" u"A", Bytes({0xED, 0xA0, 0xBD, 0x41})},
      {u"\xDE00\xD83D", Bytes({0xED, 0xB8, 0x80, 0xED, 0xA0, 0xBD})},
  };
  for (const Case& c : lone) {
    SCOPED_TRACE(Hex(c.units));
    // Checks both sides of the difference, so the test also fails if ICU starts to accept one of
    // these texts.
    EXPECT_FALSE(IcuEncode(c.units).has_value());
    EXPECT_EQ(EncodePieces({c.units}, 16), c.ours);
  }
}
#endif

}  // namespace
}  // namespace kelvo
