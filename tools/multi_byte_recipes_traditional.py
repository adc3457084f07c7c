"""The Traditional Chinese mapping lists: CNS 11643 planes 1-7, Big5, HKSCS.

Each entry of LISTS is {"file": NAME, "build": function returning the list's
text}; tools/import_tables.py writes or checks them like the single-byte
lists. The sources, the changes kelvo makes and the reasons are here; the
differences from the independent peers (glibc iconv through ctypes, ICU
through uconv) are computed at import time and written into each header, so
a peer that changes shows up as a differing list.

Needs: locales (EUC-TW charmap, iconv), icu-devtools (uconv), ruby (Ruby 3.1's
Big5-UAO tables, read by tools/importer/dump_big5_uao.rb), xfonts-encodings
(big5hkscs-0).
"""

import ctypes
import functools
import os
import subprocess
import unicodedata

import mapping_list
import table_sources as src

HERE = os.path.dirname(os.path.abspath(__file__))
LIST_HEAD = ("# kelvo mapping list; regenerate with tools/import_tables.py, "
             "format in tables/source/README.md")

# ---------------------------------------------------------------------------
# Peers, for whole tables: every code of a list's code space decoded, every
# BMP character encoded.


# A peer's reading that is not one character: two characters (a letter and a
# combining mark, in HKSCS) where the list has one cell.
SEQUENCE = -2


def _run(args, data):
    return subprocess.run(args, input=data, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          check=False)


