#include "services/text_to_sub_uri.h"

#include <climits>
#include <cstring>

#include "support/component_constructor.h"
#include "host/charset_converter_manager.h"
#include "host/qv_atom.h"
#include "host/qv_escape.h"
#include "host/qv_memory.h"
#include "host/qv_ptr.h"

namespace kelvo {

namespace {

// Room a small encoded form is written into without allocating.
constexpr int32_t kLocalBufferSize = 256;
// What the local buffer holds, with its terminating zero, when a large
// buffer cannot be had.
constexpr int32_t kFallbackCapacity = kLocalBufferSize - 1;
// Mask 2 escapes everything but the unreserved characters, so the text fits
// into any URL part and unescaping gives back exactly these bytes.
constexpr int32_t kEscapeMask = QV_ESCAPE_COMPONENT;
// Decode only escapes of non-ASCII bytes, and always write the result.
constexpr uint32_t kUnescapeUrlFlags = QV_UNESCAPE_ONLY_NON_ASCII | QV_UNESCAPE_ALWAYS_COPY;

bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && QV_CompareStrings(text.substr(0, prefix.size()), prefix, true) == 0;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) { return QV_CompareStrings(a, b, true) == 0; }

qvString Widen(std::string_view charset) {
  qvString wide;
  QV_CopyASCIItoUTF16(charset, wide);
  return wide;
}

// A block from the host allocator, freed when it goes out of scope unless
// handed on.
struct HostBlock {
  void* block = nullptr;
  ~HostBlock() { qvMemory::Free(block); }
};

}  // namespace

bool IsStatefulCharset(std::string_view charset) {
  return StartsWithIgnoringAsciiCase(charset, "ISO-2022-") || EqualsIgnoringAsciiCase(charset, "UTF-7") ||
         EqualsIgnoringAsciiCase(charset, "HZ-GB-2312");
}

Result TextToSubUriService::EncodeAndEscape(const char* charset, const Unichar* text, char** result) {
  if (!result) return STATUS_NULL_POINTER;
  *result = nullptr;
  if (!charset || !text) return STATUS_NULL_POINTER;

  QvPtr<UnicodeEncoder> encoder;
  {
    QvPtr<ConverterManager> manager;
    Result r = GetConverterManager(manager);
    if (QV_FAILED(r)) return r;
    r = manager->GetEncoderByName(Widen(charset), encoder.StartAssignment());
    if (QV_FAILED(r)) return r;
  }
  Result rv = encoder->SetErrorBehavior(ON_ERROR_REPLACE, nullptr, u'?');
  if (QV_FAILED(rv)) return rv;

  const size_t units = QV_StringLength(text);
  if (units > INT32_MAX) return STATUS_OUT_OF_MEMORY;
  int32_t length = static_cast<int32_t>(units);
  int32_t max = 0;
  rv = encoder->GetMaxLength(text, length, &max);
  if (QV_FAILED(rv)) return rv;
  if (max < 0) max = 0;

  char local[kLocalBufferSize];
  HostBlock large;
  char* buffer = local;
  int32_t capacity = max;
  if (max >= kLocalBufferSize) {
    // Not enough memory for the whole encoded form is not a failure: what
    // fits into the local buffer is converted, and the encoder's status
    // (STATUS_ENC_MORE_OUTPUT) tells the caller that the text was cut.
    const size_t size = static_cast<size_t>(max) + 1;
    if (size <= largeBufferLimit) large.block = qvMemory::Alloc(size);
    if (large.block) {
      buffer = static_cast<char*>(large.block);
    } else {
      capacity = kFallbackCapacity;
    }
  }

  int32_t written = capacity;
  rv = encoder->Convert(text, &length, buffer, &written);
  if (QV_FAILED(rv)) return rv;
  if (written < 0 || written > capacity) written = 0;
  if (capacity - written > 0) {
    int32_t closing = capacity - written;
    // A failing Finish leaves the text as converted.
    if (QV_SUCCEEDED(encoder->Finish(buffer + written, &closing)) && closing > 0 && closing <= capacity - written)
      written += closing;
  }
  buffer[written] = 0;
  // The escaped text ends at the first zero byte the charset wrote.
  *result = qvEscape(buffer, kEscapeMask);
  if (!*result) rv = STATUS_OUT_OF_MEMORY;
  return rv;
}

