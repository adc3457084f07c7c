"""Where each single-byte mapping list comes from and what kelvo changes.

A recipe: file (list name), charset (or table), source (a function giving
{byte: unicode}), origin (header text), peer (the converter the differential
test compares with: "iconv NAME", "icu NAME", or "list (why)"), ops (changes
applied in order, each with its reason), peer_deviations ({byte: reason} for
bytes where the peer decodes otherwise for a reason other than an adjustment),
and the converters the list's tables are bound to (tools/gen_catalogue.py):
decoder / encoder (the routine, when not the default one-byte decoder and
one-byte table encoder) and binds (another charset's converter built on this
list's table); tables/source/README.md describes the forms.
"""

import table_sources as src

C1 = (0x7F, 0x9F)
WHY_C1 = ("DEL and the C1 controls are not text: such bytes in a document under this label are "
          "almost always windows-125x characters sent under the wrong name, and kelvo decodes them "
          "to U+FFFD so the loss shows, where the origin and the peer pass them through as invisible "
          "controls")
WHY_DEL = ("DEL is not text: kelvo decodes it to U+FFFD so a stray byte shows, where the origin "
           "and the peer pass it through as an invisible control")
WHY_OHM = ("OHM SIGN, the reading of Apple's tables before 1998 (the current table, Perl and ICU "
           "give GREEK CAPITAL LETTER OMEGA); Mac text of that time was written from U+2126, and "
           "kelvo keeps that reading so such text round-trips")
# A peer that decodes DEL: the Mac decoders read it as U+FFFD, as every charset here does
# where the origin has no DEL.
WHY_MAC_DEL = "ICU decodes DEL; kelvo reads it as U+FFFD, since DEL is not text"


def glibc(name):
    return lambda: src.glibc_charmap(name)


def python(name):
    return lambda: src.python_codec(name)


def perl(name):
    return lambda: src.perl_encode(name)


def icu(name):
    return lambda: src.icu(name)


def java(name):
    return lambda: src.java_charset(name)


def recode(name):
    return lambda: src.recode(name)


def x11(name):
    return lambda: src.x11_encoding(name)


def authored(cells):
    return lambda: dict(cells)


def origin_glibc(name):
    return ["glibc charmap /usr/share/i18n/charmaps/%s.gz (Debian package locales)" % name]


def origin_python(name):
    return ["Python 3.11 standard codec %s (its table is generated from the unicode.org "
            "vendor mapping), decoded one byte at a time" % name]


def origin_perl(name, what="Apple's published mapping"):
    return ["Perl 5.36 Encode, encoding %s (%s), decoded one byte at a time" % (name, what)]


def origin_icu(name):
    return ["ICU 72 converter %s (Debian packages libicu72, icu-devtools: uconv), decoded "
            "one byte at a time" % name]


def origin_java(name):
    return ["OpenJDK 17 charset %s (Debian package openjdk-17-jre-headless), decoded one "
            "byte at a time with tools/importer/DumpCharset.java" % name]


def iso8859(n, extra_ops=(), keep_c1=False, peer_deviations=None):
    ops = [] if keep_c1 else [("undefine", C1[0], C1[1], WHY_C1)]
    r = {
        "file": "iso_8859_%d" % n,
        "charset": "ISO-8859-%d" % n,
        "source": glibc("ISO-8859-%d" % n),
        "origin": origin_glibc("ISO-8859-%d" % n),
        "peer": "iconv ISO-8859-%d" % n,
        "ops": ops + list(extra_ops),
    }
    if peer_deviations:
        r["peer_deviations"] = peer_deviations
    return r


def iso8859_python(n, extra_ops, keep_c1=False):
    ops = [] if keep_c1 else [("undefine", C1[0], C1[1], WHY_C1)]
    return {
        "file": "iso_8859_%d" % n,
        "charset": "ISO-8859-%d" % n,
        "source": python("iso8859_%d" % n),
        "origin": origin_python("iso8859_%d" % n),
        "peer": "iconv ISO-8859-%d" % n,
        "ops": ops + list(extra_ops),
    }


def windows(n, ops=()):
    return {
        "file": "windows_%d" % n,
        "charset": "windows-%d" % n,
        "source": python("cp%d" % n),
        "origin": origin_python("cp%d" % n),
        "peer": "iconv CP%d" % n,
        "ops": list(ops),
    }


