// The converter contracts: decoders turn charset bytes into UTF-16 units,
// encoders turn UTF-16 units into charset bytes.
//
// Every Convert takes in/out lengths: in, what is available; out, what was
// consumed and produced. Partial progress (more input, more output, no
// mapping) is a success status with exact counts.
#pragma once
#include <cstdint>

#include "host/qv_module.h"
#include "host/qv_supports.h"
#include "host/qv_unichar.h"

// A converter's contract ID: one of these followed by its charset's name.
#define UNICODE_DECODER_CONTRACTID_BASE QV_CONTRACT_PREFIX "/intl/unicode/decoder;1?charset="
#define UNICODE_ENCODER_CONTRACTID_BASE QV_CONTRACT_PREFIX "/intl/unicode/encoder;1?charset="

namespace kelvo {

// Error behaviours of an encoder for characters its charset cannot represent.
inline constexpr int32_t ON_ERROR_SIGNAL = 0;
inline constexpr int32_t ON_ERROR_FALLBACK = 1;
inline constexpr int32_t ON_ERROR_REPLACE = 2;

// One bit per BMP code point: bit (c % 32) of word (c / 32).
inline constexpr int kRepresentableSetWords = 2048;

inline constexpr QvID UNICODE_DECODER_IID = QvMakeID("{b2f178e1-832a-11d2-8a8e-00600811a836}");
inline constexpr QvID UNICODE_ENCODER_IID = QvMakeID("{2b2ca3d0-a4c9-11d2-8aa1-00600811a836}");
inline constexpr QvID CHAR_REPRESENTABLE_IID = QvMakeID("{a4d9a521-185a-11d3-b3bd-00805f8a6670}");

class UnicodeDecoder : public qvISupports {
 public:
  static constexpr QvID IID = UNICODE_DECODER_IID;
  virtual Result Convert(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) = 0;
  virtual Result GetMaxLength(const char* src, int32_t srcLength, int32_t* destLength) = 0;
  virtual Result Reset() = 0;

 protected:
  ~UnicodeDecoder() = default;
};

// Writes the bytes of one character an encoder cannot represent.
class FallbackEncoder : public qvISupports {
 public:
  virtual Result Convert(Unichar ch, char* dest, int32_t* destLength) = 0;

 protected:
  ~FallbackEncoder() = default;
};

class UnicodeEncoder : public qvISupports {
 public:
  static constexpr QvID IID = UNICODE_ENCODER_IID;
  virtual Result Convert(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength) = 0;
  virtual Result Finish(char* dest, int32_t* destLength) = 0;
  virtual Result GetMaxLength(const Unichar* src, int32_t srcLength, int32_t* destLength) = 0;
  virtual Result Reset() = 0;
  virtual Result SetErrorBehavior(int32_t behavior, FallbackEncoder* fallback, Unichar replacement) = 0;

 protected:
  ~UnicodeEncoder() = default;
};

class CharRepresentable : public qvISupports {
 public:
  static constexpr QvID IID = CHAR_REPRESENTABLE_IID;
  // Sets the bit of every character the encoder can write; other bits stay.
  virtual Result FillRepresentable(uint32_t* set) = 0;

 protected:
  ~CharRepresentable() = default;
};

}  // namespace kelvo
