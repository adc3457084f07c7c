// Texts of every shape come back whole through the two services that hand
// a converter's output to the caller in one piece: encoded and escaped, then
// unescaped and decoded (text-to-sub-URI); encoded, finished and decoded
// (scriptable converter). The stateful encodings are the ones at risk: their
// closing bytes must find room in the buffer the maximum length promised.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "host/qv_memory.h"
#include "host/qv_module.h"
#include "host/qv_ptr.h"
#include "services/scriptable_converter.h"
#include "services/text_to_sub_uri.h"

namespace kelvo::test {
namespace {

// Units from the ranges that change a stateful encoder's mode: ASCII (and
// the characters that end or start a base-64 run), Latin, CJK, and
// supplementary characters as pairs. Up to 80 pieces, so that the encoded
// forms lie on both sides of the 256-byte local buffer of text-to-sub-URI.
std::u16string RandomText(std::mt19937& rng) {
  static const char16_t kPieces[][3] = {u"a", u"+", u"-", u"&", u" ", u"/", u"\u00E9", u"\u4E2D", u"\uFFFD",
                                        u"\U0001F600"};
  std::uniform_int_distribution<int> length(0, 80), piece(0, std::size(kPieces) - 1);
  std::u16string text;
  for (int i = length(rng); i > 0; --i) text += kPieces[piece(rng)];
  return text;
}

// Charsets whose forms hold no zero byte, where an escaped text would end.
const char* const kCharsets[] = {"UTF-7", "x-imap4-modified-utf7", "UTF-8"};

TEST(ServiceRoundTrip, TextToSubUriGivesBackEveryText) {
  Result r = STATUS_OK;
  QvPtr<TextToSubUri> service = QvCreateInstance<TextToSubUri>(TEXT_TO_SUB_URI_CID, &r);
  ASSERT_EQ(r, STATUS_OK);
  std::mt19937 rng(7);
  for (const char* charset : kCharsets) {
    SCOPED_TRACE(charset);
    for (int i = 0; i < 300; ++i) {
      std::u16string text = RandomText(rng);
      char* escaped = nullptr;
      ASSERT_EQ(service->EncodeAndEscape(charset, text.c_str(), &escaped), STATUS_OK);
      Unichar* back = nullptr;
      Result decoded = service->UnescapeAndDecode(charset, escaped, &back);
      EXPECT_TRUE(QV_SUCCEEDED(decoded)) << escaped;
      EXPECT_EQ(std::u16string(back ? back : u"(none)"), text) << escaped;
      qvMemory::Free(escaped);
      qvMemory::Free(back);
    }
  }
}

TEST(ServiceRoundTrip, ScriptableConverterGivesBackEveryText) {
  std::mt19937 rng(11);
  for (const char* charset : kCharsets) {
    SCOPED_TRACE(charset);
    Result r = STATUS_OK;
    QvPtr<ScriptableConverter> converter = QvCreateInstance<ScriptableConverter>(SCRIPTABLE_CONVERTER_CID, &r);
    ASSERT_EQ(r, STATUS_OK);
    std::u16string name(charset, charset + std::char_traits<char>::length(charset));
    ASSERT_EQ(converter->SetCharset(name.c_str()), STATUS_OK);
    for (int i = 0; i < 300; ++i) {
      // Several pieces encoded one after another, then closed once.
      std::u16string whole;
      std::string bytes;
      for (int part = 0; part < 3; ++part) {
        std::u16string text = RandomText(rng);
        whole += text;
        char* out = nullptr;
        ASSERT_EQ(converter->EncodeString(text.c_str(), &out), STATUS_OK);
        bytes += out;
        qvMemory::Free(out);
      }
      char* closing = nullptr;
      ASSERT_TRUE(QV_SUCCEEDED(converter->FinishString(&closing)));
      bytes += closing;
      qvMemory::Free(closing);
      Unichar* back = nullptr;
      EXPECT_EQ(converter->DecodeString(bytes.c_str(), &back), STATUS_OK) << bytes;
      EXPECT_EQ(std::u16string(back ? back : u"(none)"), whole) << bytes;
      qvMemory::Free(back);
    }
  }
}

}  // namespace
}  // namespace kelvo::test