def icu_decode(name, codes):
    """{code: unicode} for the byte sequences ICU decodes to one BMP character,
    {code: None} for those it decodes outside the BMP."""
    seqs = [c.to_bytes((c.bit_length() + 7) // 8, "big") for c in codes]
    res = _run(["uconv", "-f", name, "-t", "UTF-32BE", "--from-callback", "substitute"],
               b"".join(s + b"\n" for s in seqs))
    parts = res.stdout.decode("utf-32-be").split("\n")
    if len(parts) < len(codes):
        raise RuntimeError("uconv %s: output out of step" % name)
    out = {}
    for c, p in zip(codes, parts):
        if len(p) == 1 and p not in "\ufffd\x1a":
            out[c] = ord(p) if ord(p) <= 0xFFFF else None
        elif len(p) == 2 and "\ufffd" not in p:
            out[c] = SEQUENCE
    return out


def icu_encode(name, chars, fallback):
    """{unicode: bytes} for the characters ICU writes (with or without its fallbacks)."""
    chars = [u for u in chars if u != 0x0A]  # the separator
    data = "".join(chr(u) + "\n" for u in chars).encode("utf-8")
    res = _run(["uconv", "-f", "UTF-8", "-t", name, "--to-callback", "skip",
                "--fallback" if fallback else "--no-fallback"], data)
    parts = res.stdout.split(b"\n")
    if len(parts) < len(chars):
        raise RuntimeError("uconv %s: output out of step" % name)
    return {u: p for u, p in zip(chars, parts) if p}


class _Iconv:
    def __init__(self):
        libc = ctypes.CDLL(None, use_errno=True)
        libc.iconv_open.restype = ctypes.c_void_p
        libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        libc.iconv.restype = ctypes.c_size_t
        libc.iconv.argtypes = [ctypes.c_void_p] + [ctypes.POINTER(ctypes.c_char_p),
                                                   ctypes.POINTER(ctypes.c_size_t)] * 2
        libc.iconv_close.argtypes = [ctypes.c_void_p]
        self.libc = libc

    def _convert(self, cd, data):
        lib = self.libc
        lib.iconv(cd, None, None, None, None)
        srcbuf = ctypes.create_string_buffer(data, len(data))
        dst = ctypes.create_string_buffer(64)
        ip = ctypes.c_char_p(ctypes.addressof(srcbuf))
        op = ctypes.c_char_p(ctypes.addressof(dst))
        il, ol = ctypes.c_size_t(len(data)), ctypes.c_size_t(64)
        r = lib.iconv(cd, ctypes.byref(ip), ctypes.byref(il), ctypes.byref(op), ctypes.byref(ol))
        if r == ctypes.c_size_t(-1).value or il.value:
            return None
        lib.iconv(cd, None, None, ctypes.byref(op), ctypes.byref(ol))
        return dst.raw[:64 - ol.value]

    def _open(self, to, frm):
        cd = self.libc.iconv_open(to.encode(), frm.encode())
        if cd in (None, ctypes.c_void_p(-1).value):
            raise RuntimeError("iconv has no %s -> %s" % (frm, to))
        return cd

    def decode(self, name, codes):
        cd = self._open("UTF-32BE", name)
        out = {}
        try:
            for c in codes:
                r = self._convert(cd, c.to_bytes((c.bit_length() + 7) // 8, "big"))
                if r and len(r) == 4:
                    u = int.from_bytes(r, "big")
                    out[c] = u if u <= 0xFFFF else None
                elif r and len(r) == 8:
                    out[c] = SEQUENCE
        finally:
            self.libc.iconv_close(cd)
        return out

    def encode(self, name, chars):
        cd = self._open(name, "UTF-32BE")
        out = {}
        try:
            for u in chars:
                r = self._convert(cd, u.to_bytes(4, "big"))
                if r:
                    out[u] = r
        finally:
            self.libc.iconv_close(cd)
        return out


def peer_decode(peer, codes):
    kind, _, name = peer.partition(" ")
    if kind == "icu":
        return icu_decode(name, codes)
    return _Iconv().decode(name, codes)


@functools.lru_cache(maxsize=None)
def peer_encode(peer):
    """{unicode: bytes} for every BMP character the peer writes (ICU without
    its fallbacks, as a converter opened by name does)."""
    kind, _, name = peer.partition(" ")
    if kind == "icu":
        out = icu_encode(name, BMP, fallback=False)
        out[0x0A] = b"\n"  # uconv's line separator; every charset here writes it so
        return out
    return _Iconv().encode(name, BMP)


BMP = [u for u in range(0x10000) if not 0xD800 <= u <= 0xDFFF]

# ---------------------------------------------------------------------------
# Writing a list.


def _name(u):
    try:
        n = unicodedata.name(chr(u))
    except ValueError:
        return None
    # An ideograph's name is its code point again.
    return None if n.startswith(("CJK UNIFIED IDEOGRAPH", "CJK COMPATIBILITY IDEOGRAPH")) else n


def _runs(codes, step_ok):
    """Codes as 'lo-hi' runs of neighbours (step_ok(a, b): b follows a)."""
    codes = sorted(codes)
    out = []
    i = 0
    while i < len(codes):
        j = i
        while j + 1 < len(codes) and step_ok(codes[j], codes[j + 1]):
            j += 1
        out.append((codes[i], codes[j]))
        i = j + 1
    return out


def _next_cell(a, b):
    """b is the cell after a in a 94x94 or Big5 grid (trail bytes skipping gaps)."""
    if b == a + 1:
        return True
    lead_a, trail_a, lead_b, trail_b = a >> 8, a & 0xFF, b >> 8, b & 0xFF
    if lead_a == lead_b and trail_a == 0x7E and trail_b == 0xA1:
        return True
    if lead_b == lead_a + 1 and trail_a == 0xFE and trail_b in (0x40, 0xA1):
        return True
    return False


def code_text(code, nbytes):
    return "0x%0*X" % (2 * nbytes, code)


def runs_text(codes, nbytes):
    parts = []
    for lo, hi in _runs(codes, _next_cell):
        parts.append(code_text(lo, nbytes) if lo == hi else
                     "%s-%s" % (code_text(lo, nbytes), code_text(hi, nbytes)))
    return ", ".join(parts)


def write_list(header, cells, path, telling=()):
    """cells: [(code, nbytes, unicode, direction)]; telling: rows the list must
    hold, ("decode", code, unicode), ("encode", unicode, code) or
    ("undefined", code), refused otherwise."""
    lines = [LIST_HEAD] + ["# %s: %s" % kv for kv in header] + ["#"]
    order = {"both": 0, "decode-only": 1, "encode-only": 2}
    for code, nbytes, uni, direction in sorted(cells, key=lambda c: (c[0], order[c[3]], c[2])):
        lines.append(mapping_list.format_cell(code, nbytes, uni, direction, _name(uni)))
    text = "\n".join(lines) + "\n"
    parsed = mapping_list.parse(text, path)
    dec, enc = parsed.decoding(), parsed.encoding()

    def table_code(code):
        # Telling rows write codes as the charset's bytes; the tables are
        # keyed by the code the list's class reads from them.
        return parsed.table_code(code, (code.bit_length() + 7) // 8)

    for row in telling:
        kind = row[0]
        ok = (dec.get(table_code(row[1])) == row[2] if kind == "decode" else
              enc.get(row[1]) == table_code(row[2]) if kind == "encode" else
              table_code(row[1]) not in dec)
        if not ok:
            raise ValueError("%s: telling row %r does not hold" % (path, row))
    return text


def deviations(peer, mine, theirs, codes, nbytes, reasons):
    """Header lines for every code where the peer decodes otherwise.
    reasons(code, mine, theirs) gives a (group key, text) per difference; the
    codes of one group are written as runs. Codes the peer decodes outside
    the BMP are counted, not listed (see the note each list carries)."""
    groups = {}
    outside = 0
    for c in codes:
        a, b = mine.get(c), theirs.get(c, "undefined")
        if c in theirs and b is None:
            if a is None:
                outside += 1  # both without a 16-bit character: they agree
                continue
            b = OUTSIDE
        if b == "undefined":
            b = None
        if a == b:
            continue
        key = reasons(c, a, b)
        groups.setdefault(key, []).append(c)
    lines = []
    for key, cs in sorted(groups.items(), key=lambda kv: min(kv[1])):
        lines.append(("peer-deviation", "%s %s: %d code%s (%s)" % (
            runs_text(cs, nbytes), peer, len(cs), "" if len(cs) == 1 else "s", key)))
    return lines, outside


def value_text(u):
    if u == OUTSIDE:
        return "a character outside the BMP"
    if u == SEQUENCE:
        return "two characters"
    return "undefined" if u is None else "U+%04X" % u


# The peer decodes a supplementary character where the list has a cell.
OUTSIDE = -1


def _u_runs(chars):
    return ", ".join("U+%04X" % lo if lo == hi else "U+%04X-U+%04X" % (lo, hi)
                     for lo, hi in _runs(chars, lambda a, b: b == a + 1))


def encoder_deviations(peer, mine, theirs, reason, keep=lambda u, a, b: True):
    """Header lines for every BMP character the peer writes otherwise than
    kelvo's encoder (mine, theirs: {unicode: bytes}, absent where refused),
    one line per reason(u, a, b), for the characters keep(u, a, b) gives to
    this list. The differential test reads the lines back."""
    groups = {}
    for u in BMP:
        a, b = mine.get(u), theirs.get(u)
        if a == b or not keep(u, a, b):
            continue
        groups.setdefault(reason(u, a, b), []).append(u)
    return [("peer-deviation", "%s %s encoder: %d character%s (%s)" % (
        _u_runs(cs), peer, len(cs), "" if len(cs) == 1 else "s", key))
        for key, cs in sorted(groups.items(), key=lambda kv: min(kv[1]))]


def encoding_of(cells):
    return {u: c.to_bytes(n, "big") for c, n, u, d in cells if d != "decode-only"}


def decoding_of(cells):
    return {c.to_bytes(n, "big"): u for c, n, u, d in cells if d != "encode-only"}


def converter_encoding(*cell_lists):
    """What a multi-table encoder over ASCII and these lists writes: the first
    list that has a character."""
    out = {u: bytes([u]) for u in range(0x80)}
    for cells in cell_lists:
        for u, b in encoding_of(cells).items():
            out.setdefault(u, b)
    return out


ENCODER_WHY = {
    "one-way": "one of kelvo's one-way (encode-only) entries; %s",
    "kelvo only": "kelvo writes the code its decoder reads back as the character; the peer has "
                  "no mapping for it",
    "peer undefined": "the peer writes a code that kelvo's decoder leaves undefined",
    "peer other": "the peer writes a code that kelvo's decoder reads as another character",
    "duplicate": "several codes decode to the character; kelvo writes another of them",
    "peer single byte": "the peer writes the character as a single byte; kelvo's single bytes are "
                        "ASCII alone",
    "other": "kelvo and the peer write different codes, and the peer reads kelvo's code otherwise",
}


def encoder_kind(decoding, u, a, b):
    """The kind of an encoding difference (a key of ENCODER_WHY), decoding
    being what kelvo's decoder reads ({bytes: unicode})."""
    if a is not None and decoding.get(a) != u:
        return "one-way"
    if b is not None and len(b) == 1:
        return "peer single byte"
    if b is None:
        return "kelvo only"
    if a is None:
        return "peer undefined" if decoding.get(b) is None else "peer other"
    return "duplicate" if decoding.get(b) == u else "other"


def encoder_reason(decoding, why=None, refine=None):
    """reason(u, a, b) for encoder_deviations: the text of the difference's
    kind, from `why` where the family says more; refine(u, a, b, kind) may
    give a kind of the family's own."""
    why = dict(ENCODER_WHY, **(why or {}))

    def reason(u, a, b):
        kind = encoder_kind(decoding, u, a, b)
        if refine:
            kind = refine(u, a, b, kind)
        text = why[kind]
        if kind == "one-way":
            text %= ("the peer has no mapping for the character" if b is None else
                     "the peer writes another code")
        return text
    return reason


# ---------------------------------------------------------------------------
# CNS 11643 planes 1-7, from glibc's EUC-TW charmap.

CNS_ORIGIN = ("glibc charmap /usr/share/i18n/charmaps/EUC-TW.gz (Debian package locales; "
              "CNS 11643-1992), the %s cells")
CNS_ICU = "icu euc-tw-2014"
CNS_ICONV = "iconv EUC-TW"


CNS_TELLING = {
    1: [("decode", 0xA4A1, 0xFF10), ("encode", 0x4E00, 0xC4A1)],
    2: [("decode", 0x8EA2A1A1, 0x4E42), ("encode", 0x4E42, 0x8EA2A1A1)],
}


def _plane_codes(plane):
    if plane == 1:
        return [(l << 8) | t for l in range(0xA1, 0xFF) for t in range(0xA1, 0xFF)]
    base = (0x8E << 24) | ((0xA0 + plane) << 16)
    return [base | (l << 8) | t for l in range(0xA1, 0xFF) for t in range(0xA1, 0xFF)]


@functools.lru_cache(maxsize=None)
def _cns_origin_all(plane):
    """Every cell of the plane in the charmap, outside the BMP included."""
    out = {}
    import gzip
    import re
    with gzip.open(os.path.join(src.CHARMAP_DIR, "EUC-TW.gz"), "rt", encoding="latin-1") as f:
        for line in f:
            m = re.match(r"<U([0-9A-Fa-f]{4,8})>\s+((?:/x[0-9A-Fa-f]{2})+)", line)
            if m:
                out.setdefault(int(m.group(2).replace("/x", ""), 16), int(m.group(1), 16))
    codes = set(_plane_codes(plane))
    return {c: u for c, u in out.items() if c in codes}


def _cns_icu_reason(c, mine, theirs):
    if mine is None:
        return ("ICU's table is the 2014 edition, which adds this cell; kelvo follows the "
                "1992 edition of glibc and Java")
    if theirs is None:
        return ("the 2014 edition of ICU's table leaves this cell out; the 1992 edition has it")
    return ("the 2014 edition of ICU's table maps this cell to another character (%s here, "
            "%s in ICU); kelvo keeps the 1992 reading" % (value_text(mine), value_text(theirs)))


def _cns_cells(plane):
    nbytes = 2 if plane == 1 else 4
    return [(c, nbytes, u, "both") for c, u in _cns_origin_all(plane).items() if u <= 0xFFFF]


CNS_BEYOND_PLANE_7 = ("the peer writes the character in a plane past 7 (0x8E 0xA8 and on, the "
                      "extension planes of later CNS 11643 editions), which x-euc-tw does not "
                      "have")
CNS_ICU_ENCODER_WHY = {
    "beyond plane 7": CNS_BEYOND_PLANE_7,
    "peer undefined": "ICU's table is the 2014 edition, which writes the character in a cell the "
                      "1992 edition leaves empty",
    "peer other": "the 2014 edition of ICU's table writes the character in a cell to which the "
                  "1992 edition gives another character",
    "kelvo only": "the 2014 edition of ICU's table no longer writes the character; kelvo keeps "
                  "the 1992 cell",
    "other": "the 2014 edition of ICU's table moved the character to another cell; kelvo keeps "
             "the 1992 cell",
}
CNS_ICONV_ENCODER_WHY = {
    "beyond plane 7": CNS_BEYOND_PLANE_7,
    "peer undefined": "glibc's converter writes the character in a cell its own charmap "
                      "leaves out (the charmap, kelvo's origin, has the plane only as far as "
                      "the converter's tables of 1992 go)",
}


def _cns_encoder_lines(plane):
    """The x-euc-tw encoder's differences from each peer for the characters
    this plane writes (kelvo's code, or the peer's where kelvo has none)."""
    planes = [_cns_cells(p) for p in range(1, 8)]
    mine = converter_encoding(*planes)
    decoding = {bytes([u]): u for u in range(0x80)}
    for cells in planes:
        decoding.update(decoding_of(cells))

    def plane_of(b):
        # Planes past 7 (the peers' extension planes) answer to plane 7's list.
        return 1 if len(b) <= 2 else min(b[1] - 0xA0, 7)

    def refine(u, a, b, kind):
        if a is None and b is not None and len(b) == 4 and b[1] > 0xA7:
            return "beyond plane 7"
        return kind

    lines = []
    for peer, why in ((CNS_ICONV, CNS_ICONV_ENCODER_WHY), (CNS_ICU, CNS_ICU_ENCODER_WHY)):
        lines += encoder_deviations(peer, mine, peer_encode(peer),
                                    encoder_reason(decoding, why, refine),
                                    lambda u, a, b: plane_of(a if a is not None else b) == plane)
    return lines


def cns_plane(plane):
    def build():
        every = _cns_origin_all(plane)
        cells = {c: u for c, u in every.items() if u <= 0xFFFF}
        nbytes = 2 if plane == 1 else 4
        codes = _plane_codes(plane)
        shift = "EUC_TWO_BYTE" if plane == 1 else "EUC_TW_PLANE_%d" % plane
        header = [
            ("table", "cns-11643-plane-%d" % plane),
            ("directory", "eastasian"),
            ("code", shift),
            ("origin", CNS_ORIGIN % ("two-byte (plane 1)" if plane == 1 else
                                     "0x8E 0x%02X (plane %d)" % (0xA0 + plane, plane))),
            ("peer", CNS_ICONV),
            ("peer", CNS_ICU),
        ]
        outside = len(every) - len(cells)
        if outside:
            header.append(("note", "the origin has %d cells in this plane, %d of them outside "
                           "the BMP; kelvo's tables are 16-bit, so those %d codes decode to "
                           "U+FFFD here, and both peers decode them to supplementary "
                           "characters" % (len(every), outside, outside)))
        if plane == 1:
            header.append(("note", "the four-byte form 0x8E 0xA1 of plane 1 is not in this "
                           "list: x-euc-tw reads plane 1 in its two-byte form only"))
        for peer, reason in ((CNS_ICONV, lambda c, a, b: "glibc's converter differs from its "
                              "own charmap here"), (CNS_ICU, _cns_icu_reason)):
            theirs = peer_decode(peer, codes)
            lines, _ = deviations(peer, cells, theirs, codes, nbytes, reason)
            header += lines
        header += _cns_encoder_lines(plane)
        return write_list(header, [(c, nbytes, u, "both") for c, u in cells.items()],
                          "cns_11643_plane_%d" % plane, CNS_TELLING.get(plane, ()))
    return {"file": "cns_11643_plane_%d" % plane, "build": build}


# ---------------------------------------------------------------------------
# Big5: Big5-UAO 2.50 decoding, the encoder's one-way entries.

BIG5_ICU = "icu windows-950"
BIG5_ICONV = "iconv BIG5"
BIG5_CODES = [(l << 8) | t for l in range(0x81, 0xFF)
              for t in list(range(0x40, 0x7F)) + list(range(0xA1, 0xFF))]


def big5_uao():
    res = subprocess.run(["ruby", os.path.join(HERE, "importer", "dump_big5_uao.rb")],
                         stdout=subprocess.PIPE, check=True)
    out = {}
    for line in res.stdout.decode().splitlines():
        code, uni = (int(x, 16) for x in line.split())
        out[code] = uni
    return out


def eudc(code):
    """Microsoft's cp950 end-user-defined rule: the private-use character of a
    cell of the user areas, or None outside them."""
    lead, trail = code >> 8, code & 0xFF
    if not (0x40 <= trail <= 0x7E or 0xA1 <= trail <= 0xFE):
        return None
    index = trail - 0x40 if trail <= 0x7E else trail - 0x62
    if 0xFA <= lead <= 0xFE:
        return 0xE000 + (lead - 0xFA) * 157 + index
    if 0x8E <= lead <= 0xA0:
        return 0xE311 + (lead - 0x8E) * 157 + index
    if 0x81 <= lead <= 0x8D:
        return 0xEEB8 + (lead - 0x81) * 157 + index
    if 0xC6A1 <= code <= 0xC6FE:
        return 0xF6B1 + trail - 0xA1
    if 0xC740 <= code <= 0xC8FE:
        return 0xF6B1 + 94 + (lead - 0xC7) * 157 + index
    return None


def is_standard_big5(code):
    """The Unicode Consortium's Big5 area: symbols 0xA140-0xA3BF, ideographs
    0xA440-0xC67E and 0xC940-0xF9D5."""
    return 0xA140 <= code <= 0xA3BF or 0xA440 <= code <= 0xC67E or 0xC940 <= code <= 0xF9D5


BIG5_A3_WHY = (
    "0xA3C0-0xA3E0 are the control pictures U+2400-U+241F, U+2421 and 0xA3E2-0xA3FE "
    "private use U+F849-U+F865 in UAO alone: neither the Unicode Consortium's Big5, nor "
    "Microsoft's cp950 (ICU windows-950, glibc BIG5 and CP950, Python cp950) nor the extra "
    "areas this table takes from UAO have them, so kelvo leaves them undefined; 0xA3E1, "
    "the euro sign, is kept: cp950 and every peer here decode it, and Big5 text has "
    "carried the euro there since 1999")


def choose_code(codes, preferred):
    """The code a character decoded from several cells encodes to."""
    if preferred is not None and preferred in codes:
        return preferred
    standard = [c for c in codes if is_standard_big5(c)]
    return min(standard or codes)


def big5_cells():
    """(decoding {code: unicode}, encoding extras [(code, unicode)], header parts)."""
    uao = big5_uao()
    dec = {c: u for c, u in uao.items() if not (0xA3C0 <= c <= 0xA3FE and c != 0xA3E1)}
    removed = len(uao) - len(dec)
    return uao, dec, removed


def _duplicates(dec, peer_encoding):
    by_char = {}
    for c, u in dec.items():
        by_char.setdefault(u, []).append(c)
    decode_only = set()
    for u, cs in by_char.items():
        if len(cs) > 1:
            theirs = peer_encoding.get(u)
            keep = choose_code(cs, int(theirs.hex(), 16) if theirs and len(theirs) == 2 else None)
            decode_only.update(c for c in cs if c != keep)
    return by_char, decode_only


def _big5_peer_reason(c, mine, theirs):
    if mine is not None and theirs is not None and eudc(c) == theirs:
        return ("UAO's character where the peer decodes Microsoft's end-user-defined private "
                "use")
    if mine is None and theirs is not None:
        return "the peer decodes a cell UAO leaves out (%s)" % value_text(theirs)
    if theirs is None:
        return "UAO defines the cell, the peer does not"
    return "the peer reads the cell as another character (UAO %s, peer %s)" % (
        value_text(mine), value_text(theirs))


BIG5_ENCODER_WHY = {
    "peer eudc": "the peer writes Microsoft's end-user-defined private use into a cell where "
                 "kelvo's table has UAO's character",
    "kelvo only": "a character of UAO's table that the peer's table lacks (UAO's extra areas, "
                  "and cells such as the euro sign at 0xA3E1)",
    "duplicate": "several codes decode to the character; the peer writes another of them than "
                 "Microsoft's cp950, which kelvo follows",
}


def _big5_refine(u, a, b, kind):
    if kind == "peer other" and len(b) == 2 and eudc(int(b.hex(), 16)) == u:
        return "peer eudc"
    return kind


BIG5_TELLING = [
    # The exceptions to the Unicode Consortium's Big5 mapping.
    ("decode", 0xA145, 0x2027), ("decode", 0xA14E, 0xFE51), ("decode", 0xA1C2, 0x00AF),
    ("decode", 0xA1E3, 0xFF5E), ("decode", 0xA1F2, 0x2295), ("decode", 0xA1F3, 0x2299),
    ("decode", 0xA241, 0x2215), ("decode", 0xA242, 0xFE68), ("decode", 0xA244, 0xFFE5),
    ("decode", 0xA246, 0xFFE0), ("decode", 0xA247, 0xFFE1),
    # The extra areas.
    ("decode", 0x8140, 0x4E17), ("decode", 0xA0BF, 0x00D5), ("decode", 0xC6A1, 0x2460),
    ("decode", 0xC740, 0x3059), ("decode", 0xC840, 0x041B), ("decode", 0xA0A1, 0xEE5A),
    ("decode", 0xFA40, 0xE000), ("decode", 0xA3E1, 0x20AC), ("undefined", 0xA3C0),
    ("undefined", 0xA3FE),
    # Encoding, with the one-way entries the published u2b table is known by.
    ("encode", 0x4E00, 0xA440), ("encode", 0x2022, 0xA145), ("encode", 0x2027, 0xA145),
    ("encode", 0x00A9, 0x6320), ("encode", 0x00A6, 0x7C20), ("encode", 0x00AD, 0x2D20),
    ("encode", 0x00B2, 0x3220), ("encode", 0x00B3, 0x3320), ("encode", 0x00B9, 0x3120),
    ("encode", 0x00DD, 0x5920), ("encode", 0x00FD, 0x7920), ("encode", 0x2216, 0xA242),
    ("encode", 0x2263, 0xA1DD), ("encode", 0x0080, 0x0080), ("encode", 0x0041, 0x0041),
    ("encode", 0x00C0, 0xA0A7),
]


@functools.lru_cache(maxsize=None)
def _big5_data():
    """The Big5 list's cells and what its header says of them."""
    uao, dec, removed = big5_cells()
    cp950 = icu_encode("windows-950", BMP, fallback=False)
    by_char, decode_only = _duplicates(dec, cp950)
    ruby_inverse = {}
    for c in sorted(uao):
        ruby_inverse.setdefault(uao[c], c)  # Ruby's encoder takes the lowest code
    chosen = {u: c for c, u in dec.items() if c not in decode_only}
    moved = sorted(u for u, c in chosen.items() if ruby_inverse.get(u) != c)

    # One-way entries: ICU windows-950's fallbacks for the characters the
    # decoding table does not reach. A fallback to one ASCII byte is written
    # as that byte and a space, UAO's two-byte form of its approximations.
    with_fallbacks = icu_encode("windows-950", BMP, fallback=True)
    one_way = []
    skipped_controls = []
    for u in sorted(with_fallbacks):
        if u in chosen or u < 0x80 or u in cp950 and cp950[u] == with_fallbacks[u]:
            continue
        b = with_fallbacks[u]
        if len(b) == 1:
            if b[0] < 0x20:
                skipped_controls.append(u)
                continue
            code = (b[0] << 8) | 0x20
        else:
            code = int(b.hex(), 16)
            if code not in dec:
                continue
        one_way.append((code, u))
    approx = [(c, u) for c, u in one_way if c & 0xFF == 0x20]

    cells = [(c, 2, u, "decode-only" if c in decode_only else "both") for c, u in dec.items()]
    cells += [(u, 2, u, "encode-only") for u in range(0x81)]
    cells += [(c, 2, u, "encode-only") for c, u in one_way]

    return dict(uao=uao, dec=dec, removed=removed, by_char=by_char, moved=moved,
                one_way=one_way, approx=approx, cells=cells,
                skipped_controls=skipped_controls)


def big5():
    def build():
        d = _big5_data()
        uao, dec, removed, by_char, moved = d["uao"], d["dec"], d["removed"], d["by_char"], d["moved"]
        one_way, approx, cells, skipped_controls = d["one_way"], d["approx"], d["cells"], d["skipped_controls"]
        if skipped_controls:
            raise ValueError("windows-950 falls back to control bytes: %r" % skipped_controls)
        header = [
            ("table", "big5"),
            ("directory", "eastasian"),
            ("origin", "Big5-UAO 2.50 decoding of Ruby 3.1 (Debian package ruby3.1), every "
             "two-byte code decoded by tools/importer/dump_big5_uao.rb: %d cells" % len(uao)),
            ("origin", "one-way encoding entries: ICU 72 windows-950's fallback mappings "
             "(uconv --fallback) for the characters the decoding table does not reach"),
            ("peer", BIG5_ICU),
            ("peer", BIG5_ICONV),
            ("adjusted", "0xA3C0-0xA3E0, 0xA3E2-0xA3FE undefined (%d cells; %s)" % (
                removed, BIG5_A3_WHY)),
            ("authored", "0x0000-0x0080 <- U+0000-U+0080 encode-only (the encoding table's "
             "first item maps U+0000-U+0080 by identity: x-x-big5 writes ASCII as 0x00 and "
             "the byte, and U+0080 has no Big5 code of its own)"),
            ("authored", "%d approximations written as an ASCII byte and a space: %s (UAO's "
             "u2b table writes its approximations so, e.g. U+00A9 as \"c \" and U+00A6 as "
             "\"| \"; the characters and their ASCII letters are ICU windows-950's one-byte "
             "fallbacks, which cp950 writes as the bare byte)" % (
                 len(approx), ", ".join("U+%04X -> 0x%04X" % (u, c) for c, u in approx))),
            ("authored", "%d further one-way entries from ICU windows-950's two-byte fallbacks "
             "(characters the decoding table does not give, written as the code of their "
             "nearest Big5 character: U+2022 -> 0xA145, U+2216 -> 0xA242, U+2263 -> 0xA1DD, "
             "U+00A2 -> 0xA246, compatibility ideographs U+F900... as their unified "
             "ideographs); kelvo's stand-in for UAO's u2b table, which no Debian or npm "
             "package carries" % (len(one_way) - len(approx))),
            ("note", "%d characters are decoded from more than one code; each encodes to "
             "the code Microsoft's cp950 writes (ICU windows-950 without fallbacks) when it is "
             "one of them, else to the lowest in the Unicode Consortium's Big5 area, else to "
             "the lowest; the other codes are decode-only. Ruby's UAO encoder writes the "
             "lowest code instead, so %d characters encode otherwise than in Ruby (text "
             "written here reads the same with any Big5 decoder)" % (
                 sum(1 for cs in by_char.values() if len(cs) > 1), len(moved))),
            ("note", "how close to UAO's u2b: every row the published u2b table is known by "
             "agrees (U+00A9 -> 0x6320, U+00A6 -> 0x7C20, U+00AD -> 0x2D20, U+00B2/B3/B9 -> "
             "0x3220/0x3320/0x3120, U+00DD/FD -> 0x5920/0x7920, U+2022 and U+2027 -> 0xA145, "
             "U+2216 -> 0xA242, U+2263 -> 0xA1DD); beyond those rows u2b itself could not be "
             "compared"),
        ]
        for peer in (BIG5_ICU, BIG5_ICONV):
            theirs = peer_decode(peer, BIG5_CODES)
            lines, _ = deviations(peer, dec, theirs, BIG5_CODES, 2, _big5_peer_reason)
            header += lines
        decoding = {bytes([u]): u for u in range(0x80)}
        decoding.update(decoding_of(cells))
        for peer in (BIG5_ICU, BIG5_ICONV):
            header += encoder_deviations(peer, converter_encoding(cells), peer_encode(peer),
                                         encoder_reason(decoding, BIG5_ENCODER_WHY, _big5_refine))
        return write_list(header, cells, "big5", BIG5_TELLING)
    return {"file": "big5", "build": build}


# ---------------------------------------------------------------------------
# HKSCS: xfonts big5hkscs-0 in the HKSCS areas, Microsoft's private-use rule.

HKSCS_ICU = "icu ibm-5471"
HKSCS_ICONV = "iconv BIG5-HKSCS"


def in_hkscs_area(code):
    lead = code >> 8
    return 0x81 <= lead <= 0xA0 or 0xC6A1 <= code <= 0xC8FE or 0xF9D6 <= code <= 0xFEFE


def _hkscs_reason(c, mine, theirs):
    if theirs is None:
        return "the peer leaves the cell undefined"
    if theirs == OUTSIDE:
        return ("the peer decodes a character outside the BMP (HKSCS-2004/2008 gave the cell a "
                "supplementary code point); kelvo's tables are 16-bit and keep the HKSCS-2001 "
                "private use")
    if theirs == SEQUENCE:
        return ("the peer decodes two characters, a letter and a combining mark; a cell here "
                "holds one, the precomposed or private-use character of HKSCS-2001")
    if mine is not None and 0xE000 <= mine <= 0xF8FF and not 0xE000 <= theirs <= 0xF8FF:
        return ("a private-use character here, a standard character in the peer (HKSCS-2004/"
                "2008 and Unicode 4.1 gave these cells code points of their own; kelvo keeps "
                "the HKSCS-2001 private-use convention)")
    if mine is None:
        return "the peer decodes a cell the list leaves out"
    return "another character in the peer (a later HKSCS edition or another Unicode reading)"


def big5_hkscs_reads_big5(code, big5_decoding):
    """Whether the Big5-HKSCS decoder reads `code` through the Big5 table: the
    Big5 pairs cover leads 0xA1-0xC6 and 0xC9-0xF9 and come before the HKSCS
    pairs that share 0xC6 and 0xF9."""
    lead = code >> 8
    if lead in (0xC6, 0xF9):
        return code in big5_decoding
    return 0xA1 <= lead <= 0xC5 or 0xC9 <= lead <= 0xF8


HKSCS_ENCODER_WHY = {
    "big5 first": "the Big5 table comes first: kelvo writes the character's Big5 (UAO) code, a "
                  "cell that Big5-HKSCS reads through the HKSCS table as another character",
    "big5 first, unread": "the Big5 table comes first: kelvo writes the character's Big5 (UAO) "
                          "code, a cell of the leads Big5-HKSCS reads through the HKSCS table "
                          "that this list leaves undefined",
    "duplicate": "several codes decode to the character; kelvo writes another of them",
}


def _hkscs_lines(cells):
    """The Big5-HKSCS converter's differences from each peer: every two-byte
    code decoded, every BMP character encoded."""
    big5_cells = _big5_data()["cells"]
    b5 = {c: u for c, n, u, d in big5_cells if d != "encode-only"}
    hk = {c: u for c, n, u, d in cells if d != "encode-only"}
    model = {}
    for c in BIG5_CODES:
        u = (b5 if big5_hkscs_reads_big5(c, b5) else hk).get(c)
        if u is not None:
            model[c] = u
    big5_encoding = encoding_of(big5_cells)
    mine = converter_encoding(big5_cells, cells)
    decoding = {bytes([u]): u for u in range(0x80)}
    decoding.update({c.to_bytes(2, "big"): u for c, u in model.items()})

    def refine(u, a, b, kind):
        # A character of a real Big5 cell that Big5-HKSCS reads otherwise.
        if kind == "one-way" and u >= 0x80 and big5_encoding.get(u) == a and b5.get(int(a.hex(), 16)) == u:
            return "big5 first" if a in decoding else "big5 first, unread"
        return kind

    def reason(c, a, b):
        if big5_hkscs_reads_big5(c, b5):
            return "read through the Big5 table: " + _big5_peer_reason(c, a, b)
        return _hkscs_reason(c, a, b)

    lines = []
    for peer in (HKSCS_ICU, HKSCS_ICONV):
        theirs = peer_decode(peer, BIG5_CODES)
        found, outside = deviations(peer, model, theirs, BIG5_CODES, 2, reason)
        lines += found
        if outside:
            lines.append(("note", "%s decodes %d further codes outside the BMP (later HKSCS "
                          "editions), where kelvo's 16-bit tables have no cell" % (peer, outside)))
    for peer in (HKSCS_ICU, HKSCS_ICONV):
        lines += encoder_deviations(peer, mine, peer_encode(peer),
                                    encoder_reason(decoding, HKSCS_ENCODER_WHY, refine))
    return lines


def hkscs():
    def build():
        x11 = src.x11_encoding("big5hkscs-0")
        dec = {c: u for c, u in x11.items() if in_hkscs_area(c)}
        icu_enc = icu_encode("ibm-5471", BMP, fallback=False)
        by_char, decode_only = _duplicates(dec, icu_enc)
        encodable = {u for c, u in dec.items() if c not in decode_only}
        extra = []
        for c, u in dec.items():
            p = eudc(c)
            if p is not None and p != u and p not in encodable:
                extra.append((c, p))
        pua_cells = sum(1 for u in dec.values() if 0xE000 <= u <= 0xF8FF)
        total = len(encodable) + len(extra)
        pua_total = sum(1 for u in encodable if 0xE000 <= u <= 0xF8FF) + len(extra)
        cells = [(c, 2, u, "decode-only" if c in decode_only else "both") for c, u in dec.items()]
        cells += [(c, 2, p, "encode-only") for c, p in extra]
        header = [
            ("table", "hkscs"),
            ("directory", "eastasian"),
            ("origin", "X11 font encoding big5hkscs-0 (Debian package xfonts-encodings; "
             "HKSCS-2001 in its Unicode 3.0 form with private use), the cells of the HKSCS "
             "areas 0x8140-0xA0FE, 0xC6A1-0xC8FE, 0xF9D6-0xFEFE: %d cells, %d of them private "
             "use, every one on Microsoft's cp950 end-user-defined rule (0x8840 -> U+F303)"
             % (len(dec), pua_cells)),
            ("peer", HKSCS_ICU),
            ("peer", HKSCS_ICONV),
            ("authored", "%d private-use characters encode-only: for each cell of the user "
             "areas that decodes to a standard character, the private-use character "
             "Microsoft's end-user-defined rule gives that cell (HKSCS-1999 and the converters "
             "built on it wrote these cells as private use, so such text still encodes to the "
             "same bytes)" % len(extra)),
            ("note", "%d characters decode from two codes; each encodes to the code ICU "
             "ibm-5471 writes when it is one of them, else to the lowest; the others are "
             "decode-only" % sum(1 for cs in by_char.values() if len(cs) > 1)),
            ("note", "the encoding table reaches %d characters, %d of them private use (the "
             "HKSCS characters are commonly counted as 9,282 encodable with 6,157 private use; "
             "no installable source reproduces those counts: this list has %+d characters and "
             "%+d private use against them)" % (total, pua_total, total - 9282,
                                                 pua_total - 6157)),
            ("note", "in Big5-HKSCS the Big5 table comes first: where it maps a code of "
             "0xC6A1-0xC6FE or 0xF9D6-0xF9FE, this list's cell there is not reached in decoding; "
             "in encoding, a character both tables have is written with its Big5 code, and UAO's "
             "extra cells in the leads HKSCS reads (U+00C0 -> 0xA0A7) do not read back"),
            ("note", "the peer-deviation lines are the Big5-HKSCS converter's: every two-byte "
             "code through its pairs, and every BMP character through its encoder"),
        ]
        header += _hkscs_lines(cells)
        return write_list(header, cells, "hkscs", [("decode", 0x8840, 0xF303),
                                                   ("encode", 0xF303, 0x8840)])
    return {"file": "hkscs", "build": build}


LISTS = [cns_plane(p) for p in range(1, 8)] + [big5(), hkscs()]
