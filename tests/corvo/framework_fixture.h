// Every corvo test starts with a fresh framework and stops it afterwards, so
// no test sees another's registrations or services.
#pragma once
#include <gtest/gtest.h>

#include <atomic>

#include "host/qv_module.h"
#include "test_widget.h"

class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QV_ShutdownFramework();
    ASSERT_EQ(QV_GetComponentManager(cm.StartAssignment()), STATUS_OK);
  }
  void TearDown() override {
    cm = nullptr;
    QV_ShutdownFramework();
  }
  QvPtr<qvIComponentManager> cm;
};

