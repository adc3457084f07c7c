// The charset categories the module fills when it is registered (the test
// main registers it before any test runs), and empties when unregistered.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/unicode_converters.h"
#include "host/qv_category_manager.h"
#include "host/qv_enumerator.h"
#include "host/qv_memory.h"
#include "host/qv_module.h"
#include "host/qv_supports_string.h"
#include "services/component_list.h"
#include "services/module.h"
#include "unit/module/expected_components.h"
#include "unit/module/registered_module.h"

namespace kelvo_module_test {
using namespace kelvo;
namespace {

// The returned pointer is a temporary that lives to the end of the calling expression, which is
// long enough for the Categories()->... calls below. They use it without a null check, so the
// category manager must be available.
QvPtr<qvICategoryManager> Categories() {
  return QvGetService<qvICategoryManager>(QV_CATEGORYMANAGER_CONTRACTID);
}

// Reads a category's entry names in the order the enumerator gives them. The tests compare whole
// vectors, so order and duplicates count as well as membership.
std::vector<std::string> Entries(const char* category) {
  std::vector<std::string> names;
  QvPtr<qvISimpleEnumerator> e;
  // EXPECT is used because the fatal ASSERT macros need a function returning void. After a failure
  // the loop below still checks the enumerator for null.
  EXPECT_EQ(Categories()->EnumerateCategory(category, e.StartAssignment()), STATUS_OK);
  bool more = false;
  while (e && QV_SUCCEEDED(e->HasMoreElements(&more)) && more) {
    QvPtr<qvISupports> item;
    if (QV_FAILED(e->GetNext(item.StartAssignment()))) break;
    QvPtr<qvISupportsCString> text = QvQuery<qvISupportsCString>(item.get());
    qvCString name;
    // An item that is not a string, or whose text cannot be read, is left out; the shorter list
    // then fails the caller's comparison.
    if (text && QV_SUCCEEDED(text->GetData(name))) names.push_back(name);
  }
  return names;
}

// The rows registration writes, per category, in row order.
std::vector<std::string> ExpectedEntries(bool encoders) {
  std::vector<std::string> names;
  // Filtering the module's own row table keeps its order, so the result can be compared with
  // Entries directly.
  for (const kelvo::CategoryRow& row : kelvo::kCategoryRows)
    if ((row.isEncoder != 0) == encoders) names.push_back(row.charset);
  return names;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(CharsetCategories, HoldEveryBuiltConverterInRowOrder) {
  EXPECT_EQ(Entries(kelvo::kDecodersCategory), ExpectedEntries(false));
  EXPECT_EQ(Entries(kelvo::kEncodersCategory), ExpectedEntries(true));
  EXPECT_TRUE(Contains(Entries(kelvo::kDecodersCategory), "UTF-8"));
  EXPECT_TRUE(Contains(Entries(kelvo::kEncodersCategory), "UTF-8"));
  // The entries carry no value.
  char* value = nullptr;
  // ASSERT stops the test here on failure, so value is not read as a string unless the call
  // succeeded.
  ASSERT_EQ(Categories()->GetCategoryEntry(kelvo::kDecodersCategory, "UTF-8", &value), STATUS_OK);
  EXPECT_STREQ(value, "");
  // The returned string belongs to the caller, even when empty, and goes back through the host's
  // allocator.
  qvMemory::Free(value);
  // The reviewed lists describe the full set, so their counts (86 decoders, 107 encoders) apply
  // only when every declared component is in this build.
  if (kelvo::kModuleComponents.size() == kelvo::kDeclaredComponentCount) {
    EXPECT_EQ(Entries(kelvo::kDecodersCategory).size(), kelvo_module_test::RowCount(kelvo_module_test::kDec));
    EXPECT_EQ(Entries(kelvo::kEncodersCategory).size(), kelvo_module_test::RowCount(kelvo_module_test::kEnc));
  }
}

TEST(CharsetCategories, AdobeEuroIsCreatableButNotListed) {
  EXPECT_FALSE(Contains(Entries(kelvo::kEncodersCategory), "x-adobe-euro"));
  for (const kelvo::ComponentDecl& d : kelvo::kDeclaredComponents) {
    // The null test must come first: std::string cannot be made from a null charset. When the
    // encoder is not built, the loop creates nothing and just the listing check above counts.
    if (!d.charset || std::string(d.charset) != "x-adobe-euro" || !d.built()) continue;
    Result r;
    QvPtr<kelvo::UnicodeEncoder> encoder = QvCreateInstance<kelvo::UnicodeEncoder>(d.contractID, &r);
    EXPECT_EQ(r, STATUS_OK);
    EXPECT_TRUE(encoder);
  }
}

// Unregistering the module takes out exactly its charset entries (and its
// factories); registering it again brings both back.
TEST(CharsetCategories, FollowTheModuleOutAndBackIn) {
  QvPtr<qvIComponentManager> cm;
  ASSERT_EQ(QV_GetComponentManager(cm.StartAssignment()), STATUS_OK);
  // This is the object the whole test program uses, so the test has to register it again, under
  // the same location, before it ends.
  qvIModule* module = kelvo_test::RegisteredModule();
  const char* kLocation = kelvo_test::kRegisteredLocation;
  ASSERT_NE(module, nullptr);
  // An entry some other module put into the same category stays.
  ASSERT_EQ(Categories()->AddCategoryEntry(kelvo::kDecodersCategory, "x-other-module", "", true, true, nullptr),
            STATUS_OK);

  ASSERT_EQ(cm->UnregisterModule(module, kLocation), STATUS_OK);
  EXPECT_EQ(Entries(kelvo::kDecodersCategory), std::vector<std::string>{"x-other-module"});
  EXPECT_EQ(Entries(kelvo::kEncodersCategory), std::vector<std::string>{});
  // Index 11 follows from the expected lists: 8 services, then ISO-8859-1, windows-1252 and
  // x-mac-roman, then UTF-8, so 8 + 3 = 11. Reordering the declaration breaks this check.
  EXPECT_FALSE(cm->IsContractIDRegistered(kelvo::kDeclaredComponents[11].contractID));  // UTF-8 decoder
  if (kelvo::kDeclaredComponents[0].built()) {
    // The converter manager's bundle locations outlive the module.
    EXPECT_EQ(Entries("kelvo-charset-titles"),
              std::vector<std::string>{"resource:/res/charsetTitles.properties"});
    EXPECT_EQ(Entries("kelvo-charset-data"), std::vector<std::string>{"resource:/res/charsetData.properties"});
  }

  ASSERT_EQ(cm->RegisterModule(module, kLocation), STATUS_OK);
  // The foreign entry has to go before the comparison below, since ExpectedEntries knows nothing
  // of it.
  ASSERT_EQ(Categories()->DeleteCategoryEntry(kelvo::kDecodersCategory, "x-other-module", true), STATUS_OK);
  EXPECT_EQ(Entries(kelvo::kDecodersCategory), ExpectedEntries(false));
  EXPECT_EQ(Entries(kelvo::kEncodersCategory), ExpectedEntries(true));
  EXPECT_TRUE(cm->IsContractIDRegistered(kelvo::kDeclaredComponents[11].contractID));
}

// Registering twice replaces the entries rather than failing or doubling
// them.
TEST(CharsetCategories, RegisteringAgainReplacesTheEntries) {
  // Called directly while the module is already registered; it succeeds with all five arguments
  // null. Equal vectors afterwards show that neither the number nor the order of entries changed.
  EXPECT_EQ(kelvo::RegisterCharsetCategories(nullptr, nullptr, nullptr, nullptr, nullptr), STATUS_OK);
  EXPECT_EQ(Entries(kelvo::kDecodersCategory), ExpectedEntries(false));
  EXPECT_EQ(Entries(kelvo::kEncodersCategory), ExpectedEntries(true));
}

}  // namespace
}  // namespace kelvo_module_test
