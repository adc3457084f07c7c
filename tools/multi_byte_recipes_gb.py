"""The GB tables: GbkTable, the GB18030-2000 two-byte extension and the
GB18030 four-byte table of the Basic Multilingual Plane.

Each recipe builds its list in full and checks every cell against Python's
codecs (and the X11 encodings of xfonts-encodings) before the list is
written, so `tools/import_tables.py --check` is also the whole-table
comparison with Python. A recipe is {"file", "build"}: build() gives the
list's text. GB18030 here is the 2000 edition throughout (0xA8BC is
U+E7C7, U+1E3F has the four-byte code 0x8135F437); Python's gb18030 codec is
that edition, ICU's gb18030, glibc's, iconv-lite's and WHATWG's are later
ones.
"""

import unicodedata

import mapping_list
import table_sources as src

LEADS = range(0x81, 0xFF)
TRAILS = range(0x40, 0xFF)  # 0x7F included: that column is unmapped
GBK_CELLS = len(LEADS) * len(TRAILS)  # 24,066

HEADER_FIRST = ("# kelvo mapping list; regenerate with tools/import_tables.py, "
                "format in tables/source/README.md")

# The user-defined areas of code page 936, each mapped in code order (lead,
# then trail) to the next stretch of the private-use area.
USER_AREAS = (
    (range(0xAA, 0xB0), list(range(0xA1, 0xFF)), 0xE000),
    (range(0xF8, 0xFF), list(range(0xA1, 0xFF)), 0xE234),
    (range(0xA1, 0xA8), list(range(0x40, 0x7F)) + list(range(0x80, 0xA1)), 0xE4C6),
)

# Where the 255 GB18030-2000 codes beyond GBK lie.
EXTENSION_SPANS = ((0xA2AB, 0xA2FE), (0xA4F4, 0xA4FE), (0xA5F7, 0xA5FE), (0xA6B9, 0xA6FE),
                   (0xA7C2, 0xA7FE), (0xA896, 0xA8FE), (0xA958, 0xA9FE), (0xD7FA, 0xD7FE),
                   (0xFE50, 0xFEA0))


def _check(ok, what):
    if not ok:
        raise ValueError("GB tables: " + what)


def _name(u):
    try:
        return unicodedata.name(chr(u))
    except ValueError:
        return None


def _python_two_byte(codec):
    """{lead*256+trail: unicode} of every two-byte code the codec decodes
    alone to one BMP character."""
    out = {}
    for lead in LEADS:
        for trail in TRAILS:
            try:
                text = bytes([lead, trail]).decode(codec)
            except UnicodeDecodeError:
                continue
            if len(text) == 1:
                out[lead << 8 | trail] = ord(text)
    return out


def _user_area_cells():
    cells = {}
    for leads, trails, first in USER_AREAS:
        u = first
        for lead in leads:
            for trail in trails:
                cells[lead << 8 | trail] = u
                u += 1
    return cells


def gbk_table():
    """{code: unicode} of GbkTable's 23,685 mapped cells."""
    table = dict(_python_two_byte("gbk"))
    _check(len(table) == 21791, "Python gbk has %d two-byte cells, not 21,791" % len(table))
    areas = _user_area_cells()
    _check(len(areas) == 1894 and not set(areas) & set(table), "user-defined areas overlap gbk")
    table.update(areas)
    table[0xA3A0] = 0x3000
    return table


def extension_table(gbk):
    """{code: unicode} of the 255 GB18030-2000 two-byte codes GbkTable leaves unmapped."""
    gb18030 = _python_two_byte("gb18030")
    # Outside the extension Python's gb18030 is GbkTable, but for 0xA3A0.
    for code, u in gbk.items():
        want = 0xE5E5 if code == 0xA3A0 else u
        _check(gb18030.get(code) == want, "gb18030 0x%04X is not GbkTable's" % code)
    ext = {c: u for c, u in gb18030.items() if c not in gbk}
    _check(len(ext) == 255, "extension has %d codes, not 255" % len(ext))
    _check(all(any(lo <= c <= hi for lo, hi in EXTENSION_SPANS) for c in ext),
           "extension code outside its spans")
    _check(all(lo in ext and hi in ext for lo, hi in EXTENSION_SPANS), "extension spans")
    x11 = src.x11_encoding("gb18030.2000-0")
    _check(all(x11.get(c) == u for c, u in ext.items()), "xfonts gb18030.2000-0 differs")
    return ext


def four_byte_index_bytes(index):
    b = [index // 12600 + 0x81, index % 12600 // 1260 + 0x30, index % 1260 // 10 + 0x81,
         index % 10 + 0x30]
    return b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3]


