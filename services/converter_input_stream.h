// The module's implementation of ConverterInputStream (host/converter_input_stream.h).
#pragma once
#include <cstdint>

#include "host/qv_buffers.h"
#include "host/qv_input_stream.h"
#include "host/qv_module.h"
#include "host/qv_ptr.h"
#include "host/qv_supports.h"
#include "host/unicode_converters.h"
#include "support/plain_counted.h"
#include "host/converter_input_stream.h"

namespace kelvo {

inline constexpr int32_t kDefaultStreamBlock = 8192;

class ConverterInputStreamService final : public PlainCounted<ConverterInputStream, ConverterInputStreamFailure> {
 public:
  ConverterInputStreamService() = default;
  ConverterInputStreamService(const ConverterInputStreamService&) = delete;
  ConverterInputStreamService& operator=(const ConverterInputStreamService&) = delete;

  Result Read(Unichar* dest, uint32_t offset, uint32_t count, uint32_t* read) override;
  Result Close() override;
  Result Init(qvIInputStream* source, const Unichar* charset, int32_t bufferSize, bool replaceMalformed) override;

  virtual ~ConverterInputStreamService() = default;

  Result GetFailureOffset(uint64_t* offset) override {
    if (!offset) return STATUS_NULL_POINTER;
    *offset = failureOffset;
    return STATUS_OK;
  }

 private:
  // One decoding pass over a refilled block; the units now in
  // unicharBuffer. `progressed` tells whether the pass read or decoded any
  // bytes, so that a pass that made units of none of them can be followed
  // by another one.
  uint32_t Fill(bool* progressed);

  QvPtr<UnicodeDecoder> decoder;
  QvPtr<qvIByteBuffer> byteBuffer;
  QvPtr<qvIUnicharBuffer> unicharBuffer;
  QvPtr<qvIInputStream> source;
  Result lastResult = STATUS_OK;
  uint32_t leftoverBytes = 0;
  uint32_t readOffset = 0;
  uint32_t unitCount = 0;
  // What a malformed byte becomes: an end of the text told to the reader,
  // or U+FFFD in the text.
  enum class Malformed : uint8_t { kReport, kReplace };
  Malformed onMalformed = Malformed::kReport;

  // A malformed byte met when unicharBuffer had no room for its U+FFFD: the
  // byte waits at the front of the next block (or, when it was a byte the
  // decoder held from an earlier block, nothing waits: `pendingSkip` 0), and
  // the next pass writes the U+FFFD first.
  bool pendingReplacement = false;
  uint32_t pendingSkip = 0;
  // The decoder holds the first part of a character (its last call ended
  // with STATUS_MORE_INPUT); at the end of the source that is malformed.
  bool decoderHolds = false;
  // Offset in the source of byteBuffer's first byte.
  uint64_t bufferStart = 0;
  uint64_t failureOffset = 0;
};

Result CreateConverterInputStream(qvISupports* outer, const QvID& iid, void** result);

}  // namespace kelvo
