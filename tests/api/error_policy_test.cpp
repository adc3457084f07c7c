// The error policies on tables of malformed and unwritable input: the
// offsets, bytes and code points reported, the replacements and escapes
// written, the same in every cut of the input as in one call.
#include <gtest/gtest.h>

#include <string>

#include "tests/api/api_driver.h"

namespace kelvo::apitest {
namespace {

struct DecodeCase {
  const char* label;
  std::string bytes;
  // kStop: no error when kind is null.
  std::optional<ErrorKind> kind;
  // Counted in bytes from the start of the text. For kIncomplete it is the length of the input;
  // for kMalformed it is the position of the last byte of the bad sequence, so E3 81 followed by
  // "A" gives 1, not 0 or 2.
  uint64_t offset;
  // Only the byte at the offset, even when the bad sequence is longer; empty for kIncomplete,
  // where the offset is past the last byte.
  std::string offending;
  // kReplace:
  std::u16string replaced;
  // One for each bad sequence in these rows, not for each bad byte: C0 AF, FF and FF are four
  // bytes and count 3.
  size_t replacements;
};

const DecodeCase kDecodeCases[] = {
    {"UTF-8", "A\xFF" "B", ErrorKind::kMalformed, 1, "\xFF", u"A\uFFFDB", 1},
    {"UTF-8", "A\xE3\x81", ErrorKind::kIncomplete, 3, "", u"A\uFFFD", 1},
    {"UTF-8", "\xE3\x81" "A", ErrorKind::kMalformed, 1, "\x81", u"\uFFFDA", 1},
    {"UTF-8", "\xC0\xAF" "A\xFF\xFF", ErrorKind::kMalformed, 1, "\xAF", u"\uFFFDA\uFFFD\uFFFD", 3},
    {"UTF-8", "\xF0\x9F\x98\x80", std::nullopt, 0, "", u"\U0001F600", 0},
    {"Shift_JIS", "\x82\xA0\x82", ErrorKind::kIncomplete, 3, "", u"\u3042\uFFFD", 1},
    {"Shift_JIS", "\x82\xA0", std::nullopt, 0, "", u"\u3042", 0},
    {"EUC-JP", "\xA4\xA2\x8F\xA1", ErrorKind::kIncomplete, 4, "", u"\u3042\uFFFD", 1},
    {"ISO-2022-JP", "A\x80" "B", ErrorKind::kMalformed, 1, "\x80", u"A\uFFFDB", 1},
    {"ISO-2022-JP", "A\x1B$B\x24", ErrorKind::kIncomplete, 5, "", u"A\uFFFD", 1},
    {"ISO-2022-JP", "A\x1B$", ErrorKind::kIncomplete, 3, "", u"A\uFFFD", 1},
    // A text may end in a two-byte set.
    {"ISO-2022-JP", "\x1B$B\x24\x22", std::nullopt, 0, "", u"\u3042", 0},
    {"ISO-2022-CN", "\x1B$)A\x0E\x30\x21", std::nullopt, 0, "", u"\u554A", 0},
    {"ISO-2022-CN", "\x1B$)A\x0E\x30", ErrorKind::kIncomplete, 6, "", u"\uFFFD", 1},
    {"gb18030", "\x81\x30\x81", ErrorKind::kIncomplete, 3, "", u"\uFFFD", 1},
    {"gb18030", "\x81\x30\x81\x30", std::nullopt, 0, "", u"\u0080", 0},
    // An escape the end of the text cuts; whole escapes and plain text end well.
    {"x-u-escaped", "a\\u304", ErrorKind::kIncomplete, 6, "", u"a\uFFFD", 1},
    {"x-u-escaped", "a\\", ErrorKind::kIncomplete, 2, "", u"a\uFFFD", 1},
    {"x-u-escaped", "a\\u3042", std::nullopt, 0, "", u"a\u3042", 0},
    {"x-u-escaped", "a\\\\", std::nullopt, 0, "", u"a\\", 0},
    {"windows-1252", "\x81\x8D", std::nullopt, 0, "", u"\u0081\u008D", 0},
    {"utf-16", std::string("\xFE\xFF\x00\x41\x00", 5), ErrorKind::kIncomplete, 5, "", u"A\uFFFD", 1},
    {"UTF-16BE", std::string("\x00\x41\x00", 3), ErrorKind::kIncomplete, 3, "", u"A\uFFFD", 1},
    {"ks_c_5601-1987", "\xB0\xA1\xB0", ErrorKind::kIncomplete, 3, "", u"\uAC00\uFFFD", 1},
    {"UTF-8", "", std::nullopt, 0, "", u"", 0},
    // The decoder gives out a lone high surrogate for ED A0 80; the error
    // after it is the first one, not one further on.
    {"UTF-8", "a\xED\xA0\x80\xC3" "b\xFF", ErrorKind::kMalformed, 4, "\xC3", u"a\xD800\uFFFDb\uFFFD", 2},
    {"UTF-16LE", std::string("\x00\xD8\x41", 3), ErrorKind::kIncomplete, 3, "", u"\xD800\uFFFD", 1},
};

TEST(ApiErrors, DecodePoliciesReportAndReplaceInEveryCut) {
  for (const DecodeCase& c : kDecodeCases) {
    SCOPED_TRACE(std::string(c.label) + " case of " + std::to_string(c.bytes.size()) + " bytes");
    Charset charset = CharsetOf(c.label);
    auto stopped = decode_to_utf16(charset, c.bytes, DecodeErrors::kStop);
    EXPECT_EQ(stopped.has_value(), !c.kind);
    if (!stopped.has_value() && c.kind) {
      EXPECT_EQ(stopped.error().kind, *c.kind) << stopped.error().message();
      EXPECT_EQ(stopped.error().offset, c.offset);
      EXPECT_EQ(stopped.error().bytes, c.offending);
      EXPECT_EQ(stopped.error().label, charset.name());
    }
    auto replaced = decode_to_utf16(charset, c.bytes, DecodeErrors::kReplace);
    ASSERT_TRUE(replaced.has_value());
    EXPECT_EQ(replaced->text, c.replaced);
    EXPECT_EQ(replaced->replaced, c.replacements);
    // Piece sizes run from one byte to the whole input. The empty row never enters this loop and
    // is checked by the one-shot calls alone.
    for (size_t piece = 1; piece <= c.bytes.size(); ++piece) {
      Expected<Decoder> d = charset.new_decoder(DecodeErrors::kStop);
      ASSERT_TRUE(d.has_value());
      Streamed<std::u16string> run = DecodeStreaming<std::u16string>(*d, c.bytes, piece, 1);
      EXPECT_EQ(run.error.has_value(), !!c.kind) << "piece " << piece;
      if (run.error && c.kind) {
        EXPECT_EQ(run.error->kind, *c.kind) << "piece " << piece;
        // The offset must count from the start of the text, not of the piece: in pieces of one
        // byte the Shift_JIS row 82 A0 82 still gives 3.
        EXPECT_EQ(run.error->offset, c.offset) << "piece " << piece;
        EXPECT_EQ(run.error->bytes, c.offending) << "piece " << piece;
      }
      Expected<Decoder> r = charset.new_decoder(DecodeErrors::kReplace);
      Streamed<std::u16string> again = DecodeStreaming<std::u16string>(*r, c.bytes, piece, 1);
      EXPECT_EQ(again.text, c.replaced) << "piece " << piece;
      EXPECT_EQ(again.replaced, c.replacements) << "piece " << piece;
    }
  }
}

TEST(ApiErrors, AStoppedDecoderGoesOnAfterTheByte) {
  Expected<Decoder> d = Decoder::for_label("UTF-8", DecodeErrors::kStop);
  ASSERT_TRUE(d.has_value());
  const std::string input = "ab\xFF" "cd\xC3";
  char out[16];
  Step s = d->decode_to_utf8(input, out, true);
  ASSERT_EQ(s.status, Status::kError);
  EXPECT_EQ(std::string(out, s.written), "ab");
  // The bad byte counts as read, so a caller that goes on from read starts at "c" and does not
  // meet FF again.
  EXPECT_EQ(s.read, 3u);
  EXPECT_EQ(s.error->offset, 2u);
  s = d->decode_to_utf8(std::string_view(input).substr(3), out, true);
  ASSERT_EQ(s.status, Status::kError);
  EXPECT_EQ(std::string(out, s.written), "cd");
  EXPECT_EQ(s.error->kind, ErrorKind::kIncomplete);
  // The offset runs on across the calls, with no reset between them: 3 bytes read before and 3 in
  // this call give 6, the end of the whole text.
  EXPECT_EQ(s.error->offset, 6u);
  EXPECT_NE(s.error->message().find("offset 6"), std::string::npos);
}

struct EncodeCase {
  const char* label;
  std::u16string text;
  char32_t codePoint;  // the first unwritable character, 0 for none
  // In UTF-16 units, at the first half for a pair: in "a", U+1F600, "b" it is 1.
  uint64_t offset;
  // The text as written under each policy, with its stand-ins; then
  // encoded with kStop for the expected bytes.
  std::u16string replace, html, escape, skip;
  // A pair counts as one. A character is counted as skipped under kReplace when the charset cannot
  // write "?" either, so the row for x-zapf-dingbats has 0 and 1.
  size_t replacements, skipped;  // under kReplace
};

// Gives a string that can be joined with +. Inside a literal, \xD800 followed directly by "b"
// would be read as one longer hex number.
std::u16string Lone(char16_t u) { return std::u16string(1, u); }

const EncodeCase kEncodeCases[] = {
    {"windows-1252", u"a\u0E01b", 0x0E01, 1, u"a?b", u"a&#3585;b", u"a\\u0E01b", u"ab", 1, 0},
    {"windows-1252", u"a\U0001F600b", 0x1F600, 1, u"a?b", u"a&#128512;b", u"a\\uD83D\\uDE00b", u"ab", 1, 0},
    {"windows-1252", u"a" + Lone(0xD800) + u"b", 0xD800, 1, u"a?b", u"a&#55296;b", u"a\\uD800b", u"ab", 1, 0},
    {"windows-1252", u"\u00E9a" + Lone(0xDC00), 0xDC00, 2, u"\u00E9a?", u"\u00E9a&#56320;", u"\u00E9a\\uDC00",
     u"\u00E9a", 1, 0},
    {"windows-1252", u"\u0E01\u0E02", 0x0E01, 0, u"??", u"&#3585;&#3586;", u"\\u0E01\\u0E02", u"", 2, 0},
    {"Shift_JIS", u"\u3042\u00E9\u3044", 0xE9, 1, u"\u3042?\u3044", u"\u3042&#233;\u3044", u"\u3042\\u00E9\u3044",
     u"\u3042\u3044", 1, 0},
    {"ISO-2022-JP", u"\u3042\u0E01\u3044", 0x0E01, 1, u"\u3042?\u3044", u"\u3042&#3585;\u3044",
     u"\u3042\\u0E01\u3044", u"\u3042\u3044", 1, 0},
    {"gb18030", u"a" + Lone(0xD800), 0xD800, 1, u"a?", u"a&#55296;", u"a\\uD800", u"a", 1, 0},
    {"UTF-8", u"a" + Lone(0xDC00) + u"\U0001F600", 0xDC00, 1, u"a?\U0001F600", u"a&#56320;\U0001F600",
     u"a\\uDC00\U0001F600", u"a\U0001F600", 1, 0},
    // No "?" (nor "&", "#" or "\"): the character is dropped and counted.
    {"x-zapf-dingbats", u"\u2701A\u2702", 'A', 1, u"\u2701\u2702", u"\u2701\u2702", u"\u2701\u2702",
     u"\u2701\u2702", 0, 1},
    // Encoders that drop what they cannot write instead of saying so: the
    // units they would drop go to the policy all the same. A nominal Arabic
    // letter is claimed by the Arabic-forms encoder yet dropped; a pair is
    // one character.
    {"x-iso-8859-6-8-x", u"ca\u00E9\u0628\uFE8F", 0xE9, 2, u"ca??\uFE8F", u"ca&#233;&#1576;\uFE8F",
     u"ca\\u00E9\\u0628\uFE8F", u"ca\uFE8F", 2, 0},
    {"x-iso-8859-6-8-x", u"A\U0001F600\uFE8F", 0x1F600, 1, u"A?\uFE8F", u"A&#128512;\uFE8F",
     u"A\\uD83D\\uDE00\uFE8F", u"A\uFE8F", 1, 0},
    // x-x11johab writes composed syllables and no ASCII: "?" is dropped too.
    {"x-x11johab", u"\u1100\u1161A", 'A', 2, u"\u1100\u1161", u"\u1100\u1161", u"\u1100\u1161",
     u"\u1100\u1161", 0, 1},
    {"UTF-16BE", u"\U0001F600", 0, 0, u"\U0001F600", u"\U0001F600", u"\U0001F600", u"\U0001F600", 0, 0},
};

TEST(ApiErrors, EncodePoliciesReportReplaceEscapeAndSkipInEveryCut) {
  for (const EncodeCase& c : kEncodeCases) {
    SCOPED_TRACE(std::string(c.label) + " case of " + std::to_string(c.text.size()) + " units");
    Charset charset = CharsetOf(c.label);
    auto stopped = encode(charset, c.text, EncodeErrors::kStop);
    EXPECT_EQ(stopped.has_value(), c.codePoint == 0);
    if (!stopped.has_value()) {
      EXPECT_EQ(stopped.error().kind, ErrorKind::kUnmappable);
      EXPECT_EQ(stopped.error().code_point, c.codePoint);
      EXPECT_EQ(stopped.error().offset, c.offset);
    }
    const std::pair<EncodeErrors, const std::u16string*> policies[] = {{EncodeErrors::kReplace, &c.replace},
                                                                       {EncodeErrors::kHtml, &c.html},
                                                                       {EncodeErrors::kEscapeU, &c.escape},
                                                                       {EncodeErrors::kSkip, &c.skip}};
    for (const auto& [policy, written] : policies) {
      SCOPED_TRACE("policy " + std::to_string(static_cast<int>(policy)));
      auto expected = encode(charset, *written, EncodeErrors::kStop);
      ASSERT_TRUE(expected.has_value()) << expected.error().message();
      auto got = encode(charset, c.text, policy);
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(got->text, expected->text);
      if (policy == EncodeErrors::kReplace) {
        EXPECT_EQ(got->replaced, c.replacements);
        EXPECT_EQ(got->skipped, c.skipped);
      }
      for (size_t piece = 1; piece <= c.text.size(); ++piece)
        for (size_t room : {1, 4, 64}) {
          Expected<Encoder> e = charset.new_encoder(policy);
          Streamed<std::string> run = EncodeStreaming(*e, c.text, piece, room);
          EXPECT_EQ(run.text, got->text) << "piece " << piece << " room " << room;
          EXPECT_EQ(run.replaced, got->replaced);
          EXPECT_EQ(run.skipped, got->skipped);
        }
    }
    // kStop gives no one-shot text to compare for a refused row, so here the streamed error is
    // held against the table.
    for (size_t piece = 1; piece <= c.text.size(); ++piece) {
      Expected<Encoder> e = charset.new_encoder(EncodeErrors::kStop);
      Streamed<std::string> run = EncodeStreaming(*e, c.text, piece, 3);
      ASSERT_EQ(run.error.has_value(), c.codePoint != 0);
      if (run.error) {
        EXPECT_EQ(run.error->code_point, c.codePoint) << "piece " << piece;
        EXPECT_EQ(run.error->offset, c.offset) << "piece " << piece;
      }
    }
  }
}

// Lone surrogates found among pairs and plain units wherever they stand in
// a long text (the search for them goes many units at a time): each is one
// "?", each pair is written, in UTF-16BE, which has every character.
TEST(ApiErrors, LoneSurrogatesAreFoundAmongPairsAnywhere) {
  // Joined runs make pairs at their seams: D800 twice, then DC00 twice, is a lone high, a pair and
  // a lone low, so "?", the pair, "?".
  const std::u16string pieces[] = {u"a", u"\U0001F600", std::u16string(1, 0xD800), std::u16string(1, 0xDC00),
                                   u"\u00E9"};
  uint32_t seed = 12345;
  // A linear congruential generator wrapping at 32 bits; the upper half is used, as the low bits
  // of such a generator repeat after short periods.
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  Charset utf16 = CharsetOf("UTF-16BE");
  for (int trial = 0; trial < 300; ++trial) {
    std::u16string text, expected;
    const size_t length = next() % 64;
    // Runs of one piece, so that pairs and lone halves meet in every way.
    while (text.size() < length) {
      const std::u16string& piece = pieces[next() % std::size(pieces)];
      for (uint32_t k = next() % 12; k > 0; --k) text += piece;
    }
    for (size_t i = 0; i < text.size(); ++i) {
      if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1])) {
        // i++ hands substr the index of the high half and steps to the low one; the loop's own
        // step then passes it.
        expected += text.substr(i++, 2);
      } else {
        expected += IsHigh(text[i]) || IsLow(text[i]) ? u'?' : text[i];
      }
    }
    SCOPED_TRACE(trial);
    auto got = encode(utf16, text, EncodeErrors::kReplace);
    auto want = encode(utf16, expected, EncodeErrors::kStop);
    ASSERT_TRUE(got.has_value());
    ASSERT_TRUE(want.has_value());
    EXPECT_EQ(got->text, want->text);
    // Pieces of 1 cut every pair; 7 and 17 are odd, so in a run of pairs the cuts fall between and
    // inside pairs by turns.
    for (size_t piece : {size_t{1}, size_t{7}, size_t{17}}) {
      Expected<Encoder> e = utf16.new_encoder(EncodeErrors::kReplace);
      EXPECT_EQ(EncodeStreaming(*e, text, piece, 64).text, got->text) << "piece " << piece;
    }
  }
}

