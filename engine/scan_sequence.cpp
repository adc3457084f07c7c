/*
 * Wraps the inline scanner as an ordinary function.
 */
#include "engine/scan_sequence_inline.h"

namespace kelvo {

// On 0, `*code` and `*consumed` are left untouched.
int ScanSequence(const ShiftTable* table, int32_t* /*state*/, const uint8_t* in, uint16_t* code,
                 int32_t inLength, int32_t* consumed) {
  return ScanSequenceInline(table, in, code, inLength, consumed);
}

}  // namespace kelvo
