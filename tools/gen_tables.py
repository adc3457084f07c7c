#!/usr/bin/env python3
"""Generates kelvo's C++ mapping and shift tables from tables/source/.

  tools/gen_tables.py          write the generated files under tables/
  tools/gen_tables.py --check  regenerate in memory; fail if any file differs

Python standard library only (CI runs --check). The output is deterministic:
the same lists always give the same bytes.

Each mapping table is written in two forms (see engine/mapping_table.h): the
item list (header of four words, the format array of n/4+1 words, three cell
words per item, the map array) and the direct form (pageIndex[256] and pages
of 256 results, page 0 all 0xFFFD). The items are chosen so that lookup (first
match wins, 0xFFFD is no mapping) and fill give exactly the list's cells:
long offset-mapped stretches become format-0 items placed first, the other
codes format-1 ranges (holes hold 0xFFFD) or format-2 singles. A range never
covers a code that a later item maps, so order cannot hide a cell.

Single-byte encoding tables also get their window map (see "Window maps"
below).
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import mapping_list  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLES = os.path.join(ROOT, "tables")
SOURCE_DIR = os.path.join(TABLES, "source")
NONE = 0xFFFD

# A run of at least this many consecutive codes with one offset is a format-0 item.
RUN_MIN = 6
# A format-1 range goes on across at most this many codes it does not map.
GAP_MAX = 16

GENERATED = ("// GENERATED FILE, DO NOT EDIT; regenerate with tools/gen_tables.py from %s.\n")


def identifier(name):
    parts = [p for p in re.split(r"[^0-9A-Za-z]+", name) if p]
    return "".join(p[0].upper() + p[1:].lower() for p in parts)


# ---------------------------------------------------------------------------
# Item lists


def choose_items(mapping, indexed_spans=None):
    """[(format, c0, c1, c2-or-map-values)] for {code: result}. With
    indexed_spans ([(lo, hi)], from a list's `indexed:` header) format-1
    ranges stay inside those spans and other leftover codes are singles."""
    keys = sorted(mapping)
    runs = []
    i = 0
    while i < len(keys):
        j = i
        offset = (mapping[keys[i]] - keys[i]) & 0xFFFF
        while (j + 1 < len(keys) and keys[j + 1] == keys[j] + 1
               and (mapping[keys[j + 1]] - keys[j + 1]) & 0xFFFF == offset):
            j += 1
        runs.append((keys[i], keys[j]))
        i = j + 1
    items = []
    in_run = set()
    for lo, hi in runs:
        if hi - lo + 1 >= RUN_MIN:
            items.append((0, lo, hi, mapping[lo]))
            in_run.update(range(lo, hi + 1))
    rest = [k for k in keys if k not in in_run]
    # Group the rest; a range may span format-0 stretches (their slots hold
    # their real results, so fill and lookup agree) and short holes.
    def span_of(code):
        if indexed_spans is None:
            return 0
        for n, (lo, hi) in enumerate(indexed_spans):
            if lo <= code <= hi:
                return n
        return None

    groups = []
    for k in rest:
        span = span_of(k)
        if groups and span is not None and span_of(groups[-1][-1]) == span:
            holes = sum(1 for c in range(groups[-1][-1] + 1, k) if c not in in_run)
            if holes <= GAP_MAX:
                groups[-1].append(k)
                continue
        groups.append([k])
    for g in groups:
        if len(g) == 1:
            items.append((2, g[0], 0, mapping[g[0]]))
        else:
            lo, hi = g[0], g[-1]
            items.append((1, lo, hi, [mapping.get(c, NONE) for c in range(lo, hi + 1)]))
    return items


def item_words(items):
    n = len(items)
    fmt_words = n // 4 + 1
    cell_offset = 4 + fmt_words
    map_offset = cell_offset + 3 * n
    formats = [0] * fmt_words
    cells = []
    map_array = []
    for i, (f, c0, c1, c2) in enumerate(items):
        formats[i // 4] |= f << (4 * (i % 4))
        if f == 1:
            cells += [c0, c1, len(map_array)]
            map_array += c2
        else:
            cells += [c0, c1, c2]
    words = [n, 4, cell_offset, map_offset] + formats + cells + map_array
    if any(not 0 <= w <= 0xFFFF for w in words):
        raise ValueError("table does not fit 16-bit words")
    return words


def lookup_all(words):
    """The result of LookupCode for every code, painted last item first."""
    n, fo, co, mo = words[:4]
    result = [NONE] * 65536
    for i in reversed(range(n)):
        f = (words[fo + i // 4] >> (4 * (i % 4))) & 0xF
        c0, c1, c2 = words[co + 3 * i: co + 3 * i + 3]
        if f == 0:
            for x in range(c0, c1 + 1):
                result[x] = (x - c0 + c2) & 0xFFFF
        elif f == 1:
            for x in range(c0, c1 + 1):
                result[x] = words[mo + c2 + x - c0]
        elif f == 2:
            result[c0] = c2
    return result


def fill_all(words):
    n, fo, co, mo = words[:4]
    bits = set()
    for i in range(n):
        f = (words[fo + i // 4] >> (4 * (i % 4))) & 0xF
        c0, c1, c2 = words[co + 3 * i: co + 3 * i + 3]
        if f == 0:
            bits.update(range(c0, c1 + 1))
        elif f == 1:
            bits.update(x for x in range(c0, c1 + 1) if words[mo + c2 + x - c0] != NONE)
        elif f == 2:
            bits.add(c0)
    return bits


def direct_form(result):
    pages = [[NONE] * 256]
    index = [0] * 256
    seen = {}
    for hi in range(256):
        page = result[hi * 256:(hi + 1) * 256]
        if all(v == NONE for v in page):
            continue
        key = tuple(page)
        if key not in seen:
            seen[key] = len(pages)
            pages.append(page)
        index[hi] = seen[key]
    return index, pages


def compile_table(mapping, what, indexed_spans=None):
    if any(v == NONE for v in mapping.values()):
        raise ValueError("%s maps a code to U+FFFD" % what)
    words = item_words(choose_items(mapping, indexed_spans))
    result = lookup_all(words)
    for code in range(65536):
        if result[code] != mapping.get(code, NONE):
            raise ValueError("%s: items give 0x%04X for 0x%04X" % (what, result[code], code))
    if fill_all(words) != set(mapping):
        raise ValueError("%s: fill differs from the cells" % what)
    index, pages = direct_form(result)
    return words, index, pages


# ---------------------------------------------------------------------------
# C++ output


def hex_rows(values, per_line=12, indent="    "):
    lines = []
    for i in range(0, len(values), per_line):
        lines.append(indent + ", ".join("0x%04X" % v for v in values[i:i + per_line]) + ",")
    return "\n".join(lines)


def index_rows(values, per_line=32, indent="    "):
    return "\n".join(indent + ", ".join(str(v) for v in values[i:i + per_line]) + ","
                     for i in range(0, len(values), per_line))


def table_code(symbol, local, words, index, pages, comment, page_index=None):
    """The arrays and the definition of one table. With `page_index` (an
    expression) the page index is held elsewhere and not written here."""
    flat = [v for p in pages for v in p]
    if page_index is None:
        index_text = "constexpr uint16_t %sPageIndex[256] = {\n%s\n};\n" % (local, index_rows(index))
        page_index = "%sPageIndex" % local
    else:
        index_text = "// Its page index is %s, in tables/one_byte_window_maps.cpp.\n" % page_index
    return (
        "// %s: %d items, %d words; direct form %d pages.\n"
        "constexpr uint16_t %sWords[] = {\n%s\n};\n"
        "%s"
        "constexpr uint16_t %sPages[] = {\n%s\n};\n" % (
            comment, words[0], len(words), len(pages),
            local, hex_rows(words), index_text, local, hex_rows(flat)),
        "extern const MappingTable %s = {%sWords, %s, %sPages};\n" % (
            symbol, local, page_index, local))


class Output:
    def __init__(self):
        self.files = {}  # relative path -> text
        self.declarations = []  # (symbol, comment)
        self.registry = []  # (name, symbol)
        self.window_maps = []  # (table symbol, label, page index), in the order of their index
        self.arrays = []  # (symbol, name, spans, cells, mapped) of the cell arrays


def generate_list(lst, rel_source, out):
    """A list's tables: a charset's decoding and encoding tables (or the one
    its `tables:` names), a shared table's the same (`table:` lists, named
    after the table), or with `tables: shared` one table serving both
    directions (kNameTable: ascii-identity, the Hangul syllables)."""
    name = lst.name
    ident = identifier(name)
    is_charset = lst.get("charset") is not None
    base = os.path.splitext(os.path.basename(rel_source))[0]
    parts = []
    defs = []
    has_window = False
    for kind in lst.tables():
        if kind == "decoding":
            mapping, symbol, label = lst.decoding(), "k%sDecoding" % ident, "%s decoding" % name
        elif kind == "encoding":
            mapping, symbol, label = lst.encoding(), "k%sEncoding" % ident, "%s encoding" % name
        elif kind == "shared":
            mapping, symbol, label = lst.decoding(), "k%sTable" % ident, name
            if {u: c for c, u in mapping.items()} != lst.encoding():
                raise ValueError("%s: a shared table must map both ways alike" % rel_source)
        else:
            raise ValueError("%s: no table kind %r" % (rel_source, kind))
        spans = None
        if kind in ("decoding", "shared") and lst.get("indexed"):
            spans = [tuple(int(x, 16) for x in part.strip().split("-"))
                     for part in lst.get("indexed").split(",")]
        words, index, pages = compile_table(mapping, label, spans)
        local = "kTable" if kind == "shared" else "k" + kind.capitalize()
        windowed = is_charset and kind == "encoding" and has_window_map(mapping)
        body, definition = table_code(symbol, local, words, index, pages, label,
                                      add_window_map(out, symbol, label, index) if windowed else None)
        parts.append(body)
        defs.append(definition)
        if windowed:
            defs.append(window_map_code(symbol, label, index, pages))
            has_window = True
        out.declarations.append((symbol, label))
        out.registry.append((label, symbol, base))
    # A charset's tables go to the folder of its family (single_byte unless
    # the list names another); shared tables sit in tables/ itself unless
    # their list names a family's folder.
    directory = lst.get("directory", "single_byte" if is_charset else None)
    path = "%s/%s.cpp" % (directory, base) if directory else "%s.cpp" % base
    includes = "#include \"tables/mapping_tables.h\"\n"
    if has_window:
        includes += "#include \"tables/one_byte_window_maps.h\"\n"
    text = (GENERATED % rel_source + includes + "\nnamespace kelvo {\n"
            "namespace {\n\n" + "\n".join(parts) + "\n}  // namespace\n\n" + "".join(defs) +
            "\n}  // namespace kelvo\n")
    out.files[path] = text


def generate_header(out, sources):
    lines = [GENERATED % "tables/source/*.txt",
             "// Every mapping table the library holds, named after its charset and direction.",
             "#pragma once", "", "#include \"engine/mapping_table.h\"", "", "namespace kelvo {", ""]
    for symbol, label in out.declarations:
        lines.append("extern const MappingTable %s;  // %s" % (symbol, label))
    lines += ["", "}  // namespace kelvo", ""]
    out.files["mapping_tables.h"] = "\n".join(lines)
    reg = [GENERATED % "tables/source/*.txt", "#include \"tables/all_mapping_tables.h\"", "",
           "#include \"tables/mapping_tables.h\"", "", "namespace kelvo {", "",
           "const NamedMappingTable kAllMappingTables[] = {"]
    for label, symbol, base in out.registry:
        reg.append("    {\"%s\", &%s, \"%s\"}," % (label, symbol, base))
    reg += ["};", "", "const size_t kAllMappingTableCount = sizeof(kAllMappingTables) / "
            "sizeof(kAllMappingTables[0]);", "", "}  // namespace kelvo", ""]
    out.files["all_mapping_tables.cpp"] = "\n".join(reg)
    out.files["all_mapping_tables.h"] = "\n".join([
        GENERATED % "tables/source/*.txt",
        "// The registry of every generated mapping table, so tests can walk them all.",
        "#pragma once", "", "#include <cstddef>", "", "#include \"engine/mapping_table.h\"", "",
        "namespace kelvo {", "",
        "struct NamedMappingTable {",
        "  const char* name;  // charset and direction, e.g. \"KOI8-R decoding\"",
        "  const MappingTable* table;",
        "  const char* list;  // the mapping list it is generated from, tables/source/<list>.txt",
        "};", "",
        "extern const NamedMappingTable kAllMappingTables[];",
        "extern const size_t kAllMappingTableCount;", "",
        "}  // namespace kelvo", ""])


# ---------------------------------------------------------------------------
# Cell arrays
#
# A list with the header `array: LEADS TRAILS` (two byte spans, e.g.
# `0x81-0xFE 0x40-0xFE`) is one flat array of Unichar with a cell per
# two-byte code of those spans, rather than a MappingTable: the cell of
# (lead, trail) is at (lead - first lead) * trails + (trail - first trail),
# U+FFFD where the list has none. Decoding it is one read, and an encoder
# that searches it finds the codes in code order. GbkTable is one.


def parse_array_spans(value, what):
    spans = []
    for part in value.split():
        lo, _, hi = part.partition("-")
        lo, hi = int(lo, 16), int(hi or lo, 16)
        if not 0 <= lo <= hi <= 0xFF:
            raise ValueError("%s: array span %r" % (what, part))
        spans.append((lo, hi))
    if len(spans) != 2:
        raise ValueError("%s: array wants a lead span and a trail span" % what)
    return spans


def array_cells(lst, what):
    (lead_lo, lead_hi), (trail_lo, trail_hi) = parse_array_spans(lst.get("array"), what)
    width = trail_hi - trail_lo + 1
    cells = [NONE] * ((lead_hi - lead_lo + 1) * width)
    for code, nbytes, uni, direction in lst.cells:
        lead, trail = code >> 8, code & 0xFF
        if nbytes != 2 or not (lead_lo <= lead <= lead_hi and trail_lo <= trail <= trail_hi):
            raise ValueError("%s: 0x%X is not a code of the array" % (what, code))
        if direction == "encode-only" or uni == NONE:
            raise ValueError("%s: 0x%X: an array cell decodes to a character" % (what, code))
        at = (lead - lead_lo) * width + trail - trail_lo
        if cells[at] != NONE:
            raise ValueError("%s: 0x%X decodes twice" % (what, code))
        cells[at] = uni
    return (lead_lo, lead_hi, trail_lo, trail_hi), cells


def generate_cell_array(lst, rel_source, out):
    name = lst.name
    symbol = "k%sTable" % identifier(name)
    spans, cells = array_cells(lst, rel_source)
    lead_lo, lead_hi, trail_lo, trail_hi = spans
    mapped = sum(1 for v in cells if v != NONE)
    out.arrays.append((symbol, name, spans, len(cells), mapped))
    base = os.path.splitext(os.path.basename(rel_source))[0]
    path = "%s/%s.cpp" % (lst.get("directory", "single_byte"), base)
    out.files[path] = (
        GENERATED % rel_source + "#include \"tables/cell_arrays.h\"\n\nnamespace kelvo {\n\n"
        "// %s: leads 0x%02X-0x%02X by trails 0x%02X-0x%02X, %d cells, %d mapped.\n"
        "extern const Unichar %s[%sCells] = {\n%s\n};\n\n}  // namespace kelvo\n" % (
            name, lead_lo, lead_hi, trail_lo, trail_hi, len(cells), mapped, symbol, symbol,
            hex_rows(cells)))


def generate_array_header(out):
    lines = [GENERATED % "tables/source/*.txt",
             "// The flat cell arrays: one Unichar per two-byte code of a lead span by a",
             "// trail span, the cell of (lead, trail) at (lead - FirstLead) * Trails +",
             "// (trail - FirstTrail), U+FFFD where a code has no character.",
             "#pragma once", "", "#include <cstddef>", "#include <cstdint>", "",
             "#include \"host/qv_unichar.h\"", "", "namespace kelvo {", ""]
    for symbol, name, (lead_lo, lead_hi, trail_lo, trail_hi), count, mapped in out.arrays:
        lines += ["// %s: %d cells, %d mapped." % (name, count, mapped),
                  "inline constexpr uint8_t %sFirstLead = 0x%02X;" % (symbol, lead_lo),
                  "inline constexpr uint8_t %sLastLead = 0x%02X;" % (symbol, lead_hi),
                  "inline constexpr uint8_t %sFirstTrail = 0x%02X;" % (symbol, trail_lo),
                  "inline constexpr uint8_t %sLastTrail = 0x%02X;" % (symbol, trail_hi),
                  "inline constexpr size_t %sTrails = %d;" % (symbol, trail_hi - trail_lo + 1),
                  "inline constexpr size_t %sCells = %d;" % (symbol, count),
                  "extern const Unichar %s[%sCells];" % (symbol, symbol), ""]
    lines += ["}  // namespace kelvo", ""]
    out.files["cell_arrays.h"] = "\n".join(lines)


# ---------------------------------------------------------------------------
# Window maps of the single-byte encoding tables
#
# Each encoding table whose codes all fit in a byte gets the flat byte map of
# U+0000-U+07FF that the single-byte encode loop reads (OneByteWindowMap in
# engine/one_byte_encode.h), written next to the table. The page indexes of
# these tables sit together in one array, in the order of the maps, so that
# the encode helper finds a table's map from its page index by one
# subtraction: no search, and nothing built or kept at run time.

WINDOW = 0x800


def has_window_map(mapping):
    return bool(mapping) and all(v <= 0xFF for v in mapping.values())


def window_map(index, pages):
    """(bytes, suspect, ascii reach) as BuildOneByteWindowMap makes them."""
    def lookup(c):
        return pages[index[c >> 8]][c & 0xFF]

    ascii = [lookup(c) for c in range(0x80)]
    if any(ascii[c] != c for c in range(0x7F)):
        reach = 0
    else:
        reach = 0x80 if ascii[0x7F] == 0x7F else 0x7F
    users = [0] * 256
    for c in range(WINDOW):
        if lookup(c) != NONE:
            users[lookup(c) & 0xFF] += 1
    suspect = min(range(256), key=lambda b: (users[b], b))  # the first of the fewest
    return [lookup(c) & 0xFF if lookup(c) != NONE else suspect for c in range(WINDOW)], suspect, reach


def window_map_symbol(table_symbol):
    return table_symbol + "WindowMap"


def add_window_map(out, symbol, label, index):
    """Records the table's map and returns where its page index goes."""
    out.window_maps.append((symbol, label, index))
    return "kOneByteEncodingPageIndexes[%d]" % (len(out.window_maps) - 1)


