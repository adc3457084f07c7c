/*
 * Registers factories by class ID, creates objects from them and keeps at most one shared service
 * per registered class. Contract IDs are resolved to class IDs first, then follow the same path.
 * One mutex guards all the tables, but factories, modules and destructors run without it because
 * they may call back in. A service is built by the first thread that asks, while others wait on a
 * condition variable and check again. Shutdown empties the tables, after which lookups and
 * registrations are refused.
 */
#include "corvo/component_manager.h"

#include <dlfcn.h>

#include <utility>

namespace corvo {

// Only destroys the members; the newest-first release of services is done by Shutdown.
ComponentManager::~ComponentManager() = default;

// The caller must hold mutex_. cid is left alone when the contract is unknown.
bool ComponentManager::ContractToID(const char* contractID, QvID& cid) {
  auto it = contracts_.find(contractID);
  if (it == contracts_.end()) return false;
  cid = it->second;
  return true;
}

// Hands out a reference of its own, so the factory survives being unregistered while the caller is
// still using it.
Result ComponentManager::FactoryFor(const QvID& cid, QvPtr<qvIFactory>& factory) {
  std::lock_guard lock(mutex_);
  if (shutDown_) return STATUS_NOT_AVAILABLE;
  auto it = entries_.find(cid);
  if (it == entries_.end()) return STATUS_FACTORY_NOT_REGISTERED;
  factory = it->second.factory;
  return STATUS_OK;
}

Result ComponentManager::CreateInstance(const QvID& cid, qvISupports* outer, const QvID& iid, void** result) {
  if (!result) return STATUS_NULL_POINTER;
  *result = nullptr;
  QvPtr<qvIFactory> factory;
  Result r = FactoryFor(cid, factory);
  if (QV_FAILED(r)) return r;
  // The factory runs without the lock: constructors may call back in.
  r = factory->CreateInstance(outer, iid, result);
  if (QV_FAILED(r) && *result) {
    // A constructor that fails must not hand anything out; be safe anyway.
    static_cast<qvISupports*>(*result)->Release();
    *result = nullptr;
  }
  return r;
}

Result ComponentManager::CreateInstanceByContractID(const char* contractID, qvISupports* outer, const QvID& iid,
                                                    void** result) {
  if (!result) return STATUS_NULL_POINTER;
  *result = nullptr;
  if (!contractID) return STATUS_NULL_POINTER;
  QvID cid;
  {
    // Held only for the lookup, since CreateInstance takes the lock again. If the class is
    // unregistered in between, that call reports it.
    std::lock_guard lock(mutex_);
    if (shutDown_) return STATUS_NOT_AVAILABLE;
    if (!ContractToID(contractID, cid)) return STATUS_FACTORY_NOT_REGISTERED;
  }
  return CreateInstance(cid, outer, iid, result);
}

// The caller must hold mutex_. Example: thread A builds X and asks for Y, which B is building
// while B waits for X. A calls this with creator B; B waits for X, X's creator is A, so the answer
// is true and A must not wait. A constructor asking for its own service matches on the first step.
// The bound on steps ends the walk even if the links form a loop that doesn't include self.
bool ComponentManager::WaitWouldDeadlock(std::thread::id creator, std::thread::id self) const {
  // Follow "creator waits for a service that another thread creates" links;
  // reaching ourselves means nobody in the chain could ever finish.
  for (size_t steps = 0; steps <= waitingFor_.size(); ++steps) {
    if (creator == self) return true;
    auto w = waitingFor_.find(creator);
    if (w == waitingFor_.end()) return false;
    auto e = entries_.find(w->second);
    if (e == entries_.end() || !e->second.creating) return false;
    creator = e->second.creator;
  }
  return false;
}

Result ComponentManager::GetService(const QvID& cid, const QvID& iid, void** result) {
  if (!result) return STATUS_NULL_POINTER;
  *result = nullptr;
  const std::thread::id self = std::this_thread::get_id();
  QvPtr<qvIFactory> factory;
  {
    std::unique_lock lock(mutex_);
    // Everything is looked up afresh on each round, because during a wait the entry may have been
    // removed, the manager shut down or the construction failed.
    for (;;) {
      if (shutDown_) return STATUS_NOT_AVAILABLE;
      auto it = entries_.find(cid);
      if (it == entries_.end()) return STATUS_FACTORY_NOT_REGISTERED;
      Entry& e = it->second;
      if (e.service) {
        // The local reference keeps the service alive once the lock is gone.
        QvPtr<qvISupports> service = e.service;
        lock.unlock();
        return service->QueryInterface(iid, result);
      }
      if (!e.creating) break;
      // A service whose construction asks for itself, directly or through
      // other threads' constructors, can never be built.
      if (WaitWouldDeadlock(e.creator, self)) return STATUS_NOT_AVAILABLE;
      // Makes this wait visible to WaitWouldDeadlock in other threads; it must be recorded before
      // the lock is given up and removed after waking.
      waitingFor_[self] = cid;
      serviceReady_.wait(lock);
      waitingFor_.erase(self);
    }
    Entry& e = entries_.find(cid)->second;
    // Set under the same lock that found no service and no creator, so just one thread goes on to
    // build it.
    e.creating = true;
    e.creator = self;
    factory = e.factory;
  }

  QvPtr<qvISupports> instance;
  Result r = factory->CreateInstance(nullptr, QV_ISUPPORTS_IID, instance.StartAssignmentVoid());
  if (QV_FAILED(r)) instance = nullptr;
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(cid);
    // The class may have been unregistered, or the manager shut down, during construction. The
    // instance then still goes to this caller but isn't kept as the service.
    if (it != entries_.end() && it->second.creating && it->second.creator == self) {
      // Cleared on failure too, so that a waiting thread can take over and try the construction
      // itself.
      it->second.creating = false;
      if (instance && !shutDown_) {
        it->second.service = instance;
        servicesInOrder_.push_back(instance);
      }
    }
  }
  // All waiters share one condition variable, whichever service they wait for, so all must be
  // woken to find the right ones.
  serviceReady_.notify_all();
  if (QV_FAILED(r)) return r;
  if (!instance) return STATUS_FAILURE;
  return instance->QueryInterface(iid, result);
}

