// The main of kelvo_tests: starts the framework, registers the kelvo module
// the way a host that links kelvo in does, runs the tests, and stops the
// framework again.
#include <gtest/gtest.h>

#include <cstdio>

#include "host/qv_module.h"
#include "host/qv_ptr.h"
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
  if (!RegisterKelvo()) return 1;
  int status = RUN_ALL_TESTS();
  registeredModule = nullptr;
  QV_ShutdownFramework();
  return status;
}
