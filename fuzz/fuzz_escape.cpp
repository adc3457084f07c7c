// libFuzzer target over URL escaping and unescaping. The first byte picks
// the escape mask and the unescape flags; the rest is the bytes.
//
// Checked: escaping under every mask gives only unreserved characters, the
// characters the mask leaves alone and "%XX" with upper-case digits (and '+'
// for a space under the form mask); qvUnescapeCount gives back exactly the
// bytes escaped (the form mask's '+' aside); unescaping the bytes as they
// are agrees between qvUnescapeCount and QV_UnescapeURL with no flags, and
// every flag combination runs within its bounds and never lengthens the text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "host/qv_escape.h"
#include "host/qv_memory.h"
#include "host/qv_strings.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

bool PathCharacter(unsigned char c) { return std::strchr("!$&'()*+,;=:@/", c) != nullptr && c != 0; }

bool UpperHex(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

void CheckEscaped(std::string_view bytes, int32_t mask) {
  size_t length = 0;
  char* escaped = qvEscapeCount(bytes.data(), bytes.size(), mask, &length);
  if (!escaped) Fail("qvEscapeCount gave no text");
  if (std::strlen(escaped) != length) Fail("the escaped length is not the text's length");
  const bool form = mask & QV_ESCAPE_FORM;  // a space becomes '+' whenever the bit is set
  for (size_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(escaped[i]);
    if (c == '%') {
      if (i + 2 >= length) Fail("a cut escape");
      if (!UpperHex(static_cast<unsigned char>(escaped[i + 1])) || !UpperHex(static_cast<unsigned char>(escaped[i + 2])))
        Fail("an escape without two upper-case hex digits");
      i += 2;
      continue;
    }
    if (Unreserved(c)) continue;
    if ((mask & QV_ESCAPE_PATH) && PathCharacter(c)) continue;
    if (form && c == '+') continue;
    Fail("a character left as it is that the mask does not allow");
  }
  std::string expected(bytes);
  if (form)
    for (char& c : expected)
      if (c == ' ') c = '+';
  // (A '+' of the bytes is escaped under every mask, so each '+' written is a space.)
  int32_t decoded = qvUnescapeCount(escaped);
  if (decoded < 0 || std::string_view(escaped, static_cast<size_t>(decoded)) != expected)
    Fail("unescaping does not give back the bytes escaped");
  qvMemory::Free(escaped);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t choice = data[0];
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  // The mask as given (any of the three bits, none, or others), and each bit alone.
  CheckEscaped(bytes, choice & 0x0F);
  for (int32_t mask : {QV_ESCAPE_FORM, QV_ESCAPE_COMPONENT, QV_ESCAPE_PATH}) CheckEscaped(bytes, mask);

  // The bytes as an escaped text, up to their first zero byte.
  std::string text(bytes.substr(0, bytes.find('\0')));
  std::string inPlace = text;
  int32_t n = qvUnescapeCount(inPlace.data());
  if (n < 0 || static_cast<size_t>(n) > text.size()) Fail("qvUnescapeCount lengthened the text");
  qvCString viaUrl;
  bool changed = QV_UnescapeURL(text.c_str(), -1, 0, viaUrl);
  if (!changed) viaUrl = text;
  if (viaUrl != std::string_view(inPlace.data(), static_cast<size_t>(n)))
    Fail("QV_UnescapeURL without flags and qvUnescapeCount disagree");

  static constexpr uint32_t kFlags[] = {QV_UNESCAPE_ONLY_ASCII, QV_UNESCAPE_ONLY_NON_ASCII, QV_UNESCAPE_ALWAYS_COPY,
                                        QV_UNESCAPE_SKIP_CONTROL};
  uint32_t flags = 0;
  for (int bit = 0; bit < 4; ++bit)
    if (choice & (0x10 << bit)) flags |= kFlags[bit];
  qvCString result = "untouched";
  // A length inside the bytes, zero bytes included.
  const int32_t length = static_cast<int32_t>(bytes.size() > 0 ? (choice % (bytes.size() + 1)) : 0);
  bool decodedAny = QV_UnescapeURL(bytes.data(), length, flags, result);
  if (decodedAny || (flags & QV_UNESCAPE_ALWAYS_COPY)) {
    if (result.size() > static_cast<size_t>(length)) Fail("QV_UnescapeURL lengthened the text");
  } else if (result != "untouched") {
    Fail("QV_UnescapeURL wrote a result though it decoded nothing");
  }
  return 0;
}
