/*
 * Tests how the string bundle service turns .properties text into key lookups, which resource URLs
 * it opens, and how a category of URLs becomes one bundle. The fixture builds a scratch tree and
 * sets its root as the resource directory, which has to happen before a bundle is created there.
 * The syntax tests write a file, create a bundle through Load and read it back through Get, which
 * turns a failed lookup into a marker text. The round-trip test adds a random writer whose escapes
 * have to mirror the rules of the reader.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "framework_fixture.h"
#include "host/qv_category_manager.h"
#include "host/qv_memory.h"
#include "host/qv_resource.h"
#include "host/qv_string_bundle.h"
#include "host/qv_strings.h"

namespace fs = std::filesystem;

namespace {

// A scratch resource directory: <tmp>/root is the resource directory and
// <tmp>/outside a place no URL may reach.
class StringBundleTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    char pattern[] = "/tmp/corvo-bundle-XXXXXX";
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    tmp = pattern;
    fs::create_directories(tmp / "root" / "res");
    fs::create_directories(tmp / "outside");
    Write("outside/secret.properties", "secret=leaked\n");
    ASSERT_EQ(QV_SetResourceDirectory((tmp / "root").c_str()), STATUS_OK);
    service = QvGetService<qvIStringBundleService>(QV_STRINGBUNDLESERVICE_CONTRACTID);
    ASSERT_TRUE(service);
  }
  // Undoes SetUp in reverse: the service reference goes before the base teardown, and null puts
  // the resource directory back to its default before the tree it names is deleted.
  void TearDown() override {
    service = nullptr;
    QV_SetResourceDirectory(nullptr);
    fs::remove_all(tmp);
    FrameworkTest::TearDown();
  }
  void Write(const std::string& rel, const std::string& bytes) {
    std::ofstream(tmp / rel, std::ios::binary) << bytes;
  }
  // The value of `key`, or "<missing>".
  static std::u16string Get(qvIStringBundle* bundle, const std::u16string& key) {
    Unichar* v = nullptr;
    if (QV_FAILED(bundle->GetStringFromName(key.c_str(), &v))) return u"<missing>";
    // The returned block belongs to the caller, so its text is copied before the block is freed.
    std::u16string s(v);
    qvMemory::Free(v);
    return s;
  }
  QvPtr<qvIStringBundle> Load(const std::string& body) {
    // Each call overwrites the same file under the same URL, so the tests that load repeatedly
    // also need CreateBundle to read the new bytes instead of reusing an earlier result.
    Write("root/res/t.properties", body);
    QvPtr<qvIStringBundle> b;
    EXPECT_EQ(service->CreateBundle("resource:/res/t.properties", b.StartAssignment()), STATUS_OK);
    return b;
  }
  fs::path tmp;
  QvPtr<qvIStringBundleService> service;
};

TEST_F(StringBundleTest, PropertiesSyntax) {
  struct Case {
    const char* what;
    std::string body;
    std::u16string key, value;
  };
  // The bodies pass through C++ escaping before the parser sees them. In the "even backslashes"
  // case the file holds k=a and two backslashes, which stand for one literal backslash, so the
  // line ends there and b=c is a separate entry. Blanks are dropped around the separator but kept
  // at the end of a value: "  k  =  v w  " gives "v w  ".
  const Case cases[] = {
      {"equals", "k=v\n", u"k", u"v"},
      {"colon", "k:v\n", u"k", u"v"},
      {"space", "k v\n", u"k", u"v"},
      {"spaces around separator", "  k  =  v w  \n", u"k", u"v w  "},
      {"tab and form feed", "\tk\f=\tv\n", u"k", u"v"},
      {"separator kept in value", "k==v:w\n", u"k", u"=v:w"},
      {"empty value", "k=\n", u"k", u""},
      {"key alone", "k\n", u"k", u""},
      {"no final newline", "k=v", u"k", u"v"},
      {"CR line ends", "a=1\rk=v\r", u"k", u"v"},
      {"CRLF line ends", "a=1\r\nk=v\r\n", u"k", u"v"},
      {"hash comment", "#k=v\nk=w\n", u"k", u"w"},
      {"bang comment", "  !k=v\n", u"k", u"<missing>"},
      {"hash inside value", "k=a#b\n", u"k", u"a#b"},
      {"continuation", "k=one \\\n    two\n", u"k", u"one two"},
      {"continuation over CRLF", "k=a\\\r\n  b\r\n", u"k", u"ab"},
      {"continued line is not a comment", "k=a\\\n#b\n", u"k", u"a#b"},
      {"comment does not continue", "#x\\\nk=v\n", u"k", u"v"},
      {"even backslashes do not continue", "k=a\\\\\nb=c\n", u"k", u"a\\"},
      {"continuation at end of file", "k=a\\", u"k", u"a"},
      {"escapes", "k=\\t\\n\\r\\f\\\\\\=\\:\\#\\ x\n", u"k", u"\t\n\r\f\\=:# x"},
      {"escaped separator in key", "a\\=b\\ c=d\n", u"a=b c", u"d"},
      {"unicode escape", "k=\\u20ac\\u00E9\n", u"k", u"\u20AC\u00E9"},
      {"surrogate pair escape", "k=\\uD83D\\uDE00\n", u"k", u"\U0001F600"},
      {"unicode escape in key", "\\u0041=v\n", u"A", u"v"},
      {"short unicode escape kept", "k=\\u12G4\n", u"k", u"\\u12G4"},
      {"unicode escape at end kept", "k=x\\u4\n", u"k", u"x\\u4"},
      {"UTF-8 text", "k=\xE6\x97\xA5\xE6\x9C\xAC\n", u"k", u"\u65E5\u672C"},
      {"malformed UTF-8", "k=a\xFF" "b\n", u"k", u"a\uFFFDb"},
      {"byte order mark", "\xEF\xBB\xBFk=v\n", u"k", u"v"},
      {"last value wins", "k=1\nk=2\n", u"k", u"2"},
      {"keys keep case", "K=v\n", u"k", u"<missing>"},
  };
  for (const Case& c : cases) {
    QvPtr<qvIStringBundle> b = Load(c.body);
    ASSERT_TRUE(b) << c.what;
    EXPECT_EQ(Get(b.get(), c.key), c.value) << c.what;
  }
}

// Writes `text` the way a .properties writer must, one token per character:
// every character that the reader would treat specially escaped, others as
// UTF-8 or \uXXXX at random.
std::vector<std::string> EscapeForFile(const std::u16string& text, bool isKey, std::mt19937& rng) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    // Position matters because the reader drops blanks before a key and before a value, so a first
    // space has to be escaped even in a value.
    const bool leading = i == 0;
    std::string t;
    switch (c) {
      case u'\\': t = "\\\\"; break;
      case u'\n': t = "\\n"; break;
      case u'\r': t = "\\r"; break;
      case u'\t': t = "\\t"; break;
      case u'\f': t = "\\f"; break;
      // Anywhere in a key these would end it. In a value only the first is at risk: after a blank
      // used as separator, a plain = would itself be read as the separator.
      case u'=': case u':': t = std::string(isKey || leading ? "\\" : "") + static_cast<char>(c); break;
      // A value follows its key on the line, and a continued line that starts with # still belongs
      // to the value, so only the first character of a key can be taken for a comment mark.
      case u'#': case u'!': t = std::string(isKey && leading ? "\\" : "") + static_cast<char>(c); break;
      case u' ': t = (isKey || leading) ? "\\ " : " "; break;
      default:
        if (c < 0x80 && c >= 0x20) {
          t = std::string(1, static_cast<char>(c));
        } else if (rng() % 2 || (c >= 0xD800 && c <= 0xDFFF) || c < 0x20) {
          // Surrogates take this form every time, since a lone one has no UTF-8 encoding, and so
          // do control characters without a short escape. The text needs 7 bytes: backslash, u,
          // four digits and the terminator.
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04X", c);
          t = buf;
        } else {
          QV_CopyUTF16toUTF8(std::u16string(1, c), t);
        }
    }
    out.push_back(t);
  }
  return out;
}

std::string Join(const std::vector<std::string>& tokens) {
  std::string s;
  for (const std::string& t : tokens) s += t;
  return s;
}

TEST_F(StringBundleTest, EscapedKeysAndValuesRoundTrip) {
  // Random keys and values full of separators, comment marks, spaces,
  // backslashes, line breaks and non-ASCII text, written escaped with random
  // separators, line ends and continuations, must read back exactly.
  std::mt19937 rng(20261222);
  // U+FEFF has to survive inside a key or value. It cannot land at the start of the file, where it
  // would be dropped, because a body starts with k or #.
  const char16_t alphabet[] = u"ab Z09=:#!\\\t\n\r\f.-\u00E9\u20AC\u65E5\uFFFD\uFEFF";
  // Leaves out the terminating null of the literal, which would cut a key short in the
  // null-terminated lookup.
  const size_t alphabetSize = sizeof(alphabet) / sizeof(alphabet[0]) - 1;
  auto randomText = [&](size_t maxLen) {
    std::u16string t;
    size_t n = rng() % (maxLen + 1);
    for (size_t i = 0; i < n; ++i) t += alphabet[rng() % alphabetSize];
    return t;
  };
  const char* separators[] = {"=", ":", " ", " = ", "\t:\t", "  "};
  const char* lineEnds[] = {"\n", "\r\n", "\r"};
  for (int file = 0; file < 40; ++file) {
    std::map<std::u16string, std::u16string> expected;
    std::string body = rng() % 2 ? "# generated\n" : "";
    for (int i = 0; i < 15; ++i) {
      // The prefixes ka to ko keep the 15 keys of a file distinct whatever follows, so no entry
      // overwrites another, and no key is empty.
      std::u16string key{u'k', static_cast<char16_t>(u'a' + i)};
      key += randomText(6);
      std::u16string value = randomText(12);
      expected[key] = value;
      std::string line = Join(EscapeForFile(key, true, rng)) + separators[rng() % 6];
      std::vector<std::string> v = EscapeForFile(value, false, rng);
      // A continuation between two characters of the value; the next line's
      // leading spaces are dropped, so not before a plain space.
      size_t cut = rng() % (v.size() + 1);
      // cut can equal the size, and v can be empty, so the bound has to be tested before v[cut] is
      // read. Tabs and form feeds need no such check as the plain space, since they are written as
      // escapes.
      if (rng() % 3 == 0 && cut > 0 && cut < v.size() && v[cut] != " ")
        v.insert(v.begin() + cut, std::string("\\") + lineEnds[rng() % 3] + "   ");
      body += line + Join(v) + lineEnds[rng() % 3];
    }
    QvPtr<qvIStringBundle> b = Load(body);
    ASSERT_TRUE(b);
    for (const auto& [key, value] : expected)
      ASSERT_EQ(Get(b.get(), key), value) << "file " << file << ":\n" << body;
  }
}

TEST_F(StringBundleTest, MissingKeysAndNullArguments) {
  QvPtr<qvIStringBundle> b = Load("k=v\n");
  // Starts from a junk pointer, so the null check proves that a missing key clears the output.
  Unichar* v = reinterpret_cast<Unichar*>(1);
  EXPECT_EQ(b->GetStringFromName(u"nope", &v), STATUS_NOT_AVAILABLE);
  EXPECT_EQ(v, nullptr);
  EXPECT_EQ(b->GetStringFromName(nullptr, &v), STATUS_NULL_POINTER);
  EXPECT_EQ(b->GetStringFromName(u"k", nullptr), STATUS_NULL_POINTER);
  EXPECT_EQ(service->CreateBundle(nullptr, b.StartAssignment()), STATUS_NULL_POINTER);
}

TEST_F(StringBundleTest, ResourceURLsStayInsideTheDirectory) {
  Write("root/res/ok.properties", "k=v\n");
  Write("root/top.properties", "k=top\n");
  // Of the three links, the two that lead outside are refused and the one that stays inside is
  // accepted, so looking at the URL text alone is not enough; the links have to be followed.
  fs::create_symlink(tmp / "outside" / "secret.properties", tmp / "root" / "res" / "link.properties");
  fs::create_symlink(tmp / "outside", tmp / "root" / "res" / "dirlink");
  fs::create_symlink(tmp / "root" / "res" / "ok.properties", tmp / "root" / "res" / "inner.properties");
  struct Case {
    const char* url;
    Result expected;
  };
  // Three failures are kept apart. Text without the exact lower-case resource:/ start is an
  // invalid argument, a malformed or escaping path is denied, and a well-formed path with no file
  // behind it is not available. Dot segments, empty segments and percent-escaped dots are denied
  // even when the target would lie inside, as in /res/./ok.properties.
  const Case cases[] = {
      {"resource:/res/ok.properties", STATUS_OK},
      {"resource:/top.properties", STATUS_OK},
      {"resource:/res/inner.properties", STATUS_OK},  // a link that stays inside is fine
      {"resource:/res/missing.properties", STATUS_NOT_AVAILABLE},
      {"resource:/res/../../outside/secret.properties", STATUS_ACCESS_DENIED},
      {"resource:/../outside/secret.properties", STATUS_ACCESS_DENIED},
      {"resource:/res/./ok.properties", STATUS_ACCESS_DENIED},
      {"resource://res/ok.properties", STATUS_ACCESS_DENIED},
      {"resource:///etc/passwd", STATUS_ACCESS_DENIED},
      {"resource:/res//ok.properties", STATUS_ACCESS_DENIED},
      {"resource:/res/%2e%2e/%2e%2e/outside/secret.properties", STATUS_ACCESS_DENIED},
      {"resource:/res/%2E%2E/top.properties", STATUS_ACCESS_DENIED},
      {"resource:/res\\..\\..\\outside\\secret.properties", STATUS_ACCESS_DENIED},
      {"resource:/res/link.properties", STATUS_ACCESS_DENIED},
      {"resource:/res/dirlink/secret.properties", STATUS_ACCESS_DENIED},
      {"resource:/res/", STATUS_ACCESS_DENIED},
      {"resource:/", STATUS_ACCESS_DENIED},
      {"resource:/res", STATUS_NOT_AVAILABLE},  // a directory, not a file
      {"/etc/passwd", STATUS_INVALID_ARG},
      {"file:///etc/passwd", STATUS_INVALID_ARG},
      {"RESOURCE:/res/ok.properties", STATUS_INVALID_ARG},
  };
  for (const Case& c : cases) {
    QvPtr<qvIStringBundle> b;
    EXPECT_EQ(service->CreateBundle(c.url, b.StartAssignment()), c.expected) << c.url;
    // A refused URL must leave the output null, whatever the failure status.
    EXPECT_EQ(bool(b), c.expected == STATUS_OK) << c.url;
    if (b) {
      EXPECT_NE(Get(b.get(), u"k"), u"<missing>");
    }
  }
}

TEST_F(StringBundleTest, ExtensibleBundleLooksUpEachFileInCategoryOrder) {
  // Switches from the scratch root to the test data; TearDown still resets the directory.
  ASSERT_EQ(QV_SetResourceDirectory(KELVO_TEST_DATA_DIR "/corvo"), STATUS_OK);
  QvPtr<qvICategoryManager> categories = QvGetService<qvICategoryManager>(QV_CATEGORYMANAGER_CONTRACTID);
  ASSERT_TRUE(categories);
  QvPtr<qvIStringBundle> b;
  EXPECT_EQ(service->CreateExtensibleBundle("titles", b.StartAssignment()), STATUS_NOT_AVAILABLE)
      << "an empty category makes no bundle";
  // Two of the four URLs cannot be opened, one missing and one with a .. segment. They must be
  // skipped without failing the bundle or hiding extra.properties after them.
  for (const char* url : {"resource:/res/titles.properties", "resource:/res/not-there.properties",
                          "resource:/res/../escape.properties", "resource:/res/extra.properties"})
    ASSERT_EQ(categories->AddCategoryEntry("titles", url, "", true, true, nullptr), STATUS_OK);
  ASSERT_EQ(service->CreateExtensibleBundle("titles", b.StartAssignment()), STATUS_OK);
  struct Case {
    std::u16string key, value;
  };
  const Case cases[] = {
      {u"iso-8859-1.title", u"Western (ISO-8859-1)"},  // the first file answers first
      {u"utf-8.title", u"Unicode (UTF-8)"},
      {u"shift_jis.title", u"Japanese (Shift_JIS)"},
      {u"big5.title", u"Chinese Traditional (Big5)"},
      {u"koi8-r.title", u"Cyrillic (KOI8-R)"},
      {u"x-euro.title", u"Euro \u20AC sign"},
      {u"utf-8.LangGroup", u"x-unicode"},
      {u"x-extra.title", u"Extra"},  // only in the second file
      {u"x-none.title", u"<missing>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Get(b.get(), c.key), c.value);

  QvPtr<qvIStringBundle> only;
  // The only entry names a missing file, so nothing loads and the result is the same as for an
  // empty category.
  ASSERT_EQ(categories->AddCategoryEntry("broken", "resource:/res/not-there.properties", "", true, true, nullptr),
            STATUS_OK);
  EXPECT_EQ(service->CreateExtensibleBundle("broken", only.StartAssignment()), STATUS_NOT_AVAILABLE);
}

TEST_F(StringBundleTest, DefaultDirectoryIsTheInstalledDataDirectory) {
  // Null drops the scratch root set by SetUp and brings back the default, of which only
  // non-emptiness is checked.
  QV_SetResourceDirectory(nullptr);
  EXPECT_FALSE(QV_GetResourceDirectory().empty());
  ASSERT_EQ(QV_SetResourceDirectory(KELVO_TEST_DATA_DIR "/corvo"), STATUS_OK);
  EXPECT_EQ(QV_GetResourceDirectory(), KELVO_TEST_DATA_DIR "/corvo");
  qvCString path;
  ASSERT_EQ(QV_ResolveResourceURL("resource:/res/titles.properties", path), STATUS_OK);
  // Compares with the canonical path because the resolved one has its links followed, so plain
  // concatenation might differ.
  EXPECT_EQ(fs::path(path), fs::canonical(KELVO_TEST_DATA_DIR "/corvo/res/titles.properties"));
}

}  // namespace
