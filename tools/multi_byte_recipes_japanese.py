"""Where the Japanese multi-byte lists come from and what kelvo changes.

Each recipe is {"file": list name, "build": function returning the list's
text}; tools/import_tables.py writes or checks them like the single-byte
lists. The lists:

  shift_jis            Shift_JIS codes: the code page 932 cells (JIS X 0208,
                       NEC row 13, NEC-selected IBM rows 89-92, IBM 0xFA-0xFC)
                       with kelvo's default reading of seven cells; its
                       encoding table is the "Shift_JIS" encoder's
  shift_jis_cp932,     only the cells where the "cp932" / "ibm943" reading of
  shift_jis_ibm943     intl.jis0208.map decodes otherwise (`variant:` lists)
  jis_x_0208           rows 1-8 and 16-84 in EUC-JP form, default reading,
                       plus the alternates that encode to the same cells
  jis_x_0208_extension rows 13 and 89-92 in EUC-JP form
  jis_x_0212           the JIS X 0212 plane in EUC-JP form (0x8F prefix)
  jis_x_0201           JIS X 0201 Roman and katakana as the encoders write it

The decoding side of these lists (shift_jis, the variants, jis_x_0208,
jis_x_0208_extension, jis_x_0212) is what tools/gen_jis_table.py arranges into
the shared JIS decoding table; their encoding tables are the encoders'.
"""

import codecs
import functools
import subprocess
import unicodedata

import mapping_list
import table_sources as src

HEADER_LINE = ("# kelvo mapping list; regenerate with tools/import_tables.py, "
               "format in tables/source/README.md")

# The seven row-1/2 cells kelvo's default reading takes from JIS X 0208 itself
# rather than from code page 932, with code page 932's character (which still
# encodes to the cell) and the name of the character kelvo decodes.
DEFAULT_CELLS = [
    (0x815C, 0x2014, 0x2015, "EM DASH, JIS X 0208's own dash (cp932 reads HORIZONTAL BAR)"),
    (0x8160, 0x301C, 0xFF5E, "WAVE DASH, JIS X 0208's character (cp932 reads FULLWIDTH TILDE)"),
    (0x8161, 0x2016, 0x2225, "DOUBLE VERTICAL LINE, JIS X 0208's character (cp932 reads PARALLEL TO)"),
    (0x817C, 0x2212, 0xFF0D, "MINUS SIGN, JIS X 0208's character (cp932 reads FULLWIDTH HYPHEN-MINUS)"),
    (0x8191, 0x00A2, 0xFFE0, "CENT SIGN, JIS X 0208's character (cp932 reads the fullwidth form)"),
    (0x8192, 0x00A3, 0xFFE1, "POUND SIGN, JIS X 0208's character (cp932 reads the fullwidth form)"),
    (0x81CA, 0x00AC, 0xFFE2, "NOT SIGN, JIS X 0208's character (cp932 reads the fullwidth form)"),
]

WHY_DEFAULT = ("EUC-JP and ISO-2022-JP text written with the Unicode Consortium's JIS mapping has "
               "it; the code page's character still encodes to the cell")


# --------------------------------------------------------------------------
# Sources

@functools.lru_cache(maxsize=None)
def cp932_two_byte():
    """{Shift_JIS code: unicode} for every two-byte code Python's cp932 decodes."""
    out = {}
    for lead in list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD)):
        for trail in range(0x40, 0xFD):
            try:
                s = codecs.decode(bytes([lead, trail]), "cp932")
            except UnicodeDecodeError:
                continue
            if len(s) == 1:
                out[lead << 8 | trail] = ord(s)
    return out


def icu_decode_two_byte(name, codes):
    """{code: unicode} for the two-byte codes ICU decodes to one character."""
    data = b"".join(bytes([c >> 8, c & 0xFF, 0x0A]) for c in codes)
    res = subprocess.run(["uconv", "-f", name, "-t", "UTF-8", "--from-callback", "substitute"],
                         input=data, stdout=subprocess.PIPE, check=True)
    out = {}
    for c, text in zip(codes, res.stdout.decode("utf-8").split("\n")):
        if len(text) == 1 and text not in "\ufffd\x1a":
            out[c] = ord(text)
    return out


