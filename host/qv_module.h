// What a component module gives its host: a module record with a component
// table, from which the framework builds a module object, and the component
// manager through which every object is created.
#pragma once
#include <cstdint>

#include "host/qv_ptr.h"
#include "host/qv_supports.h"

// Every contract ID is this prefix followed by a path ("/categorymanager;1").
#define QV_CONTRACT_PREFIX "@corvo.org"

class qvIComponentManager;
struct qvModuleComponentInfo;

using qvConstructorProc = Result (*)(qvISupports* outer, const QvID& iid, void** result);
using qvRegisterSelfProc = Result (*)(qvIComponentManager* compMgr, const char* location,
                                      const char* loaderStr, const char* componentType,
                                      const qvModuleComponentInfo* info);
using qvUnregisterSelfProc = Result (*)(qvIComponentManager* compMgr, const char* location,
                                        const qvModuleComponentInfo* info);
using qvModuleConstructorProc = Result (*)();
using qvModuleDestructorProc = void (*)();

// One entry of a module's component table.
struct qvModuleComponentInfo {
  const char* description;
  QvID cid;
  const char* contractID;
  qvConstructorProc constructor;
  qvRegisterSelfProc registerSelfProc;
  qvUnregisterSelfProc unregisterSelfProc;
  void (*factoryDestructor)();
  void* getInterfacesProc;
  void* getLanguageHelperProc;
  void** classInfoGlobal;
  uint32_t flags;
};

// The static module record.
struct qvModuleInfo {
  uint32_t version;
  const char* moduleName;
  const qvModuleComponentInfo* components;
  uint32_t componentCount;
  qvModuleConstructorProc ctor;
  qvModuleDestructorProc dtor;
};

inline constexpr QvID QV_IFACTORY_IID = QvMakeID("{00000001-0000-0000-c000-000000000046}");
inline constexpr QvID QV_IMODULE_IID = QvMakeID("{7392d032-5371-11d3-994e-00805fd26fee}");
inline constexpr QvID QV_ICOMPONENTMANAGER_IID = QvMakeID("{a88e5a60-205a-4bb1-94e1-2628daf51eae}");

class qvIFactory : public qvISupports {
 public:
  static constexpr QvID IID = QV_IFACTORY_IID;
  virtual Result CreateInstance(qvISupports* outer, const QvID& iid, void** result) = 0;

 protected:
  ~qvIFactory() = default;
};

class qvIModule : public qvISupports {
 public:
  static constexpr QvID IID = QV_IMODULE_IID;
  // The factory of class `cid`, queried for `iid`.
  virtual Result GetClassObject(qvIComponentManager* compMgr, const QvID& cid, const QvID& iid,
                                void** result) = 0;
  // Registers every component's factory and runs the register procedures.
  virtual Result RegisterSelf(qvIComponentManager* compMgr, const char* location) = 0;
  // Runs the unregister procedures and removes the factories.
  virtual Result UnregisterSelf(qvIComponentManager* compMgr, const char* location) = 0;
  // The module record the module was built from.
  virtual const qvModuleInfo* GetModuleInfo() = 0;

 protected:
  ~qvIModule() = default;
};

class qvIComponentManager : public qvISupports {
 public:
  static constexpr QvID IID = QV_ICOMPONENTMANAGER_IID;
  // A new object of class `cid` (or of the class registered for `contractID`).
  virtual Result CreateInstance(const QvID& cid, qvISupports* outer, const QvID& iid, void** result) = 0;
  virtual Result CreateInstanceByContractID(const char* contractID, qvISupports* outer, const QvID& iid,
                                            void** result) = 0;
  // The one instance of the class for this process, created on first request.
  // Safe to call from several threads.
  virtual Result GetService(const QvID& cid, const QvID& iid, void** result) = 0;
  virtual Result GetServiceByContractID(const char* contractID, const QvID& iid, void** result) = 0;

  // Factory registration, used by modules while they register themselves.
  // A null contract ID registers the class by ID only.
  virtual Result RegisterFactory(const QvID& cid, const char* description, const char* contractID,
                                 qvIFactory* factory) = 0;
  virtual Result UnregisterFactory(const QvID& cid) = 0;
  virtual bool IsContractIDRegistered(const char* contractID) = 0;

  // Registers a module that is linked into the host ("by linking"), or loads
  // the shared library at `path`, calls its QVGetModule and registers it.
  virtual Result RegisterModule(qvIModule* module, const char* location) = 0;
  virtual Result UnregisterModule(qvIModule* module, const char* location) = 0;
  virtual Result LoadModule(const char* path, qvIModule** result) = 0;

 protected:
  ~qvIComponentManager() = default;
};

// The entry point a module library exports.
using qvGetModuleProc = Result (*)(qvIComponentManager* compMgr, const char* location, qvIModule** result);
#define QV_GET_MODULE_SYMBOL "QVGetModule"

extern "C" {
// Builds a module object over a static module record.
Result QV_NewGenericModule2(const qvModuleInfo* info, qvIModule** result);
// The process's component manager (starts the framework on first use).
Result QV_GetComponentManager(qvIComponentManager** result);
// Stops the framework: notifies "corvo-shutdown" observers, drops every
// service instance. A later QV_GetComponentManager starts afresh.
void QV_ShutdownFramework();
}

// Convenience forms used throughout the library.
template <class T>
QvPtr<T> QvGetService(const char* contractID, Result* status = nullptr) {
  QvPtr<T> out;
  QvPtr<qvIComponentManager> cm;
  Result r = QV_GetComponentManager(cm.StartAssignment());
  if (QV_SUCCEEDED(r)) r = cm->GetServiceByContractID(contractID, T::IID, out.StartAssignmentVoid());
  if (status) *status = r;
  return out;
}

template <class T>
QvPtr<T> QvCreateInstance(const QvID& cid, Result* status = nullptr) {
  QvPtr<T> out;
  QvPtr<qvIComponentManager> cm;
  Result r = QV_GetComponentManager(cm.StartAssignment());
  if (QV_SUCCEEDED(r)) r = cm->CreateInstance(cid, nullptr, T::IID, out.StartAssignmentVoid());
  if (status) *status = r;
  return out;
}

template <class T>
QvPtr<T> QvCreateInstance(const char* contractID, Result* status = nullptr) {
  QvPtr<T> out;
  QvPtr<qvIComponentManager> cm;
  Result r = QV_GetComponentManager(cm.StartAssignment());
  if (QV_SUCCEEDED(r)) r = cm->CreateInstanceByContractID(contractID, nullptr, T::IID, out.StartAssignmentVoid());
  if (status) *status = r;
  return out;
}
