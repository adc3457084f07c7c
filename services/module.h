// The module record the framework builds the module from; QVGetModule
// (host/kelvo_module.h) hands it out.
#pragma once
#include "host/kelvo_module.h"
#include "host/qv_module.h"

namespace kelvo {
extern const qvModuleInfo kKelvoModule;
}  // namespace kelvo
