#!/usr/bin/env python3
"""Writes x11johab_glyphs.txt: the glyph codes the "x-x11johab" encoder must
write for every precomposed Hangul syllable and for a set of jamo
sequences, computed here from the font arrangement's tables, read
independently of the encoder's own copy (converters/eastasian/
x11_johab_glyphs.h): the base tables from their runs and cells, the offset
tables from their rows as the arrangement lists them. The test
(tests/unit/eastasian/x11_johab_encoder_test.cpp) compares the encoder
with every line. Deterministic; --check compares instead of writing."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "x11johab_glyphs.txt")


def table(size, runs=(), cells=()):
    t = [0] * size
    for first, last, base, step in runs:
        for i in range(first, last + 1):
            t[i] = base + step * (i - first)
    for index, glyph in cells:
        t[index] = glyph
    return t


INITIAL_BASE = table(96, [(0x00, 0x12, 0x0001, 10)],
                     [(0x1E, 0x00C9), (0x20, 0x00DD), (0x21, 0x00FB), (0x27, 0x0119), (0x2B, 0x00BF),
                      (0x2D, 0x00D3), (0x2F, 0x00E7), (0x32, 0x00F1), (0x36, 0x0123), (0x40, 0x0105),
                      (0x4C, 0x010F), (0x59, 0x012D)])
VOWEL_BASE = table(68, [(0x01, 0x09, 0x0137, 3)],
                   [(0x0A, 0x0153), (0x0B, 0x0157), (0x0C, 0x015B), (0x0D, 0x015F), (0x0E, 0x0163),
                    (0x0F, 0x0166), (0x10, 0x0169), (0x11, 0x016C), (0x12, 0x016F), (0x13, 0x0172),
                    (0x14, 0x0176), (0x15, 0x017A), (0x24, 0x017D), (0x25, 0x0180), (0x28, 0x0183),
                    (0x31, 0x0186), (0x32, 0x0189), (0x34, 0x018C), (0x3E, 0x018F), (0x41, 0x0192)])
FINAL_BASE = table(84, [(0x01, 0x0B, 0x0195, 4), (0x0F, 0x1B, 0x01CD, 4)],
                   [(0x0C, 0x01CB), (0x0D, 0x01C5), (0x0E, 0x01C9), (0x32, 0x0201), (0x33, 0x0205),
                    (0x49, 0x020D), (0x52, 0x0209)])


def rows(text, size):
    values = [int(v) for v in text.replace(",", " ").split()]
    assert len(values) == size, (len(values), size)
    return values


INITIAL_NO_FINAL = rows("0 0 0 0 0 0 0 0, 0 1 3 3 3 1 2 4, 4 4 2 1 3 0 3 4, 3 3 3 4 4 3 4 3, "
                        "3 3 1 1 3 3 3 1, 3 4 4 4 4 2 3 3, 3 3 3 2 4 2 2 4, 0 0 3 4 3 0 1 3, 2 3 1 0 0 0 0 0", 72)
INITIAL_WITH_FINAL = rows("5 5 5 5 5 5 5 5, 5 6 8 8 8 6 7 9, 9 9 7 6 8 5 8 9, 8 8 8 9 9 8 9 8, "
                          "8 8 6 6 8 8 8 6, 8 9 9 9 9 7 8 8, 8 8 8 7 9 7 7 9, 5 5 8 9 8 5 6 8, 7 8 6 0 0 0 0 0", 72)
FINAL_BY_VOWEL = rows("0 0 2 0 2 1 2 1, 2 3 0 0 0 3 3 1, 1 1 3 3 0 1 3 3, 3 3 3 3 3 3 3 1, "
                      "0 0 3 3 3 1 0 3, 0 0 0 0 0 3 0 1, 1 1 1 3 1 3 3 3, 2 2 3 3 3 1 3 0, 3 2 3 0", 68)
SHAPE_CLASS_ONE = set(range(0x09, 0x0E)) | {0x13, 0x14, 0x16} | set(range(0x18, 0x1B)) | {0x1D} | set(range(0x1F, 0x24))


def vowel_by_final(final):
    if final == 0 or final >= 0x53:
        return 0
    return 2 if final == 0x04 else 1


def codes(initial, vowel, final):
    out = []
    if INITIAL_BASE[initial]:
        out.append(INITIAL_BASE[initial] + (INITIAL_WITH_FINAL if final else INITIAL_NO_FINAL)[vowel])
    if VOWEL_BASE[vowel]:
        if vowel in SHAPE_CLASS_ONE:
            offset = (2 if final else 0) + (0 if initial in (0x00, 0x0F) else 1)
        else:
            offset = vowel_by_final(final)
        out.append(VOWEL_BASE[vowel] + offset)
    if FINAL_BASE[final]:
        out.append(FINAL_BASE[final] + FINAL_BY_VOWEL[vowel])
    elif not VOWEL_BASE[vowel]:
        out.append(0)
    return out


def line(units, glyphs):
    return " ".join("%04X" % u for u in units) + " : " + " ".join("%04X" % g for g in glyphs)


def render():
    lines = [
        "# Glyph codes of \"x-x11johab\": input units : 16-bit codes written, in hex.",
        "# Made by make_x11johab_glyphs.py from the font arrangement's tables; do",
        "# not edit: run the script again to remake it.",
    ]
    for c in range(0xAC00, 0xD7A4):
        x = c - 0xAC00
        lines.append(line([c], codes(x // 588, x // 28 % 21 + 1, x % 28)))
    # Jamo: every initial with the vowel A, every vowel alone and after
    # KIYEOK, every final alone and after KIYEOK A.
    for c in range(0x1100, 0x1160):
        lines.append(line([c, 0x1161], codes(c - 0x1100, 1, 0)))
    for c in range(0x1160, 0x11A3):
        lines.append(line([c], codes(0x5F, c - 0x1160, 0)))
        lines.append(line([0x1100, c], codes(0x00, c - 0x1160, 0)))
    for c in range(0x11A8, 0x11FA):
        lines.append(line([c], codes(0x5F, 0, c - 0x11A7)))
        lines.append(line([0x1100, 0x1161, c], codes(0x00, 1, c - 0x11A7)))
    return "\n".join(lines) + "\n"


def main():
    text = render()
    if "--check" in sys.argv[1:]:
        with open(OUT, encoding="ascii") as f:
            if f.read() != text:
                sys.exit("x11johab_glyphs.txt differs from what the script makes")
        return
    with open(OUT, "w", encoding="ascii", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    main()
