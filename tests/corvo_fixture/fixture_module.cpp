// A module library with one component and a register procedure, loaded by
// corvo_tests through the component manager's LoadModule.
#include "corvo/object.h"
#include "host/qv_category_manager.h"
#include "host/qv_module.h"
#include "tests/corvo/test_widget.h"

namespace {

class FixtureWidget final : public corvo::Object<TestWidget> {
 public:
  int Value() override { return 42; }
};

Result Construct(qvISupports* outer, const QvID& iid, void** result) {
  return corvo::ConstructAndQuery<FixtureWidget>(outer, iid, result);
}

// Leaves a trace the test can see: which location it was registered from.
Result RegisterProc(qvIComponentManager* cm, const char* location, const char*, const char*,
                    const qvModuleComponentInfo*) {
  QvPtr<qvICategoryManager> categories;
  Result r = cm->GetServiceByContractID(QV_CATEGORYMANAGER_CONTRACTID, qvICategoryManager::IID,
                                        categories.StartAssignmentVoid());
  if (QV_FAILED(r)) return r;
  return categories->AddCategoryEntry("fixture", "registered", location ? location : "", false, true, nullptr);
}

const qvModuleComponentInfo kComponents[] = {
    {"fixture widget", QvMakeID("{f1f1f1f1-0000-4000-8000-000000000001}"), QV_CONTRACT_PREFIX "/test/fixture;1",
     Construct, RegisterProc, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};
const qvModuleInfo kModule = {0x00010000, "fixtureModule", kComponents, 1, nullptr, nullptr};

}  // namespace

extern "C" __attribute__((visibility("default"))) Result QVGetModule(qvIComponentManager*, const char*,
                                                                     qvIModule** result) {
  return QV_NewGenericModule2(&kModule, result);
}
