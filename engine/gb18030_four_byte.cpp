/*
 * Maps four-byte sequences to a 16-bit linear index and back, treating the bytes as digits of a
 * mixed-radix number; the two functions are inverses over the whole 16-bit range.
 */
#include "engine/gb18030_four_byte.h"

namespace kelvo {

namespace {
inline bool IsLeadOrThird(uint8_t b) { return b >= 0x81 && b <= 0xFE; }
inline bool IsDigit(uint8_t b) { return b >= 0x30 && b <= 0x39; }
}  // namespace

bool ScanGb18030FourByte(const uint8_t* in, uint16_t* code) {
  if (!IsLeadOrThird(in[0]) || !IsDigit(in[1]) || !IsLeadOrThird(in[2]) || !IsDigit(in[3])) return false;
  // The bytes take 126, 10, 126 and 10 values, hence the weights 12600, 1260, 10 and 1.
  const uint32_t index = ((in[0] - 0x81u) * 10u + (in[1] - 0x30u)) * 1260u + (in[2] - 0x81u) * 10u + (in[3] - 0x30u);
  // 86 32 82 36 gives 52 * 1260 + 16 = 65536, the first index refused.
  if (index >= 0x10000u) return false;
  *code = static_cast<uint16_t>(index);
  return true;
}

int GenerateGb18030FourByte(uint16_t code, uint8_t* out, uint32_t room, int32_t* written) {
  if (room < kGb18030FourByteLength) return 0;
  uint32_t r = code;
  out[0] = static_cast<uint8_t>(r / 12600u + 0x81u);
  r %= 12600u;
  out[1] = static_cast<uint8_t>(r / 1260u + 0x30u);
  r %= 1260u;
  out[2] = static_cast<uint8_t>(r / 10u + 0x81u);
  out[3] = static_cast<uint8_t>(r % 10u + 0x30u);
  *written = kGb18030FourByteLength;
  return 1;
}

}  // namespace kelvo