def sjis_to_jis(code):
    """The 7-bit JIS cell (row + 0x20, column + 0x20) of a Shift_JIS code with
    lead 0x81-0x9F or 0xE0-0xEF."""
    lead, trail = code >> 8, code & 0xFF
    row = 2 * (lead - (0x81 if lead <= 0x9F else 0xC1)) + 1
    if trail >= 0x9F:
        row, col = row + 1, trail - 0x9E
    else:
        col = trail - 0x3F if trail < 0x7F else trail - 0x40
    return (row + 0x20) << 8 | (col + 0x20)


def jis_row(code):
    return (sjis_to_jis(code) >> 8) - 0x20


def euc(jis):
    return jis | 0x8080


def is_jis_row(code, rows):
    lead = code >> 8
    return (0x81 <= lead <= 0x9F or 0xE0 <= lead <= 0xEF) and jis_row(code) in rows


ROWS_0208 = set(range(1, 9)) | set(range(16, 85))
ROW_NEC = {13}
ROWS_NEC_IBM = set(range(89, 93))


def is_ibm(code):
    return 0xFA40 <= code <= 0xFC4B


def is_user_defined(code):
    return 0xF040 <= code <= 0xF9FC


def precedence(code):
    """Which of several codes of one character Shift_JIS writes: the JIS rows,
    then NEC row 13, then the IBM rows, then the NEC-selected IBM rows."""
    if is_jis_row(code, ROWS_0208):
        return 0
    if is_jis_row(code, ROW_NEC):
        return 1
    if is_ibm(code):
        return 2
    if is_jis_row(code, ROWS_NEC_IBM):
        return 3
    raise ValueError("0x%04X is in no Shift_JIS area" % code)


def char_name(u):
    try:
        return unicodedata.name(chr(u))
    except ValueError:
        return None


# --------------------------------------------------------------------------
# Writing a list

def fmt_code(code, nbytes):
    return "0x%0*X" % (2 * nbytes, code)


def nbytes_of(code):
    return 1 if code < 0x100 else 2 if code < 0x10000 else 3


def render(header, cells, name):
    """header: [(key, value)]; cells: [(code, unicode, direction)]."""
    lines = [HEADER_LINE] + ["# %s: %s" % kv for kv in header] + ["#"]
    order = {"both": 0, "decode-only": 1, "encode-only": 2}
    for code, uni, direction in sorted(cells, key=lambda c: (c[0], order[c[2]], c[1])):
        lines.append(mapping_list.format_cell(code, nbytes_of(code), uni, direction, char_name(uni)))
    text = "\n".join(lines) + "\n"
    parsed = mapping_list.parse(text, name)
    # A code decodes once and a character encodes once (the generator refuses the rest).
    seen_codes, seen_chars = set(), set()
    for code, _, uni, direction in parsed.cells:
        if direction != "encode-only":
            assert code not in seen_codes, "%s: 0x%X decodes twice" % (name, code)
            seen_codes.add(code)
        if direction != "decode-only":
            assert uni not in seen_chars, "%s: U+%04X encodes twice" % (name, uni)
            seen_chars.add(uni)
    return text


def invert(cells):
    """{unicode: code} from [(code, unicode, direction)] (cells that encode)."""
    return {u: c for c, u, d in cells if d != "decode-only"}


# --------------------------------------------------------------------------
# Shift_JIS

