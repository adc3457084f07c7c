// Gb18030Encoder: GbkEncoder plus the two-byte codes of GB18030-2000 beyond
// GBK and the four-byte codes of the BMP (table encoders made on first
// need), and the computed four-byte codes of surrogate pairs. A high
// surrogate that ends the input is held for the next call.
#pragma once
#include <cstdint>

#include "converters/eastasian/gbk_encoder.h"

namespace kelvo {

class Gb18030Encoder : public GbkEncoder {
 public:
  Gb18030Encoder() : GbkEncoder(4) {}

 protected:
  UnicodeEncoder* CreateExtensionEncoder() override;
  UnicodeEncoder* CreateFourByteEncoder() override;
  int32_t EncodeExtension(Unichar c, uint8_t* bytes) override { return EncodeWithExtensionEncoder(c, bytes); }
  bool EncodeSurrogatePair(Unichar high, Unichar low, uint8_t* bytes) override;
  bool HoldsHighSurrogate() const override { return true; }
};

Result CreateGb18030Encoder(qvISupports* outer, const QvID& iid, void** result);

}  // namespace kelvo
