// Gb18030TwoByteEncoder ("gb18030.2000-0", for fonts): the two-byte codes of
// GB18030 (GBK and its extension) and the supplementary four-byte codes,
// without the four-byte BMP area; its representable set leaves out ASCII.
#pragma once
#include <cstdint>

#include "converters/eastasian/gb18030_encoder.h"

namespace kelvo {

class Gb18030TwoByteEncoder : public Gb18030Encoder {
 public:
  // Two bytes per unit, exactly (a pair's four bytes are two per unit).
  Result GetMaxLength(const Unichar* src, int32_t srcLength, int32_t* destLength) override;
  Result FillRepresentable(uint32_t* set) override;

 protected:
  UnicodeEncoder* CreateFourByteEncoder() override { return nullptr; }
};

Result CreateGb18030TwoByteEncoder(qvISupports* outer, const QvID& iid, void** result);

}  // namespace kelvo
