"""Reading and writing kelvo's mapping lists (tables/source/*.txt).

One list per table or per charset; the format is described in
tables/source/README.md. Python standard library only: the generator that
uses this module runs in CI.
"""

import re

DIRECTIONS = ("both", "decode-only", "encode-only")

# Header keys a list may carry; every one but `charset`/`table` may repeat.
HEADER_KEYS = (
    "charset",     # the charset the list belongs to (its two tables are named after it)
    "table",       # or: the name of a shared table (e.g. ascii-identity)
    "tables",      # which tables to generate: "decoding encoding" (default), "encoding", "decoding",
                   # or "shared": one table serving both directions (kNameTable)
    "indexed",     # decoding item structure: the only spans format-1 ranges may cover
    "directory",   # folder under tables/ for the generated file (default single_byte)
    "code",        # the shift class whose scanner turns a cell's bytes into the table code
    "variant",     # the cells where a named variant differs from its base table
    "array",       # a flat cell array over a lead and a trail span instead of a MappingTable
    "decoder",     # the routine the charset's decoder is bound with (default one-byte)
    "encoder",     # the routine the charset's encoder is bound with (default table)
    "binds",       # another charset's converter built on this list's table
    "origin",      # where the cells come from (package, file or codec, extraction)
    "peer",        # the independent converter the differential test compares with
    "adjusted",    # a cell changed from the origin, with the reason
    "authored",    # a cell written by hand (no installable source has it), with the reason
    "peer-deviation",  # a byte where the peer decodes differently from this list, with the reason
    "note",        # anything else a reviewer should know
)

# ---------------------------------------------------------------------------
# Table codes
#
# A cell's CODE is the byte sequence as the charset writes it. Without a
# `code:` header the bytes are the table code (one or two bytes). With one,
# the bytes are read as the scanner of that shift class reads them
# (engine/scan_sequence_inline.h), and the code it yields is the table code:
# 0xB0A1 under EUC_TWO_BYTE is 0x3021. Bytes that scanner would not read as
# one whole sequence, or would read as the invalid marker, are refused; a C++
# test runs the real ScanSequence over every cell of every list.


def _gr94(b):
    return 0xA1 <= b <= 0xFE


def _scan_euc_two_byte(b):
    if len(b) != 2 or b[1] <= 0xA0 or b[1] == 0xFF:
        return None
    return (b[0] & 0x7F) << 8 | (b[1] & 0x7F)


def _scan_euc_ss3(b):
    if len(b) != 3 or b[0] != 0x8F or not _gr94(b[1]) or not _gr94(b[2]):
        return None
    return (b[1] & 0x7F) << 8 | (b[2] & 0x7F)


def _scan_euc_tw(plane_byte):
    def scan(b):
        if len(b) != 4 or b[0] != 0x8E or b[1] != plane_byte or not _gr94(b[2]) or not _gr94(b[3]):
            return None
        return (b[2] & 0x7F) << 8 | (b[3] & 0x7F)
    return scan


def _scan_gb18030_four_byte(b):
    if (len(b) != 4 or not 0x81 <= b[0] <= 0xFE or not 0x30 <= b[1] <= 0x39
            or not 0x81 <= b[2] <= 0xFE or not 0x30 <= b[3] <= 0x39):
        return None
    index = ((b[0] - 0x81) * 10 + (b[1] - 0x30)) * 1260 + (b[2] - 0x81) * 10 + (b[3] - 0x30)
    return index if index < 0x10000 else None


def _scan_johab_symbol(b):
    if len(b) != 2:
        return None
    b0, b1 = b
    hi = 2 * (b0 - (0xC8 if b0 < 0xDF else 0xBB)) - (1 if b1 < 0xA1 else 0)
    if b0 == 0xD8:
        hi += 0x5E if b1 > 0xA0 else 0x2A
    if 0xDF < b0 < 0xFA:
        hi += 1
    lo = b1 - (0x80 if b1 >= 0xA1 else 0x22 if b1 > 0x7E else 0x10)
    return ((hi & 0xFF) << 8 | (lo & 0xFF))


