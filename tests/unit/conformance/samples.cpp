/*
 * Builds the text and byte inputs that converters are run on, from the encoder's claimed set,
 * fixed texts and seeded random data. MakeTextSamples comes first: MakeByteSamples encodes its
 * characters to get real sequences, then cuts and damages them. Random draws depend only on the
 * caller's seed, so a failing input comes back on the next run.
 */
#include "tests/unit/conformance/samples.h"

#include <algorithm>
#include <set>
#include <string_view>

namespace kelvo::conformance {
namespace {

// A SplitMix64 step: it advances the caller's state and returns a mixed copy. The result is the
// same with every standard library, which the std distributions do not promise.
uint64_t Next(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Real text in several scripts, with supplementary characters.
const Text kMultilingual =
    u"Hello, world! 0123456789 (ASCII) ~{}[]\\+-&\n"
    u"Gr\u00FC\u00DFe, caf\u00E9, na\u00EFve \u2014 \u201Cquotes\u201D \u20AC100 \u00A9\n"
    u"\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440! \u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC. "
    u"\u05E2\u05D1\u05E8\u05D9\u05EA \u0627\u0644\u0639\u0631\u0628\u064A\u0629 \u0E44\u0E17\u0E22\n"
    u"\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8\u3001\u4E2D\u6587\u6587\u672C\uFF0C\uD55C\uAD6D\uC5B4 "
    u"\uFF76\uFF85 \u3000\n"
    u"\U0001F600 \U0001D11E \U00020000 \U0010FFFF\t\r\n";

// Surrogates in every arrangement an encoder must handle.
const std::vector<Text> kSurrogateCases = {
    u"a\U0001F600b",  u"\xD83D",       u"a\xD83D",       u"\xDE00" u"a",       u"\xD83D" u"a",
    u"\xD800\xD800\xDC00", u"\xDBFF\xDFFF", u"\xDC00\xD800", u"\U0001F600\U0001F601", u"a\xD83D\xD83D",
};

// Bytes that start or switch states in the stateful and escaped charsets.
const std::vector<Bytes> kTokens = {
    "\x1B$B", "\x1B(B", "\x1B(J", "\x1B$@", "\x1B$)C", "\x1B$A", "\x1B$)A", "\x1B$*H", "\x1BN", "\x0E", "\x0F",
    "~{", "~}", "~~", "~\n", "+", "-", "&", "&-", "+AGE-", "&AOk-", "+2D3eAA-", "\\u00e9", "\\u", "\\", "\xA1",
    "\xA4\x40", "\x8E", "\x8E\xA2\xA1\xA1", "\x8F", "\x81\x30\x81\x30", "\xEF\xBB\xBF", "\xFE\xFF", "\xFF\xFE",
    std::string(1, '\0'), "a", "\n", "\x80", "\xC3", "\xE2\x82", "\xF0\x9F\x98",
};

template <class T>
std::vector<T> Spread(const std::vector<T>& all, size_t want) {
  if (all.size() <= want) return all;
  std::vector<T> out;
  // Even steps from the first element, in order: 10 elements and a want of 4 give indices 0, 2, 5
  // and 7. The early return for short lists keeps an index from repeating.
  for (size_t i = 0; i < want; ++i) out.push_back(all[i * all.size() / want]);
  return out;
}

}  // namespace

// Hashes in the style of FNV-1a, not with std::hash, whose values may differ between libraries; a
// charset thus keeps its random samples.
uint64_t SeedFor(const std::string& charset) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : charset) h = (h ^ c) * 1099511628211ull;
  return h;
}

// Each call makes its own encoder, so no shift state carries over from an earlier text. Findings
// are dropped because only the bytes matter here; a null encoder gives no bytes.
Bytes EncodeAll(const EncoderFactory& make, const Text& text) {
  QvPtr<UnicodeEncoder> enc = make();
  if (!enc) return {};
  Findings ignored;
  return Encode(*enc, text, Plan{}, ignored, "").out;
}

