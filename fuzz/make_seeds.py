#!/usr/bin/env python3
"""Writes the seed corpora of the service fuzzers (fuzz/seeds/TARGET/): a few
small inputs each, in the layout its source file describes. Deterministic:
running it again writes the same files. (The converter fuzzer's seeds are
make_corpus.py's, in fuzz/corpus/.)"""
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
TEXT = "Grüße, café — “quotes” €100. Привет! Ελληνικά 日本語 한국어 😀"

def utf16(text):
    return text.encode("utf-16-le")

def name_pick(index):
    # Input.Name: a byte below 0xFF and a second byte pick a listed charset.
    return struct.pack("<BB", index & 0xFF if index & 0xFF != 0xFF else 0, index >> 8)

def own_name(name):
    return b"\xff" + name.encode() + b"\x00"

SEEDS = {
    "properties": [
        b"# comment\n! other\nkey=value\nkey2 : value two\nkey3 value3\n",
        b"\xef\xbb\xbfa\\\n   continued=\\u00e9\\t\\n\\r\\f\\\\x\r\nb=\\u12\rc=\xff\xfe\n",
        "intl.charset.detector=ja\ncharset.x-mac-roman=Western (MacRoman)\nutf-8=UTF-8\n".encode(),
        b"==\n::\n  \\ key\\=x = \\:v\\\n",
    ],
    "escape": [
        b"\x02" + b"a b/c?d#e%f+g~h\x80\xff\x00\x01",
        b"\x05" + b"%41%4a%2F%2f%3f%25%20%e9%c3%a9%zz%4%",
        b"\x3c" + b"%00%7F%1F%80%FFabc",
        b"\x01" + "name=Grüße & co".encode(),
    ],
    "charset_lookup": [
        b"\x01\x00\x00",
        b"\x03\x05\x00",
        b"\x00latin1\x00",
        b"\x00x-sjis\x00.LangGroup",
        b"\x00UTF8\x00notForBrowser",
        b"\x00" + "ｕｔｆ-８".encode() + b"\x00",
        b"\x00 ISO-8859-1 \x00isXSSVulnerable",
    ],
    "text_to_sub_uri": [
        name_pick(3) + utf16(TEXT),
        own_name("Shift_JIS") + utf16("日本語 %E3%81%82 /?#"),
        own_name("UTF-7") + b"%2BAGE-%E9%C3%A9abc",
        own_name("HZ-GB-2312") + b"~{<:~}%7E%7B",
        own_name("nonexistent") + utf16("a b"),
    ],
    "scriptable": [
        own_name("ISO-2022-JP") + b"\x00\x10" + utf16("日本語abc") + b"\x01\x00",
        own_name("UTF-7") + b"\x00\x10" + utf16("é+€😀") + b"\x01\x00\x02\x08+AOkgrA-",
        own_name("x-iso-8859-6-8-x") + b"\x00\x0c" + utf16("caf\u00e9 \u0628") + b"\x01\x00",
        own_name("EUC-KR") + b"\x02\x06" + "한국어".encode("euc_kr") + b"\x00\x0a" + utf16("한국어 A") + b"\x01\x00",
        name_pick(40) + b"\x03\x00\xffUTF-8\x00\x00\x08" + utf16("\U0001F600é") + b"\x01\x00",
    ],
    "input_stream": [],
    "api": [],
    "iconv": [],
}

# The iconv trio: header (source, target and suffix, input piece, output
# room) and text in the source charset; the indices are fuzz_iconv.cpp's.
ICONV_PAYLOADS = [
    (0, TEXT.encode("utf-8")),
    (12, "日本語 abc テキスト".encode("iso2022_jp")),
    (10, "日本語 テキスト abc".encode("shift_jis") + b"\x82"),
    (17, "한국어 ABC".encode("euc_kr")),
    (0, b"ab\xc3\x28\xed\xa0\x80\xf4\x90"),
    (14, "中文 gb18030 €".encode("gb18030")),
    (5, TEXT.encode("utf-7")),
]

# The C++ API: header (label, decode policy and piece, decode room, encode
# policy and piece, encode room) and text, some with a byte-order mark.
API_PAYLOADS = [
    TEXT.encode("utf-8"),
    b"\xfe\xff" + TEXT.encode("utf-16-be"),
    b"\xff\xfe" + TEXT.encode("utf-16-le"),
    b"\xff\xfe\x00\x00" + TEXT.encode("utf-32-le"),
    "日本語 テキスト abc".encode("shift_jis") + b"\x82",
    "日本語 abc".encode("iso2022_jp"),
    "한국어 ABC".encode("cp949"),
    b"ab\xc3\x28\xed\xa0\x80\xf4\x90\x80\x80",
]

# The input stream: header (decoder index, replace and block, source read,
# Read count) and real or broken text in several decoders.
STREAM_PAYLOADS = [
    TEXT.encode("utf-8"),
    b"ab\xf0\x9f\x98\x80\xc3\x41\xe2\x82",
    b"\xfe\xff\x41\x00\x42\x00",
    b"\xff\xfe\x41\x00\x00\xd8\x00\xdc",
    TEXT.encode("utf-16-be"),
    TEXT.encode("utf-7"),
    "한국어 ABC".encode("euc_kr"),
    "Привет".encode("koi8_r"),
]

def main():
    out = os.path.join(HERE, "seeds")
    if os.path.isdir(out):
        shutil.rmtree(out)
    for index, payload in enumerate(STREAM_PAYLOADS):
        for variant in range(3):
            flags = (variant & 1) | (((index * 7 + variant * 5) % 40) << 1)
            header = struct.pack("<HBBB", index * 13 + variant * 29, flags, (index + variant) % 7, 1 + index * 3)
            SEEDS["input_stream"].append(header + payload)
    for index, payload in enumerate(API_PAYLOADS):
        for variant in range(3):
            header = struct.pack("<BBBBB", (index * 37 + variant * 101) & 0xFF, (variant & 1) | ((index + variant) % 9) << 1,
                                 (index * 3 + variant) % 9, ((index + variant) % 5) | ((variant * 3) << 3), 1 + (index * 5 + variant) % 13)
            SEEDS["api"].append(header + payload)
    for index, (source, payload) in enumerate(ICONV_PAYLOADS):
        for variant in range(3):
            header = struct.pack("<BBBB", source, (index * 7 + variant * 11) % 72, (index + variant * 3) % 9,
                                 (index * 5 + variant) % 13)
            SEEDS["iconv"].append(header + payload)
    for target, seeds in SEEDS.items():
        folder = os.path.join(out, target)
        os.makedirs(folder)
        for i, seed in enumerate(seeds):
            with open(os.path.join(folder, "seed-%02d" % i), "wb") as f:
                f.write(seed)

if __name__ == "__main__":
    main()
