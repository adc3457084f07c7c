"""Extraction of mapping cells from the published mappings installed here.

Each function returns {code: unicode} for the single characters a source
defines (multi-character results are left out). Needed on the machine:
  locales (glibc charmaps in /usr/share/i18n/charmaps, iconv)  glibc_charmap, iconv
  icu-devtools (uconv)                                          icu
  python3 (standard codecs)                                     python_codec
  perl (Encode)                                                 perl_encode
  openjdk-17-jre-headless (java)                                java_charset
  recode                                                        recode
  xfonts-encodings (/usr/share/fonts/X11/encodings)             x11_encoding
"""

import codecs
import functools
import gzip
import os
import re
import subprocess

CHARMAP_DIR = "/usr/share/i18n/charmaps"
X11_ENCODING_DIR = "/usr/share/fonts/X11/encodings"
HERE = os.path.dirname(os.path.abspath(__file__))


def _run(args, data=None):
    return subprocess.run(args, input=data, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          check=False)


def _single(text):
    """The code point of a one-character text, or None."""
    if len(text) == 1:
        return ord(text)
    return None


def glibc_charmap(name):
    """Cells of a glibc charmap: lines '<Uxxxx> /xNN[/xNN...] NAME'."""
    out = {}
    with gzip.open(os.path.join(CHARMAP_DIR, name + ".gz"), "rt", encoding="latin-1") as f:
        inside = False
        for line in f:
            if line.startswith("CHARMAP"):
                inside = True
                continue
            if line.startswith("END CHARMAP"):
                break
            if not inside or line.startswith("%"):
                continue
            m = re.match(r"<U([0-9A-Fa-f]{4,8})>\s+((?:/x[0-9A-Fa-f]{2})+)", line)
            if not m:
                continue
            uni = int(m.group(1), 16)
            code = int(m.group(2).replace("/x", ""), 16)
            if uni > 0xFFFF:
                continue
            out.setdefault(code, uni)
    return out


def _decode_each_byte(decode):
    out = {}
    for b in range(256):
        u = decode(bytes([b]))
        if u is not None:
            out[b] = u
    return out


def python_codec(name):
    def decode(data):
        try:
            return _single(codecs.decode(data, name))
        except UnicodeDecodeError:
            return None
    return _decode_each_byte(decode)


def perl_encode(name):
    script = ('use Encode; for (0..255) { my $s = eval { decode($ARGV[0], chr, 1) };'
              ' printf "0x%02X 0x%04X\\n", $_, ord $s if defined $s && length($s) == 1 }')
    res = _run(["perl", "-e", script, name])
    if res.returncode != 0:
        raise RuntimeError("perl Encode %s: %s" % (name, res.stderr.decode()))
    return _pairs(res.stdout.decode())


def perl_encode_each_character(name):
    """{unicode: byte} for every BMP character Perl Encode writes as one byte."""
    script = ('use Encode; for my $u (0..0xFFFF) { next if $u >= 0xD800 && $u <= 0xDFFF;'
              ' my $s = eval { encode($ARGV[0], chr($u), Encode::FB_CROAK) };'
              ' printf "0x%02X 0x%04X\n", ord $s, $u if defined $s && length($s) == 1 }')
    res = _run(["perl", "-e", script, name])
    if res.returncode != 0:
        raise RuntimeError("perl Encode %s: %s" % (name, res.stderr.decode()))
    out = {}
    for line in res.stdout.decode().splitlines():
        code, uni = (int(x, 16) for x in line.split())
        out[uni] = code
    return out


def _utf32(data):
    text = data.decode("utf-32-be")
    return _single(text)


@functools.lru_cache(maxsize=None)
def icu(name):
    """ICU through uconv, one byte per run, stopping at the first unmapped byte."""
    def decode(data):
        res = _run(["uconv", "-f", name, "-t", "UTF-32BE", "--from-callback", "stop"], data)
        if res.returncode != 0 or not res.stdout:
            return None
        return _utf32(res.stdout)
    return _decode_each_byte(decode)


def icu_encode_each_character(name, chars):
    """{unicode: byte} for the characters ICU writes as one byte, fallbacks included."""
    data = "".join(chr(c) + "\n" for c in chars).encode("utf-8")
    res = _run(["uconv", "-f", "UTF-8", "-t", name, "--fallback", "--to-callback", "skip"], data)
    parts = res.stdout.split(b"\n")
    return {c: p[0] for c, p in zip(chars, parts) if len(p) == 1}


