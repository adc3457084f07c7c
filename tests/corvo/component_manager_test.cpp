/*
 * Drives the component manager through its public calls, using a test module whose constructors
 * succeed, fail, sleep, ask for other services or form cycles. The fixture registers that module
 * before each of its tests and, after shutdown, checks through a shared counter that no Widget is
 * left alive. A request goes from the manager to the constructor listed for the class, which
 * builds an object holding a number that tells the tests which constructor ran. The threaded tests
 * also share global counters and a latch, which each test must set up before it starts its
 * threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include "corvo/object.h"
#include "framework_fixture.h"
#include "host/qv_module.h"

namespace {

// Goes up in Widget's constructor and down in its destructor, so zero means that no Widget is
// alive. It is atomic because constructors run on several threads.
std::atomic<int> gLive{0};
// Only goes up during a test and carries over from one test to the next, so a test that reads it
// must reset it first.
std::atomic<int> gConstructed{0};

class Widget final : public corvo::Object<TestWidget> {
 public:
  explicit Widget(int v) : value_(v) {
    ++gLive;
    ++gConstructed;
  }
  int Value() override { return value_; }

 private:
  // Private, so a Widget cannot be a local variable or be deleted directly by a test; it goes away
  // when its references are released.
  ~Widget() override { --gLive; }
  int value_;
};

constexpr QvID kWidgetCid = QvMakeID("{a0000000-0000-0000-0000-000000000001}");
constexpr QvID kFailingCid = QvMakeID("{a0000000-0000-0000-0000-000000000002}");
constexpr QvID kSlowCid = QvMakeID("{a0000000-0000-0000-0000-000000000003}");
constexpr QvID kOuterCid = QvMakeID("{a0000000-0000-0000-0000-000000000004}");
constexpr QvID kInnerCid = QvMakeID("{a0000000-0000-0000-0000-000000000005}");
constexpr QvID kSelfCid = QvMakeID("{a0000000-0000-0000-0000-000000000006}");
constexpr QvID kCycleXCid = QvMakeID("{a0000000-0000-0000-0000-000000000007}");
constexpr QvID kCycleYCid = QvMakeID("{a0000000-0000-0000-0000-000000000008}");
constexpr QvID kClingyCid = QvMakeID("{a0000000-0000-0000-0000-000000000009}");
// Left out of kComponents on purpose: requests for it must end in STATUS_FACTORY_NOT_REGISTERED.
constexpr QvID kUnknownCid = QvMakeID("{a0000000-0000-0000-0000-0000000000ff}");
#define WIDGET_CONTRACT QV_CONTRACT_PREFIX "/test/widget;1"

// The trailing 7 goes on to Widget's constructor, so Value() tells this constructor's objects from
// those of SlowCtor (3) or SelfCtor (9).
Result WidgetCtor(qvISupports* outer, const QvID& iid, void** result) {
  return corvo::ConstructAndQuery<Widget>(outer, iid, result, 7);
}
// Clears the result before failing, since callers are promised a null result along with the error.
Result FailingCtor(qvISupports*, const QvID&, void** result) {
  *result = nullptr;
  return STATUS_OUT_OF_MEMORY;
}
Result SlowCtor(qvISupports* outer, const QvID& iid, void** result) {
  // Widens the window in which other threads ask for the same service.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return corvo::ConstructAndQuery<Widget>(outer, iid, result, 3);
}
// A service whose constructor asks for another service.
Result OuterCtor(qvISupports* outer, const QvID& iid, void** result) {
  QvPtr<qvIComponentManager> cm;
  QV_GetComponentManager(cm.StartAssignment());
  QvPtr<TestWidget> inner;
  // Runs while the outer service is still under construction, so the manager has to accept a
  // nested request from inside a constructor.
  Result r = cm->GetService(kInnerCid, TestWidget::IID, inner.StartAssignmentVoid());
  if (QV_FAILED(r)) return r;
  // The inner class is built by WidgetCtor with value 7, so the outer service reports 100 + 7 =
  // 107. That sum proves the nested request returned a working object.
  return corvo::ConstructAndQuery<Widget>(outer, iid, result, 100 + inner->Value());
}
// A service whose constructor asks for itself.
Result SelfCtor(qvISupports* outer, const QvID& iid, void** result) {
  QvPtr<qvIComponentManager> cm;
  QV_GetComponentManager(cm.StartAssignment());
  QvPtr<TestWidget> self;
  // The service asked for is the one this call is building, so waiting for it would never end. The
  // refusal is not fatal: the constructor carries on and still delivers its Widget.
  Result r = cm->GetService(kSelfCid, TestWidget::IID, self.StartAssignmentVoid());
  EXPECT_EQ(r, STATUS_NOT_AVAILABLE);
  return corvo::ConstructAndQuery<Widget>(outer, iid, result, 9);
}

// Two services whose constructors, started at once on two threads, each ask
// for the other: a cycle no waiting can resolve.
std::latch* gBothStarted = nullptr;
// Counts the nested requests that were turned down. It is atomic because either of the two threads
// may be the one refused.
std::atomic<int> gCycleRefusals{0};
// The other class is a template argument because a constructor entry is a plain function pointer
// with no room for extra data. Two instances with swapped arguments make the cycle.
template <const QvID& Other>
Result CycleCtor(qvISupports* outer, const QvID& iid, void** result) {
  // Holds each constructor until both are running. Without it one thread could finish its service
  // before the other began, and no cycle would form. gBothStarted must point to a live latch of
  // two whenever this runs.
  gBothStarted->arrive_and_wait();
  QvPtr<qvIComponentManager> cm;
  QV_GetComponentManager(cm.StartAssignment());
  QvPtr<TestWidget> other;
  Result r = cm->GetService(Other, TestWidget::IID, other.StartAssignmentVoid());
  // A refusal is counted but not passed on, so both constructors still succeed and both outer
  // requests can return STATUS_OK.
  if (r == STATUS_NOT_AVAILABLE) ++gCycleRefusals;
  return corvo::ConstructAndQuery<Widget>(outer, iid, result, 1);
}

// A service whose destructor asks the framework for a service.
Result gClingyAsked = STATUS_OK;
// A bare pointer that holds no reference; it is only for comparing addresses after the shutdown.
qvIComponentManager* gClingySaw = nullptr;
// Does not touch gLive, so the fixture's final count says nothing about it. Its destructor leaves
// its findings in the two globals above, because the object itself is gone when the test looks.
class Clingy final : public corvo::Object<TestWidget> {
 public:
  int Value() override { return 0; }

 private:
  ~Clingy() override {
    QvPtr<qvIComponentManager> cm;
    QV_GetComponentManager(cm.StartAssignment());
    gClingySaw = cm.get();
    QvPtr<TestWidget> w;
    // The outcome replaces the initial STATUS_OK. A test that then finds STATUS_NOT_AVAILABLE
    // knows both that the destructor ran and that the manager refused it.
    gClingyAsked = cm->GetService(kWidgetCid, TestWidget::IID, w.StartAssignmentVoid());
  }
};
Result ClingyCtor(qvISupports* outer, const QvID& iid, void** result) {
  return corvo::ConstructAndQuery<Clingy>(outer, iid, result);
}

// One row per class, tying a class ID and an optional contract to a constructor. The "inner" row
// reuses WidgetCtor under its own ID, so its service is separate from the "widget" one. Rows with
// a null contract can be reached by class ID only.
const qvModuleComponentInfo kComponents[] = {
    {"widget", kWidgetCid, WIDGET_CONTRACT, WidgetCtor, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"failing", kFailingCid, QV_CONTRACT_PREFIX "/test/failing;1", FailingCtor, nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr, 0},
    {"slow", kSlowCid, nullptr, SlowCtor, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"outer", kOuterCid, nullptr, OuterCtor, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"inner", kInnerCid, nullptr, WidgetCtor, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"self", kSelfCid, nullptr, SelfCtor, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"cycle x", kCycleXCid, nullptr, CycleCtor<kCycleYCid>, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"cycle y", kCycleYCid, nullptr, CycleCtor<kCycleXCid>, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"clingy", kClingyCid, nullptr, ClingyCtor, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};
// The 9 must match the number of rows in kComponents; change both together when a row is added.
const qvModuleInfo kModule = {0x00010000, "testModule", kComponents, 9, nullptr, nullptr};

// Adds the registered test module to the fresh framework and keeps a reference to it, so tests can
// unregister it or register it again.
class ComponentManagerTest : public FrameworkTest {
 protected:
  void SetUp() override {
    // The base must run first, because it fetches the manager that RegisterModule is called on.
    FrameworkTest::SetUp();
    ASSERT_EQ(QV_NewGenericModule2(&kModule, module.StartAssignment()), STATUS_OK);
    ASSERT_EQ(cm->RegisterModule(module.get(), "test"), STATUS_OK);
  }
  void TearDown() override {
    module = nullptr;
    // The count can be checked only after this call: the manager holds its services until
    // shutdown. The test's own pointers are already gone, since they were locals of the test body.
    FrameworkTest::TearDown();
    EXPECT_EQ(gLive.load(), 0) << "shutdown must drop every service instance";
  }
  QvPtr<qvIModule> module;
};

TEST_F(ComponentManagerTest, CreateInstanceGivesAFreshObjectEachTime) {
  QvPtr<TestWidget> a, b, c;
  ASSERT_EQ(cm->CreateInstance(kWidgetCid, nullptr, TestWidget::IID, a.StartAssignmentVoid()), STATUS_OK);
  ASSERT_EQ(cm->CreateInstance(kWidgetCid, nullptr, TestWidget::IID, b.StartAssignmentVoid()), STATUS_OK);
  ASSERT_EQ(cm->CreateInstanceByContractID(WIDGET_CONTRACT, nullptr, TestWidget::IID, c.StartAssignmentVoid()),
            STATUS_OK);
  EXPECT_NE(a.get(), b.get());
  EXPECT_NE(b.get(), c.get());
  EXPECT_EQ(a->Value(), 7);
  // With the three callers' references gone the count must be zero, which shows that the manager
  // keeps no hold on objects made by CreateInstance.
  a = b = c = nullptr;
  EXPECT_EQ(gLive.load(), 0);
}

TEST_F(ComponentManagerTest, ServiceIsOneInstancePerClass) {
  QvPtr<TestWidget> a, b;
  ASSERT_EQ(cm->GetService(kWidgetCid, TestWidget::IID, a.StartAssignmentVoid()), STATUS_OK);
  ASSERT_EQ(cm->GetServiceByContractID(WIDGET_CONTRACT, TestWidget::IID, b.StartAssignmentVoid()), STATUS_OK);
  EXPECT_EQ(a.get(), b.get());
  // A service instance is not what CreateInstance hands out.
  QvPtr<TestWidget> fresh;
  ASSERT_EQ(cm->CreateInstance(kWidgetCid, nullptr, TestWidget::IID, fresh.StartAssignmentVoid()), STATUS_OK);
  EXPECT_NE(fresh.get(), a.get());
  // The manager keeps the service alive without callers.
  TestWidget* raw = a.get();
  a = b = nullptr;
  ASSERT_EQ(cm->GetService(kWidgetCid, TestWidget::IID, a.StartAssignmentVoid()), STATUS_OK);
  EXPECT_EQ(a.get(), raw);
}

TEST_F(ComponentManagerTest, FailuresComeBackWithANullResult) {
  struct Case {
    const char* what;
    Result expected;
    // A plain function pointer is enough because none of the lambdas below captures anything; each
    // gets the manager and the result slot as arguments.
    Result (*call)(qvIComponentManager*, void**);
  };
  const Case cases[] = {
      {"unknown class", STATUS_FACTORY_NOT_REGISTERED,
       [](qvIComponentManager* m, void** r) { return m->CreateInstance(kUnknownCid, nullptr, TestWidget::IID, r); }},
      {"unknown contract", STATUS_FACTORY_NOT_REGISTERED,
       [](qvIComponentManager* m, void** r) {
         return m->CreateInstanceByContractID(QV_CONTRACT_PREFIX "/nothing;1", nullptr, TestWidget::IID, r);
       }},
      {"unknown service", STATUS_FACTORY_NOT_REGISTERED,
       [](qvIComponentManager* m, void** r) { return m->GetService(kUnknownCid, TestWidget::IID, r); }},
      {"unknown service contract", STATUS_FACTORY_NOT_REGISTERED,
       [](qvIComponentManager* m, void** r) {
         return m->GetServiceByContractID(QV_CONTRACT_PREFIX "/nothing;1", TestWidget::IID, r);
       }},
      {"constructor failure", STATUS_OUT_OF_MEMORY,
       [](qvIComponentManager* m, void** r) { return m->CreateInstance(kFailingCid, nullptr, TestWidget::IID, r); }},
      {"service constructor failure", STATUS_OUT_OF_MEMORY,
       [](qvIComponentManager* m, void** r) { return m->GetService(kFailingCid, TestWidget::IID, r); }},
      {"outer object", STATUS_NO_AGGREGATION,
       [](qvIComponentManager* m, void** r) {
         // Any non-null outer object will do here, so the manager itself is passed. Widget does
         // not support aggregation and the request must be refused.
         return m->CreateInstance(kWidgetCid, static_cast<qvISupports*>(m), TestWidget::IID, r);
       }},
      {"missing interface", STATUS_NO_INTERFACE,
       [](qvIComponentManager* m, void** r) { return m->CreateInstance(kWidgetCid, nullptr, qvIModule::IID, r); }},
      {"service missing interface", STATUS_NO_INTERFACE,
       [](qvIComponentManager* m, void** r) { return m->GetService(kWidgetCid, qvIModule::IID, r); }},
      {"null contract", STATUS_NULL_POINTER,
       [](qvIComponentManager* m, void** r) {
         return m->CreateInstanceByContractID(nullptr, nullptr, TestWidget::IID, r);
       }},
  };
  for (const Case& c : cases) {
    // Starts as a non-null marker that is never dereferenced. If a failing call left the result
    // alone, the null check below would catch it.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(c.call(cm.get(), &out), c.expected) << c.what;
    EXPECT_EQ(out, nullptr) << c.what;
  }
  // Only the service built for the request with a missing interface lives:
  // the class exists, just not that interface.
  EXPECT_EQ(gLive.load(), 1) << "a failed construction leaves nothing alive";
  // With nowhere to put the result, the call must report the null pointer instead of writing
  // through it.
  EXPECT_EQ(cm->CreateInstance(kWidgetCid, nullptr, TestWidget::IID, nullptr), STATUS_NULL_POINTER);
  // A failed service construction is retried on the next request.
  QvPtr<TestWidget> w;
  EXPECT_EQ(cm->GetService(kFailingCid, TestWidget::IID, w.StartAssignmentVoid()), STATUS_OUT_OF_MEMORY);
}

TEST_F(ComponentManagerTest, ConcurrentRequestsBuildOneService) {
  // Earlier tests in the same process may have built Widgets, and the check below wants the count
  // for this test alone.
  gConstructed = 0;
  constexpr int kThreads = 16;
  std::vector<TestWidget*> seen(kThreads);
  std::vector<std::thread> threads;
  // A starting gate: the threads spin until all 16 exist, so that their requests fall close
  // together, within the 20 ms that SlowCtor sleeps.
  std::atomic<bool> go{false};
  for (int i = 0; i < kThreads; ++i) {
    // The index is captured by value because the loop goes on changing it; the rest is shared by
    // reference and outlives the threads, which are joined below.
    threads.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      QvPtr<qvIComponentManager> m;
      QV_GetComponentManager(m.StartAssignment());
      QvPtr<TestWidget> w;
      EXPECT_EQ(m->GetService(kSlowCid, TestWidget::IID, w.StartAssignmentVoid()), STATUS_OK);
      // Each thread writes its own element, so no lock is needed. The pointer outlives w because
      // the manager still holds the service.
      seen[i] = w.get();
    });
  }
  go = true;
  for (auto& t : threads) t.join();
  EXPECT_EQ(gConstructed.load(), 1);
  for (TestWidget* w : seen) EXPECT_EQ(w, seen[0]);
}

TEST_F(ComponentManagerTest, ServiceConstructorMayAskForAnotherService) {
  // Several threads at once, each asking for the outer service while its
  // constructor asks for the inner one: none may deadlock.
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([] {
      QvPtr<qvIComponentManager> m;
      QV_GetComponentManager(m.StartAssignment());
      QvPtr<TestWidget> w;
      // A failed ASSERT here leaves only this thread's lambda, not the whole test; the join still
      // takes place.
      ASSERT_EQ(m->GetService(kOuterCid, TestWidget::IID, w.StartAssignmentVoid()), STATUS_OK);
      EXPECT_EQ(w->Value(), 107);
    });
  }
  for (auto& t : threads) t.join();
}

TEST_F(ComponentManagerTest, ServiceAskingForItselfIsRefusedNotDeadlocked) {
  QvPtr<TestWidget> w;
  // The outer request succeeds although the nested one inside SelfCtor is refused; that refusal is
  // checked in the constructor itself.
  ASSERT_EQ(cm->GetService(kSelfCid, TestWidget::IID, w.StartAssignmentVoid()), STATUS_OK);
  EXPECT_EQ(w->Value(), 9);
}

TEST_F(ComponentManagerTest, CycleAcrossThreadsIsBrokenNotDeadlocked) {
  // Two arrivals are expected, one from each cycle constructor, and each of them runs once in this
  // test. The latch is a local, so the global pointer to it is good only until the test returns.
  std::latch bothStarted(2);
  gBothStarted = &bothStarted;
  gCycleRefusals = 0;
  TestWidget* seen[2] = {};
  // Suppose X's nested request for Y comes first and waits. Y's request for X would then close the
  // loop and is refused, Y completes, and X gets its answer. Timing may swap the roles, but the
  // count of refusals stays at one.
  std::thread tx([&] {
    QvPtr<TestWidget> w;
    EXPECT_EQ(cm->GetService(kCycleXCid, TestWidget::IID, w.StartAssignmentVoid()), STATUS_OK);
    seen[0] = w.get();
  });
  std::thread ty([&] {
    QvPtr<TestWidget> w;
    EXPECT_EQ(cm->GetService(kCycleYCid, TestWidget::IID, w.StartAssignmentVoid()), STATUS_OK);
    seen[1] = w.get();
  });
  // Both joins must come before the results are read and before the latch goes out of scope.
  tx.join();
  ty.join();
  // Exactly one of the two inner requests closed the cycle and was refused;
  // the other waited for that constructor and got its service.
  EXPECT_EQ(gCycleRefusals.load(), 1);
  EXPECT_NE(seen[0], nullptr);
  EXPECT_NE(seen[1], nullptr);
  gBothStarted = nullptr;
}

TEST_F(ComponentManagerTest, UnregisteringTheModuleRemovesItsFactories) {
  EXPECT_TRUE(cm->IsContractIDRegistered(WIDGET_CONTRACT));
  QvPtr<TestWidget> service;
  ASSERT_EQ(cm->GetService(kWidgetCid, TestWidget::IID, service.StartAssignmentVoid()), STATUS_OK);
  ASSERT_EQ(cm->UnregisterModule(module.get(), "test"), STATUS_OK);
  EXPECT_FALSE(cm->IsContractIDRegistered(WIDGET_CONTRACT));
  QvPtr<TestWidget> w;
  EXPECT_EQ(cm->CreateInstance(kWidgetCid, nullptr, TestWidget::IID, w.StartAssignmentVoid()),
            STATUS_FACTORY_NOT_REGISTERED);
  // The service had already been built, yet the lookup fails: unregistering ends access to the
  // running service as well as to the factory.
  EXPECT_EQ(cm->GetService(kWidgetCid, TestWidget::IID, w.StartAssignmentVoid()), STATUS_FACTORY_NOT_REGISTERED);
  // A caller's reference to the old service stays good.
  EXPECT_EQ(service->Value(), 7);
  // And the module registers again.
  EXPECT_EQ(cm->RegisterModule(module.get(), "test"), STATUS_OK);
  EXPECT_TRUE(cm->IsContractIDRegistered(WIDGET_CONTRACT));
}

TEST_F(ComponentManagerTest, RegisteringAClassTwiceIsRefused) {
  // SetUp has already registered this module, and a different location text does not make it a new
  // registration.
  EXPECT_EQ(cm->RegisterModule(module.get(), "again"), STATUS_FAILURE);
  QvPtr<qvIModule> second;
  // A separate module object made from the same table, so it brings the same class IDs and
  // contracts as the one in place.
  ASSERT_EQ(QV_NewGenericModule2(&kModule, second.StartAssignment()), STATUS_OK);
  EXPECT_EQ(cm->RegisterModule(second.get(), "second"), STATUS_FAILURE);
  // The refused module left the first one's factories in place.
  EXPECT_TRUE(cm->IsContractIDRegistered(WIDGET_CONTRACT));
  QvPtr<TestWidget> w;
  EXPECT_EQ(cm->CreateInstance(kWidgetCid, nullptr, TestWidget::IID, w.StartAssignmentVoid()), STATUS_OK);
}

TEST_F(ComponentManagerTest, ShutdownStartsAfresh) {
  QvPtr<TestWidget> before;
  ASSERT_EQ(cm->GetService(kWidgetCid, TestWidget::IID, before.StartAssignmentVoid()), STATUS_OK);
  // This extra reference keeps the stopped manager alive, so it can still be called below after cm
  // moves on to the new one.
  QvPtr<qvIComponentManager> old = cm;
  QV_ShutdownFramework();
  // The old manager refuses work; the caller's references stay valid.
  QvPtr<TestWidget> w;
  EXPECT_EQ(old->GetService(kWidgetCid, TestWidget::IID, w.StartAssignmentVoid()), STATUS_NOT_AVAILABLE);
  EXPECT_EQ(old->CreateInstance(kWidgetCid, nullptr, TestWidget::IID, w.StartAssignmentVoid()), STATUS_NOT_AVAILABLE);
  EXPECT_EQ(before->Value(), 7);
  before = nullptr;
  // Shutdown dropped the manager's reference and the line above dropped the caller's, so the
  // Widget must be gone by now.
  EXPECT_EQ(gLive.load(), 0);
  // A new manager knows nothing of the old registrations.
  ASSERT_EQ(QV_GetComponentManager(cm.StartAssignment()), STATUS_OK);
  // The comparison means something because old is still held: a new manager cannot take the
  // address of a living one.
  EXPECT_NE(cm.get(), old.get());
  EXPECT_FALSE(cm->IsContractIDRegistered(WIDGET_CONTRACT));
  // The module object was not tied to the old framework; the fixture's reference kept it, and it
  // can serve the new manager.
  EXPECT_EQ(cm->RegisterModule(module.get(), "test"), STATUS_OK);
  EXPECT_EQ(cm->GetService(kWidgetCid, TestWidget::IID, w.StartAssignmentVoid()), STATUS_OK);
}

TEST_F(ComponentManagerTest, ServiceDestroyedAtShutdownCannotRestartTheFramework) {
  {
    // The inner scope ends the caller's reference, leaving the manager's as the last one. The
    // destructor therefore runs during shutdown and not at the end of the test.
    QvPtr<TestWidget> c;
    ASSERT_EQ(cm->GetService(kClingyCid, TestWidget::IID, c.StartAssignmentVoid()), STATUS_OK);
  }
  // Used for its address only. The fixture's reference is dropped next, so the pointer must not be
  // dereferenced afterwards.
  qvIComponentManager* old = cm.get();
  cm = nullptr;
  QV_ShutdownFramework();
  // The destructor reached the manager being shut down, which refused it.
  EXPECT_EQ(gClingySaw, old);
  EXPECT_EQ(gClingyAsked, STATUS_NOT_AVAILABLE);
  ASSERT_EQ(QV_GetComponentManager(cm.StartAssignment()), STATUS_OK);
  EXPECT_FALSE(cm->IsContractIDRegistered(WIDGET_CONTRACT)) << "a fresh framework";
}

// Uses no fixture, so no test module is registered and the test starts and stops the framework by
// itself.
TEST(FrameworkStart, ManagerIsOneObjectUntilShutdown) {
  QvPtr<qvIComponentManager> a, b;
  ASSERT_EQ(QV_GetComponentManager(a.StartAssignment()), STATUS_OK);
  ASSERT_EQ(QV_GetComponentManager(b.StartAssignment()), STATUS_OK);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(QV_GetComponentManager(nullptr), STATUS_NULL_POINTER);
  // The manager answers its interface and the base one, nothing else.
  QvPtr<qvISupports> base = QvQuery<qvISupports>(a.get());
  EXPECT_TRUE(base);
  Result r;
  // The query also reports its status through the second argument, which tells a missing interface
  // from other failures.
  EXPECT_FALSE(QvQuery<qvIModule>(a.get(), &r));
  EXPECT_EQ(r, STATUS_NO_INTERFACE);
  QV_ShutdownFramework();
  QV_ShutdownFramework();  // twice is harmless
}

}  // namespace
