// The table-driven converters of the catalogue: their constructors, declared
// from the generated list table_charsets.inc (one line per converter, made
// by tools/gen_catalogue.py from the mapping lists' headers), and the
// registry of them the tests walk.
//   Result CreateWindows1251Decoder(qvISupports* outer, const QvID& iid, void** result);
//   Result CreateWindows1251Encoder(qvISupports* outer, const QvID& iid, void** result);
#pragma once
#include <cstddef>
#include <iterator>

#include "host/qv_module.h"
#include "host/qv_supports.h"

namespace kelvo {

#define TABLE_DECODER(Ident, charset, list, routine, shift, table, length) \
  Result Create##Ident##Decoder(qvISupports* outer, const QvID& iid, void** result);
#define TABLE_ENCODER(Ident, charset, list, routine, shift, table, length) \
  Result Create##Ident##Encoder(qvISupports* outer, const QvID& iid, void** result);
#include "converters/catalogue/table_charsets.inc"
#undef TABLE_DECODER
#undef TABLE_ENCODER

// One table-driven converter: its charset, direction, the mapping list
// (tables/source/<list>.txt) its table is generated from, and its constructor.
struct TableConverter {
  const char* charset;
  bool isEncoder;
  const char* list;
  qvConstructorProc constructor;
};

inline constexpr TableConverter kTableConverters[] = {
#define TABLE_DECODER(Ident, charset, list, routine, shift, table, length) \
  {charset, false, list, &Create##Ident##Decoder},
#define TABLE_ENCODER(Ident, charset, list, routine, shift, table, length) \
  {charset, true, list, &Create##Ident##Encoder},
#include "converters/catalogue/table_charsets.inc"
#undef TABLE_DECODER
#undef TABLE_ENCODER
};

inline constexpr size_t kTableConverterCount = std::size(kTableConverters);

}  // namespace kelvo
