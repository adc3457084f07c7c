// The single-byte window maps of the generated tables, made on first use
// and shared by every encoder of a table for the life of the library.
#pragma once
#include <cstdint>

#include "engine/mapping_table.h"
#include "engine/one_byte_encode.h"

namespace kelvo {

// The map of a generated table (one of the registry of all tables); null for
// any other table.
const OneByteWindowMap* SharedOneByteWindowMap(const MappingTable* table);

// The window map the encode helper passes for a call of `srcLength` units:
// very short calls would spend more on finding the map than they save.
inline const OneByteWindowMap* WindowMapForCall(const MappingTable* table, int32_t srcLength) {
  return srcLength >= 32 ? SharedOneByteWindowMap(table) : nullptr;
}

// The encode helper's single-byte loop, with the shared map of the table.
inline Result EncodeOneByte(const Unichar* src, int32_t* srcLength, uint8_t* dest, int32_t* destLength,
                            const MappingTable* mappingTable) {
  return EncodeOneByteWith(src, srcLength, dest, destLength, mappingTable,
                           WindowMapForCall(mappingTable, *srcLength));
}

}  // namespace kelvo
