// Johab (KS X 1001 annex 3): Hangul syllables as three 5-bit jamo fields
// under a set bit 15, and the symbol and Hanja area, whose two-byte codes
// are a reshuffle of the KS X 1001 rows 0x21-0x7E.
#pragma once
#include <cstdint>

namespace kelvo {

// Reads the two bytes at `in` (the caller has checked that 2 are there) as
// a Hangul syllable. False when bit 15 is clear or a field holds a value no
// syllable uses (the fill values of initial and vowel included).
bool ScanJohabHangul(const uint8_t* in, uint16_t* code);

// Writes a syllable U+AC00-U+D7A3 as two bytes; other codes write nothing
// and return 0, as does room below 2.
int GenerateJohabHangul(uint16_t code, uint8_t* out, uint32_t room, int32_t* written);

// The KS X 1001 code of the Johab symbol or Hanja sequence lead, trail.
// Not validated: which leads get here is decided by the caller's ranges.
uint16_t JohabSymbolToKsc(uint8_t lead, uint8_t trail);

// The inverse: a KS X 1001 code (either 7-bit or 8-bit form) to Johab.
int GenerateJohabSymbol(uint16_t code, uint8_t* out, uint32_t room, int32_t* written);

}  // namespace kelvo
