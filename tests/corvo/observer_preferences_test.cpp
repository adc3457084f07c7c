/*
 * Exercises the observer service and the preferences service inside the framework fixture.
 * Recorder objects append the topics they hear, and their own destruction, to the global gHeard,
 * so comparing one list checks both order and lifetime. For the shutdown test two more globals
 * keep the addresses of the manager and the preferences service, which the recorder compares with
 * what it can reach while the topic is being sent. gHeard outlives a test, so the observer tests
 * clear it first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvo/object.h"
#include "framework_fixture.h"
#include "host/qv_memory.h"
#include "host/qv_observer.h"
#include "host/qv_preferences.h"

namespace {

std::vector<std::string> gHeard;
// These two hold no reference and serve only for comparing addresses; they must not be
// dereferenced.
qvIComponentManager* gManagerBefore = nullptr;
qvIPreferences* gPrefsBefore = nullptr;

class Recorder final : public corvo::Object<qvIObserver> {
 public:
  explicit Recorder(std::string name) : name_(std::move(name)) {}
  Result Observe(qvISupports*, const char* topic, const Unichar*) override {
    gHeard.push_back(name_ + ":" + topic);
    // A shutdown observer still reaches the services.
    if (std::string(topic) == QV_SHUTDOWN_TOPIC) {
      QvPtr<qvIComponentManager> cm;
      QV_GetComponentManager(cm.StartAssignment());
      gHeard.push_back(cm.get() == gManagerBefore ? "same manager" : "another manager");
      QvPtr<qvIPreferences> prefs = QvGetService<qvIPreferences>(QV_PREFERENCES_CONTRACTID);
      gHeard.push_back(prefs.get() == gPrefsBefore ? "same prefs" : "other prefs");
    }
    return STATUS_OK;
  }

 private:
  // Runs when the last reference goes, so the place of this entry in gHeard tells when the
  // observer was let go.
  ~Recorder() override { gHeard.push_back(name_ + " released"); }
  std::string name_;
};

QvPtr<qvIObserver> NewRecorder(const char* name) {
  QvPtr<qvIObserver> o;
  corvo::ConstructAndQuery<Recorder>(nullptr, qvIObserver::IID, o.StartAssignmentVoid(), std::string(name));
  return o;
}

using ObserverServiceTest = FrameworkTest;

TEST_F(ObserverServiceTest, NotifiesTheTopicsObserversInOrder) {
  gHeard.clear();
  QvPtr<qvIObserverService> service = QvGetService<qvIObserverService>(QV_OBSERVERSERVICE_CONTRACTID);
  ASSERT_TRUE(service);
  QvPtr<qvIObserver> a = NewRecorder("a"), b = NewRecorder("b");
  ASSERT_EQ(service->AddObserver(a.get(), "t1", false), STATUS_OK);
  ASSERT_EQ(service->AddObserver(b.get(), "t1", false), STATUS_OK);
  ASSERT_EQ(service->AddObserver(b.get(), "t2", false), STATUS_OK);
  // Passing true as the last argument has to be refused with its own status, not quietly accepted.
  EXPECT_EQ(service->AddObserver(a.get(), "t3", true), STATUS_NOT_IMPLEMENTED);
  EXPECT_EQ(service->NotifyObservers(nullptr, "t1", nullptr), STATUS_OK);
  EXPECT_EQ(service->NotifyObservers(nullptr, "t2", u"data"), STATUS_OK);
  EXPECT_EQ(service->NotifyObservers(nullptr, "nobody", nullptr), STATUS_OK);
  // b is registered under two topics and hears each once; "nobody" has no observers, which is a
  // success that adds no entry.
  EXPECT_EQ(gHeard, (std::vector<std::string>{"a:t1", "b:t1", "b:t2"}));

  gHeard.clear();
  EXPECT_EQ(service->RemoveObserver(a.get(), "t1"), STATUS_OK);
  // The first call removed the only registration of a under "t1", so the second finds nothing.
  EXPECT_EQ(service->RemoveObserver(a.get(), "t1"), STATUS_FAILURE);
  service->NotifyObservers(nullptr, "t1", nullptr);
  EXPECT_EQ(gHeard, (std::vector<std::string>{"b:t1"}));
}

TEST_F(ObserverServiceTest, ShutdownIsAnnouncedBeforeServicesGo) {
  gHeard.clear();
  {
    // The inner scope drops the test's own references before shutdown. If one to the observer
    // survived, "s released" would be missing from the list.
    QvPtr<qvIObserverService> service = QvGetService<qvIObserverService>(QV_OBSERVERSERVICE_CONTRACTID);
    ASSERT_TRUE(service);
    QvPtr<qvIObserver> o = NewRecorder("s");
    ASSERT_EQ(service->AddObserver(o.get(), QV_SHUTDOWN_TOPIC, false), STATUS_OK);
    gPrefsBefore = QvGetService<qvIPreferences>(QV_PREFERENCES_CONTRACTID).get();
  }
  gManagerBefore = cm.get();
  cm = nullptr;
  QV_ShutdownFramework();
  // The observer heard the topic with the services still reachable, then the
  // service that held it was dropped and released it.
  EXPECT_EQ(gHeard, (std::vector<std::string>{"s:corvo-shutdown", "same manager", "same prefs", "s released"}));
}

using PreferencesTest = FrameworkTest;

TEST_F(PreferencesTest, StringValuesSetByTheHost) {
  QvPtr<qvIPreferences> prefs = QvGetService<qvIPreferences>(QV_PREFERENCES_CONTRACTID);
  ASSERT_TRUE(prefs);
  // The junk pointer makes the null check below meaningful: a failed get must clear the output.
  char* value = reinterpret_cast<char*>(1);
  EXPECT_EQ(prefs->GetCharPref("intl.jis0208.map", &value), STATUS_FAILURE);
  EXPECT_EQ(value, nullptr);
  bool has = true;
  EXPECT_EQ(prefs->PrefHasUserValue("intl.jis0208.map", &has), STATUS_OK);
  EXPECT_FALSE(has);

  ASSERT_EQ(prefs->SetCharPref("intl.jis0208.map", "CP932"), STATUS_OK);
  ASSERT_EQ(prefs->GetCharPref("intl.jis0208.map", &value), STATUS_OK);
  EXPECT_STREQ(value, "CP932");
  // A successful get hands over a string that the caller has to free.
  qvMemory::Free(value);
  ASSERT_EQ(prefs->SetCharPref("intl.jis0208.map", ""), STATUS_OK);
  ASSERT_EQ(prefs->GetCharPref("intl.jis0208.map", &value), STATUS_OK);
  EXPECT_STREQ(value, "") << "an empty value is still a value";
  qvMemory::Free(value);

  // Clearing removes the value instead of emptying it, so the get fails again as it did before the
  // first set.
  EXPECT_EQ(prefs->ClearUserPref("intl.jis0208.map"), STATUS_OK);
  EXPECT_EQ(prefs->GetCharPref("intl.jis0208.map", &value), STATUS_FAILURE);
  EXPECT_EQ(prefs->SetCharPref(nullptr, "x"), STATUS_NULL_POINTER);
  EXPECT_EQ(prefs->GetCharPref("x", nullptr), STATUS_NULL_POINTER);
}

}  // namespace