def window_map_code(symbol, label, index, pages):
    data, suspect, reach = window_map(index, pages)
    rows = "\n".join("    " + ", ".join("0x%02X" % b for b in data[i:i + 16]) + ","
                     for i in range(0, len(data), 16))
    return ("\n// %s below U+0800: the byte of each code point, 0x%02X (the suspect byte)\n"
            "// where it has none; ASCII written as itself below 0x%02X.\n"
            "extern const OneByteWindowMap %s = {{\n%s\n}, 0x%02X, 0x%02X};\n" % (
                label, suspect, reach, window_map_symbol(symbol), rows, suspect, reach))


def generate_window_maps(out):
    source = "tables/source/*.txt"
    count = len(out.window_maps)
    header = [GENERATED % source,
              "// The window maps of the single-byte encoding tables (engine/one_byte_encode.h),",
              "// generated next to each table, and how the encode helper finds them.",
              "#pragma once", "", "#include <cstddef>", "#include <cstdint>", "",
              "#include \"engine/mapping_table.h\"", "#include \"engine/one_byte_encode.h\"", "",
              "namespace kelvo {", "",
              "inline constexpr size_t kOneByteEncodingTableCount = %d;" % count, "",
              "// The page indexes of those tables, entry k that of the table of map k.",
              "extern const uint16_t kOneByteEncodingPageIndexes[kOneByteEncodingTableCount][256];", ""]
    for symbol, label, _ in out.window_maps:
        header.append("extern const OneByteWindowMap %s;  // %s" % (window_map_symbol(symbol), label))
    header += ["",
               "// The generated map of `table`, null for a table made at run time or one",
               "// that is not a single-byte encoding table of the library.",
               "const OneByteWindowMap* FindOneByteWindowMap(const MappingTable* table);", "",
               "}  // namespace kelvo", ""]
    body = [GENERATED % source, "#include \"tables/one_byte_window_maps.h\"", "",
            "#include \"tables/mapping_tables.h\"", "", "namespace kelvo {", "",
            "extern const uint16_t kOneByteEncodingPageIndexes[kOneByteEncodingTableCount][256] = {"]
    for symbol, label, index in out.window_maps:
        body.append("    // %s" % label)
        body.append("    {")
        body.append(index_rows(index, indent="        "))
        body.append("    },")
    body += ["};", "", "namespace {", "",
             "// Entry k: the table whose page index is entry k above, and its map.",
             "const struct {",
             "  const MappingTable* table;",
             "  const OneByteWindowMap* map;",
             "} kWindowMaps[kOneByteEncodingTableCount] = {"]
    for symbol, _, _ in out.window_maps:
        body.append("    {&%s, &%s}," % (symbol, window_map_symbol(symbol)))
    body += ["};", "", "}  // namespace", "",
             "// A page index inside the array above is that of the table of the same",
             "// entry, unless a table made at run time borrowed it.",
             "const OneByteWindowMap* FindOneByteWindowMap(const MappingTable* table) {",
             "  const uintptr_t offset = reinterpret_cast<uintptr_t>(table->pageIndex) -",
             "                           reinterpret_cast<uintptr_t>(kOneByteEncodingPageIndexes);",
             "  if (offset >= sizeof(kOneByteEncodingPageIndexes)) return nullptr;",
             "  const auto& entry = kWindowMaps[offset / sizeof(kOneByteEncodingPageIndexes[0])];",
             "  return entry.table == table ? entry.map : nullptr;",
             "}", "",
             "}  // namespace kelvo", ""]
    out.files["one_byte_window_maps.h"] = "\n".join(header)
    out.files["one_byte_window_maps.cpp"] = "\n".join(body)


