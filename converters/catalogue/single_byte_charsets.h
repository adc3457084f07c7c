// Component constructors of the single-byte charsets (the list is in
// single_byte_charsets.inc), plus T.61-8bit's:
//   Result CreateWindows1251Decoder(qvISupports* outer, const QvID& iid, void** result);
//   Result CreateWindows1251Encoder(qvISupports* outer, const QvID& iid, void** result);
#pragma once
#include "host/qv_supports.h"

namespace kelvo {

#define ONE_BYTE_CHARSET(Ident, decoding, encoding)                               \
  Result Create##Ident##Decoder(qvISupports* outer, const QvID& iid, void** result); \
  Result Create##Ident##Encoder(qvISupports* outer, const QvID& iid, void** result);
#define TABLE_DECODED_CHARSET ONE_BYTE_CHARSET
#define ENCODER_ONLY_CHARSET(Ident, encoding) \
  Result Create##Ident##Encoder(qvISupports* outer, const QvID& iid, void** result);
#include "converters/catalogue/single_byte_charsets.inc"
#undef ONE_BYTE_CHARSET
#undef TABLE_DECODED_CHARSET
#undef ENCODER_ONLY_CHARSET

// T.61-8bit: a diacritic byte and the letter after it are one character.
Result CreateT618bitDecoder(qvISupports* outer, const QvID& iid, void** result);
Result CreateT618bitEncoder(qvISupports* outer, const QvID& iid, void** result);

}  // namespace kelvo
