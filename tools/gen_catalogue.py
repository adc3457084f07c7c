#!/usr/bin/env python3
"""Generates the catalogue's table-driven converters from tables/source/.

  tools/gen_catalogue.py          write converters/catalogue/table_charsets.inc and
                                  converters/catalogue/multi_byte_charsets.cpp
  tools/gen_catalogue.py --check  regenerate in memory; fail if a file differs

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

The multi-byte table-driven converters are declared in
tables/source/charsets.txt, one block per converter:

  CHARSET decoder|encoder ROUTINE max N
    [LOW-HIGH] SHIFT LIST       one line per table pair, in the order tried

ROUTINE is `multi-table` (MultiTableDecoder / MultiTableEncoder over the
pairs), `table` (TableDecoder / TableEncoder over its one pair) or
`no-ascii-table` (an encoder: a TableEncoder whose representable set leaves
out U+0000-U+007F); N is the decoder's max length factor or the encoder's
bytes per character. A decoder's pairs start with the first-byte range that
selects them; an encoder's have none. SHIFT is a shift table of
shift_tables.txt, LIST a mapping list (file name without .txt) whose
decoding table a decoder pair reads and whose encoding table an encoder
pair reads (its one table when the list says `tables: shared`). Each block
becomes, in multi_byte_charsets.cpp, the three arrays as static data, the
constructor Create<Ident>Decoder / Create<Ident>Encoder over
CreateMultiTableDecoder / CreateTableDecoder / CreateMultiTableEncoder /
CreateTableEncoder / CreateNoAsciiTableEncoder, and an entry of
kMultiByteConverters (multi_byte_charsets.h), which the tests walk.

Every multi-byte encoder of several pairs or of a MULTI_RANGE shift table
also gets its direct form in multi_byte_direct_forms.cpp
(see "Direct forms" below): for each UTF-16 unit, the bytes the encoder
writes for it when that is one or two bytes, so that the encode loop reads
one entry per character instead of searching the pairs (the encoders of
FLAT_FORMS also in one flat table of every unit).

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
MULTI_OUTPUT = "converters/catalogue/multi_byte_charsets.cpp"
DIRECT_OUTPUT = "converters/catalogue/multi_byte_direct_forms.cpp"
DECLARATIONS = "tables/source/charsets.txt"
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
        if not name.endswith(".txt") or name in ("shift_tables.txt", "charsets.txt"):
            continue
        rel = "tables/source/" + name
        lst = mapping_list.read(os.path.join(ROOT, rel))
        base = name[:-4]
        ident = identifier(lst.name)
        tables = lst.tables()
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
            table = symbols["table"] if "shared" in tables else \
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

# ---------------------------------------------------------------------------
# The multi-byte converters of tables/source/charsets.txt

ROUTINES = {
    # (routine, direction): (C++ routine, needs exactly one pair)
    ("multi-table", "decoder"): ("CreateMultiTableDecoder", False),
    ("multi-table", "encoder"): ("CreateMultiTableEncoder", False),
    ("table", "decoder"): ("CreateTableDecoder", True),
    ("table", "encoder"): ("CreateTableEncoder", True),
    ("no-ascii-table", "encoder"): ("CreateNoAsciiTableEncoder", True),
}


class Declared:
    def __init__(self, charset, direction, routine, max_length, where):
        self.charset = charset
        self.direction = direction
        self.routine = routine
        self.max_length = max_length
        self.where = where
        self.pairs = []  # (range or None, shift name, list file, table symbol)


def list_table_symbol(list_file, direction, where):
    path = os.path.join(SOURCE_DIR, list_file + ".txt")
    if not os.path.exists(path):
        raise ValueError("%s: no mapping list tables/source/%s.txt" % (where, list_file))
    lst = mapping_list.read(path)
    ident = identifier(lst.name)
    tables = lst.tables()
    if "shared" in tables:
        return "k%sTable" % ident
    kind = "decoding" if direction == "decoder" else "encoding"
    if kind not in tables:
        raise ValueError("%s: %s has no %s table" % (where, list_file, kind))
    return "k%s%s" % (ident, kind.capitalize())


def parse_declarations(text, path, shifts):
    declared = []
    for number, raw in enumerate(text.splitlines(), 1):
        where = "%s:%d" % (path, number)
        words = raw.split("#")[0].split()
        if not words:
            continue
        if not raw[0].isspace():
            if (len(words) != 5 or words[1] not in ("decoder", "encoder") or words[3] != "max"
                    or (words[2], words[1]) not in ROUTINES or not words[4].isdigit()):
                raise ValueError("%s: cannot read %r" % (where, raw))
            declared.append(Declared(words[0], words[1], words[2], int(words[4]), where))
            continue
        if not declared:
            raise ValueError("%s: a pair before any converter" % where)
        d = declared[-1]
        if d.direction == "decoder":
            if len(words) != 3 or not re.match(r"^0x[0-9A-F]{2}-0x[0-9A-F]{2}$", words[0]):
                raise ValueError("%s: a decoder pair is LOW-HIGH SHIFT LIST: %r" % (where, raw))
            lo, hi = (int(x, 16) for x in words[0].split("-"))
            if lo > hi:
                raise ValueError("%s: empty range %s" % (where, words[0]))
            rng, shift, lst = (lo, hi), words[1], words[2]
        else:
            if len(words) != 2:
                raise ValueError("%s: an encoder pair is SHIFT LIST: %r" % (where, raw))
            rng, shift, lst = None, words[0], words[1]
        if shift not in shifts:
            raise ValueError("%s: no shift table %s in tables/source/shift_tables.txt" % (where, shift))
        d.pairs.append((rng, shift, lst, list_table_symbol(lst, d.direction, where)))
    seen = set()
    for d in declared:
        if not d.pairs:
            raise ValueError("%s: %s %s has no pair" % (d.where, d.charset, d.direction))
        if ROUTINES[(d.routine, d.direction)][1] and len(d.pairs) != 1:
            raise ValueError("%s: a %s %s takes exactly one pair" % (d.where, d.routine, d.direction))
        if not 1 <= d.max_length <= 8:
            raise ValueError("%s: max %d" % (d.where, d.max_length))
        key = (d.charset, d.direction)
        if key in seen:
            raise ValueError("%s: a second %s for %s" % (d.where, d.direction, d.charset))
        seen.add(key)
    return declared


def read_declarations(shifts):
    path = os.path.join(ROOT, DECLARATIONS)
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        return parse_declarations(f.read(), DECLARATIONS, shifts)


def generate_multi_byte(declared, single):
    taken = {(c.charset, c.direction) for c in single}
    for d in declared:
        if (d.charset, d.direction) in taken:
            raise ValueError("%s: %s %s is also declared by a mapping list" % (d.where, d.charset, d.direction))
    out = [GENERATED.replace("tables/source/*.txt", DECLARATIONS).rstrip("\n"),
           "// The multi-byte table-driven converters: per converter its table pairs as",
           "// static data and its constructor (see tools/gen_catalogue.py).",
           "#include \"converters/catalogue/multi_byte_charsets.h\"", "",
           "#include \"converters/catalogue/constructor_routines.h\"",
           "#include \"tables/mapping_tables.h\"", "#include \"tables/shift_tables.h\"", "",
           "namespace kelvo {", "", "namespace {", ""]
    registry = []
    constructors = []
    for d in declared:
        name = "%s%s" % (identifier(d.charset), "Decoder" if d.direction == "decoder" else "Encoder")
        n = len(d.pairs)
        out.append("// %s %s: %s, max %d." % (d.charset, d.direction, d.routine, d.max_length))
        if d.direction == "decoder":
            out.append("const ByteRange k%sRanges[] = {%s};" % (
                name, ", ".join("{0x%02X, 0x%02X}" % p[0] for p in d.pairs)))
        out.append("const ShiftTable* const k%sShifts[] = {%s};" % (
            name, ", ".join("&k%sShiftTable" % identifier(p[1]) for p in d.pairs)))
        out.append("const MappingTable* const k%sTables[] = {%s};" % (
            name, ", ".join("&%s" % p[3] for p in d.pairs)))
        out.append("const char* const k%sLists[] = {%s};" % (
            name, ", ".join("\"%s\"" % p[2] for p in d.pairs)))
        out.append("")
        routine = ROUTINES[(d.routine, d.direction)][0]
        if routine == "CreateMultiTableDecoder":
            call = "%s(%d, k%sRanges, k%sShifts, k%sTables, %d, outer, iid, result)" % (
                routine, n, name, name, name, d.max_length)
        elif routine == "CreateMultiTableEncoder":
            call = "%s(%d, k%sShifts, k%sTables, %d, outer, iid, result)" % (
                routine, n, name, name, d.max_length)
        else:
            call = "%s(k%sShifts[0], k%sTables[0], %d, outer, iid, result)" % (
                routine, name, name, d.max_length)
        constructors += ["Result Create%s(qvISupports* outer, const QvID& iid, void** result) {" % name,
                         "  return %s;" % call, "}", ""]
        registry.append("    {\"%s\", %s, \"%s\", %d, %s, k%sShifts, k%sTables, k%sLists, %d, &Create%s}," % (
            d.charset, "true" if d.direction == "encoder" else "false", d.routine, n,
            "k%sRanges" % name if d.direction == "decoder" else "nullptr", name, name, name,
            d.max_length, name))
    out += ["}  // namespace", ""] + constructors
    out += ["extern const MultiByteConverter kMultiByteConverters[] = {"]
    out += registry or ["    {nullptr, false, nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0, nullptr},"]
    out += ["};", "",
            "extern const size_t kMultiByteConverterCount = %d;" % len(declared), "",
            "}  // namespace kelvo", ""]
    return "\n".join(out)


# ---------------------------------------------------------------------------
# Direct forms of the multi-byte encoders
#
# The plain encode step looks a unit up in each pair's table until one maps
# it, then has that pair's shift table write the code. The direct form holds
# the outcome for every unit: a two-level map (256 pages of 256 entries, pages
# shared by every form) whose entry is the byte (below 0x100) or the two bytes
# (the first in the low half, the second, never 0, in the high half) that the
# step writes in any room of at least two bytes, or 0xFFFF where the step
# does anything else (no mapping, a longer sequence, a code the shift table
# cannot place): those units take the plain step. engine/table_encode.h reads
# the form; the helper finds it from the converter's pair arrays.

UNDECIDED = 0xFFFF

# The encoders whose form also holds every unit's entry in one flat table
# of 65536 (128 KB each): one read per character instead of two that wait
# on each other, for the encoders whose speed matters most. The pages stay
# (the plain-step tests and the other forms read them).
FLAT_FORMS = ("Shift_JIS", "Big5")


def shift_tables():
    """name -> (class, [(sub-class, length, in-low, in-high, out-low, out-high)])."""
    tables = {}
    current = None
    with open(os.path.join(SOURCE_DIR, "shift_tables.txt"), encoding="utf-8") as f:
        for raw in f:
            words = raw.split("#")[0].split()
            if len(words) == 2 and words[0] == "class":
                tables[words[1]] = (words[1], [])
                current = None
            elif len(words) == 2 and words[0] == "multi-range":
                current = tables[words[1]] = ("MULTI_RANGE", [])
            elif len(words) == 7 and words[0] == "cell" and current is not None:
                current[1].append((words[1],) + tuple(int(x, 0) for x in words[2:]))
    return tables


def written_bytes(shift, code):
    """The bytes the shift table writes for `code` when a room of two bytes
    is always enough for them; None otherwise."""
    cls, cells = shift
    hi, lo = code >> 8, code & 0xFF
    if cls == "ONE_BYTE":
        return [lo]
    if cls in ("TWO_BYTE", "TWO_BYTE_ALT"):
        return [hi, lo]
    if cls == "EUC_TWO_BYTE":
        return [hi | 0x80, lo | 0x80]
    if cls != "MULTI_RANGE":
        return None
    for sub, length, _, _, out_low, out_high in cells[:8]:
        if not (out_low >> 8 <= hi <= out_high >> 8 and out_low & 0xFF <= lo <= out_high & 0xFF):
            continue
        # The first covering cell decides. A cell longer than what it
        # writes asks for more room than two bytes: left to the plain step.
        writes = {"RANGE_ONE_BYTE": [lo], "RANGE_TWO_BYTE": [hi, lo],
                  "RANGE_TWO_BYTE_GR": [hi | 0x80, lo | 0x80], "RANGE_SS2_BYTE": [0x8E, lo]}.get(sub)
        if writes is None or length > len(writes):
            return None
        return writes
    return None


def lookup_table(list_file):
    """unit -> code as the encoder's table of the list looks it up."""
    lst = mapping_list.read(os.path.join(SOURCE_DIR, list_file + ".txt"))
    table = lst.decoding() if "shared" in lst.tables() else lst.encoding()
    return {u: c for u, c in table.items() if u <= 0xFFFF and c != 0xFFFD}


