// The module record and the one symbol libkelvo.so exports.
#include "services/module.h"

#include "services/component_list.h"

namespace kelvo {

constinit const qvModuleInfo kKelvoModule = {
    0x00010000,
    "qvKelvoModule",
    kModuleComponents.data(),
    static_cast<uint32_t>(kModuleComponents.size()),
    nullptr,
    nullptr,
};

}  // namespace kelvo

extern "C" __attribute__((visibility("default"))) Result QVGetModule(qvIComponentManager*, const char*,
                                                                     qvIModule** result) {
  return QV_NewGenericModule2(&kelvo::kKelvoModule, result);
}
