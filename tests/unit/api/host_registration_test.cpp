// A host that registered the module itself (as kelvo_tests' main does, and
// as kelvo-conv does) keeps its registration and its data directory when
// it uses the C++ API: the API starts nothing of its own.
#include <gtest/gtest.h>

#include "api/runtime.h"
#include "host/qv_resource.h"
#include "kelvo/kelvo.hpp"

namespace {

TEST(ApiInARegisteringHost, UsesTheHostsRegistration) {
  const qvCString directory = QV_GetResourceDirectory();
  auto charset = kelvo::Charset::for_label("sjis");
  ASSERT_TRUE(charset.has_value()) << charset.error().message();
  EXPECT_EQ(charset->name(), "Shift_JIS");
  auto text = kelvo::decode_to_utf8(*charset, "\x82\xA0");
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->text, "\xE3\x81\x82");
  EXPECT_EQ(kelvo::api::StartCount(), 0);
  EXPECT_EQ(QV_GetResourceDirectory(), directory);
}

}  // namespace
