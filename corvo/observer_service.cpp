/*
 * Keeps a list of observers by topic and calls those whose topic matches a notification. A mutex
 * guards the list, but observers are called and released outside it, so they may call back into
 * the service. Notification works on a copy of the matching references, in the order of
 * registration.
 */
#include <mutex>
#include <string>
#include <vector>

#include "corvo/builtin_services.h"
#include "corvo/object.h"
#include "host/qv_observer.h"

namespace corvo {
namespace {

class ObserverService final : public Object<qvIObserverService> {
 public:
  Result AddObserver(qvIObserver* observer, const char* topic, bool ownsWeak) override {
    if (!observer || !topic) return STATUS_NULL_POINTER;
    if (ownsWeak) return STATUS_NOT_IMPLEMENTED;
    try {
      std::lock_guard lock(mutex_);
      // Duplicates are not merged: an observer added twice for a topic is called twice and must be
      // removed twice.
      registrations_.push_back({QvPtr<qvIObserver>(observer), topic});
    } catch (const std::bad_alloc&) {
      return STATUS_OUT_OF_MEMORY;
    }
    return STATUS_OK;
  }

  Result RemoveObserver(qvIObserver* observer, const char* topic) override {
    if (!observer || !topic) return STATUS_NULL_POINTER;
    // Declared before the lock so that it is destroyed after the unlock. Dropping the last
    // reference may run the observer's destructor, which could call this service and deadlock.
    QvPtr<qvIObserver> gone;
    std::lock_guard lock(mutex_);
    for (auto r = registrations_.begin(); r != registrations_.end(); ++r) {
      if (r->observer.get() == observer && r->topic == topic) {
        gone = std::move(r->observer);
        registrations_.erase(r);
        return STATUS_OK;
      }
    }
    return STATUS_FAILURE;
  }

  Result NotifyObservers(qvISupports* subject, const char* topic, const Unichar* data) override {
    if (!topic) return STATUS_NULL_POINTER;
    // These references keep each target alive during the calls, even if another observer removes
    // it; a target removed midway is still called this time.
    std::vector<QvPtr<qvIObserver>> targets;
    {
      std::lock_guard lock(mutex_);
      for (const Registration& r : registrations_)
        if (r.topic == topic) targets.push_back(r.observer);
    }
    // Observer results are the observers' own business; every one is called.
    for (const QvPtr<qvIObserver>& o : targets) o->Observe(subject, topic, data);
    return STATUS_OK;
  }

 private:
  struct Registration {
    QvPtr<qvIObserver> observer;
    std::string topic;
  };
  std::mutex mutex_;
  std::vector<Registration> registrations_;
};

}  // namespace

Result CreateObserverService(qvISupports* outer, const QvID& iid, void** result) {
  return ConstructAndQuery<ObserverService>(outer, iid, result);
}

}  // namespace corvo
