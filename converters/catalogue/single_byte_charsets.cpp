// The constructors of the table-driven converters, one per line of the
// generated table_charsets.inc. ONE_BYTE decoders build a 256-entry table
// once; TABLE decoders and encoders look codes up through a shift table
// (T.61-8bit's MULTI_RANGE tables read a diacritic byte and the letter after
// it as one character; its encoder's table also places a diacritic followed by
// a space, which is how the thirteen spacing marks are written).
#include "converters/catalogue/single_byte_charsets.h"

#include "converters/catalogue/constructor_routines.h"
#include "tables/mapping_tables.h"
#include "tables/shift_tables.h"

namespace kelvo {
namespace {

Result BindDecoderONE_BYTE(const ShiftTable* shift, const MappingTable* table, int32_t, qvISupports* outer,
                           const QvID& iid, void** result) {
  return CreateOneByteDecoder(shift, table, outer, iid, result);
}

Result BindDecoderTABLE(const ShiftTable* shift, const MappingTable* table, int32_t length, qvISupports* outer,
                        const QvID& iid, void** result) {
  return CreateTableDecoder(shift, table, length, outer, iid, result);
}

Result BindEncoderTABLE(const ShiftTable* shift, const MappingTable* table, int32_t length, qvISupports* outer,
                        const QvID& iid, void** result) {
  return CreateTableEncoder(shift, table, length, outer, iid, result);
}

}  // namespace

#define TABLE_DECODER(Ident, charset, list, routine, shift, table, length)       \
  Result Create##Ident##Decoder(qvISupports* outer, const QvID& iid, void** result) { \
    return BindDecoder##routine(&shift, &table, length, outer, iid, result);        \
  }
#define TABLE_ENCODER(Ident, charset, list, routine, shift, table, length)       \
  Result Create##Ident##Encoder(qvISupports* outer, const QvID& iid, void** result) { \
    return BindEncoder##routine(&shift, &table, length, outer, iid, result);        \
  }
#include "converters/catalogue/table_charsets.inc"
#undef TABLE_DECODER
#undef TABLE_ENCODER

}  // namespace kelvo
