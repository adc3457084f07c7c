// The category work of registration over a recording category manager: the
// calls it makes, and how it reports an entry that could not be written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/qv_category_manager.h"
#include "services/component_list.h"
#include "services/registration.h"

namespace kelvo_module_test {
using namespace kelvo;
namespace {

constexpr Result kRefused = STATUS_ACCESS_DENIED;

// Records every call; refuses the entries named in `refuse`.
class RecordingCategories final : public qvICategoryManager {
 public:
  struct Call {
    std::string category, entry, value;
    bool persist, replace, previousAsked;
  };

  Result QueryInterface(const QvID&, void** result) override {
    *result = nullptr;
    return STATUS_NO_INTERFACE;
  }
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  Result GetCategoryEntry(const char*, const char*, char** value) override {
    *value = nullptr;
    return STATUS_NOT_AVAILABLE;
  }
  Result AddCategoryEntry(const char* category, const char* entry, const char* value, bool persist, bool replace,
                          char** previous) override {
    calls.push_back({category, entry, value, persist, replace, previous != nullptr});
    return entry == refuse ? kRefused : STATUS_OK;
  }
  Result DeleteCategoryEntry(const char* category, const char* entry, bool persist) override {
    calls.push_back({category, entry, "", persist, false, false});
    return entry == refuse ? kRefused : STATUS_OK;
  }
  Result DeleteCategory(const char*) override { return STATUS_NOT_IMPLEMENTED; }
  Result EnumerateCategory(const char*, qvISimpleEnumerator** result) override {
    *result = nullptr;
    return STATUS_NOT_IMPLEMENTED;
  }
  Result EnumerateCategories(qvISimpleEnumerator** result) override {
    *result = nullptr;
    return STATUS_NOT_IMPLEMENTED;
  }

  std::string refuse;
  std::vector<Call> calls;
};

std::string CategoryOf(const kelvo::CategoryRow& row) { return row.isEncoder ? "Charset Encoders" : "Charset Decoders"; }

TEST(CategoryRows, RegistrationAddsOneEntryPerRowInOrder) {
  RecordingCategories categories;
  EXPECT_EQ(kelvo::AddCharsetCategoryEntries(&categories), STATUS_OK);
  ASSERT_EQ(categories.calls.size(), kelvo::kCategoryRows.size());
  size_t i = 0;
  for (const kelvo::CategoryRow& row : kelvo::kCategoryRows) {
    const RecordingCategories::Call& c = categories.calls[i++];
    EXPECT_EQ(c.category, CategoryOf(row));
    EXPECT_EQ(c.entry, row.charset);
    EXPECT_EQ(c.value, "");
    EXPECT_TRUE(c.persist);
    EXPECT_TRUE(c.replace);
    EXPECT_FALSE(c.previousAsked);
  }
}

TEST(CategoryRows, UnregistrationDeletesTheSameEntries) {
  RecordingCategories categories;
  EXPECT_EQ(kelvo::DeleteCharsetCategoryEntries(&categories), STATUS_OK);
  ASSERT_EQ(categories.calls.size(), kelvo::kCategoryRows.size());
  size_t i = 0;
  for (const kelvo::CategoryRow& row : kelvo::kCategoryRows) {
    EXPECT_EQ(categories.calls[i].category, CategoryOf(row));
    EXPECT_EQ(categories.calls[i].entry, row.charset);
    EXPECT_TRUE(categories.calls[i].persist);
    ++i;
  }
}

// A refused entry does not stop the others, and is not hidden by the
// successes after it: the procedure reports the failure.
TEST(CategoryRows, AFailedEntryIsReportedWhileTheRestGoOn) {
  ASSERT_GE(kelvo::kCategoryRows.size(), 2u);
  for (bool adding : {true, false}) {
    RecordingCategories categories;
    categories.refuse = kelvo::kCategoryRows.front().charset;
    Result r = adding ? kelvo::AddCharsetCategoryEntries(&categories) : kelvo::DeleteCharsetCategoryEntries(&categories);
    EXPECT_EQ(r, kRefused);
    // The first charset names a decoder row and an encoder row; both fail,
    // every other row is still written.
    EXPECT_EQ(categories.calls.size(), kelvo::kCategoryRows.size());
  }
}

TEST(CategoryRows, NoCategoryManagerChangesNothing) {
  EXPECT_EQ(kelvo::AddCharsetCategoryEntries(nullptr), STATUS_NULL_POINTER);
  EXPECT_EQ(kelvo::DeleteCharsetCategoryEntries(nullptr), STATUS_NULL_POINTER);
}

}  // namespace
}  // namespace kelvo_module_test
