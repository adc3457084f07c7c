// Utf8Decoder: UTF-8 bytes to UTF-16 units, accepting its input in any number
// of pieces. A character cut between two calls stays in the decoder's state
// (remaining, value, length) and is completed by the next call.
#pragma once
#include <cstdint>

#include "converters/base/basic_decoder.h"

namespace kelvo {

class Utf8Decoder : public BasicDecoder {
 public:
  Utf8Decoder() = default;

  Result Convert(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) override;
  // One unit per byte at most, for a call that begins between characters.
  Result GetMaxLength(const char* src, int32_t srcLength, int32_t* destLength) override;
  Result Reset() override;

  ~Utf8Decoder() override = default;

  // The same conversion one byte at a time, without the fast paths for
  // ASCII runs and well-formed sequences. Convert must give exactly what
  // this gives (statuses, counts, units, state); tests hold them together.
  Result ConvertPlain(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength);

 private:
  template <bool kFast>
  Result ConvertImpl(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength);

  void ToRest() {
    remaining = 0;
    value = 0;
    length = 1;
  }

  // Continuation bytes still expected; 0 between characters.
  int32_t remaining = 0;
  // Code-point bits gathered so far.
  uint32_t value = 0;
  // Byte length (2 to 6) of the sequence being read; 1 between characters.
  int32_t length = 1;
};

Result CreateUtf8Decoder(qvISupports* outer, const QvID& iid, void** result);

}  // namespace kelvo