# ---------------------------------------------------------------------------
# Shift tables


CLASSES = ["ONE_BYTE", "TWO_BYTE", "MULTI_RANGE", "EUC_TWO_BYTE", "EUC_SS3_TWO_BYTE",
           "EUC_TW_PLANE_2", "TWO_BYTE_LE", "UCS4_BE", "UCS4_LE", "EUC_TW_PLANE_3",
           "EUC_TW_PLANE_4", "EUC_TW_PLANE_5", "EUC_TW_PLANE_6", "EUC_TW_PLANE_7", "ONE_BYTE_GL",
           "HANGUL_COMPOSED_8BIT", "HANGUL_COMPOSED_7BIT", "JOHAB_HANGUL", "JOHAB_SYMBOL",
           "GB18030_FOUR_BYTE", "TWO_BYTE_ALT"]
SUBCLASSES = ["RANGE_ONE_BYTE", "RANGE_TWO_BYTE", "RANGE_TWO_BYTE_GR", "RANGE_SS2_BYTE",
              "RANGE_UTF8_TWO", "RANGE_UTF8_THREE"]


def parse_shift_tables(text, path):
    """Lines: 'class NAME' (a plain table), or 'multi-range NAME' followed by
    'cell SUBCLASS LENGTH INLOW INHIGH OUTLOW OUTHIGH' lines."""
    tables = []
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.split("#")[0].split()
        if not line:
            continue
        if line[0] == "class" and len(line) == 2 and line[1] in CLASSES:
            tables.append((line[1], line[1], []))
        elif line[0] == "multi-range" and len(line) == 2:
            tables.append((line[1], "MULTI_RANGE", []))
        elif line[0] == "cell" and len(line) == 7 and line[1] in SUBCLASSES and tables \
                and tables[-1][1] == "MULTI_RANGE":
            sub, length, lo, hi, olo, ohi = line[1], *(int(x, 0) for x in line[2:])
            tables[-1][2].append((sub, length, lo, hi, olo, ohi))
        else:
            raise ValueError("%s:%d: cannot read %r" % (path, number, raw))
    return tables


