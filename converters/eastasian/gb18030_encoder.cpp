/*
 * Fills in the steps GbkEncoder falls back on when its own index has no code: two table-driven
 * sub-encoders and the computed four-byte form of a surrogate pair.
 */
#include "converters/eastasian/gb18030_encoder.h"

#include <new>

#include "converters/base/table_encoder.h"
#include "support/component_constructor.h"
#include "tables/mapping_tables.h"
#include "tables/shift_tables.h"

namespace kelvo {

UnicodeEncoder* Gb18030Encoder::CreateExtensionEncoder() {
  return new (std::nothrow) TableEncoder(&kTwoByteShiftTable, &kGb18030TwoByteExtensionEncoding, 2);
}

UnicodeEncoder* Gb18030Encoder::CreateFourByteEncoder() {
  return new (std::nothrow) TableEncoder(&kGb18030FourByteShiftTable, &kGb18030FourByteEncoding, 4);
}

bool Gb18030Encoder::EncodeSurrogatePair(Unichar high, Unichar low, uint8_t* bytes) {
  // The base loop passes whatever unit follows a high half, so this test is what rejects an
  // unpaired one.
  if (high < 0xD800 || high > 0xDBFF || low < 0xDC00 || low > 0xDFFF) return false;
  // For U+1F600 (D83D DE00) e is 62976, which splits into 4, 9, 123 and 6 and gives 94 39 FC 36.
  const uint32_t e = (high - 0xD800u) * 1024u + (low - 0xDC00u);
  bytes[0] = static_cast<uint8_t>(e / 12600 + 0x90);
  bytes[1] = static_cast<uint8_t>(e % 12600 / 1260 + 0x30);
  bytes[2] = static_cast<uint8_t>(e % 1260 / 10 + 0x81);
  bytes[3] = static_cast<uint8_t>(e % 10 + 0x30);
  return true;
}

Result CreateGb18030Encoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<Gb18030Encoder>(outer, iid, result);
}

}  // namespace kelvo
