// Text-to-sub-URI: encoding and escaping text for URL parts, unescaping
// and decoding it back, and reading a whole URI's bytes as ASCII, UTF-8 or
// the page's charset.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#if KELVO_HAVE_ICU
#include <unicode/ustring.h>
#endif

#include "host/charset_converter_manager.h"
#include "host/qv_atom.h"
#include "host/qv_memory.h"
#include "host/qv_module.h"
#include "host/qv_ptr.h"
#include "services/text_to_sub_uri.h"

namespace kelvo::test {
namespace {

QvPtr<TextToSubUri> Service() {
  Result r = STATUS_OK;
  QvPtr<TextToSubUri> service = QvCreateInstance<TextToSubUri>(TEXT_TO_SUB_URI_CID, &r);
  EXPECT_EQ(r, STATUS_OK);
  return service;
}

struct Encoded {
  Result status;
  bool hasResult;
  std::string text;
};

Encoded EncodeAndEscape(TextToSubUri* service, const char* charset, const std::u16string& text) {
  char* result = reinterpret_cast<char*>(uintptr_t{1});
  Result r = service->EncodeAndEscape(charset, text.c_str(), &result);
  Encoded e{r, result != nullptr, result ? result : ""};
  qvMemory::Free(result);
  return e;
}

struct Decoded {
  Result status;
  bool hasResult;
  std::u16string text;
};

Decoded UnescapeAndDecode(TextToSubUri* service, const char* charset, const std::string& text) {
  Unichar* result = reinterpret_cast<Unichar*>(uintptr_t{2});
  Result r = service->UnescapeAndDecode(charset, text.c_str(), &result);
  Decoded d{r, result != nullptr, result ? std::u16string(result) : u""};
  qvMemory::Free(result);
  return d;
}

// What the charset's own decoder (found by any of its names) makes of the
// bytes in one call, or the manager's failure when it has none.
Decoded DecodeDirectly(const char* charset, const std::string& bytes) {
  QvPtr<CharsetCatalog> catalog;
  QvPtr<qvIComponentManager> cm;
  EXPECT_EQ(QV_GetComponentManager(cm.StartAssignment()), STATUS_OK);
  EXPECT_EQ(cm->GetService(CHARSET_CONVERTER_MANAGER_CID, CharsetCatalog::IID, catalog.StartAssignmentVoid()),
            STATUS_OK);
  QvPtr<qvIAtom> atom;
  EXPECT_EQ(catalog->ResolveCharsetAscii(charset, atom.StartAssignment()), STATUS_OK);
  QvPtr<UnicodeDecoder> decoder;
  Result r = catalog->GetDecoderForAtom(atom.get(), decoder.StartAssignment());
  if (QV_FAILED(r)) return {r, false, u""};
  std::vector<Unichar> out(bytes.size() * 2 + 8);
  int32_t srcLength = static_cast<int32_t>(bytes.size());
  int32_t destLength = static_cast<int32_t>(out.size());
  r = decoder->Convert(bytes.data(), &srcLength, out.data(), &destLength);
  return {r, true, std::u16string(out.data(), QV_SUCCEEDED(r) ? destLength : 0)};
}

TEST(TextToSubUri, StatefulCharsetsByName) {
  struct Case {
    const char* name;
    bool stateful;
  } cases[] = {
      {"ISO-2022-JP", true}, {"iso-2022-kr", true}, {"Iso-2022-", true}, {"ISO-2022-anything", true},
      {"UTF-7", true},       {"utf-7", true},       {"HZ-GB-2312", true}, {"hz-gb-2312", true},
      {"ISO-2022", false},   {"ISO2022JP", false},  {"UTF-7x", false},    {"x-imap4-modified-utf7", false},
      {"HZ", false},         {"UTF-8", false},      {"", false},          {"windows-1252", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsStatefulCharset(c.name), c.stateful) << c.name;
}

// The two ways of unescaping a URI before its bytes are read.
enum class Unescape { kAll, kUrl };

struct UriRun {
  Result status;
  std::u16string text;
};

UriRun DecodeUri(Unescape how, const char* charset, const std::string& uri) {
  QvPtr<TextToSubUri> service = Service();
  qvString result = u"untouched";
  Result r = how == Unescape::kAll ? service->UnescapeAllAndDecodeUri(charset, uri, result)
                                   : service->UnescapeUrlAndDecodeUri(charset, uri, result);
  return {r, result};
}

TEST(TextToSubUri, UriBytesAreReadAsAsciiThenUtf8ThenTheCharset) {
  struct Case {
    const char* name;
    Unescape how;
    const char* charset;
    std::string uri;
    Result status;
    std::u16string text;
  } cases[] = {
      // Valid UTF-8 wins over the page's windows-1252 ("Ã©tÃ©").
      {"UTF-8 before windows-1252", Unescape::kAll, "windows-1252", "%C3%A9t%C3%A9", STATUS_OK, u"\u00E9t\u00E9"},
      {"UTF-8 left unescaped", Unescape::kAll, "windows-1252", "\xC3\xA9t\xC3\xA9", STATUS_OK, u"\u00E9t\u00E9"},
      {"not UTF-8: the charset", Unescape::kAll, "windows-1252", "%E9t%E9%80", STATUS_OK, u"\u00E9t\u00E9\u20AC"},
      {"not UTF-8, unknown charset", Unescape::kAll, "x-no-such-charset", "%E9", STATUS_NO_CONVERTER, u"untouched"},
      {"ASCII needs no charset", Unescape::kAll, "x-no-such-charset", "a%20b%2Fc", STATUS_OK, u"a b/c"},
      {"an escaped zero byte is a byte", Unescape::kAll, "UTF-8", "a%00b", STATUS_OK, std::u16string(u"a\0b", 3)},
      // A surrogate's form is not UTF-8 (it would not survive the way back).
      {"no surrogate forms", Unescape::kAll, "windows-1252", "%ED%A0%80", STATUS_OK, u"\u00ED\u00A0\u20AC"},
      // Only non-ASCII escapes are decoded: the ASCII ones keep what they
      // mean in the URL.
      {"URL keeps ASCII escapes", Unescape::kUrl, "windows-1252", "/%2F%3F%23%25%20%C3%A9", STATUS_OK,
       u"/%2F%3F%23%25%20\u00E9"},
      {"URL, the charset", Unescape::kUrl, "windows-1252", "a%E9%2F", STATUS_OK, u"a\u00E9%2F"},
      {"URL, ASCII", Unescape::kUrl, "x-no-such-charset", "a%41%2F", STATUS_OK, u"a%41%2F"},
      {"URL, unknown charset", Unescape::kUrl, "x-no-such-charset", "%E9", STATUS_NO_CONVERTER, u"untouched"},
      // A decoder's partial status is a success that comes with the text.
      {"cut character", Unescape::kAll, "UTF-8", "ok%E2%82", STATUS_MORE_INPUT, u"ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UriRun run = DecodeUri(c.how, c.charset, c.uri);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.text, c.text);
  }
}

// In a stateful charset ASCII bytes switch states: neither shortcut may read
// them, whatever the case of the name; the charset's decoder answers (or the
// manager's STATUS_NO_CONVERTER while it has none).
TEST(TextToSubUri, StatefulCharsetsSkipBothShortcuts) {
  struct Case {
    const char* charset;
    std::string bytes;
  } cases[] = {
      {"UTF-7", "a+AOk-b"},
      {"utf-7", "a+AOk-b"},
      {"HZ-GB-2312", "~{<:Ky~}"},
      {"hz-gb-2312", "~{<:Ky~}"},
      {"ISO-2022-JP", "\x1B$B$3$s\x1B(B"},
      {"iso-2022-jp", "\x1B$B$3$s\x1B(B"},
      {"ISO-2022-KR", "\x1B$)C\x0E\x21\x21\x0F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset);
    Decoded direct = DecodeDirectly(c.charset, c.bytes);
    UriRun run = DecodeUri(Unescape::kAll, c.charset, c.bytes);
    EXPECT_EQ(run.status, direct.status);
    if (QV_SUCCEEDED(direct.status)) {
      EXPECT_EQ(run.text, direct.text);
      EXPECT_NE(run.text, qvString(c.bytes.begin(), c.bytes.end())) << "read as ASCII";
    }
  }
  EXPECT_EQ(DecodeUri(Unescape::kAll, "UTF-7", "a+AOk-b").text, u"a\u00E9b");
  EXPECT_EQ(DecodeUri(Unescape::kUrl, "UTF-7", "a+AOk-b").text, u"a\u00E9b");
}

#if KELVO_HAVE_ICU
// ICU's strict UTF-8 reading, or false when the bytes are not UTF-8.
bool IcuUtf8(const std::string& bytes, std::u16string& text) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  std::vector<UChar> out(bytes.size() + 1);
  u_strFromUTF8(out.data(), static_cast<int32_t>(out.size()), &length, bytes.data(),
                static_cast<int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) return false;
  text.assign(reinterpret_cast<const char16_t*>(out.data()), static_cast<size_t>(length));
  return true;
}

// The UTF-8 shortcut is taken exactly for the bytes ICU reads as UTF-8, and
// gives ICU's text; all other bytes go to the page's charset. Random texts
// of characters at the edges of each UTF-8 length, mixed with stray lead,
// continuation and invalid bytes (which make overlong, surrogate, too large
// and cut forms).
TEST(TextToSubUri, Utf8ShortcutAgreesWithIcu) {
  const uint8_t pool[] = {0x41, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0,
                          0xE1, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5, 0xF8, 0xFC, 0xFE, 0xFF};
  const char32_t edges[] = {0x7F, 0x80, 0xE9, 0x7FF, 0x800, 0x20AC, 0xD7FF, 0xE000, 0xFFFD, 0xFFFF,
                            0x10000, 0x1F600, 0x10FFFF};
  std::mt19937 rng(20261222);
  int utf8 = 0, other = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    const int n = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < n; ++i) {
      if (rng() % 4 == 0) {
        bytes += static_cast<char>(pool[rng() % std::size(pool)]);
      } else {
        std::u16string one;
        char32_t c = edges[rng() % std::size(edges)];
        if (c > 0xFFFF) {
          one += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
          one += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
          one += static_cast<char16_t>(c);
        }
        qvCString encoded;
        QV_CopyUTF16toUTF8(one, encoded);
        bytes += encoded;
      }
    }
    SCOPED_TRACE(testing::PrintToString(bytes));
    std::u16string icu;
    UriRun run = DecodeUri(Unescape::kAll, "windows-1252", bytes);
    if (IcuUtf8(bytes, icu)) {
      ++utf8;
      EXPECT_EQ(run.status, STATUS_OK);
      EXPECT_EQ(run.text, icu);
    } else {
      ++other;
      Decoded direct = DecodeDirectly("windows-1252", bytes);
      EXPECT_EQ(run.status, direct.status);
      EXPECT_EQ(run.text, direct.text);
    }
  }
  EXPECT_GT(utf8, 100);
  EXPECT_GT(other, 100);
}
#endif

TEST(TextToSubUri, UnescapeAndDecode) {
  QvPtr<TextToSubUri> service = Service();
  struct Case {
    const char* charset;
    std::string text;
    Result status;
    bool hasResult;
    std::u16string decoded;
  } cases[] = {
      {"UTF-8", "caf%C3%A9", STATUS_OK, true, u"caf\u00E9"},
      {"windows-1252", "%80%e9", STATUS_OK, true, u"\u20AC\u00E9"},
      {"UTF-8", "a%00b", STATUS_OK, true, u"a"},  // an escaped zero byte ends the text
      {"UTF-8", "%00", STATUS_OK, true, u""},
      {"ISO-8859-1", "100%+%4", STATUS_OK, true, u"100%+%4"},
      {"UTF-8", "ok%E2%82", STATUS_MORE_INPUT, true, u"ok"},
      {"UTF-8", "%FF", STATUS_UNEXPECTED, false, u""},
      {"x-no-such-charset", "abc", STATUS_NO_CONVERTER, false, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.charset) + " " + c.text);
    Decoded d = UnescapeAndDecode(service.get(), c.charset, c.text);
    EXPECT_EQ(d.status, c.status);
    EXPECT_EQ(d.hasResult, c.hasResult);
    EXPECT_EQ(d.text, c.decoded);
  }
  EXPECT_EQ(service->UnescapeAndDecode("UTF-8", "a", nullptr), STATUS_NULL_POINTER);
}

TEST(TextToSubUri, EncodeAndEscape) {
  QvPtr<TextToSubUri> service = Service();
  struct Case {
    const char* charset;
    std::u16string text;
    Result status;
    bool hasResult;
    std::string escaped;
  } cases[] = {
      {"ISO-8859-1", u"caf\u00E9 \u20AC", STATUS_OK, true, "caf%E9%20%3F"},  // what it lacks becomes '?'
      {"UTF-8", u"a/b?c=d&e#f%", STATUS_OK, true, "a%2Fb%3Fc%3Dd%26e%23f%25"},
      {"UTF-8", u"-._~AZaz09", STATUS_OK, true, "-._~AZaz09"},
      {"UTF-8", u"\U0001F600", STATUS_OK, true, "%F0%9F%98%80"},
      {"UTF-8", u"", STATUS_OK, true, ""},
      // The closing bytes of a stateful charset are part of the text.
      {"UTF-7", u"\u00E9", STATUS_OK, true, "%2BAOk-"},
      // An encoded form holding a zero byte is escaped up to it.
      {"UTF-16BE", u"A", STATUS_OK, true, ""},
      {"UTF-16LE", u"AB", STATUS_OK, true, "A"},
      {"x-no-such-charset", u"abc", STATUS_NO_CONVERTER, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset);
    Encoded e = EncodeAndEscape(service.get(), c.charset, c.text);
    EXPECT_EQ(e.status, c.status);
    EXPECT_EQ(e.hasResult, c.hasResult);
    EXPECT_EQ(e.text, c.escaped);
  }
  EXPECT_EQ(service->EncodeAndEscape("UTF-8", u"a", nullptr), STATUS_NULL_POINTER);
}

std::string Repeat(const std::string& s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// Forms of 256 bytes and more get a buffer of their own; when it cannot be
// had the text is cut to 255 bytes and the status says so.
TEST(TextToSubUri, LongFormsAndTheFallbackBuffer) {
  auto* concrete = new TextToSubUriService;
  QvPtr<TextToSubUri> service(concrete);
  const std::u16string e150(150, u'\u00E9');  // 300 bytes of UTF-8
  Encoded whole = EncodeAndEscape(service.get(), "UTF-8", e150);
  EXPECT_EQ(whole.status, STATUS_OK);
  EXPECT_EQ(whole.text, Repeat("%C3%A9", 150));

  struct Case {
    const char* charset;
    std::u16string text;
    Result status;
    std::string escaped;
  } cases[] = {
      {"ISO-8859-1", std::u16string(255, u'a'), STATUS_OK, std::string(255, 'a')},  // fits the local buffer
      {"ISO-8859-1", std::u16string(256, u'a'), STATUS_ENC_MORE_OUTPUT, std::string(255, 'a')},
      {"UTF-8", e150, STATUS_ENC_MORE_OUTPUT, Repeat("%C3%A9", 127)},  // never half a character
  };
  concrete->SetLargeBufferLimit(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.charset) + " " + std::to_string(c.text.size()));
    Encoded e = EncodeAndEscape(service.get(), c.charset, c.text);
    EXPECT_EQ(e.status, c.status);
    EXPECT_TRUE(e.hasResult);
    EXPECT_EQ(e.text, c.escaped);
  }
}

