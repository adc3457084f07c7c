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

// Shift_JIS encoder: table, max 2.
const ShiftTable* const kShiftJisEncoderShifts[] = {&kShiftJisShiftTable};
const MappingTable* const kShiftJisEncoderTables[] = {&kShiftJisEncoding};
const char* const kShiftJisEncoderLists[] = {"shift_jis"};

// EUC-JP encoder: multi-table, max 3.
const ShiftTable* const kEucJpEncoderShifts[] = {&kEucTwoByteShiftTable, &kEucTwoByteShiftTable, &kEucJpHalfWidthShiftTable, &kEucJpHalfWidthShiftTable, &kEucSs3TwoByteShiftTable};
const MappingTable* const kEucJpEncoderTables[] = {&kJisX0208Encoding, &kJisX0208ExtensionEncoding, &kJisX0201Encoding, &kJisX0201Encoding, &kJisX0212Encoding};
const char* const kEucJpEncoderLists[] = {"jis_x_0208", "jis_x_0208_extension", "jis_x_0201", "jis_x_0201", "jis_x_0212"};

// jis_0201 encoder: table, max 1.
const ShiftTable* const kJis0201EncoderShifts[] = {&kOneByteShiftTable};
const MappingTable* const kJis0201EncoderTables[] = {&kJisX0201Encoding};
const char* const kJis0201EncoderLists[] = {"jis_x_0201"};

// jis_0208-1983 encoder: table, max 2.
const ShiftTable* const kJis02081983EncoderShifts[] = {&kTwoByteShiftTable};
const MappingTable* const kJis02081983EncoderTables[] = {&kJisX0208Encoding};
const char* const kJis02081983EncoderLists[] = {"jis_x_0208"};

// jis_0212-1990 encoder: table, max 2.
const ShiftTable* const kJis02121990EncoderShifts[] = {&kTwoByteShiftTable};
const MappingTable* const kJis02121990EncoderTables[] = {&kJisX0212Encoding};
const char* const kJis02121990EncoderLists[] = {"jis_x_0212"};

// x-euc-tw decoder: multi-table, max 1.
const ByteRange kXEucTwDecoderRanges[] = {{0x00, 0x7E}, {0xA1, 0xFE}, {0x8E, 0x8E}, {0x8E, 0x8E}, {0x8E, 0x8E}, {0x8E, 0x8E}, {0x8E, 0x8E}, {0x8E, 0x8E}};
const ShiftTable* const kXEucTwDecoderShifts[] = {&kOneByteShiftTable, &kEucTwoByteShiftTable, &kEucTwPlane2ShiftTable, &kEucTwPlane3ShiftTable, &kEucTwPlane4ShiftTable, &kEucTwPlane5ShiftTable, &kEucTwPlane6ShiftTable, &kEucTwPlane7ShiftTable};
const MappingTable* const kXEucTwDecoderTables[] = {&kAsciiIdentityTable, &kCns11643Plane1Decoding, &kCns11643Plane2Decoding, &kCns11643Plane3Decoding, &kCns11643Plane4Decoding, &kCns11643Plane5Decoding, &kCns11643Plane6Decoding, &kCns11643Plane7Decoding};
const char* const kXEucTwDecoderLists[] = {"ascii_identity", "cns_11643_plane_1", "cns_11643_plane_2", "cns_11643_plane_3", "cns_11643_plane_4", "cns_11643_plane_5", "cns_11643_plane_6", "cns_11643_plane_7"};

