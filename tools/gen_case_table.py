#!/usr/bin/env python3
"""Generates corvo/case_table.cpp, the case-conversion service's table.

The table holds the Unicode simple (one-to-one) lower-case and upper-case
mappings of UnicodeData.txt (fields 12 and 13) for code points of the Basic
Multilingual Plane whose mapping is in the BMP too: the service works on
UTF-16 units one at a time, so it never maps a surrogate.

  tools/gen_case_table.py                 # rewrite corvo/case_table.cpp
  tools/gen_case_table.py --check         # exit 1 if the file differs
  tools/gen_case_table.py --input FILE    # another UnicodeData.txt

The default input is the Debian package unicode-data's
/usr/share/unicode/UnicodeData.txt. The output depends only on the input.
"""
import argparse
import hashlib
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_INPUT = "/usr/share/unicode/UnicodeData.txt"
DEFAULT_OUTPUT = os.path.join(HERE, "..", "corvo", "case_table.cpp")


def read_mappings(data):
    lower, upper = {}, {}
    for line in data.decode("ascii").splitlines():
        if not line.strip():
            continue
        fields = line.split(";")
        if len(fields) != 15:
            raise SystemExit("malformed UnicodeData.txt line: " + line)
        code = int(fields[0], 16)
        for field, table in ((fields[12], upper), (fields[13], lower)):
            if not field:
                continue
            target = int(field, 16)
            if code <= 0xFFFF and target <= 0xFFFF:
                table[code] = target
    return lower, upper


def emit_pairs(name, table):
    lines = ["const CasePair %s[] = {" % name]
    for code in sorted(table):
        lines.append("    {0x%04X, 0x%04X}," % (code, table[code]))
    lines.append("};")
    lines.append("const size_t %sCount = %d;" % (name, len(table)))
    return lines


def generate(data):
    lower, upper = read_mappings(data)
    digest = hashlib.sha256(data).hexdigest()
    out = [
        "// THIS IS A GENERATED FILE. DO NOT EDIT.",
        "// Regenerate with tools/gen_case_table.py; CI runs it with --check.",
        "// Source: UnicodeData.txt, sha256 %s" % digest,
        "// Simple case mappings of BMP code points whose mapping is in the BMP,",
        "// sorted by code point.",
        "#include \"corvo/case_table.h\"",
        "",
        "namespace corvo {",
        "",
    ]
    out += emit_pairs("kLowerCasePairs", lower)
    out.append("")
    out += emit_pairs("kUpperCasePairs", upper)
    out += ["", "}  // namespace corvo", ""]
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--input", default=DEFAULT_INPUT)
    parser.add_argument("--output", default=DEFAULT_OUTPUT)
    parser.add_argument("--check", action="store_true", help="compare instead of writing")
    args = parser.parse_args()
    with open(args.input, "rb") as f:
        text = generate(f.read())
    if args.check:
        try:
            with open(args.output, encoding="ascii") as f:
                current = f.read()
        except FileNotFoundError:
            current = None
        if current != text:
            print("%s is out of date; run tools/gen_case_table.py" % args.output, file=sys.stderr)
            return 1
        return 0
    with open(args.output, "w", encoding="ascii", newline="\n") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