TextSamples MakeTextSamples(UnicodeEncoder* encoder, const Charset* line, uint64_t seed) {
  TextSamples t;
  std::vector<uint32_t> set(kRepresentableSetWords, 0);
  bool haveSet = false;
  if (encoder) {
    QvPtr<CharRepresentable> rep = QvQuery<CharRepresentable>(encoder);
    haveSet = rep && QV_SUCCEEDED(rep->FillRepresentable(set.data()));
  }
  t.haveSet = haveSet;
  // One bit per BMP code unit, 32 to a word: U+0041 is bit 1 of word 2.
  auto in = [&](uint32_t c) { return (set[c / 32] >> (c % 32)) & 1; };
  std::vector<Unichar> yes, no;
  if (haveSet) {
    for (uint32_t c = 0; c < 0x10000; ++c) {
      // A surrogate is no character by itself and U+FEFF can act as a byte-order mark, so neither
      // list takes them.
      if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFEFF) continue;
      (in(c) ? yes : no).push_back(static_cast<Unichar>(c));
    }
  }
  // The fallback keeps representable from being empty, which the modulo in the random part below
  // relies on. It goes in unit by unit, so halves of surrogate pairs become entries too.
  if (!haveSet || yes.empty()) {
    for (Unichar u : kMultilingual) yes.push_back(u);
    t.representableText = kMultilingual;
    t.representable = yes;
  } else {
    // Plain ASCII text where the charset has it, then characters from all
    // over the set.
    for (char c : std::string("Hello, world 0123\n"))
      if (in(static_cast<unsigned char>(c))) t.representableText += static_cast<Unichar>(c);
    t.representable = Spread(yes, 192);
    t.representableText.append(t.representable.begin(), t.representable.end());
  }
  // When every BMP character is in the set, nothing is unrepresentable.
  t.unrepresentable = Spread(no, 12);

  t.inputs.push_back(t.representableText);
  if (!t.unrepresentable.empty()) {
    Text mixed;
    size_t u = 0;
    for (size_t i = 0; i < t.representableText.size(); ++i) {
      mixed += t.representableText[i];
      // Inserts after units 8, 24, 40 and so on, so encodable text comes before each failure. The
      // index wraps when the list runs out.
      if (i % 16 == 7) mixed += t.unrepresentable[u++ % t.unrepresentable.size()];
    }
    t.inputs.push_back(mixed);
  }
  t.inputs.push_back(kMultilingual);
  // Single characters alone and between ASCII: where the room checks bite.
  std::vector<Unichar> singles;
  for (Unichar c : t.representable)
    if (c >= 0x80 && singles.size() < 20) singles.push_back(c);
  for (Unichar c : singles) {
    t.inputs.push_back(Text(1, c));
    t.inputs.push_back(u"a" + Text(1, c) + u"b");
  }
  for (size_t i = 0; i < t.unrepresentable.size() && i < 4; ++i) {
    t.inputs.push_back(Text(1, t.unrepresentable[i]));
    t.inputs.push_back(u"A" + Text(1, t.unrepresentable[i]) + u"B");
  }
  for (const Text& s : kSurrogateCases) t.inputs.push_back(s);
  // Random units, lone surrogates included.
  uint64_t state = seed;
  for (int k = 0; k < 2; ++k) {
    Text r;
    for (int i = 0; i < 48; ++i) {
      uint64_t v = Next(state);
      // The low two bits pick the kind: printable ASCII (0x20 to 0x7E), a representable character,
      // a surrogate of either half, or any unit. The value comes from higher bits, so it does not
      // follow from the choice.
      switch (v % 4) {
        case 0: r += static_cast<Unichar>(0x20 + (v >> 8) % 0x5F); break;
        case 1: r += t.representable[(v >> 8) % t.representable.size()]; break;
        case 2: r += static_cast<Unichar>(0xD800 + (v >> 8) % 0x800); break;
        default: r += static_cast<Unichar>(v >> 16); break;
      }
    }
    t.inputs.push_back(r);
  }
  t.inputs.push_back(Text());
  if (line)
    for (const Text& s : line->text) t.inputs.push_back(s);

  for (size_t i = 0; i < t.representable.size() && i < 10; ++i) t.fresh += t.representable[i];
  if (!t.unrepresentable.empty()) t.fresh += t.unrepresentable.back();
  t.fresh += u"ok\U0001F600\n";
  return t;
}

