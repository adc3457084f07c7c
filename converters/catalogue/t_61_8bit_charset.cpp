// T.61-8bit: a diacritic byte 0xC1-0xCF and the letter after it form one
// character, so both directions use MULTI_RANGE shift tables. The encoder's
// table differs from the decoder's in one place: its two-byte cell also
// covers a diacritic followed by a space, which is how the thirteen spacing
// marks (U+005E -> 0xC3 0x20 ...) are written; without it no cell could place
// those codes and the characters would be lost.
#include "converters/catalogue/constructor_routines.h"
#include "converters/catalogue/single_byte_charsets.h"
#include "tables/mapping_tables.h"
#include "tables/shift_tables.h"

namespace kelvo {

Result CreateT618bitDecoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateTableDecoder(&kT618bitDecodingShiftTable, &kT618bitDecoding, 1, outer, iid, result);
}

Result CreateT618bitEncoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateTableEncoder(&kT618bitEncodingShiftTable, &kT618bitEncoding, 2, outer, iid, result);
}

}  // namespace kelvo
