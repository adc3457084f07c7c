/*
 * Converts two-byte Johab codes to and from Hangul syllables by table and arithmetic, and to and
 * from KS X 1001 codes by arithmetic alone. A syllable is taken apart into initial, vowel and
 * final positions, and the constant tables map those positions to 5-bit fields and back. Each
 * table pair must stay mutually inverse, or a syllable would not survive a round trip. No state is
 * kept between calls.
 */
#include "engine/johab.h"

#include "engine/composed_hangul.h"

namespace kelvo {

namespace {

constexpr uint8_t X = 0xFF;  // a field value no syllable uses

// Field value to jamo position, per field.
constexpr uint8_t kInitialOfField[32] = {X,    X,    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                                         0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, X,
                                         X,    X,    X,    X,    X,    X,    X,    X,    X,    X};
// Vowel fields run 3-7, 10-15, 18-23 and 26-29, so the gaps rule out a plain offset.
constexpr uint8_t kVowelOfField[32] = {X,    X,    X,    0x00, 0x01, 0x02, 0x03, 0x04, X,    X,    0x05,
                                       0x06, 0x07, 0x08, 0x09, 0x0A, X,    X,    0x0B, 0x0C, 0x0D, 0x0E,
                                       0x0F, 0x10, X,    X,    0x11, 0x12, 0x13, 0x14, X,    X};
constexpr uint8_t kFinalOfField[32] = {X,    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09,
                                       0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, X,    0x11, 0x12, 0x13,
                                       0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, X,    X};

// Jamo position to field value.
constexpr uint8_t kVowelField[21] = {0x03, 0x04, 0x05, 0x06, 0x07, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
                                     0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x1A, 0x1B, 0x1C, 0x1D};
// Field 0x12 is skipped: position 16 gives 0x11 and position 17 gives 0x13.
constexpr uint8_t kFinalField[28] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
                                     0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x13, 0x14, 0x15,
                                     0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D};

}  // namespace

bool ScanJohabHangul(const uint8_t* in, uint16_t* code) {
  const uint32_t w = static_cast<uint32_t>(in[0]) << 8 | in[1];
  if (!(w & 0x8000u)) return false;
  const uint8_t l = kInitialOfField[(w >> 10) & 31], v = kVowelOfField[(w >> 5) & 31],
                t = kFinalOfField[w & 31];
  // Checked before the arithmetic, since X would otherwise count as position 255; *code stays
  // untouched on failure.
  if (l == X || v == X || t == X) return false;
  *code = static_cast<uint16_t>(kHangulFirst + (l * kHangulVowels + v) * kHangulFinals + t);
  return true;
}

int GenerateJohabHangul(uint16_t code, uint8_t* out, uint32_t room, int32_t* written) {
  if (room < 2 || code < kHangulFirst || code > kHangulLast) return 0;
  const int s = code - kHangulFirst;
  const int l = s / (kHangulVowels * kHangulFinals);
  const int v = (s % (kHangulVowels * kHangulFinals)) / kHangulFinals;
  const int t = s % kHangulFinals;
  // Initials have no gaps, so adding 2 replaces a table. U+AC00 has positions 0, 0, 0 and gives
  // 0x8000 + 0x800 + 0x60 + 1 = 0x8861.
  const uint32_t w = 0x8000u + (l + 2) * 1024u + kVowelField[v] * 32u + kFinalField[t];
  out[0] = static_cast<uint8_t>(w >> 8);
  out[1] = static_cast<uint8_t>(w);
  *written = 2;
  return 1;
}

uint16_t JohabSymbolToKsc(uint8_t lead, uint8_t trail) {
  // Two KS X 1001 rows share a lead: the odd row takes the low trail ranges
  // (0x31-0x7E, 0x91-0xA0), the even row the high one (0xA1-0xFE). Lead
  // 0xD8 holds the two rows left over, 0x49 and 0x7E.
  int high = 2 * (lead - (lead < 0xDF ? 0xC8 : 0xBB)) - (trail < 0xA1 ? 1 : 0);
  if (lead == 0xD8) high += trail > 0xA0 ? 0x5E : 0x2A;
  // From lead 0xE0 the rows pair up starting at an even one: 0xE0 0x31 gives 73 + 1 = 0x4A.
  if (lead > 0xDF && lead < 0xFA) high += 1;
  // The two low trail ranges join without a gap: 0x7E gives 0x6E and 0x91 gives 0x6F.
  const int low = trail - (trail >= 0xA1 ? 0x80 : trail > 0x7E ? 0x22 : 0x10);
  return static_cast<uint16_t>((high & 0xFF) << 8 | (low & 0xFF));
}

int GenerateJohabSymbol(uint16_t code, uint8_t* out, uint32_t room, int32_t* written) {
  if (room < 2) return 0;
  // Dropping bit 7 of both bytes makes 0xB0A1 and 0x3021 the same code.
  const int r = (code >> 8) & 0x7F, c = code & 0x7F;
  const bool hanja = r >= 0x4A && r <= 0x7D;
  // Brings both leftover rows to lead 0xD8: row 0x49 gives 0xED - 0x15, row 0x7E gives 0xFA -
  // 0x22.
  const int adjust = r == 0x49 ? 0x15 : r == 0x7E ? 0x22 : 0;
  const int lead = (r + (hanja ? 0 : 1)) / 2 + (r < 0x4A ? 0xC8 : 0xBB) - adjust;
  const int trail = ((r + (hanja ? 1 : 0)) & 1) ? c + (c > 0x6E ? 0x22 : 0x10) : c + 0x80;
  out[0] = static_cast<uint8_t>(lead);
  out[1] = static_cast<uint8_t>(trail);
  *written = 2;
  return 1;
}

}  // namespace kelvo
