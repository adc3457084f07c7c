// NoAsciiTableEncoder: a TableEncoder whose representable set leaves out
// U+0000-U+007F, for charsets that can write ASCII only in a form a caller
// should not pick ("x-x-big5" writes "A" as 0x00 0x41). Encoding itself is
// unchanged.
#pragma once
#include <cstdint>

#include "converters/base/table_encoder.h"

namespace kelvo {

class NoAsciiTableEncoder : public TableEncoder {
 public:
  using TableEncoder::TableEncoder;

  // The TableEncoder's set with words 0-3 (U+0000-U+007F) cleared, unless
  // that failed: then the set is left as it was.
  Result FillRepresentable(uint32_t* set) override;
};

}  // namespace kelvo