def shift_jis_cells():
    """[(code, unicode, direction)] of the Shift_JIS list, and header entries."""
    header = []
    cp932 = cp932_two_byte()
    user = [c for c in cp932 if is_user_defined(c)]
    two = {c: u for c, u in cp932.items() if not is_user_defined(c)}
    # The code each character encodes to in code page 932's own data.
    best = {}
    for code in sorted(two, key=lambda c: (precedence(c), c)):
        best.setdefault(two[code], code)
    cells = [(b, b, "both") for b in range(0x80)]
    cells += [(b, 0xFF61 + b - 0xA1, "both") for b in range(0xA1, 0xE0)]
    default = {code: (uni, was, why) for code, uni, was, why in DEFAULT_CELLS}
    for code, uni in two.items():
        if code in default:
            continue
        cells.append((code, uni, "both" if best[uni] == code else "decode-only"))
    for code, uni, was, why in DEFAULT_CELLS:
        assert two[code] == was and best[was] == code
        cells.append((code, uni, "both"))
        cells.append((code, was, "encode-only"))
        header.append(("adjusted", "0x%04X <-> U+%04X (was U+%04X; %s; %s)" % (
            code, uni, was, why, WHY_DEFAULT)))
    header.append(("adjusted", "U+2015, U+FF5E, U+2225, U+FF0D, U+FFE0, U+FFE1, U+FFE2 -> 0x815C, "
                   "0x8160, 0x8161, 0x817C, 0x8191, 0x8192, 0x81CA encode-only (the code page's "
                   "characters of the seven cells above still encode to them, as in every "
                   "Windows program)"))
    header.append(("adjusted", "0x%04X-0x%04X undefined (the user-defined area, %d cells that "
                   "code page 932 maps to U+E000-U+E757: private-use characters mean nothing "
                   "outside the system that defined them, so the encoder does not write them; "
                   "the decoders still read the area by its formula)" % (min(user), max(user), len(user))))
    extras = [
        (0x5C, 0x00A5, "YEN SIGN is JIS X 0201's character of the byte, and Japanese text "
                       "written from it reaches the encoder as U+00A5"),
        (0x7E, 0x203E, "OVERLINE is JIS X 0201's character of the byte"),
        (0xFA55, 0x00A6, "BROKEN BAR is the IBM reading of the cell (code page 932 and ICU read "
                         "FULLWIDTH BROKEN BAR); text from IBM systems keeps its bar"),
        (0x8163, 0x22EF, "MIDLINE HORIZONTAL ELLIPSIS is how vertical-text and some Unix "
                         "mappings read JIS X 0208's ellipsis 0x2144; it is written as that cell"),
    ]
    for code, uni, why in extras:
        cells.append((code, uni, "encode-only"))
        header.append(("adjusted", "U+%04X -> 0x%0*X encode-only (%s)" % (uni, 2 * nbytes_of(code), code, why)))
    return cells, header


def build_shift_jis():
    cells, adjusted = shift_jis_cells()
    header = [
        ("table", "shift-jis"),
        ("directory", "eastasian"),
        ("tables", "encoding"),
        ("origin", "Python 3.11 standard codec cp932 (Microsoft code page 932: JIS X 0208, NEC "
                   "row 13, NEC-selected IBM rows 0xED-0xEE, IBM rows 0xFA-0xFC), every two-byte "
                   "code decoded alone; single bytes 0x00-0x7F and the half-width katakana "
                   "0xA1-0xDF as the encoder's shift table writes them"),
        ("origin", "where code page 932 has several codes for a character, the one encoded is "
                   "the JIS X 0208 row, else NEC row 13, else the IBM row 0xFA-0xFC, else the "
                   "NEC-selected IBM row (ICU windows-31j chooses the same); the others are "
                   "decode-only"),
        ("peer", "icu windows-31j, icu ibm-943_P130-1999, iconv CP932, iconv SHIFT_JIS"),
    ] + adjusted
    header += shift_jis_peer_deviations(cells)
    header.append(("note", "the decoding side is the default reading of the shared JIS decoding "
                   "table (tools/gen_jis_table.py); shift_jis_cp932.txt and shift_jis_ibm943.txt "
                   "give the cells the other two readings change"))
    return render(header, cells, "shift_jis")


def variant_cells(name):
    """The cells where a reading of intl.jis0208.map decodes otherwise than the default."""
    cells, _ = shift_jis_cells()
    default = {c: u for c, u, d in cells if d != "encode-only"}
    codes = sorted(c for c in default if c > 0xFF)
    if name == "cp932":
        other = cp932_two_byte()
    else:
        other = icu_decode_two_byte("ibm-943_P130-1999", codes)
    return [(c, other[c], "decode-only") for c in codes if c in other and other[c] != default[c]]


