// A host that loads libkelvo.so, registers it and converts text through the
// converter manager: charset names resolved through the alias file, lists
// and titles from the module's categories and property files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/charset_alias.h"
#include "host/charset_converter_manager.h"
#include "host/platform_charset.h"
#include "host/qv_code_page.h"
#include "host/qv_module.h"
#include "host/qv_resource.h"

namespace {

using namespace kelvo;

// The tests share one framework start and one catalog pointer: both are set up before the first
// test and dropped after the last, so state that one test changes in the process is still there
// for the next.
class LoadedKelvo : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The data directory is set before the module is loaded, so a lookup of a data file from here
    // on already goes to the build's directory.
    ASSERT_EQ(QV_SetResourceDirectory(KELVO_BUILD_DATA_DIR), STATUS_OK);
    QvPtr<qvIComponentManager> cm;
    ASSERT_EQ(QV_GetComponentManager(cm.StartAssignment()), STATUS_OK);
    QvPtr<qvIModule> module;
    ASSERT_EQ(cm->LoadModule(KELVO_MODULE_PATH, module.StartAssignment()), STATUS_OK);
    // The local component manager and module pointers let go of their references when this
    // function ends; only the catalog is kept for the tests.
    catalog_ = QvGetService<CharsetCatalog>(CHARSET_CONVERTER_MANAGER_CONTRACTID);
    ASSERT_TRUE(catalog_);
  }
  static void TearDownTestSuite() {
    // A static pointer would otherwise be destroyed at process exit, after the framework has shut
    // down, so its reference is given up first.
    catalog_ = nullptr;
    QV_ShutdownFramework();
  }
  static QvPtr<CharsetCatalog> catalog_;
};
QvPtr<CharsetCatalog> LoadedKelvo::catalog_;

TEST_F(LoadedKelvo, ConvertsByAnyNameOfACharset) {
  struct Case {
    const char* label;
    const char16_t* preferred;
    std::string bytes;
    std::u16string text;
  };
  const Case cases[] = {
      {"latin1", u"ISO-8859-1", "caf\xE9", u"caf\u00E9"},
      {"cp1251", u"windows-1251", "\xCF\xF0\xE8\xE2\xE5\xF2", u"\u041F\u0440\u0438\u0432\u0435\u0442"},
      {"utf8", u"UTF-8", "\xE2\x82\xAC", u"\u20AC"},
      {"koi8-r", u"KOI8-R", "\xF0\xD2\xC9", u"\u041F\u0440\u0438"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    QvPtr<qvIAtom> atom;
    ASSERT_EQ(catalog_->ResolveCharsetAscii(c.label, atom.StartAssignment()), STATUS_OK);
    EXPECT_TRUE(atom->Equals(c.preferred));

    QvPtr<UnicodeDecoder> decoder;
    ASSERT_EQ(catalog_->GetDecoderForAtom(atom.get(), decoder.StartAssignment()), STATUS_OK);
    // One unit per byte is room enough here. The UTF-8 euro sign has three bytes and gives one
    // unit, so destLength comes back as 1 and the resize cuts the rest.
    std::u16string units(c.bytes.size(), u'\0');
    int32_t srcLength = static_cast<int32_t>(c.bytes.size()), destLength = static_cast<int32_t>(units.size());
    // Any success status passes; the text comparison below shows whether the conversion was
    // complete.
    ASSERT_TRUE(QV_SUCCEEDED(decoder->Convert(c.bytes.data(), &srcLength, units.data(), &destLength)));
    units.resize(static_cast<size_t>(destLength));
    EXPECT_EQ(units, c.text);

    QvPtr<UnicodeEncoder> encoder;
    ASSERT_EQ(catalog_->GetEncoderForAtom(atom.get(), encoder.StartAssignment()), STATUS_OK);
    std::string bytes(16, '\0');
    // Convert overwrites both lengths with what it used, so they must be set again before the
    // encoder call. Sixteen bytes hold the longest case, the six bytes of windows-1251.
    srcLength = static_cast<int32_t>(c.text.size());
    destLength = static_cast<int32_t>(bytes.size());
    ASSERT_EQ(encoder->Convert(c.text.data(), &srcLength, bytes.data(), &destLength), STATUS_OK);
    bytes.resize(static_cast<size_t>(destLength));
    EXPECT_EQ(bytes, c.bytes);
  }
}

TEST_F(LoadedKelvo, ListsAndTitlesComeFromTheModule) {
  QvPtr<qvIArray> decoders;
  ASSERT_EQ(catalog_->ListDecoders(decoders.StartAssignment()), STATUS_OK);
  uint32_t length = 0;
  ASSERT_EQ(decoders->GetLength(&length), STATUS_OK);
  EXPECT_GT(length, 50u);
  QvPtr<qvIAtom> first;
  // The title and language group checks below depend on this entry being the first in the list.
  ASSERT_EQ(decoders->QueryElementAt(0, qvIAtom::IID, first.StartAssignmentVoid()), STATUS_OK);
  EXPECT_TRUE(first->Equals(u"ISO-8859-1"));
  qvString title;
  EXPECT_EQ(catalog_->GetTitle(first.get(), &title), STATUS_OK);
  EXPECT_EQ(title, u"Western (ISO-8859-1)");
  QvPtr<qvIAtom> group;
  EXPECT_EQ(catalog_->GetLanguageGroup(first.get(), group.StartAssignment()), STATUS_OK);
  EXPECT_TRUE(group->Equals(u"x-western"));
}

TEST_F(LoadedKelvo, AliasAndPlatformServicesByContract) {
  QvPtr<CharsetAlias> aliases = QvGetService<CharsetAlias>(CHARSET_ALIAS_CONTRACTID);
  ASSERT_TRUE(aliases);
  bool same = false;
  // The two names differ as strings, so a true answer has to come from resolving both to one
  // charset.
  EXPECT_EQ(aliases->IsSameCharset(u"sjis", u"x-sjis", &same), STATUS_OK);
  EXPECT_TRUE(same);
  QV_SetSystemAnsiCodePage(1251);
  QvPtr<PlatformCharset> platform = QvCreateInstance<PlatformCharset>(PLATFORM_CHARSET_CONTRACTID);
  // The override is undone before the first assertion, so a failure can't leave it behind for
  // later tests. The object must still answer for 1251 afterwards, which means it has to take the
  // code page when it is created.
  QV_SetSystemAnsiCodePage(0);
  ASSERT_TRUE(platform);
  qvString charset;
  EXPECT_EQ(platform->GetSystemCharset(0, charset), STATUS_OK);
  EXPECT_EQ(charset, u"windows-1251");
}

}  // namespace
