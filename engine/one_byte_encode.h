// Encoding through a single-byte (ONE_BYTE) shift table: every mapped code
// is written as its low byte. The encode helper's EncodeWithTable sends
// these tables here; the results (bytes, status, counts) are those of its
// general loop, and nothing is written past the bytes reported.
#pragma once
#include <cstdint>

#include "engine/mapping_table.h"
#include "engine/shift_table.h"
#include "host/qv_result.h"
#include "host/unicode_converters.h"

namespace kelvo {

// The scripts of the single-byte charsets (Latin, Greek, Cyrillic, Armenian,
// Hebrew, Arabic) lie below U+0800. For these code points a table gets a
// flat byte map, so a character costs one read instead of two dependent ones.
inline constexpr uint32_t kOneByteWindow = 0x800;

// `bytes[c]` is the byte the table writes for c, or `suspect` when c has no
// mapping. `suspect` is the byte value that the fewest code points of the
// window map to, so a character that does map to it is rare; a block that
// meets `suspect` anywhere goes through the two-level lookup, which tells
// the two cases apart. The map is therefore never wrong, only sometimes not
// decisive.
//
// The map holds no pointer, so a generated one is plain read-only data.
struct OneByteWindowMap {
  uint8_t bytes[kOneByteWindow];
  uint8_t suspect;
  // How far the table writes ASCII as the same bytes: 0x80, 0x7F when only
  // DEL is left out, 0 otherwise.
  int asciiReach;
};

// The map of any table. The library's own single-byte encoding tables have
// theirs generated as static data (tools/gen_tables.py writes this same map),
// so encoding never builds one.
void BuildOneByteWindowMap(const MappingTable* table, OneByteWindowMap* map);

// The fast loop with a given window map (null: none). Blocks of 8 units with
// room for them are written at once: ASCII the table writes unchanged is
// copied, a block below the window goes through `window`, any other through
// the two-level lookup with one test for an unmapped unit per block; a
// block that has one is left to the per-character step, which stops there.
Result EncodeOneByteWith(const Unichar* src, int32_t* srcLength, uint8_t* dest, int32_t* destLength,
                         const MappingTable* mappingTable, const OneByteWindowMap* window);

// One character at a time, the general loop's steps as they stand
// (LookupCode, then GenerateSequence with `shiftTable`). Kept for the tests
// that hold the fast loop to it.
Result EncodeOneBytePlain(const Unichar* src, int32_t* srcLength, uint8_t* dest, int32_t* destLength,
                          const ShiftTable* shiftTable, const MappingTable* mappingTable);

}  // namespace kelvo
