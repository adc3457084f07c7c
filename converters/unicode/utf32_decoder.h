// UTF-32 decoders of a fixed byte order: "UTF-32BE" and "UTF-32LE".
//
// Each 4-byte value becomes its UTF-16 form: one unit up to U+FFFF (lone
// surrogate values included, as they stand), a surrogate pair from U+10000 to
// U+10FFFF, and U+FFFD for values beyond Unicode. A byte-order mark is not
// treated specially: it is the character U+FEFF (or, in the wrong order, a
// value beyond Unicode). An incomplete group at the end of a call is held and
// completed by the next call, however the bytes are split.
#pragma once
#include <cstdint>

#include "converters/base/basic_decoder.h"

namespace kelvo {

class Utf32Decoder final : public BasicDecoder {
 public:
  explicit Utf32Decoder(bool bigEndian) : bigEndian(bigEndian) {}

  Result Convert(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) override;
  // Two units for every group the bytes can complete: an upper bound.
  Result GetMaxLength(const char* src, int32_t srcLength, int32_t* destLength) override;
  Result Reset() override;

 private:
  uint32_t ValueOf(const uint8_t* group) const;

  const bool bigEndian;
  uint8_t held[3] = {};
  int32_t heldCount = 0;
};

Result CreateUtf32BeDecoder(qvISupports* outer, const QvID& iid, void** result);
Result CreateUtf32LeDecoder(qvISupports* outer, const QvID& iid, void** result);

}  // namespace kelvo