def iconv(name):
    """glibc iconv(3) through ctypes, one byte per call."""
    import ctypes
    libc = ctypes.CDLL(None, use_errno=True)
    libc.iconv_open.restype = ctypes.c_void_p
    libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
    libc.iconv.restype = ctypes.c_size_t
    libc.iconv.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_char_p),
                           ctypes.POINTER(ctypes.c_size_t), ctypes.POINTER(ctypes.c_char_p),
                           ctypes.POINTER(ctypes.c_size_t)]
    libc.iconv_close.argtypes = [ctypes.c_void_p]
    cd = libc.iconv_open(b"UTF-32BE", name.encode())
    if cd in (None, ctypes.c_void_p(-1).value):
        raise RuntimeError("iconv has no charset %s" % name)
    out = {}
    try:
        for b in range(256):
            libc.iconv(cd, None, None, None, None)
            src = ctypes.create_string_buffer(bytes([b]), 1)
            dst = ctypes.create_string_buffer(16)
            inp = ctypes.c_char_p(ctypes.addressof(src))
            outp = ctypes.c_char_p(ctypes.addressof(dst))
            inleft = ctypes.c_size_t(1)
            outleft = ctypes.c_size_t(16)
            r = libc.iconv(cd, ctypes.byref(inp), ctypes.byref(inleft), ctypes.byref(outp),
                           ctypes.byref(outleft))
            if r == ctypes.c_size_t(-1).value or inleft.value != 0:
                continue
            # Charsets that compose (CP1258, TCVN) hold the last character until flushed.
            r = libc.iconv(cd, None, None, ctypes.byref(outp), ctypes.byref(outleft))
            if r == ctypes.c_size_t(-1).value:
                continue
            u = _utf32(dst.raw[:16 - outleft.value])
            if u is not None:
                out[b] = u
    finally:
        libc.iconv_close(cd)
    return out


def java_charset(name):
    res = _run(["java", os.path.join(HERE, "importer", "DumpCharset.java"), name])
    if res.returncode != 0:
        raise RuntimeError("java %s: %s" % (name, res.stderr.decode()))
    return _pairs(res.stdout.decode())


def recode(name):
    res = _run(["recode", "-lfull", name])
    if res.returncode != 0:
        raise RuntimeError("recode %s: %s" % (name, res.stderr.decode()))
    out = {}
    for line in res.stdout.decode("latin-1").splitlines():
        f = line.split()
        # "decimal octal hex UCS2 mnemonic description"
        if len(f) >= 4 and f[0].isdigit() and re.fullmatch(r"[0-9A-Fa-f]{4}", f[3]):
            out[int(f[2], 16)] = int(f[3], 16)
    return out


def x11_encoding(name):
    """An X11 font encoding: 'code unicode' or 'first last unicode' lines between
    STARTMAPPING unicode and ENDMAPPING; UNDEFINE lo hi removes; in 8-bit files
    unlisted codes map to themselves."""
    path = os.path.join(X11_ENCODING_DIR, name + ".enc.gz")
    if not os.path.exists(path):
        path = os.path.join(X11_ENCODING_DIR, "large", name + ".enc.gz")
    with gzip.open(path, "rt", encoding="latin-1") as f:
        lines = f.read().splitlines()
    size = 256
    out = None
    undefined = set()
    inside = False
    for line in lines:
        f = line.split("#")[0].split()
        if not f:
            continue
        if f[0] == "SIZE":
            size = int(f[1], 0)
        elif f[0] == "STARTMAPPING":
            inside = f[1] == "unicode"
            out = {} if inside else out
        elif f[0] == "ENDMAPPING":
            if inside:
                break
        elif inside and f[0] == "UNDEFINE":
            lo = int(f[1], 0)
            hi = int(f[2], 0) if len(f) > 2 else lo
            undefined.update(range(lo, hi + 1))
            for b in range(lo, hi + 1):
                out.pop(b, None)
        elif inside:
            if len(f) == 2:
                out[int(f[0], 0)] = int(f[1], 0)
            elif len(f) == 3:
                lo, hi, u = (int(x, 0) for x in f)
                for i in range(hi - lo + 1):
                    out[lo + i] = u + i
    if size <= 256:
        for b in range(256):
            if b not in out and b not in undefined:
                out[b] = b
    return out


def _pairs(text):
    out = {}
    for line in text.splitlines():
        f = line.split()
        if len(f) >= 2:
            out[int(f[0], 16)] = int(f[1], 16)
    return out


def python_codec_two_byte(name, leads, trails, keep=None):
    """{lead*256 + trail: unicode} for every two-byte sequence of a Python codec
    whose bytes lie in the given ranges and that decodes to one character;
    `keep(code)` may narrow the cells further."""
    out = {}
    for lead in leads:
        for trail in trails:
            code = lead << 8 | trail
            if keep is not None and not keep(code):
                continue
            try:
                text = codecs.decode(bytes([lead, trail]), name)
            except UnicodeDecodeError:
                continue
            u = _single(text)
            if u is not None and u >= 0x80:
                out[code] = u
    return out