def ibm(n, ops=(), peer_deviations=None):
    r = {
        "file": "ibm%d" % n,
        "charset": "IBM%d" % n,
        "source": python("cp%d" % n),
        "origin": origin_python("cp%d" % n),
        "peer": "iconv IBM%d" % n,
        "ops": list(ops),
    }
    if peer_deviations:
        r["peer_deviations"] = peer_deviations
    return r


cp862 = src.python_codec("cp862")
IBM862_DECODING = [
    (0xA0, 0x00A0, "NO-BREAK SPACE"),
    (0xA1, 0x200F, "RIGHT-TO-LEFT MARK"),
    (0xA2, 0x202A, "LEFT-TO-RIGHT EMBEDDING"),
    (0xA3, 0x202B, "RIGHT-TO-LEFT EMBEDDING"),
    (0xA4, 0x202D, "LEFT-TO-RIGHT OVERRIDE"),
    (0xA5, 0x202E, "RIGHT-TO-LEFT OVERRIDE"),
    (0xA6, 0x202C, "POP DIRECTIONAL FORMATTING"),
    (0xFF, 0x200E, "LEFT-TO-RIGHT MARK"),
]

# IBM864: the cells kelvo's decoder reads otherwise than the unicode.org table.
IBM864_DECODING = [
    (0x9B, 0x009B, "the C1 control of the same value, so the byte passes through and back "
                   "unchanged (ICU has no character for it either)"),
    (0x9C, 0x009C, "as 0x9B"),
    (0x9F, 0x200A, "HAIR SPACE, the narrow space of IBM's chart for the byte (ICU reads "
                   "ZERO WIDTH SPACE)"),
    (0xA6, 0xF8BE, "a glyph of IBM's chart that Unicode does not encode: a private-use "
                   "character keeps the byte through a round trip"),
    (0xA7, 0xF8BF, "as 0xA6"),
    (0xFF, 0xF8C0, "as 0xA6"),
    (0xC6, 0xFE8A, "YEH WITH HAMZA ABOVE FINAL FORM, not the initial form"),
    (0xD7, 0xFEC3, "TAH INITIAL FORM, not the isolated form"),
    (0xD8, 0xFEC7, "ZAH INITIAL FORM, not the isolated form"),
    (0xF1, 0xFE7C, "SHADDA ISOLATED FORM, not the combining mark"),
]


def ibm864_decoding():
    table = src.python_codec("cp864")
    table.update({b: u for b, u, _ in IBM864_DECODING})
    return table


def ibm864_extras():
    """The characters IBM864 also encodes: ICU's fallbacks of ibm-864_X110-1999 for
    base letters, presentation forms and marks (their bytes agree with kelvo's
    decoding), without the Arabic separators ICU writes as ASCII and without
    ALEF WITH HAMZA BELOW, a letter the code page has no form of, plus the
    zero-width and direction marks U+200C-U+200F, written like U+200B."""
    decoded = set(ibm864_decoding().values())
    chars = list(range(0x0600, 0x0700)) + list(range(0xFE70, 0xFF00)) + list(range(0x2000, 0x2010))
    fallback = src.icu_encode_each_character("ibm-864_X110-1999", chars)
    extras = {u: b for u, b in fallback.items()
              if u not in decoded and u not in (0x066B, 0x066C, 0x066D, 0x0625)}
    for u in range(0x200C, 0x2010):
        extras[u] = extras[0x200B]
    return sorted(extras.items())


FORM_ORDER = ("ISOLATED", "FINAL", "INITIAL", "MEDIAL")


def ibm864_implicit():
    """IBM864 read as logical text: every presentation-form cell decodes to the
    first letter of its compatibility composition (lam-alef ligatures to LAM)."""
    import unicodedata
    table = ibm864_decoding()
    for b, u in list(table.items()):
        if 0xFE70 <= u <= 0xFEFF:
            table[b] = ord([c for c in unicodedata.normalize("NFKC", chr(u)) if c not in " \u0640"][0])
    table.update({0x07: 0x0017, 0x25: 0x0025, 0x80: 0x00F8})
    return table


