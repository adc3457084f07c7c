// HzDecoder ("HZ-GB-2312"): ASCII, with "~{" ... "~}" around GB 2312 text
// written as pairs of 7-bit bytes; "~~" is "~", "~" before a line feed is
// dropped, any other "~" pair is dropped whole. Two-byte GBK codes with the
// high bit set are read in either mode.
#pragma once
#include <cstdint>

#include "converters/base/buffered_decoder.h"
#include "host/qv_supports.h"

namespace kelvo {

class HzDecoder : public BufferedDecoder {
 public:
  HzDecoder() : BufferedDecoder(1) {}

  Result ConvertNoBuffer(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) override;
  // Also back to ASCII: a fresh text starts outside "~{".
  Result Reset() override;

 private:
  static constexpr uint16_t kGbMode = 1;
  static constexpr uint16_t kAsciiMode = 2;
  uint16_t hzMode = kAsciiMode;
};

Result CreateHzDecoder(qvISupports* outer, const QvID& iid, void** result);

}  // namespace kelvo