def build_variant(name):
    cells = variant_cells(name)
    if name == "cp932":
        origin = ("Python 3.11 standard codec cp932, every two-byte code of shift_jis.txt decoded "
                  "alone and kept where it differs from that list")
        why = ("code page 932's own characters, for text that has to round-trip through Windows")
    else:
        origin = ("ICU 72 converter ibm-943_P130-1999 (IBM code page 943; Debian packages "
                  "libicu72, icu-devtools: uconv), every two-byte code of shift_jis.txt decoded "
                  "alone and kept where it differs from that list")
        why = ("IBM's code page 943 reads the fullwidth signs of JIS row 1-2 and BROKEN BAR for "
               "the two bar cells, for text from IBM systems")
    header = [
        ("table", "shift-jis-%s" % name),
        ("directory", "eastasian"),
        ("variant", name),
        ("origin", origin),
        ("peer", "list (a variant has no converter of its own; the JIS decoders' tests read it)"),
        ("note", "the cells where intl.jis0208.map = %s decodes otherwise than shift_jis.txt (%s); "
                 "every other cell reads as there. The codes are Shift_JIS; the same JIS cells "
                 "change for the EUC-JP and ISO-2022-JP decoders" % (name, why)),
    ]
    return render(header, cells, "shift_jis_" + name)


def shift_jis_peer_deviations(cells):
    mine = {u: code.to_bytes(nbytes_of(code), "big") for code, u, d in cells if d != "decode-only"}
    return peer_deviations("shift_jis", mine, SHIFT_JIS_PEERS)


# --------------------------------------------------------------------------
# EUC-JP / JIS tables

ALTERNATES_0208 = [
    (0x2015, 0x213D, "HORIZONTAL BAR, code page 932's character of the dash cell"),
    (0xFF5E, 0x2141, "FULLWIDTH TILDE, code page 932's character of the wave dash cell"),
    (0x2225, 0x2142, "PARALLEL TO, code page 932's character of the double vertical line cell"),
    (0x22EF, 0x2144, "MIDLINE HORIZONTAL ELLIPSIS, a reading of the ellipsis cell in vertical "
                     "text and some Unix mappings"),
    (0xFF0D, 0x215D, "FULLWIDTH HYPHEN-MINUS, code page 932's character of the minus cell"),
    (0xFFE0, 0x2171, "FULLWIDTH CENT SIGN, code page 932's character of the cent cell"),
    (0xFFE1, 0x2172, "FULLWIDTH POUND SIGN, code page 932's character of the pound cell"),
    (0xFFE2, 0x224C, "FULLWIDTH NOT SIGN, code page 932's character of the not cell"),
]


def jis_0208_cells():
    cells, _ = shift_jis_cells()
    out = []
    for code, uni, direction in cells:
        if code > 0xFF and direction != "encode-only" and is_jis_row(code, ROWS_0208):
            out.append((euc(sjis_to_jis(code)), uni, "both"))
    return out


def build_jis_x_0208():
    cells = jis_0208_cells()
    header = [
        ("table", "jis-x-0208"),
        ("directory", "eastasian"),
        ("code", "EUC_TWO_BYTE"),
        ("tables", "encoding"),
        ("origin", "Python 3.11 standard codec cp932, the two-byte codes of JIS X 0208 rows 1-8 "
                   "and 16-84 (Shift_JIS leads 0x81-0x84, 0x88-0x9F, 0xE0-0xEA) decoded alone, "
                   "written as the EUC-JP bytes of the same JIS cells"),
        ("peer", "icu EUC-JP, iconv EUC-JP"),
    ]
    for code, uni, was, why in DEFAULT_CELLS:
        header.append(("adjusted", "0x%04X <-> U+%04X (was U+%04X; %s: %s)" % (
            euc(sjis_to_jis(code)), uni, was, why, WHY_DEFAULT)))
    for uni, jis, why in ALTERNATES_0208:
        cells.append((euc(jis), uni, "encode-only"))
        header.append(("adjusted", "U+%04X -> 0x%04X encode-only (%s; text from Windows and "
                       "other mappings reaches the encoder with it)" % (uni, euc(jis), why)))
    header += peer_deviations("EUC-JP", euc_jp_encoding(cells), EUC_JP_PEERS)
    header.append(("note", "rows 9-15 and 85-94 are not JIS X 0208 characters; the NEC rows are "
                   "jis_x_0208_extension.txt. The EUC-JP encoder and jis_0208-1983 (the same "
                   "cells as two 7-bit bytes) write this table"))
    return render(header, cells, "jis_x_0208")


