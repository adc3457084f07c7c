// GetMaxLength at the largest lengths a caller can pass: the bound must stay
// a bound. A product that does not fit in 32 bits is answered with the
// largest length there is, never with a wrapped (negative or small) number
// a caller would size its buffer by.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>

#include "converters/unicode/arabic_forms_encoder.h"
#include "converters/unicode/escaped_unicode_decoder.h"
#include "converters/unicode/escaped_unicode_encoder.h"
#include "converters/unicode/utf16_decoder.h"
#include "converters/unicode/utf16_encoder.h"
#include "converters/unicode/utf32_decoder.h"
#include "converters/unicode/utf32_encoder.h"
#include "converters/unicode/utf7_decoder.h"
#include "converters/unicode/utf7_encoder.h"
#include "converters/unicode/utf8_encoder.h"
#include "tests/unit/support/chunking_driver.h"

namespace kelvo {
namespace {

using test::Make;

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// The exact bound a converter states per unit of input, widened so that the
// expectation itself cannot overflow.
int64_t Expected(int64_t perUnit, int64_t extra, int32_t n) {
  const int64_t want = perUnit * n + extra;
  return want > kMax ? kMax : want;
}

struct EncoderCase {
  const char* name;
  test::Constructor ctor;
  int64_t perUnit;
  // Units fed (and held, or written, in part) before asking: the state a
  // bound must also cover.
  std::u16string before;
  int64_t extra;
};

void PrintTo(const EncoderCase& c, std::ostream* os) { *os << c.name; }

class EncoderMaxLength : public ::testing::TestWithParam<EncoderCase> {};

TEST_P(EncoderMaxLength, StaysABoundAtEveryLength) {
  const EncoderCase& c = GetParam();
  auto enc = Make<UnicodeEncoder>(c.ctor);
  if (!c.before.empty()) test::EncodeOnce(*enc, c.before, 64);
  for (int32_t n : {0, 1, 1000, kMax / 8, kMax / 6 + 1, kMax / 4 + 1, kMax / 2, kMax / 2 + 1, kMax - 1, kMax}) {
    int32_t got = -1;
    const Result r = enc->GetMaxLength(nullptr, n, &got);
    EXPECT_FALSE(QV_FAILED(r));
    EXPECT_EQ(got, Expected(c.perUnit, c.extra, n)) << "length " << n;
    // A count cut down to fit is an upper bound, no longer the exact one.
    if (got == kMax) {
      EXPECT_EQ(r, STATUS_OK) << "length " << n;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EncoderMaxLength,
    ::testing::Values(EncoderCase{"Utf8", CreateUtf8Encoder, 3, u"", 3},
                      EncoderCase{"Utf16Marked", CreateUtf16Encoder, 2, u"", 2},
                      EncoderCase{"Utf16MarkWritten", CreateUtf16Encoder, 2, u"a", 0},
                      EncoderCase{"Utf16Le", CreateUtf16LeEncoder, 2, u"", 0},
                      EncoderCase{"Utf16Be", CreateUtf16BeEncoder, 2, u"", 0},
                      EncoderCase{"Utf32Be", CreateUtf32BeEncoder, 4, u"", 0},
                      EncoderCase{"Utf32LeHoldingASurrogate", CreateUtf32LeEncoder, 4, u"\xD83D", 4},
                      EncoderCase{"Utf7", CreateUtf7Encoder, 5, u"", 0},
                      EncoderCase{"ImapUtf7", CreateImapUtf7Encoder, 5, u"", 0},
                      EncoderCase{"Escaped", CreateEscapedUnicodeEncoder, 6, u"", 0},
                      EncoderCase{"EscapedHoldingABackslash", CreateEscapedUnicodeEncoder, 6, u"\\", 2},
                      EncoderCase{"ArabicForms", CreateArabicFormsEncoder, 2, u"", 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct DecoderCase {
  const char* name;
  test::Constructor ctor;
  const char* before;
  // The bound for n bytes, computed wide.
  int64_t (*bound)(int64_t n);
};

void PrintTo(const DecoderCase& c, std::ostream* os) { *os << c.name; }

class DecoderMaxLength : public ::testing::TestWithParam<DecoderCase> {};

TEST_P(DecoderMaxLength, StaysABoundAtEveryLength) {
  const DecoderCase& c = GetParam();
  auto dec = Make<UnicodeDecoder>(c.ctor);
  test::DecodeOnce(*dec, test::ToBytes(c.before), 64);
  for (int32_t n : {0, 1, 2, 3, 1000, kMax / 2, kMax - 1, kMax}) {
    int32_t got = -1;
    const Result r = dec->GetMaxLength(nullptr, n, &got);
    EXPECT_FALSE(QV_FAILED(r));
    const int64_t want = c.bound(n);
    EXPECT_EQ(got, want > kMax ? kMax : want) << "length " << n;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecoderMaxLength,
    ::testing::Values(DecoderCase{"Utf16Le", CreateUtf16LeDecoder, "", [](int64_t n) { return n / 2; }},
                      DecoderCase{"Utf16LeHoldingAByte", CreateUtf16LeDecoder, "ABC",
                                  [](int64_t n) { return (n + 1) / 2; }},
                      DecoderCase{"Utf16BeHoldingTheFirstByte", CreateUtf16BeDecoder, "\xFE",
                                  [](int64_t n) { return (n + 1) / 2; }},
                      DecoderCase{"Utf32Be", CreateUtf32BeDecoder, "", [](int64_t n) { return 2 * ((n + 3) / 4); }},
                      DecoderCase{"Utf7", CreateUtf7Decoder, "+AG", [](int64_t n) { return n; }},
                      DecoderCase{"Escaped", CreateEscapedUnicodeDecoder, "", [](int64_t n) { return n; }},
                      DecoderCase{"EscapedInsideAnEscape", CreateEscapedUnicodeDecoder, "\\u0",
                                  [](int64_t n) { return n + 1; }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvo
