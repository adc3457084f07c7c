// The component manager: the registry of factories by class ID and contract
// ID, the process's service instances, and the modules registered with it.
#pragma once
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "corvo/object.h"
#include "host/qv_module.h"

namespace corvo {

struct IdLess {
  bool operator()(const QvID& a, const QvID& b) const { return std::memcmp(&a, &b, sizeof(QvID)) < 0; }
};

class ComponentManager final : public Object<qvIComponentManager> {
 public:
  ComponentManager() = default;

  Result CreateInstance(const QvID& cid, qvISupports* outer, const QvID& iid, void** result) override;
  Result CreateInstanceByContractID(const char* contractID, qvISupports* outer, const QvID& iid,
                                    void** result) override;
  Result GetService(const QvID& cid, const QvID& iid, void** result) override;
  Result GetServiceByContractID(const char* contractID, const QvID& iid, void** result) override;
  Result RegisterFactory(const QvID& cid, const char* description, const char* contractID,
                         qvIFactory* factory) override;
  Result UnregisterFactory(const QvID& cid) override;
  bool IsContractIDRegistered(const char* contractID) override;
  Result RegisterModule(qvIModule* module, const char* location) override;
  Result UnregisterModule(qvIModule* module, const char* location) override;
  Result LoadModule(const char* path, qvIModule** result) override;

  // The instance of `cid` if the service was created already; never creates.
  QvPtr<qvISupports> ExistingService(const QvID& cid);
  // Refuses every later request and drops the service instances, the
  // factories and the modules, newest service first.
  void Shutdown();

 private:
  ~ComponentManager() override;

  struct Entry {
    std::string description;
    std::string contractID;
    QvPtr<qvIFactory> factory;
    QvPtr<qvISupports> service;
    bool creating = false;
    std::thread::id creator;
  };

  Result FactoryFor(const QvID& cid, QvPtr<qvIFactory>& factory);
  bool ContractToID(const char* contractID, QvID& cid);
  bool WaitWouldDeadlock(std::thread::id creator, std::thread::id self) const;

  std::mutex mutex_;
  std::condition_variable serviceReady_;
  bool shutDown_ = false;
  std::map<QvID, Entry, IdLess> entries_;
  std::map<std::string, QvID> contracts_;
  // Which service each waiting thread is waiting for, to refuse a wait that
  // would close a cycle of service constructors waiting on each other.
  std::map<std::thread::id, QvID> waitingFor_;
  std::vector<QvPtr<qvISupports>> servicesInOrder_;
  struct ModuleRecord {
    QvPtr<qvIModule> module;
    std::string location;
  };
  std::vector<ModuleRecord> modules_;
  // Libraries loaded by path, with the module each gave. Handles stay open
  // for the life of the process: objects made by a library may outlive
  // every reference the framework holds to its module.
  std::map<void*, QvPtr<qvIModule>> loaded_;
};

}  // namespace corvo
