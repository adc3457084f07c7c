// GENERATED FILE, DO NOT EDIT; regenerate with tools/gen_tables.py from tables/source/*.txt.

// Every mapping table the library holds, named after its charset and direction.
#pragma once

#include "engine/mapping_table.h"

namespace kelvo {

extern const MappingTable kAdobeSymbolEncodingEncoding;  // Adobe-Symbol-Encoding encoding
extern const MappingTable kArmscii8Decoding;  // armscii-8 decoding
extern const MappingTable kArmscii8Encoding;  // armscii-8 encoding
extern const MappingTable kAsciiIdentityTable;  // ascii-identity
extern const MappingTable kBig5Decoding;  // big5 decoding
extern const MappingTable kBig5Encoding;  // big5 encoding
extern const MappingTable kCns11643Plane1Decoding;  // cns-11643-plane-1 decoding
extern const MappingTable kCns11643Plane1Encoding;  // cns-11643-plane-1 encoding
extern const MappingTable kCns11643Plane2Decoding;  // cns-11643-plane-2 decoding
extern const MappingTable kCns11643Plane2Encoding;  // cns-11643-plane-2 encoding
extern const MappingTable kCns11643Plane3Decoding;  // cns-11643-plane-3 decoding
extern const MappingTable kCns11643Plane3Encoding;  // cns-11643-plane-3 encoding
extern const MappingTable kCns11643Plane4Decoding;  // cns-11643-plane-4 decoding
extern const MappingTable kCns11643Plane4Encoding;  // cns-11643-plane-4 encoding
extern const MappingTable kCns11643Plane5Decoding;  // cns-11643-plane-5 decoding
extern const MappingTable kCns11643Plane5Encoding;  // cns-11643-plane-5 encoding
extern const MappingTable kCns11643Plane6Decoding;  // cns-11643-plane-6 decoding
extern const MappingTable kCns11643Plane6Encoding;  // cns-11643-plane-6 encoding
extern const MappingTable kCns11643Plane7Decoding;  // cns-11643-plane-7 decoding
extern const MappingTable kCns11643Plane7Encoding;  // cns-11643-plane-7 encoding
extern const MappingTable kGb18030FourByteDecoding;  // gb18030-four-byte decoding
extern const MappingTable kGb18030FourByteEncoding;  // gb18030-four-byte encoding
extern const MappingTable kGb18030TwoByteExtensionDecoding;  // gb18030-two-byte-extension decoding
extern const MappingTable kGb18030TwoByteExtensionEncoding;  // gb18030-two-byte-extension encoding
extern const MappingTable kGeostd8Decoding;  // GEOSTD8 decoding
extern const MappingTable kGeostd8Encoding;  // GEOSTD8 encoding
extern const MappingTable kHangulSyllablesTable;  // Hangul syllables
extern const MappingTable kHkscsDecoding;  // hkscs decoding
extern const MappingTable kHkscsEncoding;  // hkscs encoding
extern const MappingTable kIbm850Decoding;  // IBM850 decoding
extern const MappingTable kIbm850Encoding;  // IBM850 encoding
extern const MappingTable kIbm852Decoding;  // IBM852 decoding
extern const MappingTable kIbm852Encoding;  // IBM852 encoding
extern const MappingTable kIbm855Decoding;  // IBM855 decoding
extern const MappingTable kIbm855Encoding;  // IBM855 encoding
extern const MappingTable kIbm857Decoding;  // IBM857 decoding
extern const MappingTable kIbm857Encoding;  // IBM857 encoding
extern const MappingTable kIbm862Decoding;  // IBM862 decoding
extern const MappingTable kIbm862Encoding;  // IBM862 encoding
extern const MappingTable kIbm864Decoding;  // IBM864 decoding
extern const MappingTable kIbm864Encoding;  // IBM864 encoding
extern const MappingTable kIbm864iDecoding;  // IBM864i decoding
extern const MappingTable kIbm864iEncoding;  // IBM864i encoding
extern const MappingTable kIbm866Decoding;  // IBM866 decoding
extern const MappingTable kIbm866Encoding;  // IBM866 encoding
extern const MappingTable kIso88591Decoding;  // ISO-8859-1 decoding
extern const MappingTable kIso88591Encoding;  // ISO-8859-1 encoding
extern const MappingTable kIso885910Decoding;  // ISO-8859-10 decoding
extern const MappingTable kIso885910Encoding;  // ISO-8859-10 encoding
extern const MappingTable kIso885913Decoding;  // ISO-8859-13 decoding
extern const MappingTable kIso885913Encoding;  // ISO-8859-13 encoding
extern const MappingTable kIso885914Decoding;  // ISO-8859-14 decoding
extern const MappingTable kIso885914Encoding;  // ISO-8859-14 encoding
extern const MappingTable kIso885915Decoding;  // ISO-8859-15 decoding
extern const MappingTable kIso885915Encoding;  // ISO-8859-15 encoding
extern const MappingTable kIso885916Decoding;  // ISO-8859-16 decoding
extern const MappingTable kIso885916Encoding;  // ISO-8859-16 encoding
extern const MappingTable kIso88592Decoding;  // ISO-8859-2 decoding
extern const MappingTable kIso88592Encoding;  // ISO-8859-2 encoding
extern const MappingTable kIso88593Decoding;  // ISO-8859-3 decoding
extern const MappingTable kIso88593Encoding;  // ISO-8859-3 encoding
extern const MappingTable kIso88594Decoding;  // ISO-8859-4 decoding
extern const MappingTable kIso88594Encoding;  // ISO-8859-4 encoding
extern const MappingTable kIso88595Decoding;  // ISO-8859-5 decoding
extern const MappingTable kIso88595Encoding;  // ISO-8859-5 encoding
extern const MappingTable kIso88596Decoding;  // ISO-8859-6 decoding
extern const MappingTable kIso88596Encoding;  // ISO-8859-6 encoding
extern const MappingTable kIso88597Decoding;  // ISO-8859-7 decoding
extern const MappingTable kIso88597Encoding;  // ISO-8859-7 encoding
extern const MappingTable kIso88598Decoding;  // ISO-8859-8 decoding
extern const MappingTable kIso88598Encoding;  // ISO-8859-8 encoding
extern const MappingTable kIso88599Decoding;  // ISO-8859-9 decoding
extern const MappingTable kIso88599Encoding;  // ISO-8859-9 encoding
extern const MappingTable kIsoIr111Decoding;  // ISO-IR-111 decoding
extern const MappingTable kIsoIr111Encoding;  // ISO-IR-111 encoding
extern const MappingTable kJisX0201Encoding;  // jis-x-0201 encoding
extern const MappingTable kJisX0208Encoding;  // jis-x-0208 encoding
extern const MappingTable kJisX0208ExtensionEncoding;  // jis-x-0208-extension encoding
extern const MappingTable kJisX0212Encoding;  // jis-x-0212 encoding
extern const MappingTable kJohabJamoDecoding;  // Johab jamo decoding
extern const MappingTable kJohabJamoEncoding;  // Johab jamo encoding
extern const MappingTable kKoi8RDecoding;  // KOI8-R decoding
extern const MappingTable kKoi8REncoding;  // KOI8-R encoding
extern const MappingTable kKoi8UDecoding;  // KOI8-U decoding
extern const MappingTable kKoi8UEncoding;  // KOI8-U encoding
extern const MappingTable kKsX1001Decoding;  // KS X 1001 decoding
extern const MappingTable kKsX1001Encoding;  // KS X 1001 encoding
extern const MappingTable kShiftJisEncoding;  // shift-jis encoding
extern const MappingTable kT618bitDecoding;  // T.61-8bit decoding
extern const MappingTable kT618bitEncoding;  // T.61-8bit encoding
extern const MappingTable kTis620Decoding;  // TIS-620 decoding
extern const MappingTable kTis620Encoding;  // TIS-620 encoding
extern const MappingTable kUhcExtensionDecoding;  // UHC extension decoding
extern const MappingTable kUhcExtensionEncoding;  // UHC extension encoding
extern const MappingTable kVisciiDecoding;  // VISCII decoding
extern const MappingTable kVisciiEncoding;  // VISCII encoding
extern const MappingTable kWindows1250Decoding;  // windows-1250 decoding
extern const MappingTable kWindows1250Encoding;  // windows-1250 encoding
extern const MappingTable kWindows1251Decoding;  // windows-1251 decoding
extern const MappingTable kWindows1251Encoding;  // windows-1251 encoding
extern const MappingTable kWindows1252Decoding;  // windows-1252 decoding
extern const MappingTable kWindows1252Encoding;  // windows-1252 encoding
extern const MappingTable kWindows1253Decoding;  // windows-1253 decoding
extern const MappingTable kWindows1253Encoding;  // windows-1253 encoding
extern const MappingTable kWindows1254Decoding;  // windows-1254 decoding
extern const MappingTable kWindows1254Encoding;  // windows-1254 encoding
extern const MappingTable kWindows1255Decoding;  // windows-1255 decoding
extern const MappingTable kWindows1255Encoding;  // windows-1255 encoding
extern const MappingTable kWindows1256Decoding;  // windows-1256 decoding
extern const MappingTable kWindows1256Encoding;  // windows-1256 encoding
extern const MappingTable kWindows1257Decoding;  // windows-1257 decoding
extern const MappingTable kWindows1257Encoding;  // windows-1257 encoding
extern const MappingTable kWindows1258Decoding;  // windows-1258 decoding
extern const MappingTable kWindows1258Encoding;  // windows-1258 encoding
extern const MappingTable kXAdobeEuroEncoding;  // x-adobe-euro encoding
extern const MappingTable kXMacArabicDecoding;  // x-mac-arabic decoding
extern const MappingTable kXMacArabicEncoding;  // x-mac-arabic encoding
extern const MappingTable kXMacCeDecoding;  // x-mac-ce decoding
extern const MappingTable kXMacCeEncoding;  // x-mac-ce encoding
extern const MappingTable kXMacCroatianDecoding;  // x-mac-croatian decoding
extern const MappingTable kXMacCroatianEncoding;  // x-mac-croatian encoding
extern const MappingTable kXMacCyrillicDecoding;  // x-mac-cyrillic decoding
extern const MappingTable kXMacCyrillicEncoding;  // x-mac-cyrillic encoding
extern const MappingTable kXMacDevanagariDecoding;  // x-mac-devanagari decoding
extern const MappingTable kXMacDevanagariEncoding;  // x-mac-devanagari encoding
extern const MappingTable kXMacFarsiDecoding;  // x-mac-farsi decoding
extern const MappingTable kXMacFarsiEncoding;  // x-mac-farsi encoding
extern const MappingTable kXMacGreekDecoding;  // x-mac-greek decoding
extern const MappingTable kXMacGreekEncoding;  // x-mac-greek encoding
extern const MappingTable kXMacGujaratiDecoding;  // x-mac-gujarati decoding
extern const MappingTable kXMacGujaratiEncoding;  // x-mac-gujarati encoding
extern const MappingTable kXMacGurmukhiDecoding;  // x-mac-gurmukhi decoding
extern const MappingTable kXMacGurmukhiEncoding;  // x-mac-gurmukhi encoding
extern const MappingTable kXMacHebrewDecoding;  // x-mac-hebrew decoding
extern const MappingTable kXMacHebrewEncoding;  // x-mac-hebrew encoding
extern const MappingTable kXMacIcelandicDecoding;  // x-mac-icelandic decoding
extern const MappingTable kXMacIcelandicEncoding;  // x-mac-icelandic encoding
extern const MappingTable kXMacRomanDecoding;  // x-mac-roman decoding
extern const MappingTable kXMacRomanEncoding;  // x-mac-roman encoding
extern const MappingTable kXMacRomanianDecoding;  // x-mac-romanian decoding
extern const MappingTable kXMacRomanianEncoding;  // x-mac-romanian encoding
extern const MappingTable kXMacTurkishDecoding;  // x-mac-turkish decoding
extern const MappingTable kXMacTurkishEncoding;  // x-mac-turkish encoding
extern const MappingTable kXMacUkrainianDecoding;  // x-mac-ukrainian decoding
extern const MappingTable kXMacUkrainianEncoding;  // x-mac-ukrainian encoding
extern const MappingTable kXUserDefinedDecoding;  // x-user-defined decoding
extern const MappingTable kXUserDefinedEncoding;  // x-user-defined encoding
extern const MappingTable kXVietTcvn5712Decoding;  // x-viet-tcvn5712 decoding
extern const MappingTable kXVietTcvn5712Encoding;  // x-viet-tcvn5712 encoding
extern const MappingTable kXVietVpsDecoding;  // x-viet-vps decoding
extern const MappingTable kXVietVpsEncoding;  // x-viet-vps encoding
extern const MappingTable kXZapfDingbatsEncoding;  // x-zapf-dingbats encoding

}  // namespace kelvo
