// The main of kelvo_tests: starts the framework, registers the kelvo module
// the way a host that links kelvo in does, runs the tests, and stops the
// framework again.
#include <gtest/gtest.h>

#include <cstdio>

#include "host/qv_module.h"
#include "host/qv_ptr.h"
#include "host/qv_resource.h"
#include "services/module.h"
#include "unit/module/registered_module.h"

namespace {
QvPtr<qvIModule> registeredModule;

bool RegisterKelvo() {
  QvPtr<qvIComponentManager> cm;
  const char* location = kelvo_test::kRegisteredLocation;
  Result r = QV_GetComponentManager(cm.StartAssignment());
  if (QV_SUCCEEDED(r)) r = QVGetModule(cm.get(), location, registeredModule.StartAssignment());
  if (QV_SUCCEEDED(r)) r = cm->RegisterModule(registeredModule.get(), location);
  if (QV_FAILED(r)) std::fprintf(stderr, "kelvo_tests: cannot register the kelvo module (0x%08X)\n", static_cast<unsigned>(r));
  return QV_SUCCEEDED(r);
}
}  // namespace

qvIModule* kelvo_test::RegisteredModule() { return registeredModule.get(); }

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Resource URLs resolve in the build tree's copy of data/, so the tests
  // read this tree's property files, never an installed set.
  if (QV_FAILED(QV_SetResourceDirectory(KELVO_BUILD_DATA_DIR))) {
    std::fprintf(stderr, "kelvo_tests: cannot use %s as the resource directory\n", KELVO_BUILD_DATA_DIR);
    return 1;
  }
  if (!RegisterKelvo()) return 1;
  int status = RUN_ALL_TESTS();
  registeredModule = nullptr;
  QV_ShutdownFramework();
  return status;
}
