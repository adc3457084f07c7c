/*
 * Supplies what the GBK conversion loop asks for beyond its own table: two table-driven
 * sub-decoders, made at first need and kept by the base class, and the arithmetic that turns a
 * four-byte code into a surrogate pair.
 */
#include "converters/eastasian/gb18030_decoder.h"

#include <new>

#include "converters/base/table_decoder.h"
#include "support/component_constructor.h"
#include "tables/mapping_tables.h"
#include "tables/shift_tables.h"

namespace kelvo {

UnicodeDecoder* Gb18030Decoder::CreateExtensionDecoder() {
  return new (std::nothrow) TableDecoder(&kTwoByteShiftTable, &kGb18030TwoByteExtensionDecoding, 1);
}

UnicodeDecoder* Gb18030Decoder::CreateFourByteDecoder() {
  return new (std::nothrow) TableDecoder(&kGb18030FourByteShiftTable, &kGb18030FourByteDecoding, 1);
}

bool Gb18030Decoder::DecodeSupplementary(const uint8_t* b, Unichar* pair) {
  if (b[0] < 0x90 || b[0] > 0xFE || b[1] < 0x30 || b[1] > 0x39 || b[2] < 0x81 || b[2] > 0xFE || b[3] < 0x30 ||
      b[3] > 0x39)
    return false;
  // The bytes are digits of one number counted from U+10000; the second to fourth run over 10, 126
  // and 10 values. 0x90308130 gives 0, so D800 DC00; 0xE3329A35 gives 0xFFFFF, so DBFF DFFF.
  const uint32_t a = (b[0] - 0x90u) * 12600u + (b[1] - 0x30u) * 1260u + (b[2] - 0x81u) * 10u + (b[3] - 0x30u);
  // 0xE3329A35 is U+10FFFF; the codes after it name no character.
  if (a > 0xFFFFF) return false;
  pair[0] = static_cast<Unichar>(0xD800 + (a >> 10));
  pair[1] = static_cast<Unichar>(0xDC00 + (a & 0x3FF));
  return true;
}

Result CreateGb18030Decoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<Gb18030Decoder>(outer, iid, result);
}

}  // namespace kelvo
