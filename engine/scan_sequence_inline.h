// Reading one byte sequence of a table-driven charset as a 16-bit code,
// written inline so the decode loops compile the class dispatch into their
// own loop (one predictable branch per character instead of a call);
// ScanSequence is the same code out of line.
//
// Every scanner checks the in length against every byte it reads, so a
// scanner never looks past inLength even where the callers could not give it
// fewer bytes than it needs (the single-byte classes) or where a table's cell
// would let it (a MULTI_RANGE cell shorter than its sub-class reads).
#pragma once
#include <cstdint>

#include "engine/composed_hangul.h"
#include "engine/gb18030_four_byte.h"
#include "engine/johab.h"
#include "engine/shift_table.h"

namespace kelvo {

namespace scan_detail {

// The code of a well-formed but invalid sequence: no mapping table used with
// the EUC classes maps it, so the bytes decode to U+FFFD and are consumed.
inline constexpr uint16_t kInvalidMarker = 0x00FF;

inline bool IsGR94(uint8_t b) { return b >= 0xA1 && b <= 0xFE; }

inline int Found(uint16_t* code, int32_t* consumed, uint32_t c, int32_t n) {
  *code = static_cast<uint16_t>(c);
  *consumed = n;
  return 1;
}

// EUC_TW_PLANE_2 .. EUC_TW_PLANE_7: 0x8E, the plane byte, two GR bytes.
inline int ScanEucTwPlane(uint8_t planeByte, const uint8_t* in, int32_t n, uint16_t* code, int32_t* consumed) {
  if (n < 4 || in[0] != 0x8E) return 0;
  if (in[1] != planeByte) return Found(code, consumed, kInvalidMarker, 2);
  if (!IsGR94(in[2])) return Found(code, consumed, kInvalidMarker, 3);
  if (!IsGR94(in[3])) return Found(code, consumed, kInvalidMarker, 4);
  return Found(code, consumed, (in[2] & 0x7Fu) << 8 | (in[3] & 0x7Fu), 4);
}

// Bytes each sub-class reads, whatever the cell's length says.
inline int32_t SubClassReads(uint8_t subClass) {
  switch (subClass) {
    case RANGE_ONE_BYTE: return 1;
    case RANGE_UTF8_THREE: return 3;
    default: return 2;
  }
}

inline int ScanMultiRange(const ShiftTable* table, const uint8_t* in, int32_t n, uint16_t* code, int32_t* consumed) {
  const int count = table->itemCount < kMaxShiftCells ? table->itemCount : kMaxShiftCells;
  const uint8_t b0 = in[0];
  for (int i = 0; i < count; ++i) {
    const ShiftCell& cell = table->cells[i];
    if (b0 < cell.inputLow || b0 > cell.inputHigh) continue;
    // The first cell holding the byte decides; a short input does not make
    // the search go on to later cells.
    const int32_t length = cell.length;
    const int32_t reads = SubClassReads(cell.subClass);
    if (length == 0 || n < length || n < reads) return 0;
    switch (cell.subClass) {
      case RANGE_ONE_BYTE: return Found(code, consumed, b0, length);
      case RANGE_TWO_BYTE: return Found(code, consumed, b0 << 8 | in[1], length);
      case RANGE_TWO_BYTE_GR: return Found(code, consumed, (b0 & 0x7Fu) << 8 | (in[1] & 0x7Fu), length);
      case RANGE_SS2_BYTE: return Found(code, consumed, in[1], length);
      case RANGE_UTF8_TWO: return Found(code, consumed, (b0 & 0x1Fu) << 6 | (in[1] & 0x3Fu), length);
      case RANGE_UTF8_THREE:
        return Found(code, consumed, (b0 & 0x0Fu) << 12 | (in[1] & 0x3Fu) << 6 | (in[2] & 0x3Fu), length);
      default: return 0;  // no table has other sub-classes
    }
  }
  return 0;
}

}  // namespace scan_detail

[[gnu::always_inline]] inline int ScanSequenceInline(const ShiftTable* table, const uint8_t* in, uint16_t* code,
                                                    int32_t inLength, int32_t* consumed) {
  using namespace scan_detail;
  const int32_t n = inLength;
  if (n < 1) return 0;
  switch (table->shiftClass) {
    case ONE_BYTE: return Found(code, consumed, in[0], 1);
    case ONE_BYTE_GL: return Found(code, consumed, in[0] | 0x80u, 1);
    case TWO_BYTE:
    case TWO_BYTE_ALT:
      if (n < 2) return 0;
      return Found(code, consumed, in[0] << 8 | in[1], 2);
    case TWO_BYTE_LE:
      if (n < 2) return 0;
      return Found(code, consumed, in[1] << 8 | in[0], 2);
    case MULTI_RANGE: return ScanMultiRange(table, in, n, code, consumed);
    case EUC_TWO_BYTE:
      if (n < 2) return 0;
      if (in[1] <= 0xA0 || in[1] == 0xFF) return Found(code, consumed, kInvalidMarker, 2);
      return Found(code, consumed, (in[0] & 0x7Fu) << 8 | (in[1] & 0x7Fu), 2);
    case EUC_SS3_TWO_BYTE:
      if (n < 3 || in[0] != 0x8F) return 0;
      if (!IsGR94(in[1])) return Found(code, consumed, kInvalidMarker, 2);
      if (!IsGR94(in[2])) return Found(code, consumed, kInvalidMarker, 3);
      return Found(code, consumed, (in[1] & 0x7Fu) << 8 | (in[2] & 0x7Fu), 3);
    case EUC_TW_PLANE_2: return ScanEucTwPlane(0xA2, in, n, code, consumed);
    case EUC_TW_PLANE_3: return ScanEucTwPlane(0xA3, in, n, code, consumed);
    case EUC_TW_PLANE_4: return ScanEucTwPlane(0xA4, in, n, code, consumed);
    case EUC_TW_PLANE_5: return ScanEucTwPlane(0xA5, in, n, code, consumed);
    case EUC_TW_PLANE_6: return ScanEucTwPlane(0xA6, in, n, code, consumed);
    case EUC_TW_PLANE_7: return ScanEucTwPlane(0xA7, in, n, code, consumed);
    case UCS4_BE:
      if (n < 4) return 0;
      if (in[0] | in[1]) return Found(code, consumed, 0xFFFD, 4);  // outside the BMP
      return Found(code, consumed, in[2] << 8 | in[3], 4);
    case UCS4_LE:
      if (n < 4) return 0;
      if (in[2] | in[3]) return Found(code, consumed, 0xFFFD, 4);
      return Found(code, consumed, in[1] << 8 | in[0], 4);
    case HANGUL_COMPOSED_8BIT:
    case HANGUL_COMPOSED_7BIT: {
      if (n < kComposedHangulLength) return 0;
      const uint8_t mask = table->shiftClass == HANGUL_COMPOSED_8BIT ? 0xFF : 0x7F;
      uint16_t c;
      if (!ScanComposedHangul(in, mask, &c)) return 0;
      return Found(code, consumed, c, kComposedHangulLength);
    }
    case JOHAB_HANGUL: {
      uint16_t c;
      if (n < 2 || !ScanJohabHangul(in, &c)) return 0;
      return Found(code, consumed, c, 2);
    }
    case JOHAB_SYMBOL:
      if (n < 2) return 0;
      return Found(code, consumed, JohabSymbolToKsc(in[0], in[1]), 2);
    case GB18030_FOUR_BYTE: {
      uint16_t c;
      if (n < kGb18030FourByteLength || !ScanGb18030FourByte(in, &c)) return 0;
      return Found(code, consumed, c, kGb18030FourByteLength);
    }
    default: return 0;  // no table has another class
  }
}

}  // namespace kelvo
