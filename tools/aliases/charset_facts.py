"""Facts about our charsets that no installable source holds in our terms:
which source names stand for which of our charsets, the spellings users
meet that the sources lack, display titles and language groups. The
build script (build_property_files.py) reads these together with the
sources."""

# Python codec module names (encodings.aliases values) to our names.
PYTHON_CODECS = {
    "ascii": "us-ascii", "latin_1": "ISO-8859-1",
    **{f"iso8859_{n}": f"ISO-8859-{n}" for n in (2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14, 15, 16)},
    **{f"cp{n}": f"windows-{n}" for n in range(1250, 1259)},
    "cp874": "TIS-620", "tis_620": "TIS-620",
    "koi8_r": "KOI8-R", "koi8_u": "KOI8-U", "cp866": "IBM866",
    **{f"cp{n}": f"IBM{n}" for n in (850, 852, 855, 857, 862, 864)},
    "mac_roman": "x-mac-roman", "mac_latin2": "x-mac-ce", "mac_greek": "x-mac-greek",
    "mac_turkish": "x-mac-turkish", "mac_croatian": "x-mac-croatian", "mac_romanian": "x-mac-romanian",
    "mac_cyrillic": "x-mac-cyrillic", "mac_iceland": "x-mac-icelandic", "mac_arabic": "x-mac-arabic",
    "mac_farsi": "x-mac-farsi",
    "utf_8": "UTF-8", "utf_7": "UTF-7", "utf_16": "UTF-16", "utf_16_be": "UTF-16BE", "utf_16_le": "UTF-16LE",
    "utf_32_be": "UTF-32BE", "utf_32_le": "UTF-32LE",
    "shift_jis": "Shift_JIS", "cp932": "Shift_JIS", "euc_jp": "EUC-JP", "iso2022_jp": "ISO-2022-JP",
    "euc_kr": "EUC-KR", "cp949": "x-windows-949", "johab": "x-johab", "iso2022_kr": "ISO-2022-KR",
    "gb2312": "GB2312", "gbk": "x-gbk", "gb18030": "gb18030", "hz": "HZ-GB-2312",
    "big5": "Big5", "cp950": "Big5", "big5hkscs": "Big5-HKSCS",
}

# A name on an ICU alias line (uconv -l) that decides which of our charsets
# the whole line stands for, where the line does not carry our own name or
# carries one that is not the line's meaning.
ICU_ANCHORS = {
    "windows-949": "x-windows-949", "GBK": "x-gbk", "macintosh": "x-mac-roman", "windows-874": "TIS-620",
    "EUC-TW": "x-euc-tw", "x-mac-centraleurroman": "x-mac-ce", "x-mac-greek": "x-mac-greek",
    "x-mac-cyrillic": "x-mac-cyrillic", "x-mac-turkish": "x-mac-turkish", "IMAP-mailbox-name": "x-imap4-modified-utf7",
    "ibm-1361": "x-johab",
}

# WHATWG encoding names (the values of the label list) to our names.
WHATWG_NAMES = {
    "UTF-8": "UTF-8", "IBM866": "IBM866",
    **{f"ISO-8859-{n}": f"ISO-8859-{n}" for n in (2, 3, 4, 5, 6, 7, 8, 10, 13, 14, 15, 16)},
    "ISO-8859-8-I": "ISO-8859-8-I", "KOI8-R": "KOI8-R", "KOI8-U": "KOI8-U", "macintosh": "x-mac-roman",
    "windows-874": "TIS-620", **{f"windows-{n}": f"windows-{n}" for n in range(1250, 1259)},
    "x-mac-cyrillic": "x-mac-cyrillic", "GBK": "x-gbk", "gb18030": "gb18030", "Big5": "Big5",
    "EUC-JP": "EUC-JP", "ISO-2022-JP": "ISO-2022-JP", "Shift_JIS": "Shift_JIS", "EUC-KR": "EUC-KR",
    "UTF-16BE": "UTF-16BE", "UTF-16LE": "UTF-16LE", "x-user-defined": "x-user-defined",
}

