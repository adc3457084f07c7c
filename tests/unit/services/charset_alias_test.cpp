// The alias service: fast paths before the alias file is opened, the file
// afterwards, a missing file, and name comparison.
#include <gtest/gtest.h>

#include "host/charset_alias.h"
#include "host/qv_module.h"
#include "services/charset_alias.h"
#include "services/properties_file.h"
#include "unit/services/services_fixture.h"

namespace kelvo_services_test {
using namespace kelvo;
namespace {

using kelvo::CharsetAliasService;

// A fresh service (not the process's shared one), so each test sees its
// alias file opened by itself.
QvPtr<CharsetAlias> NewAliasService() {
  QvPtr<CharsetAlias> service;
  EXPECT_EQ(kelvo::CreateCharsetAliasService(nullptr, CharsetAlias::IID, service.StartAssignmentVoid()), STATUS_OK);
  return service;
}

// The downcast is valid because these tests get their services from CreateCharsetAliasService; a
// different CharsetAlias implementation must not be passed in.
bool HasAliasFile(const QvPtr<CharsetAlias>& service) {
  return static_cast<CharsetAliasService*>(service.get())->HasAliasFile();
}

// Keeps status and name together, because a failed lookup is judged by both: some failures clear
// the name and others leave it alone.
struct Resolved {
  Result status;
  qvString name;
};
Resolved Resolve(const QvPtr<CharsetAlias>& service, const qvString& alias) {
  // The preset text tells "left alone" from "cleared". An empty alias keeps "untouched", while a
  // name missing from the file gives an empty string.
  Resolved out{STATUS_OK, u"untouched"};
  out.status = service->ResolveAlias(alias, out.name);
  return out;
}

TEST(CharsetAlias, FastPathsAnswerWithoutTheFileInAnyCase) {
  // This fixture maps "utf-8" to a different answer, so a lookup that went to the file would show
  // in the name as well as in HasAliasFile.
  ResourceDirectory dir(FixtureDirectory("alias-disagrees"));
  QvPtr<CharsetAlias> service = NewAliasService();
  const std::pair<qvString, qvString> fast[] = {
      {u"UTF-8", u"UTF-8"},         {u"utf-8", u"UTF-8"},         {u"iso-8859-1", u"ISO-8859-1"},
      {u"ISO-8859-1", u"ISO-8859-1"}, {u"X-SJIS", u"Shift_JIS"},    {u"Shift_JIS", u"Shift_JIS"},
      {u"shift_jis", u"Shift_JIS"},
  };
  for (const auto& [alias, preferred] : fast) {
    Resolved r = Resolve(service, alias);
    EXPECT_EQ(r.status, STATUS_OK);
    EXPECT_EQ(r.name, preferred);
  }
  // Checked after all the lookups on one service, so none of them opened the file.
  EXPECT_FALSE(HasAliasFile(service));
}

TEST(CharsetAlias, AfterTheFirstOtherNameEveryNameComesFromTheFile) {
  ResourceDirectory dir(FixtureDirectory("alias-disagrees"));
  QvPtr<CharsetAlias> service = NewAliasService();
  // "LATIN1" is not a fast-path name, so it opens the file; it is found there under the lower-case
  // key, which shows that the alias is folded first.
  Resolved latin1 = Resolve(service, u"LATIN1");
  EXPECT_EQ(latin1.status, STATUS_OK);
  EXPECT_EQ(latin1.name, u"ISO-8859-1");
  EXPECT_TRUE(HasAliasFile(service));
  // The fixture answers "utf-8" otherwise than the fast path did.
  EXPECT_EQ(Resolve(service, u"utf-8").name, u"answer-from-file");
  // A fast-path name the file lacks is now unknown.
  Resolved sjis = Resolve(service, u"x-sjis");
  EXPECT_TRUE(QV_FAILED(sjis.status));
  EXPECT_EQ(sjis.name, u"");
}

TEST(CharsetAlias, MissingFileFailsEveryLaterLookup) {
  ResourceDirectory dir(FixtureDirectory("empty"));
  QvPtr<CharsetAlias> service = NewAliasService();
  // The order matters: "latin1" comes first because it forces the attempt to open the file. The
  // other four are fast-path names that would succeed on a fresh service and fail here because
  // that attempt has been made.
  for (const char16_t* alias : {u"latin1", u"utf-8", u"ISO-8859-1", u"x-sjis", u"shift_jis"}) {
    Resolved r = Resolve(service, alias);
    // Only the alias length is printed on failure: 5 means "utf-8" and 10 "ISO-8859-1", while
    // "latin1" and "x-sjis" both give 6.
    EXPECT_EQ(r.status, STATUS_FAILURE) << qvString(alias).size();
    EXPECT_EQ(r.name, u"");
  }
  // Opened once, never again: the file appearing later changes nothing.
  QV_SetResourceDirectory(FixtureDirectory("alias-disagrees").c_str());
  // The directory now has a file that knows "latin1", so a second attempt to open it would succeed
  // and be noticed.
  EXPECT_EQ(Resolve(service, u"latin1").status, STATUS_FAILURE);
}

TEST(CharsetAlias, EmptyAliasIsRefusedAndLeavesTheResult) {
  QvPtr<CharsetAlias> service = NewAliasService();
  Resolved r = Resolve(service, u"");
  // The refusal comes before the file is opened and before the result is written, as the next two
  // checks show.
  EXPECT_EQ(r.status, STATUS_NULL_POINTER);
  EXPECT_EQ(r.name, u"untouched");
  EXPECT_FALSE(HasAliasFile(service));
}

TEST(CharsetAlias, WithoutTheCaseServiceKeysAreLookedUpAsGiven) {
  ResourceDirectory dir(FixtureDirectory("alias-disagrees"));
  QvPtr<CharsetAlias> service = NewAliasService();
  CaseServiceWithdrawn withdrawn;
  // Not lowered, so not a fast path and not a key of the file.
  EXPECT_TRUE(QV_FAILED(Resolve(service, u"UTF-8").status));
  EXPECT_TRUE(HasAliasFile(service));
  // Already in lower case, so it matches the file's key without any folding.
  EXPECT_EQ(Resolve(service, u"latin1").name, u"ISO-8859-1");
}

TEST(CharsetAlias, IsSameCharset) {
  ResourceDirectory dir(FixtureDirectory("alias-disagrees"));
  struct Case {
    qvString a, b;
    Result status;
    bool same;
    // Whether the comparison has to open the alias file. Names that differ only in case, or an
    // empty name on either side, are settled without it.
    bool opensFile;
  };
  const Case cases[] = {
      {u"utf-8", u"UTF-8", STATUS_OK, true, false},
      {u"", u"UTF-8", STATUS_OK, false, false},
      {u"UTF-8", u"", STATUS_OK, false, false},
      {u"", u"", STATUS_OK, true, false},
      {u"latin1", u"ISO-8859-1", STATUS_OK, true, true},
      {u"latin1", u"no-such-charset", STATUS_NOT_AVAILABLE, false, true},
  };
  for (const Case& c : cases) {
    // Copying UTF-16 units into chars keeps just the low part of each, which is enough for the
    // ASCII names in this table.
    SCOPED_TRACE(std::string(c.a.begin(), c.a.end()) + " / " + std::string(c.b.begin(), c.b.end()));
    // A new service per row, because an opened file stays open and would spoil the opensFile check
    // of later rows.
    QvPtr<CharsetAlias> service = NewAliasService();
    // Starts as the opposite of the expected answer, so the call must write it. This covers the
    // failing row too, where the result is set to false along with STATUS_NOT_AVAILABLE.
    bool same = !c.same;
    EXPECT_EQ(service->IsSameCharset(c.a, c.b, &same), c.status);
    EXPECT_EQ(same, c.same);
    EXPECT_EQ(HasAliasFile(service), c.opensFile);
  }
}

TEST(CharsetAlias, ReservedSlotsAreNotImplemented) {
  QvPtr<CharsetAlias> service = NewAliasService();
  // Both outputs start with recognizable values, so the checks at the end show that the four calls
  // leave them alone.
  qvString out = u"kept";
  bool flag = true;
  EXPECT_EQ(service->NotImplementedA(u"a", out, &flag), STATUS_NOT_IMPLEMENTED);
  EXPECT_EQ(service->NotImplementedB(u"a", out), STATUS_NOT_IMPLEMENTED);
  EXPECT_EQ(service->NotImplementedC(u"a", u"b", out), STATUS_NOT_IMPLEMENTED);
  EXPECT_EQ(service->NotImplementedD(u"a", u"b", out), STATUS_NOT_IMPLEMENTED);
  EXPECT_EQ(out, u"kept");
  EXPECT_TRUE(flag);
}

// The installed alias file answers the fast-path names as the fast paths do,
// so resolution does not change when the file is opened.
TEST(CharsetAlias, InstalledFileAgreesWithTheFastPaths) {
  QvPtr<CharsetAlias> service = NewAliasService();
  // "latin1" goes first to open the file; without it the names below would be answered by the fast
  // paths and the file would not be tested.
  EXPECT_EQ(Resolve(service, u"latin1").name, u"ISO-8859-1");
  ASSERT_TRUE(HasAliasFile(service));
  EXPECT_EQ(Resolve(service, u"utf-8").name, u"UTF-8");
  EXPECT_EQ(Resolve(service, u"iso-8859-1").name, u"ISO-8859-1");
  EXPECT_EQ(Resolve(service, u"x-sjis").name, u"Shift_JIS");
  EXPECT_EQ(Resolve(service, u"shift_jis").name, u"Shift_JIS");
}

TEST(PropertiesFile, SharesOneBundleServiceWhileAnyFileHoldsIt) {
  ResourceDirectory dir(FixtureDirectory("alias-disagrees"));
  // Measured as a difference, since other holders in the process may already count.
  int32_t before = kelvo::PropertiesFileServiceUsers();
  {
    kelvo::PropertiesFile present(kelvo::kAliasFileURL);
    kelvo::PropertiesFile absent("resource:/res/no-such-file.properties");
    // Both objects count as users, including the one whose file does not exist, and before either
    // has been asked to load.
    EXPECT_EQ(kelvo::PropertiesFileServiceUsers(), before + 2);
    bool loaded = false;
    EXPECT_EQ(present.IsLoaded(&loaded), STATUS_OK);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(absent.IsLoaded(&loaded), STATUS_OK);
    EXPECT_FALSE(loaded);
    qvString value = u"kept";
    // A file that did not load gives STATUS_FAILURE, whereas a key missing from a loaded file
    // gives STATUS_NOT_AVAILABLE. Both leave value as it was, unlike ResolveAlias, which clears
    // the name.
    EXPECT_EQ(absent.Lookup(u"latin1", value), STATUS_FAILURE);
    EXPECT_EQ(present.Lookup(u"missing", value), STATUS_NOT_AVAILABLE);
    EXPECT_EQ(value, u"kept");
    EXPECT_EQ(present.Lookup(u"latin1", value), STATUS_OK);
    EXPECT_EQ(value, u"ISO-8859-1");
  }
  // The inner block has ended, so both destructors have run and given up their share of the
  // service.
  EXPECT_EQ(kelvo::PropertiesFileServiceUsers(), before);
}

}  // namespace
}  // namespace kelvo_services_test