// x-euc-tw encoder: multi-table, max 4.
const ShiftTable* const kXEucTwEncoderShifts[] = {&kOneByteShiftTable, &kEucTwoByteShiftTable, &kEucTwPlane2ShiftTable, &kEucTwPlane3ShiftTable, &kEucTwPlane4ShiftTable, &kEucTwPlane5ShiftTable, &kEucTwPlane6ShiftTable, &kEucTwPlane7ShiftTable};
const MappingTable* const kXEucTwEncoderTables[] = {&kAsciiIdentityTable, &kCns11643Plane1Encoding, &kCns11643Plane2Encoding, &kCns11643Plane3Encoding, &kCns11643Plane4Encoding, &kCns11643Plane5Encoding, &kCns11643Plane6Encoding, &kCns11643Plane7Encoding};
const char* const kXEucTwEncoderLists[] = {"ascii_identity", "cns_11643_plane_1", "cns_11643_plane_2", "cns_11643_plane_3", "cns_11643_plane_4", "cns_11643_plane_5", "cns_11643_plane_6", "cns_11643_plane_7"};

// x-cns-11643-1 encoder: table, max 2.
const ShiftTable* const kXCns116431EncoderShifts[] = {&kTwoByteShiftTable};
const MappingTable* const kXCns116431EncoderTables[] = {&kCns11643Plane1Encoding};
const char* const kXCns116431EncoderLists[] = {"cns_11643_plane_1"};

// x-cns-11643-2 encoder: table, max 2.
const ShiftTable* const kXCns116432EncoderShifts[] = {&kTwoByteShiftTable};
const MappingTable* const kXCns116432EncoderTables[] = {&kCns11643Plane2Encoding};
const char* const kXCns116432EncoderLists[] = {"cns_11643_plane_2"};

// x-cns-11643-3 encoder: table, max 2.
const ShiftTable* const kXCns116433EncoderShifts[] = {&kTwoByteShiftTable};
const MappingTable* const kXCns116433EncoderTables[] = {&kCns11643Plane3Encoding};
const char* const kXCns116433EncoderLists[] = {"cns_11643_plane_3"};

// x-cns-11643-4 encoder: table, max 2.
const ShiftTable* const kXCns116434EncoderShifts[] = {&kTwoByteShiftTable};
const MappingTable* const kXCns116434EncoderTables[] = {&kCns11643Plane4Encoding};
const char* const kXCns116434EncoderLists[] = {"cns_11643_plane_4"};

// x-cns-11643-5 encoder: table, max 2.
const ShiftTable* const kXCns116435EncoderShifts[] = {&kTwoByteShiftTable};
const MappingTable* const kXCns116435EncoderTables[] = {&kCns11643Plane5Encoding};
const char* const kXCns116435EncoderLists[] = {"cns_11643_plane_5"};

// x-cns-11643-6 encoder: table, max 2.
const ShiftTable* const kXCns116436EncoderShifts[] = {&kTwoByteShiftTable};
const MappingTable* const kXCns116436EncoderTables[] = {&kCns11643Plane6Encoding};
const char* const kXCns116436EncoderLists[] = {"cns_11643_plane_6"};

// x-cns-11643-7 encoder: table, max 2.
const ShiftTable* const kXCns116437EncoderShifts[] = {&kTwoByteShiftTable};
const MappingTable* const kXCns116437EncoderTables[] = {&kCns11643Plane7Encoding};
const char* const kXCns116437EncoderLists[] = {"cns_11643_plane_7"};

// Big5 decoder: multi-table, max 1.
const ByteRange kBig5DecoderRanges[] = {{0x00, 0x7E}, {0x81, 0xFE}};
const ShiftTable* const kBig5DecoderShifts[] = {&kOneByteShiftTable, &kTwoByteShiftTable};
const MappingTable* const kBig5DecoderTables[] = {&kAsciiIdentityTable, &kBig5Decoding};
const char* const kBig5DecoderLists[] = {"ascii_identity", "big5"};

// Big5 encoder: multi-table, max 2.
const ShiftTable* const kBig5EncoderShifts[] = {&kOneByteShiftTable, &kTwoByteShiftTable};
const MappingTable* const kBig5EncoderTables[] = {&kAsciiIdentityTable, &kBig5Encoding};
const char* const kBig5EncoderLists[] = {"ascii_identity", "big5"};

