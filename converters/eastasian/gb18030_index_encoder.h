// Gb18030IndexEncoder ("gb18030.2000-1", for fonts): the four-byte index of
// a BMP character written as two bytes, high first. Its representable set
// is the scripts such fonts cover (Tibetan, Mongolian, CJK extension A, Yi)
// and the Uighur letters; it replaces the caller's set rather than adding
// to it.
#pragma once
#include "converters/base/table_encoder.h"
#include "host/qv_supports.h"

namespace kelvo {

class Gb18030IndexEncoder : public TableEncoder {
 public:
  Gb18030IndexEncoder();
  Result FillRepresentable(uint32_t* set) override;
};

Result CreateGb18030IndexEncoder(qvISupports* outer, const QvID& iid, void** result);

}  // namespace kelvo
