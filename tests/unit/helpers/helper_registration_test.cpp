// The helpers as the table converters reach them: through the component
// manager, by class ID and by contract ID, each request a new instance.
#include <gtest/gtest.h>

#include "host/qv_module.h"
#include "host/qv_ptr.h"
#include "services/table_decode_helper.h"
#include "services/table_encode_helper.h"

namespace kelvo::test {
namespace {

TEST(HelperRegistration, CreatedByClassIdAndContractId) {
  Result r = STATUS_FAILURE;
  QvPtr<DecodeHelper> d1 = QvCreateInstance<DecodeHelper>(TABLE_DECODE_HELPER_CID, &r);
  EXPECT_EQ(r, STATUS_OK);
  QvPtr<DecodeHelper> d2 = QvCreateInstance<DecodeHelper>(KELVO_DECODE_HELPER_CONTRACTID, &r);
  EXPECT_EQ(r, STATUS_OK);
  ASSERT_TRUE(d1 && d2);
  EXPECT_NE(d1.get(), d2.get());  // each converter gets its own

  QvPtr<EncodeHelper> e1 = QvCreateInstance<EncodeHelper>(TABLE_ENCODE_HELPER_CID, &r);
  EXPECT_EQ(r, STATUS_OK);
  QvPtr<EncodeHelper> e2 = QvCreateInstance<EncodeHelper>(KELVO_ENCODE_HELPER_CONTRACTID, &r);
  EXPECT_EQ(r, STATUS_OK);
  ASSERT_TRUE(e1 && e2);
  EXPECT_NE(e1.get(), e2.get());

  // The wrong interface for the class: refused, nothing handed out.
  QvPtr<EncodeHelper> wrong = QvCreateInstance<EncodeHelper>(TABLE_DECODE_HELPER_CID, &r);
  EXPECT_EQ(r, STATUS_NO_INTERFACE);
  EXPECT_FALSE(wrong);
}

}  // namespace
}  // namespace kelvo::test
