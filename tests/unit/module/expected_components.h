// The components the kelvo module publishes, written out in full as the
// host sees them: the tests compare the module's one declaration against
// these lists, so a change to either side shows. The lists are reviewed
// data, not derived from the declaration; their sizes follow from them.
#pragma once
#include <array>
#include <cstddef>
#include <string_view>

namespace kelvo_module_test {
using namespace kelvo;

// One row holds three views of string literals. Literals live as long as the program, so the views
// cannot dangle and the records can be constexpr. A row built from a temporary std::string would
// lose both properties. The members are plain text with no parsing here, so a comparison against
// them is exact: case, braces and punctuation all count.
struct ServiceRecord {
  // The initializers below are positional and the three members share one type, so swapping two
  // strings in a row still compiles and shows up only as a failed comparison. Each path begins
  // with a slash, and each cid is written in braces with lower-case hex digits.
  std::string_view description, path, cid;
};

// std::to_array takes the length from the initializer, so adding or removing a row needs no size
// edited by hand. The eight rows here are the first term of kComponentCount below: 8 services + 86
// decoders + 108 encoders = 202. Row order matters to readers that index: the registration test
// takes entry 0 of the declaration for the converter manager and entry 11 for the UTF-8 decoder,
// which fits these eight rows followed by the decoder list. The scriptable converter's path has no
// ";1" suffix, unlike the other seven, so do not add one for uniformity.
inline constexpr auto kServices = std::to_array<ServiceRecord>({
    {"Charset Conversion Manager", "/charset-converter-manager;1", "{3c1c0163-9bd0-11d3-9d09-0050040007b2}"},
    {"Unicode Decode Helper", "/intl/unicode/decodehelper;1", "{9cc39ff1-dd5d-11d2-8aac-00600811a836}"},
    {"Unicode Encode Helper", "/intl/unicode/encodehelper;1", "{1767fc50-caa4-11d2-8aa9-00600811a836}"},
    {"Platform Charset Information", "/intl/platformcharset;1", "{84b0f182-c6c7-11d2-b3b0-00805f8a6670}"},
    {"Charset Alias Information", "/intl/charsetalias;1", "{98d41c21-ccf3-11d2-b3b1-00805f8a6670}"},
    {"Text To Sub URI Helper", "/intl/texttosuburi;1", "{8b042e22-6f87-11d3-b3c8-00805f8a6670}"},
    {"Unicode Encoder / Decoder for Script", "/intl/scriptableunicodeconverter", "{0a698c44-3bff-11d4-9649-00c0ca135b4e}"},
    {"Unicode converter input stream", "/intl/converter-input-stream;1", "{2bc2ad62-ad5d-4b7b-a9db-f74ae203c527}"},
});

// Every charset with a decoder, in the order of the decoder list.
inline constexpr auto kDecoderCharsets = std::to_array<std::string_view>({
    "ISO-8859-1", "windows-1252", "x-mac-roman", "UTF-8", "us-ascii", "x-u-escaped", "ISO-8859-2",
    "ISO-8859-3", "ISO-8859-4", "ISO-8859-5", "ISO-8859-6", "ISO-8859-6-I", "ISO-8859-6-E", "ISO-8859-7",
    "ISO-8859-8", "ISO-8859-8-I", "ISO-8859-8-E", "ISO-8859-9", "ISO-8859-10", "ISO-8859-13", "ISO-8859-14",
    "ISO-8859-15", "ISO-8859-16", "ISO-IR-111", "windows-1250", "windows-1251", "windows-1253",
    "windows-1254", "windows-1255", "windows-1256", "windows-1257", "windows-1258", "TIS-620", "IBM866",
    "KOI8-R", "KOI8-U", "x-mac-ce", "x-mac-greek", "x-mac-turkish", "x-mac-croatian", "x-mac-romanian",
    "x-mac-cyrillic", "x-mac-ukrainian", "x-mac-icelandic", "GEOSTD8", "armscii-8", "x-viet-tcvn5712",
    "VISCII", "x-viet-vps", "UTF-7", "x-imap4-modified-utf7", "UTF-16BE", "UTF-16LE", "UTF-32BE", "UTF-32LE",
    "T.61-8bit", "x-user-defined", "x-mac-arabic", "x-mac-devanagari", "x-mac-farsi", "x-mac-gurmukhi",
    "x-mac-gujarati", "x-mac-hebrew", "IBM850", "IBM852", "IBM855", "IBM857", "IBM862", "IBM864", "IBM864i",
    "Shift_JIS", "EUC-JP", "ISO-2022-JP", "x-euc-tw", "Big5", "Big5-HKSCS", "EUC-KR", "x-johab",
    "x-windows-949", "ISO-2022-KR", "GB2312", "windows-936", "x-gbk", "HZ-GB-2312", "gb18030", "ISO-2022-CN",
});

// Every charset with an encoder, in the order of the encoder list.
inline constexpr auto kEncoderCharsets = std::to_array<std::string_view>({
    "ISO-8859-1", "windows-1252", "x-mac-roman", "UTF-8", "us-ascii", "x-u-escaped", "ISO-8859-2",
    "ISO-8859-3", "ISO-8859-4", "ISO-8859-5", "ISO-8859-6", "ISO-8859-6-I", "ISO-8859-6-E", "ISO-8859-7",
    "ISO-8859-8", "ISO-8859-8-I", "ISO-8859-8-E", "ISO-8859-9", "ISO-8859-10", "ISO-8859-13", "ISO-8859-14",
    "ISO-8859-15", "ISO-8859-16", "ISO-IR-111", "windows-1250", "windows-1251", "windows-1253",
    "windows-1254", "windows-1255", "windows-1256", "windows-1257", "windows-1258", "TIS-620", "IBM866",
    "KOI8-R", "KOI8-U", "x-mac-ce", "x-mac-greek", "x-mac-turkish", "x-mac-croatian", "x-mac-romanian",
    "x-mac-cyrillic", "x-mac-ukrainian", "x-mac-icelandic", "GEOSTD8", "armscii-8", "x-viet-tcvn5712",
    "VISCII", "x-viet-vps", "UTF-7", "x-imap4-modified-utf7", "UTF-16BE", "UTF-16LE", "UTF-16", "UTF-32BE",
    "UTF-32LE", "T.61-8bit", "x-user-defined", "Adobe-Symbol-Encoding", "x-zapf-dingbats", "x-adobe-euro",
    "x-mac-arabic", "x-mac-devanagari", "x-mac-farsi", "x-mac-gurmukhi", "x-mac-gujarati", "x-mac-hebrew",
    "x-iso-8859-6-8-x", "IBM850", "IBM852", "IBM855", "IBM857", "IBM862", "IBM864", "IBM864i", "Shift_JIS",
    "EUC-JP", "ISO-2022-JP", "jis_0201", "jis_0208-1983", "jis_0212-1990", "x-euc-tw", "x-cns-11643-1",
    "x-cns-11643-2", "x-cns-11643-3", "x-cns-11643-4", "x-cns-11643-5", "x-cns-11643-6", "x-cns-11643-7",
    "Big5", "x-x-big5", "Big5-HKSCS", "hkscs-1", "EUC-KR", "ks_c_5601-1987", "x-x11johab", "x-johab",
    "x-johab-noascii", "x-windows-949", "GB2312", "windows-936", "x-gbk", "x-gbk-noascii", "HZ-GB-2312",
    "gb_2312-80", "gb18030.2000-0", "gb18030.2000-1", "gb18030",
});

// The charset category rows in registration order; "x-adobe-euro" has none.
inline constexpr bool kDec = false;
// Together with kDec this names the two values of RowRecord::isEncoder, so the long table below
// reads as decoder and encoder rows instead of bare false and true. The same constants serve as
// the argument of RowCount, and the two uses must keep the same sense.
inline constexpr bool kEnc = true;
// One category row: which of the two categories it belongs to, and the charset name it adds there.
// A charset with both converters takes two rows, one per direction, so a name alone does not
// identify a row; the pair does.
struct RowRecord {
  // True puts the row in the encoder category, false in the decoder category. It comes first so
  // that the rows can be written as {kDec, name} or {kEnc, name}.
  bool isEncoder;
  // Spelled exactly as in the two charset lists above, with the same case: "Shift_JIS" and
  // "jis_0201" are both meant as written.
  std::string_view charset;
};
// The order is data of its own and cannot be rebuilt by interleaving the two lists above. UTF-16,
// for example, follows UTF-16LE in the encoder list but comes after the x-mac-hebrew rows here,
// and ISO-2022-JP precedes EUC-JP here but follows it in both lists. Where a charset has both
// directions, its decoder row stands directly before its encoder row. The table has 193 rows: 86
// decoders, matching the decoder list, and 107 encoders, one fewer than the encoder list because
// of "x-adobe-euro".
inline constexpr auto kCategoryRowOrder = std::to_array<RowRecord>({
    {kDec, "ISO-8859-1"}, {kEnc, "ISO-8859-1"}, {kDec, "windows-1252"}, {kEnc, "windows-1252"},
    {kDec, "x-mac-roman"}, {kEnc, "x-mac-roman"}, {kDec, "UTF-8"}, {kEnc, "UTF-8"}, {kDec, "us-ascii"},
    {kEnc, "us-ascii"}, {kDec, "x-u-escaped"}, {kEnc, "x-u-escaped"}, {kDec, "ISO-8859-2"},
    {kEnc, "ISO-8859-2"}, {kDec, "ISO-8859-3"}, {kEnc, "ISO-8859-3"}, {kDec, "ISO-8859-4"},
    {kEnc, "ISO-8859-4"}, {kDec, "ISO-8859-5"}, {kEnc, "ISO-8859-5"}, {kDec, "ISO-8859-6"},
    {kEnc, "ISO-8859-6"}, {kDec, "ISO-8859-6-I"}, {kEnc, "ISO-8859-6-I"}, {kDec, "ISO-8859-6-E"},
    {kEnc, "ISO-8859-6-E"}, {kDec, "ISO-8859-7"}, {kEnc, "ISO-8859-7"}, {kDec, "ISO-8859-8"},
    {kEnc, "ISO-8859-8"}, {kDec, "ISO-8859-8-I"}, {kEnc, "ISO-8859-8-I"}, {kDec, "ISO-8859-8-E"},
    {kEnc, "ISO-8859-8-E"}, {kDec, "ISO-8859-9"}, {kEnc, "ISO-8859-9"}, {kDec, "ISO-8859-10"},
    {kEnc, "ISO-8859-10"}, {kDec, "ISO-8859-13"}, {kEnc, "ISO-8859-13"}, {kDec, "ISO-8859-14"},
    {kEnc, "ISO-8859-14"}, {kDec, "ISO-8859-15"}, {kEnc, "ISO-8859-15"}, {kDec, "ISO-8859-16"},
    {kEnc, "ISO-8859-16"}, {kDec, "ISO-IR-111"}, {kEnc, "ISO-IR-111"}, {kDec, "windows-1250"},
    {kEnc, "windows-1250"}, {kDec, "windows-1251"}, {kEnc, "windows-1251"}, {kDec, "windows-1253"},
    {kEnc, "windows-1253"}, {kDec, "windows-1254"}, {kEnc, "windows-1254"}, {kDec, "windows-1255"},
    {kEnc, "windows-1255"}, {kDec, "windows-1256"}, {kEnc, "windows-1256"}, {kDec, "windows-1257"},
    {kEnc, "windows-1257"}, {kDec, "windows-1258"}, {kEnc, "windows-1258"}, {kDec, "TIS-620"},
    {kEnc, "TIS-620"}, {kDec, "IBM866"}, {kEnc, "IBM866"}, {kDec, "KOI8-R"}, {kEnc, "KOI8-R"},
    {kDec, "KOI8-U"}, {kEnc, "KOI8-U"}, {kDec, "x-mac-ce"}, {kEnc, "x-mac-ce"}, {kDec, "x-mac-greek"},
    {kEnc, "x-mac-greek"}, {kDec, "x-mac-turkish"}, {kEnc, "x-mac-turkish"}, {kDec, "x-mac-croatian"},
    {kEnc, "x-mac-croatian"}, {kDec, "x-mac-romanian"}, {kEnc, "x-mac-romanian"}, {kDec, "x-mac-cyrillic"},
    {kEnc, "x-mac-cyrillic"}, {kDec, "x-mac-ukrainian"}, {kEnc, "x-mac-ukrainian"},
    {kDec, "x-mac-icelandic"}, {kEnc, "x-mac-icelandic"}, {kDec, "GEOSTD8"}, {kEnc, "GEOSTD8"},
    {kDec, "armscii-8"}, {kEnc, "armscii-8"}, {kDec, "x-viet-tcvn5712"}, {kEnc, "x-viet-tcvn5712"},
    {kDec, "VISCII"}, {kEnc, "VISCII"}, {kDec, "x-viet-vps"}, {kEnc, "x-viet-vps"}, {kDec, "UTF-7"},
    {kEnc, "UTF-7"}, {kDec, "x-imap4-modified-utf7"}, {kEnc, "x-imap4-modified-utf7"}, {kDec, "UTF-16BE"},
    {kEnc, "UTF-16BE"}, {kDec, "UTF-16LE"}, {kEnc, "UTF-16LE"}, {kDec, "UTF-32BE"}, {kEnc, "UTF-32BE"},
    {kDec, "UTF-32LE"}, {kEnc, "UTF-32LE"}, {kDec, "T.61-8bit"}, {kEnc, "T.61-8bit"},
    {kDec, "x-user-defined"}, {kEnc, "x-user-defined"}, {kDec, "x-mac-arabic"}, {kEnc, "x-mac-arabic"},
    {kDec, "x-mac-devanagari"}, {kEnc, "x-mac-devanagari"}, {kDec, "x-mac-farsi"}, {kEnc, "x-mac-farsi"},
    {kDec, "x-mac-gurmukhi"}, {kEnc, "x-mac-gurmukhi"}, {kDec, "x-mac-gujarati"}, {kEnc, "x-mac-gujarati"},
    {kDec, "x-mac-hebrew"}, {kEnc, "x-mac-hebrew"}, {kEnc, "UTF-16"}, {kEnc, "Adobe-Symbol-Encoding"},
    {kEnc, "x-zapf-dingbats"}, {kEnc, "x-iso-8859-6-8-x"}, {kDec, "IBM850"}, {kEnc, "IBM850"},
    {kDec, "IBM852"}, {kEnc, "IBM852"}, {kDec, "IBM855"}, {kEnc, "IBM855"}, {kDec, "IBM857"},
    {kEnc, "IBM857"}, {kDec, "IBM862"}, {kEnc, "IBM862"}, {kDec, "IBM864"}, {kEnc, "IBM864"},
    {kDec, "IBM864i"}, {kEnc, "IBM864i"}, {kDec, "Shift_JIS"}, {kEnc, "Shift_JIS"}, {kDec, "ISO-2022-JP"},
    {kEnc, "ISO-2022-JP"}, {kDec, "EUC-JP"}, {kEnc, "EUC-JP"}, {kEnc, "jis_0201"}, {kEnc, "jis_0208-1983"},
    {kEnc, "jis_0212-1990"}, {kDec, "x-euc-tw"}, {kEnc, "x-euc-tw"}, {kEnc, "x-cns-11643-1"},
    {kEnc, "x-cns-11643-2"}, {kEnc, "x-cns-11643-3"}, {kEnc, "x-cns-11643-4"}, {kEnc, "x-cns-11643-5"},
    {kEnc, "x-cns-11643-6"}, {kEnc, "x-cns-11643-7"}, {kDec, "Big5"}, {kEnc, "Big5"}, {kDec, "Big5-HKSCS"},
    {kEnc, "Big5-HKSCS"}, {kEnc, "hkscs-1"}, {kEnc, "x-x-big5"}, {kDec, "EUC-KR"}, {kEnc, "EUC-KR"},
    {kDec, "x-johab"}, {kEnc, "x-johab"}, {kDec, "x-windows-949"}, {kEnc, "x-windows-949"},
    {kDec, "ISO-2022-KR"}, {kEnc, "ks_c_5601-1987"}, {kEnc, "x-x11johab"}, {kEnc, "x-johab-noascii"},
    {kDec, "GB2312"}, {kEnc, "GB2312"}, {kDec, "windows-936"}, {kEnc, "windows-936"}, {kDec, "x-gbk"},
    {kEnc, "x-gbk"}, {kEnc, "x-gbk-noascii"}, {kDec, "HZ-GB-2312"}, {kEnc, "HZ-GB-2312"},
    {kEnc, "gb_2312-80"}, {kDec, "gb18030"}, {kEnc, "gb18030"}, {kEnc, "gb18030.2000-0"},
    {kEnc, "gb18030.2000-1"}, {kDec, "ISO-2022-CN"},
});

// The number of rows in one category.
constexpr size_t RowCount(bool isEncoder) {
  // The count is taken from the table on each call instead of being stored, so it cannot drift
  // when a row is added. Being constexpr, the function can also be used where a compile-time
  // constant is needed.
  size_t n = 0;
  // Comparing the flag with the argument, rather than testing the flag itself, lets one loop serve
  // both categories: with kDec a row counts when false == false. RowCount(kDec) gives 86 and
  // RowCount(kEnc) gives 107, which together make up the 193 rows.
  for (const RowRecord& row : kCategoryRowOrder) n += row.isEncoder == isEncoder ? 1 : 0;
  // Rows are counted, not distinct names, so a row entered twice by mistake raises the result and
  // shows up against the size of the live category.
  return n;
}

// Every component the module publishes.
inline constexpr size_t kComponentCount = kServices.size() + kDecoderCharsets.size() + kEncoderCharsets.size();

}  // namespace kelvo_module_test
