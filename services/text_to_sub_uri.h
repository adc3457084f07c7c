// The module's implementation of TextToSubUri (host/text_to_sub_uri.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/qv_module.h"
#include "host/qv_strings.h"
#include "host/qv_supports.h"
#include "host/unicode_converters.h"
#include "support/plain_counted.h"
#include "host/text_to_sub_uri.h"

namespace kelvo {

// Charsets whose bytes mean different characters in different states: an
// ASCII or UTF-8 reading of them would be wrong even when it looks valid
// ("~{" opens GB2312 in HZ, "+" opens base64 in UTF-7).
bool IsStatefulCharset(std::string_view charset);

class TextToSubUriService final : public PlainCounted<TextToSubUri> {
 public:
  TextToSubUriService() = default;
  TextToSubUriService(const TextToSubUriService&) = delete;
  TextToSubUriService& operator=(const TextToSubUriService&) = delete;

  Result EncodeAndEscape(const char* charset, const Unichar* text, char** result) override;
  Result UnescapeAndDecode(const char* charset, const char* text, Unichar** result) override;
  Result UnescapeAllAndDecodeUri(const qvCString& charset, const qvCString& uri, qvString& result) override;
  Result UnescapeUrlAndDecodeUri(const qvCString& charset, const qvCString& uri, qvString& result) override;

  virtual ~TextToSubUriService() = default;

  // Encoded forms of 256 bytes and more get a buffer of their own; a
  // buffer larger than `bytes` then fails as if memory had run out. For
  // tests of the 255-byte fallback.
  void SetLargeBufferLimit(size_t bytes) { largeBufferLimit = bytes; }

 private:
  size_t largeBufferLimit = SIZE_MAX;
};

// The bytes of a URI (unescaped) as text: ASCII and UTF-8 first unless the
// charset is stateful, then the charset's decoder.
Result DecodeUriBytes(const qvCString& charset, const qvCString& bytes, bool tryUtf8, qvString& result);

Result CreateTextToSubUri(qvISupports* outer, const QvID& iid, void** result);

}  // namespace kelvo
