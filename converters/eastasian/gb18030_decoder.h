// Gb18030Decoder: GBK, the two-byte codes of GB18030-2000 that GbkTable
// leaves out, the four-byte codes of the BMP (both through table decoders
// made on first need) and the four-byte codes of the supplementary planes,
// computed. Four-byte codes past U+10FFFF read as U+FFFD. "GB2312" decodes
// with it too.
#pragma once
#include <cstdint>

#include "converters/eastasian/gbk_decoder.h"

namespace kelvo {

class Gb18030Decoder : public GbkDecoder {
 protected:
  UnicodeDecoder* CreateExtensionDecoder() override;
  UnicodeDecoder* CreateFourByteDecoder() override;
  bool DecodeSupplementary(const uint8_t* bytes, Unichar* pair) override;
};

Result CreateGb18030Decoder(qvISupports* outer, const QvID& iid, void** result);

}  // namespace kelvo
