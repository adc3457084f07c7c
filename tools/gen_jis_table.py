"""The JIS decoding table shared by the Shift_JIS, EUC-JP and ISO-2022-JP
decoders (tables/eastasian/jis_mapping_table.{h,cpp}), arranged from the
decoding side of the Japanese mapping lists; tools/gen_tables.py writes (and
with --check verifies) its two files with the other tables. Python standard
library only.

The table is one flat array of 94-entry JIS rows, found through lead-byte
tables: a Shift_JIS lead covers two adjacent rows (188 columns), an EUC lead
one row. Layout, in this order:
  0      188 entries of U+FFFD: the base of every unassigned lead
  188    JIS X 0208 rows 1-8, 13-84, 89-92 (rows 14 and 15 are U+FFFD), default reading
  8084   the IBM rows of Shift_JIS, leads 0xFA, 0xFB, 0xFC (188 each)
  8648   variant rows: rows 1-2 under "cp932", rows 1-2 under "ibm943",
         rows 91-92 under "ibm943", the lead-0xFA block under "ibm943"
  9400   JIS X 0212 rows 2, 6, 7, 9, 10, 11, 16-77
  15792  end
Lead-table entries: below 0xE000 a row base; 0xE000-0xFF00 the user-defined
area's first code point of the lead (Shift_JIS 0xF0-0xF9); 0xFF01 and above
a single-byte character (the half-width katakana), 0xFFFD no lead.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import mapping_list  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE = os.path.join(ROOT, "tables", "source")
OUT_H = "eastasian/jis_mapping_table.h"  # under tables/
OUT_CPP = "eastasian/jis_mapping_table.cpp"
LISTS = ["shift_jis", "shift_jis_cp932", "shift_jis_ibm943", "jis_x_0208", "jis_x_0208_extension",
         "jis_x_0212"]

ROWS_0208 = list(range(1, 9)) + list(range(13, 85)) + list(range(89, 93))
ROWS_0212 = [2, 6, 7, 9, 10, 11] + list(range(16, 78))
NOT_A_LEAD = 0xFFFD


def decoding(name):
    lst = mapping_list.read(os.path.join(SOURCE, name + ".txt"))
    return {code: uni for code, _, uni, d in lst.cells if d != "encode-only"}


def sjis_column(trail):
    if 0x40 <= trail <= 0x7E:
        return trail - 0x40
    if 0x80 <= trail <= 0xFC:
        return trail - 0x41
    return None


def sjis_cell(lead, column):
    """The 7-bit JIS cell of a Shift_JIS lead (0x81-0x9F, 0xE0-0xEF) and column 0-187."""
    row = 2 * (lead - (0x81 if lead <= 0x9F else 0xC1)) + 1 + column // 94
    return row, column % 94 + 1


def build():
    sjis = decoding("shift_jis")
    variants = {"cp932": decoding("shift_jis_cp932"), "ibm943": decoding("shift_jis_ibm943")}
    jis = {}  # (row, col) -> unicode, default reading
    for name in ("jis_x_0208", "jis_x_0208_extension"):
        for code, uni in decoding(name).items():
            jis[((code >> 8) & 0x7F) - 0x20, (code & 0x7F) - 0x20] = uni
    jis0212 = {(((c >> 8) & 0x7F) - 0x20, (c & 0x7F) - 0x20): u for c, u in decoding("jis_x_0212").items()}

    # The Shift_JIS list and the JIS lists say the same of every JIS cell.
    for code, uni in sjis.items():
        lead = code >> 8
        if 0x81 <= lead <= 0x9F or 0xE0 <= lead <= 0xEF:
            col = sjis_column(code & 0xFF)
            if jis.get(sjis_cell(lead, col)) != uni:
                raise SystemExit("shift_jis 0x%04X and the JIS lists disagree" % code)

    table = [0xFFFD] * 188
    row_base = {}
    for row in ROWS_0208:
        row_base[row] = len(table)
        table += [jis.get((row, c), 0xFFFD) for c in range(1, 95)]

    def sjis_block(lead, reading):
        out = [0xFFFD] * 188
        for trail in range(0x40, 0xFD):
            col = sjis_column(trail)
            if col is not None:
                out[col] = reading.get(lead << 8 | trail, sjis.get(lead << 8 | trail, 0xFFFD))
        return out

    ibm_base = {}
    for lead in (0xFA, 0xFB, 0xFC):
        ibm_base[lead] = len(table)
        table += sjis_block(lead, {})

    def variant_rows(lead, reading):
        base = len(table)
        block = sjis_block(lead, reading) if lead >= 0xF0 else [
            reading.get(code, jis.get(sjis_cell(lead, col), 0xFFFD))
            for col, code in sjis_codes(lead)]
        table.extend(block)
        return base

    cp932_rows_1_2 = variant_rows(0x81, variants["cp932"])
    ibm943_rows_1_2 = variant_rows(0x81, variants["ibm943"])
    ibm943_rows_91_92 = variant_rows(0xEE, variants["ibm943"])
    ibm943_fa = variant_rows(0xFA, variants["ibm943"])
    # Every variant cell lands in a variant row.
    covered = {0x81, 0xEE, 0xFA}
    for reading in variants.values():
        for code in reading:
            if code >> 8 not in covered:
                raise SystemExit("variant cell 0x%04X is outside the variant rows" % code)

    base_0212 = {}
    for row in ROWS_0212:
        base_0212[row] = len(table)
        table += [jis0212.get((row, c), 0xFFFD) for c in range(1, 95)]
    for (row, _c) in jis0212:
        if row not in base_0212:
            raise SystemExit("JIS X 0212 row %d is not in the table" % row)
    assert len(table) == 15792, len(table)

    def sjis_leads(rows_1_2, rows_91_92, fa):
        out = []
        for lead in range(0x80, 0x100):
            if lead in (0x80, 0xA0) or lead >= 0xFD:
                out.append(NOT_A_LEAD)
            elif 0xA1 <= lead <= 0xDF:
                out.append(0xFF61 + lead - 0xA1)
            elif 0xF0 <= lead <= 0xF9:
                out.append(0xE000 + 188 * (lead - 0xF0))
            elif lead >= 0xFA:
                out.append(fa if lead == 0xFA else ibm_base[lead])
            elif lead == 0x81:
                out.append(rows_1_2)
            elif lead == 0xEE:
                out.append(rows_91_92)
            else:
                out.append(row_base.get(sjis_cell(lead, 0)[0], 0))
        return out

    def euc_leads(row_1, row_2, row_92):
        out = []
        for lead in range(0x80, 0x100):
            row = lead - 0xA0
            if lead <= 0xA0 or lead == 0xFF:
                out.append(NOT_A_LEAD)
            elif row == 1:
                out.append(row_1)
            elif row == 2:
                out.append(row_2)
            elif row == 92:
                out.append(row_92)
            elif row in (14, 15):
                out.append(0)
            else:
                out.append(row_base.get(row, 0))
        return out

    sets = {
        "Default": (sjis_leads(row_base[1], row_base[91], ibm_base[0xFA]),
                    euc_leads(row_base[1], row_base[2], row_base[92])),
        "Cp932": (sjis_leads(cp932_rows_1_2, row_base[91], ibm_base[0xFA]),
                  euc_leads(cp932_rows_1_2, cp932_rows_1_2 + 94, row_base[92])),
        "Ibm943": (sjis_leads(ibm943_rows_1_2, ibm943_rows_91_92, ibm943_fa),
                   euc_leads(ibm943_rows_1_2, ibm943_rows_1_2 + 94, ibm943_rows_91_92 + 94)),
    }
    leads_0212 = []
    for b in range(0x80, 0x100):
        if b <= 0xA0 or b == 0xFF:
            leads_0212.append(NOT_A_LEAD)
        else:
            leads_0212.append(base_0212.get(b - 0xA0, 0))
    sjis_columns = [0xFF] * 256
    for t in range(256):
        c = sjis_column(t)
        if c is not None:
            sjis_columns[t] = c
    euc_columns = [t - 0xA1 if 0xA1 <= t <= 0xFE else 0xFF for t in range(256)]
    return table, sets, leads_0212, sjis_columns, euc_columns


def sjis_codes(lead):
    for trail in range(0x40, 0xFD):
        col = sjis_column(trail)
        if col is not None:
            yield col, lead << 8 | trail


def words(values, fmt, per_line):
    lines = []
    for i in range(0, len(values), per_line):
        lines.append("    " + " ".join(fmt % v + "," for v in values[i:i + per_line]))
    return "\n".join(lines)


def render():
    table, sets, leads_0212, sjis_columns, euc_columns = build()
    note = "// GENERATED FILE, DO NOT EDIT; regenerate with tools/gen_tables.py from tables/source/%s.\n"
    sources = "shift_jis*.txt, jis_x_0208*.txt, jis_x_0212.txt"
    h = [note % sources,
         "// The JIS decoding table the Shift_JIS, EUC-JP and ISO-2022-JP decoders share:",
         "// 94-entry JIS rows in one flat array, reached through lead-byte tables (128",
         "// entries, indexed by lead & 0x7F for leads 0x80-0xFF) and column tables (256",
         "// entries, 0xFF for a byte that is no trail byte). A lead entry below 0xE000 is",
         "// the base of the lead's row (Shift_JIS: two rows, 188 columns); 0xE000-0xFF00",
         "// the first code point of a user-defined lead; 0xFF01 and above a single-byte",
         "// character; 0xFFFD no lead. Unassigned cells hold U+FFFD. One table set per",
         "// reading of intl.jis0208.map; the readings differ only in the rows of",
         "// Shift_JIS leads 0x81, 0xEE, 0xFA and EUC leads 0xA1, 0xA2, 0xFC.",
         "#pragma once", "", "#include <cstdint>", "", '#include "host/qv_unichar.h"', "",
         "namespace kelvo {", "",
         "inline constexpr int kJisMappingTableSize = %d;" % len(table),
         "extern const Unichar kJisMappingTable[kJisMappingTableSize];", "",
         "struct JisTableSet {",
         "  const uint16_t* shiftJisLeads;  // 128 entries",
         "  const uint16_t* eucLeads;       // 128 entries",
         "};", "",
         "extern const JisTableSet kJisDefaultTableSet;",
         "extern const JisTableSet kJisCp932TableSet;",
         "extern const JisTableSet kJisIbm943TableSet;", "",
         "// JIS X 0212 after 0x8F: lead & 0x7F -> row base (one table for every reading).",
         "extern const uint16_t kJisX0212Leads[128];",
         "extern const uint8_t kShiftJisColumns[256];",
         "extern const uint8_t kEucColumns[256];", "",
         "}  // namespace kelvo", ""]
    c = [note % sources, '#include "tables/eastasian/jis_mapping_table.h"', "", "namespace kelvo {",
         "namespace {", ""]
    for name, (sj, eu) in sets.items():
        c += ["constexpr uint16_t k%sShiftJisLeads[128] = {" % name, words(sj, "0x%04X", 12), "};",
              "constexpr uint16_t k%sEucLeads[128] = {" % name, words(eu, "0x%04X", 12), "};", ""]
    c += ["}  // namespace", "",
          "const Unichar kJisMappingTable[kJisMappingTableSize] = {", words(table, "0x%04X", 12), "};", ""]
    for name in sets:
        c.append("const JisTableSet kJis%sTableSet = {k%sShiftJisLeads, k%sEucLeads};" % (name, name, name))
    c += ["", "const uint16_t kJisX0212Leads[128] = {", words(leads_0212, "0x%04X", 12), "};",
          "const uint8_t kShiftJisColumns[256] = {", words(sjis_columns, "0x%02X", 16), "};",
          "const uint8_t kEucColumns[256] = {", words(euc_columns, "0x%02X", 16), "};", "",
          "}  // namespace kelvo", ""]
    return {OUT_H: "\n".join(h), OUT_CPP: "\n".join(c)}
