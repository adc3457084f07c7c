// "Shift_JIS": JIS X 0208 with the NEC and IBM rows, half-width katakana and
// the user-defined area, read byte by byte.
//
// A lead byte cut off by the end of a call stays in the decoder's state, so
// every call consumes all the input it is given. The decoder never fails:
// a bad or unassigned two-byte code is U+30FB (KATAKANA MIDDLE DOT) with its
// trail byte consumed, the byte 0x80 is dropped, 0xFD-0xFF are U+F8F1-U+F8F3.
// "intl.jis0208.map" picks the reading of the cells that Microsoft's and
// IBM's tables map differently, at construction and at every Reset.
#pragma once
#include <cstdint>

#include "converters/base/basic_decoder.h"

namespace kelvo {

struct JisTableSet;

class ShiftJisDecoder final : public BasicDecoder {
 public:
  ShiftJisDecoder();

  Result Convert(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) override;
  Result GetMaxLength(const char* src, int32_t srcLength, int32_t* destLength) override;
  Result Reset() override;

 private:
  enum : uint32_t {
    kBetween = 0,
    // After a lead of two JIS rows; rowBase is the rows' base.
    kJisTrail = 1,
    // After a lead of the user-defined area; rowBase is its first code point.
    kUserDefinedTrail = 2,
  };

  const JisTableSet* tableSet;
  uint32_t state = kBetween;
  uint32_t rowBase = 0;
};

Result CreateShiftJisDecoder(qvISupports* outer, const QvID& iid, void** result);

}  // namespace kelvo
