// HzEncoder ("HZ-GB-2312"): ASCII as itself ("~" as "~~"), GB 2312 text as
// 7-bit pairs between "~{" and "~}". A character outside GB 2312 and ASCII
// is reported with STATUS_ENC_NO_MAPPING, so the error behaviours apply
// (the replacement goes out in ASCII). Finish closes an open "~{" with
// "~}", so that bytes after the text are read as ASCII again.
#pragma once
#include <cstdint>

#include "converters/base/buffered_encoder.h"
#include "host/qv_supports.h"

namespace kelvo {

class HzEncoder : public BufferedEncoder {
 public:
  HzEncoder();

  Result ConvertNoBufferNoError(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength) override;
  Result FinishNoBuffer(char* dest, int32_t* destLength) override;
  // Drops held output and goes back to ASCII.
  Result Reset() override;
  Result FillRepresentable(uint32_t* set) override;

 private:
  static constexpr uint16_t kGbMode = 1;
  static constexpr uint16_t kAsciiMode = 2;
  uint16_t hzMode = kAsciiMode;
};

Result CreateHzEncoder(qvISupports* outer, const QvID& iid, void** result);

}  // namespace kelvo