SCANNERS = {
    "ONE_BYTE": lambda b: b[0] if len(b) == 1 else None,
    "ONE_BYTE_GL": lambda b: b[0] | 0x80 if len(b) == 1 else None,
    "TWO_BYTE": lambda b: b[0] << 8 | b[1] if len(b) == 2 else None,
    "TWO_BYTE_ALT": lambda b: b[0] << 8 | b[1] if len(b) == 2 else None,
    "TWO_BYTE_LE": lambda b: b[1] << 8 | b[0] if len(b) == 2 else None,
    "EUC_TWO_BYTE": _scan_euc_two_byte,
    "EUC_SS3_TWO_BYTE": _scan_euc_ss3,
    "EUC_TW_PLANE_2": _scan_euc_tw(0xA2),
    "EUC_TW_PLANE_3": _scan_euc_tw(0xA3),
    "EUC_TW_PLANE_4": _scan_euc_tw(0xA4),
    "EUC_TW_PLANE_5": _scan_euc_tw(0xA5),
    "EUC_TW_PLANE_6": _scan_euc_tw(0xA6),
    "EUC_TW_PLANE_7": _scan_euc_tw(0xA7),
    "GB18030_FOUR_BYTE": _scan_gb18030_four_byte,
    "JOHAB_SYMBOL": _scan_johab_symbol,
}


def cell_bytes(code, nbytes):
    return bytes((code >> (8 * (nbytes - 1 - i))) & 0xFF for i in range(nbytes))


_LINE = re.compile(
    r"^0x(?P<code>[0-9A-F]{2,8})\s+0x(?P<uni>[0-9A-F]{4})"
    r"(?:\s+(?P<dir>decode-only|encode-only))?\s*(?:#.*)?$")
_HEADER = re.compile(r"^#\s*(?P<key>[a-z-]+):\s*(?P<value>.*?)\s*$")


class ListError(Exception):
    pass


class MappingList:
    """A parsed list: header entries in order and cells (code, unicode, direction)."""

    def __init__(self, path=None):
        self.path = path
        self.header = []  # [(key, value)]
        self.cells = []   # [(code bytes as int, number of bytes, unicode, direction)]

    def get(self, key, default=None):
        for k, v in self.header:
            if k == key:
                return v
        return default

    def get_all(self, key):
        return [v for k, v in self.header if k == key]

    @property
    def name(self):
        return self.get("charset") or self.get("table")

    def tables(self):
        return self.get("tables", "decoding encoding").split()

    def table_code(self, code, nbytes):
        """The 16-bit table code of a cell's bytes (see "Table codes")."""
        cls = self.get("code")
        if cls is None:
            if nbytes > 2:
                raise ListError("%s: 0x%0*X has %d bytes; a list of longer codes needs a code: header"
                                % (self.path, 2 * nbytes, code, nbytes))
            return code
        scan = SCANNERS.get(cls)
        if scan is None:
            raise ListError("%s: code: %s is no class a list can use" % (self.path, cls))
        value = scan(cell_bytes(code, nbytes))
        if value is None or not 0 <= value <= 0xFFFF:
            raise ListError("%s: %s does not read 0x%0*X as one sequence" % (self.path, cls, 2 * nbytes, code))
        return value

    def decoding(self):
        """table code -> unicode for every cell that decodes."""
        out = {}
        for code, nbytes, uni, direction in self.cells:
            if direction == "encode-only":
                continue
            key = self.table_code(code, nbytes)
            if key in out:
                raise ListError("%s: code 0x%0*X decodes twice" % (self.path, 2 * nbytes, code))
            out[key] = uni
        return out

    def encoding(self):
        """unicode -> table code for every cell that encodes."""
        out = {}
        for code, nbytes, uni, direction in self.cells:
            if direction == "decode-only":
                continue
            if uni in out:
                raise ListError("%s: U+%04X encodes twice" % (self.path, uni))
            out[uni] = self.table_code(code, nbytes)
        return out


def parse(text, path="<list>"):
    lst = MappingList(path)
    in_header = True
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.rstrip()
        if not line:
            continue
        if line.startswith("#"):
            if in_header:
                m = _HEADER.match(line)
                if m and m.group("key") in HEADER_KEYS:
                    lst.header.append((m.group("key"), m.group("value")))
            continue
        in_header = False
        m = _LINE.match(line)
        if not m:
            raise ListError("%s:%d: not a mapping line: %r" % (path, number, raw))
        digits = m.group("code")
        if len(digits) % 2:
            raise ListError("%s:%d: odd number of hex digits" % (path, number))
        lst.cells.append((int(digits, 16), len(digits) // 2, int(m.group("uni"), 16),
                          m.group("dir") or "both"))
    if not lst.name:
        raise ListError("%s: no charset: or table: header" % path)
    return lst


def read(path):
    with open(path, encoding="utf-8") as f:
        return parse(f.read(), path)


def format_cell(code, nbytes, uni, direction="both", comment=None):
    s = "0x%0*X 0x%04X" % (2 * nbytes, code, uni)
    if direction != "both":
        s += " " + direction
    if comment:
        s += "  # " + comment
    return s
