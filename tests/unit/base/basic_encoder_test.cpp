// The two faces of an encoder: one object, one count, queries that lead from
// either face to the other.
#include <gtest/gtest.h>

#include "host/qv_ptr.h"
#include "tests/unit/support/toy_converters.h"

namespace kelvo::test {
namespace {

TEST(BasicEncoderTest, QueriesReachBothFacesAndShareOneCount) {
  int destroyed = 0;
  auto* toy = new BufferedToyEncoder(&destroyed);
  UnicodeEncoder* main = toy;
  CharRepresentable* second = toy;
  ASSERT_NE(static_cast<void*>(main), static_cast<void*>(second)) << "the faces are distinct pointers";

  QvPtr<UnicodeEncoder> enc(main);  // count 1

  QvPtr<CharRepresentable> rep = QvQuery<CharRepresentable>(enc.get());
  ASSERT_TRUE(rep);
  EXPECT_EQ(rep.get(), second);

  // Back through the second face: the main face, for both of its IDs.
  QvPtr<UnicodeEncoder> again = QvQuery<UnicodeEncoder>(rep.get());
  EXPECT_EQ(again.get(), main);
  QvPtr<qvISupports> base = QvQuery<qvISupports>(rep.get());
  EXPECT_EQ(base.get(), static_cast<qvISupports*>(main));
  QvPtr<CharRepresentable> rep2 = QvQuery<CharRepresentable>(rep.get());
  EXPECT_EQ(rep2.get(), second);

  // Counts are shared: AddRef on one face shows in Release on the other.
  EXPECT_EQ(rep->AddRef(), 6u);
  EXPECT_EQ(enc->Release(), 5u);

  rep2.Reset();
  base.Reset();
  again.Reset();
  rep.Reset();
  EXPECT_EQ(destroyed, 0);
  enc.Reset();
  EXPECT_EQ(destroyed, 1);
}

TEST(BasicEncoderTest, LastReleaseThroughSecondFaceDestroysOnce) {
  int destroyed = 0;
  auto* toy = new BufferedToyEncoder(&destroyed);
  CharRepresentable* second = toy;
  second->AddRef();
  EXPECT_EQ(second->Release(), 0u);
  EXPECT_EQ(destroyed, 1);
}

TEST(BasicEncoderTest, UnknownInterfaceAndNullResult) {
  QvPtr<BufferedToyEncoder> toy(new BufferedToyEncoder);
  constexpr QvID kOther = QvMakeID("{01234567-89ab-cdef-0123-456789abcdef}");
  for (qvISupports* face : {static_cast<qvISupports*>(static_cast<UnicodeEncoder*>(toy.get())),
                            static_cast<qvISupports*>(static_cast<CharRepresentable*>(toy.get()))}) {
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(face->QueryInterface(kOther, &out), STATUS_NO_INTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(face->QueryInterface(UnicodeDecoder::IID, &out), STATUS_NO_INTERFACE);
    EXPECT_EQ(face->QueryInterface(UnicodeEncoder::IID, nullptr), STATUS_NULL_POINTER);
  }
  // Failed queries added no reference.
  EXPECT_EQ(toy->AddRef(), 2u);
  EXPECT_EQ(toy->Release(), 1u);
}

}  // namespace
}  // namespace kelvo::test