Result TextToSubUriService::UnescapeAndDecode(const char* charset, const char* text, Unichar** result) {
  if (!result) return STATUS_NULL_POINTER;
  *result = nullptr;
  if (!charset || !text) return STATUS_NULL_POINTER;

  HostBlock copy;
  copy.block = qvMemory::Clone(text, std::strlen(text) + 1);
  if (!copy.block) return STATUS_OUT_OF_MEMORY;
  char* bytes = qvUnescape(static_cast<char*>(copy.block));

  QvPtr<UnicodeDecoder> decoder;
  {
    QvPtr<ConverterManager> manager;
    Result r = GetConverterManager(manager);
    if (QV_FAILED(r)) return r;
    r = manager->GetDecoderByName(Widen(charset), decoder.StartAssignment());
    if (QV_FAILED(r)) return r;
  }

  // An escaped zero byte ends the text.
  const size_t size = std::strlen(bytes);
  if (size > INT32_MAX) return STATUS_OUT_OF_MEMORY;
  int32_t length = static_cast<int32_t>(size);
  int32_t max = 0;
  Result rv = decoder->GetMaxLength(bytes, length, &max);
  if (QV_FAILED(rv)) return rv;
  if (max < 0) max = 0;

  HostBlock out;
  out.block = qvMemory::Alloc((static_cast<size_t>(max) + 1) * sizeof(Unichar));
  if (!out.block) return STATUS_OUT_OF_MEMORY;
  auto* units = static_cast<Unichar*>(out.block);
  int32_t produced = max;
  rv = decoder->Convert(bytes, &length, units, &produced);
  if (QV_SUCCEEDED(rv)) {
    if (produced < 0 || produced > max) produced = 0;
    units[produced] = 0;
    *result = units;
    out.block = nullptr;
  }
  return rv;
}

Result TextToSubUriService::UnescapeAllAndDecodeUri(const qvCString& charset, const qvCString& uri,
                                                    qvString& result) {
  qvCString bytes(uri);
  // Every escape is decoded, an escaped zero byte included.
  int32_t length = qvUnescapeCount(bytes.data());
  bytes.resize(static_cast<size_t>(length));
  return DecodeUriBytes(charset, bytes, true, result);
}

Result TextToSubUriService::UnescapeUrlAndDecodeUri(const qvCString& charset, const qvCString& uri,
                                                    qvString& result) {
  if (uri.size() > INT32_MAX) return STATUS_OUT_OF_MEMORY;
  qvCString bytes;
  QV_UnescapeURL(uri.data(), static_cast<int32_t>(uri.size()), kUnescapeUrlFlags, bytes);
  return DecodeUriBytes(charset, bytes, true, result);
}

Result DecodeUriBytes(const qvCString& charset, const qvCString& bytes, bool tryUtf8, qvString& result) {
  // In a stateful charset ASCII bytes switch states, so neither shortcut
  // may read them.
  if (!IsStatefulCharset(charset)) {
    if (QV_IsASCII(std::string_view(bytes))) {
      QV_CopyASCIItoUTF16(bytes, result);
      return STATUS_OK;
    }
    if (tryUtf8) {
      // Malformed UTF-8 turns into U+FFFD and so does not survive the way
      // back: only bytes that are UTF-8 come back unchanged.
      qvString text;
      qvCString back;
      QV_CopyUTF8toUTF16(bytes, text);
      QV_CopyUTF16toUTF8(text, back);
      if (back == bytes) {
        result = std::move(text);
        return STATUS_OK;
      }
    }
  }

  QvPtr<UnicodeDecoder> decoder;
  {
    QvPtr<CharsetCatalog> catalog;
    Result r = GetConverterManager(catalog);
    if (QV_FAILED(r)) return r;
    QvPtr<qvIAtom> atom;
    r = catalog->ResolveCharsetAscii(charset.c_str(), atom.StartAssignment());
    if (QV_FAILED(r)) return r;
    r = catalog->GetDecoderForAtom(atom.get(), decoder.StartAssignment());
    if (QV_FAILED(r)) return r;
  }

  if (bytes.size() > INT32_MAX) return STATUS_OUT_OF_MEMORY;
  int32_t length = static_cast<int32_t>(bytes.size());
  int32_t max = 0;
  Result rv = decoder->GetMaxLength(bytes.data(), length, &max);
  if (QV_FAILED(rv)) return rv;
  if (max < 0) max = 0;
  HostBlock out;
  out.block = qvMemory::Alloc(static_cast<size_t>(max) * sizeof(Unichar));
  if (!out.block) return STATUS_OUT_OF_MEMORY;
  auto* units = static_cast<Unichar*>(out.block);
  int32_t produced = max;
  rv = decoder->Convert(bytes.data(), &length, units, &produced);
  if (QV_SUCCEEDED(rv)) {
    if (produced < 0 || produced > max) produced = 0;
    result.assign(units, static_cast<size_t>(produced));
  }
  return rv;
}

Result CreateTextToSubUri(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<TextToSubUriService>(outer, iid, result);
}

}  // namespace kelvo