def direct_entries(d, shifts, tables):
    pairs = [(shifts[p[1]], tables[p[2]]) for p in d.pairs]
    entries = [UNDECIDED] * 0x10000
    for u in range(0x10000):
        for shift, table in pairs:
            code = table.get(u)
            if code is None:
                continue
            b = written_bytes(shift, code)
            if b is not None and len(b) == 1:
                entries[u] = b[0]
            elif b is not None and b[1] != 0 and b != [0xFF, 0xFF]:
                entries[u] = b[0] | b[1] << 8
            break
    return entries


def has_direct_form(d, shifts):
    # An encoder of one pair over a plain class already costs one table read
    # and a fixed write per character (and ONE_BYTE has its own loop); a
    # form of its own would only add to the library.
    return d.direction == "encoder" and (len(d.pairs) > 1 or shifts[d.pairs[0][1]][0] == "MULTI_RANGE")


def generate_direct_forms(declared):
    shifts = shift_tables()
    tables = {}
    pool = [tuple([UNDECIDED] * 256)]  # page 0: nothing decided
    page_number = {pool[0]: 0}
    forms = []  # (name, page index, ascii as itself) or None, per converter
    for d in declared:
        if not has_direct_form(d, shifts):
            forms.append(None)
            continue
        for p in d.pairs:
            if p[2] not in tables:
                tables[p[2]] = lookup_table(p[2])
        entries = direct_entries(d, shifts, tables)
        index = []
        for hi in range(256):
            page = tuple(entries[hi << 8:(hi + 1) << 8])
            if page not in page_number:
                page_number[page] = len(pool)
                pool.append(page)
            index.append(page_number[page])
        name = "%s%s" % (identifier(d.charset), "Encoder")
        flat = entries if d.charset in FLAT_FORMS else None
        forms.append((name, d.charset, index, all(entries[c] == c for c in range(0x80)), flat))
    out = [GENERATED.replace("tables/source/*.txt", DECLARATIONS).rstrip("\n"),
           "// The direct forms of the multi-byte encoders (see tools/gen_catalogue.py):",
           "// %d pages of 256 entries, shared, and a page index per encoder." % len(pool),
           "#include \"converters/catalogue/multi_byte_charsets.h\"", "",
           "namespace kelvo {", "", "namespace {", "",
           "// clang-format off",
           "const uint16_t kDirectPages[%d][256] = {" % len(pool)]
    for page in pool:
        out.append("    {")
        for k in range(0, 256, 16):
            out.append("        " + ", ".join("0x%04X" % v for v in page[k:k + 16]) + ",")
        out.append("    },")
    out += ["};", ""]
    for form in forms:
        if form is None:
            continue
        name, charset, index, ascii, flat = form
        out.append("// %s encoder." % charset)
        out.append("const uint16_t k%sDirectIndex[256] = {" % name)
        for k in range(0, 256, 32):
            out.append("    " + ", ".join("%d" % v for v in index[k:k + 32]) + ",")
        out.append("};")
        if flat is not None:
            out.append("const uint16_t k%sDirectFlat[65536] = {" % name)
            for k in range(0, 0x10000, 16):
                out.append("    " + ", ".join("0x%04X" % v for v in flat[k:k + 16]) + ",")
            out.append("};")
        out += ["const DirectEncodeForm k%sDirect = {k%sDirectIndex, &kDirectPages[0][0], %s, %s};" % (
                    name, name, "true" if ascii else "false",
                    "nullptr" if flat is None else "k%sDirectFlat" % name), ""]
    out += ["// clang-format on", "}  // namespace", "",
            "extern const DirectEncodeForm* const kMultiByteDirectForms[] = {"]
    out += ["    %s," % ("nullptr" if f is None else "&k%sDirect" % f[0]) for f in forms] or ["    nullptr,"]
    out += ["};", "", "}  // namespace kelvo", ""]
    return "\n".join(out)


def generate_all():
    shifts = shift_table_names()
    single = collect()
    declared = read_declarations(shifts)
    return {OUTPUT: generate(), MULTI_OUTPUT: generate_multi_byte(declared, single),
            DIRECT_OUTPUT: generate_direct_forms(declared)}



def main(argv):
    files = generate_all()
    if "--check" in argv:
        differs = []
        for rel, text in sorted(files.items()):
            try:
                with open(os.path.join(ROOT, rel), encoding="utf-8") as f:
                    if f.read() != text:
                        differs.append(rel)
            except FileNotFoundError:
                differs.append(rel)
        for rel in differs:
            print("differs: %s" % rel)
        print("catalogue check: %s" % ("FAILED" if differs else "up to date"))
        return 1 if differs else 0
    for rel, text in files.items():
        with open(os.path.join(ROOT, rel), "w", encoding="utf-8") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
