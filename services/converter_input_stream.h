// The "Unicode converter input stream" component: reads a byte stream of the
// host, decodes it with the decoder of a named charset and hands the text
// out as Unichar units in pieces of any size.
//
// The source is read in blocks into a byte buffer, each block is decoded in
// one decoder call into a Unichar buffer, and the undecoded tail of a block
// (the bytes that did not fit) is kept for the next pass. With replacement
// on, malformed input becomes U+FFFD and decoding goes on.
//
// Slot order after the three qvISupports slots: Read, Close, Init; the
// implementation's deleting destructor follows.
#pragma once
#include <cstdint>

#include "host/qv_buffers.h"
#include "host/qv_input_stream.h"
#include "host/qv_module.h"
#include "host/qv_ptr.h"
#include "host/qv_supports.h"
#include "host/unicode_converters.h"
#include "services/plain_counted.h"

inline constexpr QvID CONVERTER_INPUT_STREAM_IID = QvMakeID("{FC66FFB6-5404-4908-A4A3-27F92FA0579D}");
inline constexpr QvID CONVERTER_INPUT_STREAM_CID = QvMakeID("{2bc2ad62-ad5d-4b7b-a9db-f74ae203c527}");
#define CONVERTER_INPUT_STREAM_CONTRACTID QV_CONTRACT_PREFIX "/intl/converter-input-stream;1"

class ConverterInputStream : public qvISupports {
 public:
  static constexpr QvID IID = CONVERTER_INPUT_STREAM_IID;
  // Copies up to `count` units to dest + offset; `*read` gets the number.
  // 0 units come back only at the end of the text (success, or
  // STATUS_MORE_INPUT when the source ended inside a character and
  // replacement is off), after a decoding failure (that failure, for this
  // and every later Read) or when the stream has no source
  // (STATUS_STREAM_CLOSED).
  virtual Result Read(Unichar* dest, uint32_t offset, uint32_t count, uint32_t* read) = 0;
  // Drops the source, the decoder, both buffers and every unit not yet read.
  virtual Result Close() = 0;
  // Reads `source` as `charset` (null: "ISO-8859-1") in blocks of
  // `bufferSize` bytes decoded into as many units (0 or less: 8192).
  virtual Result Init(qvIInputStream* source, const Unichar* charset, int32_t bufferSize,
                      bool replaceMalformed) = 0;

 protected:
  ~ConverterInputStream() = default;
};

namespace kelvo {

inline constexpr int32_t kDefaultStreamBlock = 8192;

class ConverterInputStreamService final : public PlainCounted<ConverterInputStream> {
 public:
  ConverterInputStreamService() = default;
  ConverterInputStreamService(const ConverterInputStreamService&) = delete;
  ConverterInputStreamService& operator=(const ConverterInputStreamService&) = delete;

  Result Read(Unichar* dest, uint32_t offset, uint32_t count, uint32_t* read) override;
  Result Close() override;
  Result Init(qvIInputStream* source, const Unichar* charset, int32_t bufferSize, bool replaceMalformed) override;

  virtual ~ConverterInputStreamService() = default;

  // For callers inside the library (kelvo-conv's messages), not part of the
  // interface: after a decoding failure, the offset in the source of the
  // byte the decoder reported as the one to skip.
  uint64_t FailureOffset() const { return failureOffset; }

  // The service behind an interface pointer that was created from this
  // module's class ID (CONVERTER_INPUT_STREAM_CID), which is this class.
  static ConverterInputStreamService* FromCreatedInstance(ConverterInputStream* stream) {
    return static_cast<ConverterInputStreamService*>(stream);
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
  int32_t replaceMalformed = 0;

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