def build_jis_x_0208_extension():
    cells, _ = shift_jis_cells()
    out = []
    for code, uni, direction in cells:
        if code > 0xFF and direction != "encode-only" and is_jis_row(code, ROW_NEC | ROWS_NEC_IBM):
            out.append((euc(sjis_to_jis(code)), uni, "both"))
    assert len([c for c in out if c[0] >> 8 == 0xAD]) == 83
    out.append((0xFCFC, 0x00A6, "encode-only"))
    header = [
        ("table", "jis-x-0208-extension"),
        ("directory", "eastasian"),
        ("code", "EUC_TWO_BYTE"),
        ("tables", "encoding"),
        ("origin", "Python 3.11 standard codec cp932, the two-byte codes of NEC row 13 (Shift_JIS "
                   "lead 0x87) and of the NEC-selected IBM rows 89-92 (leads 0xED, 0xEE) decoded "
                   "alone, written as the EUC-JP bytes of the same cells"),
        ("peer", "icu EUC-JP, iconv EUC-JP"),
        ("adjusted", "U+00A6 -> 0xFCFC encode-only (BROKEN BAR, the IBM reading of the cell "
                     "code page 932 reads FULLWIDTH BROKEN BAR; text from IBM systems keeps its bar)"),
        ("note", "the EUC-JP encoder tries this table after jis_x_0208.txt and before "
                 "jis_x_0212.txt, so a character both have (U+4E28) is written with its NEC code "
                 "0xF9AD, and the row-13 characters that JIS X 0208 also has are written there"),
    ]
    return render(header, out, "jis_x_0208_extension")


def build_jis_x_0212():
    glibc = src.glibc_charmap("EUC-JP")
    cells = [(c, u, "both") for c, u in glibc.items() if c >> 16 == 0x8F]
    assert len(cells) == 6067 and glibc[0x8FA2B7] == 0xFF5E
    header = [
        ("table", "jis-x-0212"),
        ("directory", "eastasian"),
        ("code", "EUC_SS3_TWO_BYTE"),
        ("tables", "encoding"),
        ("origin", "glibc charmap /usr/share/i18n/charmaps/EUC-JP.gz (Debian package locales), "
                   "the cells written 0x8F and two bytes (JIS X 0212, 6,067 cells; 0x8FA2B7 is "
                   "FULLWIDTH TILDE there, where the Unicode Consortium's JIS0212.TXT has TILDE)"),
        ("peer", "icu EUC-JP, iconv EUC-JP"),
        ("note", "every cell of the source is in the BMP"),
    ]
    return render(header, cells, "jis_x_0212")


def build_jis_x_0201():
    cells = [(b, b, "both") for b in range(0x80)]
    cells += [(b, 0xFF61 + b - 0xA1, "both") for b in range(0xA1, 0xE0)]
    cells += [(0x5C, 0x00A5, "encode-only"), (0x7E, 0x203E, "encode-only")]
    header = [
        ("table", "jis-x-0201"),
        ("directory", "eastasian"),
        ("tables", "encoding"),
        ("origin", "authored: JIS X 0201 as kelvo's encoders write it, ASCII for the Roman half "
                   "and U+FF61-U+FF9F for the katakana bytes 0xA1-0xDF"),
        ("peer", "list (glibc's JIS_X0201 charmap agrees except that it reads 0x5C and 0x7E as "
                 "YEN SIGN and OVERLINE only)"),
        ("authored", "U+00A5 -> 0x5C encode-only (YEN SIGN, JIS X 0201 Roman's character of the "
                     "byte, also written for it; the byte is read as ASCII since Japanese text "
                     "uses it for the backslash too)"),
        ("authored", "U+203E -> 0x7E encode-only (OVERLINE, JIS X 0201 Roman's character of the "
                     "byte, written for it like the yen sign)"),
        ("note", "jis_0201 writes this table with one byte per character; the EUC-JP encoder "
                 "writes its katakana after 0x8E"),
    ]
    return render(header, cells, "jis_x_0201")


