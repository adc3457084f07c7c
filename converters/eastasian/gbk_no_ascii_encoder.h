// GbkNoAsciiEncoder ("x-gbk-noascii"): GbkEncoder whose representable set
// leaves out U+0000-U+007F (for fonts without them); Convert still writes
// ASCII as single bytes.
#pragma once
#include "converters/eastasian/gbk_encoder.h"

namespace kelvo {

class GbkNoAsciiEncoder : public GbkEncoder {
 public:
  Result FillRepresentable(uint32_t* set) override;
};

Result CreateGbkNoAsciiEncoder(qvISupports* outer, const QvID& iid, void** result);

}  // namespace kelvo
