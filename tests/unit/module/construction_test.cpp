// Every built component, created the ways a host creates it: through its
// constructor in the table (refusing an outer object, refusing an interface
// it lacks) and through the component manager by class ID and contract ID.
#include <gtest/gtest.h>

#include <string_view>

#include "host/qv_module.h"
#include "host/unicode_converters.h"
#include "services/component_list.h"

namespace kelvo_module_test {
using namespace kelvo;
namespace {

using kelvo::ComponentDecl;
using kelvo::ComponentKind;

constexpr QvID kNoSuchInterface = QvMakeID("{5e0f5e0f-0000-4000-8000-00000000dead}");

// An outer object a host might offer for aggregation; it must never be used.
class Outer final : public qvISupports {
 public:
  Result QueryInterface(const QvID&, void** result) override {
    ++calls;
    if (result) *result = nullptr;
    return STATUS_NO_INTERFACE;
  }
  uint32_t AddRef() override { return ++calls, 1; }
  uint32_t Release() override { return ++calls, 1; }
  int calls = 0;
};

// The interface the component exists for.
QvID MainInterface(ComponentKind kind) {
  switch (kind) {
    case ComponentKind::kDecoder: return UNICODE_DECODER_IID;
    case ComponentKind::kEncoder: return UNICODE_ENCODER_IID;
    case ComponentKind::kService: break;
  }
  return QV_ISUPPORTS_IID;
}

void* const kPoison = reinterpret_cast<void*>(uintptr_t{0x5a5a5a5a});

TEST(ComponentConstructors, RefuseAnOuterObject) {
  for (const ComponentDecl& d : kelvo::kDeclaredComponents) {
    if (!d.built()) continue;
    SCOPED_TRACE(d.description);
    Outer outer;
    void* result = kPoison;
    EXPECT_EQ(d.constructor(&outer, QV_ISUPPORTS_IID, &result), STATUS_NO_AGGREGATION);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(outer.calls, 0);
  }
}

TEST(ComponentConstructors, AnswerTheirInterfacesAndNoOthers) {
  for (const ComponentDecl& d : kelvo::kDeclaredComponents) {
    if (!d.built()) continue;
    SCOPED_TRACE(d.description);
    void* result = kPoison;
    // The object built for a missing interface is destroyed again (the
    // sanitizer run reports it if not).
    EXPECT_EQ(d.constructor(nullptr, kNoSuchInterface, &result), STATUS_NO_INTERFACE);
    EXPECT_EQ(result, nullptr);

    for (const QvID& iid : {QV_ISUPPORTS_IID, MainInterface(d.kind)}) {
      result = kPoison;
      ASSERT_EQ(d.constructor(nullptr, iid, &result), STATUS_OK);
      ASSERT_NE(result, nullptr);
      ASSERT_NE(result, kPoison);
      auto* object = static_cast<qvISupports*>(result);
      // The caller holds the only reference.
      EXPECT_EQ(object->AddRef(), 2u);
      EXPECT_EQ(object->Release(), 1u);
      EXPECT_EQ(object->Release(), 0u);
    }
  }
}

TEST(ComponentManager, CreatesEveryBuiltComponentByClassAndContractID) {
  QvPtr<qvIComponentManager> cm;
  ASSERT_EQ(QV_GetComponentManager(cm.StartAssignment()), STATUS_OK);
  for (const ComponentDecl& d : kelvo::kDeclaredComponents) {
    if (!d.built()) continue;
    SCOPED_TRACE(d.description);
    QvID iid = MainInterface(d.kind);
    QvPtr<qvISupports> byCid, byContract;
    EXPECT_EQ(cm->CreateInstance(d.cid, nullptr, iid, byCid.StartAssignmentVoid()), STATUS_OK);
    EXPECT_EQ(cm->CreateInstanceByContractID(d.contractID, nullptr, iid, byContract.StartAssignmentVoid()),
              STATUS_OK);
    EXPECT_TRUE(byCid);
    EXPECT_TRUE(byContract);
    // Converters are fresh objects per request.
    if (d.kind != ComponentKind::kService) {
      EXPECT_NE(byCid.get(), byContract.get());
    }
    EXPECT_TRUE(cm->IsContractIDRegistered(d.contractID));
  }
}

TEST(ComponentManager, ComponentsNotBuiltAreNotRegistered) {
  QvPtr<qvIComponentManager> cm;
  ASSERT_EQ(QV_GetComponentManager(cm.StartAssignment()), STATUS_OK);
  for (const ComponentDecl& d : kelvo::kDeclaredComponents) {
    if (d.built()) continue;
    EXPECT_FALSE(cm->IsContractIDRegistered(d.contractID)) << d.contractID;
  }
}

// The -I and -E names of ISO-8859-6 and ISO-8859-8 are one converter each,
// registered twice: separate objects that convert alike.
TEST(ComponentConstructors, SharedNamesGiveTheSameConverter) {
  const std::string_view pairs[][2] = {{"ISO-8859-6-I", "ISO-8859-6-E"}, {"ISO-8859-8-I", "ISO-8859-8-E"}};
  for (ComponentKind kind : {ComponentKind::kDecoder, ComponentKind::kEncoder}) {
    for (const auto& pair : pairs) {
      const ComponentDecl* a = nullptr;
      const ComponentDecl* b = nullptr;
      for (const ComponentDecl& d : kelvo::kDeclaredComponents) {
        if (d.kind != kind) continue;
        if (d.charset == pair[0]) a = &d;
        if (d.charset == pair[1]) b = &d;
      }
      ASSERT_TRUE(a && b);
      EXPECT_FALSE(a->cid == b->cid);
      EXPECT_EQ(a->constructor, b->constructor) << pair[0] << " and " << pair[1];
      if (!a->built()) continue;
      if (kind == ComponentKind::kEncoder) continue;
      QvPtr<UnicodeDecoder> x, y;
      ASSERT_EQ(a->constructor(nullptr, UnicodeDecoder::IID, x.StartAssignmentVoid()), STATUS_OK);
      ASSERT_EQ(b->constructor(nullptr, UnicodeDecoder::IID, y.StartAssignmentVoid()), STATUS_OK);
      EXPECT_NE(x.get(), y.get());
      char bytes[256];
      for (int i = 0; i < 256; ++i) bytes[i] = static_cast<char>(i);
      Unichar outX[256], outY[256];
      int32_t srcX = 256, srcY = 256, dstX = 256, dstY = 256;
      EXPECT_EQ(x->Convert(bytes, &srcX, outX, &dstX), y->Convert(bytes, &srcY, outY, &dstY));
      ASSERT_EQ(dstX, dstY);
      EXPECT_EQ(std::u16string_view(outX, dstX), std::u16string_view(outY, dstY));
    }
  }
}

}  // namespace
}  // namespace kelvo_module_test
