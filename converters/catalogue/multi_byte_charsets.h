// The multi-byte table-driven converters of the catalogue, declared in
// tables/source/charsets.txt: tools/gen_catalogue.py writes, in
// multi_byte_charsets.cpp, each converter's table pairs as static data, its
// constructor (Create<Ident>Decoder / Create<Ident>Encoder over a constructor
// routine of constructor_routines.h) and its entry below, which the tests walk
// to hold every converter to the lists its tables come from.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/mapping_table.h"
#include "engine/shift_table.h"
#include "engine/table_encode.h"
#include "host/decode_helper.h"
#include "host/qv_module.h"

namespace kelvo {

struct MultiByteConverter {
  const char* charset;
  bool isEncoder;
  const char* routine;  // "multi-table", "table" or "no-ascii-table"
  int32_t pairCount;
  const ByteRange* byteRanges;  // decoders: the first-byte range of each pair; encoders: null
  const ShiftTable* const* shiftTables;
  const MappingTable* const* mappingTables;
  const char* const* lists;  // the mapping list of each pair's table, tables/source/<list>.txt
  int32_t maxLength;         // decoders: max length factor; encoders: bytes per character
  qvConstructorProc constructor;
};

extern const MultiByteConverter kMultiByteConverters[];
extern const size_t kMultiByteConverterCount;

// The direct form of each converter of kMultiByteConverters, entry k that of
// converter k (multi_byte_direct_forms.cpp, by the same generator); null for
// the decoders and for encoders whose one pair the plain loops already
// write directly.
extern const DirectEncodeForm* const kMultiByteDirectForms[];

}  // namespace kelvo
