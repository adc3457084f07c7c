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

namespace kelvo {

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

// The module's input stream also answers this interface of kelvo's own: where
// a decoding failure lies in the source, so that a caller can name the byte.
inline constexpr QvID CONVERTER_INPUT_STREAM_FAILURE_IID = QvMakeID("{ac785d46-999e-4971-a7da-47b0b7003cbf}");

class ConverterInputStreamFailure : public qvISupports {
 public:
  static constexpr QvID IID = CONVERTER_INPUT_STREAM_FAILURE_IID;
  // After a Read that failed on malformed input: the offset in the source of
  // the byte the decoder reported as the one to skip. 0 before any failure.
  virtual Result GetFailureOffset(uint64_t* offset) = 0;

 protected:
  ~ConverterInputStreamFailure() = default;
};

}  // namespace kelvo
