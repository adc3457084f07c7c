// libFuzzer target over text-to-sub-URI's four operations. The input picks
// a charset (any the module has, or a name of the input's own bytes) and
// gives the rest both as text (UTF-16LE units) and as an escaped URI.
//
// Checked beyond no crash: results come with success or not at all, and
// text in UTF-8 (well-formed, no zero unit) survives EncodeAndEscape then
// UnescapeAndDecode unchanged.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_module.h"
#include "host/qv_memory.h"
#include "host/text_to_sub_uri.h"

using namespace kelvo;
using namespace kelvo::fuzz;

namespace {

// Text that UTF-8 carries unchanged both ways: paired surrogates only, and no
// U+FEFF, which the UTF-8 decoder drops wherever it stands.
bool WellFormed(const qvString& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t u = text[i];
    if (u == 0 || u == 0xFEFF || (u >= 0xDC00 && u <= 0xDFFF)) return false;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
      ++i;
    }
  }
  return true;
}

void RoundTrip(TextToSubUri* service, const std::string& charset, const qvString& text, bool mustRoundTrip) {
  char* escaped = nullptr;
  Result r = service->EncodeAndEscape(charset.c_str(), text.c_str(), &escaped);
  if (QV_FAILED(r)) {
    if (escaped) Fail("EncodeAndEscape failed and left a result");
    if (mustRoundTrip) Fail("EncodeAndEscape failed on UTF-8");
    return;
  }
  if (!escaped) Fail("EncodeAndEscape succeeded without a result");
  Unichar* decoded = nullptr;
  r = service->UnescapeAndDecode(charset.c_str(), escaped, &decoded);
  if (QV_SUCCEEDED(r) != (decoded != nullptr)) Fail("UnescapeAndDecode: result and status disagree");
  if (mustRoundTrip && (!decoded || qvString(decoded) != text))
    Fail("UTF-8 text did not survive the round trip: " + Difference(text, decoded ? qvString(decoded) : qvString()));
  qvMemory::Free(decoded);
  qvMemory::Free(escaped);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartModule();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Charsets& charsets = StartModule();
  QvPtr<TextToSubUri> service = QvGetService<TextToSubUri>(TEXT_TO_SUB_URI_CONTRACTID);
  if (!service) service = QvCreateInstance<TextToSubUri>(TEXT_TO_SUB_URI_CID);
  if (!service) Fail("no text-to-sub-URI service");

  Input in(data, size);
  const std::string charset = in.Name(charsets.all);
  std::string_view rest = in.Rest();
  qvString text;
  for (size_t i = 0; i + 1 < rest.size(); i += 2)
    text += static_cast<char16_t>(static_cast<uint8_t>(rest[i]) | static_cast<uint8_t>(rest[i + 1]) << 8);
  text = text.substr(0, text.find(u'\0'));

  RoundTrip(service.get(), charset, text, false);
  RoundTrip(service.get(), "UTF-8", text, WellFormed(text));

  std::string uri(rest.substr(0, rest.find('\0')));
  Unichar* decoded = nullptr;
  Result r = service->UnescapeAndDecode(charset.c_str(), uri.c_str(), &decoded);
  if (QV_SUCCEEDED(r) != (decoded != nullptr)) Fail("UnescapeAndDecode: result and status disagree");
  qvMemory::Free(decoded);
  qvString all, url;
  service->UnescapeAllAndDecodeUri(charset, uri, all);
  service->UnescapeUrlAndDecodeUri(charset, uri, url);
  return 0;
}