# Spellings of mail headers, meta tags and vendor software that the
# sources above lack or map elsewhere. These come before every source.
VENDOR_SPELLINGS = {
    "x-sjis": "Shift_JIS", "sjis": "Shift_JIS", "shift-jis": "Shift_JIS", "ms_kanji": "Shift_JIS",
    "x-euc-jp": "EUC-JP", "eucjp": "EUC-JP",
    "gbk": "x-gbk", "cp936": "windows-936", "ms936": "windows-936", "x-gbk": "x-gbk",
    # ICU files these under the bare 94x94 set (our encoder-only
    # gb_2312-80); in mail and HTML they label EUC-CN text.
    "chinese": "GB2312", "csiso58gb231280": "GB2312", "iso-ir-58": "GB2312", "iso_ir_58": "GB2312",
    "euc-cn": "GB2312", "x-euc-cn": "GB2312", "gb_2312": "GB2312", "cn-gb": "GB2312",
    "hz": "HZ-GB-2312", "hz-gb2312": "HZ-GB-2312",
    "euc-tw": "x-euc-tw", "big5-hkscs": "Big5-HKSCS", "hkscs": "Big5-HKSCS", "big5hkscs": "Big5-HKSCS",
    "x-x-big5": "x-x-big5", "cn-big5": "Big5", "x-big5": "Big5",
    "cp949": "x-windows-949", "ms949": "x-windows-949", "uhc": "x-windows-949", "windows-949": "x-windows-949",
    "ks_c_5601-1989": "x-windows-949", "ksc5601": "x-windows-949", "johab": "x-johab", "cp1361": "x-johab",
    "tis620": "TIS-620", "iso-8859-11": "TIS-620", "windows-874": "TIS-620", "cp874": "TIS-620",
    "dos-874": "TIS-620",
    **{f"x-cp{n}": f"windows-{n}" for n in range(1250, 1259)},
    **{f"cp{n}": f"windows-{n}" for n in range(1250, 1259)},
    "ecma-cyrillic": "ISO-IR-111", "koi8-e": "ISO-IR-111", "csiso111ecmacyrillic": "ISO-IR-111",
    "visual": "ISO-8859-8", "logical": "ISO-8859-8-I",
    "tcvn": "x-viet-tcvn5712", "tcvn5712-1": "x-viet-tcvn5712", "tcvn-5712": "x-viet-tcvn5712",
    "vps": "x-viet-vps", "georgian-ps": "GEOSTD8", "geostd8": "GEOSTD8", "armscii8": "armscii-8",
    "iso-ir-103": "T.61-8bit", "t.61": "T.61-8bit", "csiso103t618bit": "T.61-8bit",
    "x-imap4-modified-utf7": "x-imap4-modified-utf7", "x-unicode-2-0-utf-7": "UTF-7",
    "x-unicode20utf8": "UTF-8", "utf8": "UTF-8",
    "adobe-symbol-encoding": "Adobe-Symbol-Encoding", "symbol": "Adobe-Symbol-Encoding",
    "zapfdingbats": "x-zapf-dingbats", "x-mac-ce": "x-mac-ce", "x-mac-centraleurroman": "x-mac-ce",
    "x-mac-icelandic": "x-mac-icelandic", "x-mac-iceland": "x-mac-icelandic",
    "x-mac-romania": "x-mac-romanian", "x-mac-ukraine": "x-mac-ukrainian",
    "ibm-864i": "IBM864i",
}

