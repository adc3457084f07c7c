// What the service fuzzers share: the module registered with the real data
// directory (so alias, title and data lookups read the property files the
// library ships), the charsets it has, and a reader of fuzz input.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/charset_converter_manager.h"
#include "host/qv_atom.h"
#include "host/qv_module.h"
#include "host/qv_resource.h"
#include "host/qv_strings.h"
#include "services/module.h"
#include "support/atom_names.h"

namespace kelvo::fuzz {

// Every charset with a decoder or an encoder, as the manager lists them.
struct Charsets {
  std::vector<std::string> decoders, encoders, all;
};

[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "finding: %s\n", what.c_str());
  std::abort();
}

// Where two texts part, for findings: "at unit 5: 0041 ... against 0042 ...".
inline std::string Difference(const std::u16string& a, const std::u16string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  auto units = [i](const std::u16string& t) {
    std::string s;
    char hex[8];
    for (size_t k = i; k < t.size() && k < i + 8; ++k) {
      std::snprintf(hex, sizeof hex, " %04X", static_cast<unsigned>(t[k]));
      s += hex;
    }
    return s.empty() ? std::string(" (end)") : s;
  };
  return "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", at unit " +
         std::to_string(i) + ":" + units(a) + " against" + units(b);
}

// Registers the module once, with KELVO_FUZZ_DATA_DIR (the build tree's
// data) as the resource directory.
inline const Charsets& StartModule() {
  static const Charsets charsets = [] {
    if (QV_FAILED(QV_SetResourceDirectory(KELVO_FUZZ_DATA_DIR))) Fail("cannot set the data directory");
    QvPtr<qvIComponentManager> cm;
    QvPtr<qvIModule> module;
    Result r = QV_GetComponentManager(cm.StartAssignment());
    if (QV_SUCCEEDED(r)) r = QVGetModule(cm.get(), "kelvo_fuzz", module.StartAssignment());
    if (QV_SUCCEEDED(r)) r = cm->RegisterModule(module.get(), "kelvo_fuzz");
    if (QV_FAILED(r)) Fail("cannot register the kelvo module");
    Charsets c;
    QvPtr<CharsetCatalog> catalog;
    if (QV_FAILED(GetConverterManager(catalog))) Fail("no converter manager");
    QvPtr<qvIArray> array;
    if (QV_SUCCEEDED(catalog->ListDecoders(array.StartAssignment()))) c.decoders = AtomNames(array.get());
    if (QV_SUCCEEDED(catalog->ListEncoders(array.StartAssignment()))) c.encoders = AtomNames(array.get());
    c.all = c.decoders;
    for (const std::string& e : c.encoders) {
      bool seen = false;
      for (const std::string& d : c.decoders) seen = seen || d == e;
      if (!seen) c.all.push_back(e);
    }
    if (c.decoders.empty() || c.encoders.empty()) Fail("the manager lists no converters");
    return c;
  }();
  return charsets;
}

// Reads a fuzz input front to back; past the end every read gives 0.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint16_t Word() { return static_cast<uint16_t>(Byte() | Byte() << 8); }
  // A charset name: one of `names` (by index), or now and then a name of
  // the input's own bytes up to a zero byte.
  std::string Name(const std::vector<std::string>& names) {
    uint8_t pick = Byte();
    if (pick == 0xFF) {
      std::string own;
      while (pos_ < size_ && data_[pos_] != 0 && own.size() < 64) own += static_cast<char>(data_[pos_++]);
      if (pos_ < size_) ++pos_;
      return own;
    }
    return names[(pick | Byte() << 8) % names.size()];
  }
  std::string_view Rest() {
    std::string_view rest(reinterpret_cast<const char*>(data_) + pos_, size_ - pos_);
    pos_ = size_;
    return rest;
  }
  std::u16string RestAsUnits() {
    std::u16string units;
    while (pos_ + 1 < size_) units += static_cast<char16_t>(Word());
    pos_ = size_;
    return units;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace kelvo::fuzz
