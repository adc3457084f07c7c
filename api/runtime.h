// The converters behind the C++ API: the framework started once, lazily and
// from any thread, the charset lists, and new converters by charset name.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/qv_ptr.h"
#include "host/unicode_converters.h"

namespace kelvo::api {

struct CharsetFacts {
  std::string name;  // as the module spells it; empty when no charset has the label
  bool decodes = false;
  bool encodes = false;
};

// STATUS_OK once the converters are ready; the failure of the one start
// otherwise (every later call answers the same).
Result Start();

// How many times the framework was started by the API (0 or 1; a host that
// registered the module itself makes it 0).
int StartCount();

// The charset a label names: the alias file's preferred name, else a
// charset whose name matches ignoring ASCII case, as kelvo-conv resolves.
CharsetFacts Lookup(std::string_view label);

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// The charsets with a decoder, and with an encoder, in the manager's order
// (empty when the start failed).
const std::vector<std::string>& DecoderNames();
const std::vector<std::string>& EncoderNames();

// New converters of their own (never a shared instance), or null.
QvPtr<UnicodeDecoder> NewDecoder(std::string_view charset);
QvPtr<UnicodeEncoder> NewEncoder(std::string_view charset);

// The data directory the API chose before starting the framework: the
// environment's KELVO_DATA_DIR, else the installed data directory beside
// the library, else a "data" folder beside it (a build tree), else the
// framework's default. `library` is the folder of the library (or
// executable) that holds the API.
std::string ChooseDataDirectory(const std::string& library);

}  // namespace kelvo::api