// x-x-big5 encoder: no-ascii-table, max 2.
const ShiftTable* const kXXBig5EncoderShifts[] = {&kTwoByteShiftTable};
const MappingTable* const kXXBig5EncoderTables[] = {&kBig5Encoding};
const char* const kXXBig5EncoderLists[] = {"big5"};

// Big5-HKSCS decoder: multi-table, max 1.
const ByteRange kBig5HkscsDecoderRanges[] = {{0x00, 0x7E}, {0x81, 0xA0}, {0xA1, 0xC6}, {0xC6, 0xC8}, {0xC9, 0xF9}, {0xF9, 0xFE}};
const ShiftTable* const kBig5HkscsDecoderShifts[] = {&kOneByteShiftTable, &kTwoByteShiftTable, &kTwoByteShiftTable, &kTwoByteShiftTable, &kTwoByteShiftTable, &kTwoByteShiftTable};
const MappingTable* const kBig5HkscsDecoderTables[] = {&kAsciiIdentityTable, &kHkscsDecoding, &kBig5Decoding, &kHkscsDecoding, &kBig5Decoding, &kHkscsDecoding};
const char* const kBig5HkscsDecoderLists[] = {"ascii_identity", "hkscs", "big5", "hkscs", "big5", "hkscs"};

// Big5-HKSCS encoder: multi-table, max 2.
const ShiftTable* const kBig5HkscsEncoderShifts[] = {&kOneByteShiftTable, &kTwoByteShiftTable, &kTwoByteShiftTable};
const MappingTable* const kBig5HkscsEncoderTables[] = {&kAsciiIdentityTable, &kBig5Encoding, &kHkscsEncoding};
const char* const kBig5HkscsEncoderLists[] = {"ascii_identity", "big5", "hkscs"};

// hkscs-1 encoder: multi-table, max 2.
const ShiftTable* const kHkscs1EncoderShifts[] = {&kTwoByteShiftTable};
const MappingTable* const kHkscs1EncoderTables[] = {&kHkscsEncoding};
const char* const kHkscs1EncoderLists[] = {"hkscs"};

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

Result CreateShiftJisEncoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateTableEncoder(kShiftJisEncoderShifts[0], kShiftJisEncoderTables[0], 2, outer, iid, result);
}

Result CreateEucJpEncoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateMultiTableEncoder(5, kEucJpEncoderShifts, kEucJpEncoderTables, 3, outer, iid, result);
}

Result CreateJis0201Encoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateTableEncoder(kJis0201EncoderShifts[0], kJis0201EncoderTables[0], 1, outer, iid, result);
}

Result CreateJis02081983Encoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateTableEncoder(kJis02081983EncoderShifts[0], kJis02081983EncoderTables[0], 2, outer, iid, result);
}

Result CreateJis02121990Encoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateTableEncoder(kJis02121990EncoderShifts[0], kJis02121990EncoderTables[0], 2, outer, iid, result);
}

Result CreateXEucTwDecoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateMultiTableDecoder(8, kXEucTwDecoderRanges, kXEucTwDecoderShifts, kXEucTwDecoderTables, 1, outer, iid, result);
}

Result CreateXEucTwEncoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateMultiTableEncoder(8, kXEucTwEncoderShifts, kXEucTwEncoderTables, 4, outer, iid, result);
}

Result CreateXCns116431Encoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateTableEncoder(kXCns116431EncoderShifts[0], kXCns116431EncoderTables[0], 2, outer, iid, result);
}

Result CreateXCns116432Encoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateTableEncoder(kXCns116432EncoderShifts[0], kXCns116432EncoderTables[0], 2, outer, iid, result);
}

Result CreateXCns116433Encoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateTableEncoder(kXCns116433EncoderShifts[0], kXCns116433EncoderTables[0], 2, outer, iid, result);
}