def four_byte_table(gbk, ext):
    """[unicode] by four-byte index: the BMP from U+0080 up without the
    surrogates and without every character that has a one- or two-byte code
    (U+E5E5 counts as 0xA3A0's)."""
    two_byte = set(gbk.values()) | set(ext.values()) | {0xE5E5}
    chars = [u for u in range(0x80, 0x10000)
             if not 0xD800 <= u <= 0xDFFF and u not in two_byte]
    _check(chars[-1] == 0xFFFF, "the last index is not U+FFFF")
    chars = chars[:-1]  # U+FFFF is not a character: no code
    _check(len(chars) == 39419, "%d four-byte indices, not 39,419" % len(chars))
    x11 = src.x11_encoding("gb18030.2000-1")
    for index, u in enumerate(chars):
        code = four_byte_index_bytes(index)
        raw = code.to_bytes(4, "big")
        _check(raw.decode("gb18030") == chr(u), "Python gb18030 reads %s otherwise" % raw.hex())
        _check(chr(u).encode("gb18030") == raw, "Python gb18030 writes U+%04X otherwise" % u)
        _check(x11.get(index) == u, "xfonts gb18030.2000-1 index %d differs" % index)
    return chars


def _list_text(header, rows):
    lines = [HEADER_FIRST] + ["# %s: %s" % kv for kv in header] + ["#"]
    for code, nbytes, u, direction in rows:
        lines.append(mapping_list.format_cell(code, nbytes, u, direction, _name(u)))
    text = "\n".join(lines) + "\n"
    mapping_list.parse(text)  # refuse a list the generator would refuse
    return text


ORIGIN_PYTHON = ("Python 3.11 standard codec %s (its table is generated from the unicode.org "
                 "vendor mapping), each two-byte code decoded alone")

WHY_A3A0 = ("the last cell of the third user-defined area, after the full-width forms of row "
            "3: Microsoft's code page 936 (ICU windows-936-2000 and ibm-1386) and Python gb18030 "
            "give it the private-use U+E5E5 like the rest of the area, a character no font "
            "draws; kelvo decodes it to IDEOGRAPHIC SPACE so the pair reads as a blank rather "
            "than vanishing, and writes U+3000 as 0xA1A1, its first code, so U+E5E5 has no code")

WHY_EXTENSION_PEER = ("Microsoft's code page 936, which ICU's windows-936-2000 and ibm-1386 "
                      "follow, also maps the 255 two-byte codes that GB18030-2000 added beyond "
                      "GBK (to U+E766-U+E864 in windows-936-2000, to their GB18030 characters in "
                      "ibm-1386); kelvo's GBK decoders leave them unmapped and its GB18030 "
                      "decoders read them from the two-byte extension table")


def _runs(values):
    """[(lo, hi)] of the runs of consecutive values in a sorted list."""
    runs = []
    for v in values:
        if runs and runs[-1][1] == v - 1:
            runs[-1] = (runs[-1][0], v)
        else:
            runs.append((v, v))
    return runs


def _range_text(codes):
    return ", ".join("0x%04X" % lo if lo == hi else "0x%04X-0x%04X" % (lo, hi)
                     for lo, hi in _runs(sorted(codes)))


def build_gbk():
    table = gbk_table()
    _check(len(table) == 23685, "GbkTable maps %d cells, not 23,685" % len(table))
    ext = extension_table(table)
    header = [
        ("table", "gbk"),
        ("directory", "eastasian"),
        ("array", "0x81-0xFE 0x40-0xFE"),
        ("origin", ORIGIN_PYTHON % "gbk" + ": 21,791 cells (the same as glibc GBK and iconv-lite "
         "cp936)"),
        ("origin", "the three user-defined areas of code page 936, mapped in code order to the "
         "private-use area as Microsoft maps them (the same 1,894 cells as ICU windows-936-2000 "
         "and Python gb18030)"),
        ("peer", "icu windows-936-2000"),
    ]
    for leads, trails, first in USER_AREAS:
        count = len(leads) * len(trails)
        spans = []
        for lead in leads:  # the area's codes, as runs of consecutive codes
            spans += [(lead << 8 | lo, lead << 8 | hi) for lo, hi in _runs(trails)]
        header.append(("authored", "%s <-> U+%04X-U+%04X (a user-defined area of code page 936, "
                       "in code order; Python gbk leaves it unmapped)" % (
                           ", ".join("0x%04X-0x%04X" % s for s in spans), first,
                           first + count - 1)))
    header.append(("adjusted", "0xA3A0 -> U+3000 decode-only (was U+E5E5 in the user-defined "
                   "area; %s)" % WHY_A3A0))
    header.append(("peer-deviation", "%s (%s)" % (_range_text(ext), WHY_EXTENSION_PEER)))
    header.append(("note", "a flat array of one cell per code, lead 0x81-0xFE by trail "
                   "0x40-0xFE (24,066 cells, 23,685 mapped, U+FFFD elsewhere); the encoders "
                   "search it, so it has no encoding table"))
    header.append(("note", "the single byte 0x80 (U+20AC in code page 936) is the converters' "
                   "own, not a cell"))
    rows = [(c, 2, u, "decode-only" if c == 0xA3A0 else "both") for c, u in sorted(table.items())]
    return _list_text(header, rows)


