"""Where the Korean mapping lists come from (tables/source/ks_x_1001.txt,
uhc_extension.txt, johab_jamo.txt, hangul_syllables.txt).

Recipes as in single_byte_recipes.py, with the keys of multi-byte lists:
bytes (bytes per code), directory (eastasian), code (the shift class that
reads a cell's bytes as its table code; see tables/source/README.md).
"""

import table_sources as src


def _ks_area(code):
    return (code >> 8) >= 0xA1 and (code & 0xFF) >= 0xA1


def ks_x_1001():
    # Python's cp949 over the EUC area: both bytes 0xA1-0xFE.
    return src.python_codec_two_byte("cp949", range(0xA1, 0xFF), range(0xA1, 0xFF))


def uhc_extension():
    # Python's cp949 outside the EUC area, leads 0x81-0xC6.
    return src.python_codec_two_byte("cp949", range(0x81, 0xC7), range(0x00, 0x100),
                                     keep=lambda code: not _ks_area(code))


def johab_jamo():
    # glibc's JOHAB cells of the 51 compatibility jamo U+3131-U+3163: the jamo
    # written in the Hangul area with fill parts.
    return {c: u for c, u in src.glibc_charmap("JOHAB").items()
            if 0x3131 <= u <= 0x3163 and (c >> 8) <= 0xD3}


WHY_PRIVATE_ROWS = (
    "rows 0xC9 and 0xFE (KS X 1001's user-defined rows, 188 cells) stay undefined, as in the "
    "published CP949 table, Python cp949, glibc CP949 and EUC-KR, and WHATWG euc-kr; ICU "
    "windows-949-2000 and Java x-windows-949 map them to private use U+E000-U+E0BB, which would "
    "make private-use characters encodable as bytes that the other peers decode to nothing")

RECIPES = [
    {
        "file": "ks_x_1001",
        "table": "KS X 1001",
        "directory": "eastasian",
        "code": "EUC_TWO_BYTE",
        "bytes": 2,
        "source": ks_x_1001,
        "origin": ["Python 3.11 standard codec cp949 (Microsoft's published CP949 table), every "
                   "sequence of two bytes 0xA1-0xFE decoded; the same cells as glibc CP949, "
                   "WHATWG euc-kr and xfonts ksc5601.1987-0"],
        "peer": "iconv CP949",
        "notes": [
            "codes are written in EUC form (0xB0A1); the table code is the 7-bit KS X 1001 code "
            "(0x3021), as EUC_TWO_BYTE reads it",
            WHY_PRIVATE_ROWS,
            "0xA4D4 <-> U+3164 HANGUL FILLER, which the eight-byte composition begins with (Python "
            "euc_kr lacks it; glibc EUC-KR has it)",
        ],
        "expect_cells": 8226,
    },
    {
        "file": "uhc_extension",
        "table": "UHC extension",
        "directory": "eastasian",
        "bytes": 2,
        "source": uhc_extension,
        "origin": ["Python 3.11 standard codec cp949 (Microsoft's published CP949 table), every "
                   "two-byte sequence with a lead 0x81-0xC6 outside the area of two bytes "
                   "0xA1-0xFE decoded; the same cells in glibc CP949, ICU windows-949 and WHATWG "
                   "euc-kr"],
        "peer": "iconv CP949",
        "notes": ["the 8,822 Hangul syllables that KS X 1001 lacks, in Unicode order"],
        "expect_cells": 8822,
    },
    {
        "file": "johab_jamo",
        "table": "Johab jamo",
        "directory": "eastasian",
        "bytes": 2,
        "source": johab_jamo,
        "origin": ["glibc charmap /usr/share/i18n/charmaps/JOHAB.gz (Debian package locales), "
                   "the cells of U+3131-U+3163 in the Hangul area (leads 0x84-0xD3)"],
        "peer": "iconv JOHAB",
        "notes": [
            "19 initials written with a fill vowel and final (0x8841), 21 vowels with fill initial "
            "and final, 11 finals that cannot begin a syllable with fill initial and vowel "
            "(0x8444-0x8454)",
            "no jamo written with a fill initial where it can also begin a syllable (0x8442 is "
            "not here): that is the initial's code 0x8841; Python johab also maps 0x8441 to U+3164 "
            "and 16 such finals",
        ],
        "expect_cells": 51,
    },
    {
        "file": "hangul_syllables",
        "table": "Hangul syllables",
        "tables": "shared",
        "directory": "eastasian",
        "bytes": 2,
        "source": lambda: {u: u for u in range(0xAC00, 0xD7A4)},
        "origin": ["authored: the identity of the 11,172 syllables U+AC00-U+D7A3, one item; the "
                   "composed-Hangul and Johab-Hangul scanners compute the syllable itself, so "
                   "each code here is its character"],
        "peer": "list (no peer needed: identity)",
        "expect_cells": 11172,
    },
]
