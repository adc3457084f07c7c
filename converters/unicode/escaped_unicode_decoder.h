// "x-u-escaped" decoder: 7-bit text in which "\uXXXX" (or "\UXXXX") stands
// for the unit XXXX. "\\" gives one backslash; "\n", "\r" and "\t" stay as
// the two characters they are. Never fails: a broken escape gives the digits
// read so far followed by the byte that broke it, and bytes above 0x7F give
// U+FFFD.
#pragma once
#include <cstdint>

#include "converters/base/basic_decoder.h"

namespace kelvo {

class EscapedUnicodeDecoder final : public BasicDecoder {
 public:
  Result Convert(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) override;
  // One unit per byte at most, plus the units held back, plus one when an
  // escape is partly read.
  Result GetMaxLength(const char* src, int32_t srcLength, int32_t* destLength) override;
  Result Reset() override;

 private:
  // Where the bytes read so far leave the text: in plain text, after a
  // backslash, or inside "\u" and its four hexadecimal digits.
  enum class State : uint8_t { kPlain, kBackslash, kDigits };
  State state = State::kPlain;
  // In kDigits: the digits read so far (0-3).
  uint8_t digits = 0;
  // The digits of the escape read so far.
  uint16_t value = 0;
  // Two units that had to be written together and found room for one only;
  // handed out first one, then the other.
  Unichar pending[2] = {};
  uint32_t pendingCount = 0;
};

Result CreateEscapedUnicodeDecoder(qvISupports* outer, const QvID& iid, void** result);

}  // namespace kelvo
