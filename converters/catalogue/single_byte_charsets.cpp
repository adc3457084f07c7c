#include "converters/catalogue/single_byte_charsets.h"

#include "converters/catalogue/constructor_routines.h"
#include "tables/mapping_tables.h"
#include "tables/shift_tables.h"

namespace kelvo {

#define ENCODER_ONLY_CHARSET(Ident, encoding)                                               \
  Result Create##Ident##Encoder(qvISupports* outer, const QvID& iid, void** result) {       \
    return CreateTableEncoder(&kOneByteShiftTable, &encoding, 1, outer, iid, result);       \
  }
#define ONE_BYTE_CHARSET(Ident, decoding, encoding)                                         \
  Result Create##Ident##Decoder(qvISupports* outer, const QvID& iid, void** result) {       \
    return CreateOneByteDecoder(&kOneByteShiftTable, &decoding, outer, iid, result);        \
  }                                                                                         \
  ENCODER_ONLY_CHARSET(Ident, encoding)
#define TABLE_DECODED_CHARSET(Ident, decoding, encoding)                                    \
  Result Create##Ident##Decoder(qvISupports* outer, const QvID& iid, void** result) {       \
    return CreateTableDecoder(&kOneByteShiftTable, &decoding, 1, outer, iid, result);       \
  }                                                                                         \
  ENCODER_ONLY_CHARSET(Ident, encoding)
#include "converters/catalogue/single_byte_charsets.inc"
#undef ONE_BYTE_CHARSET
#undef TABLE_DECODED_CHARSET
#undef ENCODER_ONLY_CHARSET

}  // namespace kelvo
