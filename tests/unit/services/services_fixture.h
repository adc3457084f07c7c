// Fixtures of the service tests: a resource directory for the length of a
// scope, and the case-conversion service taken away and given back.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "host/qv_case_conversion.h"
#include "host/qv_module.h"
#include "host/qv_observer.h"
#include "host/qv_resource.h"

namespace kelvo_services_test {
using namespace kelvo;

inline constexpr char kFixtureData[] = KELVO_SOURCE_DIR "/tests/unit/services/data";

// Resource URLs resolve in `directory` until the scope ends, then in the
// build tree's data directory again (where the test main points them).
class ResourceDirectory {
 public:
  explicit ResourceDirectory(const std::string& directory) {
    EXPECT_EQ(QV_SetResourceDirectory(directory.c_str()), STATUS_OK) << directory;
  }
  ~ResourceDirectory() { QV_SetResourceDirectory(KELVO_BUILD_DATA_DIR); }
  ResourceDirectory(const ResourceDirectory&) = delete;
  ResourceDirectory& operator=(const ResourceDirectory&) = delete;
};

inline std::string FixtureDirectory(const char* name) { return std::string(kFixtureData) + "/" + name; }

// Tells every "corvo-shutdown" observer that the framework stops, without
// stopping it: what the module's observers do then is what is tested.
inline void AnnounceShutdown() {
  QvPtr<qvIObserverService> observers = QvGetService<qvIObserverService>(QV_OBSERVERSERVICE_CONTRACTID);
  ASSERT_TRUE(observers);
  observers->NotifyObservers(nullptr, QV_SHUTDOWN_TOPIC, nullptr);
}

// A factory whose objects are made by another class (or by nobody).
class StaticFactory final : public qvIFactory {
 public:
  explicit StaticFactory(const QvID* target) : target_(target) {}
  Result QueryInterface(const QvID& iid, void** result) override {
    if (!result) return STATUS_NULL_POINTER;
    if (iid == qvIFactory::IID || iid == QV_ISUPPORTS_IID) {
      *result = static_cast<qvIFactory*>(this);
      return STATUS_OK;
    }
    *result = nullptr;
    return STATUS_NO_INTERFACE;
  }
  uint32_t AddRef() override { return 2; }
  uint32_t Release() override { return 1; }
  Result CreateInstance(qvISupports* outer, const QvID& iid, void** result) override {
    if (result) *result = nullptr;
    if (!target_) return STATUS_FAILURE;
    QvPtr<qvIComponentManager> cm;
    Result r = QV_GetComponentManager(cm.StartAssignment());
    return QV_FAILED(r) ? r : cm->CreateInstance(*target_, outer, iid, result);
  }

 private:
  const QvID* target_;
};

// While it lives, the case-conversion contract names a class that cannot
// be made, and the module has dropped the service it held. Afterwards the
// contract names a class that makes the framework's own case service.
class CaseServiceWithdrawn {
 public:
  CaseServiceWithdrawn() {
    EXPECT_EQ(QV_GetComponentManager(cm_.StartAssignment()), STATUS_OK);
    cm_->UnregisterFactory(kUnavailableCid);
    EXPECT_EQ(cm_->RegisterFactory(kUnavailableCid, "no case service", QV_CASECONVERSION_CONTRACTID, &unavailable_),
              STATUS_OK);
    AnnounceShutdown();
  }
  ~CaseServiceWithdrawn() {
    cm_->UnregisterFactory(kUnavailableCid);
    cm_->UnregisterFactory(kRestoredCid);
    EXPECT_EQ(cm_->RegisterFactory(kRestoredCid, "case service", QV_CASECONVERSION_CONTRACTID, &restored_),
              STATUS_OK);
  }
  CaseServiceWithdrawn(const CaseServiceWithdrawn&) = delete;
  CaseServiceWithdrawn& operator=(const CaseServiceWithdrawn&) = delete;

 private:
  static constexpr QvID kUnavailableCid = QvMakeID("{0c0c0c0c-1111-4aaa-8bbb-000000000001}");
  static constexpr QvID kRestoredCid = QvMakeID("{0c0c0c0c-1111-4aaa-8bbb-000000000002}");
  static constexpr QvID kFrameworkCid = QV_CASECONVERSION_CID;
  inline static StaticFactory unavailable_{nullptr};
  inline static StaticFactory restored_{&kFrameworkCid};
  QvPtr<qvIComponentManager> cm_;
};

}  // namespace kelvo_services_test