def build_extension():
    gbk = gbk_table()
    ext = extension_table(gbk)
    for code, u in ((0xA2E3, 0x20AC), (0xA8BC, 0xE7C7), (0xA8BF, 0x01F9), (0xA989, 0x303E),
                    (0xFE55, 0x3473)):
        _check(ext.get(code) == u, "extension 0x%04X is not U+%04X" % (code, u))
    _check(not set(ext.values()) & set(gbk.values()), "an extension character is in GbkTable")
    header = [
        ("table", "gb18030-two-byte-extension"),
        ("directory", "eastasian"),
        ("origin", ORIGIN_PYTHON % "gb18030" + ", less every code GbkTable maps (tables/source/"
         "gbk.txt): 255 cells; the same as ICU ibm-1386 and xfonts gb18030.2000-0"),
        ("peer", "icu ibm-1386"),
        ("note", "GB18030-2000, the edition whose 0xA8BC is U+E7C7 (GB18030-2005 moved U+1E3F "
         "there from its four-byte code); ICU gb18030, glibc GB18030, iconv-lite and WHATWG "
         "follow later editions and are no source for this table"),
        ("note", "the two-byte code is the table's code (lead * 256 + trail)"),
    ]
    rows = [(c, 2, u, "both") for c, u in sorted(ext.items())]
    return _list_text(header, rows)


def build_four_byte():
    gbk = gbk_table()
    ext = extension_table(gbk)
    chars = four_byte_table(gbk, ext)
    _check(chars[0] == 0x80 and chars[39418] == 0xFFFE, "first or last index")
    _check(four_byte_index_bytes(chars.index(0x1E3F)) == 0x8135F437, "U+1E3F")
    _check(four_byte_index_bytes(39418) == 0x8431A438, "bytes of index 39,418")
    header = [
        ("table", "gb18030-four-byte"),
        ("directory", "eastasian"),
        ("code", "GB18030_FOUR_BYTE"),
        ("origin", "computed: index k is the k-th code point, in increasing order, of U+0080-"
         "U+FFFE without the surrogates and every character of GbkTable (tables/source/gbk.txt) "
         "or the two-byte extension (gb18030_two_byte_extension.txt), U+E5E5 counted as 0xA3A0's; "
         "every one of the 39,419 cells equals Python 3.11 gb18030 both ways and xfonts "
         "gb18030.2000-1"),
        ("peer", "icu gb18030"),
        ("peer-deviation", "0x8135F437 U+E7C7 (ICU follows GB18030-2005, which swapped U+1E3F, "
         "the four-byte character of GB18030-2000, with U+E7C7 at 0xA8BC)"),
        ("peer-deviation", "0x8431A439 U+FFFF (ICU writes the noncharacter U+FFFF as the next "
         "index; kelvo gives it no code)"),
        ("note", "0x8431A437 U+FFFD is encode-only: in a decoding table U+FFFD means no "
         "mapping, and an unmapped sequence decodes to U+FFFD, so the decoders read these four "
         "bytes as that character anyway"),
        ("note", "GB18030-2000; index 0 (0x81308130) is U+0080, index 39,418 (0x8431A438) "
         "U+FFFE; supplementary-plane characters are computed by the converters, not listed"),
    ]
    # U+FFFD as a decoding result means "no mapping", so its cell only
    # encodes; the decoders write U+FFFD for those four bytes all the same.
    rows = [(four_byte_index_bytes(i), 4, u, "encode-only" if u == 0xFFFD else "both")
            for i, u in enumerate(chars)]
    return _list_text(header, rows)


RECIPES = [
    {"file": "gbk", "build": build_gbk},
    {"file": "gb18030_two_byte_extension", "build": build_extension},
    {"file": "gb18030_four_byte", "build": build_four_byte},
]
