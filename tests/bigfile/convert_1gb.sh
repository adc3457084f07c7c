#!/bin/sh
# By-hand check that kelvo-conv streams: a generated 1 GiB UTF-8 text is
# converted with flat memory and gives the same bytes as iconv, and as
# kelvo-conv itself on odd block sizes. Not part of ctest (it writes about
# 4 GiB of scratch files and takes a minute or more).
#
#   tests/bigfile/convert_1gb.sh BUILD_DIR [SCRATCH_DIR]
#
# Prints the peak resident set size of every run (from /usr/bin/time -v)
# and exits 1 when any output differs.
set -eu

build=${1:?usage: convert_1gb.sh BUILD_DIR [SCRATCH_DIR]}
scratch=${2:-$(mktemp -d)}
conv="$build/kelvo-conv"
mkdir -p "$scratch"
input="$scratch/input.utf8"

# A 64 KiB piece of mixed text (every UTF-8 length, pairs), repeated to
# 1 GiB, so that blocks of every size cut characters. No byte-order marks:
# kelvo's UTF-8 decoder drops them wherever they stand, iconv keeps them.
python3 - "$input" <<'EOF'
import sys
line = ("Stre\u00e4ming \u20ac \U0001F600 \u0416\u0438\u0432\u0451\u0442 "
        "\u4e2d\u6587 caf\u00e9 ASCII text 0123456789\n")
piece = (line * 4096).encode("utf-8")[: 64 * 1024]
# Cut at a character boundary so the repeats stay well formed.
while piece and (piece[-1] & 0xC0) == 0x80:
    piece = piece[:-1]
while piece and piece[-1] >= 0xC0:
    piece = piece[:-1]
with open(sys.argv[1], "wb") as f:
    total = 0
    while total < (1 << 30):
        f.write(piece)
        total += len(piece)
EOF
ls -l "$input"

peak() {  # label, output file, command...
  label=$1
  out=$2
  shift 2
  /usr/bin/time -v "$@" >"$out" 2>"$scratch/time.txt"
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$scratch/time.txt")
  secs=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$scratch/time.txt")
  echo "$label: peak RSS ${rss} KB, ${secs}"
}

status=0
same() {  # label, file a, file b
  a=$(sha256sum <"$2" | cut -d' ' -f1)
  b=$(sha256sum <"$3" | cut -d' ' -f1)
  if [ "$a" = "$b" ]; then echo "$1: same ($a)"; else echo "$1: DIFFERENT ($a vs $b)"; status=1; fi
}

peak "iconv UTF-8 to UTF-16LE" "$scratch/iconv.utf16" iconv -f UTF-8 -t UTF-16LE "$input"
peak "kelvo-conv UTF-8 to UTF-16LE" "$scratch/kelvo.utf16" "$conv" -f UTF-8 -t UTF-16LE "$input"
same "UTF-16LE against iconv" "$scratch/kelvo.utf16" "$scratch/iconv.utf16"
rm -f "$scratch/iconv.utf16"

peak "kelvo-conv UTF-16LE to UTF-8, odd blocks" "$scratch/back.utf8" \
  "$conv" --in-block 4093 --out-block 1021 -f UTF-16LE -t UTF-8 "$scratch/kelvo.utf16"
same "round trip against the input" "$scratch/back.utf8" "$input"

rm -rf "$scratch"
exit $status