def ibm864_implicit_decode_only():
    """For each letter, the byte the encoder writes is its own isolated form
    (not a ligature), else the first of final, initial, medial; every other
    byte of the letter decodes only. 0x17 decodes only: U+0017 is written as 0x07."""
    import unicodedata
    cp864 = ibm864_decoding()
    table = ibm864_implicit()
    by_letter = {}
    for b, u in table.items():
        by_letter.setdefault(u, []).append(b)
    decode_only = [0x17]
    for u, codes in by_letter.items():
        if len(codes) < 2 or u == 0x0017:
            continue

        def rank(b):
            form = unicodedata.name(chr(cp864[b]), "")
            ligature = len(unicodedata.normalize("NFKC", chr(cp864[b])).strip(" \u0640")) > 1
            order = [i for i, f in enumerate(FORM_ORDER) if f in form] or [len(FORM_ORDER)]
            return (ligature, order[0], b)
        keep = min(codes, key=rank)
        decode_only += [b for b in codes if b != keep]
    return sorted(decode_only)


# Apple's Indic tables put these symbols above ASCII, before the ISCII layer.
APPLE_INDIC_SYMBOLS = [(0x80, 0x00D7), (0x81, 0x2212), (0x82, 0x2013), (0x83, 0x2014),
                       (0x84, 0x2018), (0x85, 0x2019), (0x86, 0x2026), (0x87, 0x2022),
                       (0x88, 0x00A9), (0x89, 0x00AE), (0x8A, 0x2122)]


def iscii_layer():
    """0xA1-0xFA of ISCII-91 as Java reads it (Devanagari), without the cells
    Java marks unmapped."""
    table = src.java_charset("x-ISCII91")
    return {b: u for b, u in table.items() if 0xA1 <= b <= 0xFA and u != 0xFFFD}


def mac_indic(script, offset, extra):
    """ASCII, Apple's symbols, and the ISCII layer moved from the Devanagari
    block into the script's block where that block has the character."""
    import unicodedata

    def build():
        cells = {b: b for b in range(0x00, 0x7F)}
        cells.update(dict(APPLE_INDIC_SYMBOLS))
        cells.update(extra)
        for b, u in iscii_layer().items():
            # The dandas are shared by every Indic script.
            if 0x0900 <= u <= 0x097F and offset and u not in (0x0964, 0x0965):
                moved = u + offset
                if script in unicodedata.name(chr(moved), ""):
                    cells[b] = moved
            else:
                cells[b] = u
        return cells
    return build


def mac_indic_recipe(charset, file, script, offset, extra, extra_text):
    return {
        "file": file,
        "charset": charset,
        "source": mac_indic(script, offset, extra),
        "origin": [
            "authored after Apple's published %s table, which no installed package carries: "
            "0x00-0x7E ASCII; 0x80-0x8A the symbols Apple adds (U+00D7 U+2212 U+2013 U+2014 "
            "U+2018 U+2019 U+2026 U+2022 U+00A9 U+00AE U+2122); %s" % (script.title(), extra_text),
            "0xA1-0xFA the ISCII-91 layer as OpenJDK 17's x-ISCII91 charset decodes it (Debian "
            "package openjdk-17-jre-headless, tools/importer/DumpCharset.java)%s" % (
                "" if not offset else ", each Devanagari letter moved by 0x%X into the %s block "
                "where Unicode has that letter (the blocks share the ISCII order), the others "
                "left undefined; the danda stays U+0964" % (offset, script.title())),
            "Apple's cells that map to several characters (a letter with nukta, OM) need two "
            "bytes and are not in a single-byte table"],
        "peer": "list (no installed C or C++ converter has this charset; the test compares "
                "with this list)",
    }


# The bytes that decode as in windows-1252 in GEOSTD8 and, by its hole pattern
# (the 1252 layout before U+20AC, U+017D and U+017E were added), in ARMSCII-8.
def cp1252_cells(codes):
    table = src.icu("windows-1252")
    return {c: table[c] for c in codes}


