// GENERATED FILE, DO NOT EDIT; regenerate with tools/gen_catalogue.py from tables/source/charsets.txt.
// The multi-byte table-driven converters: per converter its table pairs as
// static data and its constructor (see tools/gen_catalogue.py).
#include "converters/catalogue/multi_byte_charsets.h"

#include "converters/catalogue/constructor_routines.h"
#include "tables/mapping_tables.h"
#include "tables/shift_tables.h"

namespace kelvo {

namespace {

// x-windows-949 decoder: multi-table, max 1.
const ByteRange kXWindows949DecoderRanges[] = {{0x00, 0x7E}, {0xA4, 0xA4}, {0xA1, 0xFE}, {0xA1, 0xC6}, {0x80, 0xA0}};
const ShiftTable* const kXWindows949DecoderShifts[] = {&kOneByteShiftTable, &kHangulComposed8bitShiftTable, &kEucTwoByteShiftTable, &kTwoByteAltShiftTable, &kTwoByteShiftTable};
const MappingTable* const kXWindows949DecoderTables[] = {&kAsciiIdentityTable, &kHangulSyllablesTable, &kKsX1001Decoding, &kUhcExtensionDecoding, &kUhcExtensionDecoding};
const char* const kXWindows949DecoderLists[] = {"ascii_identity", "hangul_syllables", "ks_x_1001", "uhc_extension", "uhc_extension"};

// x-windows-949 encoder: multi-table, max 2.
const ShiftTable* const kXWindows949EncoderShifts[] = {&kOneByteShiftTable, &kEucTwoByteShiftTable, &kTwoByteShiftTable};
const MappingTable* const kXWindows949EncoderTables[] = {&kAsciiIdentityTable, &kKsX1001Encoding, &kUhcExtensionEncoding};
const char* const kXWindows949EncoderLists[] = {"ascii_identity", "ks_x_1001", "uhc_extension"};

// EUC-KR encoder: multi-table, max 8.
const ShiftTable* const kEucKrEncoderShifts[] = {&kOneByteShiftTable, &kEucTwoByteShiftTable, &kHangulComposed8bitShiftTable};
const MappingTable* const kEucKrEncoderTables[] = {&kAsciiIdentityTable, &kKsX1001Encoding, &kHangulSyllablesTable};
const char* const kEucKrEncoderLists[] = {"ascii_identity", "ks_x_1001", "hangul_syllables"};

// ks_c_5601-1987 encoder: multi-table, max 8.
const ShiftTable* const kKsC56011987EncoderShifts[] = {&kTwoByteShiftTable, &kHangulComposed7bitShiftTable};
const MappingTable* const kKsC56011987EncoderTables[] = {&kKsX1001Encoding, &kHangulSyllablesTable};
const char* const kKsC56011987EncoderLists[] = {"ks_x_1001", "hangul_syllables"};

// x-johab decoder: multi-table, max 1.
const ByteRange kXJohabDecoderRanges[] = {{0x00, 0x7E}, {0x84, 0xD3}, {0x84, 0xD3}, {0xD8, 0xDE}, {0xE0, 0xF9}};
const ShiftTable* const kXJohabDecoderShifts[] = {&kOneByteShiftTable, &kJohabHangulShiftTable, &kTwoByteShiftTable, &kJohabSymbolShiftTable, &kJohabSymbolShiftTable};
const MappingTable* const kXJohabDecoderTables[] = {&kAsciiIdentityTable, &kHangulSyllablesTable, &kJohabJamoDecoding, &kKsX1001Decoding, &kKsX1001Decoding};
const char* const kXJohabDecoderLists[] = {"ascii_identity", "hangul_syllables", "johab_jamo", "ks_x_1001", "ks_x_1001"};

// x-johab encoder: multi-table, max 2.
const ShiftTable* const kXJohabEncoderShifts[] = {&kOneByteShiftTable, &kJohabHangulShiftTable, &kTwoByteShiftTable, &kJohabSymbolShiftTable};
const MappingTable* const kXJohabEncoderTables[] = {&kAsciiIdentityTable, &kHangulSyllablesTable, &kJohabJamoEncoding, &kKsX1001Encoding};
const char* const kXJohabEncoderLists[] = {"ascii_identity", "hangul_syllables", "johab_jamo", "ks_x_1001"};

// x-johab-noascii encoder: multi-table, max 2.
const ShiftTable* const kXJohabNoasciiEncoderShifts[] = {&kJohabHangulShiftTable, &kTwoByteShiftTable, &kJohabSymbolShiftTable};
const MappingTable* const kXJohabNoasciiEncoderTables[] = {&kHangulSyllablesTable, &kJohabJamoEncoding, &kKsX1001Encoding};
const char* const kXJohabNoasciiEncoderLists[] = {"hangul_syllables", "johab_jamo", "ks_x_1001"};

}  // namespace

Result CreateXWindows949Decoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateMultiTableDecoder(5, kXWindows949DecoderRanges, kXWindows949DecoderShifts, kXWindows949DecoderTables, 1, outer, iid, result);
}

