/*
 * Adapts the GB18030 encoder's length estimate and reported character set for font use; the
 * conversion loop itself is inherited.
 */
#include "converters/eastasian/gb18030_two_byte_encoder.h"

#include <limits>

#include "support/component_constructor.h"

namespace kelvo {

// The product is formed in 64 bits and capped: 0x40000000 units would need 2^31 bytes, one more
// than int32_t holds.
Result Gb18030TwoByteEncoder::GetMaxLength(const Unichar*, int32_t srcLength, int32_t* destLength) {
  const int64_t n = 2 * static_cast<int64_t>(srcLength);
  *destLength = static_cast<int32_t>(n > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : n);
  return STATUS_EXACT_LENGTH;
}

Result Gb18030TwoByteEncoder::FillRepresentable(uint32_t* set) {
  Result r = Gb18030Encoder::FillRepresentable(set);
  // Four words of 32 bits are U+0000 to U+007F, which the base call has just set, so they are
  // cleared after it.
  for (int w = 0; w < 4; ++w) set[w] = 0;
  return r;
}

Result CreateGb18030TwoByteEncoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<Gb18030TwoByteEncoder>(outer, iid, result);
}

}  // namespace kelvo
