// libFuzzer target over the property-file parser: any bytes as the text of
// a .properties file. Beyond no crash and no access out of bounds, the
// pairs it reads, written back as a plain file (every unit of keys and
// values escaped as \uXXXX), read back as the same pairs: nothing of a key
// or a value is lost or changed by the escapes, the line ends or the
// separators.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "corvo/properties_parser.h"

namespace {

void AppendEscaped(std::string& out, std::u16string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  for (char16_t u : text) {
    bool plain = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' ||
                 u == u'.';
    if (plain) {
      out += static_cast<char>(u);
      continue;
    }
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(u >> shift) & 0xF];
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  corvo::PropertyMap first;
  corvo::ParseProperties(text, first);

  std::string written;
  for (const auto& [key, value] : first) {
    AppendEscaped(written, key);
    written += '=';
    AppendEscaped(written, value);
    written += '\n';
  }
  corvo::PropertyMap second;
  corvo::ParseProperties(written, second);
  if (second != first) {
    std::fprintf(stderr, "finding: %zu pairs read, %zu read back from their escaped form\n", first.size(),
                 second.size());
    std::abort();
  }
  return 0;
}
