#!/usr/bin/env python3
"""Re-creates kelvo's mapping lists (tables/source/*.txt) from the published
mappings installed on this machine.

  tools/import_tables.py            write every list
  tools/import_tables.py NAME...    write only these (file names without .txt)
  tools/import_tables.py --check    re-create in memory, fail if a list differs

Run by hand; needs the packages listed in tools/table_sources.py (Debian 12:
locales, icu-devtools, python3, perl, openjdk-17-jre-headless, recode,
xfonts-encodings). Every list starts with a header naming its origin, the
independent converter its differential test compares with, and every cell
that was changed from the origin or written by hand, with the reason; the
recipes below are where those reasons live.
"""

import os
import sys
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import mapping_list  # noqa: E402
import table_sources as src  # noqa: E402
import korean_recipes  # noqa: E402
import multi_byte_recipes_gb  # noqa: E402
import multi_byte_recipes_japanese  # noqa: E402
import multi_byte_recipes_traditional  # noqa: E402
import single_byte_recipes  # noqa: E402

# Every recipe, one module per family of lists.
RECIPES = (single_byte_recipes.RECIPES + korean_recipes.RECIPES + multi_byte_recipes_gb.RECIPES
           + multi_byte_recipes_japanese.RECIPES)
RECIPES += multi_byte_recipes_traditional.LISTS

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE_DIR = os.path.join(ROOT, "tables", "source")


class Cells:
    """The working set of one list: code -> [unicode, direction], plus the
    encode-only cells kept apart so a code can both decode and take extras."""

    def __init__(self, base, nbytes):
        self.main = {c: [u, "both"] for c, u in base.items()}
        self.extra = []  # (code, unicode) encode-only
        self.nbytes = nbytes
        self.header = []

    def log(self, key, text):
        self.header.append((key, text))


def code_bytes(code, nbytes):
    """Bytes of a code: fixed per list, or as many as the value needs ("mixed")."""
    if nbytes == "mixed":
        return 1 if code < 0x100 else 2 if code < 0x10000 else 3 if code < 0x1000000 else 4
    return nbytes


def fmt_code(code, nbytes=1):
    return "0x%0*X" % (2 * code_bytes(code, nbytes), code)


def fmt_range(lo, hi, nbytes=1):
    return fmt_code(lo, nbytes) if lo == hi else fmt_code(lo, nbytes) + "-" + fmt_code(hi, nbytes)


def apply_ops(cells, ops):
    for op in ops:
        kind = op[0]
        if kind == "undefine":  # ("undefine", lo, hi, why)
            _, lo, hi, why = op
            had = [c for c in range(lo, hi + 1) if c in cells.main]
            if not had:
                raise ValueError("undefine %s: nothing there" % fmt_range(lo, hi))
            for c in had:
                del cells.main[c]
            cells.log("adjusted", "%s undefined (%s)" % (fmt_range(lo, hi, cells.nbytes), why))
        elif kind in ("set", "author", "set-decode", "author-decode"):
            # ("set", code, unicode, why): both directions unless -decode
            _, code, uni, why = op
            old = cells.main.get(code)
            if old and old[0] == uni and kind in ("set", "author"):
                raise ValueError("set %s: already U+%04X" % (fmt_code(code), uni))
            direction = "decode-only" if kind.endswith("-decode") else "both"
            cells.main[code] = [uni, direction]
            was = "was U+%04X" % old[0] if old else "undefined in the origin"
            key = "authored" if kind.startswith("author") else "adjusted"
            arrow = "->" if direction == "decode-only" else "<->"
            cells.log(key, "%s %s U+%04X%s (%s; %s)" % (
                fmt_code(code, cells.nbytes), arrow, uni,
                " decode-only" if direction == "decode-only" else "", was, why))
        elif kind == "decode-only":  # ("decode-only", [codes], why)
            _, codes, why = op
            for c in codes:
                if c not in cells.main:
                    raise ValueError("decode-only %s: undefined" % fmt_code(c))
                cells.main[c][1] = "decode-only"
            cells.log("adjusted", "%s decode-only (%s)" % (_code_list(codes, cells.nbytes), why))
        elif kind == "encode-extra":  # ("encode-extra", [(unicode, code)], why)
            _, pairs, why = op
            for uni, code in pairs:
                cells.extra.append((code, uni))
            cells.log("adjusted", "%s encode-only (%s)" % (
                ", ".join("U+%04X -> %s" % (u, fmt_code(c, cells.nbytes)) for u, c in pairs), why))
        else:
            raise ValueError("unknown operation %r" % (kind,))


def _code_list(codes, nbytes):
    codes = sorted(codes)
    parts = []
    i = 0
    while i < len(codes):
        j = i
        while j + 1 < len(codes) and codes[j + 1] == codes[j] + 1:
            j += 1
        parts.append(fmt_range(codes[i], codes[j], nbytes))
        i = j + 1
    return ", ".join(parts)