def geostd8():
    cells = {b: b for b in range(0x00, 0x80)}
    cells.update(cp1252_cells([0x80, 0x82, 0x84, 0x85, 0x86, 0x87, 0x89, 0x8B,
                               0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x9B]))
    cells.update({b: b for b in range(0xA0, 0xC0)})
    georgian = src.glibc_charmap("GEORGIAN-PS")
    cells.update({b: georgian[b] for b in range(0xC0, 0xE6)})
    cells.update({b: b for b in range(0xE6, 0x100)})
    cells[0xFD] = 0x2116
    return cells


ARMSCII_1252 = [0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C,
                0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9F]

T61_SPACING = [(0xC120, 0x0060), (0xC320, 0x005E), (0xC420, 0x007E)]


def symbol_duplicates():
    decoded = src.perl_encode("AdobeSymbol")
    encoded = src.perl_encode_each_character("AdobeSymbol")
    return sorted((u, b) for u, b in encoded.items() if decoded.get(b) != u)


def mac_rtl_duplicates(table):
    """Bytes of 0x80-0xFF that decode to ASCII (Apple's right-to-left copies)."""
    return [b for b in range(0x80, 0x100) if b in table and table[b] < 0x80]


def mac_arabic(codec, charset, file):
    table = src.python_codec(codec)
    return {
        "file": file,
        "charset": charset,
        "source": python(codec),
        "origin": origin_python(codec),
        "peer": "list (no installed converter besides Python has this charset; the test "
                "compares with this list)",
        "ops": [
            ("undefine", 0x7F, 0x7F, WHY_DEL),
            ("decode-only", mac_rtl_duplicates(table),
             "right-to-left copies of ASCII characters: the encoder writes the ASCII byte"),
        ],
    }


def mac_hebrew_ops():
    perl_table = src.perl_encode("MacHebrew")
    restore = [b for b in list(range(0x20, 0x40)) + [0x5B, 0x5D, 0x7B, 0x7C, 0x7D]
               if b not in perl_table]
    ops = [("author", b, b, "the left-to-right ASCII byte; Perl leaves it out because Apple "
            "lists it with a direction hint") for b in restore]
    ops += [
        ("author", 0x81, 0xFB1F, "Apple maps the byte to the two characters U+05F2 U+05B7; a "
         "single-unit table takes their composed form, as Java's x-MacHebrew does"),
        ("decode-only", mac_rtl_duplicates(perl_table),
         "right-to-left copies of ASCII characters: the encoder writes the ASCII byte"),
    ]
    return ops


