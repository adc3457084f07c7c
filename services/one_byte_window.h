// The window map the encode helper passes to the single-byte loop: the one
// generated next to the table (tables/one_byte_window_maps.h). Tables made at
// run time have none and take the two-level lookup.
#pragma once
#include <cstdint>

#include "engine/mapping_table.h"
#include "engine/one_byte_encode.h"
#include "tables/one_byte_window_maps.h"

namespace kelvo {

// The window map for a call of `srcLength` units: very short calls would
// spend more on reading the map than they save.
inline const OneByteWindowMap* WindowMapForCall(const MappingTable* table, int32_t srcLength) {
  return srcLength >= 32 ? FindOneByteWindowMap(table) : nullptr;
}

// The encode helper's single-byte loop, with the generated map of the table.
inline Result EncodeOneByte(const Unichar* src, int32_t* srcLength, uint8_t* dest, int32_t* destLength,
                            const MappingTable* mappingTable) {
  return EncodeOneByteWith(src, srcLength, dest, destLength, mappingTable,
                           WindowMapForCall(mappingTable, *srcLength));
}

}  // namespace kelvo