def generate_shift_tables(out):
    rel = "tables/source/shift_tables.txt"
    with open(os.path.join(ROOT, rel), encoding="utf-8") as f:
        tables = parse_shift_tables(f.read(), rel)
    decl = [GENERATED % rel, "// The shift tables: one per plain class, shared by every charset of",
            "// that class, and the MULTI_RANGE tables with their cells.", "#pragma once", "",
            "#include \"engine/shift_table.h\"", "", "namespace kelvo {", ""]
    body = [GENERATED % rel, "#include \"tables/shift_tables.h\"", "", "namespace kelvo {", ""]
    for name, cls, cells in tables:
        symbol = "k%sShiftTable" % identifier(name)
        decl.append("extern const ShiftTable %s;" % symbol)
        rows = []
        for sub, length, lo, hi, olo, ohi in cells:
            rows.append("{%s, %d, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X}" % (
                sub, length, lo, hi, olo >> 8, olo & 0xFF, ohi >> 8, ohi & 0xFF))
        cell_text = ", ".join(rows) if rows else "{}"
        body.append("extern const ShiftTable %s = {%d, %s, {%s}};" % (
            symbol, len(cells), cls, cell_text))
    decl += ["", "// Every shift table by its name in tables/source/shift_tables.txt, so tests",
             "// can find the table of a list's code class.",
             "struct NamedShiftTable {", "  const char* name;", "  const ShiftTable* table;", "};",
             "inline constexpr int kAllShiftTableCount = %d;" % len(tables),
             "extern const NamedShiftTable kAllShiftTables[kAllShiftTableCount];",
             "", "}  // namespace kelvo", ""]
    body += ["", "extern const NamedShiftTable kAllShiftTables[kAllShiftTableCount] = {"]
    body += ["    {\"%s\", &k%sShiftTable}," % (name, identifier(name)) for name, _, _ in tables]
    body += ["};", "", "}  // namespace kelvo", ""]
    out.files["shift_tables.h"] = "\n".join(decl)
    out.files["shift_tables.cpp"] = "\n".join(body)


