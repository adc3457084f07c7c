// Topic notifications: observers register for a topic with the observer
// service and are called when someone notifies it. The framework notifies
// "corvo-shutdown" at QV_ShutdownFramework, before it drops any service.
#pragma once
#include "host/qv_module.h"
#include "host/qv_supports.h"
#include "host/qv_unichar.h"

inline constexpr QvID QV_IOBSERVER_IID = QvMakeID("{db242e01-e4d9-11d2-9dde-000064657374}");
inline constexpr QvID QV_IOBSERVERSERVICE_IID = QvMakeID("{5d6b3a1e-8f2c-4e57-9a41-0c7e2b9d6f13}");
inline constexpr QvID QV_OBSERVERSERVICE_CID = QvMakeID("{a3c1e5f0-2b7d-4c89-8e16-54f0d9b2a7c4}");
#define QV_OBSERVERSERVICE_CONTRACTID QV_CONTRACT_PREFIX "/observer-service;1"
#define QV_SHUTDOWN_TOPIC "corvo-shutdown"

class qvIObserver : public qvISupports {
 public:
  static constexpr QvID IID = QV_IOBSERVER_IID;
  // `subject` and `data` may be null; `topic` is the notified topic.
  virtual Result Observe(qvISupports* subject, const char* topic, const Unichar* data) = 0;

 protected:
  ~qvIObserver() = default;
};

class qvIObserverService : public qvISupports {
 public:
  static constexpr QvID IID = QV_IOBSERVERSERVICE_IID;
  // The service keeps a counted reference to `observer` until it is removed
  // or the service goes. An observer added twice for one topic is called
  // twice. Weak references are not offered: `ownsWeak` true is refused with
  // STATUS_NOT_IMPLEMENTED.
  virtual Result AddObserver(qvIObserver* observer, const char* topic, bool ownsWeak) = 0;
  // Removes one registration; STATUS_FAILURE when there is none.
  virtual Result RemoveObserver(qvIObserver* observer, const char* topic) = 0;
  // Calls every observer of `topic`, in the order they were added, without
  // holding any lock: observers may add, remove or notify from inside.
  // Observers added during the notification are not called by it.
  virtual Result NotifyObservers(qvISupports* subject, const char* topic, const Unichar* data) = 0;

 protected:
  ~qvIObserverService() = default;
};