Result ComponentManager::GetServiceByContractID(const char* contractID, const QvID& iid, void** result) {
  if (!result) return STATUS_NULL_POINTER;
  *result = nullptr;
  if (!contractID) return STATUS_NULL_POINTER;
  QvID cid;
  {
    std::lock_guard lock(mutex_);
    if (shutDown_) return STATUS_NOT_AVAILABLE;
    if (!ContractToID(contractID, cid)) return STATUS_FACTORY_NOT_REGISTERED;
  }
  return GetService(cid, iid, result);
}

// Never builds anything: null means the class is unknown or its service doesn't exist yet.
QvPtr<qvISupports> ComponentManager::ExistingService(const QvID& cid) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(cid);
  if (it == entries_.end()) return nullptr;
  return it->second.service;
}

Result ComponentManager::RegisterFactory(const QvID& cid, const char* description, const char* contractID,
                                         qvIFactory* factory) {
  if (!factory) return STATUS_NULL_POINTER;
  std::lock_guard lock(mutex_);
  if (shutDown_) return STATUS_NOT_AVAILABLE;
  // A class ID can't be registered twice; the old factory has to be unregistered first.
  if (entries_.count(cid)) return STATUS_FAILURE;
  Entry& e = entries_[cid];
  e.description = description ? description : "";
  e.contractID = contractID ? contractID : "";
  e.factory = QvPtr<qvIFactory>(factory);
  // A contract ID names the class registered for it last.
  if (contractID) contracts_[contractID] = cid;
  return STATUS_OK;
}

Result ComponentManager::UnregisterFactory(const QvID& cid) {
  QvPtr<qvIFactory> factory;
  QvPtr<qvISupports> service;
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(cid);
    if (it == entries_.end()) return STATUS_FACTORY_NOT_REGISTERED;
    factory = std::move(it->second.factory);
    service = std::move(it->second.service);
    entries_.erase(it);
    // Removes each contract ID that leads to this class. One that a later class has taken over
    // leads to that class and stays.
    for (auto c = contracts_.begin(); c != contracts_.end();) {
      if (c->second == cid)
        c = contracts_.erase(c);
      else
        ++c;
    }
    if (service) {
      for (auto s = servicesInOrder_.begin(); s != servicesInOrder_.end(); ++s) {
        if (*s == service) {
          servicesInOrder_.erase(s);
          break;
        }
      }
    }
  }
  // Released outside the lock: destructors may call back in.
  return STATUS_OK;
}