# --------------------------------------------------------------------------
# Differences from the peers
#
# The encoders' differential tests encode every BMP code point with kelvo and
# with each peer and allow exactly the characters a `peer-deviation:` line
# names: `peer-deviation: PEER ITEMS (why)`, ITEMS being U+XXXX or
# U+XXXX-U+YYYY (characters) and 0xCODE-0xCODE (the characters kelvo writes
# with codes in that range). The lines are computed here from the peers and
# each difference must match a rule with its reason.

BMP = [u for u in range(0x10000) if not 0xD800 <= u <= 0xDFFF]


@functools.lru_cache(maxsize=None)
def icu_encode_each(name):
    """{unicode: bytes} ICU writes for each BMP code point alone (no fallbacks)."""
    chars = [u for u in BMP if u != 0x0A]
    data = "".join(chr(u) + "\n" for u in chars).encode("utf-8")
    res = subprocess.run(["uconv", "-f", "UTF-8", "-t", name, "--to-callback", "skip"],
                         input=data, stdout=subprocess.PIPE, check=True)
    parts = res.stdout.split(b"\n")
    assert len(parts) == len(chars) + 1
    out = {u: p for u, p in zip(chars, parts) if p}
    out[0x0A] = b"\n"
    return out


@functools.lru_cache(maxsize=None)
def iconv_encode_each(name):
    """{unicode: bytes} glibc iconv writes for each BMP code point alone."""
    import ctypes
    libc = ctypes.CDLL(None)
    libc.iconv_open.restype = ctypes.c_void_p
    libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
    libc.iconv.restype = ctypes.c_size_t
    libc.iconv.argtypes = [ctypes.c_void_p] * 5
    libc.iconv_close.argtypes = [ctypes.c_void_p]
    cd = libc.iconv_open(name.encode(), b"UTF-16LE")
    if cd in (None, ctypes.c_void_p(-1).value):
        raise RuntimeError("iconv has no charset %s" % name)
    out = {}
    failed = ctypes.c_size_t(-1).value
    try:
        for u in BMP:
            libc.iconv(cd, None, None, None, None)
            src_buf = ctypes.create_string_buffer(u.to_bytes(2, "little"), 2)
            dst_buf = ctypes.create_string_buffer(16)
            ip = ctypes.c_char_p(ctypes.addressof(src_buf))
            op = ctypes.c_char_p(ctypes.addressof(dst_buf))
            il, ol = ctypes.c_size_t(2), ctypes.c_size_t(16)
            if libc.iconv(cd, ctypes.byref(ip), ctypes.byref(il), ctypes.byref(op), ctypes.byref(ol)) == failed or il.value:
                continue
            libc.iconv(cd, None, None, ctypes.byref(op), ctypes.byref(ol))
            if ol.value < 16:
                out[u] = dst_buf.raw[:16 - ol.value]
    finally:
        libc.iconv_close(cd)
    return out


def peer_encoding(peer):
    kind, name = peer.split(" ", 1)
    return icu_encode_each(name) if kind == "icu" else iconv_encode_each(name)


def chars_of(*items):
    out = set()
    for item in items:
        if isinstance(item, tuple):
            out.update(range(item[0], item[1] + 1))
        else:
            out.add(item)
    return out


def code_in(mine, *ranges):
    """A rule matching the characters kelvo writes with a code in the ranges."""
    def match(u, ours, theirs):
        return ours is not None and any(lo <= int.from_bytes(ours, "big") <= hi for lo, hi in ranges)
    match.ranges = ranges
    return match


def char_in(*items):
    wanted = chars_of(*items)

    def match(u, ours, theirs):
        return u in wanted
    return match


def fmt_items(chars):
    chars = sorted(chars)
    parts, i = [], 0
    while i < len(chars):
        j = i
        while j + 1 < len(chars) and chars[j + 1] == chars[j] + 1:
            j += 1
        parts.append("U+%04X" % chars[i] if i == j else "U+%04X-U+%04X" % (chars[i], chars[j]))
        i = j + 1
    return ", ".join(parts)


