#!/usr/bin/env python3
"""Regenerates the benchmark corpora from texts installed on a Debian 12
machine (see README). Output is deterministic for the same installed
packages. Run from this directory: python3 make_corpora.py"""

import gzip
import os
import random
import re
import subprocess
import unicodedata

LIMIT = 150 * 1024  # bytes of UTF-8 per corpus, cut at a line end


def cut(text):
    data = text.encode("utf-8")
    if len(data) <= LIMIT:
        return data
    end = data.rfind(b"\n", 0, LIMIT)
    return data[: end + 1]


def tidy(text):
    # Man-page layout is mostly indentation; keep the words, one space apart.
    lines = (re.sub(r"[ \t]+", " ", line).strip() for line in text.splitlines())
    return "\n".join(line for line in lines if line) + "\n"


def man_pages(packages, lang):
    files = []
    for pkg in packages:
        listing = subprocess.run(["dpkg", "-L", pkg], capture_output=True, text=True).stdout
        files += [f for f in listing.split("\n") if f"/man/{lang}/" in f and f.endswith(".gz")]
    out = []
    for f in sorted(set(files)):
        try:
            page = subprocess.run(
                ["man", "-E", "UTF-8", "-l", f],
                capture_output=True, timeout=20,
                env=dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="0"),
            ).stdout.decode("utf-8", "replace")
        except subprocess.TimeoutExpired:
            continue
        out.append(re.sub(r".\x08", "", page))
    return tidy("".join(out))


def licenses():
    names = ["GPL-3", "GPL-2", "LGPL-2.1", "Apache-2.0", "MPL-2.0", "Artistic"]
    return "".join(open(f"/usr/share/common-licenses/{n}", encoding="utf-8").read() for n in names)


def emoji_chat():
    # Chat-like lines: short English words with emoji between and after them,
    # skin-tone modifiers and ZWJ sequences included.
    rng = random.Random(20261222)
    emoji = [chr(c) for r in [(0x1F300, 0x1F5FF), (0x1F600, 0x1F64F), (0x1F680, 0x1F6FF), (0x1F90C, 0x1F9FF)]
             for c in range(r[0], r[1] + 1) if unicodedata.name(chr(c), "")]
    words = ("ok lol see you soon love this so good happy birthday thanks party "
             "tonight coffee? yes no maybe omg wow nice trip beach rain cat dog pizza").split()
    zwj = ["\U0001F468\u200D\U0001F469\u200D\U0001F467", "\U0001F3F3\uFE0F\u200D\U0001F308",
           "\U0001F469\u200D\U0001F4BB", "\u2764\uFE0F", "\U0001F44D\U0001F3FD", "\U0001F1EF\U0001F1F5"]
    lines = []
    size = 0
    while size < LIMIT + 1024:
        parts = []
        for _ in range(rng.randint(2, 9)):
            r = rng.random()
            if r < 0.45:
                parts.append(rng.choice(words))
            elif r < 0.9:
                parts.append("".join(rng.choice(emoji) for _ in range(rng.randint(1, 4))))
            else:
                parts.append(rng.choice(zwj))
        line = " ".join(parts)
        lines.append(line)
        size += len(line.encode("utf-8")) + 1
    return "\n".join(lines) + "\n"


def main():
    corpora = {
        "english.txt": licenses(),
        "russian.txt": man_pages(["man-db", "passwd", "psmisc"], "ru"),
        # Chinese first, then Japanese, so either half can be looked at alone.
        "cjk.txt": man_pages(["man-db", "passwd"], "zh_CN")[: 26000] + man_pages(["man-db", "passwd"], "ja"),
        "emoji.txt": emoji_chat(),
    }
    for name, text in corpora.items():
        with open(name, "wb") as f:
            f.write(cut(text))


if __name__ == "__main__":
    main()
