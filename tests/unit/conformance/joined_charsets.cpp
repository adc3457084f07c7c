// The charsets that have joined the conformance harness explicitly: one line
// each, in their family's section. conformance.h explains a line's fields
// and quirks; every registered converter is checked even without a line.
#include "tests/unit/conformance/conformance.h"

namespace kelvo::conformance {

const std::vector<Charset>& JoinedCharsets() {
  static const std::vector<Charset> kJoined = {
      // Unicode transformation formats and other algorithmic charsets.
      {"UTF-8", kBoth, kRoundTrip,
       // Overlong, five- and six-byte forms, values past U+10FFFF, a BOM in
       // the middle, surrogates written as three-byte forms.
       {"\xC0\x80", "\xE0\x80\x80", "\xF0\x80\x80\x80", "\xF8\x88\x80\x80\x80", "\xFC\x84\x80\x80\x80\x80",
        "\xF4\x90\x80\x80", "a\xEF\xBB\xBF" "b", "\xED\xA0\xBD\xED\xB8\x80", "\xC3\x41", "\xE2\x82\xAC\xF0\x9F\x98"}},

      // Single-byte charsets.

      // East Asian charsets.
  };
  return kJoined;
}

const Charset* FindJoined(const std::string& name) {
  for (const Charset& c : JoinedCharsets())
    if (name == c.name) return &c;
  return nullptr;
}

}  // namespace kelvo::conformance