RECIPES = [
    {
        "file": "ascii_identity",
        "table": "ascii-identity",
        "tables": "shared",
        # us-ascii writes only U+0000-U+007F.
        "binds": ["us-ascii encoder table"],
        "source": authored({b: b for b in range(0x80)}),
        "origin": ["authored: the identity map of U+0000-U+007F, one item"],
        "peer": "list (no peer needed: identity)",
    },
    {
        "file": "iso_8859_1",
        "charset": "ISO-8859-1",
        # us-ascii decodes exactly as ISO-8859-1.
        "binds": ["us-ascii decoder one-byte"],
        "source": icu("windows-1252"),
        "origin": origin_icu("windows-1252") + [
            "the bytes 0x80-0x9F decode as in windows-1252, the five holes to the C1 controls"],
        "peer": "icu windows-1252",
        "ops": [
            ("decode-only", [0x7F] + list(range(0x80, 0xA0)),
             "the encoder writes only U+0000-U+007E and U+00A0-U+00FF"),
        ],
    },
    {
        "file": "windows_1252",
        "charset": "windows-1252",
        "source": icu("windows-1252"),
        "origin": origin_icu("windows-1252") + [
            "ICU maps the five undefined bytes 0x81, 0x8D, 0x8F, 0x90, 0x9D to the C1 controls "
            "of the same value in both directions; kelvo keeps those cells, so every byte round-trips"],
        "peer": "icu windows-1252",
    },
    {
        "file": "x_mac_roman",
        "decoder": "table",
        "charset": "x-mac-roman",
        "source": perl("MacRoman"),
        "origin": origin_perl("MacRoman"),
        "peer": "icu macos-0_2-10.2",
        "ops": [("set", 0xBD, 0x2126, WHY_OHM)],
        "peer_deviations": {0x7F: WHY_MAC_DEL},
    },
    iso8859(2), iso8859(3), iso8859(4), iso8859(5), iso8859(6), iso8859(9), iso8859(13),
    iso8859(14), iso8859(15), iso8859(16, keep_c1=True),
    iso8859_python(7, [
        ("set", 0xA1, 0x02BD, "the 1987 edition: MODIFIER LETTER REVERSED COMMA"),
        ("set", 0xA2, 0x02BC, "the 1987 edition: MODIFIER LETTER APOSTROPHE"),
        ("undefine", 0xA4, 0xA5, "added by the 2003 edition (euro, drachma signs)"),
        ("undefine", 0xAA, 0xAA, "added by the 2003 edition (ypogegrammeni)"),
    ]),
    iso8859_python(8, [
        ("set", 0xAF, 0x203E, "OVERLINE, the older reading of the byte"),
        ("undefine", 0xFD, 0xFE, "the direction marks were added by the 1999 edition; kelvo "
         "keeps the older edition, as for 0xAF"),
    ]),
    iso8859_python(10, [
        ("set", 0xBD, 0x2014, "kelvo's table keeps EM DASH for the byte"),
    ], keep_c1=True),
    {
        "file": "iso_ir_111",
        "charset": "ISO-IR-111",
        "source": glibc("ECMA-CYRILLIC"),
        "origin": origin_glibc("ECMA-CYRILLIC"),
        "peer": "iconv ECMA-CYRILLIC",
    },
    windows(1250), windows(1251), windows(1253), windows(1254), windows(1255),
    windows(1256, [
        ("undefine", b, b, "the older form of the code page leaves the byte undefined")
        for b in (0x8A, 0x8F, 0x98, 0x9A, 0x9F, 0xAA, 0xC0, 0xFF)
    ]),
    windows(1257),
    windows(1258, [
        ("set", 0xCC, 0x0340, "COMBINING GRAVE TONE MARK, the code page's older reading"),
        ("set", 0xEC, 0x0341, "COMBINING ACUTE TONE MARK, the code page's older reading"),
    ]),
    {
        "file": "tis_620",
        "charset": "TIS-620",
        "source": python("cp874"),
        "origin": origin_python("cp874"),
        "peer": "iconv CP874",
    },
    ibm(866),
    {
        "file": "koi8_r",
        "charset": "KOI8-R",
        "source": python("koi8_r"),
        "origin": origin_python("koi8_r"),
        "peer": "iconv KOI8-R",
        "ops": [("undefine", 0x7F, 0x7F, WHY_DEL)],
    },
    {
        "file": "koi8_u",
        "charset": "KOI8-U",
        "source": python("koi8_u"),
        "origin": origin_python("koi8_u") + ["the RFC 2319 form"],
        "peer": "iconv KOI8-U",
        "ops": [("undefine", 0x7F, 0x7F, WHY_DEL)],
    },
    ibm(850), ibm(852), ibm(855),
    ibm(862, [
        ("set-decode", b, u, "kelvo's decoder reads the byte as %s; the encoder keeps the "
         "code page's letter" % what) for b, u, what in IBM862_DECODING] + [
        ("encode-extra", [(cp862[b], b) for b, _, _ in IBM862_DECODING],
         "the code page's characters of those bytes still encode to them"),
        ("encode-extra", [(0x200E, 0xA0), (0x200F, 0xA1), (0x202A, 0xEB), (0x202B, 0xEC),
                          (0x202C, 0xED), (0x202D, 0xEE), (0x202E, 0xEF)],
         "the direction marks and embeddings are also written, so the two directions are not "
         "inverse there"),
    ]),
    ibm(864, [("author" if b in (0x9B, 0x9C, 0x9F, 0xA6, 0xA7, 0xFF) else "set", b, u, why)
              for b, u, why in IBM864_DECODING] + [
        ("encode-extra", ibm864_extras(),
         "the base letters, the other presentation forms and the marks are written as the "
         "nearest form the code page has"),
    ]),
    {
        "file": "ibm864i",
        "charset": "IBM864i",
        "source": ibm864_implicit,
        "origin": [
            "derived from kelvo's IBM864 decoding (tables/source/ibm864.txt): the implicit form "
            "holds logical text, so each presentation-form cell decodes to the first letter of "
            "its compatibility composition (Python 3.11 unicodedata NFKC), the lam-alef "
            "ligatures to LAM; no installed converter has this form",
            "0x07 <-> U+0017, 0x25 <-> U+0025 and 0x80 <-> U+00F8 are the readings of the implicit "
            "table as kelvo has always had it (0x25 is the ASCII PERCENT SIGN of logical text; "
            "no installed converter can confirm 0x07 and 0x80), kept so text written with it "
            "reads back"],
        "peer": "list (no installed converter has the implicit form; the test compares with "
                "this list)",
        "ops": [
            ("decode-only", ibm864_implicit_decode_only(),
             "the other shapes of a letter: the encoder writes the letter's own isolated form, "
             "else its final, initial or medial form"),
        ],
    },
    ibm(857, [
        ("author", 0xD5, 0xF8BB, "undefined in every published form; a private-use character "
         "keeps the byte through a round trip instead of losing it"),
        ("author", 0xE7, 0xF8BC, "as 0xD5"),
        ("author", 0xF2, 0xF8BD, "as 0xD5"),
    ]),
    {
        "file": "x_mac_ce",
        "decoder": "table",
        "charset": "x-mac-ce",
        "source": perl("MacCentralEurRoman"),
        "origin": origin_perl("MacCentralEurRoman"),
        "peer": "icu macos-29-10.2",
        "peer_deviations": {0x7F: WHY_MAC_DEL},
    },
    {
        "file": "x_mac_turkish",
        "decoder": "table",
        "charset": "x-mac-turkish",
        "source": perl("MacTurkish"),
        "origin": origin_perl("MacTurkish"),
        "peer": "icu macos-35-10.2",
        "ops": [("set", 0xBD, 0x2126, WHY_OHM)],
        "peer_deviations": {0x7F: WHY_MAC_DEL},
    },
    {
        "file": "x_mac_greek",
        "decoder": "table",
        "charset": "x-mac-greek",
        "source": perl("MacGreek"),
        "origin": origin_perl("MacGreek"),
        "peer": "icu macos-6_2-10.4",
        "ops": [
            ("set", 0x9C, 0x00AD, "the table before the euro: SOFT HYPHEN"),
            ("set", 0xAF, 0x0387, "GREEK ANO TELEIA, the older table's reading"),
            ("set", 0xFF, 0xF8A0, "the older table's private-use character"),
        ],
        "peer_deviations": {0x7F: WHY_MAC_DEL},
    },
    {
        "file": "x_mac_croatian",
        "charset": "x-mac-croatian",
        "source": java("x-MacCroatian"),
        "origin": origin_java("x-MacCroatian") + ["Apple's table before the euro (0xDB U+00A4)"],
        "peer": "list (no installed C or C++ converter has this charset; the test compares "
                "with this list)",
        "ops": [("undefine", 0x7F, 0x7F, WHY_DEL)],
    },
    {
        "file": "x_mac_icelandic",
        "charset": "x-mac-icelandic",
        "source": perl("MacIcelandic"),
        "origin": origin_perl("MacIcelandic"),
        "peer": "list (glibc MAC-IS is an older, different table; no installed C or C++ "
                "converter has this one, the test compares with this list)",
        "ops": [("set", 0xBD, 0x2126, WHY_OHM)],
    },
    {
        "file": "x_mac_romanian",
        "charset": "x-mac-romanian",
        "source": perl("MacRumanian"),
        "origin": origin_perl("MacRumanian") + ["the cedilla form of the letters (0xAF U+015E)"],
        "peer": "list (no installed C or C++ converter has this form; the test compares with "
                "this list)",
        "ops": [("undefine", 0x7F, 0x7F, WHY_DEL)],
    },
    {
        "file": "x_mac_cyrillic",
        "charset": "x-mac-cyrillic",
        "source": java("x-MacCyrillic"),
        "origin": origin_java("x-MacCyrillic") + ["Apple's table before the euro (0xFF U+00A4)"],
        "peer": "iconv MAC-CYRILLIC",
        "ops": [("undefine", 0x7F, 0x7F, WHY_DEL)],
        "peer_deviations": {
            0xA2: "glibc has the later Apple table (GHE WITH UPTURN); kelvo keeps CENT SIGN",
            0xB6: "glibc has the later Apple table (ghe with upturn); kelvo keeps PARTIAL DIFFERENTIAL",
        },
    },
    {
        "file": "x_mac_ukrainian",
        "charset": "x-mac-ukrainian",
        "source": glibc("MAC-UK"),
        "origin": origin_glibc("MAC-UK"),
        "peer": "iconv MAC-UK",
        "ops": [("undefine", 0x7F, 0x7F, WHY_DEL)],
    },
    mac_arabic("mac_arabic", "x-mac-arabic", "x_mac_arabic"),
    mac_arabic("mac_farsi", "x-mac-farsi", "x_mac_farsi"),
    {
        "file": "x_mac_hebrew",
        "charset": "x-mac-hebrew",
        "source": perl("MacHebrew"),
        "origin": origin_perl("MacHebrew") + [
            "the cells Apple maps to several characters (0xC0 U+F86A U+05DC U+05B9, 0xDE "
            "U+05B8 U+F87F) stay undefined: a single-unit table cannot hold them"],
        "peer": "list (no installed C or C++ converter has this charset; the test compares "
                "with this list)",
        "ops": mac_hebrew_ops(),
    },
    mac_indic_recipe("x-mac-devanagari", "x_mac_devanagari", "DEVANAGARI", 0,
                     {0x90: 0x0965, 0x91: 0x0970},
                     "0x90 U+0965 DOUBLE DANDA, 0x91 U+0970 ABBREVIATION SIGN"),
    mac_indic_recipe("x-mac-gujarati", "x_mac_gujarati", "GUJARATI", 0x180,
                     {0x90: 0x0965}, "0x90 U+0965 DOUBLE DANDA"),
    mac_indic_recipe("x-mac-gurmukhi", "x_mac_gurmukhi", "GURMUKHI", 0x100,
                     {0x90: 0x0965}, "0x90 U+0965 DOUBLE DANDA"),
    {
        "file": "geostd8",
        "charset": "GEOSTD8",
        "source": geostd8,
        "origin": [
            "authored from the GEOSTD8 standard, since no installed source has the whole table; "
            "the Georgian letters 0xC0-0xE5 are taken from glibc's GEORGIAN-PS charmap "
            "(Debian package locales), the punctuation of 0x80-0x9B from ICU windows-1252"],
        "peer": "list (no installed converter has GEOSTD8; glibc GEORGIAN-PS is the nearest "
                "relative, the test compares with this list)",
        # The decoding table's map array ends with the entry of 0x9B: one
        # indexed range for the punctuation, everything else offsets or singles.
        "indexed": "0x80-0x9B",
        "ops": [
            ("decode-only", [b for b in range(0xE6, 0x100) if b != 0xFD],
             "Latin-1 bytes the standard keeps for decoding only"),
        ],
    },
    {
        "file": "armscii_8",
        "charset": "armscii-8",
        "source": glibc("ARMSCII-8"),
        "origin": origin_glibc("ARMSCII-8"),
        "peer": "iconv ARMSCII-8",
        "ops": [("undefine", lo, hi, "bytes no ARMSCII-8 character takes: kelvo decodes them to "
                 "U+FFFD so stray bytes show, where glibc passes them through as C1 controls")
                for lo, hi in ((0x80, 0x81), (0x8D, 0x90), (0x9D, 0x9E))] + [
            ("set", b, u, "the byte's windows-1252 character: the undecodable bytes are "
             "the holes of the 1252 layout before the euro, so the rest follows that layout"
             if b == ARMSCII_1252[0] else "as 0x%02X" % ARMSCII_1252[0])
            for b, u in sorted(cp1252_cells(ARMSCII_1252).items())] + [
            ("decode-only", [0xA4, 0xA5, 0xA9, 0xAB, 0xAC],
             "Armenian-style copies of ASCII punctuation: the encoder writes the ASCII byte"),
            ("decode-only", [0x85, 0x97],
             "windows-1252 copies of ARMSCII's own ellipsis 0xAE and em dash 0xA8: the encoder "
             "writes the ARMSCII byte"),
        ],
    },
    {
        "file": "viscii",
        "charset": "VISCII",
        "source": glibc("VISCII"),
        "origin": origin_glibc("VISCII") + ["RFC 1456"],
        "peer": "iconv VISCII",
    },
    {
        "file": "x_viet_tcvn5712",
        "charset": "x-viet-tcvn5712",
        "source": glibc("TCVN5712-1"),
        "origin": origin_glibc("TCVN5712-1"),
        "peer": "iconv TCVN5712-1",
    },
    {
        "file": "x_viet_vps",
        "charset": "x-viet-vps",
        "source": recode("VPS"),
        "origin": ["recode 3.6 charset VPS (Debian package recode, recode -lfull VPS)"],
        "peer": "list (no installed C or C++ converter has VPS; the test compares with this list)",
        "ops": [
            ("author", 0x91, 0x2018, "recode leaves it out; VPS keeps the windows-1252 "
             "quotation marks"),
            ("author", 0x92, 0x2019, "as 0x91"),
            ("author", 0x99, 0x2122, "recode leaves it out; the windows-1252 character"),
        ] + [
            ("author", b, b, "recode leaves it out; VPS keeps the Latin-1 character")
            for b in (0xA0, 0xDF, 0xE7, 0xEE, 0xF6, 0xFC)
        ],
    },
    {
        "file": "t_61_8bit",
        "charset": "T.61-8bit",
        # A diacritic byte and the letter after it are one character; the
        # encoder's shift table also places a diacritic with a space (the
        # spacing marks), so it writes up to two bytes per character.
        "decoder": "table T.61-8bit-decoding",
        "encoder": "table T.61-8bit-encoding 2",
        "bytes": "mixed",
        "source": glibc("T.61-8BIT"),
        "origin": origin_glibc("T.61-8BIT") + [
            "two-byte codes are a diacritic byte 0xC1-0xCF followed by the letter (0xC261 is "
            "0xC2 0x61)"],
        "peer": "iconv T.61-8BIT",
        "ops": [
            ("undefine", 0xC1, 0xCF, "glibc's private-use stand-ins for a lone diacritic; a "
             "diacritic byte always begins a two-byte sequence"),
        ] + [
            ("author", code, uni, "the diacritic followed by a space is the spacing mark; glibc "
             "has the other ten such pairs")
            for code, uni in T61_SPACING
        ] + [
            ("author-decode", 0x24, 0x0024, "the ASCII position of the dollar sign; the encoder "
             "writes 0xA4"),
        ],
        "peer_deviations": {},
    },
    {
        "file": "x_user_defined",
        "charset": "x-user-defined",
        "source": authored(dict([(b, b) for b in range(0x80)] +
                                [(b, 0xF700 + b) for b in range(0x80, 0x100)])),
        "origin": ["authored: bytes 0x00-0x7F as ASCII, 0x80-0xFF to U+F780-U+F7FF"],
        "peer": "list (no peer has this charset; the test compares with this list)",
    },
    {
        "file": "x_adobe_euro",
        "charset": "x-adobe-euro",
        "tables": "encoding",
        "source": authored({0xA4: 0x20AC}),
        "origin": ["authored: the single mapping U+20AC -> 0xA4"],
        "peer": "list (encoder only)",
    },
    {
        "file": "adobe_symbol_encoding",
        "charset": "Adobe-Symbol-Encoding",
        "tables": "encoding",
        "source": perl("AdobeSymbol"),
        "origin": origin_perl("AdobeSymbol", "Adobe's symbol.txt") + [
            "the second characters of a byte come from encoding every BMP character with the "
            "same codec"],
        "peer": "list (encoder only)",
        "ops": [
            ("undefine", 0x00, 0x1F, "Perl passes the control bytes through; the Symbol font "
             "encoding has no controls"),
            ("encode-extra", symbol_duplicates(),
             "Adobe lists these characters as second names of the byte"),
        ],
        "notes": ["194 characters: the two more that some Symbol encoders write are in no "
                  "installed source, so the table leaves them out"],
    },
    {
        "file": "x_zapf_dingbats",
        "charset": "x-zapf-dingbats",
        "tables": "encoding",
        "source": x11("adobe-dingbats"),
        "origin": ["X11 font encoding /usr/share/fonts/X11/encodings/adobe-dingbats.enc.gz "
                   "(Debian package xfonts-encodings), its unicode mapping"],
        "peer": "list (encoder only)",
    },
]