def peer_deviations(what, mine, peers):
    """Header lines for every character the peers encode otherwise than `mine`."""
    lines = []
    for peer, rules in peers:
        theirs = peer_encoding(peer)
        hits = [[] for _ in rules]
        unexplained = []
        for u in BMP:
            a, b = mine.get(u), theirs.get(u)
            if a == b:
                continue
            for k, (rule, _) in enumerate(rules):
                if rule(u, a, b):
                    hits[k].append(u)
                    break
            else:
                unexplained.append("U+%04X kelvo %s peer %s" % (u, a.hex() if a else "none", b.hex() if b else "none"))
        if unexplained:
            raise ValueError("%s: %s differs without a reason: %s" % (what, peer, "; ".join(unexplained[:400])))
        for (rule, why), chars in zip(rules, hits):
            if not chars:
                raise ValueError("%s: %s: the rule (%s) matches nothing" % (what, peer, why))
            if hasattr(rule, "ranges"):
                items = ", ".join("0x%X-0x%X" % r for r in rule.ranges)
                why = "%d characters; %s" % (len(chars), why)
            else:
                items = fmt_items(chars)
            lines.append(("peer-deviation", "%s %s (%s)" % (peer, items, why)))
    return lines


WHY_ICU_CONTROLS = ("ICU's table, taken from IBM's, rotates three controls: it writes U+001A as "
                    "0x7F, U+001C as 0x1A and U+007F as 0x1C; kelvo writes ASCII as itself")
WHY_PEER_USER = ("the peer writes the private-use characters to the user-defined area "
                 "0xF040-0xF9FC; kelvo does not write private use (see adjusted)")
KELVO_ADDED_SJIS = [0x00A2, 0x00A3, 0x00A5, 0x00A6, 0x00AC, 0x2014, 0x2016, 0x203E, 0x2212,
                    0x22EF, 0x301C]
WHY_ADDED = "the peer has no code for these; kelvo writes them as adjusted above"

SHIFT_JIS_PEERS = [
    ("icu windows-31j", [
        (char_in(0x1A, 0x1C, 0x7F), WHY_ICU_CONTROLS),
        (char_in((0xE000, 0xE757)), WHY_PEER_USER),
        (char_in(0xF86F), "ICU writes private-use characters of its vendor tables even without "
                          "fallbacks: U+F86F, a vendor code for a NUMERO SIGN variant, as the sign; "
                          "kelvo does not write private use"),
        (char_in(*KELVO_ADDED_SJIS), WHY_ADDED),
    ]),
    ("icu ibm-943_P130-1999", [
        (char_in(0x1A, 0x1C, 0x7F), WHY_ICU_CONTROLS),
        (char_in((0xE000, 0xE757)), WHY_PEER_USER),
        (char_in(0x5C, 0x7E), "IBM's code page 943 reads 0x5C and 0x7E as YEN SIGN and OVERLINE "
                              "and has no code for the ASCII characters; kelvo writes ASCII as itself"),
        (char_in(0x2015, 0x2225, 0xFF0D, 0xFF5E, 0xFFE4),
         "code page 932's characters of cells that IBM's code page 943 reads otherwise (EM DASH, "
         "DOUBLE VERTICAL LINE, MINUS SIGN, WAVE DASH, BROKEN BAR); kelvo writes both readings"),
        (char_in(0xF86F), "ICU writes private-use characters of its vendor tables even without "
                          "fallbacks: U+F86F, a vendor code for a NUMERO SIGN variant, as the sign; "
                          "kelvo does not write private use"),
        (char_in(0x2116, 0x2121, (0x2160, 0x2169), 0x3231),
         "characters both NEC row 13 and the IBM rows have: the peer writes the IBM code "
         "0xFA4A-0xFA5A, kelvo the NEC code 0x8754-0x878A as code page 932 does"),
        (char_in(*KELVO_ADDED_SJIS), WHY_ADDED),
    ]),
    ("iconv CP932", [
        (char_in((0xE000, 0xE757)), WHY_PEER_USER),
        (char_in(*KELVO_ADDED_SJIS), WHY_ADDED),
    ]),
    ("iconv SHIFT_JIS", [
        (code_in(None, (0x8740, 0x879C), (0xED40, 0xEEFC), (0xFA40, 0xFC4B)),
         "glibc's SHIFT_JIS is JIS X 0208 alone, without the NEC and IBM rows of code page 932"),
        (char_in(0x2225, 0xFF0D, 0xFF5E, 0xFFE0, 0xFFE1, 0xFFE2, 0x2015),
         "code page 932's characters of JIS cells, which glibc's SHIFT_JIS reads with the "
         "Unicode Consortium's JIS mapping only; kelvo writes both"),
        (char_in(*KELVO_ADDED_SJIS), WHY_ADDED),
    ]),
]

