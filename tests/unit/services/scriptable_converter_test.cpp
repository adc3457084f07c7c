// The scriptable converter: whole strings in and out, converters that carry
// a cut character and a stateful encoding over from one call to the next,
// and the state SetCharset leaves when it fails half-way.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "host/qv_memory.h"
#include "host/qv_module.h"
#include "host/qv_ptr.h"
#include "services/scriptable_converter.h"
#include "tests/unit/support/toy_converters.h"

namespace kelvo::test {
namespace {

char* const kPoisonBytes = reinterpret_cast<char*>(uintptr_t{0x5a5a5a5a});
Unichar* const kPoisonUnits = reinterpret_cast<Unichar*>(uintptr_t{0x5a5a5a5a});

QvPtr<ScriptableConverter> Converter(const char16_t* charset = nullptr, Result expected = STATUS_OK) {
  Result r = STATUS_OK;
  QvPtr<ScriptableConverter> c = QvCreateInstance<ScriptableConverter>(SCRIPTABLE_CONVERTER_CID, &r);
  EXPECT_EQ(r, STATUS_OK);
  if (c && charset) {
    EXPECT_EQ(c->SetCharset(charset), expected);
  }
  return c;
}

struct Bytes {
  Result status;
  bool hasResult;
  std::string bytes;
};

Bytes Encode(ScriptableConverter* c, const std::u16string& text) {
  char* result = kPoisonBytes;
  Result r = c->EncodeString(text.c_str(), &result);
  if (result == kPoisonBytes) return {r, false, "untouched"};
  Bytes b{r, result != nullptr, result ? result : ""};
  qvMemory::Free(result);
  return b;
}

Bytes Finish(ScriptableConverter* c) {
  char* result = kPoisonBytes;
  Result r = c->FinishString(&result);
  if (result == kPoisonBytes) return {r, false, "untouched"};
  Bytes b{r, result != nullptr, result ? result : ""};
  qvMemory::Free(result);
  return b;
}

struct Units {
  Result status;
  bool hasResult;
  std::u16string text;
};

Units Decode(ScriptableConverter* c, const std::string& bytes) {
  Unichar* result = kPoisonUnits;
  Result r = c->DecodeString(bytes.c_str(), &result);
  if (result == kPoisonUnits) return {r, false, u"untouched"};
  Units u{r, result != nullptr, result ? std::u16string(result) : u""};
  qvMemory::Free(result);
  return u;
}

std::u16string Charset(ScriptableConverter* c) {
  Unichar* name = nullptr;
  EXPECT_EQ(c->GetCharset(&name), STATUS_OK);
  std::u16string text = name ? name : u"(null)";
  qvMemory::Free(name);
  return text;
}

TEST(ScriptableConverter, ANewObjectConvertsNothingAndLeavesResultsUntouched) {
  QvPtr<ScriptableConverter> c = Converter();
  EXPECT_EQ(Charset(c.get()), u"");
  Bytes e = Encode(c.get(), u"a");
  EXPECT_EQ(e.status, STATUS_FAILURE);
  EXPECT_EQ(e.bytes, "untouched");
  Bytes f = Finish(c.get());
  EXPECT_EQ(f.status, STATUS_FAILURE);
  EXPECT_EQ(f.bytes, "untouched");
  Units d = Decode(c.get(), "a");
  EXPECT_EQ(d.status, STATUS_FAILURE);
  EXPECT_EQ(d.text, u"untouched");
  EXPECT_EQ(c->DecodeString("a", nullptr), STATUS_NULL_POINTER);
  EXPECT_EQ(c->GetCharset(nullptr), STATUS_NULL_POINTER);
}

TEST(ScriptableConverter, EncodesWholeStrings) {
  struct Case {
    const char16_t* charset;
    std::u16string text;
    std::string bytes;
  } cases[] = {
      {u"UTF-8", u"\u20AC", "\xE2\x82\xAC"},
      {u"ISO-8859-1", u"\u20AC", "?"},  // what the charset lacks becomes '?'
      // The table encoders replace each half of a pair.
      {u"ISO-8859-1", u"caf\u00E9 \U0001F600!", "caf\xE9 ?" "?!"},
      {u"windows-1252", u"\u20AC\u2122", "\x80\x99"},
      {u"utf-8", u"\u00E9", "\xC3\xA9"},  // any name of the charset
      {u"UTF-8", u"", ""},
      // The encoder that ignores the replacement setting still gets '?'
      // and the text goes on after the character.
      {u"x-kelvo-toy-signal", u"a\u00E9b\u4E2D\u4E2Dc", "a?b??c"},
      // The encoder that drops what it cannot write, by design: what it
      // drops (U+00E9, the nominal letter U+0628 it claims, a pair) is "?"
      // too, and nothing of the text is lost silently.
      {u"x-iso-8859-6-8-x", u"caf\u00E9 \u0628 \uFE8F\U0001F600", "caf? ? \xC8?"},
      // So do the GB encoders; HZ takes the replacement itself, in ASCII.
      {u"gb18030", u"A\uE5E5B\U0001F600", "A?B\x94\x39\xFC\x36"},
      {u"x-gbk", u"\u00A5\u4E00", "?\xD2\xBB"},
      {u"HZ-GB-2312", u"\u554A\u4E02", "~{\x30\x21~}?"},
  };
  ScopedToyConverters toys;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::u16string(c.charset).size());
    // The toy and the Arabic forms have an encoder only: SetCharset reports
    // the missing decoder.
    QvPtr<ScriptableConverter> conv =
        Converter(c.charset, std::u16string(c.charset) == u"x-kelvo-toy-signal" ||
                                     std::u16string(c.charset) == u"x-iso-8859-6-8-x"
                                 ? STATUS_NO_CONVERTER
                                 : STATUS_OK);
    Bytes e = Encode(conv.get(), c.text);
    EXPECT_EQ(e.status, STATUS_OK);
    EXPECT_EQ(e.bytes, c.bytes);
  }
}

