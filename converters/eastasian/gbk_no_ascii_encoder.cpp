/*
 * Zeroes words 0 to 3 of the set GbkEncoder filled, the 128 ASCII bits, and passes on its result;
 * conversion is inherited unchanged.
 */
#include "converters/eastasian/gbk_no_ascii_encoder.h"

#include "support/component_constructor.h"

namespace kelvo {

Result GbkNoAsciiEncoder::FillRepresentable(uint32_t* set) {
  Result r = GbkEncoder::FillRepresentable(set);
  for (int w = 0; w < 4; ++w) set[w] = 0;
  return r;
}

Result CreateGbkNoAsciiEncoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<GbkNoAsciiEncoder>(outer, iid, result);
}

}  // namespace kelvo
