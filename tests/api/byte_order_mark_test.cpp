// The UTF-16 and UTF-32 labels decode by the byte-order mark: every mark,
// none (big-endian), a mark cut anywhere across calls, an empty input.
#include <gtest/gtest.h>

#include <string>

#include "api/bom_decoder.h"
#include "api/runtime.h"
#include "tests/api/api_driver.h"
#include "tests/unit/support/chunking_driver.h"

namespace kelvo::apitest {
namespace {

// Checks decoding that picks its byte order from a mark, both on the decoder from
// `api::NewByteOrderMarkDecoder` and through the public API. A table row gives the unit size, the
// raw bytes and the UTF-16 text expected from them. The row is decoded whole first, and that run
// becomes the reference for runs cut into pieces of each length. Two further tests cover what a
// reset forgets and what happens when the input ends inside a mark or a unit.
struct MarkCase {
  int unitSize;
  std::string bytes;
  std::u16string text;
};

// Takes ints because byte values above 0x7F would be narrowing errors in a braced list of signed
// chars. Appending one by one also keeps zero bytes, at which a plain string literal would end.
std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// In the first emoji row, FF FE selects little-endian, so 3D D8 00 DE reads as D83D DE00, the
// surrogate pair of U+1F600.
const MarkCase kMarkCases[] = {
    {2, B({0xFE, 0xFF, 0x00, 0x41, 0x30, 0x42}), u"A\u3042"},
    {2, B({0xFF, 0xFE, 0x41, 0x00, 0x42, 0x30}), u"A\u3042"},
    {2, B({0x00, 0x41, 0x30, 0x42}), u"A\u3042"},          // no mark: big-endian
    {2, B({0x41, 0x00}), u"\u4100"},                        // no mark, though it looks little-endian
    {2, B({0xFE, 0xFF, 0xFE, 0xFF}), u"\uFEFF"},            // only the first mark is a mark
    {2, B({0xFF, 0xFE, 0xFE, 0xFF}), u"\uFFFE"},
    {2, B({0xFE, 0xFF}), u""},                              // a mark alone
    {2, B({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}), u"\U0001F600"},
    {2, B({0xD8, 0x3D, 0xDE, 0x00}), u"\U0001F600"},
    {2, "", u""},
    {4, B({0x00, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0x00, 0x41, 0x00, 0x01, 0xF6, 0x00}), u"A\U0001F600"},
    {4, B({0xFF, 0xFE, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00, 0x00, 0xF6, 0x01, 0x00}), u"A\U0001F600"},
    {4, B({0x00, 0x00, 0x00, 0x41, 0x00, 0x00, 0x30, 0x42}), u"A\u3042"},
    {4, B({0x00, 0x00, 0xFE, 0xFF}), u""},
    {4, B({0xFF, 0xFE, 0x00, 0x00}), u""},
    {4, B({0x00, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0xFE, 0xFF}), u"\uFEFF"},
    {4, "", u""},
};

class ByteOrderMark : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no decoder is made without a
  // started runtime.
  void SetUp() override { ASSERT_EQ(api::Start(), STATUS_OK); }
};

TEST_F(ByteOrderMark, EveryMarkAndNoneDecodeInAnyPiecesAndRoom) {
  for (const MarkCase& c : kMarkCases) {
    SCOPED_TRACE("UTF-" + std::to_string(8 * c.unitSize) + " case of " + std::to_string(c.bytes.size()) + " bytes");
    QvPtr<UnicodeDecoder> whole = api::NewByteOrderMarkDecoder(c.unitSize);
    ASSERT_TRUE(whole);
    const test::DecodeRun reference = test::DecodeWhole(*whole, c.bytes);
    // The whole run is held against the table first, so matching it later also means matching the
    // expected text.
    EXPECT_EQ(std::u16string(reference.text.begin(), reference.text.end()), c.text);
    EXPECT_EQ(reference.failure, STATUS_OK);
    EXPECT_FALSE(reference.heldAtEnd);
    // Every cut of the mark and of the text, into every room.
    for (size_t piece = 1; piece <= c.bytes.size(); ++piece)
      for (int32_t room : {1, 2, 3, 64}) {
        // Each run needs a fresh decoder, since the byte order chosen by one run must not carry
        // over to the next.
        QvPtr<UnicodeDecoder> decoder = api::NewByteOrderMarkDecoder(c.unitSize);
        test::DecodeRun run = test::DecodeInPieces(*decoder, c.bytes, piece, room);
        run.stalls = 0;  // a pair needs two units of room
        EXPECT_EQ(run, reference) << "piece " << piece << " room " << room;
      }
    // The same through the API, UTF-16 and UTF-8 out, with a reset between.
    Expected<Decoder> api = Decoder::for_label(c.unitSize == 2 ? "utf-16" : "utf-32", DecodeErrors::kStop);
    ASSERT_TRUE(api.has_value());
    // The lower limit of 1 gives the empty rows one round too, a single call with no bytes and
    // `last` set.
    for (size_t piece = 1; piece <= std::max<size_t>(c.bytes.size(), 1); ++piece) {
      // Room 1 is too small for a pair; the driver doubles it when a call makes no progress.
      Streamed<std::u16string> run = DecodeStreaming<std::u16string>(*api, c.bytes, piece, 1);
      EXPECT_FALSE(run.error);
      EXPECT_EQ(run.text, c.text) << "piece " << piece;
      // The same decoder serves all the runs, so it has to forget its mark and its finished input
      // before each new one.
      api->reset();
      Streamed<std::string> run8 = DecodeStreaming<std::string>(*api, c.bytes, piece, 1);
      EXPECT_EQ(run8.text, Utf8(c.text)) << "piece " << piece;
      api->reset();
    }
  }
}

TEST_F(ByteOrderMark, ResetReadsTheMarkAgain) {
  Expected<Decoder> d = Decoder::for_label("unicode");
  ASSERT_TRUE(d.has_value());
  char16_t out[8];
  Step s = d->decode_to_utf16(B({0xFF, 0xFE, 0x41, 0x00}), out, true);
  EXPECT_EQ(std::u16string(out, s.written), u"A");
  d->reset();
  // Big-endian 00 42 is "B"; had the little-endian choice outlived the reset, it would read as
  // U+4200.
  s = d->decode_to_utf16(B({0x00, 0x42}), out, true);
  EXPECT_EQ(std::u16string(out, s.written), u"B");
}

TEST_F(ByteOrderMark, AMarkOrUnitCutByTheEndIsIncomplete) {
  struct Case {
    const char* label;
    std::string bytes;
    std::u16string replaced;
  };
  // A cut tail counts as one error however long it is: the three bytes FF FE 00 give a single
  // U+FFFD.
  const Case cases[] = {
      {"utf-16", B({0xFE}), u"\uFFFD"},
      {"utf-16", B({0xFF, 0xFE, 0x41}), u"\uFFFD"},
      {"utf-16", B({0x00, 0x41, 0x00}), u"A\uFFFD"},
      {"utf-32", B({0x00, 0x00, 0xFE}), u"\uFFFD"},
      {"utf-32", B({0xFF, 0xFE, 0x00}), u"\uFFFD"},
      {"utf-32", B({0x00, 0x00, 0x00, 0x41, 0x00}), u"A\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " of " + std::to_string(c.bytes.size()) + " bytes");
    Charset charset = CharsetOf(c.label);
    auto stopped = decode_to_utf16(charset, c.bytes, DecodeErrors::kStop);
    ASSERT_FALSE(stopped.has_value());
    EXPECT_EQ(stopped.error().kind, ErrorKind::kIncomplete);
    // The offset is the end of the input, not the start of the cut unit: 3 for 00 41 00, not 2.
    EXPECT_EQ(stopped.error().offset, c.bytes.size());
    auto replaced = decode_to_utf16(charset, c.bytes, DecodeErrors::kReplace);
    ASSERT_TRUE(replaced.has_value());
    EXPECT_EQ(replaced->text, c.replaced);
    EXPECT_EQ(replaced->replaced, 1u);
    for (size_t piece = 1; piece <= c.bytes.size(); ++piece) {
      Expected<Decoder> d = charset.new_decoder();
      EXPECT_EQ(DecodeStreaming<std::u16string>(*d, c.bytes, piece, 1).text, c.replaced);
    }
  }
}

}  // namespace
}  // namespace kelvo::apitest
