#!/usr/bin/env python3
"""Writes iso2022_kr_python.txt: ISO-2022-KR byte strings and the text
Python's iso2022_kr codec decodes from them (errors="replace"), for the
differential test of the ISO-2022-KR decoder
(tests/unit/eastasian/iso2022_kr_python_test.cpp).

The mail cases are Korean mail text as Python's encoder writes it (the
designation once, SO/SI around every Korean run, SI before every line end),
with LF and with CRLF line ends. The edge cases are byte strings the test
holds the decoder to, on which the two decoders agree or differ as the test
lists. Deterministic: running it again writes the same file; --check
compares instead of writing."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "iso2022_kr_python.txt")

MAIL = """\
Subject: 다음 주 회의 일정 안내
From: 김민수 <minsu.kim@example.co.kr>
To: 개발팀 <dev@example.co.kr>

안녕하세요, 개발팀 여러분.

다음 주 정기 회의 일정을 아래와 같이 알려 드립니다.

  ○ 일시: 2004년 3월 15일(월) 오후 2시 ~ 4시
  ○ 장소: 본관 3층 제2회의실
  ○ 안건: 1) 분기별 실적 보고  2) 신규 프로젝트 "한글 변환기" 검토
          3) 기타 (서버 이전 계획 등)

※ 참석이 어려우신 분은 13일까지 회신해 주시기 바랍니다.
자료는 http://intranet.example.co.kr/meeting/0315 에 올려 두었습니다.

韓國語 處理에 관한 참고 문헌 목록도 함께 첨부합니다.
가격은 ￦15,000 (부가세 포함)이며, 문의는 내선 1234로 해 주세요.

감사합니다.
김민수 드림
--
(주)예제소프트 개발1팀 | 전화: 02-123-4567 | 팩스: 02-123-4568
"""

D = b"\x1b$)C"
EDGES = [
    ("designated", D + b"\x0e\x30\x21\x0f\x41"),
    ("line-feed-ends-shift", D + b"\x0e\x30\x21\n\x41"),
    ("line-feed-ends-shift-then-set-bytes", D + b"\x0e\x30\x21\n\x30\x21"),
    ("crlf-ends-shift", D + b"\x0e\x30\x21\r\n\x41"),
    ("esc-z", b"\x1bZ"),
    ("high-byte-in-ascii", b"\x80A"),
    ("high-byte-shifted-in", D + b"\x0e\x80\x0f"),
    ("lone-lead-at-si", D + b"\x0e\x30\x0f"),
    ("bad-trail", D + b"\x0e\x21\x7f\x0f"),
    ("second-designation", D + b"A" + D),
    ("jamo-filler-pair", D + b"\x0e\x24\x54\x0f"),
    ("unmapped-pair", D + b"\x0e\x49\x21\x0f"),
    ("no-designation", b"\x0e\x30\x21\x0fA"),
    ("line-feed-cuts-character", D + b"\x0e\x30\n"),
    ("space-and-tab-shifted-in", D + b"\x0e \t\x30\x21\x0f"),
    ("esc-shifted-in", D + b"\x0e\x1b"),
    ("second-so", D + b"\x0e\x0e\x30\x21\x0f"),
    ("esc-dollar-cut", b"\x1b$"),
    ("esc-dollar-a", b"\x1b$A"),
    ("esc-dollar-paren-cut", b"\x1b$)"),
]


def hex_bytes(b):
    return " ".join("%02X" % x for x in b)


def hex_units(text):
    units = text.encode("utf-16-be")
    return " ".join("%04X" % int.from_bytes(units[i:i + 2], "big") for i in range(0, len(units), 2))


def render():
    cases = [("mail-lf", MAIL.encode("iso2022_kr")),
             ("mail-crlf", MAIL.replace("\n", "\r\n").encode("iso2022_kr"))] + EDGES
    lines = [
        "# ISO-2022-KR byte strings and their text as Python's iso2022_kr codec",
        "# decodes them (errors=\"replace\"), UTF-16 units in hex.",
        "# Made by make_iso2022_kr_python.py with python3 (its CJK codecs); do not",
        "# edit: run the script again to remake it.",
    ]
    for name, data in cases:
        lines.append("case " + name)
        lines.append("bytes " + hex_bytes(data))
        lines.append("python " + hex_units(data.decode("iso2022_kr", errors="replace")))
    return "\n".join(lines) + "\n"


def main():
    text = render()
    if "--check" in sys.argv[1:]:
        with open(OUT, encoding="ascii") as f:
            if f.read() != text:
                sys.exit("iso2022_kr_python.txt differs from what the script makes")
        return
    with open(OUT, "w", encoding="ascii", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    main()
