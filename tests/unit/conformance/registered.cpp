/*
 * Collects charset names by walking the module's component table, and turns a name back into a
 * converter by putting the same prefix in front of it. Listing and creating share the two prefix
 * constants, so a listed name can go straight to the matching Create function.
 */
#include "tests/unit/conformance/registered.h"

#include <cstring>

#include "host/qv_module.h"
#include "services/module.h"

namespace kelvo::conformance {
namespace {

std::vector<std::string> Registered(const char* prefix) {
  std::vector<std::string> names;
  QvPtr<qvIModule> module;
  // Failure gives an empty list, which callers cannot tell from a table without converters.
  if (QV_FAILED(QVGetModule(nullptr, nullptr, module.StartAssignment())) || !module) return names;
  const qvModuleInfo* info = module->GetModuleInfo();
  size_t n = std::strlen(prefix);
  for (uint32_t i = 0; info && i < info->componentCount; ++i) {
    const char* id = info->components[i].contractID;
    // id + n steps over the prefix and leaves the bare charset name.
    if (id && std::strncmp(id, prefix, n) == 0 && info->components[i].constructor) names.emplace_back(id + n);
  }
  return names;
}

}  // namespace

std::vector<std::string> RegisteredDecoders() { return Registered(kDecoderContractPrefix); }
std::vector<std::string> RegisteredEncoders() { return Registered(kEncoderContractPrefix); }

QvPtr<UnicodeDecoder> CreateDecoder(const std::string& charset) {
  return QvCreateInstance<UnicodeDecoder>((kDecoderContractPrefix + charset).c_str());
}

QvPtr<UnicodeEncoder> CreateEncoder(const std::string& charset) {
  return QvCreateInstance<UnicodeEncoder>((kEncoderContractPrefix + charset).c_str());
}

}  // namespace kelvo::conformance
