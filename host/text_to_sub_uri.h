// The "Text To Sub URI Helper" component: text carried inside URIs, between
// Unichar and the URL-escaped bytes of a named charset.
//
// EncodeAndEscape encodes text in a charset and escapes the bytes;
// UnescapeAndDecode does the reverse. UnescapeAllAndDecodeUri and
// UnescapeUrlAndDecodeUri unescape a whole URI and read its bytes as text,
// trying plain ASCII and UTF-8 before the named charset (a URI typed or
// pasted by a reader is UTF-8 far more often than its page's charset).
//
// Slot order after the three qvISupports slots: EncodeAndEscape,
// UnescapeAndDecode, UnescapeAllAndDecodeUri, UnescapeUrlAndDecodeUri; the
// implementation's deleting destructor follows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/qv_module.h"
#include "host/qv_strings.h"
#include "host/qv_supports.h"
#include "host/unicode_converters.h"

namespace kelvo {

inline constexpr QvID TEXT_TO_SUB_URI_IID = QvMakeID("{8B042E24-6F87-11D3-B3C8-00805F8A6670}");
inline constexpr QvID TEXT_TO_SUB_URI_CID = QvMakeID("{8b042e22-6f87-11d3-b3c8-00805f8a6670}");
#define TEXT_TO_SUB_URI_CONTRACTID QV_CONTRACT_PREFIX "/intl/texttosuburi;1"

class TextToSubUri : public qvISupports {
 public:
  static constexpr QvID IID = TEXT_TO_SUB_URI_IID;
  // `text` encoded in `charset` (characters it lacks become '?') and
  // escaped for any URL part; a new text from the host allocator. The
  // result is the encoder's status, which tells a caller whether all of the
  // text fitted (STATUS_ENC_MORE_OUTPUT when it did not).
  virtual Result EncodeAndEscape(const char* charset, const Unichar* text, char** result) = 0;
  // The escaped `text` unescaped (an escaped zero byte ends it) and decoded
  // from `charset`; a new text from the host allocator.
  virtual Result UnescapeAndDecode(const char* charset, const char* text, Unichar** result) = 0;
  // Every escape of `uri` decoded, then the bytes read as ASCII, as UTF-8,
  // or else as `charset`.
  virtual Result UnescapeAllAndDecodeUri(const qvCString& charset, const qvCString& uri, qvString& result) = 0;
  // Only the escapes of non-ASCII bytes decoded (an escaped '/', '?', '#',
  // '%' or space keeps its meaning in the URL), then read as above.
  virtual Result UnescapeUrlAndDecodeUri(const qvCString& charset, const qvCString& uri, qvString& result) = 0;

 protected:
  ~TextToSubUri() = default;
};

}  // namespace kelvo
