/*
 * Checks URL escaping and unescaping with tables of inputs and expected outputs, an exhaustive
 * pass over all byte values, and round trips. The Escape helper wraps the allocating call and
 * frees its buffer, so the tests can compare plain strings. Lengths are carried along explicitly
 * because decoded text may contain zero bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/qv_escape.h"
#include "host/qv_memory.h"

namespace {

std::string Escape(const std::string& bytes, int32_t mask) {
  size_t n = 0;
  char* e = qvEscapeCount(bytes.data(), bytes.size(), mask, &n);
  EXPECT_NE(e, nullptr);
  // An EXPECT does not stop the function, so without this return a null buffer would reach strlen.
  if (!e) return "<null>";
  // Checks both that the buffer is terminated and that the reported length leaves the terminator
  // out. A zero byte in the input becomes "%00", so it cannot cut the count short.
  EXPECT_EQ(std::strlen(e), n);
  std::string s(e, n);
  qvMemory::Free(e);
  return s;
}

TEST(QvEscape, TableOfCases) {
  struct Case {
    std::string in;
    int32_t mask;
    std::string out;
  };
  const Case cases[] = {
      {"", QV_ESCAPE_COMPONENT, ""},
      {"AZaz09-._~", QV_ESCAPE_COMPONENT, "AZaz09-._~"},
      {"a b", QV_ESCAPE_COMPONENT, "a%20b"},
      {"a b", QV_ESCAPE_FORM, "a+b"},
      {"a+b", QV_ESCAPE_FORM, "a%2Bb"},
      {"a b", QV_ESCAPE_PATH, "a%20b"},
      {"/a?b=c&d#e", QV_ESCAPE_COMPONENT, "%2Fa%3Fb%3Dc%26d%23e"},
      {"/a?b=c&d#e", QV_ESCAPE_PATH, "/a%3Fb=c&d%23e"},
      {"100%", QV_ESCAPE_PATH, "100%25"},
      {"\xE2\x82\xAC", QV_ESCAPE_COMPONENT, "%E2%82%AC"},
      {"\x7F\x01\n", QV_ESCAPE_PATH, "%7F%01%0A"},
      {"<>\"\\^`{|}[]", QV_ESCAPE_PATH, "%3C%3E%22%5C%5E%60%7B%7C%7D%5B%5D"},
      {std::string("a\0b", 3), QV_ESCAPE_COMPONENT, "a%00b"},
      {"a b/", 0, "a%20b%2F"},                                       // no known bit: component
      {"a b/", QV_ESCAPE_FORM | QV_ESCAPE_PATH, "a+b/"},            // bits combine
  };
  for (const Case& c : cases) EXPECT_EQ(Escape(c.in, c.mask), c.out) << c.in << " mask " << c.mask;
  // This variant takes zero-terminated text and reports no length; its result is also the caller's
  // to free.
  char* z = qvEscape("a b", QV_ESCAPE_COMPONENT);
  EXPECT_STREQ(z, "a%20b");
  qvMemory::Free(z);
  EXPECT_EQ(qvEscape(nullptr, QV_ESCAPE_COMPONENT), nullptr);
}

TEST(QvEscape, EveryByteUnderEveryMask) {
  // The rule from the header, written out independently: the unreserved
  // characters always stay, the path mask keeps the sub-delimiters, ':', '@'
  // and '/', the form mask turns a space into '+'. This agrees with Python's
  // urllib.parse.quote(b, safe="") for the component mask, quote_plus(b, safe="") for
  // the form mask and quote(b, safe="!$&'()*+,;=:@/") for the path mask.
  const std::string unreserved = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
  const std::string path = "!$&'()*+,;=:@/";
  for (int32_t mask : {QV_ESCAPE_FORM, QV_ESCAPE_COMPONENT, QV_ESCAPE_PATH}) {
    // An int counter, because an unsigned char would wrap from 255 to 0 and the loop would never
    // end.
    for (int b = 0; b < 256; ++b) {
      std::string in(1, static_cast<char>(b));
      // The high four bits choose the first hex digit and the low four the second. For '/' under
      // the component mask, 47 >> 4 is 2 and 47 & 15 is 15, giving "%2F".
      std::string expected;
      if (b != 0 && (unreserved.find(char(b)) != std::string::npos ||
                     (mask == QV_ESCAPE_PATH && path.find(char(b)) != std::string::npos)))
        expected = in;
      else if (b == ' ' && mask == QV_ESCAPE_FORM)
        expected = "+";
      else
        expected = {'%', "0123456789ABCDEF"[b >> 4], "0123456789ABCDEF"[b & 15]};
      EXPECT_EQ(Escape(in, mask), expected) << "byte " << b << " mask " << mask;
    }
  }
}

TEST(QvUnescape, TableOfCases) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"", ""},
      {"abc", "abc"},
      {"a%20b", "a b"},
      {"%e2%82%ac%E2%82%AC", "\xE2\x82\xAC\xE2\x82\xAC"},
      {"a+b", "a+b"},        // '+' is not a space here
      {"100%", "100%"},      // nothing after '%'
      {"%4", "%4"},          // one digit
      {"%4g", "%4g"},        // not hex
      {"%%41", "%A"},        // the first '%' is plain
      {"%2541", "%41"},      // decoded once, not twice
      {"%zz%41", "%zzA"},
      {"a%00b", std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    // Decoding overwrites its input, so each call works on a copy and the table stays intact. In
    // place is enough, since "%XX" shrinks from three bytes to one.
    std::string buf = c.in;
    int32_t n = qvUnescapeCount(buf.data());
    // Built from the returned length, because "a%00b" decodes to three bytes with a zero in the
    // middle.
    EXPECT_EQ(std::string(buf.data(), n), c.out) << c.in;
    std::string again = c.in;
    EXPECT_EQ(qvUnescape(again.data()), again.data());
    EXPECT_EQ(std::string(again.c_str()), std::string(c.out.c_str())) << "as a C text it ends at a zero byte";
  }
  EXPECT_EQ(qvUnescapeCount(nullptr), 0);
  EXPECT_EQ(qvUnescape(nullptr), nullptr);
}

// Works because '%' itself is escaped as "%25". The form mask is not tried here: it writes a space
// as '+', which the decoder leaves alone.
TEST(QvUnescape, ComponentEscapingRoundTripsEveryByte) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  all += "tail % + ~";
  std::string escaped = Escape(all, QV_ESCAPE_COMPONENT);
  int32_t n = qvUnescapeCount(escaped.data());
  EXPECT_EQ(std::string(escaped.data(), n), all);
  std::string path = Escape(all, QV_ESCAPE_PATH);
  n = qvUnescapeCount(path.data());
  EXPECT_EQ(std::string(path.data(), n), all);
}

TEST(QvUnescapeURL, Flags) {
  struct Case {
    const char* in;
    uint32_t flags;
    // The expected return value, which is separate from whether the result is written: "plain"
    // with the copy flag is stored but still reports false.
    bool changed;
    std::string out;  // "<kept>" when the result must stay untouched
  };
  const uint32_t display = QV_UNESCAPE_ONLY_NON_ASCII | QV_UNESCAPE_ALWAYS_COPY;  // 0x3000
  const Case cases[] = {
      {"a%20b%C3%A9", 0, true, "a b\xC3\xA9"},
      {"plain", 0, false, "<kept>"},
      {"plain", QV_UNESCAPE_ALWAYS_COPY, false, "plain"},
      {"%2Fdir%3F%25%20%C3%A9t%C3%A9", display, true, "%2Fdir%3F%25%20\xC3\xA9t\xC3\xA9"},
      {"%2F%20", display, false, "%2F%20"},
      {"%2F%C3%A9", QV_UNESCAPE_ONLY_ASCII, true, "/%C3%A9"},
      {"%2F%C3%A9", QV_UNESCAPE_ONLY_ASCII | QV_UNESCAPE_ONLY_NON_ASCII, false, "<kept>"},
      {"%00%0A%7F%41", QV_UNESCAPE_SKIP_CONTROL, true, "%00%0A%7FA"},
      {"%00", 0, true, std::string("\0", 1)},
      {"%e9%", display, true, "\xE9%"},
  };
  for (const Case& c : cases) {
    // A marker value that shows whether the call wrote to the result at all.
    qvCString result = "<kept>";
    // A length of -1 takes the text up to its terminating zero.
    EXPECT_EQ(QV_UnescapeURL(c.in, -1, c.flags, result), c.changed) << c.in;
    EXPECT_EQ(result, c.out) << c.in << " flags " << c.flags;
  }
  qvCString part;
  // Five bytes cover "%41%4": the first escape becomes 'A', and the cut-off second one stays as it
  // is.
  EXPECT_TRUE(QV_UnescapeURL("%41%42", 5, 0, part)) << "the length bounds the text";
  EXPECT_EQ(part, "A%4");
}

}  // namespace
