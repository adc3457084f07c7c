// Gb2312SevenBitEncoder ("gb_2312-80", for fonts): GB 2312 as bare pairs of
// 7-bit bytes, without escapes or single bytes. Everything else, ASCII too,
// is reported with STATUS_ENC_NO_MAPPING whatever the error behaviour.
#pragma once
#include "converters/base/buffered_encoder.h"
#include "host/qv_supports.h"

namespace kelvo {

class Gb2312SevenBitEncoder : public BufferedEncoder {
 public:
  Gb2312SevenBitEncoder();

  Result ConvertNoBuffer(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength) override;
  Result ConvertNoBufferNoError(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength) override;
  Result FillRepresentable(uint32_t* set) override;
};

Result CreateGb2312SevenBitEncoder(qvISupports* outer, const QvID& iid, void** result);

}  // namespace kelvo
