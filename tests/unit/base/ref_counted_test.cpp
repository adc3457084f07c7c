// RefCounted itself: which face answers which ID, both kinds of count, the
// last release destroying exactly once, and the atomic count shared by
// threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "host/qv_ptr.h"
#include "support/ref_counted.h"

namespace kelvo {
namespace {

class FaceA : public qvISupports {
 public:
  static constexpr QvID IID = QvMakeID("{0a0a0a0a-0000-4000-8000-00000000000a}");
  virtual int A() = 0;
};
class FaceB : public qvISupports {
 public:
  static constexpr QvID IID = QvMakeID("{0b0b0b0b-0000-4000-8000-00000000000b}");
  virtual int B() = 0;
};
class FaceC : public qvISupports {
 public:
  static constexpr QvID IID = QvMakeID("{0c0c0c0c-0000-4000-8000-00000000000c}");
};
constexpr QvID kExtraIID = QvMakeID("{0e0e0e0e-0000-4000-8000-00000000000e}");

// Counts its destructions. Its destructor takes and drops a reference to
// itself, as an object that releases a member pointing back at it does.
template <RefCount Kind>
class TwoFaced final : public RefCounted<Kind, FaceA, FaceB> {
 public:
  explicit TwoFaced(std::atomic<int>* destroyed) : destroyed(destroyed) {}
  int A() override { return 1; }
  int B() override { return 2; }
  int32_t Count() const { return this->CurrentCount(); }

 private:
  ~TwoFaced() override {
    this->AddRef();
    this->Release();
    destroyed->fetch_add(1);
  }
  std::atomic<int>* destroyed;
};

// A face that is not a base: FaceFor extended with one more ID.
class WithExtraId final : public RefCounted<RefCount::kPlain, FaceA> {
 public:
  int A() override { return 1; }

 protected:
  void* FaceFor(const QvID& iid) override {
    if (iid == kExtraIID) return static_cast<FaceA*>(this);
    return RefCounted::FaceFor(iid);
  }
};

template <class T>
class RefCountedTest : public ::testing::Test {};
struct Plain {
  static constexpr RefCount kKind = RefCount::kPlain;
};
struct Atomic {
  static constexpr RefCount kKind = RefCount::kAtomic;
};
using Kinds = ::testing::Types<Plain, Atomic>;
TYPED_TEST_SUITE(RefCountedTest, Kinds);

TYPED_TEST(RefCountedTest, StartsAtZeroAndTheLastReleaseDestroysOnce) {
  std::atomic<int> destroyed{0};
  auto* obj = new TwoFaced<TypeParam::kKind>(&destroyed);
  EXPECT_EQ(obj->Count(), 0);
  FaceA* a = obj;
  FaceB* b = obj;
  EXPECT_EQ(a->AddRef(), 1u);
  EXPECT_EQ(b->AddRef(), 2u) << "both faces reach one count";
  EXPECT_EQ(a->Release(), 1u);
  EXPECT_EQ(destroyed.load(), 0);
  // The destructor's own AddRef and Release run on the count of 1 the last
  // release leaves, so they neither fail nor destroy a second time.
  EXPECT_EQ(b->Release(), 0u);
  EXPECT_EQ(destroyed.load(), 1);
}

TYPED_TEST(RefCountedTest, EachIdIsAnsweredByItsFace) {
  std::atomic<int> destroyed{0};
  auto* obj = new TwoFaced<TypeParam::kKind>(&destroyed);
  QvPtr<FaceA> hold(obj);
  void* const faceA = static_cast<FaceA*>(obj);
  void* const faceB = static_cast<FaceB*>(obj);
  ASSERT_NE(faceA, faceB);
  struct Case {
    const char* name;
    const QvID* iid;
    void* face;  // null: not answered
  };
  const Case cases[] = {
      {"first face", &FaceA::IID, faceA},
      {"base ID: the first face", &qvISupports::IID, faceA},
      {"second face", &FaceB::IID, faceB},
      {"not a face", &FaceC::IID, nullptr},
      {"unknown", &kExtraIID, nullptr},
  };
  for (qvISupports* through : {static_cast<qvISupports*>(static_cast<FaceA*>(obj)),
                               static_cast<qvISupports*>(static_cast<FaceB*>(obj))}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      void* out = reinterpret_cast<void*>(0x1);
      EXPECT_EQ(through->QueryInterface(*c.iid, &out), c.face ? STATUS_OK : STATUS_NO_INTERFACE);
      EXPECT_EQ(out, c.face);
      EXPECT_EQ(obj->Count(), c.face ? 2 : 1) << "a reference added for an answer only";
      if (c.face) through->Release();
    }
    EXPECT_EQ(through->QueryInterface(FaceA::IID, nullptr), STATUS_NULL_POINTER);
    EXPECT_EQ(obj->Count(), 1);
  }
  EXPECT_EQ(static_cast<FaceB*>(faceB)->B(), 2);
  hold.Reset();
  EXPECT_EQ(destroyed.load(), 1);
}

TEST(RefCounted, FaceForExtendedAnswersAnExtraId) {
  QvPtr<FaceA> obj(new WithExtraId());
  for (const QvID* iid : {&kExtraIID, &FaceA::IID, &qvISupports::IID}) {
    void* out = nullptr;
    ASSERT_EQ(obj->QueryInterface(*iid, &out), STATUS_OK);
    EXPECT_EQ(out, obj.get());
    obj->Release();
  }
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(obj->QueryInterface(FaceB::IID, &out), STATUS_NO_INTERFACE);
  EXPECT_EQ(out, nullptr);
}

// Threads that add and drop references while each holds one, then drop
// their last ones at once: every count change is kept, and exactly one
// release destroys the object.
TEST(RefCounted, AtomicCountUnderThreads) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 10000;
  for (int trial = 0; trial < 10; ++trial) {
    std::atomic<int> destroyed{0};
    auto* obj = new TwoFaced<RefCount::kAtomic>(&destroyed);
    for (int t = 0; t < kThreads; ++t) obj->AddRef();
    std::atomic<int> zeros{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        while (!go.load()) std::this_thread::yield();
        qvISupports* face = t % 2 ? static_cast<qvISupports*>(static_cast<FaceB*>(obj))
                                  : static_cast<qvISupports*>(static_cast<FaceA*>(obj));
        for (int i = 0; i < kRounds; ++i) {
          face->AddRef();
          face->Release();
        }
        if (face->Release() == 0) zeros.fetch_add(1);
      });
    }
    go.store(true);
    for (std::thread& th : threads) th.join();
    ASSERT_EQ(zeros.load(), 1) << "trial " << trial;
    ASSERT_EQ(destroyed.load(), 1) << "trial " << trial;
  }
}

}  // namespace
}  // namespace kelvo
