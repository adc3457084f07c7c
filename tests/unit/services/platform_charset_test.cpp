// The platform charset: built-in answers, the code-page file and its
// fallback, locale names of both forms, and the stand-in Windows calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "host/platform_charset.h"
#include "host/qv_code_page.h"
#include "host/qv_memory.h"
#include "host/qv_preferences.h"
#include "host/qv_win32_locale.h"
#include "services/platform_charset.h"
#include "unit/services/services_fixture.h"

namespace kelvo_services_test {
using namespace kelvo;
namespace {

// The system code page for the length of a scope.
class SystemCodePage {
 public:
  // The code page is one setting shared by the whole process, so it must be in place before a
  // service is made: the service already acts on it while it is being created.
  explicit SystemCodePage(uint32_t cp) { QV_SetSystemAnsiCodePage(cp); }
  // Zero removes the setting instead of bringing back an earlier one. When two of these scopes
  // nest, the end of the inner one also ends the effect of the outer one.
  ~SystemCodePage() { QV_SetSystemAnsiCodePage(0); }
};

QvPtr<PlatformCharset> NewPlatformCharset() {
  QvPtr<PlatformCharset> service;
  // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a function
  // that returns one.
  EXPECT_EQ(kelvo::CreatePlatformCharsetService(nullptr, PlatformCharset::IID, service.StartAssignmentVoid()),
            STATUS_OK);
  return service;
}

qvString SystemCharset(const QvPtr<PlatformCharset>& service, int32_t selector = 0) {
  // The preset text makes a call that reports success without writing its result fail the caller's
  // comparison.
  qvString charset = u"untouched";
  EXPECT_EQ(service->GetSystemCharset(selector, charset), STATUS_OK);
  return charset;
}

struct LocaleAnswer {
  Result status;
  qvString charset;
};
LocaleAnswer LocaleCharset(const QvPtr<PlatformCharset>& service, const qvString& locale) {
  Unichar* text = nullptr;
  // Initializers in braces run from left to right, so the call has filled text before the next
  // line looks at it. "(null)" stays only when the service gave no text at all, which keeps that
  // case apart from an empty text. The text belongs to the caller, who releases it through
  // qvMemory.
  LocaleAnswer answer{service->GetLocaleCharset(locale.c_str(), &text), u"(null)"};
  if (text) answer.charset = text;
  qvMemory::Free(text);
  return answer;
}

TEST(PlatformCharset, BuiltInAnswersNeedNoFile) {
  ResourceDirectory dir(FixtureDirectory("codepages"));  // would answer otherwise
  {
    SystemCodePage cp(1252);
    QvPtr<PlatformCharset> service = NewPlatformCharset();
    EXPECT_EQ(SystemCharset(service), u"windows-1252");
    EXPECT_FALSE(kelvo::CodePageFileOpen());
  }
  {
    SystemCodePage cp(932);
    QvPtr<PlatformCharset> service = NewPlatformCharset();
    EXPECT_EQ(SystemCharset(service), u"Shift_JIS");
    EXPECT_FALSE(kelvo::CodePageFileOpen());
    // The locale leads to code page 932, which is answered from the built-in names too, so the
    // file is still closed afterwards.
    LocaleAnswer ja = LocaleCharset(service, u"ja-JP");
    EXPECT_EQ(ja.status, STATUS_OK);
    EXPECT_EQ(ja.charset, u"Shift_JIS");
    EXPECT_FALSE(kelvo::CodePageFileOpen());
  }
}

TEST(PlatformCharset, CodePagesWithoutAKeyFallBackToWindows1252) {
  ResourceDirectory dir(FixtureDirectory("codepages"));
  SystemCodePage cp(1251);
  QvPtr<PlatformCharset> service = NewPlatformCharset();
  // The system charset hides the missing key: the call succeeds and gives the fallback. The locale
  // lookup below gives the same fallback text but reports STATUS_NOT_AVAILABLE, so a caller can
  // tell the two apart.
  EXPECT_EQ(SystemCharset(service), u"windows-1252");
  EXPECT_TRUE(kelvo::CodePageFileOpen());
  LocaleAnswer ru = LocaleCharset(service, u"ru-RU");
  EXPECT_EQ(ru.status, STATUS_NOT_AVAILABLE);
  EXPECT_EQ(ru.charset, u"windows-1252");
  // Code page 1253 does have a key in the fixture file, which shows that the file is really read.
  // The ".UTF-8" suffix has no influence on the answer.
  LocaleAnswer el = LocaleCharset(service, u"el_GR.UTF-8");
  EXPECT_EQ(el.status, STATUS_OK);
  EXPECT_EQ(el.charset, u"windows-1253");
}

TEST(PlatformCharset, SelectorIsNotExamined) {
  SystemCodePage cp(1250);
  QvPtr<PlatformCharset> service = NewPlatformCharset();
  for (int32_t selector : {0, 1, 2, -1}) EXPECT_EQ(SystemCharset(service, selector), u"windows-1250");
}

TEST(PlatformCharset, LocaleNamesOfBothForms) {
  QvPtr<PlatformCharset> service = NewPlatformCharset();
  struct Case {
    const char16_t* locale;
    Result status;
    const char16_t* charset;
  };
  // Each row gives a locale name, the status and the text. Language and region decide, or the
  // script where one is named: sr-Cyrl-BA gives windows-1251 but sr-Latn-BA windows-1250. A suffix
  // after "." or "@" changes nothing, so ru_RU.KOI8-R still gives windows-1251. The two kinds of
  // failure differ in their text: the fallback charset for a known locale without a charset, an
  // empty but non-null text for a name that is no locale.
  const Case cases[] = {
      {u"ja-JP", STATUS_OK, u"Shift_JIS"},
      {u"ja_JP.UTF-8", STATUS_OK, u"Shift_JIS"},
      {u"ja", STATUS_OK, u"Shift_JIS"},
      {u"ru_RU.KOI8-R", STATUS_OK, u"windows-1251"},
      {u"DE-de", STATUS_OK, u"windows-1252"},
      {u"de_DE@euro", STATUS_OK, u"windows-1252"},
      {u"pl-PL", STATUS_OK, u"windows-1250"},
      {u"tr_TR", STATUS_OK, u"windows-1254"},
      {u"he-IL", STATUS_OK, u"windows-1255"},
      {u"ar-EG", STATUS_OK, u"windows-1256"},
      {u"lt_LT", STATUS_OK, u"windows-1257"},
      {u"vi-VN", STATUS_OK, u"windows-1258"},
      {u"th-TH", STATUS_OK, u"TIS-620"},
      {u"ko-KR", STATUS_OK, u"x-windows-949"},
      {u"zh-CN", STATUS_OK, u"windows-936"},
      {u"zh-TW", STATUS_OK, u"Big5"},
      {u"zh-Hant", STATUS_OK, u"Big5"},
      {u"zh", STATUS_OK, u"windows-936"},
      {u"sr-Cyrl-BA", STATUS_OK, u"windows-1251"},
      {u"sr-Latn-BA", STATUS_OK, u"windows-1250"},
      {u"uz-Cyrl", STATUS_OK, u"windows-1251"},
      {u"en-XX", STATUS_OK, u"windows-1252"},  // an unknown region: the language's default
      // A Unicode-only locale has code page "0", which has no charset.
      {u"hi-IN", STATUS_NOT_AVAILABLE, u"windows-1252"},
      // Names that are no locale: the service's failure, an empty text.
      {u"xx-YY", STATUS_INVALID_ARG, u""},
      {u"", STATUS_INVALID_ARG, u""},
      {u"C", STATUS_INVALID_ARG, u""},
      {u"ja\u00E9", STATUS_INVALID_ARG, u""},
      {u"-JP", STATUS_INVALID_ARG, u""},
  };
  for (const Case& c : cases) {
    qvString locale = c.locale;
    // Each unit is cut to one byte here, which is good enough for a trace message; the lookup
    // below gets the full name.
    SCOPED_TRACE(std::string(locale.begin(), locale.end()));
    LocaleAnswer answer = LocaleCharset(service, c.locale);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.charset, c.charset);
  }
  EXPECT_EQ(service->GetLocaleCharset(u"ja-JP", nullptr), STATUS_NULL_POINTER);
}

TEST(PlatformCharset, FileIsOpenedAgainAfterTheLastObjectWent) {
  ResourceDirectory dir(FixtureDirectory("codepages"));
  SystemCodePage cp(1253);
  {
    QvPtr<PlatformCharset> first = NewPlatformCharset();
    QvPtr<PlatformCharset> second = NewPlatformCharset();
    // No lookup has been made yet: creating an object for a code page that is not built in opens
    // the file.
    EXPECT_TRUE(kelvo::CodePageFileOpen());
    // Many lookups by one object still count it once.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(LocaleCharset(first, u"el-GR").charset, u"windows-1253");
    // The file is shared and stays open as long as one object that uses it is alive, so releasing
    // the first must not take it from the second.
    first = nullptr;
    EXPECT_TRUE(kelvo::CodePageFileOpen());
    EXPECT_EQ(LocaleCharset(second, u"el-GR").charset, u"windows-1253");
  }
  EXPECT_FALSE(kelvo::CodePageFileOpen());
  // An object that never needed the file does not close it for others.
  QvPtr<PlatformCharset> user = NewPlatformCharset();
  {
    SystemCodePage western(1252);
    // Code page 1252 is built in, so this object never counts as a user of the file. It is
    // destroyed before the setting, in reverse order of declaration.
    QvPtr<PlatformCharset> bystander = NewPlatformCharset();
  }
  EXPECT_TRUE(kelvo::CodePageFileOpen());
  // The inner scope has already reset the code page to zero, so this answer comes from what the
  // object learned when it was created.
  EXPECT_EQ(SystemCharset(user), u"windows-1253");
  user = nullptr;
  EXPECT_FALSE(kelvo::CodePageFileOpen());
}

TEST(PlatformCharset, InstalledFileCoversEveryAnsiCodePageWeHave) {
  struct Case {
    uint32_t cp;
    const char16_t* charset;
  };
  const Case cases[] = {{874, u"TIS-620"},         {936, u"windows-936"},  {949, u"x-windows-949"},
                        {950, u"Big5"},            {1250, u"windows-1250"}, {1251, u"windows-1251"},
                        {1253, u"windows-1253"},   {1254, u"windows-1254"}, {1255, u"windows-1255"},
                        {1256, u"windows-1256"},   {1257, u"windows-1257"}, {1258, u"windows-1258"},
                        {65001, u"UTF-8"}};
  for (const Case& c : cases) {
    SystemCodePage cp(c.cp);
    // A new object for each code page, because an existing one would keep its first answer. The
    // temporary lives until the end of the statement, so it is gone before cp resets the setting.
    EXPECT_EQ(SystemCharset(NewPlatformCharset()), c.charset) << c.cp;
  }
}

TEST(PlatformCharset, ConstructorRoutine) {
  // A non-null start value, so that the check below proves that the failing call cleared the
  // result.
  void* result = reinterpret_cast<void*>(uintptr_t{1});
  EXPECT_EQ(kelvo::CreatePlatformCharsetService(nullptr, QvMakeID("{5e0f5e0f-0000-4000-8000-00000000dead}"), &result),
            STATUS_NO_INTERFACE);
  EXPECT_EQ(result, nullptr);
  QvPtr<PlatformCharset> service = QvGetService<PlatformCharset>(PLATFORM_CHARSET_CONTRACTID);
  EXPECT_TRUE(service);
}

// The stand-in code-page calls.
TEST(CodePageCalls, SystemCodePageFromSettingPreferenceAndLocale) {
  QvPtr<qvIPreferences> prefs = QvGetService<qvIPreferences>(QV_PREFERENCES_CONTRACTID);
  ASSERT_TRUE(prefs);
  // The values are copied because setenv and unsetenv may invalidate the pointers that getenv
  // returned. Later the old pointers are only compared with null, to tell an unset variable from
  // an empty one.
  std::string savedLang = std::getenv("LANG") ? std::getenv("LANG") : "";
  const char* savedAll = std::getenv("LC_ALL");
  std::string savedAllText = savedAll ? savedAll : "";
  const char* savedCtype = std::getenv("LC_CTYPE");
  std::string savedCtypeText = savedCtype ? savedCtype : "";
  // Either variable would outrank LANG and hide the first case.
  unsetenv("LC_ALL");
  unsetenv("LC_CTYPE");

  setenv("LANG", "ru_RU.UTF-8", 1);
  EXPECT_EQ(QV_GetACP(), 1251u);
  setenv("LC_CTYPE", "ja_JP.eucJP", 1);  // LC_CTYPE before LANG
  EXPECT_EQ(QV_GetACP(), 932u);
  setenv("LC_ALL", "el_GR", 1);  // LC_ALL before both
  EXPECT_EQ(QV_GetACP(), 1253u);
  // LC_ALL decides even when its value leads nowhere: falling through to LC_CTYPE, still ja_JP,
  // would give 932.
  setenv("LC_ALL", "C.UTF-8", 1);  // no Windows locale: the default
  EXPECT_EQ(QV_GetACP(), 1252u);
  // The preference comes before the environment, which alone would still give 1252.
  ASSERT_EQ(prefs->SetCharPref(QV_SYSTEM_ANSI_CODE_PAGE_PREF, "1257"), STATUS_OK);
  EXPECT_EQ(QV_GetACP(), 1257u);
  // A preference that cannot be read as a number is passed over, and the environment answers
  // again.
  ASSERT_EQ(prefs->SetCharPref(QV_SYSTEM_ANSI_CODE_PAGE_PREF, "not a number"), STATUS_OK);
  EXPECT_EQ(QV_GetACP(), 1252u);
  {
    SystemCodePage cp(874);
    EXPECT_EQ(QV_GetACP(), 874u);
  }
  // Preferences outlive the test, so a value left here would change the code page that later tests
  // see.
  prefs->ClearUserPref(QV_SYSTEM_ANSI_CODE_PAGE_PREF);

  auto restore = [](const char* name, bool had, const std::string& value) {
    if (had)
      setenv(name, value.c_str(), 1);
    else
      unsetenv(name);
  };
  restore("LC_ALL", savedAll != nullptr, savedAllText);
  restore("LC_CTYPE", savedCtype != nullptr, savedCtypeText);
  restore("LANG", !savedLang.empty(), savedLang);
}

TEST(CodePageCalls, LocaleInfoFitsItsBufferOrFails) {
  char text[8];
  std::memset(text, 'G', sizeof text);
  // The return value counts the terminator: three digits and the zero make 4.
  EXPECT_EQ(QV_GetLocaleInfoA(0x0411, QV_LOCALE_IDEFAULTANSICODEPAGE, text, 6), 4);
  EXPECT_STREQ(text, "932");
  EXPECT_EQ(text[4], 'G');  // nothing past the terminator
  EXPECT_EQ(QV_GetLocaleInfoA(0x0439, QV_LOCALE_IDEFAULTANSICODEPAGE, text, 6), 2);  // hi-IN
  EXPECT_STREQ(text, "0");
  // Filled again because the calls above wrote to the buffer; the check after the failing call
  // needs the old bytes to be known.
  std::memset(text, 'G', sizeof text);
  EXPECT_EQ(QV_GetLocaleInfoA(0x0419, QV_LOCALE_IDEFAULTANSICODEPAGE, text, 4), 0);  // "1251" needs 5
  EXPECT_EQ(text[0], 'G');
  // A buffer of exactly the needed size is enough: four digits and the terminator.
  EXPECT_EQ(QV_GetLocaleInfoA(0x0419, QV_LOCALE_IDEFAULTANSICODEPAGE, text, 5), 5);
  // An unknown locale, another kind of information and a null buffer all fail with 0.
  EXPECT_EQ(QV_GetLocaleInfoA(0xFFFF, QV_LOCALE_IDEFAULTANSICODEPAGE, text, 6), 0);
  EXPECT_EQ(QV_GetLocaleInfoA(0x0419, 0x0002, text, 6), 0);
  EXPECT_EQ(QV_GetLocaleInfoA(0x0419, QV_LOCALE_IDEFAULTANSICODEPAGE, nullptr, 6), 0);
}

TEST(CodePageCalls, LocaleServiceIsNewPerRequest) {
  QvPtr<qvIWin32Locale> a = QvCreateInstance<qvIWin32Locale>(QV_WIN32LOCALE_CONTRACTID);
  QvPtr<qvIWin32Locale> b = QvCreateInstance<qvIWin32Locale>(QV_WIN32LOCALE_CONTRACTID);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  uint32_t lcid = 7;
  EXPECT_EQ(a->GetPlatformLocale(u"en-US", &lcid), STATUS_OK);
  EXPECT_EQ(lcid, 0x0409u);
  // A language without a region gets the identifier of its default region, here the same 0x0409 as
  // en-US.
  EXPECT_EQ(a->GetPlatformLocale(u"en", &lcid), STATUS_OK);
  EXPECT_EQ(lcid, 0x0409u);
  EXPECT_EQ(a->GetPlatformLocale(u"no-such", &lcid), STATUS_INVALID_ARG);
  // A name that is not found sets the result to zero, so the 0x0409 of the call before does not
  // remain.
  EXPECT_EQ(lcid, 0u);
  EXPECT_EQ(a->GetPlatformLocale(nullptr, &lcid), STATUS_NULL_POINTER);
  EXPECT_EQ(a->GetPlatformLocale(u"en", nullptr), STATUS_NULL_POINTER);
}

}  // namespace
}  // namespace kelvo_services_test
