// GENERATED FILE, DO NOT EDIT; regenerate with tools/gen_tables.py from tables/source/shift_tables.txt.

#include "tables/shift_tables.h"

namespace kelvo {

extern const ShiftTable kOneByteShiftTable = {0, ONE_BYTE, {{}}};
extern const ShiftTable kTwoByteShiftTable = {0, TWO_BYTE, {{}}};
extern const ShiftTable kEucTwoByteShiftTable = {0, EUC_TWO_BYTE, {{}}};
extern const ShiftTable kEucSs3TwoByteShiftTable = {0, EUC_SS3_TWO_BYTE, {{}}};
extern const ShiftTable kEucTwPlane2ShiftTable = {0, EUC_TW_PLANE_2, {{}}};
extern const ShiftTable kEucTwPlane3ShiftTable = {0, EUC_TW_PLANE_3, {{}}};
extern const ShiftTable kEucTwPlane4ShiftTable = {0, EUC_TW_PLANE_4, {{}}};
extern const ShiftTable kEucTwPlane5ShiftTable = {0, EUC_TW_PLANE_5, {{}}};
extern const ShiftTable kEucTwPlane6ShiftTable = {0, EUC_TW_PLANE_6, {{}}};
extern const ShiftTable kEucTwPlane7ShiftTable = {0, EUC_TW_PLANE_7, {{}}};
extern const ShiftTable kTwoByteLeShiftTable = {0, TWO_BYTE_LE, {{}}};
extern const ShiftTable kUcs4BeShiftTable = {0, UCS4_BE, {{}}};
extern const ShiftTable kUcs4LeShiftTable = {0, UCS4_LE, {{}}};
extern const ShiftTable kOneByteGlShiftTable = {0, ONE_BYTE_GL, {{}}};
extern const ShiftTable kHangulComposed8bitShiftTable = {0, HANGUL_COMPOSED_8BIT, {{}}};
extern const ShiftTable kHangulComposed7bitShiftTable = {0, HANGUL_COMPOSED_7BIT, {{}}};
extern const ShiftTable kJohabHangulShiftTable = {0, JOHAB_HANGUL, {{}}};
extern const ShiftTable kJohabSymbolShiftTable = {0, JOHAB_SYMBOL, {{}}};
extern const ShiftTable kGb18030FourByteShiftTable = {0, GB18030_FOUR_BYTE, {{}}};
extern const ShiftTable kTwoByteAltShiftTable = {0, TWO_BYTE_ALT, {{}}};
extern const ShiftTable kShiftJisShiftTable = {4, MULTI_RANGE, {{RANGE_ONE_BYTE, 1, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x7F}, {RANGE_ONE_BYTE, 1, 0xA1, 0xDF, 0x00, 0xA1, 0x00, 0xDF}, {RANGE_TWO_BYTE, 2, 0x81, 0x9F, 0x81, 0x40, 0x9F, 0xFC}, {RANGE_TWO_BYTE, 2, 0xE0, 0xFC, 0xE0, 0x40, 0xFC, 0xFC}}};
extern const ShiftTable kEucJpHalfWidthShiftTable = {2, MULTI_RANGE, {{RANGE_ONE_BYTE, 1, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x7F}, {RANGE_SS2_BYTE, 2, 0x8E, 0x8E, 0x00, 0xA1, 0x00, 0xDF}}};
extern const ShiftTable kT618bitDecodingShiftTable = {3, MULTI_RANGE, {{RANGE_ONE_BYTE, 1, 0x00, 0xBF, 0x00, 0x00, 0x00, 0xBF}, {RANGE_ONE_BYTE, 1, 0xD0, 0xFF, 0x00, 0xD0, 0x00, 0xFF}, {RANGE_TWO_BYTE, 2, 0xC0, 0xCF, 0xC0, 0x41, 0xCF, 0x7A}}};
extern const ShiftTable kT618bitEncodingShiftTable = {3, MULTI_RANGE, {{RANGE_ONE_BYTE, 1, 0x00, 0xBF, 0x00, 0x00, 0x00, 0xBF}, {RANGE_ONE_BYTE, 1, 0xD0, 0xFF, 0x00, 0xD0, 0x00, 0xFF}, {RANGE_TWO_BYTE, 2, 0xC0, 0xCF, 0xC0, 0x20, 0xCF, 0x7A}}};

extern const NamedShiftTable kAllShiftTables[kAllShiftTableCount] = {
    {"ONE_BYTE", &kOneByteShiftTable},
    {"TWO_BYTE", &kTwoByteShiftTable},
    {"EUC_TWO_BYTE", &kEucTwoByteShiftTable},
    {"EUC_SS3_TWO_BYTE", &kEucSs3TwoByteShiftTable},
    {"EUC_TW_PLANE_2", &kEucTwPlane2ShiftTable},
    {"EUC_TW_PLANE_3", &kEucTwPlane3ShiftTable},
    {"EUC_TW_PLANE_4", &kEucTwPlane4ShiftTable},
    {"EUC_TW_PLANE_5", &kEucTwPlane5ShiftTable},
    {"EUC_TW_PLANE_6", &kEucTwPlane6ShiftTable},
    {"EUC_TW_PLANE_7", &kEucTwPlane7ShiftTable},
    {"TWO_BYTE_LE", &kTwoByteLeShiftTable},
    {"UCS4_BE", &kUcs4BeShiftTable},
    {"UCS4_LE", &kUcs4LeShiftTable},
    {"ONE_BYTE_GL", &kOneByteGlShiftTable},
    {"HANGUL_COMPOSED_8BIT", &kHangulComposed8bitShiftTable},
    {"HANGUL_COMPOSED_7BIT", &kHangulComposed7bitShiftTable},
    {"JOHAB_HANGUL", &kJohabHangulShiftTable},
    {"JOHAB_SYMBOL", &kJohabSymbolShiftTable},
    {"GB18030_FOUR_BYTE", &kGb18030FourByteShiftTable},
    {"TWO_BYTE_ALT", &kTwoByteAltShiftTable},
    {"Shift_JIS", &kShiftJisShiftTable},
    {"EUC-JP-half-width", &kEucJpHalfWidthShiftTable},
    {"T.61-8bit-decoding", &kT618bitDecodingShiftTable},
    {"T.61-8bit-encoding", &kT618bitEncodingShiftTable},
};

}  // namespace kelvo