// Mask 2 leaves only the unreserved characters, so every text comes back
// from its escaped form, whatever bytes its charset gave it.
TEST(TextToSubUri, EscapedTextsComeBackWhole) {
  QvPtr<TextToSubUri> service = Service();
  std::u16string ascii;  // the controls too, but not 0x7F, which ISO-8859-1 does not encode here
  for (Unichar c = 1; c < 0x7F; ++c) ascii += c;
  struct Case {
    const char* charset;
    std::u16string text;
  } cases[] = {
      {"UTF-8", ascii + u"\u00E9\u20AC\U0001F600\uFFFD"},
      {"ISO-8859-1", u"\u00A0\u00FF" + ascii},
      {"windows-1252", u"\u20AC\u2122 %41%%"},
      {"UTF-7", u"a+b\u00E9\u4E2D-c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset);
    Encoded e = EncodeAndEscape(service.get(), c.charset, c.text);
    ASSERT_EQ(e.status, STATUS_OK);
    for (char ch : e.text) {
      bool unreserved = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
                        ch == '-' || ch == '.' || ch == '_' || ch == '~' || ch == '%';
      EXPECT_TRUE(unreserved) << "left alone: " << ch;
    }
    Decoded d = UnescapeAndDecode(service.get(), c.charset, e.text);
    EXPECT_EQ(d.status, STATUS_OK);
    EXPECT_EQ(d.text, c.text);
  }
}

}  // namespace
}  // namespace kelvo::test
