// One-shot against streaming: every cut of the input and every room down to
// one unit give the one-shot result, nothing is written past the
// destination, no character's output is split; round trips; agreement with
// ICU on valid text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/api/api_driver.h"

#if KELVO_HAVE_ICU
#include <unicode/ucnv.h>
#endif

namespace kelvo::apitest {
namespace {

// Takes a short text for each of six charsets through the encoder and decoder, and uses the
// one-shot result as the reference for streaming runs over many piece sizes and rooms. For
// decoding, InputsFor encodes the text and adds damaged copies; for encoding, characters that some
// charsets lack are put between two copies of the text. One coder serves many runs, so it is reset
// before each of them. Where ICU is built in, each library must read what the other wrote.
struct TextCase {
  const char* label;
  const char* icuName;
  std::u16string text;  // representable in the charset
};

// The ISO-2022-JP text goes back and forth between ASCII and Japanese to force escapes, and the
// UTF-8 text has characters of one to four bytes.
const TextCase kTexts[] = {
    {"UTF-8", "UTF-8", u"A\u00E9\u20AC\u4E00\U0001F600\U0010FFFF z\u3042"},
    {"windows-1252", "windows-1252", u"Gr\u00FC\u00DFe \u20AC\u201A\u0178 caf\u00E9 \u00FF"},
    {"Shift_JIS", "Shift_JIS", u"AB\u3042\u30A2\u4E9C\uFF71 \u65E5\u672C\u8A9E!"},
    {"ISO-2022-JP", "ISO-2022-JP", u"A\u3042\u65E5 b\u672C\u8A9Ec\u30A2\u30A2 d"},
    {"gb18030", "GB18030", u"A\u4E2D\u6587\u00E9\u20AC\U0001F600\u3042 \U00020000z"},
    {"UTF-16LE", "UTF-16LE", u"A\u00E9\U0001F600\u4E00"},
};

// Encoded, then malformed bytes put in: what the streaming runs must match.
std::vector<std::string> InputsFor(const Charset& charset, const std::u16string& text) {
  auto bytes = encode(charset, text, EncodeErrors::kStop);
  // EXPECT, because ASSERT returns without a value and cannot stand in a function that gives one
  // back. After a failure the list holds empty strings only.
  EXPECT_TRUE(bytes.has_value()) << (bytes ? "" : bytes.error().message());
  std::vector<std::string> inputs = {bytes ? bytes->text : std::string()};
  // insert(3, ...) throws when the string is shorter than 3, and the cut needs a byte to drop.
  if (bytes && bytes->text.size() > 3) {
    std::string bad = bytes->text;
    // The position falls inside a character in some rows: in Shift_JIS "AB" is followed by 82 A0,
    // and FF 80 goes in between the two.
    bad.insert(3, "\xFF\x80");
    inputs.push_back(bad);
    inputs.push_back(bytes->text.substr(0, bytes->text.size() - 1));  // cut at the end
  }
  inputs.push_back("");
  return inputs;
}

TEST(ApiStreaming, EveryCutAndRoomGivesTheOneShotDecode) {
  for (const TextCase& c : kTexts) {
    SCOPED_TRACE(c.label);
    Charset charset = CharsetOf(c.label);
    for (const std::string& input : InputsFor(charset, c.text)) {
      SCOPED_TRACE("input of " + std::to_string(input.size()) + " bytes");
      // No policy is named, yet the damaged inputs must give a value too, so this relies on the
      // default being to replace.
      auto whole = decode_to_utf16(charset, input);
      auto whole8 = decode_to_utf8(charset, input);
      ASSERT_TRUE(whole.has_value() && whole8.has_value());
      EXPECT_EQ(whole8->text, Utf8(whole->text));
      EXPECT_EQ(whole8->replaced, whole->replaced);
      Expected<Decoder> d = charset.new_decoder();
      ASSERT_TRUE(d.has_value());
      // One more than the size gives a piece longer than the input, and lets the empty input run
      // at all.
      for (size_t piece = 1; piece <= input.size() + 1; ++piece)
        for (size_t room : {1, 2, 3, 4, 5, 7, 64}) {
          d->reset();
          Streamed<std::u16string> run = DecodeStreaming<std::u16string>(*d, input, piece, room);
          EXPECT_EQ(run.text, whole->text) << "piece " << piece << " room " << room;
          EXPECT_EQ(run.replaced, whole->replaced) << "piece " << piece << " room " << room;
          d->reset();
          Streamed<std::string> run8 = DecodeStreaming<std::string>(*d, input, piece, room);
          EXPECT_EQ(run8.text, whole8->text) << "piece " << piece << " room " << room;
        }
    }
  }
}

TEST(ApiStreaming, EveryCutAndRoomGivesTheOneShotEncodeAndTheTextComesBack) {
  for (const TextCase& c : kTexts) {
    SCOPED_TRACE(c.label);
    Charset charset = CharsetOf(c.label);
    // Text the charset cannot write, too: under every policy but kStop.
    // A lone high surrogate among them.
    const std::u16string unwritable = c.text + u"\u0E01\U0001F9C0x" + std::u16string(1, char16_t(0xD800)) + c.text;
    // The UTF rows can write all but the lone surrogate, so that unit is what puts the policies to
    // work there.
    for (const std::u16string& text : {c.text, unwritable}) {
      for (EncodeErrors policy : {EncodeErrors::kReplace, EncodeErrors::kHtml, EncodeErrors::kEscapeU,
                                  EncodeErrors::kSkip}) {
        auto whole = encode(charset, text, policy);
        ASSERT_TRUE(whole.has_value()) << whole.error().message();
        Expected<Encoder> e = charset.new_encoder(policy);
        ASSERT_TRUE(e.has_value());
        // Sizes 1 to 6, then every fifth: 11, 16 and so on, which keeps the number of runs down.
        for (size_t piece = 1; piece <= text.size() + 1; piece += piece < 6 ? 1 : 5)
          for (size_t room : {1, 2, 3, 5, 8, 13, 64}) {
            e->reset();
            Streamed<std::string> run = EncodeStreaming(*e, text, piece, room);
            EXPECT_FALSE(run.error);
            EXPECT_EQ(run.text, whole->text) << "piece " << piece << " room " << room;
            EXPECT_EQ(run.replaced, whole->replaced);
            EXPECT_EQ(run.skipped, whole->skipped);
          }
      }
    }
    auto bytes = encode(charset, c.text, EncodeErrors::kStop);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->replaced + bytes->skipped, 0u);
    auto back = decode_to_utf16(charset, bytes->text, DecodeErrors::kStop);
    ASSERT_TRUE(back.has_value()) << back.error().message();
    EXPECT_EQ(back->text, c.text);
    // UTF-8 in gives what UTF-16 in gives.
    auto fromUtf8 = encode_utf8(charset, Utf8(c.text), EncodeErrors::kStop);
    ASSERT_TRUE(fromUtf8.has_value());
    EXPECT_EQ(fromUtf8->text, bytes->text);
  }
}

#if KELVO_HAVE_ICU
std::u16string IcuDecode(const char* name, const std::string& bytes) {
  UErrorCode status = U_ZERO_ERROR;
  // Once status holds a failure, ICU calls given it return at once, and ucnv_close takes null, so
  // the one check after closing covers opening and converting.
  UConverter* cnv = ucnv_open(name, &status);
  std::u16string out(bytes.size() * 2 + 16, u'\0');
  int32_t n = ucnv_toUChars(cnv, out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                            static_cast<int32_t>(bytes.size()), &status);
  ucnv_close(cnv);
  EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  // n is the length without the terminator, so this drops the unused part of the buffer.
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string IcuEncode(const char* name, const std::u16string& text) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* cnv = ucnv_open(name, &status);
  std::string out(text.size() * 8 + 16, '\0');
  int32_t n = ucnv_fromUChars(cnv, out.data(), static_cast<int32_t>(out.size()), text.data(),
                              static_cast<int32_t>(text.size()), &status);
  ucnv_close(cnv);
  EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  out.resize(static_cast<size_t>(n));
  return out;
}

TEST(ApiStreaming, AgreesWithIcuOnValidText) {
  for (const TextCase& c : kTexts) {
    SCOPED_TRACE(c.label);
    Charset charset = CharsetOf(c.label);
    auto ours = encode(charset, c.text, EncodeErrors::kStop);
    ASSERT_TRUE(ours.has_value());
    // Compared as text, not bytes: the two encoders may choose different escapes for the same
    // text.
    EXPECT_EQ(IcuDecode(c.icuName, ours->text), c.text);
    auto theirs = decode_to_utf16(charset, IcuEncode(c.icuName, c.text), DecodeErrors::kStop);
    ASSERT_TRUE(theirs.has_value()) << theirs.error().message();
    EXPECT_EQ(theirs->text, c.text);
  }
}
#endif

}  // namespace
}  // namespace kelvo::apitest
