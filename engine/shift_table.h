// ShiftTable: how a charset's bytes form sequences. The class picks one of
// 21 scanners (bytes to a 16-bit charset code) and generators (code to
// bytes); MULTI_RANGE tables also list byte ranges with their own length
// and sub-class.
#pragma once
#include <cstdint>

namespace kelvo {

enum ShiftClass : int16_t {
  ONE_BYTE = 0,
  TWO_BYTE = 1,
  MULTI_RANGE = 2,
  EUC_TWO_BYTE = 3,
  EUC_SS3_TWO_BYTE = 4,
  EUC_TW_PLANE_2 = 5,
  TWO_BYTE_LE = 6,
  UCS4_BE = 7,
  UCS4_LE = 8,
  EUC_TW_PLANE_3 = 9,
  EUC_TW_PLANE_4 = 10,
  EUC_TW_PLANE_5 = 11,
  EUC_TW_PLANE_6 = 12,
  EUC_TW_PLANE_7 = 13,
  ONE_BYTE_GL = 14,
  HANGUL_COMPOSED_8BIT = 15,
  HANGUL_COMPOSED_7BIT = 16,
  JOHAB_HANGUL = 17,
  JOHAB_SYMBOL = 18,
  GB18030_FOUR_BYTE = 19,
  TWO_BYTE_ALT = 20,
};

enum RangeSubClass : uint8_t {
  RANGE_ONE_BYTE = 0,
  RANGE_TWO_BYTE = 1,
  RANGE_TWO_BYTE_GR = 2,
  RANGE_SS2_BYTE = 3,
  RANGE_UTF8_TWO = 4,
  RANGE_UTF8_THREE = 5,
};

struct ShiftCell {
  uint8_t subClass;
  uint8_t length;
  uint8_t inputLow;
  uint8_t inputHigh;
  uint8_t outputLowHigh;  // output low, high byte
  uint8_t outputLowLow;   // output low, low byte
  uint8_t outputHighHigh;
  uint8_t outputHighLow;
};

inline constexpr int kMaxShiftCells = 8;

struct ShiftTable {
  int16_t itemCount;  // cells in use; MULTI_RANGE only
  int16_t shiftClass;
  ShiftCell cells[kMaxShiftCells];
};

// Reads one sequence at `in`. Returns 1 with *code and *consumed set, or 0
// when there is none here (too few bytes, or bytes the class rejects).
// `state` is reserved: callers pass null and no scanner reads it.
int ScanSequence(const ShiftTable* table, int32_t* state, const uint8_t* in, uint16_t* code,
                 int32_t inLength, int32_t* consumed);

// Writes the bytes of `code`. Returns 1 with *written set, or 0 (nothing
// written) when `room` is too small or no MULTI_RANGE cell covers the code.
int GenerateSequence(const ShiftTable* table, int32_t* state, uint16_t code, uint8_t* out,
                     uint32_t room, int32_t* written);

}  // namespace kelvo