Result CreateXCns116434Encoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateTableEncoder(kXCns116434EncoderShifts[0], kXCns116434EncoderTables[0], 2, outer, iid, result);
}

Result CreateXCns116435Encoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateTableEncoder(kXCns116435EncoderShifts[0], kXCns116435EncoderTables[0], 2, outer, iid, result);
}

Result CreateXCns116436Encoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateTableEncoder(kXCns116436EncoderShifts[0], kXCns116436EncoderTables[0], 2, outer, iid, result);
}

Result CreateXCns116437Encoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateTableEncoder(kXCns116437EncoderShifts[0], kXCns116437EncoderTables[0], 2, outer, iid, result);
}

Result CreateBig5Decoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateMultiTableDecoder(2, kBig5DecoderRanges, kBig5DecoderShifts, kBig5DecoderTables, 1, outer, iid, result);
}

Result CreateBig5Encoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateMultiTableEncoder(2, kBig5EncoderShifts, kBig5EncoderTables, 2, outer, iid, result);
}

Result CreateXXBig5Encoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateNoAsciiTableEncoder(kXXBig5EncoderShifts[0], kXXBig5EncoderTables[0], 2, outer, iid, result);
}

Result CreateBig5HkscsDecoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateMultiTableDecoder(6, kBig5HkscsDecoderRanges, kBig5HkscsDecoderShifts, kBig5HkscsDecoderTables, 1, outer, iid, result);
}

Result CreateBig5HkscsEncoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateMultiTableEncoder(3, kBig5HkscsEncoderShifts, kBig5HkscsEncoderTables, 2, outer, iid, result);
}

Result CreateHkscs1Encoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateMultiTableEncoder(1, kHkscs1EncoderShifts, kHkscs1EncoderTables, 2, outer, iid, result);
}

