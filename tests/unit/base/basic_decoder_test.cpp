// BasicDecoder's reference count and interface answer, and the constructor
// pattern every component shares.
#include <gtest/gtest.h>

#include <new>

#include "converters/base/basic_decoder.h"
#include "support/component_constructor.h"
#include "host/qv_ptr.h"

namespace kelvo {
namespace {

// An ID that no interface in these tests uses, for queries that must fail.
constexpr QvID kOtherIID = QvMakeID("{12345678-1234-1234-1234-123456789abc}");

// Counts its destructions; its destructor takes and drops a reference to
// itself, as an object that releases a member pointing back at it does.
class CountingDecoder : public BasicDecoder {
 public:
  explicit CountingDecoder(int* destroyed) : destroyed(destroyed) {}
  ~CountingDecoder() override {
    // The count goes up and back to zero while the object is already being destroyed. If that
    // second drop to zero started another destruction, the counter would end above 1.
    AddRef();
    Release();
    ++*destroyed;
  }
  Result Convert(const char*, int32_t* srcLength, Unichar*, int32_t* destLength) override {
    *srcLength = 0;
    *destLength = 0;
    return STATUS_OK;
  }
  Result GetMaxLength(const char*, int32_t srcLength, int32_t* destLength) override {
    // Passes on to the base class helper, which is what the maximum length test below really
    // exercises.
    return MaxLengthOnePerByte(srcLength, destLength);
  }
  Result Reset() override { return STATUS_OK; }
  int32_t Count() const { return CurrentCount(); }