// GB18030 holds a high surrogate that ends a call for the low half the next
// one may bring; when that call brings something else, the held half is the
// character the encoder lacks, and nothing of the new text is lost.
TEST(ScriptableConverter, AHighSurrogateHeldOverCallsGivesOneQuestionMark) {
  struct Case {
    std::u16string first, second;
    std::string bytes;
  } cases[] = {
      {u"\xD83D", u"j", "?j"},
      {u"a\xD83D", u"\u4E00" "b", "a?\xD2\xBB" "b"},
      {u"\xD83D", u"\xD83D", "?"},  // the second is held in its turn
      {u"\xD83D", u"\xDE00", "\x94\x39\xFC\x36"},  // the pair, across the calls
  };
  for (const Case& c : cases) {
    QvPtr<ScriptableConverter> conv = Converter(u"gb18030");
    Bytes a = Encode(conv.get(), c.first);
    Bytes b = Encode(conv.get(), c.second);
    EXPECT_EQ(a.status, STATUS_OK);
    EXPECT_EQ(b.status, STATUS_OK);
    EXPECT_EQ(a.bytes + b.bytes, c.bytes);
  }
}

TEST(ScriptableConverter, DecodesWholeStringsAndCarriesACutCharacterOver) {
  QvPtr<ScriptableConverter> c = Converter(u"UTF-8");
  struct Step {
    std::string bytes;
    Result status;
    std::u16string text;
  } steps[] = {
      {"\xE2\x82", STATUS_OK, u""},
      {"\xAC", STATUS_OK, u"\u20AC"},
      // A supplementary character completed by one byte: two units out of
      // a call whose input could make at most one.
      {"\xF0\x9F\x98", STATUS_OK, u""},
      {"\x80", STATUS_OK, u"\U0001F600"},
      {"a\xC3\xA9", STATUS_OK, u"a\u00E9"},
      {"x\x80y", STATUS_FAILURE, u""},  // malformed input fails the call
  };
  for (const Step& s : steps) {
    Units u = Decode(c.get(), s.bytes);
    EXPECT_EQ(u.status, s.status);
    EXPECT_EQ(u.hasResult, QV_SUCCEEDED(s.status));
    EXPECT_EQ(u.text, s.text);
  }
}

TEST(ScriptableConverter, FinishStringClosesAStatefulEncoding) {
  QvPtr<ScriptableConverter> c = Converter(u"UTF-7");
  Bytes e = Encode(c.get(), u"a\u00E9");
  Bytes e2 = Encode(c.get(), u"\u00E9");  // goes on inside the same base64 run
  Bytes f = Finish(c.get());
  EXPECT_EQ(e.status, STATUS_OK);
  EXPECT_EQ(e2.status, STATUS_OK);
  EXPECT_EQ(f.status, STATUS_OK);
  EXPECT_TRUE(f.hasResult);
  EXPECT_NE(f.bytes, "");
  EXPECT_EQ(e.bytes + e2.bytes + f.bytes, "a+AOkA6Q-");  // Python's utf-7 of the whole text
  EXPECT_EQ(Finish(c.get()).bytes, "");  // closed once

  QvPtr<ScriptableConverter> plain = Converter(u"ISO-8859-1");
  Encode(plain.get(), u"abc");
  f = Finish(plain.get());
  EXPECT_EQ(f.status, STATUS_OK);
  EXPECT_TRUE(f.hasResult);
  EXPECT_EQ(f.bytes, "");
}

// A failing SetCharset leaves what the steps before the failure did.
TEST(ScriptableConverter, FailedSetCharsetLeavesTheStepsDoneBeforeIt) {
  // No converter at all: the name stays, the encoder is gone, the decoder of
  // the previous charset is still there.
  QvPtr<ScriptableConverter> c = Converter(u"UTF-8");
  EXPECT_EQ(c->SetCharset(u"x-no-such-charset"), STATUS_NO_CONVERTER);
  EXPECT_EQ(Charset(c.get()), u"x-no-such-charset");
  EXPECT_EQ(Encode(c.get(), u"a").status, STATUS_FAILURE);
  Units d = Decode(c.get(), "\xC3\xA9");
  EXPECT_EQ(d.status, STATUS_OK);
  EXPECT_EQ(d.text, u"\u00E9");

  // An encoder but no decoder: encoding works, decoding does not.
  EXPECT_EQ(c->SetCharset(u"UTF-16"), STATUS_NO_CONVERTER);
  EXPECT_EQ(Charset(c.get()), u"UTF-16");
  Bytes e = Encode(c.get(), u"\u4E2D");
  EXPECT_EQ(e.status, STATUS_OK);
  EXPECT_TRUE(e.hasResult);
  EXPECT_EQ(Decode(c.get(), "a").status, STATUS_FAILURE);

  // A null name is stored as the empty name.
  EXPECT_EQ(c->SetCharset(nullptr), STATUS_NO_CONVERTER);
  EXPECT_EQ(Charset(c.get()), u"");
  EXPECT_EQ(Encode(c.get(), u"a").status, STATUS_FAILURE);

  // A good name afterwards brings both converters back.
  EXPECT_EQ(c->SetCharset(u"windows-1252"), STATUS_OK);
  EXPECT_EQ(Encode(c.get(), u"\u20AC").bytes, "\x80");
  EXPECT_EQ(Decode(c.get(), "\x80").text, u"\u20AC");
}

}  // namespace
}  // namespace kelvo::test
