// "EUC-JP": ASCII, JIS X 0208 (with the NEC and IBM rows) as two bytes of
// 0xA1-0xFE, half-width katakana after 0x8E, JIS X 0212 after 0x8F, read
// byte by byte.
//
// A character cut off by the end of a call stays in the decoder's state, so
// every call consumes all the input it is given. The decoder never fails:
// malformed input is U+FFFD. A trail byte that cannot be one and is a
// character of its own (below 0x40 after a JIS X 0208 lead, below 0x7F
// after 0x8E) follows the U+FFFD as that character; a sequence begun with
// 0x8F always takes three bytes. "intl.jis0208.map" picks the reading of
// the variant cells, at construction and at every Reset.
#pragma once
#include <cstdint>

#include "converters/base/basic_decoder.h"

namespace kelvo {

struct JisTableSet;

class EucJpDecoder final : public BasicDecoder {
 public:
  EucJpDecoder();

  Result Convert(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) override;
  Result GetMaxLength(const char* src, int32_t srcLength, int32_t* destLength) override;
  Result Reset() override;

 private:
  enum : uint32_t {
    kBetween = 0,
    kJis0208Trail = 1,   // rowBase: the row's base
    kHalfWidth = 2,      // after 0x8E
    kJis0212Lead = 3,    // after 0x8F
    kJis0212Trail = 4,   // rowBase: the JIS X 0212 row's base
    kBad0212Trail = 5,   // after 0x8F and a byte that is no JIS X 0212 lead
  };

  const JisTableSet* tableSet;
  uint32_t state = kBetween;
  uint32_t rowBase = 0;
};

Result CreateEucJpDecoder(qvISupports* outer, const QvID& iid, void** result);

}  // namespace kelvo
