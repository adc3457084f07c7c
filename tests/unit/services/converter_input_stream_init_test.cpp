// What a stream set up again by Init answers: the outcome of whatever the
// object went through before (a Read with no source, a Close, a decoding
// failure, a source that ended inside a character) belongs to the old
// source, and the new one is read whole with its own ending.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/qv_input_stream.h"
#include "host/qv_module.h"
#include "host/qv_ptr.h"
#include "services/converter_input_stream.h"

namespace kelvo::test {
namespace {

QvPtr<qvIInputStream> ByteSource(const std::string& bytes) {
  QvPtr<qvIInputStream> source;
  EXPECT_EQ(QV_NewByteInputStream(bytes.data(), static_cast<uint32_t>(bytes.size()), source.StartAssignment(), 0),
            STATUS_OK);
  return source;
}

// Reads until a Read gives no units; `end` is what that Read returned.
std::u16string ReadToEnd(ConverterInputStream* stream, Result* end) {
  std::u16string text;
  Unichar dest[16];
  for (int calls = 0; calls < 64; ++calls) {
    uint32_t n = 0;
    Result r = stream->Read(dest, 0, 16, &n);
    if (n == 0) {
      *end = r;
      return text;
    }
    text.append(dest, n);
  }
  ADD_FAILURE() << "the stream never ended";
  return text;
}

TEST(ConverterInputStreamInit, InitStartsAfreshWhateverCameBefore) {
  struct Case {
    const char* what;
    std::function<void(ConverterInputStream*)> before;
  } cases[] = {
      {"a Read before any Init",
       [](ConverterInputStream* s) {
         Unichar dest[4];
         uint32_t n = 0;
         EXPECT_EQ(s->Read(dest, 0, 4, &n), STATUS_STREAM_CLOSED);
       }},
      {"a Read after Close",
       [](ConverterInputStream* s) {
         ASSERT_EQ(s->Init(ByteSource("abc").get(), u"UTF-8", 0, false), STATUS_OK);
         ASSERT_EQ(s->Close(), STATUS_OK);
         Unichar dest[4];
         uint32_t n = 0;
         EXPECT_EQ(s->Read(dest, 0, 4, &n), STATUS_STREAM_CLOSED);
       }},
      {"a decoding failure of the old source",
       [](ConverterInputStream* s) {
         ASSERT_EQ(s->Init(ByteSource("a\x80").get(), u"UTF-8", 0, false), STATUS_OK);
         Result end = STATUS_OK;
         EXPECT_EQ(ReadToEnd(s, &end), u"a");
         EXPECT_TRUE(QV_FAILED(end));
       }},
      {"an old source that ended inside a character",
       [](ConverterInputStream* s) {
         ASSERT_EQ(s->Init(ByteSource("a\xE2\x82").get(), u"UTF-8", 0, false), STATUS_OK);
         Result end = STATUS_OK;
         EXPECT_EQ(ReadToEnd(s, &end), u"a");
         EXPECT_EQ(end, STATUS_MORE_INPUT);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Result r = STATUS_OK;
    QvPtr<ConverterInputStream> stream = QvCreateInstance<ConverterInputStream>(CONVERTER_INPUT_STREAM_CID, &r);
    ASSERT_EQ(r, STATUS_OK);
    c.before(stream.get());
    ASSERT_EQ(stream->Init(ByteSource("xyz\xC3\xA9").get(), u"UTF-8", 0, false), STATUS_OK);
    Result end = STATUS_UNEXPECTED;
    EXPECT_EQ(ReadToEnd(stream.get(), &end), u"xyz\u00E9");
    EXPECT_EQ(end, STATUS_OK);
  }
}


// A source that ends inside a character ends the text the same way for
// decoders that keep the cut bytes themselves and for those that leave them
// unread: U+FFFD with replacement on, STATUS_MORE_INPUT with it off.
TEST(ConverterInputStreamInit, AnEndInsideACharacterIsTheSameForEveryDecoder) {
  struct Case {
    const char16_t* charset;
    std::string bytes;
    std::u16string text;  // before the cut character
  } cases[] = {
      {u"UTF-8", "a\xE2\x82", u"a"},
      {u"UTF-8", "a\xF0\x9F\x98", u"a"},
      {u"UTF-32BE", std::string("\0\0\0a\0\0", 6), u"a"},
      {u"UTF-32LE", std::string("a\0\0\0\0", 5), u"a"},
      // Half a UTF-16 unit at the end, also when it is the very first byte.
      {u"UTF-16LE", std::string("a\0b", 3), u"a"},
      {u"UTF-16BE", std::string("\0a\0", 3), u"a"},
      {u"UTF-16BE", std::string("\xFE", 1), u""},
      // A base-64 run that stops inside a unit (12 of its 16 bits).
      {u"UTF-7", "a+AO", u"a"},
      {u"x-imap4-modified-utf7", "a&AO", u"a"},
  };
  for (const Case& c : cases) {
    for (bool replace : {true, false}) {
      SCOPED_TRACE(std::string(c.charset, c.charset + std::char_traits<char16_t>::length(c.charset)) +
                   (replace ? " replacing" : " stopping"));
      Result r = STATUS_OK;
      QvPtr<ConverterInputStream> stream = QvCreateInstance<ConverterInputStream>(CONVERTER_INPUT_STREAM_CID, &r);
      ASSERT_EQ(r, STATUS_OK);
      ASSERT_EQ(stream->Init(ByteSource(c.bytes).get(), c.charset, 0, replace), STATUS_OK);
      Result end = STATUS_UNEXPECTED;
      std::u16string text = ReadToEnd(stream.get(), &end);
      EXPECT_EQ(text, replace ? c.text + u"\uFFFD" : c.text);
      EXPECT_EQ(end, replace ? STATUS_OK : STATUS_MORE_INPUT);
    }
  }
}

}  // namespace
}  // namespace kelvo::test
