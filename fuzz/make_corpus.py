#!/usr/bin/env python3
"""Writes the fuzzer's seed corpus (fuzz/corpus/): one seed per converter
index 0-199, each a header (index, plan seed, flags; see
fuzz_converters.cpp) and a payload from the pool below, real text in the
charsets the library has (encoded with Python's codecs) and bytes that
start or switch states. Deterministic: running it again writes the same
files."""
import os
import random
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

TEXT = "Hello, world! Grüße, café — “quotes” €100. Привет, мир! Ελληνικά 日本語のテキスト 中文 한국어 😀"

def enc(text, codec):
    return text.encode(codec, errors="replace")

POOL = [
    enc(TEXT, "utf-8"),
    enc(TEXT, "utf-16-le"),
    enc(TEXT, "utf-16-be"),
    enc(TEXT, "utf-32-le"),
    enc(TEXT, "utf-7"),
    enc("こんにちは、世界 ｶﾀｶﾅ ABC", "iso2022_jp"),
    enc("こんにちは、世界 ｶﾀｶﾅ ABC", "shift_jis"),
    enc("こんにちは、世界 ｶﾀｶﾅ ABC", "euc_jp"),
    enc("中文文本，简体 ABC €", "gb18030"),
    enc("中文文本，简体 ABC", "hz"),
    # GB18030 four-byte BMP and supplementary codes, a code past U+10FFFF,
    # the extension's codes, leads with bad trails; GBK's user-defined area.
    enc("¥ḿ€ 𠀀😀 丂 ", "gb18030") + b"\xe3\x32\x9a\x36\xa2\xe3\xa8\xbf\x81\x20\xa0\x20\x81\x30\x20\x30\x84\x31\xa4\x39",
    enc("中文 丂狻 ABC", "gbk") + b"\xaa\xa1\xf8\xa1\xa1\x40\xa3\xa0\x80\xff",
    # HZ: every escape, "~" before a line end, 8-bit bytes in both modes.
    b"~{\x30\x21~}A~~~\n~x~{\x30\x21\x0a\x21~}\xb0\xa1~{\xb0\xa1",
    # ISO-2022-CN: GB 2312 and CNS planes 1, 2 and 3, broken designations.
    b"\x1b$)A\x0e\x30\x21\x0fA\x1b$)G\x0e\x44\x21\x0f\x1b$*H\x1bN\x21\x21\x21\x22\x0f\x1b$+I\x1bO\x21\x21\x0f"
    b"\x1b$)A\x41\x1b$*H\x41\x1b$+J\x1b\x41\x0e\x30",
    enc("中文文本，繁體 ABC", "big5"),
    enc("한국어 텍스트 ABC", "euc_kr"),
    enc("한국어 텍스트 ABC", "iso2022_kr"),
    # Unified-Hangul syllables (two-byte codes below 0xA1), the eight-byte
    # composition whole and cut, Johab syllables, jamo, symbols and a
    # fill-initial jamo.
    enc("똠방각하 펲시콜라 갂 한국어 ABC", "cp949") + b"\xa4\xd4\xa4\xa1\xa4\xbf\xa4\xa2\xa4\xd4\xa4\xa1",
    enc("한국어 텍스트 ㄱㅏ 「」 ABC", "johab") + b"\x84\x42\xd9\x7f\x88\x41",
    # ISO-2022-KR's states: designation, shifts, escapes broken at each
    # byte, line ends inside a shift and a character; then conjoining jamo.
    b"\x1b$)C\x0e\x30\x21\x0fA\x1b$)X\x1b$x\x1bZ\x0e\x30\n\x0e\x30\x21\r\n\x0e \t\x1b\x0f\x0e\x24\x54\x30",
    "\u1100\u1161\u11a8\u1100\u1102\u1165\u11c3\uac00\u11a8\u1159\u1184".encode("utf-16-le"),
    # Traditional Chinese: cp950 text with UAO's extra areas, the euro and an
    # undefined 0xA3 cell; Big5-HKSCS text with the overlapping leads and a
    # two-character cell of other converters; EUC-TW planes 1, 2 and 7, plane
    # 1's four-byte form, a plane byte past 7 and a plane-2 code cut short.
    enc("繁體中文 ABC 碁銹", "cp950") + b"\xa3\xe1\xa3\xc0\x81\x40\xa0\xa7\xfa\x40\xc6\xa1\xf9\xfe",
    enc("香港增補字符集 ABC", "big5hkscs") + b"\x88\x40\x88\x62\xc7\xa1\xc6\xa1\xf9\xd6",
    b"\xc4\xa1\xa4\xa1 ABC \x8e\xa2\xa1\xa1\x8e\xa7\xa1\xa1\x8e\xa1\xc4\xa1\x8e\xa8\xa1\xa1\x8e\xa2\xa1",
    enc("Привет, мир!", "koi8_r"),
    enc("Grüße, café €", "cp1252"),
    b"\\u00e9\\u4e00\\uD83D\\uDE00\\u\\\\x",
    b"&AOk-&-+AGE-+2D3eAA-",
    b"\x1b$B\x1b(B\x1b$)C\x0e\x0f~{~}~~\x8e\xa2\xa1\xa1\x8f\xa1\xa1\x81\x30\x81\x30",
    bytes(range(256)),
    b"\xc0\x80\xe0\x80\x80\xf0\x80\x80\x80\xf8\x88\x80\x80\x80\xed\xa0\xbd\xef\xbb\xbf",
    # Text for the Japanese encoders: NEC and IBM rows, JIS X 0201's yen and
    # overline, half-width katakana, JIS X 0212 kanji, the dash and tilde pairs.
    enc("Ⅰ①㈱ⅰ ¥‾\\~ ｱｲｳﾟ 丂丄伹 〜～—―‖∥ ¦￤¬￢ 髙﨑 あア漢字 \ue000", "utf-16-le"),
    # The Japanese decoders' edges: Shift_JIS user-defined and IBM rows, bad
    # trails, 0x80 and 0xFD-0xFF; EUC-JP kept trail bytes, 0x8E and 0x8F
    # sequences good and bad; ISO-2022-JP's every designation, the G2 single
    # shifts, sequences it replays, an 8-bit lead and a line end in a
    # two-byte run.
    b"\x88\x9f\xf0\x40\xf9\xfc\xfa\x55\x81\x20\x80\xfd\xa0\x85\x40\x88"
    b"\xb0\xa1\xa4\x0a\x8e\xb1\x8e\x41\x8f\xa2\xb7\x8f\x41\x42\x8f"
    b"\x1b$B0!\x1b(J\\~\x1b(I1\x1b$@0!\x1b$A0!\x1b$(C0!\x1b$(D\"7\x1b.A\x1bNA"
    b"\x1b.F\x1bNa\x1b(Z\x1b$(Z\x1b$B\xb0!0\n\x1b(B",
]

def main():
    out = os.path.join(HERE, "corpus")
    os.makedirs(out, exist_ok=True)
    for name in os.listdir(out):
        os.remove(os.path.join(out, name))
    rng = random.Random(20261222)
    for index in range(200):
        payload = POOL[index % len(POOL)]
        if index % 3 == 2:  # some seeds with a random window and random bytes mixed in
            start = rng.randrange(len(payload))
            payload = payload[start:start + 64] + bytes(rng.randrange(256) for _ in range(16))
        header = struct.pack("<HHB", index, rng.randrange(65536), rng.randrange(256))
        with open(os.path.join(out, "seed-%03d" % index), "wb") as f:
            f.write(header + payload[:512])

if __name__ == "__main__":
    main()
