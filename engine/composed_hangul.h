// The KS X 1001 composed form of a Hangul syllable: fill character, initial,
// vowel and final jamo, each as a two-byte code of row 0x24 ("A4 D4 A4 A1 A4
// BF A4 D4" is U+AC00). The 8-bit form uses the bytes as they stand, the
// 7-bit form the same bytes with bit 7 cleared.
#pragma once
#include <cstdint>

namespace kelvo {

inline constexpr uint16_t kHangulFirst = 0xAC00;
inline constexpr uint16_t kHangulLast = 0xD7A3;
inline constexpr int kHangulVowels = 21;
inline constexpr int kHangulFinals = 28;  // 27 trailing consonants plus "none"
inline constexpr int kComposedHangulLength = 8;

// Reads the eight bytes at `in` (the caller has checked that 8 are there),
// `mask` 0xFF or 0x7F. False when the bytes are not a composed syllable.
bool ScanComposedHangul(const uint8_t* in, uint8_t mask, uint16_t* code);

// Writes the 8-bit eight-byte form of a syllable. Needs 8 bytes of room.
// Codes outside U+AC00-U+D7A3 write nothing and return 0.
int GenerateComposedHangul8(uint16_t code, uint8_t* out, uint32_t room, int32_t* written);

// Writes the 7-bit form, which leaves out the fill pair: six bytes, yet the
// room asked for stays 8 (what the 8-bit form would need), so a caller that
// sized its buffer by the eight-byte form is never short.
int GenerateComposedHangul7(uint16_t code, uint8_t* out, uint32_t room, int32_t* written);

}  // namespace kelvo
