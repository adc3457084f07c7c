// Writing a 16-bit charset code as the byte sequence of a shift class: the
// inverse of ScanSequence. Nothing is written unless the whole sequence
// fits in `room`. Inline, like the scanners, for the encode loops;
// GenerateSequence is the same code out of line.
#pragma once
#include <cstdint>

#include "engine/composed_hangul.h"
#include "engine/gb18030_four_byte.h"
#include "engine/johab.h"
#include "engine/shift_table.h"

namespace kelvo {

namespace generate_detail {

inline int Put1(uint8_t* out, uint32_t room, int32_t* written, uint32_t a) {
  if (room < 1) return 0;
  out[0] = static_cast<uint8_t>(a);
  *written = 1;
  return 1;
}
inline int Put2(uint8_t* out, uint32_t room, int32_t* written, uint32_t a, uint32_t b) {
  if (room < 2) return 0;
  out[0] = static_cast<uint8_t>(a);
  out[1] = static_cast<uint8_t>(b);
  *written = 2;
  return 1;
}
inline int Put3(uint8_t* out, uint32_t room, int32_t* written, uint32_t a, uint32_t b, uint32_t c) {
  if (room < 3) return 0;
  out[0] = static_cast<uint8_t>(a);
  out[1] = static_cast<uint8_t>(b);
  out[2] = static_cast<uint8_t>(c);
  *written = 3;
  return 1;
}
inline int Put4(uint8_t* out, uint32_t room, int32_t* written, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  if (room < 4) return 0;
  out[0] = static_cast<uint8_t>(a);
  out[1] = static_cast<uint8_t>(b);
  out[2] = static_cast<uint8_t>(c);
  out[3] = static_cast<uint8_t>(d);
  *written = 4;
  return 1;
}

// Bytes each sub-class writes.
inline uint32_t SubClassWrites(uint8_t subClass) {
  switch (subClass) {
    case RANGE_ONE_BYTE: return 1;
    case RANGE_UTF8_THREE: return 3;
    default: return 2;
  }
}

// Writes `code` by one cell that covers it. The room asked for is the
// cell's length, but never less than what the sub-class writes, so a
// malformed cell cannot overrun.
inline int GenerateWithCell(const ShiftCell& cell, uint16_t code, uint8_t* out, uint32_t room, int32_t* written) {
  const uint8_t hi = code >> 8, lo = code & 0xFF;
  const uint32_t length = cell.length;
  const uint32_t writes = SubClassWrites(cell.subClass);
  if (room < length || room < writes) return 0;
  switch (cell.subClass) {
    case RANGE_ONE_BYTE: return Put1(out, room, written, lo);
    case RANGE_TWO_BYTE: return Put2(out, room, written, hi, lo);
    case RANGE_TWO_BYTE_GR: return Put2(out, room, written, hi | 0x80u, lo | 0x80u);
    case RANGE_SS2_BYTE: return Put2(out, room, written, 0x8E, lo);
    case RANGE_UTF8_TWO: return Put2(out, room, written, 0xC0u | ((code >> 6) & 0x1Fu), 0x80u | (code & 0x3Fu));
    case RANGE_UTF8_THREE:
      return Put3(out, room, written, 0xE0u | ((code >> 12) & 0x0Fu), 0x80u | ((code >> 6) & 0x3Fu),
                  0x80u | (code & 0x3Fu));
    // Every table's cells have the length their sub-class writes; written
    // counts the bytes actually stored, so a malformed cell cannot report
    // bytes that were never written.
    default: return 0;  // no table has other sub-classes
  }
}

inline bool CellCovers(const ShiftCell& cell, uint8_t hi, uint8_t lo) {
  // Byte by byte: a cell covers a rectangle of codes, not a numeric range.
  return hi >= cell.outputLowHigh && hi <= cell.outputHighHigh && lo >= cell.outputLowLow && lo <= cell.outputHighLow;
}

inline int GenerateMultiRange(const ShiftTable* table, uint16_t code, uint8_t* out, uint32_t room, int32_t* written) {
  const int count = table->itemCount < kMaxShiftCells ? table->itemCount : kMaxShiftCells;
  const uint8_t hi = code >> 8, lo = code & 0xFF;
  for (int i = 0; i < count; ++i) {
    const ShiftCell& cell = table->cells[i];
    if (!CellCovers(cell, hi, lo)) continue;
    // The first covering cell decides; too little room does not make the
    // search go on.
    return GenerateWithCell(cell, code, out, room, written);
  }
  return 0;
}

}  // namespace generate_detail

[[gnu::always_inline]] inline int GenerateSequenceInline(const ShiftTable* table, uint16_t code, uint8_t* out,
                                                        uint32_t room, int32_t* written) {
  using namespace generate_detail;
  const uint32_t hi = code >> 8, lo = code & 0xFFu;
  switch (table->shiftClass) {
    case ONE_BYTE: return Put1(out, room, written, lo);
    case ONE_BYTE_GL: return Put1(out, room, written, lo & 0x7Fu);
    case TWO_BYTE:
    case TWO_BYTE_ALT: return Put2(out, room, written, hi, lo);
    case TWO_BYTE_LE: return Put2(out, room, written, lo, hi);
    case MULTI_RANGE: return GenerateMultiRange(table, code, out, room, written);
    case EUC_TWO_BYTE: return Put2(out, room, written, hi | 0x80u, lo | 0x80u);
    case EUC_SS3_TWO_BYTE: return Put3(out, room, written, 0x8F, hi | 0x80u, lo | 0x80u);
    case EUC_TW_PLANE_2: return Put4(out, room, written, 0x8E, 0xA2, hi | 0x80u, lo | 0x80u);
    case EUC_TW_PLANE_3: return Put4(out, room, written, 0x8E, 0xA3, hi | 0x80u, lo | 0x80u);
    case EUC_TW_PLANE_4: return Put4(out, room, written, 0x8E, 0xA4, hi | 0x80u, lo | 0x80u);
    case EUC_TW_PLANE_5: return Put4(out, room, written, 0x8E, 0xA5, hi | 0x80u, lo | 0x80u);
    case EUC_TW_PLANE_6: return Put4(out, room, written, 0x8E, 0xA6, hi | 0x80u, lo | 0x80u);
    case EUC_TW_PLANE_7: return Put4(out, room, written, 0x8E, 0xA7, hi | 0x80u, lo | 0x80u);
    case UCS4_BE: return Put4(out, room, written, 0, 0, hi, lo);
    case UCS4_LE: return Put4(out, room, written, lo, hi, 0, 0);
    case HANGUL_COMPOSED_8BIT: return GenerateComposedHangul8(code, out, room, written);
    case HANGUL_COMPOSED_7BIT: return GenerateComposedHangul7(code, out, room, written);
    case JOHAB_HANGUL: return GenerateJohabHangul(code, out, room, written);
    case JOHAB_SYMBOL: return GenerateJohabSymbol(code, out, room, written);
    case GB18030_FOUR_BYTE: return GenerateGb18030FourByte(code, out, room, written);
    default: return 0;  // no table has another class
  }
}

}  // namespace kelvo
