/*
 * Exercises the category manager, which maps a category and an entry name to a string value and
 * keeps entries in the order they were added. Each test gets the service from the fixture, changes
 * it through AddCategoryEntry and the delete calls, and reads the result back with two helpers:
 * Entries for the names in order and Value for a single value. The later tests cover snapshots,
 * null arguments, adding from several threads and a framework shutdown.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "framework_fixture.h"
#include "host/qv_category_manager.h"
#include "host/qv_memory.h"
#include "host/qv_supports_string.h"

namespace {

class CategoryManagerTest : public FrameworkTest {
 protected:
  // The base SetUp runs first because the service is looked up through the framework. If the
  // lookup fails, the fatal assertion here keeps the test body from running with a null pointer.
  void SetUp() override {
    FrameworkTest::SetUp();
    categories = QvGetService<qvICategoryManager>(QV_CATEGORYMANAGER_CONTRACTID);
    ASSERT_TRUE(categories);
  }
  // Collects entry names, not values. The enumerated items are generic objects, so each is queried
  // for its string interface before its text is read.
  std::vector<std::string> Entries(const char* category) {
    std::vector<std::string> names;
    QvPtr<qvISimpleEnumerator> e;
    EXPECT_EQ(categories->EnumerateCategory(category, e.StartAssignment()), STATUS_OK);
    bool more = false;
    while (QV_SUCCEEDED(e->HasMoreElements(&more)) && more) {
      QvPtr<qvISupports> item;
      EXPECT_EQ(e->GetNext(item.StartAssignment()), STATUS_OK);
      QvPtr<qvISupportsCString> s = QvQuery<qvISupportsCString>(item.get());
      EXPECT_TRUE(s);
      qvCString text;
      s->GetData(text);
      names.push_back(text);
    }
    // Going past the end must fail and leave the pointer null. This is checked on every call, for
    // empty categories too.
    QvPtr<qvISupports> past;
    EXPECT_EQ(e->GetNext(past.StartAssignment()), STATUS_FAILURE);
    EXPECT_FALSE(past);
    return names;
  }
  std::string Value(const char* category, const char* entry) {
    char* v = nullptr;
    if (QV_FAILED(categories->GetCategoryEntry(category, entry, &v))) return "<none>";
    std::string s = v;
    qvMemory::Free(v);
    return s;
  }
  QvPtr<qvICategoryManager> categories;
};

TEST_F(CategoryManagerTest, EnumeratesInInsertionOrder) {
  for (const char* name : {"UTF-8", "ISO-8859-1", "Big5", "windows-1252", "EUC-KR"})
    ASSERT_EQ(categories->AddCategoryEntry("Charset Decoders", name, "", true, true, nullptr), STATUS_OK);
  // The names are not in alphabetical order, so a store that sorts them would fail here.
  const std::vector<std::string> expected = {"UTF-8", "ISO-8859-1", "Big5", "windows-1252", "EUC-KR"};
  EXPECT_EQ(Entries("Charset Decoders"), expected);
  // An unknown category enumerates as empty and with STATUS_OK, which Entries checks.
  EXPECT_TRUE(Entries("no such category").empty());
}

TEST_F(CategoryManagerTest, ReplaceKeepsThePositionAndHandsBackThePreviousValue) {
  ASSERT_EQ(categories->AddCategoryEntry("c", "a", "1", false, true, nullptr), STATUS_OK);
  ASSERT_EQ(categories->AddCategoryEntry("c", "b", "2", false, true, nullptr), STATUS_OK);
  char* previous = reinterpret_cast<char*>(1);
  ASSERT_EQ(categories->AddCategoryEntry("c", "a", "3", false, true, &previous), STATUS_OK);
  EXPECT_STREQ(previous, "1");
  // The previous value belongs to the caller, like the result of GetCategoryEntry.
  qvMemory::Free(previous);
  EXPECT_EQ(Value("c", "a"), "3");
  EXPECT_EQ(Entries("c"), (std::vector<std::string>{"a", "b"}));

  // Without replace an existing entry is kept.
  EXPECT_EQ(categories->AddCategoryEntry("c", "a", "4", false, false, &previous), STATUS_INVALID_ARG);
  // The pointer still held the freed address before this call, so null shows that a refused add
  // clears it as well.
  EXPECT_EQ(previous, nullptr);
  EXPECT_EQ(Value("c", "a"), "3");
  // A new entry has no previous value.
  ASSERT_EQ(categories->AddCategoryEntry("c", "d", "", false, false, &previous), STATUS_OK);
  EXPECT_EQ(previous, nullptr);
}

TEST_F(CategoryManagerTest, DeleteEntriesAndCategories) {
  for (const char* name : {"a", "b", "c"})
    ASSERT_EQ(categories->AddCategoryEntry("x", name, name, true, true, nullptr), STATUS_OK);
  ASSERT_EQ(categories->AddCategoryEntry("y", "kept", "", true, true, nullptr), STATUS_OK);
  EXPECT_EQ(categories->DeleteCategoryEntry("x", "b", true), STATUS_OK);
  // Deleting something that does not exist, be it the entry or the whole category, counts as
  // success.
  EXPECT_EQ(categories->DeleteCategoryEntry("x", "missing", true), STATUS_OK);
  EXPECT_EQ(categories->DeleteCategoryEntry("missing", "a", true), STATUS_OK);
  EXPECT_EQ(Entries("x"), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(Value("x", "b"), "<none>");
  // Added again, a deleted entry goes to the end.
  ASSERT_EQ(categories->AddCategoryEntry("x", "b", "", true, false, nullptr), STATUS_OK);
  EXPECT_EQ(Entries("x"), (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_EQ(categories->DeleteCategory("x"), STATUS_OK);
  EXPECT_TRUE(Entries("x").empty());
  // Deleting "x" must leave the entries of other categories alone.
  EXPECT_EQ(Entries("y"), (std::vector<std::string>{"kept"}));

  // Starts out non-null so that the check below proves the failed lookup cleared it.
  char* v = reinterpret_cast<char*>(1);
  EXPECT_EQ(categories->GetCategoryEntry("x", "a", &v), STATUS_NOT_AVAILABLE);
  EXPECT_EQ(v, nullptr);
}

TEST_F(CategoryManagerTest, EnumerationIsASnapshot) {
  ASSERT_EQ(categories->AddCategoryEntry("s", "one", "", false, true, nullptr), STATUS_OK);
  QvPtr<qvISimpleEnumerator> e;
  // The enumerator has to be taken before the two changes that follow. A live view would then give
  // "two", while the snapshot still gives "one" and nothing else.
  ASSERT_EQ(categories->EnumerateCategory("s", e.StartAssignment()), STATUS_OK);
  ASSERT_EQ(categories->AddCategoryEntry("s", "two", "", false, true, nullptr), STATUS_OK);
  ASSERT_EQ(categories->DeleteCategoryEntry("s", "one", false), STATUS_OK);
  QvPtr<qvISupports> item;
  ASSERT_EQ(e->GetNext(item.StartAssignment()), STATUS_OK);
  qvCString text;
  QvQuery<qvISupportsCString>(item.get())->GetData(text);
  EXPECT_EQ(text, "one");
  // Starts as true, so a call that does not set it fails the check.
  bool more = true;
  e->HasMoreElements(&more);
  EXPECT_FALSE(more);
}

TEST_F(CategoryManagerTest, NullArgumentsAreRefused) {
  EXPECT_EQ(categories->AddCategoryEntry(nullptr, "a", "", false, true, nullptr), STATUS_NULL_POINTER);
  EXPECT_EQ(categories->AddCategoryEntry("c", nullptr, "", false, true, nullptr), STATUS_NULL_POINTER);
  EXPECT_EQ(categories->AddCategoryEntry("c", "a", nullptr, false, true, nullptr), STATUS_NULL_POINTER);
  EXPECT_EQ(categories->EnumerateCategory("c", nullptr), STATUS_NULL_POINTER);
  // The missing output pointer is reported even though no entry "c"/"a" exists; the null check
  // takes precedence over STATUS_NOT_AVAILABLE.
  EXPECT_EQ(categories->GetCategoryEntry("c", "a", nullptr), STATUS_NULL_POINTER);
}

TEST_F(CategoryManagerTest, ConcurrentAddsAllLand) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < 200; ++i) {
        // Thread and loop number together make each name unique, for example "3-17". No add
        // replaces another, so a lost one lowers the final count of 1600.
        std::string name = std::to_string(t) + "-" + std::to_string(i);
        EXPECT_EQ(categories->AddCategoryEntry("busy", name.c_str(), "", false, true, nullptr), STATUS_OK);
      }
    });
  }
  // All threads must be done before Entries takes its snapshot, or late adds would be missing from
  // it.
  for (auto& t : threads) t.join();
  EXPECT_EQ(Entries("busy").size(), 8u * 200u);
}

TEST_F(CategoryManagerTest, EntriesDoNotSurviveAShutdown) {
  ASSERT_EQ(categories->AddCategoryEntry("c", "a", "", true, true, nullptr), STATUS_OK);
  // The test drops its own reference before the shutdown, then fetches the service again, because
  // Entries works through this member and must ask the manager that exists afterwards.
  categories = nullptr;
  QV_ShutdownFramework();
  categories = QvGetService<qvICategoryManager>(QV_CATEGORYMANAGER_CONTRACTID);
  ASSERT_TRUE(categories);
  EXPECT_TRUE(Entries("c").empty());
}

}  // namespace