extern const MultiByteConverter kMultiByteConverters[] = {
    {"x-windows-949", false, "multi-table", 5, kXWindows949DecoderRanges, kXWindows949DecoderShifts, kXWindows949DecoderTables, kXWindows949DecoderLists, 1, &CreateXWindows949Decoder},
    {"x-windows-949", true, "multi-table", 3, nullptr, kXWindows949EncoderShifts, kXWindows949EncoderTables, kXWindows949EncoderLists, 2, &CreateXWindows949Encoder},
    {"EUC-KR", true, "multi-table", 3, nullptr, kEucKrEncoderShifts, kEucKrEncoderTables, kEucKrEncoderLists, 8, &CreateEucKrEncoder},
    {"ks_c_5601-1987", true, "multi-table", 2, nullptr, kKsC56011987EncoderShifts, kKsC56011987EncoderTables, kKsC56011987EncoderLists, 8, &CreateKsC56011987Encoder},
    {"x-johab", false, "multi-table", 5, kXJohabDecoderRanges, kXJohabDecoderShifts, kXJohabDecoderTables, kXJohabDecoderLists, 1, &CreateXJohabDecoder},
    {"x-johab", true, "multi-table", 4, nullptr, kXJohabEncoderShifts, kXJohabEncoderTables, kXJohabEncoderLists, 2, &CreateXJohabEncoder},
    {"x-johab-noascii", true, "multi-table", 3, nullptr, kXJohabNoasciiEncoderShifts, kXJohabNoasciiEncoderTables, kXJohabNoasciiEncoderLists, 2, &CreateXJohabNoasciiEncoder},
    {"Shift_JIS", true, "table", 1, nullptr, kShiftJisEncoderShifts, kShiftJisEncoderTables, kShiftJisEncoderLists, 2, &CreateShiftJisEncoder},
    {"EUC-JP", true, "multi-table", 5, nullptr, kEucJpEncoderShifts, kEucJpEncoderTables, kEucJpEncoderLists, 3, &CreateEucJpEncoder},
    {"jis_0201", true, "table", 1, nullptr, kJis0201EncoderShifts, kJis0201EncoderTables, kJis0201EncoderLists, 1, &CreateJis0201Encoder},
    {"jis_0208-1983", true, "table", 1, nullptr, kJis02081983EncoderShifts, kJis02081983EncoderTables, kJis02081983EncoderLists, 2, &CreateJis02081983Encoder},
    {"jis_0212-1990", true, "table", 1, nullptr, kJis02121990EncoderShifts, kJis02121990EncoderTables, kJis02121990EncoderLists, 2, &CreateJis02121990Encoder},
    {"x-euc-tw", false, "multi-table", 8, kXEucTwDecoderRanges, kXEucTwDecoderShifts, kXEucTwDecoderTables, kXEucTwDecoderLists, 1, &CreateXEucTwDecoder},
    {"x-euc-tw", true, "multi-table", 8, nullptr, kXEucTwEncoderShifts, kXEucTwEncoderTables, kXEucTwEncoderLists, 4, &CreateXEucTwEncoder},
    {"x-cns-11643-1", true, "table", 1, nullptr, kXCns116431EncoderShifts, kXCns116431EncoderTables, kXCns116431EncoderLists, 2, &CreateXCns116431Encoder},
    {"x-cns-11643-2", true, "table", 1, nullptr, kXCns116432EncoderShifts, kXCns116432EncoderTables, kXCns116432EncoderLists, 2, &CreateXCns116432Encoder},
    {"x-cns-11643-3", true, "table", 1, nullptr, kXCns116433EncoderShifts, kXCns116433EncoderTables, kXCns116433EncoderLists, 2, &CreateXCns116433Encoder},
    {"x-cns-11643-4", true, "table", 1, nullptr, kXCns116434EncoderShifts, kXCns116434EncoderTables, kXCns116434EncoderLists, 2, &CreateXCns116434Encoder},
    {"x-cns-11643-5", true, "table", 1, nullptr, kXCns116435EncoderShifts, kXCns116435EncoderTables, kXCns116435EncoderLists, 2, &CreateXCns116435Encoder},
    {"x-cns-11643-6", true, "table", 1, nullptr, kXCns116436EncoderShifts, kXCns116436EncoderTables, kXCns116436EncoderLists, 2, &CreateXCns116436Encoder},
    {"x-cns-11643-7", true, "table", 1, nullptr, kXCns116437EncoderShifts, kXCns116437EncoderTables, kXCns116437EncoderLists, 2, &CreateXCns116437Encoder},
    {"Big5", false, "multi-table", 2, kBig5DecoderRanges, kBig5DecoderShifts, kBig5DecoderTables, kBig5DecoderLists, 1, &CreateBig5Decoder},
    {"Big5", true, "multi-table", 2, nullptr, kBig5EncoderShifts, kBig5EncoderTables, kBig5EncoderLists, 2, &CreateBig5Encoder},
    {"x-x-big5", true, "no-ascii-table", 1, nullptr, kXXBig5EncoderShifts, kXXBig5EncoderTables, kXXBig5EncoderLists, 2, &CreateXXBig5Encoder},
    {"Big5-HKSCS", false, "multi-table", 6, kBig5HkscsDecoderRanges, kBig5HkscsDecoderShifts, kBig5HkscsDecoderTables, kBig5HkscsDecoderLists, 1, &CreateBig5HkscsDecoder},
    {"Big5-HKSCS", true, "multi-table", 3, nullptr, kBig5HkscsEncoderShifts, kBig5HkscsEncoderTables, kBig5HkscsEncoderLists, 2, &CreateBig5HkscsEncoder},
    {"hkscs-1", true, "multi-table", 1, nullptr, kHkscs1EncoderShifts, kHkscs1EncoderTables, kHkscs1EncoderLists, 2, &CreateHkscs1Encoder},
};

extern const size_t kMultiByteConverterCount = 27;

}  // namespace kelvo
