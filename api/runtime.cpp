#include "api/runtime.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include "host/charset_converter_manager.h"
#include "host/kelvo_module.h"
#include "host/qv_array.h"
#include "host/qv_atom.h"
#include "host/qv_module.h"
#include "host/qv_resource.h"
#include "host/qv_strings.h"
#include "support/atom_names.h"

#ifndef KELVO_LIB_TO_DATA
#define KELVO_LIB_TO_DATA "../share/kelvo"
#endif

namespace kelvo::api {
namespace {

constexpr char kLocation[] = "kelvo-cpp";

struct Runtime {
  Result status = STATUS_OK;
  QvPtr<qvIComponentManager> cm;
  QvPtr<CharsetCatalog> catalog;
  std::vector<std::string> decoders, encoders;
  // The catalogue and the component manager are asked one thread at a time:
  // the alias lookups fill caches of their own on first use.
  std::mutex lock;
};

std::atomic<int> startCount{0};

// The folder of the file that holds this code: the installed library, or
// the executable the API objects are linked into.
std::string OwnFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&OwnFolder), &info) == 0 || !info.dli_fname) return {};
  std::error_code error;
  std::filesystem::path self = std::filesystem::canonical(info.dli_fname, error);
  if (error) return {};
  return self.parent_path().string();
}

Runtime& TheRuntime() {
  static Runtime* runtime = [] {
    auto* rt = new Runtime;  // lives until the process ends: converters may outlive any static
    Result r = QV_GetComponentManager(rt->cm.StartAssignment());
    if (QV_SUCCEEDED(r) && !rt->cm) r = STATUS_FAILURE;
    // A host that registered the module itself keeps its own settings.
    if (QV_SUCCEEDED(r) && QV_FAILED(GetConverterManager(rt->catalog))) {
      std::string directory = ChooseDataDirectory(OwnFolder());
      if (!directory.empty()) QV_SetResourceDirectory(directory.c_str());
      QvPtr<qvIModule> module;
      r = QVGetModule(rt->cm.get(), kLocation, module.StartAssignment());
      if (QV_SUCCEEDED(r)) r = rt->cm->RegisterModule(module.get(), kLocation);
      if (QV_SUCCEEDED(r)) r = GetConverterManager(rt->catalog);
      startCount.fetch_add(1, std::memory_order_relaxed);
    }
    if (QV_SUCCEEDED(r)) {
      // Every lookup by name reads the alias file; without it a good label
      // would look unknown, so the start fails instead.
      qvCString path;
      std::error_code error;
      if (QV_FAILED(QV_ResolveResourceURL("resource:/res/charsetalias.properties", path)) ||
          !std::filesystem::is_regular_file(path.c_str(), error))
        r = STATUS_NOT_AVAILABLE;
    }
    if (QV_SUCCEEDED(r)) {
      QvPtr<qvIArray> array;
      if (QV_SUCCEEDED(rt->catalog->ListDecoders(array.StartAssignment()))) rt->decoders = AtomNames(array.get());
      if (QV_SUCCEEDED(rt->catalog->ListEncoders(array.StartAssignment()))) rt->encoders = AtomNames(array.get());
      // Without the alias file every list is empty and every label unknown.
      if (rt->decoders.empty() && rt->encoders.empty()) r = STATUS_NOT_AVAILABLE;
    }
    rt->status = r;
    return rt;
  }();
  return *runtime;
}

bool Has(const std::vector<std::string>& names, std::string_view name) {
  for (const std::string& n : names)
    if (n == name) return true;
  return false;
}

}  // namespace

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::string ChooseDataDirectory(const std::string& library) {
  if (const char* dir = std::getenv("KELVO_DATA_DIR"); dir && *dir) return dir;
  if (library.empty()) return {};
  std::error_code error;
  for (const char* relative : {KELVO_LIB_TO_DATA, "data"}) {
    std::filesystem::path candidate = std::filesystem::path(library) / relative;
    if (std::filesystem::is_regular_file(candidate / "res" / "charsetalias.properties", error))
      return std::filesystem::weakly_canonical(candidate, error).string();
  }
  return {};
}

Result Start() { return TheRuntime().status; }

const std::vector<std::string>& DecoderNames() { return TheRuntime().decoders; }
const std::vector<std::string>& EncoderNames() { return TheRuntime().encoders; }

int StartCount() { return startCount.load(std::memory_order_relaxed); }

CharsetFacts Lookup(std::string_view label) {
  CharsetFacts facts;
  Runtime& rt = TheRuntime();
  if (QV_FAILED(rt.status) || label.empty() || label.find('\0') != std::string_view::npos) return facts;
  std::string given(label);
  std::string name;
  {
    std::lock_guard<std::mutex> hold(rt.lock);
    QvPtr<qvIAtom> atom;
    qvCString preferred;
    if (QV_SUCCEEDED(rt.catalog->ResolveCharsetAscii(given.c_str(), atom.StartAssignment())) && atom &&
        QV_SUCCEEDED(atom->ToUTF8String(preferred)))
      name = preferred;
  }
  if (!Has(rt.decoders, name) && !Has(rt.encoders, name)) {
    name.clear();
    for (const auto* names : {&rt.decoders, &rt.encoders})
      for (const std::string& n : *names)
        if (name.empty() && EqualsIgnoringAsciiCase(n, given)) name = n;
  }
  if (name.empty()) return facts;
  facts.name = name;
  facts.decodes = Has(rt.decoders, name);
  facts.encodes = Has(rt.encoders, name);
  return facts;
}

QvPtr<UnicodeDecoder> NewDecoder(std::string_view charset) {
  QvPtr<UnicodeDecoder> decoder;
  Runtime& rt = TheRuntime();
  if (QV_FAILED(rt.status)) return decoder;
  std::string contract = std::string(UNICODE_DECODER_CONTRACTID_BASE).append(charset);
  std::lock_guard<std::mutex> hold(rt.lock);
  // Created, not asked for as a service: the manager shares one decoder of
  // each ISO-8859 charset in the process, and a Decoder may go to any thread.
  if (QV_FAILED(rt.cm->CreateInstanceByContractID(contract.c_str(), nullptr, UnicodeDecoder::IID,
                                                  decoder.StartAssignmentVoid())))
    decoder = nullptr;
  return decoder;
}

QvPtr<UnicodeEncoder> NewEncoder(std::string_view charset) {
  QvPtr<UnicodeEncoder> encoder;
  Runtime& rt = TheRuntime();
  if (QV_FAILED(rt.status)) return encoder;
  std::string contract = std::string(UNICODE_ENCODER_CONTRACTID_BASE).append(charset);
  std::lock_guard<std::mutex> hold(rt.lock);
  if (QV_FAILED(rt.cm->CreateInstanceByContractID(contract.c_str(), nullptr, UnicodeEncoder::IID,
                                                  encoder.StartAssignmentVoid())))
    encoder = nullptr;
  return encoder;
}

}  // namespace kelvo::api
