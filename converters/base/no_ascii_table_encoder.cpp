/*
 * Filters the base's finished set.
 */
#include "converters/base/no_ascii_table_encoder.h"

namespace kelvo {

Result NoAsciiTableEncoder::FillRepresentable(uint32_t* set) {
  Result r = TableEncoder::FillRepresentable(set);
  if (QV_FAILED(r)) return r;
  // Four 32-bit words cover 4 * 32 = 128 characters.
  for (int w = 0; w < 4; ++w) set[w] = 0;
  return r;
}

}  // namespace kelvo
