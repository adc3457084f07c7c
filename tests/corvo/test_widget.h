// The interface of the test components (linked in and loaded by path).
#pragma once
#include "host/qv_supports.h"

// A component with a test-only interface, counting live objects.
inline constexpr QvID TEST_WIDGET_IID = QvMakeID("{11111111-2222-3333-4444-555555555555}");

class TestWidget : public qvISupports {
 public:
  static constexpr QvID IID = TEST_WIDGET_IID;
  virtual int Value() = 0;

 protected:
  ~TestWidget() = default;
};
