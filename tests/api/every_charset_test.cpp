// Every charset of the module through the API, on bytes and text made to
// hit its error paths: any cut of the input and any room give the one-shot
// result, under both decoding policies and every encoding policy.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "api/runtime.h"
#include "tests/api/api_driver.h"

namespace kelvo::apitest {
namespace {

// Bytes that wander through a charset's lead and trail ranges, escapes and
// shifts, with some plain ASCII between.
std::string Scramble(std::mt19937& random, size_t length) {
  static const std::string kPieces[] = {"\x1B$B", "\x1B(B", "\x1B$)C", "\x0E", "\x0F", "~{", "~}", "+AGE-", "\x1B$A",
                                        "\xFE\xFF", "\xFF\xFE", "\x00\x00", "\r\n", "\x8E", "\x8F"};
  std::string out;
  // Checked only between draws, so the result can be longer than asked, by up to four bytes after
  // "+AGE-"; callers go by size().
  while (out.size() < length) {
    switch (random() % 4) {
      case 0: out += kPieces[random() % std::size(kPieces)]; break;
      // 0x20 to 0x7E, the printable ASCII, stopping short of DEL.
      case 1: out += static_cast<char>(0x20 + random() % 0x5F); break;
      // Two of the four outcomes land here, so about half of the steps add a byte of any value.
      default: out += static_cast<char>(random() % 256); break;
    }
  }
  return out;
}

std::u16string Mixed(std::mt19937& random, size_t length) {
  // The surrogate halves are drawn singly, so they can stand alone, but a high one followed by a
  // low one forms a pair, and 0xD83D then 0xDE00 spells U+1F600.
  static const char16_t kUnits[] = {u'a', u'~', u'\\', u'?', 0x00E9, 0x20AC, 0x3042, 0x4E00, 0xAC00, 0x0416,
                                     0x05D0, 0xFF71, 0x2701, 0xD83D, 0xDE00, 0xD800, 0xDC00, 0x000A, 0x0000};
  std::u16string out;
  while (out.size() < length) {
    if (random() % 5 == 0) {
      out += u"\U0001F600";
    } else {
      out += kUnits[random() % std::size(kUnits)];
    }
  }
  return out;
}

TEST(ApiEveryCharset, DecodingInPiecesGivesTheOneShotResult) {
  ASSERT_EQ(api::Start(), STATUS_OK);
  // The seed is fixed, so a failure comes back on the next run. One generator serves all charsets
  // in turn: a new name or one more draw changes the input of those after it.
  std::mt19937 random(20261225);
  // An empty list would let the loop pass without testing anything.
  ASSERT_FALSE(api::DecoderNames().empty());
  for (const std::string& name : api::DecoderNames()) {
    SCOPED_TRACE(name);
    Charset charset = CharsetOf(name);
    for (int round = 0; round < 3; ++round) {
      const std::string input = Scramble(random, 40 + random() % 40);
      for (DecodeErrors policy : {DecodeErrors::kReplace, DecodeErrors::kStop}) {
        Expected<Decoder> whole = charset.new_decoder(policy);
        ASSERT_TRUE(whole.has_value());
        // The whole input in one piece, with ample room: 50 bytes get 264 units. The runs below
        // are held against this.
        const Streamed<std::u16string> reference =
            DecodeStreaming<std::u16string>(*whole, input, input.size(), 4 * input.size() + 64);
        for (int cut = 0; cut < 4; ++cut) {
          const size_t piece = 1 + random() % 9, room = 1 + random() % 7;
          Expected<Decoder> d = charset.new_decoder(policy);
          Streamed<std::u16string> run = DecodeStreaming<std::u16string>(*d, input, piece, room);
          EXPECT_EQ(run.text, reference.text) << "piece " << piece << " room " << room << " policy "
                                              << static_cast<int>(policy);
          EXPECT_EQ(run.replaced, reference.replaced);
          // Asserted, as the lines below read both errors once the run has one.
          ASSERT_EQ(run.error.has_value(), reference.error.has_value());
          if (run.error) {
            EXPECT_EQ(run.error->kind, reference.error->kind);
            EXPECT_EQ(run.error->offset, reference.error->offset);
            EXPECT_EQ(run.error->bytes, reference.error->bytes);
          }
          // Lets the same decoder start over on the input, even after a stop, now with UTF-8
          // output.
          d->reset();
          // With 3 added the room is 4 to 10 bytes, never below the 4 of the longest UTF-8
          // character.
          Streamed<std::string> run8 = DecodeStreaming<std::string>(*d, input, piece, room + 3);
          if (!reference.error) {
            EXPECT_EQ(run8.text, Utf8(reference.text));
          }
        }
      }
    }
  }
}

TEST(ApiEveryCharset, EncodingInPiecesGivesTheOneShotResult) {
  ASSERT_EQ(api::Start(), STATUS_OK);
  std::mt19937 random(1225);
  ASSERT_FALSE(api::EncoderNames().empty());
  for (const std::string& name : api::EncoderNames()) {
    SCOPED_TRACE(name);
    Charset charset = CharsetOf(name);
    const std::u16string text = Mixed(random, 30 + random() % 20);
    for (EncodeErrors policy :
         {EncodeErrors::kStop, EncodeErrors::kReplace, EncodeErrors::kSkip, EncodeErrors::kHtml, EncodeErrors::kEscapeU}) {
      Expected<Encoder> whole = charset.new_encoder(policy);
      ASSERT_TRUE(whole.has_value());
      const Streamed<std::string> reference = EncodeStreaming(*whole, text, text.size(), 16 * text.size() + 64);
      EXPECT_LE(reference.text.size(), charset.max_encoded_length(text.size(), policy));
      for (int cut = 0; cut < 4; ++cut) {
        const size_t piece = 1 + random() % 9, room = 1 + random() % 12;
        Expected<Encoder> e = charset.new_encoder(policy);
        Streamed<std::string> run = EncodeStreaming(*e, text, piece, room);
        EXPECT_EQ(run.text, reference.text) << "piece " << piece << " room " << room << " policy "
                                            << static_cast<int>(policy);
        EXPECT_EQ(run.replaced, reference.replaced);
        EXPECT_EQ(run.skipped, reference.skipped);
        ASSERT_EQ(run.error.has_value(), reference.error.has_value());
        if (run.error) {
          EXPECT_EQ(run.error->code_point, reference.error->code_point);
          EXPECT_EQ(run.error->offset, reference.error->offset);
        }
      }
    }
  }
}

}  // namespace
}  // namespace kelvo::apitest