TEST(ApiErrors, EncodingFromUtf8NamesByteOffsets) {
  Charset latin1 = CharsetOf("windows-1252");
  // The offset is in UTF-8 bytes: "a" takes 0, U+00E9 takes 1 and 2, so U+1F600 is at 3, where
  // UTF-16 units would give 2.
  auto stopped = encode_utf8(latin1, "a\xC3\xA9\xF0\x9F\x98\x80", EncodeErrors::kStop);
  ASSERT_FALSE(stopped.has_value());
  EXPECT_EQ(stopped.error().kind, ErrorKind::kUnmappable);
  EXPECT_EQ(stopped.error().code_point, 0x1F600u);
  EXPECT_EQ(stopped.error().offset, 3u);
  auto malformed = encode_utf8(latin1, "ab\xFF", EncodeErrors::kStop);
  ASSERT_FALSE(malformed.has_value());
  EXPECT_EQ(malformed.error().kind, ErrorKind::kMalformed);
  EXPECT_EQ(malformed.error().offset, 2u);
  EXPECT_EQ(malformed.error().bytes, "\xFF");
  // Malformed UTF-8 becomes U+FFFD, which UTF-8 writes.
  auto replaced = encode_utf8(CharsetOf("UTF-8"), "a\xFF\xE3\x81" "b\xED\xA0\x80", EncodeErrors::kReplace);
  ASSERT_TRUE(replaced.has_value());
  // FF gives one U+FFFD, the cut E3 81 one, and ED A0 80 three, one for each byte, which makes 5.
  // Decoding with the charset UTF-8 differs: there ED A0 80 comes out as a lone surrogate.
  EXPECT_EQ(replaced->text, "a\xEF\xBF\xBD\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(replaced->replaced, 5u);
}

TEST(ApiErrors, TheReadmeExampleSaysWhatItDoes) {
  auto latin1 = Charset::for_label("latin1");
  ASSERT_TRUE(latin1.has_value());
  auto text = decode_to_utf8(*latin1, "caf\xE9");
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->text, "caf\xC3\xA9");
  // ISO-8859-1 has no euro sign, though windows-1252 does, so U+20AC becomes its decimal value
  // 8364.
  auto bytes = encode(*latin1, u"\u20AC!", EncodeErrors::kHtml);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(bytes->text, "&#8364;!");
}

}  // namespace
}  // namespace kelvo::apitest
