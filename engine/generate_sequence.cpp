/*
 * Forwards to the inline sequence writer; the state argument is accepted but not used.
 */
#include "engine/generate_sequence_inline.h"

namespace kelvo {

int GenerateSequence(const ShiftTable* table, int32_t* /*state*/, uint16_t code, uint8_t* out, uint32_t room,
                     int32_t* written) {
  return GenerateSequenceInline(table, code, out, room, written);
}

}  // namespace kelvo