# ---------------------------------------------------------------------------


def generate_all():
    out = Output()
    sources = sorted(f for f in os.listdir(SOURCE_DIR) if f.endswith(".txt")
                     and f not in ("shift_tables.txt", "charsets.txt"))
    for name in sources:
        rel = "tables/source/" + name
        lst = mapping_list.read(os.path.join(ROOT, rel))
        if lst.get("array"):
            generate_cell_array(lst, rel, out)
        else:
            generate_list(lst, rel, out)
    generate_header(out, sources)
    generate_array_header(out)
    generate_shift_tables(out)
    generate_window_maps(out)
    return out.files


def main(argv):
    check = "--check" in argv
    files = generate_all()
    differs = []
    for rel, text in sorted(files.items()):
        path = os.path.join(TABLES, rel)
        if check:
            try:
                with open(path, encoding="utf-8") as f:
                    if f.read() != text:
                        differs.append(rel)
            except FileNotFoundError:
                differs.append(rel)
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
    # Generated files with no source any more.
    for dirpath, _, names in os.walk(TABLES):
        if os.path.relpath(dirpath, TABLES).startswith("source"):
            continue
        for n in names:
            rel = os.path.relpath(os.path.join(dirpath, n), TABLES)
            if rel not in files:
                with open(os.path.join(dirpath, n), encoding="utf-8", errors="replace") as f:
                    if f.read().startswith("// GENERATED FILE"):
                        differs.append(rel + " (stale)")
    if check:
        for rel in differs:
            print("differs: tables/%s" % rel)
        print("table check: %s (%d files)" % ("FAILED" if differs else "up to date", len(files)))
        return 1 if differs else 0
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
