// The GB18030 four-byte form b0 b1 b2 b3 (b0, b2 in 0x81-0xFE; b1, b3 in
// 0x30-0x39) as a linear index, limited to the first 65,536 sequences
// (0x81 0x30 0x81 0x30 to 0x86 0x32 0x82 0x35) so the index fits a 16-bit
// charset code; the GB18030 tables map those indices.
#pragma once
#include <cstdint>

namespace kelvo {

inline constexpr int kGb18030FourByteLength = 4;

// Reads the four bytes at `in` (the caller has checked that 4 are there).
bool ScanGb18030FourByte(const uint8_t* in, uint16_t* code);

// Writes an index 0-0xFFFF as its four bytes; needs room 4.
int GenerateGb18030FourByte(uint16_t code, uint8_t* out, uint32_t room, int32_t* written);

}  // namespace kelvo