// Encoded samples need both makeEncoder and text; without them a decoder still gets the byte
// sweeps, random bytes and tokens.
ByteSamples MakeByteSamples(const EncoderFactory* makeEncoder, const TextSamples* text, const Charset* line,
                            uint64_t seed) {
  ByteSamples b;
  uint64_t state = seed;
  Bytes valid;
  if (makeEncoder && text) {
    valid = EncodeAll(*makeEncoder, text->representableText);
    b.inputs.push_back(valid);
    b.inputs.push_back(EncodeAll(*makeEncoder, kMultilingual));
    // Every character's bytes whole, cut short, and cut short before ASCII.
    std::set<Bytes> seen;
    for (Unichar c : text->representable) {
      if (seen.size() >= 24) break;
      Bytes e = EncodeAll(*makeEncoder, Text(1, c));
      // Only distinct, non-empty encodings use up one of the 24 places, so characters that share
      // their bytes do not crowd out others.
      if (e.empty() || !seen.insert(e).second) continue;
      b.inputs.push_back("a" + e + "b");
      // A three-byte encoding gives four inputs here: its first one and first two bytes, each at
      // the end of the input and before "b". A single byte has nothing to cut.
      for (size_t k = 1; k < e.size() && k < 6; ++k) {
        b.inputs.push_back("a" + e.substr(0, k));
        b.inputs.push_back("a" + e.substr(0, k) + "b");
      }
    }
    b.fresh = EncodeAll(*makeEncoder, text->fresh);
  }
  // Also covers an encoder that wrote nothing for the fresh text.
  if (b.fresh.empty()) b.fresh = "Hello, world\n";

  Bytes all, interleaved;
  for (int c = 0; c < 256; ++c) {
    // Here each byte is followed by the next higher one; in interleaved each is followed by ASCII,
    // so a lead byte meets both kinds of neighbour.
    all += static_cast<char>(c);
    interleaved += static_cast<char>(c);
    interleaved += 'a';
    // Every byte that can begin a sequence as the last byte of the input:
    // the upper half, and the ASCII bytes that open escapes and shifts.
    // Alone too: the first byte of a text decides more in some charsets
    // (byte-order marks).
    if (c >= 0x80 || std::string_view("\x1B\x0E\x0F+&\\~").find(static_cast<char>(c)) != std::string_view::npos) {
      b.inputs.push_back(Bytes("ab") + static_cast<char>(c));
      b.inputs.push_back(Bytes(1, static_cast<char>(c)));
    }
  }
  b.inputs.push_back(all);
  b.inputs.push_back(interleaved);
  // All draws share one state, so adding or moving one changes every random sample after it.
  for (int k = 0; k < 3; ++k) {
    Bytes r;
    for (int i = 0; i < 96; ++i) r += static_cast<char>(Next(state));
    b.inputs.push_back(r);
    Bytes soup;
    // Whole tokens in random order reach state changes that single random bytes would rarely
    // spell.
    for (int i = 0; i < 40; ++i) soup += kTokens[Next(state) % kTokens.size()];
    b.inputs.push_back(soup);
  }
  // The size check also keeps the modulo below from dividing by zero when there was no encoder.
  if (valid.size() > 8) {
    Bytes spliced = valid;
    // The new byte is drawn before its position, as C++17 evaluates the right side of an
    // assignment first. Positions may repeat, so at most six bytes change.
    for (int i = 0; i < 6; ++i) spliced[Next(state) % spliced.size()] = static_cast<char>(Next(state));
    b.inputs.push_back(spliced);
  }
  b.inputs.push_back(Bytes());
  if (line)
    for (const Bytes& s : line->bytes) b.inputs.push_back(s);
  return b;
}

}  // namespace kelvo::conformance
