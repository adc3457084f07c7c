// The constructor routines of the table-driven converters: each refuses an
// outer object, reports refused memory, frees what it built when the asked
// interface is missing, and otherwise hands out a working converter.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "converters/base/one_byte_decoder.h"
#include "converters/catalogue/constructor_routines.h"
#include "host/qv_ptr.h"
#include "tests/unit/support/alloc_failure.h"
#include "tests/unit/support/chunking_driver.h"
#include "tests/unit/support/helper_components.h"
#include "tests/unit/support/tables.h"

namespace kelvo::test {
namespace {

using Routine = std::function<Result(qvISupports*, const QvID&, void**)>;

// `create` hides the differing table arguments behind one signature: outer object, interface and
// result. `encoder` tells the tests which interface the routine should support, and so which one
// it should refuse.
struct RoutineCase {
  const char* name;
  Routine create;
  bool encoder;
};

std::vector<RoutineCase> Routines() {
  // Static, so the lambdas below can use `d` and `e` without capturing them, and the tables stay
  // valid for converters made after this function has returned.
  static const DoubleByteDecoderTables& d = DoubleByteDecoder();
  static const MultiEncoderTables& e = MultiEncoder();
  return {
      {"CreateOneByteDecoder",
       [](qvISupports* o, const QvID& i, void** r) {
         return CreateOneByteDecoder(&kOneByteShift, ToyLatinDecoding(), o, i, r);
       },
       false},
      {"CreateTableDecoder",
       [](qvISupports* o, const QvID& i, void** r) {
         return CreateTableDecoder(&kT61Table, DiacriticDecoding(), 1, o, i, r);
       },
       false},
      {"CreateMultiTableDecoder",
       [](qvISupports* o, const QvID& i, void** r) {
         return CreateMultiTableDecoder(2, d.ranges, d.shifts, d.maps, 1, o, i, r);
       },
       false},
      {"CreateTableEncoder",
       [](qvISupports* o, const QvID& i, void** r) {
         return CreateTableEncoder(&kOneByteShift, ToyLatinEncoding(), 1, o, i, r);
       },
       true},
      {"CreateMultiTableEncoder",
       [](qvISupports* o, const QvID& i, void** r) { return CreateMultiTableEncoder(3, e.shifts, e.maps, 8, o, i, r); },
       true},
      {"CreateNoAsciiTableEncoder",
       [](qvISupports* o, const QvID& i, void** r) {
         return CreateNoAsciiTableEncoder(&kTwoByteShift, WideAsciiEncoding(), 2, o, i, r);
       },
       true},
  };
}

class ConstructorRoutinesTest : public testing::Test {
 protected:
  // Runs before each test of the fixture, so the registration has to tolerate being asked for
  // repeatedly in one process.
  void SetUp() override { EnsureHelpersRegistered(); }
};

TEST_F(ConstructorRoutinesTest, OuterObjectIsRefused) {
  // A real object, paired below with the interface each routine does support, so the outer object
  // is the one reason left for a refusal.
  QvPtr<UnicodeDecoder> outer(new OneByteDecoder(&kOneByteShift, ToyLatinDecoding()));
  for (const RoutineCase& c : Routines()) {
    void* out = nullptr;
    EXPECT_EQ(c.create(outer.get(), c.encoder ? UnicodeEncoder::IID : UnicodeDecoder::IID, &out),
              STATUS_NO_AGGREGATION)
        << c.name;
    EXPECT_EQ(out, nullptr) << c.name;
  }
}

TEST_F(ConstructorRoutinesTest, MissingInterfaceFreesTheObject) {
  // Leak checking (the sanitizer build) shows an object that was not freed.
  for (const RoutineCase& c : Routines()) {
    // Two kinds of missing interface: the one for the opposite direction, and a helper interface
    // that none of these converters offers.
    for (const QvID& iid : {c.encoder ? UnicodeDecoder::IID : UnicodeEncoder::IID, DecodeHelper::IID}) {
      // Starts as a non-null value so that the check below proves the routine cleared the result
      // on failure, and did not just leave it alone.
      void* out = reinterpret_cast<void*>(0x1);
      EXPECT_EQ(c.create(nullptr, iid, &out), STATUS_NO_INTERFACE) << c.name;
      EXPECT_EQ(out, nullptr) << c.name;
    }
  }
}

TEST_F(ConstructorRoutinesTest, RefusedMemoryIsReported) {
  for (const RoutineCase& c : Routines()) {
    void* out = nullptr;
    // Made after Routines() has built its list, and destroyed at the end of each pass, so the
    // refusal covers little more than the create call.
    FailNothrowAllocations fail;
    EXPECT_EQ(c.create(nullptr, c.encoder ? UnicodeEncoder::IID : UnicodeDecoder::IID, &out), STATUS_OUT_OF_MEMORY)
        << c.name;
    EXPECT_EQ(out, nullptr) << c.name;
  }
}

TEST_F(ConstructorRoutinesTest, HandsOutAWorkingConverterWithOneReference) {
  for (const RoutineCase& c : Routines()) {
    if (c.encoder) {
      QvPtr<UnicodeEncoder> enc;
      // The smart pointer takes over the reference that the routine hands out, without adding its
      // own; the count check below relies on this.
      ASSERT_EQ(c.create(nullptr, UnicodeEncoder::IID, enc.StartAssignmentVoid()), STATUS_OK) << c.name;
      EncodeRun run = EncodeWhole(*enc, u"A");
      // Compares the last byte only, because the list includes an encoder with a two-byte shift
      // table, whose output for 'A' is longer than one byte.
      EXPECT_EQ(run.bytes.back(), 'A') << c.name;
      // AddRef returns the new count, so 2 means that exactly one reference was handed out. The
      // Release after it restores the count, leaving the final one to the smart pointer.
      EXPECT_EQ(enc->AddRef(), 2u) << c.name;
      EXPECT_EQ(enc->Release(), 1u);
      // The second face is reachable from the routine too.
      QvPtr<CharRepresentable> rep;
      ASSERT_EQ(c.create(nullptr, CharRepresentable::IID, rep.StartAssignmentVoid()), STATUS_OK) << c.name;
      // Goes back from the second interface to the first, so both must belong to the same object.
      EXPECT_TRUE(QvQuery<UnicodeEncoder>(rep.get())) << c.name;
    } else {
      QvPtr<UnicodeDecoder> dec;
      ASSERT_EQ(c.create(nullptr, UnicodeDecoder::IID, dec.StartAssignmentVoid()), STATUS_OK) << c.name;
      EXPECT_EQ(DecodeWhole(*dec, "A").text, u"A") << c.name;
      EXPECT_EQ(dec->AddRef(), 2u) << c.name;
      EXPECT_EQ(dec->Release(), 1u);
      QvPtr<qvISupports> base;
      // The base interface must be obtainable directly as well; `base` releases this second
      // decoder at the end of the block.
      EXPECT_EQ(c.create(nullptr, QV_ISUPPORTS_IID, base.StartAssignmentVoid()), STATUS_OK) << c.name;
    }
  }
}

}  // namespace
}  // namespace kelvo::test
