// GENERATED FILE, DO NOT EDIT; regenerate with tools/gen_tables.py from tables/source/*.txt.

// The window maps of the single-byte encoding tables (engine/one_byte_encode.h),
// generated next to each table, and how the encode helper finds them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/mapping_table.h"
#include "engine/one_byte_encode.h"

namespace kelvo {

inline constexpr size_t kOneByteEncodingTableCount = 60;

// The page indexes of those tables, entry k that of the table of map k.
extern const uint16_t kOneByteEncodingPageIndexes[kOneByteEncodingTableCount][256];

extern const OneByteWindowMap kAdobeSymbolEncodingEncodingWindowMap;  // Adobe-Symbol-Encoding encoding
extern const OneByteWindowMap kArmscii8EncodingWindowMap;  // armscii-8 encoding
extern const OneByteWindowMap kGeostd8EncodingWindowMap;  // GEOSTD8 encoding
extern const OneByteWindowMap kIbm850EncodingWindowMap;  // IBM850 encoding
extern const OneByteWindowMap kIbm852EncodingWindowMap;  // IBM852 encoding
extern const OneByteWindowMap kIbm855EncodingWindowMap;  // IBM855 encoding
extern const OneByteWindowMap kIbm857EncodingWindowMap;  // IBM857 encoding
extern const OneByteWindowMap kIbm862EncodingWindowMap;  // IBM862 encoding
extern const OneByteWindowMap kIbm864EncodingWindowMap;  // IBM864 encoding
extern const OneByteWindowMap kIbm864iEncodingWindowMap;  // IBM864i encoding
extern const OneByteWindowMap kIbm866EncodingWindowMap;  // IBM866 encoding
extern const OneByteWindowMap kIso88591EncodingWindowMap;  // ISO-8859-1 encoding
extern const OneByteWindowMap kIso885910EncodingWindowMap;  // ISO-8859-10 encoding
extern const OneByteWindowMap kIso885913EncodingWindowMap;  // ISO-8859-13 encoding
extern const OneByteWindowMap kIso885914EncodingWindowMap;  // ISO-8859-14 encoding
extern const OneByteWindowMap kIso885915EncodingWindowMap;  // ISO-8859-15 encoding
extern const OneByteWindowMap kIso885916EncodingWindowMap;  // ISO-8859-16 encoding
extern const OneByteWindowMap kIso88592EncodingWindowMap;  // ISO-8859-2 encoding
extern const OneByteWindowMap kIso88593EncodingWindowMap;  // ISO-8859-3 encoding
extern const OneByteWindowMap kIso88594EncodingWindowMap;  // ISO-8859-4 encoding
extern const OneByteWindowMap kIso88595EncodingWindowMap;  // ISO-8859-5 encoding
extern const OneByteWindowMap kIso88596EncodingWindowMap;  // ISO-8859-6 encoding
extern const OneByteWindowMap kIso88597EncodingWindowMap;  // ISO-8859-7 encoding
extern const OneByteWindowMap kIso88598EncodingWindowMap;  // ISO-8859-8 encoding
extern const OneByteWindowMap kIso88599EncodingWindowMap;  // ISO-8859-9 encoding
extern const OneByteWindowMap kIsoIr111EncodingWindowMap;  // ISO-IR-111 encoding
extern const OneByteWindowMap kJisX0201EncodingWindowMap;  // jis-x-0201 encoding
extern const OneByteWindowMap kKoi8REncodingWindowMap;  // KOI8-R encoding
extern const OneByteWindowMap kKoi8UEncodingWindowMap;  // KOI8-U encoding
extern const OneByteWindowMap kTis620EncodingWindowMap;  // TIS-620 encoding
extern const OneByteWindowMap kVisciiEncodingWindowMap;  // VISCII encoding
extern const OneByteWindowMap kWindows1250EncodingWindowMap;  // windows-1250 encoding
extern const OneByteWindowMap kWindows1251EncodingWindowMap;  // windows-1251 encoding
extern const OneByteWindowMap kWindows1252EncodingWindowMap;  // windows-1252 encoding
extern const OneByteWindowMap kWindows1253EncodingWindowMap;  // windows-1253 encoding
extern const OneByteWindowMap kWindows1254EncodingWindowMap;  // windows-1254 encoding
extern const OneByteWindowMap kWindows1255EncodingWindowMap;  // windows-1255 encoding
extern const OneByteWindowMap kWindows1256EncodingWindowMap;  // windows-1256 encoding
extern const OneByteWindowMap kWindows1257EncodingWindowMap;  // windows-1257 encoding
extern const OneByteWindowMap kWindows1258EncodingWindowMap;  // windows-1258 encoding
extern const OneByteWindowMap kXAdobeEuroEncodingWindowMap;  // x-adobe-euro encoding
extern const OneByteWindowMap kXMacArabicEncodingWindowMap;  // x-mac-arabic encoding
extern const OneByteWindowMap kXMacCeEncodingWindowMap;  // x-mac-ce encoding
extern const OneByteWindowMap kXMacCroatianEncodingWindowMap;  // x-mac-croatian encoding
extern const OneByteWindowMap kXMacCyrillicEncodingWindowMap;  // x-mac-cyrillic encoding
extern const OneByteWindowMap kXMacDevanagariEncodingWindowMap;  // x-mac-devanagari encoding
extern const OneByteWindowMap kXMacFarsiEncodingWindowMap;  // x-mac-farsi encoding
extern const OneByteWindowMap kXMacGreekEncodingWindowMap;  // x-mac-greek encoding
extern const OneByteWindowMap kXMacGujaratiEncodingWindowMap;  // x-mac-gujarati encoding
extern const OneByteWindowMap kXMacGurmukhiEncodingWindowMap;  // x-mac-gurmukhi encoding
extern const OneByteWindowMap kXMacHebrewEncodingWindowMap;  // x-mac-hebrew encoding
extern const OneByteWindowMap kXMacIcelandicEncodingWindowMap;  // x-mac-icelandic encoding
extern const OneByteWindowMap kXMacRomanEncodingWindowMap;  // x-mac-roman encoding
extern const OneByteWindowMap kXMacRomanianEncodingWindowMap;  // x-mac-romanian encoding
extern const OneByteWindowMap kXMacTurkishEncodingWindowMap;  // x-mac-turkish encoding
extern const OneByteWindowMap kXMacUkrainianEncodingWindowMap;  // x-mac-ukrainian encoding
extern const OneByteWindowMap kXUserDefinedEncodingWindowMap;  // x-user-defined encoding
extern const OneByteWindowMap kXVietTcvn5712EncodingWindowMap;  // x-viet-tcvn5712 encoding
extern const OneByteWindowMap kXVietVpsEncodingWindowMap;  // x-viet-vps encoding
extern const OneByteWindowMap kXZapfDingbatsEncodingWindowMap;  // x-zapf-dingbats encoding

// The generated map of `table`, null for a table made at run time or one
// that is not a single-byte encoding table of the library.
const OneByteWindowMap* FindOneByteWindowMap(const MappingTable* table);

}  // namespace kelvo
