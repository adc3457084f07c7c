/*
 * Converts between a precomposed Hangul syllable and its sequence of jamo byte pairs. Both
 * directions rest on the arithmetic of the Unicode block, where a syllable's offset from
 * kHangulFirst is (initial * 21 + vowel) * 28 + final. Consonants need tables in each direction
 * because some can stand in only one of the two places, while the vowels are contiguous and need
 * only an offset. Failure is reported by false or 0 and leaves the outputs untouched.
 */
#include "engine/composed_hangul.h"

namespace kelvo {

namespace {

constexpr uint8_t kNone = 0xFF;

// Position among the 19 leading consonants of the jamo bytes 0xA1-0xBE;
// kNone for jamo that cannot begin a syllable.
constexpr uint8_t kInitialIndex[30] = {
    0x00, 0x01, kNone, 0x02, kNone, kNone, 0x03, 0x04, 0x05, kNone, kNone, kNone, kNone, kNone, kNone,
    kNone, 0x06, 0x07, 0x08, kNone, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12};

// Position among the trailing consonants (1-27; 0 is "no final") of the
// same jamo bytes; kNone for jamo that cannot end a syllable.
constexpr uint8_t kFinalIndex[30] = {
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, kNone, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E,
    0x0F, 0x10, 0x11, kNone, 0x12, 0x13, 0x14, 0x15, 0x16, kNone, 0x17, 0x18, 0x19, 0x1A, 0x1B};

// The inverse tables: jamo byte of each initial and final position.
constexpr uint8_t kInitialByte[19] = {0xA1, 0xA2, 0xA4, 0xA7, 0xA8, 0xA9, 0xB1, 0xB2, 0xB3, 0xB5,
                                      0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE};
// Entry 0 is the fill byte, so a syllable without a final needs no branch when written.
constexpr uint8_t kFinalByte[28] = {0xD4, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA9, 0xAA,
                                    0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xB0, 0xB1, 0xB2, 0xB4, 0xB5,
                                    0xB6, 0xB7, 0xB8, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE};

constexpr uint8_t kJamoRow = 0xA4;
constexpr uint8_t kFill = 0xD4;
constexpr uint8_t kConsonantFirst = 0xA1, kConsonantLast = 0xBE;
constexpr uint8_t kVowelFirst = 0xBF, kVowelLast = 0xD3;

struct Jamo {
  int initial, vowel, final;
};

inline bool SplitSyllable(uint16_t code, Jamo* j) {
  if (code < kHangulFirst || code > kHangulLast) return false;
  // U+D55C has offset 10588: 10588 / 588 gives initial 18, and the remainder 4 gives vowel 0 and
  // final 4.
  const int s = code - kHangulFirst;
  j->initial = s / (kHangulVowels * kHangulFinals);
  j->vowel = (s % (kHangulVowels * kHangulFinals)) / kHangulFinals;
  j->final = s % kHangulFinals;
  return true;
}

}  // namespace

bool ScanComposedHangul(const uint8_t* in, uint8_t mask, uint16_t* code) {
  // The constants are masked, not the input, so with 0x7F a byte that has bit 7 set is refused.
  const uint8_t row = kJamoRow & mask;
  if (in[0] != row || in[2] != row || in[4] != row || in[6] != row || in[1] != (kFill & mask)) return false;
  const uint8_t lo = kConsonantFirst & mask, hi = kConsonantLast & mask;
  if (in[3] < lo || in[3] > hi) return false;
  // Both operands have lost the same bit, so the difference is the table index under either mask,
  // and the range check keeps it within 0-29.
  const uint8_t l = kInitialIndex[in[3] - lo];
  if (l == kNone) return false;
  if (in[5] < (kVowelFirst & mask) || in[5] > (kVowelLast & mask)) return false;
  const int v = in[5] - (kVowelFirst & mask);
  int t = 0;
  if (in[7] != (kFill & mask)) {
    if (in[7] < lo || in[7] > hi) return false;
    // The table holds no 0, so t stays 0 only for the fill byte.
    t = kFinalIndex[in[7] - lo];
    if (t == kNone) return false;
  }
  *code = static_cast<uint16_t>(kHangulFirst + (l * kHangulVowels + v) * kHangulFinals + t);
  return true;
}

int GenerateComposedHangul8(uint16_t code, uint8_t* out, uint32_t room, int32_t* written) {
  Jamo j;
  if (room < kComposedHangulLength || !SplitSyllable(code, &j)) return 0;
  // U+D55C comes out as A4 D4 A4 BE A4 BF A4 A4.
  out[0] = kJamoRow;
  out[1] = kFill;
  out[2] = kJamoRow;
  out[3] = kInitialByte[j.initial];
  out[4] = kJamoRow;
  out[5] = static_cast<uint8_t>(kVowelFirst + j.vowel);
  out[6] = kJamoRow;
  out[7] = kFinalByte[j.final];
  *written = kComposedHangulLength;
  return 1;
}

int GenerateComposedHangul7(uint16_t code, uint8_t* out, uint32_t room, int32_t* written) {
  Jamo j;
  if (room < kComposedHangulLength || !SplitSyllable(code, &j)) return 0;
  // U+D55C comes out as 24 3E 24 3F 24 24.
  out[0] = kJamoRow & 0x7F;
  out[1] = kInitialByte[j.initial] & 0x7F;
  out[2] = kJamoRow & 0x7F;
  out[3] = static_cast<uint8_t>((kVowelFirst + j.vowel) & 0x7F);
  out[4] = kJamoRow & 0x7F;
  out[5] = kFinalByte[j.final] & 0x7F;
  *written = 6;
  return 1;
}

}  // namespace kelvo
