// Start and stop of the framework: the process's component manager, built on
// first use with the built-in services registered, and its shutdown.
#include <mutex>

#include "corvo/builtin_services.h"
#include "corvo/component_manager.h"
#include "host/qv_export.h"
#include "host/qv_module.h"
#include "host/qv_observer.h"

namespace {

std::mutex gManagerMutex;
corvo::ComponentManager* gManager = nullptr;  // holds one reference
bool gShuttingDown = false;

Result StartFramework() {
  auto* manager = new (std::nothrow) corvo::ComponentManager();
  if (!manager) return STATUS_OUT_OF_MEMORY;
  manager->AddRef();
  QvPtr<qvIModule> builtins;
  Result r = QV_NewGenericModule2(&corvo::BuiltinModuleInfo(), builtins.StartAssignment());
  if (QV_SUCCEEDED(r)) r = manager->RegisterModule(builtins.get(), "corvo");
  if (QV_FAILED(r)) {
    manager->Shutdown();
    manager->Release();
    return r;
  }
  gManager = manager;
  return STATUS_OK;
}

}  // namespace

extern "C" QV_EXPORT Result QV_GetComponentManager(qvIComponentManager** result) {
  if (!result) return STATUS_NULL_POINTER;
  *result = nullptr;
  std::lock_guard lock(gManagerMutex);
  if (!gManager) {
    Result r = StartFramework();
    if (QV_FAILED(r)) return r;
  }
  gManager->AddRef();
  *result = gManager;
  return STATUS_OK;
}

extern "C" QV_EXPORT void QV_ShutdownFramework() {
  QvPtr<corvo::ComponentManager> manager;
  {
    std::lock_guard lock(gManagerMutex);
    if (!gManager || gShuttingDown) return;
    gShuttingDown = true;
    manager = QvPtr<corvo::ComponentManager>(gManager);
  }
  // Observers hear of the shutdown while the manager and every service are
  // still there (an observer may well ask for one). Only an observer service
  // that exists can have observers.
  QvPtr<qvISupports> existing = manager->ExistingService(QV_OBSERVERSERVICE_CID);
  if (QvPtr<qvIObserverService> observers = QvQuery<qvIObserverService>(existing.get()))
    observers->NotifyObservers(nullptr, QV_SHUTDOWN_TOPIC, nullptr);
  existing = nullptr;
  // Until the services are gone, the manager stays the process's manager:
  // a destructor that asks for a service is refused by it instead of
  // starting a new framework halfway through the shutdown.
  manager->Shutdown();
  {
    std::lock_guard lock(gManagerMutex);
    gManager = nullptr;  // its reference now belongs to `manager`
    gShuttingDown = false;
  }
  manager->Release();  // the reference gManager held
}