def peer_table(peer):
    kind, _, name = peer.partition(" ")
    if kind == "iconv":
        return src.iconv(name)
    if kind == "icu":
        return src.icu(name)
    return None


def decoded_text(table, b):
    """What a kelvo single-byte decoder writes for byte b given {byte: unicode}."""
    if b in table:
        return table[b]
    return b if b < 0x20 else 0xFFFD


def char_name(u):
    try:
        return unicodedata.name(chr(u))
    except ValueError:
        return None


def build_list(recipe):
    base = recipe["source"]()
    nbytes = recipe.get("bytes", 1)
    if nbytes == 1:
        base = {c: u for c, u in base.items() if c < 0x100}
    cells = Cells(base, nbytes)
    apply_ops(cells, recipe.get("ops", ()))

    header = [("charset" if "charset" in recipe else "table", recipe.get("charset") or recipe["table"])]
    for key in ("tables", "directory", "code"):
        if key in recipe:
            header.append((key, recipe[key]))
    if "indexed" in recipe:
        header.append(("indexed", recipe["indexed"]))
    for key in ("decoder", "encoder"):
        if key in recipe:
            header.append((key, recipe[key]))
    for binding in recipe.get("binds", ()):
        header.append(("binds", binding))
    for line in recipe["origin"]:
        header.append(("origin", line))
    header.append(("peer", recipe["peer"]))
    header += cells.header
    for note in recipe.get("notes", ()):
        header.append(("note", note))

    # The bytes where the peer decodes otherwise than this list, beyond the
    # adjusted cells: each must have a reason in the recipe.
    # Multi-byte lists are compared with their peers by the C++ tests.
    peer = peer_table(recipe["peer"]) if nbytes == 1 else None
    if peer is not None:
        final = {c: u for c, (u, d) in cells.main.items() if d != "encode-only"}
        touched = _touched(cells.header)
        reasons = recipe.get("peer_deviations", {})
        missing = []
        for b in range(256):
            mine, theirs = decoded_text(final, b), decoded_text(peer, b)
            if mine == theirs or b in touched:
                continue
            why = reasons.get(b)
            if why is None:
                missing.append("0x%02X peer U+%04X list U+%04X" % (b, theirs, mine))
                continue
            header.append(("peer-deviation", "0x%02X U+%04X (%s)" % (b, theirs, why)))

        if missing:
            raise ValueError("%s: peer %s differs without a reason: %s" % (
                header[0][1], recipe["peer"], "; ".join(missing)))

    lines = ["# kelvo mapping list; regenerate with tools/import_tables.py, "
             "format in tables/source/README.md"]
    lines += ["# %s: %s" % kv for kv in header]
    lines.append("#")
    rows = [(c, u, d) for c, (u, d) in cells.main.items()] + [(c, u, "encode-only")
                                                             for c, u in cells.extra]
    order = {"both": 0, "decode-only": 1, "encode-only": 2}
    for c, u, d in sorted(rows, key=lambda r: (r[0], order[r[2]], r[1])):
        lines.append(mapping_list.format_cell(c, code_bytes(c, nbytes), u, d, char_name(u)))
    text = "\n".join(lines) + "\n"
    if "expect_cells" in recipe and len(rows) != recipe["expect_cells"]:
        raise ValueError("%s: %d cells, expected %d" % (recipe["file"], len(rows), recipe["expect_cells"]))
    # Refuse lists the generator would refuse.
    parsed = mapping_list.parse(text, recipe["file"])
    if "decoding" in parsed.tables():
        parsed.decoding()
    if "encoding" in parsed.tables():
        parsed.encoding()
    return text


def _touched(header):
    """Codes named at the start of adjusted/authored entries (0xNN or 0xNN-0xMM)."""
    out = set()
    for key, text in header:
        if key not in ("adjusted", "authored"):
            continue
        for part in text.split(" (")[0].replace(",", " ").split():
            if not part.startswith("0x"):
                continue
            lo, _, hi = part.partition("-")
            lo = int(lo, 16)
            hi = int(hi, 16) if hi else lo
            out.update(range(lo, hi + 1))
    return out


def main(argv):
    check = "--check" in argv
    names = [a for a in argv if not a.startswith("--")]
    failed = False
    for recipe in RECIPES:
        if names and recipe["file"] not in names:
            continue
        text = recipe["build"]() if "build" in recipe else build_list(recipe)
        path = os.path.join(SOURCE_DIR, recipe["file"] + ".txt")
        if check:
            try:
                with open(path, encoding="utf-8") as f:
                    same = f.read() == text
            except FileNotFoundError:
                same = False
            if not same:
                print("differs: %s" % os.path.relpath(path, ROOT))
                failed = True
        else:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
    if check:
        print("import check: %s" % ("FAILED" if failed else "all lists reproduced"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