 private:
  int* destroyed;
};

TEST(BasicDecoder, StartsAtZeroAndDestroysOnceAtLastRelease) {
  int destroyed = 0;
  auto* dec = new CountingDecoder(&destroyed);
  // A new object has no reference yet; whoever creates it must take the first one, and a Release
  // before that would have nothing to give back.
  EXPECT_EQ(dec->Count(), 0);
  EXPECT_EQ(dec->AddRef(), 1u);
  EXPECT_EQ(dec->AddRef(), 2u);
  EXPECT_EQ(dec->Release(), 1u);
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(dec->Release(), 0u);
  EXPECT_EQ(destroyed, 1);
}

TEST(BasicDecoder, QueryInterface) {
  int destroyed = 0;
  // The smart pointer takes the first reference, so the count is 1 before each query below.
  QvPtr<CountingDecoder> dec(new CountingDecoder(&destroyed));
  struct Case {
    const QvID* iid;
    Result res;
    bool found;
  };
  for (const Case& c : {Case{&UnicodeDecoder::IID, STATUS_OK, true},
                        Case{&qvISupports::IID, STATUS_OK, true},
                        Case{&UnicodeEncoder::IID, STATUS_NO_INTERFACE, false},
                        Case{&CharRepresentable::IID, STATUS_NO_INTERFACE, false},
                        Case{&kOtherIID, STATUS_NO_INTERFACE, false}}) {
    // Starts as a non-null value, so a null afterwards proves that the failing query wrote it.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(dec->QueryInterface(*c.iid, &out), c.res);
    if (c.found) {
      EXPECT_EQ(out, static_cast<UnicodeDecoder*>(dec.get()));
      EXPECT_EQ(dec->Count(), 2);
      // Gives back the reference that the successful query added, so the next case starts from a
      // count of 1 again.
      static_cast<UnicodeDecoder*>(out)->Release();
    } else {
      EXPECT_EQ(out, nullptr);
      EXPECT_EQ(dec->Count(), 1);
    }
  }
  EXPECT_EQ(dec->QueryInterface(UnicodeDecoder::IID, nullptr), STATUS_NULL_POINTER);
  EXPECT_EQ(dec->Count(), 1);
}

TEST(BasicDecoder, SharedMaxLengthIsTheSourceLength) {
  int destroyed = 0;
  QvPtr<CountingDecoder> dec(new CountingDecoder(&destroyed));
  for (int32_t n : {0, 1, 4096}) {
    int32_t out = -1;
    EXPECT_EQ(dec->GetMaxLength(nullptr, n, &out), STATUS_OK);
    EXPECT_EQ(out, n);
  }
}

// CreateComponent builds its object without arguments, so the counter can't be handed in and has
// to be a global. A test that reads it must set it to zero first.
int gDestroyed = 0;

class PlainDecoder : public CountingDecoder {
 public:
  PlainDecoder() : CountingDecoder(&gDestroyed) {}
};

class UnallocatableDecoder : public PlainDecoder {
 public:
  // Because this operator is noexcept, a null result makes the new expression yield null without
  // running the constructor. Declared in the class, it also hides the ordinary operator new, so
  // only a nothrow new compiles for this type.
  static void* operator new(std::size_t, const std::nothrow_t&) noexcept { return nullptr; }
  static void operator delete(void*) noexcept {}
};

TEST(ComponentConstructor, ResultsAndObjectLifetime) {
  struct Case {
    const char* name;
    bool outer;
    const QvID* iid;
    Result res;
    bool object;     // the result location holds an object
    int destroyed;   // objects freed by the call
  };
  // Stands in as the aggregating object. It lives on the stack, so its counts are constants and a
  // Release never frees it.
  struct Outer : qvISupports {
    Result QueryInterface(const QvID&, void**) override { return STATUS_NO_INTERFACE; }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
  } outerObject;
  // The destroyed column tells two failures apart: for a missing interface the object is built,
  // queried and freed, giving 1, while an outer object is refused with nothing freed, giving 0.
  for (const Case& c : {
           Case{"decoder face", false, &UnicodeDecoder::IID, STATUS_OK, true, 0},
           Case{"base face", false, &qvISupports::IID, STATUS_OK, true, 0},
           Case{"interface it lacks", false, &UnicodeEncoder::IID, STATUS_NO_INTERFACE, false, 1},
           Case{"outer object", true, &UnicodeDecoder::IID, STATUS_NO_AGGREGATION, false, 0},
       }) {
    SCOPED_TRACE(c.name);
    gDestroyed = 0;
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(CreateComponent<PlainDecoder>(c.outer ? &outerObject : nullptr, *c.iid, &out), c.res);
    EXPECT_EQ(gDestroyed, c.destroyed);
    if (c.object) {
      ASSERT_NE(out, nullptr);
      // The void pointer is cast back to the decoder face first, since that is the face a query
      // stores for either ID; only then is the step up to the base valid.
      auto* obj = static_cast<qvISupports*>(static_cast<UnicodeDecoder*>(out));
      EXPECT_EQ(obj->AddRef(), 2u);  // the caller holds the only reference
      // Undoes the AddRef above, so the next Release drops the caller's own reference: 2, then 1,
      // then 0.
      obj->Release();
      EXPECT_EQ(obj->Release(), 0u);
      EXPECT_EQ(gDestroyed, 1);
    } else {
      EXPECT_EQ(out, nullptr);
    }
  }
  EXPECT_EQ(CreateComponent<PlainDecoder>(nullptr, UnicodeDecoder::IID, nullptr),
            STATUS_NULL_POINTER);
}

TEST(ComponentConstructor, AllocationFailureIsReported) {
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(CreateComponent<UnallocatableDecoder>(nullptr, UnicodeDecoder::IID, &out),
            STATUS_OUT_OF_MEMORY);
  EXPECT_EQ(out, nullptr);
}

TEST(ComponentConstructor, FailingInitReleasesTheObjectWithoutQuerying) {
  gDestroyed = 0;
  void* out = reinterpret_cast<void*>(0x1);
  // Stays at -1 if the init function is not run at all.
  int seenCount = -1;
  Result res = CreateComponentWithInit<PlainDecoder>(
      [&](PlainDecoder& d) {
        seenCount = d.Count();
        return STATUS_FAILURE;
      },
      nullptr, UnicodeDecoder::IID, &out);
  EXPECT_EQ(res, STATUS_FAILURE);
  EXPECT_EQ(seenCount, 1);  // init runs on the referenced object
  EXPECT_EQ(out, nullptr);
  // One destruction: the reference held during init was given back after the failure, and nothing
  // else kept the object.
  EXPECT_EQ(gDestroyed, 1);
}

}  // namespace
}  // namespace kelvo