WHY_C1 = ("the peer writes the C1 controls as single bytes 0x80-0x9F; kelvo's EUC-JP has no "
          "single bytes above 0x7F, where every byte starts a two- or three-byte character")
EUC_ADDED = [0x00A2, 0x00A3, 0x00A5, 0x00A6, 0x00AC, 0x2014, 0x2016, 0x203E, 0x2212, 0x22EF,
             0x301C, 0x2015, 0x2225, 0xFF0D, 0xFF5E, 0xFFE0, 0xFFE1, 0xFFE2]

EUC_JP_PEERS = [
    ("icu EUC-JP", [
        (char_in((0x80, 0x8D), (0x90, 0x9F)), WHY_C1),
        (char_in(*EUC_ADDED), WHY_ADDED + " (jis_x_0208.txt, jis_x_0208_extension.txt, "
                                          "jis_x_0201.txt)"),
    ]),
    ("iconv EUC-JP", [
        (char_in((0x80, 0x8D), (0x90, 0x9F)), WHY_C1),
        (code_in(None, (0xADA1, 0xADFE), (0xF9A1, 0xFCFE)),
         "glibc's EUC-JP has no NEC row 13 and NEC-selected IBM rows: it writes such a kanji "
         "with its JIS X 0212 code, or not at all; kelvo tries the extension before JIS X 0212"),
        (char_in(*EUC_ADDED), WHY_ADDED + " (jis_x_0208.txt, jis_x_0208_extension.txt, "
                                          "jis_x_0201.txt); U+FF5E also has a JIS X "
                                          "0212 code, which glibc writes"),
    ]),
]


def euc_jp_encoding(jis_0208_cells):
    """{unicode: bytes} of the EUC-JP encoder: JIS X 0208, the extension, JIS X 0201
    (katakana after 0x8E), JIS X 0212, the first table that has a character winning."""
    out = {}
    for code, u, d in jis_0208_cells:
        if d != "decode-only":
            out.setdefault(u, code.to_bytes(2, "big"))
    ext = mapping_list.parse(build_jis_x_0208_extension(), "jis_x_0208_extension")
    for code, n, u, d in ext.cells:
        if d != "decode-only":
            out.setdefault(u, code.to_bytes(n, "big"))
    for code, n, u, d in mapping_list.parse(build_jis_x_0201(), "jis_x_0201").cells:
        if d != "decode-only":
            out.setdefault(u, bytes([code]) if code < 0x80 else bytes([0x8E, code]))
    for code, n, u, d in mapping_list.parse(build_jis_x_0212(), "jis_x_0212").cells:
        if d != "decode-only":
            out.setdefault(u, code.to_bytes(n, "big"))
    return out

RECIPES = [
    {"file": "shift_jis", "build": build_shift_jis},
    {"file": "shift_jis_cp932", "build": lambda: build_variant("cp932")},
    {"file": "shift_jis_ibm943", "build": lambda: build_variant("ibm943")},
    {"file": "jis_x_0208", "build": build_jis_x_0208},
    {"file": "jis_x_0208_extension", "build": build_jis_x_0208_extension},
    {"file": "jis_x_0212", "build": build_jis_x_0212},
    {"file": "jis_x_0201", "build": build_jis_x_0201},
]
