// libkelvo.so loaded by the framework at run time, as a host application
// loads it: nothing of kelvo is linked in, converters are reached by
// contract ID only, and the module's own table is read through the module
// object.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/charset_converter_manager.h"
#include "host/qv_category_manager.h"
#include "host/qv_enumerator.h"
#include "host/qv_module.h"
#include "host/qv_supports_string.h"
#include "host/unicode_converters.h"

// Counts live allocations made through operator new, in this binary and in
// the module (the module's calls resolve to these), so that a constructor
// that fails can be seen to free what it built.
namespace {

using namespace kelvo;
std::atomic<long> liveAllocations{0};
}  // namespace

void* operator new(size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  ++liveAllocations;
  return p;
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  void* p = std::malloc(size ? size : 1);
  if (p) ++liveAllocations;
  return p;
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept {
  if (!p) return;
  --liveAllocations;
  std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete(p); }

namespace {

constexpr char kDecoderBase[] = UNICODE_DECODER_CONTRACTID_BASE;
constexpr char kEncoderBase[] = UNICODE_ENCODER_CONTRACTID_BASE;
constexpr QvID kNoSuchInterface = QvMakeID("{5e0f5e0f-0000-4000-8000-00000000dead}");

class LoadedModule : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(QV_GetComponentManager(cm_.StartAssignment()), STATUS_OK);
    ASSERT_EQ(cm_->LoadModule(KELVO_MODULE_PATH, module_.StartAssignment()), STATUS_OK);
    ASSERT_TRUE(module_);
  }
  static void TearDownTestSuite() {
    module_ = nullptr;
    cm_ = nullptr;
    QV_ShutdownFramework();
  }
  static QvPtr<qvIComponentManager> cm_;
  static QvPtr<qvIModule> module_;
};
QvPtr<qvIComponentManager> LoadedModule::cm_;
QvPtr<qvIModule> LoadedModule::module_;

TEST_F(LoadedModule, IsTheKelvoModule) {
  const qvModuleInfo* info = module_->GetModuleInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_STREQ(info->moduleName, "qvKelvoModule");
  EXPECT_EQ(info->version, 0x00010000u);
  EXPECT_GT(info->componentCount, 0u);
  EXPECT_LE(info->componentCount, 202u);
}

TEST_F(LoadedModule, ConvertsThroughContractIDs) {
  std::string decoderID = std::string(kDecoderBase) + "UTF-8";
  std::string encoderID = std::string(kEncoderBase) + "UTF-8";
  if (!cm_->IsContractIDRegistered(decoderID.c_str()) || !cm_->IsContractIDRegistered(encoderID.c_str()))
    GTEST_SKIP() << "the UTF-8 converters have not landed";
  QvPtr<UnicodeDecoder> decoder = QvCreateInstance<UnicodeDecoder>(decoderID.c_str());
  QvPtr<UnicodeEncoder> encoder = QvCreateInstance<UnicodeEncoder>(encoderID.c_str());
  ASSERT_TRUE(decoder);
  ASSERT_TRUE(encoder);

  const std::string text = "h\xC3\xA9llo \xE2\x82\xAC \xF0\x9F\x98\x80";
  Unichar units[32];
  int32_t srcLength = static_cast<int32_t>(text.size());
  int32_t unitCount = 32;
  ASSERT_EQ(decoder->Convert(text.data(), &srcLength, units, &unitCount), STATUS_OK);
  EXPECT_EQ(std::u16string_view(units, unitCount), u"h\u00e9llo \u20ac \U0001F600");

  char bytes[64];
  int32_t unitsIn = unitCount;
  int32_t byteCount = sizeof bytes;
  ASSERT_EQ(encoder->Convert(units, &unitsIn, bytes, &byteCount), STATUS_OK);
  int32_t tail = static_cast<int32_t>(sizeof bytes) - byteCount;
  ASSERT_EQ(encoder->Finish(bytes + byteCount, &tail), STATUS_OK);
  EXPECT_EQ(std::string(bytes, byteCount + tail), text);
}

// Every constructor of the loaded table: an outer object is refused and a
// missing interface frees the object again, so neither leaves an
// allocation behind.
TEST_F(LoadedModule, FailedConstructionLeavesNothingBehind) {
  const qvModuleInfo* info = module_->GetModuleInfo();
  for (uint32_t i = 0; i < info->componentCount; ++i) {
    const qvModuleComponentInfo& c = info->components[i];
    SCOPED_TRACE(c.description);
    ASSERT_NE(c.constructor, nullptr);
    // One successful creation first, so that lazily built shared state
    // (caches of the module or the framework) is in place.
    void* object = nullptr;
    ASSERT_EQ(c.constructor(nullptr, QV_ISUPPORTS_IID, &object), STATUS_OK);
    static_cast<qvISupports*>(object)->Release();

    long before = liveAllocations.load();
    object = &object;
    EXPECT_EQ(c.constructor(nullptr, kNoSuchInterface, &object), STATUS_NO_INTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(liveAllocations.load(), before);

    QvPtr<qvISupports> outer;
    ASSERT_EQ(c.constructor(nullptr, QV_ISUPPORTS_IID, outer.StartAssignmentVoid()), STATUS_OK);
    before = liveAllocations.load();
    object = &object;
    EXPECT_EQ(c.constructor(outer.get(), QV_ISUPPORTS_IID, &object), STATUS_NO_AGGREGATION);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(liveAllocations.load(), before);
  }
}

// Loading registered the module, and with it the charset categories: one
// entry per converter of the table, "x-adobe-euro" excepted.
TEST_F(LoadedModule, FillsTheCharsetCategories) {
  QvPtr<qvICategoryManager> categories = QvGetService<qvICategoryManager>(QV_CATEGORYMANAGER_CONTRACTID);
  ASSERT_TRUE(categories);
  for (const auto& [category, base] : {std::pair{kDecodersCategory, kDecoderBase}, {kEncodersCategory, kEncoderBase}}) {
    std::vector<std::string> listed, expected;
    QvPtr<qvISimpleEnumerator> e;
    ASSERT_EQ(categories->EnumerateCategory(category, e.StartAssignment()), STATUS_OK);
    bool more = false;
    while (QV_SUCCEEDED(e->HasMoreElements(&more)) && more) {
      QvPtr<qvISupports> item;
      ASSERT_EQ(e->GetNext(item.StartAssignment()), STATUS_OK);
      QvPtr<qvISupportsCString> text = QvQuery<qvISupportsCString>(item.get());
      ASSERT_TRUE(text);
      qvCString name;
      ASSERT_EQ(text->GetData(name), STATUS_OK);
      listed.push_back(name);
    }
    const qvModuleInfo* info = module_->GetModuleInfo();
    for (uint32_t i = 0; i < info->componentCount; ++i) {
      std::string_view id = info->components[i].contractID;
      if (id.starts_with(base) && id.substr(std::strlen(base)) != "x-adobe-euro")
        expected.emplace_back(id.substr(std::strlen(base)));
    }
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected) << category;
  }
}

TEST_F(LoadedModule, EveryTableEntryIsRegistered) {
  const qvModuleInfo* info = module_->GetModuleInfo();
  for (uint32_t i = 0; i < info->componentCount; ++i) {
    const qvModuleComponentInfo& c = info->components[i];
    EXPECT_TRUE(cm_->IsContractIDRegistered(c.contractID)) << c.contractID;
    QvPtr<qvISupports> object;
    EXPECT_EQ(cm_->CreateInstance(c.cid, nullptr, QV_ISUPPORTS_IID, object.StartAssignmentVoid()), STATUS_OK)
        << c.description;
  }
}

}  // namespace
