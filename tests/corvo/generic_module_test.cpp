/*
 * Tests the generic module built from a static component table: which factories it registers, when
 * its procedures run, and how its failures are reported. The constructors and procedures in the
 * table append to one shared call log, which the tests compare with an expected sequence. The last
 * tests load a real library by path, check what it registered, and carry its objects across a
 * framework restart.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvo/object.h"
#include "framework_fixture.h"
#include "host/qv_category_manager.h"
#include "host/qv_memory.h"

namespace {

// Shared by all tests in the process, so a test that checks the log must clear it first.
std::vector<std::string> gCalls;

class Gadget final : public corvo::Object<TestWidget> {
 public:
  int Value() override { return 5; }
};

Result GadgetCtor(qvISupports* outer, const QvID& iid, void** result) {
  return corvo::ConstructAndQuery<Gadget>(outer, iid, result);
}
// Logs the description and the location it was handed, for example "register gadget at
// /lib/gadgets.so", so the test sees that both arguments arrived intact.
Result RegisterA(qvIComponentManager*, const char* location, const char*, const char*,
                 const qvModuleComponentInfo* info) {
  gCalls.push_back(std::string("register ") + info->description + " at " + location);
  return STATUS_OK;
}
// Logs before it fails, so the order of calls can still be checked.
Result RegisterFails(qvIComponentManager*, const char*, const char*, const char*, const qvModuleComponentInfo*) {
  gCalls.push_back("register failing");
  return STATUS_FAILURE;
}
Result UnregisterA(qvIComponentManager*, const char* location, const qvModuleComponentInfo* info) {
  gCalls.push_back(std::string("unregister ") + info->description + " at " + location);
  return STATUS_OK;
}
Result ModuleCtor() {
  gCalls.push_back("module ctor");
  return STATUS_OK;
}
void ModuleDtor() { gCalls.push_back("module dtor"); }

constexpr QvID kGadgetCid = QvMakeID("{b0000000-0000-0000-0000-000000000001}");
constexpr QvID kPlainCid = QvMakeID("{b0000000-0000-0000-0000-000000000002}");
constexpr QvID kLaterCid = QvMakeID("{b0000000-0000-0000-0000-000000000003}");

// Only the "gadget" row has procedures, so "plain" leaves no trace in the call log although its
// factory is registered.
const qvModuleComponentInfo kComponents[] = {
    {"gadget", kGadgetCid, QV_CONTRACT_PREFIX "/test/gadget;1", GadgetCtor, RegisterA, UnregisterA, nullptr, nullptr,
     nullptr, nullptr, 0},
    {"plain", kPlainCid, nullptr, GadgetCtor, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    // No constructor yet: not registered, never constructed.
    {"later", kLaterCid, QV_CONTRACT_PREFIX "/test/later;1", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr, 0},
};
// The count of 3 includes the row without a constructor; skipping that row is the module's job.
const qvModuleInfo kModule = {0x00010000, "gadgets", kComponents, 3, ModuleCtor, ModuleDtor};

using GenericModuleTest = FrameworkTest;

TEST_F(GenericModuleTest, RegistersFactoriesThenRunsProcedures) {
  gCalls.clear();
  QvPtr<qvIModule> module;
  ASSERT_EQ(QV_NewGenericModule2(&kModule, module.StartAssignment()), STATUS_OK);
  // The module hands back the very table it was given, not a copy, so the table has to outlive the
  // module.
  EXPECT_EQ(module->GetModuleInfo(), &kModule);
  ASSERT_EQ(cm->RegisterModule(module.get(), "/lib/gadgets.so"), STATUS_OK);
  EXPECT_TRUE(cm->IsContractIDRegistered(QV_CONTRACT_PREFIX "/test/gadget;1"));
  EXPECT_FALSE(cm->IsContractIDRegistered(QV_CONTRACT_PREFIX "/test/later;1"));

  QvPtr<TestWidget> w;
  EXPECT_EQ(cm->CreateInstance(kPlainCid, nullptr, TestWidget::IID, w.StartAssignmentVoid()), STATUS_OK);
  EXPECT_EQ(cm->CreateInstance(kLaterCid, nullptr, TestWidget::IID, w.StartAssignmentVoid()),
            STATUS_FACTORY_NOT_REGISTERED);

  ASSERT_EQ(cm->UnregisterModule(module.get(), "/lib/gadgets.so"), STATUS_OK);
  EXPECT_FALSE(cm->IsContractIDRegistered(QV_CONTRACT_PREFIX "/test/gadget;1"));
  EXPECT_EQ(cm->CreateInstance(kGadgetCid, nullptr, TestWidget::IID, w.StartAssignmentVoid()),
            STATUS_FACTORY_NOT_REGISTERED);
  // Drops the last reference, which is what puts "module dtor" in the log. If the manager still
  // held the module after unregistering it, the comparison below would fail.
  module = nullptr;
  const std::vector<std::string> expected = {"module ctor", "register gadget at /lib/gadgets.so",
                                             "unregister gadget at /lib/gadgets.so", "module dtor"};
  EXPECT_EQ(gCalls, expected);
}

TEST_F(GenericModuleTest, GetClassObjectHandsOutAFactory) {
  QvPtr<qvIModule> module;
  ASSERT_EQ(QV_NewGenericModule2(&kModule, module.StartAssignment()), STATUS_OK);
  QvPtr<qvIFactory> factory;
  // The module was never registered with the manager; its factories can be fetched from it
  // directly.
  ASSERT_EQ(module->GetClassObject(cm.get(), kGadgetCid, qvIFactory::IID, factory.StartAssignmentVoid()), STATUS_OK);
  QvPtr<TestWidget> w;
  ASSERT_EQ(factory->CreateInstance(nullptr, TestWidget::IID, w.StartAssignmentVoid()), STATUS_OK);
  EXPECT_EQ(w->Value(), 5);
  // The factory passes the constructor's refusals through.
  QvPtr<TestWidget> other;
  EXPECT_EQ(factory->CreateInstance(w.get(), TestWidget::IID, other.StartAssignmentVoid()), STATUS_NO_AGGREGATION);
  EXPECT_EQ(factory->CreateInstance(nullptr, qvIFactory::IID, other.StartAssignmentVoid()), STATUS_NO_INTERFACE);
  EXPECT_FALSE(other);
  // A row without a constructor is treated like an unknown class here too.
  EXPECT_EQ(module->GetClassObject(cm.get(), kLaterCid, qvIFactory::IID, factory.StartAssignmentVoid()),
            STATUS_FACTORY_NOT_REGISTERED);
  EXPECT_EQ(QV_NewGenericModule2(nullptr, module.StartAssignment()), STATUS_NULL_POINTER);
  EXPECT_EQ(QV_NewGenericModule2(&kModule, nullptr), STATUS_NULL_POINTER);
}

TEST_F(GenericModuleTest, AFailingRegisterProcedureIsReportedAfterTheOthersRan) {
  // Static, because the factories are still registered when the test returns and are dropped only
  // when the fixture stops the framework.
  static const qvModuleComponentInfo components[] = {
      {"first", kGadgetCid, nullptr, GadgetCtor, RegisterFails, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
      {"second", kPlainCid, nullptr, GadgetCtor, RegisterA, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
  };
  static const qvModuleInfo info = {0x00010000, "failing", components, 2, nullptr, nullptr};
  gCalls.clear();
  QvPtr<qvIModule> module;
  ASSERT_EQ(QV_NewGenericModule2(&info, module.StartAssignment()), STATUS_OK);
  // Called directly on the module to see its own status. The failure of the first row must not
  // keep the second row's procedure from running, yet it is still what the caller gets.
  EXPECT_EQ(module->RegisterSelf(cm.get(), "here"), STATUS_FAILURE);
  const std::vector<std::string> expected = {"register failing", "register second at here"};
  EXPECT_EQ(gCalls, expected);
  // The factories are in place all the same.
  QvPtr<TestWidget> w;
  // A failed procedure does not undo the registration, so the very class whose procedure failed
  // can still be constructed.
  EXPECT_EQ(cm->CreateInstance(kGadgetCid, nullptr, TestWidget::IID, w.StartAssignmentVoid()), STATUS_OK);
}

TEST_F(GenericModuleTest, LoadModuleByPath) {
  QvPtr<qvIModule> module;
  ASSERT_EQ(cm->LoadModule(CORVO_FIXTURE_MODULE, module.StartAssignment()), STATUS_OK);
  ASSERT_TRUE(module);
  EXPECT_STREQ(module->GetModuleInfo()->moduleName, "fixtureModule");
  QvPtr<TestWidget> w;
  ASSERT_EQ(cm->CreateInstanceByContractID(QV_CONTRACT_PREFIX "/test/fixture;1", nullptr, TestWidget::IID,
                                           w.StartAssignmentVoid()),
            STATUS_OK);
  EXPECT_EQ(w->Value(), 42);
  // Its register procedure ran with the path as location.
  QvPtr<qvICategoryManager> categories = QvGetService<qvICategoryManager>(QV_CATEGORYMANAGER_CONTRACTID);
  ASSERT_TRUE(categories);
  char* location = nullptr;
  ASSERT_EQ(categories->GetCategoryEntry("fixture", "registered", &location), STATUS_OK);
  EXPECT_STREQ(location, CORVO_FIXTURE_MODULE);
  // The entry comes back as an allocated string that belongs to the caller.
  qvMemory::Free(location);
  // Loading the same library again gives the same module.
  QvPtr<qvIModule> again;
  ASSERT_EQ(cm->LoadModule(CORVO_FIXTURE_MODULE, again.StartAssignment()), STATUS_OK);
  EXPECT_EQ(again.get(), module.get());

  // Objects of the library stay usable across a framework restart, and the
  // library registers again in the new framework.
  QV_ShutdownFramework();
  // Calls code inside the library after shutdown, so the library must not have been unloaded while
  // w exists.
  EXPECT_EQ(w->Value(), 42);
  ASSERT_EQ(QV_GetComponentManager(cm.StartAssignment()), STATUS_OK);
  // The new framework starts without registrations, so this load must register the classes again
  // even though the library is already in the process.
  ASSERT_EQ(cm->LoadModule(CORVO_FIXTURE_MODULE, again.StartAssignment()), STATUS_OK);
  EXPECT_TRUE(cm->IsContractIDRegistered(QV_CONTRACT_PREFIX "/test/fixture;1"));
}

TEST_F(GenericModuleTest, LoadModuleFailures) {
  QvPtr<qvIModule> module;
  EXPECT_EQ(cm->LoadModule("/nonexistent/libnothing.so", module.StartAssignment()), STATUS_FAILURE);
  // A failed load must leave the caller's pointer empty.
  EXPECT_FALSE(module);
  // A library without the entry point.
  EXPECT_EQ(cm->LoadModule("libm.so.6", module.StartAssignment()), STATUS_FAILURE);
  EXPECT_EQ(cm->LoadModule(nullptr, module.StartAssignment()), STATUS_NULL_POINTER);
}

}  // namespace