Result CreateXWindows949Encoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateMultiTableEncoder(3, kXWindows949EncoderShifts, kXWindows949EncoderTables, 2, outer, iid, result);
}

Result CreateEucKrEncoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateMultiTableEncoder(3, kEucKrEncoderShifts, kEucKrEncoderTables, 8, outer, iid, result);
}

Result CreateKsC56011987Encoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateMultiTableEncoder(2, kKsC56011987EncoderShifts, kKsC56011987EncoderTables, 8, outer, iid, result);
}

Result CreateXJohabDecoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateMultiTableDecoder(5, kXJohabDecoderRanges, kXJohabDecoderShifts, kXJohabDecoderTables, 1, outer, iid, result);
}

Result CreateXJohabEncoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateMultiTableEncoder(4, kXJohabEncoderShifts, kXJohabEncoderTables, 2, outer, iid, result);
}

Result CreateXJohabNoasciiEncoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateMultiTableEncoder(3, kXJohabNoasciiEncoderShifts, kXJohabNoasciiEncoderTables, 2, outer, iid, result);
}

extern const MultiByteConverter kMultiByteConverters[] = {
    {"x-windows-949", false, "multi-table", 5, kXWindows949DecoderRanges, kXWindows949DecoderShifts, kXWindows949DecoderTables, kXWindows949DecoderLists, 1, &CreateXWindows949Decoder},
    {"x-windows-949", true, "multi-table", 3, nullptr, kXWindows949EncoderShifts, kXWindows949EncoderTables, kXWindows949EncoderLists, 2, &CreateXWindows949Encoder},
    {"EUC-KR", true, "multi-table", 3, nullptr, kEucKrEncoderShifts, kEucKrEncoderTables, kEucKrEncoderLists, 8, &CreateEucKrEncoder},
    {"ks_c_5601-1987", true, "multi-table", 2, nullptr, kKsC56011987EncoderShifts, kKsC56011987EncoderTables, kKsC56011987EncoderLists, 8, &CreateKsC56011987Encoder},
    {"x-johab", false, "multi-table", 5, kXJohabDecoderRanges, kXJohabDecoderShifts, kXJohabDecoderTables, kXJohabDecoderLists, 1, &CreateXJohabDecoder},
    {"x-johab", true, "multi-table", 4, nullptr, kXJohabEncoderShifts, kXJohabEncoderTables, kXJohabEncoderLists, 2, &CreateXJohabEncoder},
    {"x-johab-noascii", true, "multi-table", 3, nullptr, kXJohabNoasciiEncoderShifts, kXJohabNoasciiEncoderTables, kXJohabNoasciiEncoderLists, 2, &CreateXJohabNoasciiEncoder},
};

extern const size_t kMultiByteConverterCount = 7;

}  // namespace kelvo
