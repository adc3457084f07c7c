#!/usr/bin/env python3
"""Generates the catalogue's table-driven converters from tables/source/.

  tools/gen_catalogue.py          write converters/catalogue/table_charsets.inc
  tools/gen_catalogue.py --check  regenerate in memory; fail if the file differs

Every mapping list with a `charset:` header declares that charset's
converters: a decoder over its decoding table and an encoder over its
encoding table (only the encoder when the list says `tables: encoding`).
The header says how each is bound when it is not the common case:

  decoder: one-byte                 OneByteDecoder over the one-byte shift table (the default)
  decoder: table [SHIFT]            TableDecoder over SHIFT (a shift table of
                                    tables/source/shift_tables.txt; default ONE_BYTE)
  encoder: table [SHIFT [LENGTH]]   TableEncoder over SHIFT writing up to LENGTH
                                    bytes per character (the default: ONE_BYTE, 1)
  binds: CHARSET DIRECTION ROUTINE...  another charset's decoder or encoder on
                                    this list's table (us-ascii decodes with
                                    ISO-8859-1's table and encodes with ascii-identity)

Each converter becomes one line TABLE_DECODER(...) / TABLE_ENCODER(...);
single_byte_charsets.h declares the constructors Create<Ident>Decoder and
Create<Ident>Encoder from the lines, single_byte_charsets.cpp defines them,
and the lines also give the tests their registry of table converters. The
component list (services/component_list.inc) names the same constructors,
and a module test holds the two to each other.

A multi-byte table-driven charset joins the same way: its declaration gets a
routine `multi-table` naming, per first-byte range, a shift table and a list
(`decoder: multi-table 0x00-0x7F ONE_BYTE jis_0201, 0x81-0x9F Shift_JIS jis_0208`),
which this generator turns into a MULTI_TABLE_DECODER line over
CreateMultiTableDecoder; it refuses the form until the first such charset
lands with its tables.

Python standard library only (CI runs --check); the output is deterministic.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import mapping_list  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE_DIR = os.path.join(ROOT, "tables", "source")
OUTPUT = "converters/catalogue/table_charsets.inc"
GENERATED = "// GENERATED FILE, DO NOT EDIT; regenerate with tools/gen_catalogue.py from tables/source/*.txt.\n"


def identifier(name):
    # The same rule as tools/gen_tables.py, which names the tables.
    parts = [p for p in re.split(r"[^0-9A-Za-z]+", name) if p]
    return "".join(p[0].upper() + p[1:].lower() for p in parts)


def shift_table_names():
    names = set()
    with open(os.path.join(SOURCE_DIR, "shift_tables.txt"), encoding="utf-8") as f:
        for raw in f:
            words = raw.split("#")[0].split()
            if len(words) == 2 and words[0] in ("class", "multi-range"):
                names.add(words[1])
    return names


class Converter:
    def __init__(self, charset, direction, list_file, table_symbol, routine, where):
        self.charset = charset
        self.direction = direction
        self.list_file = list_file
        self.table_symbol = table_symbol
        self.routine = routine  # words after the key
        self.where = where


def converter_line(c, shifts):
    words = c.routine
    kind = words[0] if words else ("one-byte" if c.direction == "decoder" else "table")
    if kind == "one-byte" and c.direction == "decoder" and len(words) <= 1:
        routine, shift, length = "ONE_BYTE", "ONE_BYTE", 1
    elif kind == "table" and len(words) <= (2 if c.direction == "decoder" else 3):
        routine = "TABLE"
        shift = words[1] if len(words) > 1 else "ONE_BYTE"
        length = int(words[2]) if len(words) > 2 else 1
    else:
        raise ValueError("%s: cannot bind a %s with %r" % (c.where, c.direction, " ".join(words)))
    if shift not in shifts:
        raise ValueError("%s: no shift table %s in tables/source/shift_tables.txt" % (c.where, shift))
    if not 1 <= length <= 4:
        raise ValueError("%s: %d bytes per character" % (c.where, length))
    macro = "TABLE_DECODER" if c.direction == "decoder" else "TABLE_ENCODER"
    return '%s(%s, "%s", "%s", %s, k%sShiftTable, %s, %d)' % (
        macro, identifier(c.charset), c.charset, c.list_file, routine, identifier(shift),
        c.table_symbol, length)


def collect():
    converters = []
    for name in sorted(os.listdir(SOURCE_DIR)):
        if not name.endswith(".txt") or name == "shift_tables.txt":
            continue
        rel = "tables/source/" + name
        lst = mapping_list.read(os.path.join(ROOT, rel))
        base = name[:-4]
        ident = identifier(lst.name)
        tables = lst.tables() if lst.get("charset") else ["table"]
        symbols = {"decoding": "k%sDecoding" % ident, "encoding": "k%sEncoding" % ident,
                   "table": "k%sTable" % ident}
        if lst.get("charset"):
            if "decoding" in tables:
                converters.append(Converter(lst.name, "decoder", base, symbols["decoding"],
                                            (lst.get("decoder") or "").split(), rel))
            elif lst.get("decoder"):
                raise ValueError("%s: a decoder binding without a decoding table" % rel)
            if "encoding" in tables:
                converters.append(Converter(lst.name, "encoder", base, symbols["encoding"],
                                            (lst.get("encoder") or "").split(), rel))
        for binding in lst.get_all("binds"):
            words = binding.split()
            if len(words) < 2 or words[1] not in ("decoder", "encoder"):
                raise ValueError("%s: cannot read binds: %s" % (rel, binding))
            table = symbols["table"] if "table" in tables else \
                symbols["decoding" if words[1] == "decoder" else "encoding"]
            converters.append(Converter(words[0], words[1], base, table, words[2:], rel))
    seen = set()
    for c in converters:
        key = (c.charset, c.direction)
        if key in seen:
            raise ValueError("%s: a second %s for %s" % (c.where, c.direction, c.charset))
        seen.add(key)
    return converters


def generate():
    shifts = shift_table_names()
    converters = collect()
    lines = [GENERATED.rstrip("\n"),
             "// The table-driven converters of the catalogue, one line each, from the",
             "// mapping lists' headers (see tools/gen_catalogue.py):",
             "//   TABLE_DECODER(Ident, charset, list, ONE_BYTE|TABLE, shift table, mapping table, max length)",
             "//   TABLE_ENCODER(Ident, charset, list, TABLE, shift table, mapping table, max bytes per character)",
             "// clang-format off"]
    # Decoders first, then encoders, each in list order.
    for direction in ("decoder", "encoder"):
        lines += [converter_line(c, shifts) for c in converters if c.direction == direction]
    lines += ["// clang-format on", ""]
    return "\n".join(lines)


def main(argv):
    text = generate()
    path = os.path.join(ROOT, OUTPUT)
    if "--check" in argv:
        try:
            with open(path, encoding="utf-8") as f:
                same = f.read() == text
        except FileNotFoundError:
            same = False
        if not same:
            print("differs: %s" % OUTPUT)
        print("catalogue check: %s" % ("up to date" if same else "FAILED"))
        return 0 if same else 1
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