bool ComponentManager::IsContractIDRegistered(const char* contractID) {
  if (!contractID) return false;
  std::lock_guard lock(mutex_);
  return contracts_.count(contractID) != 0;
}

Result ComponentManager::RegisterModule(qvIModule* module, const char* location) {
  if (!module) return STATUS_NULL_POINTER;
  {
    std::lock_guard lock(mutex_);
    if (shutDown_) return STATUS_NOT_AVAILABLE;
    for (const ModuleRecord& m : modules_)
      if (m.module.get() == module) return STATUS_FAILURE;
  }
  // Called without the lock, because the module registers its factories through this same manager.
  // It is recorded only once that has succeeded.
  Result r = module->RegisterSelf(this, location);
  if (QV_FAILED(r)) return r;
  std::lock_guard lock(mutex_);
  modules_.push_back({QvPtr<qvIModule>(module), location ? location : ""});
  return r;
}

Result ComponentManager::UnregisterModule(qvIModule* module, const char* location) {
  if (!module) return STATUS_NULL_POINTER;
  QvPtr<qvIModule> keep;
  {
    std::lock_guard lock(mutex_);
    for (auto m = modules_.begin(); m != modules_.end(); ++m) {
      if (m->module.get() == module) {
        // Keeps the module alive for the UnregisterSelf call after its record is gone.
        keep = std::move(m->module);
        modules_.erase(m);
        break;
      }
    }
  }
  if (!keep) return STATUS_FAILURE;
  return keep->UnregisterSelf(this, location);
}

Result ComponentManager::LoadModule(const char* path, qvIModule** result) {
  if (result) *result = nullptr;
  if (!path) return STATUS_NULL_POINTER;
  {
    std::lock_guard lock(mutex_);
    if (shutDown_) return STATUS_NOT_AVAILABLE;
  }
  // RTLD_NOW makes an unresolved symbol fail here instead of at some later call; RTLD_LOCAL keeps
  // the module's symbols from serving libraries loaded afterwards.
  void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!handle) return STATUS_FAILURE;
  {
    std::lock_guard lock(mutex_);
    // dlopen returns the same handle for a library that is already open and counts the extra
    // opening, so the handle can serve as the key and the dlclose below only undoes that count.
    auto it = loaded_.find(handle);
    if (it != loaded_.end()) {
      // Already loaded and registered here: hand out the same module.
      dlclose(handle);
      if (result) *result = QvPtr<qvIModule>(it->second).Forget();
      return STATUS_OK;
    }
  }
  auto getModule = reinterpret_cast<qvGetModuleProc>(dlsym(handle, QV_GET_MODULE_SYMBOL));
  if (!getModule) {
    dlclose(handle);
    return STATUS_FAILURE;
  }
  QvPtr<qvIModule> module;
  Result r = getModule(this, path, module.StartAssignment());
  if (QV_FAILED(r)) return r;
  if (!module) return STATUS_FAILURE;
  r = RegisterModule(module.get(), path);
  if (QV_FAILED(r)) return r;
  {
    std::lock_guard lock(mutex_);
    loaded_[handle] = module;
  }
  if (result) *result = module.Forget();
  return r;
}

void ComponentManager::Shutdown() {
  // These locals take over the tables' contents, so that the final releases happen after the lock
  // is dropped.
  std::vector<QvPtr<qvISupports>> services;
  std::map<QvID, Entry, IdLess> entries;
  std::vector<ModuleRecord> modules;
  std::map<void*, QvPtr<qvIModule>> loaded;
  {
    std::lock_guard lock(mutex_);
    shutDown_ = true;
    services.swap(servicesInOrder_);
    // Leaves the services list with the manager's last reference to each service, so the pops
    // below decide the order of release. No destructor runs here, as that list still holds them.
    for (auto& [cid, e] : entries_) e.service = nullptr;
    entries.swap(entries_);
    contracts_.clear();
    modules.swap(modules_);
    loaded.swap(loaded_);
  }
  // Threads waiting in GetService wake, see shutDown_ and return STATUS_NOT_AVAILABLE.
  serviceReady_.notify_all();
  // Newest first, so a service outlives the services that were built on it.
  while (!services.empty()) services.pop_back();
}

}  // namespace corvo
