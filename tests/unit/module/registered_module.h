// The kelvo module object that the test main registered, for tests that
// take it out of the framework and put it back.
#pragma once
#include "host/qv_module.h"

namespace kelvo_test {
qvIModule* RegisteredModule();
// The location the test main registered it under.
inline constexpr char kRegisteredLocation[] = "kelvo_tests";
}  // namespace kelvo_test
