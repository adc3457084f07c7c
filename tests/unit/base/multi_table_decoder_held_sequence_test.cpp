// A held tail that the next call reads only in part.
//
// An EUC-TW-shaped charset: 0x8E opens a four-byte plane-2 sequence, but
// the scanner needs all four bytes even to tell that a wrong plane byte
// makes only the first two an invalid sequence (U+FFFD). So "8E A1 A1" at
// the end of one call is held whole, and the next call, with one more byte,
// decodes just two of the three held bytes before it stops (for lack of
// room, or at a byte it rejects). The held bytes it read must then be gone:
// decoding them again would repeat their units, and a caller with a room of
// one unit would get the same U+FFFD forever.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "converters/base/multi_table_decoder.h"
#include "host/qv_ptr.h"
#include "tests/unit/support/tables.h"

namespace kelvo {
namespace {

using test::Compiled;

const ShiftTable kEucTwoByteShift = {0, EUC_TWO_BYTE, {}};
const ShiftTable kPlane2Shift = {0, EUC_TW_PLANE_2, {}};

// ASCII; GR pairs of plane 1 (0xA1A1 -> U+3000, 0xC4A1 -> U+4E00); plane 2
// (0x8E 0xA2 0xA1 0xA1 -> U+4E42); and 0x80, a byte whose only pair rejects it.
struct EucTwShaped {
  ByteRange ranges[4] = {{0x00, 0x7E}, {0xA1, 0xFE}, {0x8E, 0x8E}, {0x80, 0x80}};
  const ShiftTable* shifts[4] = {&test::kOneByteShift, &kEucTwoByteShift, &kPlane2Shift,
                                 &test::kSevenBitOnlyShift};
  const MappingTable* maps[4] = {Compiled({{0, 0x00, 0x7F, 0x00}}),
                                 Compiled({{2, 0x2121, 0, 0x3000}, {2, 0x4421, 0, 0x4E00}}),
                                 Compiled({{2, 0x2121, 0, 0x4E42}}), Compiled({{0, 0x00, 0x7F, 0x00}})};
};

QvPtr<MultiTableDecoder> NewDecoder() {
  static const EucTwShaped t;
  return QvPtr<MultiTableDecoder>(new MultiTableDecoder(4, t.ranges, t.shifts, t.maps, 1));
}

std::string Bytes(std::initializer_list<int> list) {
  std::string out;
  for (int b : list) out.push_back(static_cast<char>(b));
  return out;
}

// Feeds `bytes` in pieces of `piece` with `room` units per call, as a
// streaming caller does, but gives up after a bounded number of calls so a
// decoder that makes no progress fails the test instead of hanging it.
struct Streamed {
  std::u16string text;
  bool gaveUp = false;
  Result last = STATUS_OK;
};

Streamed Decode(UnicodeDecoder* dec, std::string_view bytes, size_t piece, int32_t room) {
  Streamed run;
  int calls = 0;
  const int maxCalls = static_cast<int>(bytes.size()) * 4 + 16;
  std::vector<Unichar> buf(static_cast<size_t>(room) + 4);
  for (size_t pos = 0; pos < bytes.size();) {
    const size_t n = std::min(piece, bytes.size() - pos);
    size_t offset = 0;
    while (offset < n) {
      if (++calls > maxCalls) {
        run.gaveUp = true;
        return run;
      }
      std::fill(buf.begin(), buf.end(), Unichar{0xA5A5});
      int32_t consumed = static_cast<int32_t>(n - offset);
      int32_t written = room;
      run.last = dec->Convert(bytes.data() + pos + offset, &consumed, buf.data(), &written);
      for (size_t g = static_cast<size_t>(room); g < buf.size(); ++g) EXPECT_EQ(buf[g], 0xA5A5);
      if (QV_FAILED(run.last)) return run;
      run.text.append(buf.data(), static_cast<size_t>(written));
      offset += static_cast<size_t>(consumed);
      if (run.last != STATUS_MORE_OUTPUT) break;
    }
    pos += n;
  }
  return run;
}

TEST(MultiTableDecoderHeldSequence, AnyPiecesAndAnyRoomGiveTheOneCallText) {
  // Wrong plane byte (U+FFFD for "8E A1", then U+3000), a real plane-2
  // character, a plane-1 one, ASCII around them.
  const std::string bytes = Bytes({0x41, 0x8E, 0xA1, 0xA1, 0xA1, 0x42, 0x8E, 0xA2, 0xA1, 0xA1, 0xC4, 0xA1, 0x43});
  const std::u16string expected = u"A\uFFFD\u3000B\u4E42\u4E00C";
  {
    auto dec = NewDecoder();
    Streamed whole = Decode(dec.get(), bytes, bytes.size(), 64);
    ASSERT_EQ(whole.text, expected);
  }
  for (size_t piece = 1; piece <= bytes.size(); ++piece) {
    for (int32_t room = 1; room <= 8; ++room) {
      auto dec = NewDecoder();
      Streamed run = Decode(dec.get(), bytes, piece, room);
      EXPECT_FALSE(run.gaveUp) << "piece " << piece << " room " << room;
      EXPECT_EQ(run.text, expected) << "piece " << piece << " room " << room;
      EXPECT_EQ(run.last, STATUS_OK) << "piece " << piece << " room " << room;
    }
  }
}

TEST(MultiTableDecoderHeldSequence, RejectedByteBehindItDoesNotRepeatTheUnitsBeforeIt) {
  auto dec = NewDecoder();
  // "8E A1 80" is held: the plane-2 scanner wants four bytes.
  std::string first = Bytes({0x8E, 0xA1, 0x80});
  Unichar out[32];
  int32_t consumed = 3, written = 32;
  ASSERT_EQ(dec->Convert(first.data(), &consumed, out, &written), STATUS_MORE_INPUT);
  EXPECT_EQ(consumed, 3);
  EXPECT_EQ(written, 0);

  // Fourteen more bytes overfill the buffer: "8E A1" becomes U+FFFD, then
  // 0x80 is rejected and no character can be made of what is held.
  const std::string more(14, 'x');
  consumed = 14;
  written = 32;
  EXPECT_EQ(dec->Convert(more.data(), &consumed, out, &written), STATUS_UNEXPECTED);
  EXPECT_EQ(std::u16string(out, out + written), u"\uFFFD");

  // The U+FFFD is written once: later calls meet the rejected byte at once,
  // holding what fits and then failing again, without a unit.
  for (int call = 0; call < 3; ++call) {
    consumed = 2;
    written = 32;
    Result r = dec->Convert("yy", &consumed, out, &written);
    EXPECT_TRUE(r == STATUS_MORE_INPUT || r == STATUS_UNEXPECTED) << call;
    EXPECT_EQ(written, 0) << call;
  }
}

}  // namespace
}  // namespace kelvo
