// Gb2312Encoder ("GB2312"): writes any GBK character (one byte for ASCII,
// two for the rest) but reports only the GB 2312 repertoire as
// representable. Unmappable characters are reported whatever the error
// behaviour, as with the other GB encoders.
#pragma once
#include "converters/base/buffered_encoder.h"
#include "host/qv_supports.h"

namespace kelvo {

class Gb2312Encoder : public BufferedEncoder {
 public:
  Gb2312Encoder();

  Result ConvertNoBuffer(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength) override;
  Result ConvertNoBufferNoError(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength) override;
  Result FillRepresentable(uint32_t* set) override;
};

Result CreateGb2312Encoder(qvISupports* outer, const QvID& iid, void** result);

}  // namespace kelvo
