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
    "tables",      # which tables to generate: "decoding encoding" (default), "encoding", "decoding"
    "indexed",     # decoding item structure: the only spans format-1 ranges may cover
    "directory",   # folder under tables/ for the generated file (default single_byte)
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

    def decoding(self):
        """code -> unicode for every cell that decodes."""
        out = {}
        for code, _, uni, direction in self.cells:
            if direction == "encode-only":
                continue
            if code in out:
                raise ListError("%s: code 0x%X decodes twice" % (self.path, code))
            out[code] = uni
        return out

    def encoding(self):
        """unicode -> code for every cell that encodes."""
        out = {}
        for code, _, uni, direction in self.cells:
            if direction == "decode-only":
                continue
            if uni in out:
                raise ListError("%s: U+%04X encodes twice" % (self.path, uni))
            out[uni] = code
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
