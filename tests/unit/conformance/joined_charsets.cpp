// The charsets that have joined the conformance harness explicitly: one line
// each, in their family's section. conformance.h explains a line's fields
// and quirks; every registered converter is checked even without a line.
#include "tests/unit/conformance/conformance.h"

namespace kelvo::conformance {

const std::vector<Charset>& JoinedCharsets() {
  static const std::vector<Charset> kJoined = {
      // Unicode transformation formats and other algorithmic charsets.
      {"UTF-8", kBoth, kRoundTrip,
       // Overlong, five- and six-byte forms, values past U+10FFFF, a BOM in
       // the middle, surrogates written as three-byte forms.
       {"\xC0\x80", "\xE0\x80\x80", "\xF0\x80\x80\x80", "\xF8\x88\x80\x80\x80", "\xFC\x84\x80\x80\x80\x80",
        "\xF4\x90\x80\x80", "a\xEF\xBB\xBF" "b", "\xED\xA0\xBD\xED\xB8\x80", "\xC3\x41", "\xE2\x82\xAC\xF0\x9F\x98"}},
      // Marks of both orders at the start and later, an odd byte, lone
      // surrogates; a wrong-order mark at the start fails.
      {"UTF-16BE", kBoth, kRoundTrip,
       {Bytes("\xFE\xFF\x00\x41", 4), Bytes("\xFF\xFE\x00\x41", 4), "\xFE", Bytes("\x00\x41\x00", 3),
        Bytes("\xD8\x00\x00\x41", 4), Bytes("\x00\x41\xFF\xFE", 4)},
       {u"\xD800", u"\xDC00\xD800"}},
      {"UTF-16LE", kBoth, kRoundTrip,
       {Bytes("\xFF\xFE\x41\x00", 4), Bytes("\xFE\xFF\x41\x00", 4), "\xFF", Bytes("\x41\x00\x42", 3),
        Bytes("\x00\xD8\x41\x00", 4), Bytes("\x41\x00\xFF\xFE", 4)},
       {u"\xD800", u"\xDC00\xD800"}},
      {"UTF-16", kEncoder, 0, {}, {u"\xD800", u"\uFEFF"}},
      // Supplementary values, values past U+10FFFF, surrogate values that
      // spell a pair, a group cut short.
      {"UTF-32BE", kBoth, kRoundTrip,
       {Bytes("\x00\x01\xF6\x00", 4), Bytes("\x00\x11\x00\x00", 4), Bytes("\xFF\xFE\x00\x00", 4),
        Bytes("\x00\x00\xD8\x3D\x00\x00\xDE\x00", 8), Bytes("\x00\x00\x00", 3)},
       {u"\xD83D", u"\xDE00", u"\xD83D" u"A"}},
      {"UTF-32LE", kBoth, kRoundTrip,
       {Bytes("\x00\xF6\x01\x00", 4), Bytes("\x00\x00\x11\x00", 4), Bytes("\x00\x00\xFE\xFF", 4),
        Bytes("\x3D\xD8\x00\x00\x00\xDE\x00\x00", 8), Bytes("\x41\x00\x00", 3)},
       {u"\xD83D", u"\xDE00", u"\xD83D" u"A"}},
      // Escapes at the end, escaped escapes, unfinished cycles, runs ended
      // by text, bytes that are not UTF-7.
      {"UTF-7", kBoth, kRoundTrip, {"+", "+-", "+AG", "+AG-x", "+AGE.", "+2D3eAA", "\x80", "+&-", "++AGE"}},
      {"x-imap4-modified-utf7", kBoth, kRoundTrip, {"&", "&-", "&AOk", "&,,8-", "&AGE/", "&&-", "+AGE-"}},
      // Broken escapes, escapes cut short, backslash sequences, high bytes;
      // a backslash that ends the input.
      {"x-u-escaped", kBoth, kRoundTrip, {"\\", "\\u", "\\u00e", "\\ux", "\\n", "\\\\", "\xE9", "\\u00\xE9"},
       {u"\\", u"a\\", u"\\n"}},
      // Its set claims U+0000 and the nominal Arabic letters, which callers
      // shape into presentation forms before encoding; Convert drops them.
      {"x-iso-8859-6-8-x", kEncoder, kSetClaimsMore, {}, {u"\uFEFB", u"\u0627\uFE8E"}},

      // Single-byte charsets.
      // Each encodes one byte per character and reads back what it wrote.
      {"ISO-8859-1", kBoth, kRoundTrip}, {"us-ascii", kBoth, kRoundTrip}, {"windows-1252", kBoth, kRoundTrip},
      {"x-mac-roman", kBoth, kRoundTrip}, {"ISO-8859-2", kBoth, kRoundTrip}, {"ISO-8859-3", kBoth, kRoundTrip},
      {"ISO-8859-4", kBoth, kRoundTrip}, {"ISO-8859-5", kBoth, kRoundTrip}, {"ISO-8859-6", kBoth, kRoundTrip},
      {"ISO-8859-6-I", kBoth, kRoundTrip}, {"ISO-8859-6-E", kBoth, kRoundTrip}, {"ISO-8859-7", kBoth, kRoundTrip},
      {"ISO-8859-8", kBoth, kRoundTrip}, {"ISO-8859-8-I", kBoth, kRoundTrip}, {"ISO-8859-8-E", kBoth, kRoundTrip},
      {"ISO-8859-9", kBoth, kRoundTrip}, {"ISO-8859-10", kBoth, kRoundTrip}, {"ISO-8859-13", kBoth, kRoundTrip},
      {"ISO-8859-14", kBoth, kRoundTrip}, {"ISO-8859-15", kBoth, kRoundTrip}, {"ISO-8859-16", kBoth, kRoundTrip},
      {"ISO-IR-111", kBoth, kRoundTrip}, {"windows-1250", kBoth, kRoundTrip}, {"windows-1251", kBoth, kRoundTrip},
      {"windows-1253", kBoth, kRoundTrip}, {"windows-1254", kBoth, kRoundTrip}, {"windows-1255", kBoth, kRoundTrip},
      {"windows-1256", kBoth, kRoundTrip}, {"windows-1257", kBoth, kRoundTrip}, {"windows-1258", kBoth, kRoundTrip},
      {"TIS-620", kBoth, kRoundTrip}, {"IBM866", kBoth, kRoundTrip}, {"KOI8-R", kBoth, kRoundTrip},
      {"KOI8-U", kBoth, kRoundTrip}, {"IBM850", kBoth, kRoundTrip}, {"IBM852", kBoth, kRoundTrip},
      {"IBM855", kBoth, kRoundTrip}, {"IBM857", kBoth, kRoundTrip}, {"IBM864i", kBoth, kRoundTrip},
      {"x-mac-ce", kBoth, kRoundTrip}, {"x-mac-turkish", kBoth, kRoundTrip}, {"x-mac-greek", kBoth, kRoundTrip},
      {"x-mac-croatian", kBoth, kRoundTrip}, {"x-mac-icelandic", kBoth, kRoundTrip}, {"x-mac-romanian", kBoth, kRoundTrip},
      {"x-mac-cyrillic", kBoth, kRoundTrip}, {"x-mac-ukrainian", kBoth, kRoundTrip}, {"x-mac-arabic", kBoth, kRoundTrip},
      {"x-mac-farsi", kBoth, kRoundTrip}, {"x-mac-hebrew", kBoth, kRoundTrip}, {"x-mac-devanagari", kBoth, kRoundTrip},
      {"x-mac-gujarati", kBoth, kRoundTrip}, {"x-mac-gurmukhi", kBoth, kRoundTrip}, {"GEOSTD8", kBoth, kRoundTrip},
      {"armscii-8", kBoth, kRoundTrip}, {"VISCII", kBoth, kRoundTrip}, {"x-viet-tcvn5712", kBoth, kRoundTrip},
      {"x-viet-vps", kBoth, kRoundTrip}, {"x-user-defined", kBoth, kRoundTrip},
      // Their encoders also write characters the decoder reads as others
      // (IBM862: the direction marks; IBM864: base letters and other forms).
      {"IBM862"}, {"IBM864"},
      // A diacritic byte begins a pair: cut after it, with a space (a spacing
      // mark), with a letter it does not combine with, at the very end.
      {"T.61-8bit", kBoth, kRoundTrip, {"\xC2" "a", "\xC3 ", "\xC2" "1", "x\xC2", "\xC1\xC2" "a"},
       {u"^`~\u00A8\u02DD", u"$\u00E1"}},
      {"Adobe-Symbol-Encoding", kEncoder}, {"x-zapf-dingbats", kEncoder}, {"x-adobe-euro", kEncoder},

      // East Asian charsets.
      // Korean. The 949 decoder (also EUC-KR's) reads the eight-byte
      // composition only whole: whole, cut after four bytes, with a jamo that
      // cannot begin a syllable, with a bad final; lone leads of both areas.
      {"x-windows-949", kBoth, kRoundTrip | kCompositionsReadWhole,
       {"\xA4\xD4\xA4\xA1\xA4\xBF\xA4\xD4", "\xA4\xD4\xA4\xA1", "\xA4\xD4\xA4\xA3\xA4\xBF\xA4\xD4",
        "\xA4\xD4\xA4\xA1\xA4\xBF\xA4\xA8", "\x81", "\x81\x41", "\xB0\x41", "\xC9\xA1"}},
      // Its encoder writes syllables outside KS X 1001 as compositions, which
      // the decoder reads back whole.
      {"EUC-KR", kBoth, kRoundTrip | kCompositionsReadWhole,
       {"\xA4\xD4\xA4\xA1\xA4\xBF\xA4\xA2", "\xA4\xD4\xA4\xA1\xA4\xBF"}, {u"\uAC02\uAC00A"}},
      // Two 7-bit bytes per KS X 1001 character and the six-byte form, which
      // no decoder reads.
      {"ks_c_5601-1987", kEncoder, 0, {}, {u"\uAC00\uAC02"}},
      // Fill-initial jamo (0x84 0x42) are no sequence; trails 0x7F-0x90 after
      // a symbol lead read like 0x6D-0x7E.
      {"x-johab", kBoth, kRoundTrip,
       {"\x88\x61", "\x88\x41", "\x84\x42", "\xD9\x31", "\xD9\x7F", "\xD8\x31", "\xD4\x41", "\xFA\xA1"}},
      {"x-johab-noascii", kEncoder, 0, {}, {u"A\uAC00"}},
      // Designations, shifts and escapes broken at every byte, line ends
      // inside a shift, a character and an escape, controls and 8-bit bytes
      // while shifted in, and a shift open at the end.
      {"ISO-2022-KR", kDecoder, 0,
       {"\x1B$)C\x0E\x30\x21\x0FA", "\x1B", "\x1B$", "\x1B$)", "\x1B$)X", "\x1B\x1B$)C", "\x0E\x30\n\x30\x21",
        "\x0E\x30\x21\r\nA", "\x1B$\nA", "\x0E \t\x01\x7F\x80\x1B\x0F", "\x0E\x30\x0F\x0E\x30\x7F", "\x0E\x24\x54\x24\x21"}},
      // Jamo syllables cut between their parts, lone and replaced initials,
      // finals without a vowel, old jamo with and without glyphs.
      {"x-x11johab", kEncoder, 0, {},
       {u"\u1100\u1161\u11A8", u"\u1100", u"\u1100\u1102\u1165\u11C3", u"\uAC00\u11A8\u1161",
        u"\u1159\u1184\u11D9A\u1176"}},
      // Traditional Chinese. EUC-TW: plane 1's four-byte form (no pair),
      // planes 2-7 whole and cut, a plane byte past 7, a lone lead.
      {"x-euc-tw", kBoth, kRoundTrip,
       {"\x8E\xA1\xC4\xA1", "\x8E\xA2\xA1\xA1", "\x8E\xA2\xA1", "\x8E\xA2", "\x8E\xA8\xA1\xA1",
        "\x8E\xA7\xA1\xA1", "\xC4\x41", "\xA4"}},
      {"x-cns-11643-1", kEncoder, 0, {}, {u"\u4E00A"}}, {"x-cns-11643-2", kEncoder, 0, {}, {u"\u4E42\u4E00"}},
      {"x-cns-11643-3", kEncoder}, {"x-cns-11643-4", kEncoder}, {"x-cns-11643-5", kEncoder},
      {"x-cns-11643-6", kEncoder}, {"x-cns-11643-7", kEncoder},
      // Big5 does not round-trip: its encoder writes approximations ("c " for
      // U+00A9), compatibility ideographs as their unified ones and U+0080
      // as 0x00 0x80, none of which read back as the character.
      {"Big5", kBoth, 0, {"\xA3\xC0", "\xA3\xE1", "\x80", "\xFF", "\x7F", "\xA4", "\xA4\x40", "\x81\x40", "\xA1\x7F"},
       {u"\u00A9\u00A6", u"\u0080"}},
      {"x-x-big5", kEncoder, 0, {}, {u"A\u4E00"}},
      // Big5-HKSCS does not round-trip: the Big5 table comes first in
      // encoding, so a character of UAO's extra cells is written with a code
      // of leads the decoder reads through the HKSCS table (U+00C0 is
      // 0xA0A7, which decodes to U+EE60), and the private-use twins of the
      // HKSCS characters only encode. Overlapping leads 0xC6 and 0xF9 both
      // ways, a two-character cell of other converters.
      {"Big5-HKSCS", kBoth, 0, {"\xC6\xA1", "\xC6\xFE", "\xC7\xA1", "\xF9\xFE", "\xF9\xD5", "\x88\x62", "\x88\x40"},
       {u"\u00C0\uF303"}},
      {"hkscs-1", kEncoder, 0, {}, {u"A\uF303\u4E00"}},
      // Simplified Chinese, GB family. Four-byte codes of the BMP, of the
      // supplementary planes and past U+10FFFF, cut short; leads with trails
      // that are no trail (only the lead is taken); 0x80, 0xFF.
      {"gb18030", kBoth, kRoundTrip,
       {"\x81\x30\x81\x30", "\x81\x30\x81", "\x90\x30\x81\x30", "\xE3\x32\x9A\x36", "\x84\x31\xA4\x39",
        "\x81\x30\x20\x30", "\x81\x20", "\xA0\x20", "\x80\xFF", "\xA2\xE3\xA3\xA0"},
       {u"\U00010000\U0010FFFF", u"\uE5E5\uFFFF", u"\xD83D" u"A"}},
      // "GB2312" decodes as gb18030; its encoder writes all of GBK but
      // claims only GB 2312.
      {"GB2312", kBoth, kRoundTrip, {"\x90\x30\x81\x30", "\x81\x40"}, {u"\u4E02\u20AC"}},
      {"x-gbk", kBoth, kRoundTrip, {"\x81\x30\x81\x30", "\xA2\xE3", "\x80"}, {u"\u20AC\u00A5"}},
      {"windows-936", kBoth, kRoundTrip},
      {"x-gbk-noascii", kEncoder, 0, {}, {u"A\u4E00"}},
      {"gb18030.2000-0", kEncoder, 0, {}, {u"A\u20AC\U00010000\u00A5"}},
      {"gb18030.2000-1", kEncoder, 0, {}, {u"\u3400\u060C\u0041"}},
      // HZ: every escape, "~" at the very end and before a line feed, GB
      // mode left open, pairs cut by a line end, 8-bit codes in both modes.
      {"HZ-GB-2312", kBoth, kRoundTrip,
       {"~{\x30\x21~}A", "~~", "~\n", "~x", "~", "~{\x30", "~{\x30\n\x21", "\xB0\xA1", "~{\xB0\xA1~}", "\x80\xFF"},
       {u"\u554A" u"A~\u554A", u"\u4E02", u"\u554A"}},
      // Bare 7-bit pairs: ASCII is no character of it.
      {"gb_2312-80", kEncoder, 0, {}, {u"\u554A" u"A"}},
      // Every designation, shift and broken escape; CNS characters fail
      // (STATUS_UNEXPECTED) until an x-euc-tw decoder is registered.
      {"ISO-2022-CN", kDecoder, 0,
       {"\x1b$)A\x0e\x30\x21\x0f" "A", "\x1b$)A" "A", "\x1b$)A\x0e\x30", "\x1b$*H\x1bN\x21\x21\x21\x22",
        "\x1b$+I\x1bO\x21\x21\x0f\x1b" "X", "\x1b$)G\x0e\x44\x21", "\x1b$", "\x1b$+K\x1b" "X", "\xB0\xA1"}},
      // Japanese. Leads cut off at the end, bad trails that are swallowed
      // (Shift_JIS) or kept (EUC-JP), the byte 0x80 that gives nothing,
      // 0x8F sequences that always take three bytes. No round trip: the
      // encoders also write the code page 932 alternates (U+FF5E for the
      // wave dash cell), which the default reading decodes as JIS's own.
      {"Shift_JIS", kBoth, 0,
       {"\x88", "\x81\x20", "\x80\x80", "\xF0\x40\xF9\xFC", "\xFD\xFE\xFF", "\x85\x40", "\x88\x7F\x41"}},
      // Runs that a later character ends or does not end: ASCII after a yen
      // sign (still JIS X 0201 Roman), a line end inside a two-byte run,
      // the extension rows after JIS X 0208 (no escape sequence).
      // Decoder: escape sequences and two-byte characters cut at the end,
      // replays of every prefix, single shifts with and without G2, an
      // 8-bit lead whose failure comes at the next byte, a line end inside
      // a two-byte character.
      {"ISO-2022-JP", kBoth, kResetKeepsDesignations,
       {"\x1B", "\x1B$", "\x1B$(", "\x1B$B0", "\x1B$B\xB0", "\x1B$B\xB0!", "\x1B$(Z", "\x1B(Z", "\x1B.A\x1BNA",
        "\x1BNA", "\x1B\x80", "\x1B$B0\n", "\x1B(I1 ", "\x1B.F\x1BNa\x1B$(C0!\x1B$(D\"7"},
       {u"\u00A5" u"A\u00A5", u"\u65E5\n\u65E5", u"\u65E5\u2460\u65E5", u"\u00A5\u65E5\u00E9" u"A"}},
      {"EUC-JP", kBoth, 0,
       {"\x8F", "\x8F\xA2", "\x8F\x41\x42", "\xA4\x0A", "\xA4\x41", "\x8E\x41", "\x8E\xE0", "\xA4\x0A\x0A"}},
  };
  return kJoined;
}

Text SpellSyllablesAsJamo(const Text& text) {
  // The jamo bytes of the composition (0xA1 + k is U+3131 + k, 0xD4 the
  // filler U+3164), by initial and final index.
  static const uint8_t kInitial[19] = {0xA1, 0xA2, 0xA4, 0xA7, 0xA8, 0xA9, 0xB1, 0xB2, 0xB3, 0xB5,
                                       0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE};
  static const uint8_t kFinal[28] = {0xD4, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA9, 0xAA,
                                     0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xB0, 0xB1, 0xB2, 0xB4, 0xB5,
                                     0xB6, 0xB7, 0xB8, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE};
  auto jamo = [](uint8_t b) { return static_cast<Unichar>(0x3131 + b - 0xA1); };
  Text out;
  for (Unichar c : text) {
    if (c < 0xAC00 || c > 0xD7A3) {
      out += c;
      continue;
    }
    const int s = c - 0xAC00;
    out += static_cast<Unichar>(0x3164);
    out += jamo(kInitial[s / 588]);
    out += static_cast<Unichar>(0x314F + (s % 588) / 28);
    out += jamo(kFinal[s % 28]);
  }
  return out;
}

const Charset* FindJoined(const std::string& name) {
  for (const Charset& c : JoinedCharsets())
    if (name == c.name) return &c;
  return nullptr;
}

}  // namespace kelvo::conformance
