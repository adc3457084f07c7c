// Table encoding through a direct form (see engine/table_encode.h), 8 units
// at a time: the 8 entries of a block are gathered into one vector, and a
// shuffle chosen by which of them are one byte long packs their bytes
// together, so that the bytes of a block take one store and one add instead
// of a store and an add per character that each wait on the last.
//
// When the form writes ASCII as itself, runs of 32 units below 0x80 and
// more are narrowed 16 at a time without the table, and with a paged form
// so is a block of 8 of them. A form with a flat table is read there, one
// read per character; the others through their page index. The kernels leave the decisions to the caller
// wherever the form does: they stop before the first block with an
// undecided entry (after writing the units before it) and wherever the
// room ends.
#pragma once
#include <cstdint>

#include "engine/kernels/cpu_level.h"
#include "host/qv_unichar.h"

namespace kelvo {
struct DirectEncodeForm;
}

namespace kelvo::kernels {

struct DirectEncodeDone {
  int32_t units;  // of the source, all of them written
  int32_t bytes;  // written, and nothing past them
};

// EncodeDirectBlocks(form, src, n, dest, room) writes the bytes of
// src[0, units) for the longest run of units from the start whose entries
// in the form are all decided (below 0xFFFF) and whose bytes fit in room, taken in whole blocks
// of 8 but for the decided units before the first undecided one; it may
// stop earlier, within 16 bytes of the end of the room or within 8 units of
// the end of the source. Writes nothing past dest + bytes.
#if KELVO_X86_LEVELS
namespace ssse3 {
DirectEncodeDone EncodeDirectBlocks(const DirectEncodeForm& form, const Unichar* src, int32_t n, uint8_t* dest,
                                    int32_t room);
}  // namespace ssse3
namespace avx2 {
DirectEncodeDone EncodeDirectBlocks(const DirectEncodeForm& form, const Unichar* src, int32_t n, uint8_t* dest,
                                    int32_t room);
}  // namespace avx2
#endif

}  // namespace kelvo::kernels