# Display titles, "Group (name)" as charset menus show them.
_GROUPS = {
    "Western": ["ISO-8859-1", "windows-1252", "x-mac-roman", "ISO-8859-15", "IBM850", "x-mac-icelandic",
                "x-user-defined", "T.61-8bit", "us-ascii"],
    "Central European": ["ISO-8859-2", "windows-1250", "x-mac-ce", "IBM852"],
    "South European": ["ISO-8859-3"],
    "Baltic": ["ISO-8859-4", "ISO-8859-13", "windows-1257"],
    "Cyrillic": ["ISO-8859-5", "windows-1251", "KOI8-R", "IBM866", "ISO-IR-111", "x-mac-cyrillic", "IBM855"],
    "Cyrillic/Ukrainian": ["KOI8-U", "x-mac-ukrainian"],
    "Arabic": ["ISO-8859-6", "ISO-8859-6-I", "ISO-8859-6-E", "windows-1256", "x-mac-arabic", "IBM864",
               "IBM864i", "x-iso-8859-6-8-x"],
    "Greek": ["ISO-8859-7", "windows-1253", "x-mac-greek"],
    "Hebrew": ["ISO-8859-8", "windows-1255", "x-mac-hebrew", "IBM862"],
    "Hebrew Visual": ["ISO-8859-8-E"], "Hebrew Logical": ["ISO-8859-8-I"],
    "Turkish": ["ISO-8859-9", "windows-1254", "x-mac-turkish", "IBM857"],
    "Nordic": ["ISO-8859-10"], "Celtic": ["ISO-8859-14"], "Romanian": ["ISO-8859-16", "x-mac-romanian"],
    "Croatian": ["x-mac-croatian"], "Farsi": ["x-mac-farsi"],
    "Vietnamese": ["windows-1258", "x-viet-tcvn5712", "VISCII", "x-viet-vps"],
    "Thai": ["TIS-620"], "Armenian": ["armscii-8"], "Georgian": ["GEOSTD8"],
    "Hindi": ["x-mac-devanagari"], "Gujarati": ["x-mac-gujarati"], "Gurmukhi": ["x-mac-gurmukhi"],
    "Unicode": ["UTF-8", "UTF-7", "x-imap4-modified-utf7", "UTF-16", "UTF-16BE", "UTF-16LE", "UTF-32BE",
                "UTF-32LE", "x-u-escaped"],
    "Japanese": ["Shift_JIS", "EUC-JP", "ISO-2022-JP", "jis_0201", "jis_0208-1983", "jis_0212-1990"],
    "Chinese Traditional": ["Big5", "x-x-big5", "x-euc-tw"] + [f"x-cns-11643-{n}" for n in range(1, 8)],
    "Chinese Traditional Hong Kong": ["Big5-HKSCS", "hkscs-1"],
    "Chinese Simplified": ["GB2312", "windows-936", "x-gbk", "x-gbk-noascii", "HZ-GB-2312", "gb_2312-80",
                           "gb18030", "gb18030.2000-0", "gb18030.2000-1", "ISO-2022-CN"],
    "Korean": ["EUC-KR", "x-windows-949", "x-johab", "x-johab-noascii", "ISO-2022-KR", "ks_c_5601-1987",
               "x-x11johab"],
    "Symbol": ["Adobe-Symbol-Encoding", "x-zapf-dingbats", "x-adobe-euro"],
}
TITLE_GROUP = {name: group for group, names in _GROUPS.items() for name in names}

# Language groups (font selection) per title group.
LANGUAGE_GROUPS = {
    "Western": "x-western", "Central European": "x-central-euro", "South European": "x-western",
    "Baltic": "x-baltic", "Cyrillic": "x-cyrillic", "Cyrillic/Ukrainian": "x-cyrillic", "Arabic": "ar",
    "Greek": "el", "Hebrew": "he", "Hebrew Visual": "he", "Hebrew Logical": "he", "Turkish": "tr",
    "Nordic": "x-western", "Celtic": "x-western", "Romanian": "x-central-euro", "Croatian": "x-central-euro",
    "Farsi": "ar", "Vietnamese": "x-western", "Thai": "th", "Armenian": "x-armn", "Georgian": "x-geor",
    "Hindi": "x-devanagari", "Gujarati": "x-gujr", "Gurmukhi": "x-guru", "Unicode": "x-unicode",
    "Japanese": "ja", "Chinese Traditional": "zh-TW", "Chinese Traditional Hong Kong": "zh-HK",
    "Chinese Simplified": "zh-CN", "Korean": "ko", "Symbol": "x-symbol",
}
# Charsets whose language group is not their title group's.
LANGUAGE_GROUP_EXCEPTIONS = {"x-user-defined": "x-user-def"}

# Windows ANSI code pages (Microsoft's list) and our charset of each.
ANSI_CODE_PAGES = {
    874: "TIS-620", 932: "Shift_JIS", 936: "windows-936", 949: "x-windows-949", 950: "Big5",
    **{n: f"windows-{n}" for n in range(1250, 1259)},
    65001: "UTF-8",
}
