// Charsets by label: canonical names, directions, the labels that decode by
// a byte-order mark or through another charset, unknown labels, and the
// worst-case sizes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "api/runtime.h"
#include "tests/api/api_driver.h"

namespace kelvo::apitest {
namespace {

// Checks what a Charset found by label reports about itself, and that its factories and converters
// bear this out. The label tests compare names and direction flags with the decoders and encoders
// that can really be made. The size tests convert short samples and require the output to fit the
// promised bound, then push the bounds to the limits of size_t. The last test is about the search
// for the data directory; it builds folders under the temporary directory and changes an
// environment variable of the whole process, which it puts back at the end.
struct LabelCase {
  const char* label;
  const char* name;
  bool decodes, encodes, readsMark;
  const char* decoder;
};

TEST(ApiCharset, LabelsGiveCanonicalNamesAndDirections) {
  // `name` and `decoder` differ where decoding goes through another charset, as for
  // ks_c_5601-1987; a charset that cannot decode has an empty decoder name.
  const LabelCase cases[] = {
      {"utf-8", "UTF-8", true, true, false, "UTF-8"},
      {"Unicode-1-1-UTF-8", "UTF-8", true, true, false, "UTF-8"},
      {"latin1", "ISO-8859-1", true, true, false, "ISO-8859-1"},
      {"cp1252", "windows-1252", true, true, false, "windows-1252"},
      {"WINDOWS-1252", "windows-1252", true, true, false, "windows-1252"},
      {"sjis", "Shift_JIS", true, true, false, "Shift_JIS"},
      {"csISO2022JP", "ISO-2022-JP", true, true, false, "ISO-2022-JP"},
      {"GB18030", "gb18030", true, true, false, "gb18030"},
      {"utf-16be", "UTF-16BE", true, true, false, "UTF-16BE"},
      // The module can only encode these; the API decodes them.
      {"utf-16", "UTF-16", true, true, true, "UTF-16"},
      {"unicode", "UTF-16", true, true, true, "UTF-16"},
      {"ucs-2", "UTF-16", true, true, true, "UTF-16"},
      {"csunicode", "UTF-16", true, true, true, "UTF-16"},
      {"utf-32", "UTF-32", true, false, true, "UTF-32"},
      {"UTF-32", "UTF-32", true, false, true, "UTF-32"},
      {"ks_c_5601-1987", "ks_c_5601-1987", true, true, false, "x-windows-949"},
      // Encode only, and it stays so.
      {"x-zapf-dingbats", "x-zapf-dingbats", false, true, false, ""},
  };
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(c.label);
    Expected<Charset> charset = Charset::for_label(c.label);
    ASSERT_TRUE(charset.has_value()) << charset.error().message();
    EXPECT_EQ(charset->name(), c.name);
    EXPECT_EQ(charset->can_decode(), c.decodes);
    EXPECT_EQ(charset->can_encode(), c.encodes);
    EXPECT_EQ(charset->reads_byte_order_mark(), c.readsMark);
    EXPECT_EQ(charset->decoder_name(), c.decoder);
    // The flags must agree with the factories: where a flag is false, asking for that converter
    // gives an error at once.
    EXPECT_EQ(charset->new_decoder().has_value(), c.decodes);
    EXPECT_EQ(charset->new_encoder().has_value(), c.encodes);
  }
}

TEST(ApiCharset, UnknownLabelsAreErrorsThatNameTheLabel) {
  // The explicit length 7 keeps the NUL and the "x" after it in the view; a lookup that stopped at
  // the NUL would wrongly find utf-8. The label with a leading space shows that labels are not
  // trimmed.
  for (std::string_view label : {std::string_view("no-such-charset"), std::string_view(""),
                                 std::string_view(" utf-8"), std::string_view("utf-8\0x", 7),
                                 std::string_view("utf-32le-or-be")}) {
    Expected<Charset> charset = Charset::for_label(label);
    ASSERT_FALSE(charset.has_value()) << label;
    EXPECT_EQ(charset.error().kind, ErrorKind::kUnknownLabel);
    EXPECT_EQ(charset.error().label, label);
    EXPECT_NE(charset.error().message().find("unknown charset"), std::string::npos);
    EXPECT_THROW((void)charset.value(), std::logic_error);
  }
  // These labels are known but lack one direction, which is reported with kinds of its own and not
  // as kUnknownLabel.
  Expected<Decoder> decoder = Decoder::for_label("x-zapf-dingbats");
  ASSERT_FALSE(decoder.has_value());
  EXPECT_EQ(decoder.error().kind, ErrorKind::kNoDecoder);
  Expected<Encoder> encoder = Encoder::for_label("utf-32");
  ASSERT_FALSE(encoder.has_value());
  EXPECT_EQ(encoder.error().kind, ErrorKind::kNoEncoder);
}

TEST(ApiCharset, WorstCaseSizesHoldTheOutputAndSaturate) {
  constexpr size_t kMax = std::numeric_limits<size_t>::max();
  struct Case {
    const char* label;
    std::string bytes;
  };
  // Most samples end inside a character or an escape sequence, so the bound must also cover what
  // is written for the cut tail. The UTF-16BE row gives its length because its last byte is zero.
  const Case cases[] = {
      {"UTF-8", "\xF0\x9F\x98\x80\xFF\xC3"},     // a pair, a bad byte, a cut character
      {"UTF-16BE", std::string("\xD8\x3D\xDE\x00\x00", 5)},
      {"Shift_JIS", "\x82\xA0\xFF\x82"},
      {"windows-1252", "\x80\x81\x41"},
      {"gb18030", "\x81\x30\x81\x30\x95"},
      {"ISO-2022-JP", "\x1B$B$\"\x1B(B\x1B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Charset charset = CharsetOf(c.label);
    auto text = decode_to_utf16(charset, c.bytes);
    ASSERT_TRUE(text.has_value());
    EXPECT_LE(text->text.size(), charset.max_utf16_length(c.bytes.size()));
    auto utf8 = decode_to_utf8(charset, c.bytes);
    ASSERT_TRUE(utf8.has_value());
    EXPECT_LE(utf8->text.size(), charset.max_utf8_length(c.bytes.size()));
    // Sizes past what one converter call can count, and past size_t.
    EXPECT_GT(charset.max_utf16_length(size_t{3} << 31), size_t{1} << 31);
    // A bound too large for size_t must stay at the maximum; a wrapped product would be a small
    // number, and a buffer of that size would be too short.
    EXPECT_EQ(charset.max_utf8_length(kMax), kMax);
    EXPECT_EQ(charset.max_encoded_length(kMax, EncodeErrors::kHtml), kMax);
    // Half the maximum has to saturate as well: at three or more bytes per unit the product is
    // already past kMax.
    EXPECT_EQ(charset.max_encoded_length(kMax / 2, EncodeErrors::kHtml), kMax);
    Expected<Decoder> decoder = charset.new_decoder();
    ASSERT_TRUE(decoder.has_value());
    EXPECT_GE(decoder->max_utf16_length(kMax), kMax / 2);
    EXPECT_GE(decoder->max_utf16_length(c.bytes.size()), text->text.size());
  }
  // A bound that grows with the input stays exact below the saturation.
  Charset latin1 = CharsetOf("windows-1252");
  // The bound here is one unit per byte plus one, but no input needs no room at all, so zero stays
  // zero.
  EXPECT_EQ(latin1.max_utf16_length(1000), 1001u);
  EXPECT_EQ(latin1.max_utf16_length(0), 0u);
  // 5 << 30 is 5368709120, more than 32 bits hold, and the result must be neither cut nor
  // saturated. The shift itself needs a 64-bit size_t.
  EXPECT_EQ(latin1.max_utf16_length(size_t{5} << 30), (size_t{5} << 30) + 1);
}

TEST(ApiCharset, EncodedSizesHoldEveryPolicy) {
  // Six characters but seven UTF-16 units, as the emoji is a pair; `max_encoded_length` is given
  // the units.
  const std::u16string text = u"a\u00E9\u4E00\U0001F600\uFFFFz";
  for (const char* label : {"windows-1252", "Shift_JIS", "ISO-2022-JP", "gb18030", "UTF-8", "UTF-16"}) {
    Charset charset = CharsetOf(label);
    for (EncodeErrors policy : {EncodeErrors::kReplace, EncodeErrors::kSkip, EncodeErrors::kHtml,
                                EncodeErrors::kEscapeU}) {
      SCOPED_TRACE(std::string(label) + " policy " + std::to_string(static_cast<int>(policy)));
      auto bytes = encode(charset, text, policy);
      // Under each listed policy a character the charset lacks must still lead to output, not to
      // an error.
      ASSERT_TRUE(bytes.has_value()) << bytes.error().message();
      EXPECT_LE(bytes->text.size(), charset.max_encoded_length(text.size(), policy));
    }
  }
}

TEST(ApiCharset, DataDirectoryIsFoundBesideTheLibrary) {
  // The installed layout (lib/ beside share/kelvo) and the build tree's
  // "data" folder; the environment comes first.
  const std::string root = ::testing::TempDir() + "kelvo_api_layout";
  // Folders left by an earlier run that broke off could satisfy a lookup that should fail.
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root + "/lib");
  std::filesystem::create_directories(root + "/share/kelvo/res");
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // first lookup.
  std::ofstream(root + "/share/kelvo/res/charsetalias.properties") << "utf8=UTF-8\n";
  const char* saved = std::getenv("KELVO_DATA_DIR");
  // Copied now because the pointer from getenv may no longer be valid once the environment is
  // changed.
  const std::string savedValue = saved ? saved : "";
  unsetenv("KELVO_DATA_DIR");
  // Both sides must be resolved paths, since the temporary directory may be reached through a
  // symbolic link. The checks from here on are EXPECT, so a failed one still reaches the restoring
  // code below.
  EXPECT_EQ(api::ChooseDataDirectory(root + "/lib"), std::filesystem::weakly_canonical(root + "/share/kelvo").string());
  std::filesystem::create_directories(root + "/tree/build/data/res");
  std::ofstream(root + "/tree/build/data/res/charsetalias.properties") << "utf8=UTF-8\n";
  EXPECT_EQ(api::ChooseDataDirectory(root + "/tree/build"),
            std::filesystem::weakly_canonical(root + "/tree/build/data").string());
  // This folder was never created, so the answer is empty even though share/kelvo lies beside that
  // path.
  EXPECT_EQ(api::ChooseDataDirectory(root + "/nowhere"), "");
  // The variable wins over a layout that was found a moment ago, and its value comes back
  // unchanged.
  setenv("KELVO_DATA_DIR", "/elsewhere", 1);
  EXPECT_EQ(api::ChooseDataDirectory(root + "/lib"), "/elsewhere");
  // `saved` is only tested for null here, which tells a variable set to an empty value from one
  // that was not set.
  if (saved) setenv("KELVO_DATA_DIR", savedValue.c_str(), 1);
  else unsetenv("KELVO_DATA_DIR");
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace kelvo::apitest
