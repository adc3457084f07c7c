// The module object the framework builds over a static module record: one
// factory per component wrapping the component's constructor, registration
// of those factories, and the record's register and unregister procedures.
#include <new>
#include <vector>

#include "corvo/object.h"
#include "host/qv_export.h"
#include "host/qv_module.h"

namespace corvo {
namespace {

// The loader and component-type texts the register procedures are given.
constexpr const char* kLoader = "corvo";
constexpr const char* kComponentType = "native";

class GenericFactory final : public Object<qvIFactory> {
 public:
  explicit GenericFactory(const qvModuleComponentInfo* info) : info_(info) {}
  Result CreateInstance(qvISupports* outer, const QvID& iid, void** result) override {
    if (!result) return STATUS_NULL_POINTER;
    *result = nullptr;
    return info_->constructor(outer, iid, result);
  }

 private:
  const qvModuleComponentInfo* info_;
};

class GenericModule final : public Object<qvIModule> {
 public:
  explicit GenericModule(const qvModuleInfo* info) : info_(info) {}

  Result GetClassObject(qvIComponentManager*, const QvID& cid, const QvID& iid, void** result) override {
    if (!result) return STATUS_NULL_POINTER;
    *result = nullptr;
    const qvModuleComponentInfo* c = Find(cid);
    if (!c) return STATUS_FACTORY_NOT_REGISTERED;
    return ConstructAndQuery<GenericFactory>(nullptr, iid, result, c);
  }

  Result RegisterSelf(qvIComponentManager* compMgr, const char* location) override {
    if (!compMgr) return STATUS_NULL_POINTER;
    // Factories first, all or none: a half-registered module would hand out
    // some of its components and not others.
    std::vector<const QvID*> done;
    for (const qvModuleComponentInfo& c : Components()) {
      if (!c.constructor) continue;
      QvPtr<qvIFactory> factory;
      Result r = ConstructAndQuery<GenericFactory>(nullptr, qvIFactory::IID, factory.StartAssignmentVoid(), &c);
      if (QV_SUCCEEDED(r)) r = compMgr->RegisterFactory(c.cid, c.description, c.contractID, factory.get());
      if (QV_FAILED(r)) {
        for (const QvID* cid : done) compMgr->UnregisterFactory(*cid);
        return r;
      }
      done.push_back(&c.cid);
    }
    // Every register procedure runs; the first failure is reported.
    Result result = STATUS_OK;
    for (const qvModuleComponentInfo& c : Components()) {
      if (!c.registerSelfProc) continue;
      Result r = c.registerSelfProc(compMgr, location, kLoader, kComponentType, &c);
      if (QV_FAILED(r) && QV_SUCCEEDED(result)) result = r;
    }
    return result;
  }

  Result UnregisterSelf(qvIComponentManager* compMgr, const char* location) override {
    if (!compMgr) return STATUS_NULL_POINTER;
    Result result = STATUS_OK;
    for (const qvModuleComponentInfo& c : Components()) {
      if (!c.unregisterSelfProc) continue;
      Result r = c.unregisterSelfProc(compMgr, location, &c);
      if (QV_FAILED(r) && QV_SUCCEEDED(result)) result = r;
    }
    for (const qvModuleComponentInfo& c : Components())
      if (c.constructor) compMgr->UnregisterFactory(c.cid);
    return result;
  }

  const qvModuleInfo* GetModuleInfo() override { return info_; }

 private:
  ~GenericModule() override {
    for (const qvModuleComponentInfo& c : Components())
      if (c.factoryDestructor) c.factoryDestructor();
    if (info_->dtor) info_->dtor();
  }

  struct Range {
    const qvModuleComponentInfo* b;
    const qvModuleComponentInfo* e;
    const qvModuleComponentInfo* begin() const { return b; }
    const qvModuleComponentInfo* end() const { return e; }
  };
  Range Components() const {
    if (!info_->components) return {nullptr, nullptr};
    return {info_->components, info_->components + info_->componentCount};
  }
  const qvModuleComponentInfo* Find(const QvID& cid) const {
    for (const qvModuleComponentInfo& c : Components())
      if (c.cid == cid && c.constructor) return &c;
    return nullptr;
  }

  const qvModuleInfo* info_;
};

}  // namespace
}  // namespace corvo

extern "C" QV_EXPORT Result QV_NewGenericModule2(const qvModuleInfo* info, qvIModule** result) {
  if (!result) return STATUS_NULL_POINTER;
  *result = nullptr;
  if (!info) return STATUS_NULL_POINTER;
  if (info->componentCount && !info->components) return STATUS_INVALID_ARG;
  // The module constructor runs once per module object; its destructor runs
  // when the last reference to the module goes.
  if (info->ctor) {
    Result r = info->ctor();
    if (QV_FAILED(r)) return r;
  }
  Result r = corvo::ConstructAndQuery<corvo::GenericModule>(nullptr, qvIModule::IID,
                                                            reinterpret_cast<void**>(result), info);
  // Once built, the module object runs the destructor itself.
  if (r == STATUS_OUT_OF_MEMORY && info->dtor) info->dtor();
  return r;
}
