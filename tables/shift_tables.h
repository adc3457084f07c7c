// GENERATED FILE, DO NOT EDIT; regenerate with tools/gen_tables.py from tables/source/shift_tables.txt.

// The shift tables: one per plain class, shared by every charset of
// that class, and the MULTI_RANGE tables with their cells.
#pragma once

#include "engine/shift_table.h"

namespace kelvo {

extern const ShiftTable kOneByteShiftTable;
extern const ShiftTable kTwoByteShiftTable;
extern const ShiftTable kEucTwoByteShiftTable;
extern const ShiftTable kEucSs3TwoByteShiftTable;
extern const ShiftTable kEucTwPlane2ShiftTable;
extern const ShiftTable kEucTwPlane3ShiftTable;
extern const ShiftTable kEucTwPlane4ShiftTable;
extern const ShiftTable kEucTwPlane5ShiftTable;
extern const ShiftTable kEucTwPlane6ShiftTable;
extern const ShiftTable kEucTwPlane7ShiftTable;
extern const ShiftTable kTwoByteLeShiftTable;
extern const ShiftTable kUcs4BeShiftTable;
extern const ShiftTable kUcs4LeShiftTable;
extern const ShiftTable kOneByteGlShiftTable;
extern const ShiftTable kHangulComposed8bitShiftTable;
extern const ShiftTable kHangulComposed7bitShiftTable;
extern const ShiftTable kJohabHangulShiftTable;
extern const ShiftTable kJohabSymbolShiftTable;
extern const ShiftTable kGb18030FourByteShiftTable;
extern const ShiftTable kTwoByteAltShiftTable;
extern const ShiftTable kShiftJisShiftTable;
extern const ShiftTable kEucJpHalfWidthShiftTable;
extern const ShiftTable kT618bitDecodingShiftTable;
extern const ShiftTable kT618bitEncodingShiftTable;

// Every shift table by its name in tables/source/shift_tables.txt, so tests
// can find the table of a list's code class.
struct NamedShiftTable {
  const char* name;
  const ShiftTable* table;
};
inline constexpr int kAllShiftTableCount = 24;
extern const NamedShiftTable kAllShiftTables[kAllShiftTableCount];

}  // namespace kelvo
