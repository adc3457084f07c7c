// The entry point of the kelvo module. A host that links kelvo in calls it
// directly and registers the module with its component manager; a host that
// loads libkelvo.so finds it by name (QV_GET_MODULE_SYMBOL).
#pragma once
#include "host/qv_module.h"

extern "C" {
// The arguments other than `result` are ignored: the module is the same for
// every host and location.
Result QVGetModule(qvIComponentManager* compMgr, const char* location, qvIModule** result);
}
