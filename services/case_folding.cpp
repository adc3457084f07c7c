#include "services/case_folding.h"

#include <cctype>
#include <mutex>

#include "host/qv_case_conversion.h"
#include "host/qv_module.h"
#include "host/qv_observer.h"
#include "host/qv_ptr.h"
#include "support/ref_counted.h"

namespace kelvo {
namespace {

// The module-wide reference and its guard. Any thread may fold case, and
// the shutdown observer may drop the reference while another thread reads
// it, so every access goes through the mutex; the reference itself is
// copied out and used without the lock.
std::mutex& CaseMutex() {
  static auto* m = new std::mutex();  // never destroyed: used until the process ends
  return *m;
}
QvPtr<qvICaseConversion>& HeldCaseService() {
  static auto* service = new QvPtr<qvICaseConversion>();
  return *service;
}

// Drops the case service when the framework shuts down, so that the
// module does not keep a service of a framework that is going away.
// The observer service holds its reference from whichever thread registers
// or notifies; the count is atomic for that reason.
class CaseServiceReleaser final : public RefCounted<RefCount::kAtomic, qvIObserver> {
 public:
  Result Observe(qvISupports*, const char* topic, const Unichar*) override {
    if (topic && std::string_view(topic) == QV_SHUTDOWN_TOPIC) {
      QvPtr<qvICaseConversion> gone;
      {
        std::lock_guard lock(CaseMutex());
        gone = std::move(HeldCaseService());
      }
      // Released outside the lock: the service's destructor is the host's.
    }
    return STATUS_OK;
  }

 private:
  ~CaseServiceReleaser() override = default;
};

void WatchShutdown() {
  QvPtr<qvIObserverService> observers = QvGetService<qvIObserverService>(QV_OBSERVERSERVICE_CONTRACTID);
  if (!observers) return;
  auto* releaser = new (std::nothrow) CaseServiceReleaser();
  if (!releaser) return;
  QvPtr<qvIObserver> hold(releaser);
  // Registration failures leave the service held until the process ends.
  observers->AddObserver(hold.get(), QV_SHUTDOWN_TOPIC, false);
}

QvPtr<qvICaseConversion> CaseService() {
  {
    std::lock_guard lock(CaseMutex());
    if (HeldCaseService()) return HeldCaseService();
  }
  // Obtained without the lock: the host may construct the service now.
  QvPtr<qvICaseConversion> service = QvGetService<qvICaseConversion>(QV_CASECONVERSION_CONTRACTID);
  if (!service) return nullptr;  // the next call tries again
  bool published = false;
  {
    std::lock_guard lock(CaseMutex());
    if (!HeldCaseService()) {
      HeldCaseService() = service;
      published = true;
    }
  }
  // Only the thread that stored the reference watches for the shutdown, so
  // one releaser is registered per reference held.
  if (published) WatchShutdown();
  return service;
}

// What each operation does when the host has no case service (CaseService()
// answers null), in one place. Keys are looked up as given, so a caller
// that lower-cases a name before a lookup finds only lower-case keys; whole
// runs compare as the host compares them by default (case counts); single
// units are lowered by the C library below 0x100 and kept above it.
namespace without_service {

void Lower(qvString&) {}

int32_t Compare(const Unichar* a, const Unichar* b, uint32_t length) {
  return qvDefaultStringComparator().Compare(a, b, length);
}

Unichar LowerChar(Unichar c) {
  return c < 0x100 ? static_cast<Unichar>(std::tolower(static_cast<unsigned char>(c))) : c;
}

}  // namespace without_service

}  // namespace

void LowerCaseInPlace(qvString& text) {
  if (text.empty()) return;
  QvPtr<qvICaseConversion> service = CaseService();
  if (!service) return without_service::Lower(text);
  service->ToLower(text.data(), text.data(), static_cast<uint32_t>(text.size()));
}

int32_t CompareIgnoringCase(const Unichar* a, const Unichar* b, uint32_t length) {
  if (QvPtr<qvICaseConversion> service = CaseService()) {
    int32_t result = 0;
    if (QV_SUCCEEDED(service->CaseInsensitiveCompare(a, b, length, &result))) return result;
  }
  return without_service::Compare(a, b, length);
}

int32_t CompareCharIgnoringCase(Unichar a, Unichar b) {
  if (a == b) return 0;
  if (QvPtr<qvICaseConversion> service = CaseService()) {
    Unichar la = a, lb = b;
    service->ToLowerChar(a, &la);
    service->ToLowerChar(b, &lb);
    a = la;
    b = lb;
  } else {
    a = without_service::LowerChar(a);
    b = without_service::LowerChar(b);
  }
  if (a == b) return 0;
  return a < b ? -1 : 1;
}

bool HoldsCaseService() {
  std::lock_guard lock(CaseMutex());
  return static_cast<bool>(HeldCaseService());
}

}  // namespace kelvo
