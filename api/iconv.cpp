// kelvo_iconv_open, kelvo_iconv and kelvo_iconv_close: iconv(3)'s protocol
// over a decoder and an encoder with UTF-16 between them.
//
// iconv's pointers are byte-exact: the input of a character is consumed only
// when all of its output is written, *inbuf stops at the start of an invalid
// or cut sequence, and a character that does not fit stays unread. The
// decoder is therefore fed one byte at a time, which shows where each
// character starts and ends, and a character is written straight into the
// caller's output so the encoder decides itself what fits. What the
// converters have read past *inbuf (a character cut by the end of the input,
// or one whose output did not fit) is kept with its bytes; the next call,
// given the input again from *inbuf as the protocol asks, steps over those
// bytes instead of reading them twice. Where none of this can matter (a
// run of text that ends at a known boundary, with every character
// writable and room for all of it) the run goes through in one call of
// each converter; any doubt sends it back to the byte-at-a-time path.
#include <algorithm>
#include <cerrno>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <deque>
#include <langinfo.h>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "api/bom_decoder.h"
#include "api/runtime.h"
#include "host/qv_result.h"
#include "kelvo/kelvo.h"
#include "kelvo/kelvo.hpp"

using kelvo::UnicodeDecoder;
using kelvo::UnicodeEncoder;

namespace {

constexpr uint32_t kMagic = 0x6B69636Fu;  // "kico"
constexpr size_t kFailed = static_cast<size_t>(-1);
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
// Shift and designation sequences kept to rebuild a decoder's state after
// an invalid sequence made it start again.
constexpr size_t kShiftLog = 16;

bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

bool HasLoneSurrogate(std::u16string_view units) {
  for (size_t i = 0; i < units.size(); ++i) {
    if (IsHigh(units[i]) && i + 1 < units.size() && IsLow(units[i + 1])) {
      ++i;
      continue;
    }
    if (IsHigh(units[i]) || IsLow(units[i])) return true;
  }
  return false;
}

void DropLoneSurrogates(std::u16string& units) {
  std::u16string kept;
  for (size_t i = 0; i < units.size(); ++i) {
    if (IsHigh(units[i]) && i + 1 < units.size() && IsLow(units[i + 1])) {
      kept += units.substr(i, 2);
      ++i;
    } else if (!IsHigh(units[i]) && !IsLow(units[i])) {
      kept += units[i];
    }
  }
  units = std::move(kept);
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

struct Options {
  bool translit = false;
  bool ignore = false;
};

// Splits "NAME//TRANSLIT//IGNORE" (or "NAME//TRANSLIT,IGNORE") into the
// name and its options; words other than these two are ignored.
std::string SplitSuffixes(std::string_view code, Options& options) {
  const size_t slashes = code.find("//");
  std::string name(code.substr(0, slashes));
  if (slashes == std::string_view::npos) return name;
  std::string_view rest = code.substr(slashes);
  size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && (rest[i] == '/' || rest[i] == ',')) ++i;
    size_t j = i;
    while (j < rest.size() && rest[j] != '/' && rest[j] != ',') ++j;
    std::string_view word = rest.substr(i, j - i);
    if (EqualsIgnoreCase(word, "TRANSLIT")) options.translit = true;
    if (EqualsIgnoreCase(word, "IGNORE")) options.ignore = true;
    i = j;
  }
  return name;
}

}  // namespace

struct kelvo_iconv_handle {
  uint32_t magic = kMagic;
  std::string fromName, toName;
  std::optional<kelvo::Charset> source;
  bool fromUnicode = false;  // a UTF-* source, whose U+FFFD is always its own
  bool fromUtf8 = false;
  Options options;
  QvPtr<UnicodeDecoder> decoder;
  QvPtr<UnicodeEncoder> encoder;
  QvPtr<UnicodeEncoder> fromEncoder;  // asks whether the source's U+FFFD is a character of it
  bool fromEncoderTried = false;
  QvPtr<UnicodeEncoder> probeEncoder;  // finds the shift sequence in front of a character's bytes

  // Bytes the decoder has read of a character the last input cut, with the
  // units it gave for them (a high surrogate waiting for its partner).
  std::string held;
  std::u16string heldUnits;
  bool heldLast = false;  // the decoder said it needs more input after them
  // A character read (with the sequences before it) whose output was not
  // all written: its bytes, the output made of it and not yet written, the
  // units still to encode, and the irreversible conversions among them.
  std::string pendingBytes;
  std::string pendingOutput;
  std::u16string pendingUnits;
  std::u16string pendingCharacter;  // all its units, for ShiftInFront
  size_t pendingIrreversible = 0;
  bool pendingSkipped = false;
  bool pendingInvalid = false;  // the character is invalid input
  bool pending = false;
  bool readAny = false;  // since the start or the last reset
  // The return to the initial state, computed and not yet written.
  std::string closing;
  // The fast path (see Fast): whether the source reads every byte below
  // 0x80 as a whole character from its initial state, and the characters
  // the target can write (one bit per BMP code point), learnt at open.
  bool fastSource = false;
  std::vector<uint32_t> representable;
  std::u16string fastUnits;
  // The input of the last characters whose reading began with bytes that
  // gave nothing (shift and designation sequences): given again to a
  // decoder that starts again, they restore its state.
  std::deque<std::string> shifts;

  void ForgetInput() {
    held.clear();
    heldUnits.clear();
    pending = false;
    pendingBytes.clear();
    pendingOutput.clear();
    pendingUnits.clear();
    pendingCharacter.clear();
    pendingIrreversible = 0;
    pendingSkipped = false;
    pendingInvalid = false;
  }

  QvPtr<UnicodeDecoder> NewDecoder() const {
    return source->reads_byte_order_mark() ? kelvo::api::NewByteOrderMarkDecoder(source->name() == "UTF-16" ? 2 : 4)
                                           : kelvo::api::NewDecoder(source->decoder_name());
  }

  static void Feed(UnicodeDecoder* d, const char* bytes, size_t n, std::u16string* units = nullptr) {
    Unichar sink[64];
    size_t at = 0;
    while (at < n) {
      int32_t srcLength = static_cast<int32_t>(std::min<size_t>(n - at, 16));
      int32_t destLength = 64;
      Result r = d->Convert(bytes + at, &srcLength, sink, &destLength);
      if (units && destLength > 0)
        units->append(reinterpret_cast<const char16_t*>(sink), static_cast<size_t>(std::min(destLength, 64)));
      if (QV_FAILED(r) || srcLength <= 0) {
        if (units) units->push_back(0xFFFF);  // marks the failure
        return;
      }
      at += static_cast<size_t>(srcLength);
    }
  }

  void Replay(UnicodeDecoder* d) const {
    for (const std::string& s : shifts) Feed(d, s.data(), s.size());
  }

  // After an invalid sequence: the decoder starts again and is given the
  // sequences that set its state, so that the text after the invalid one is
  // read in the same set as before it.
  void RestartDecoder() {
    decoder->Reset();
    Replay(decoder.get());
    held.clear();
    heldUnits.clear();
  }

  // Keeps the bytes of a character whose reading began quietly when they
  // may set the decoder's state: the first of a text (a byte-order mark),
  // or ones that begin as shift sequences do, with a control byte, "~" (HZ)
  // or "+" (UTF-7). Lead bytes of double-byte charsets, which are quiet
  // too, are not kept, so they do not push the designations out.
  void LogShift(const char* bytes, size_t n) {
    if (n == 0) return;
    const auto first = static_cast<unsigned char>(bytes[0]);
    const bool first_of_text = !readAny;
    readAny = true;
    if (!first_of_text && first >= 0x20 && first != '~' && first != '+') return;
    // The first stays (a byte-order mark, ISO-2022-KR's header); later
    // designations replace earlier ones, so the oldest of them go.
    if (shifts.size() == kShiftLog) shifts.erase(shifts.begin() + 1);
    shifts.emplace_back(bytes, n);
  }

  // Of bytes that gave no output, the longest first part that is whole
  // (shift or designation sequences, a byte-order mark): decoders may hold
  // a lead byte as quietly as they read an escape sequence. A decoder in the
  // same state, given the part and then two line feeds (in one of the forms
  // a charset may need: after a return to ASCII, or as UTF-16 or UTF-32
  // units), gives just the two line feeds when the part is whole; two, so
  // that a line feed cannot pass for the end of a cut unit. `held`: the
  // decoder said the last byte is part of something unfinished.
  size_t WholePart(const char* bytes, size_t n, bool held) {
    static constexpr std::string_view kLineFeeds[][2] = {
        {"\n", "\n"},
        {"\x1B(B\n", "\n"},
        {"~}\n", "\n"},
        {{"\n\0", 2}, {"\n\0", 2}},
        {{"\0\n", 2}, {"\0\n", 2}},
        {{"\n\0\0\0", 4}, {"\n\0\0\0", 4}},
        {{"\0\0\0\n", 4}, {"\0\0\0\n", 4}},
    };
    QvPtr<UnicodeDecoder> probe = NewDecoder();
    if (!probe) return 0;
    for (size_t k = held ? n - 1 : n; k > 0; --k) {
      for (const auto& lineFeeds : kLineFeeds) {
        probe->Reset();
        Replay(probe.get());
        std::u16string units;
        Feed(probe.get(), bytes, k, &units);
        if (!units.empty()) break;
        Feed(probe.get(), lineFeeds[0].data(), lineFeeds[0].size(), &units);
        Feed(probe.get(), lineFeeds[1].data(), lineFeeds[1].size(), &units);
        if (units == u"\n\n") return k;
      }
    }
    return 0;
  }

  // Whether the U+FFFD the decoder gave for `bytes` is the charset's own
  // character rather than its mark for bytes without one.
  bool OwnReplacement(const char* bytes, size_t n) {
    if (fromUnicode) return true;
    if (!fromEncoderTried) {
      fromEncoderTried = true;
      fromEncoder = kelvo::api::NewEncoder(fromName);
      if (fromEncoder) fromEncoder->SetErrorBehavior(kelvo::ON_ERROR_SIGNAL, nullptr, 0);
    }
    if (!fromEncoder) return false;
    fromEncoder->Reset();
    const Unichar replacement = 0xFFFD;
    char out[16];
    int32_t srcLength = 1, destLength = sizeof out;
    Result r = fromEncoder->Convert(&replacement, &srcLength, out, &destLength);
    return r == STATUS_OK && srcLength == 1 && static_cast<size_t>(destLength) <= n &&
           std::memcmp(out, bytes + n - static_cast<size_t>(destLength), static_cast<size_t>(destLength)) == 0;
  }

  // Encodes `units` into `out`: the bytes, with "?" (//TRANSLIT) or nothing
  // (//IGNORE) for what the target cannot represent. Returns the number of
  // units encoded; fewer than all when units[result] cannot be written and
  // neither option applies.
  size_t Encode(std::u16string_view units, std::string& out, size_t& irreversible, bool& skipped) {
    size_t done = 0;
    char bytes[512];
    while (done < units.size()) {
      int32_t srcLength = static_cast<int32_t>(std::min<size_t>(units.size() - done, 32));
      int32_t destLength = sizeof bytes;
      Result r = encoder->Convert(reinterpret_cast<const Unichar*>(units.data() + done), &srcLength, bytes,
                                  &destLength);
      out.append(bytes, static_cast<size_t>(std::clamp<int32_t>(destLength, 0, sizeof bytes)));
      const size_t before = done;
      done += static_cast<size_t>(std::clamp<int32_t>(srcLength, 0, static_cast<int32_t>(units.size() - done)));
      if (r == STATUS_ENC_NO_MAPPING && done > before) {
        const size_t bad = done - 1;
        // A pair is one character.
        if (IsHigh(units[bad]) && done < units.size() && IsLow(units[done])) ++done;
        if (options.translit) {
          const Unichar question = '?';
          int32_t one = 1;
          int32_t qLength = sizeof bytes;
          Result q = encoder->Convert(&question, &one, bytes, &qLength);
          if (QV_SUCCEEDED(q) && q != STATUS_ENC_NO_MAPPING)
            out.append(bytes, static_cast<size_t>(std::clamp<int32_t>(qLength, 0, sizeof bytes)));
          ++irreversible;  // replaced, or dropped where the target has no "?"
          continue;
        }
        if (options.ignore) {
          skipped = true;
          continue;
        }
        return bad;
      }
      if (QV_FAILED(r) || (srcLength <= 0 && r != STATUS_ENC_MORE_OUTPUT)) return done;
    }
    return done;
  }

  // How many of a character's first bytes `bytes` are a shift sequence in
  // front of the character's own bytes (the ones the target gives it when
  // already in its set), 0 when there is none.
  size_t ShiftInFront(std::u16string_view units, std::string_view bytes) {
    if (!probeEncoder) probeEncoder = kelvo::api::NewEncoder(toName);
    if (!probeEncoder || units.empty() || units.size() > 8) return 0;
    probeEncoder->SetErrorBehavior(kelvo::ON_ERROR_SIGNAL, nullptr, 0);
    auto once = [&](size_t times) {
      std::u16string text;
      for (size_t i = 0; i < times; ++i) text += units;
      probeEncoder->Reset();
      char out[256];
      int32_t srcLength = static_cast<int32_t>(text.size()), destLength = sizeof out;
      Result r = probeEncoder->Convert(reinterpret_cast<const Unichar*>(text.data()), &srcLength, out, &destLength);
      if (r != STATUS_OK || srcLength != static_cast<int32_t>(text.size())) return std::string("\xFF\xFF", 3);
      return std::string(out, static_cast<size_t>(destLength));
    };
    const std::string one = once(1), two = once(2);
    if (two.size() <= one.size() || two.compare(0, one.size(), one) != 0) return 0;
    const std::string_view own = std::string_view(two).substr(one.size());
    if (own.size() >= bytes.size() || bytes.substr(bytes.size() - own.size()) != own) return 0;
    return bytes.size() - own.size();
  }

  // Bytes that may begin a shift sequence in some charset, or hide a
  // character's middle (the digits of GB18030's four-byte form).
  static bool MayShift(unsigned char b) {
    return b == 0x1B || b == 0x0E || b == 0x0F || b == '~' || b == '+' || (b >= '0' && b <= '9');
  }

  // Of the bytes that may shift, the ones that end a run for this source:
  // those that are not a whole character alone from the initial state, and
  // those that can follow a lead byte without ending the character. The
  // others (digits outside GB18030, "~" outside HZ) stay in runs.
  void LearnStopBytes(UnicodeDecoder* probe) {
    for (int b = 0; b < 0x80; ++b) {
      const auto byte = static_cast<unsigned char>(b);
      if (!MayShift(byte)) continue;
      stop[b] = true;
      if (b == 0x1B || b == 0x0E || b == 0x0F) continue;  // state changes
      probe->Reset();
      const char one = static_cast<char>(b);
      Unichar out[8];
      int32_t srcLength = 1, destLength = 8;
      if (probe->Convert(&one, &srcLength, out, &destLength) != STATUS_OK || srcLength != 1 || destLength != 1 ||
          out[0] != b)
        continue;
      // Inside a character: after a lead byte, with more bytes after it
      // that make one character (GB18030's 81 30 81 30), not only after a
      // lead byte that waits for more whatever comes (EUC-JP's 8F).
      auto one_character = [&](const char* bytes, int32_t length) {
        probe->Reset();
        srcLength = length;
        destLength = 8;
        Result r = probe->Convert(bytes, &srcLength, out, &destLength);
        return r == STATUS_OK && srcLength == length && destLength >= 1 && destLength <= 2 && out[0] != 0xFFFD &&
               out[0] != b;
      };
      bool inside = false;
      for (int lead = 0x80; lead < 0x100 && !inside; ++lead) {
        probe->Reset();
        const char two[2] = {static_cast<char>(lead), static_cast<char>(b)};
        srcLength = 2;
        destLength = 8;
        Result r = probe->Convert(two, &srcLength, out, &destLength);
        if (QV_FAILED(r) || destLength > 0) continue;
        for (const char next : {'\x81', '\xA1', '\xE0', '\xFE'}) {
          const char three[4] = {two[0], two[1], next, static_cast<char>(b)};
          inside = inside || one_character(three, 3) || one_character(three, 4);
        }
      }
      stop[b] = inside;
    }
    for (int b = 0; b < 0x80; ++b)
      if (stop[b]) stopList.push_back(static_cast<unsigned char>(b));
  }

  void LearnFastPath() {
    QvPtr<UnicodeDecoder> probe = NewDecoder();
    QvPtr<kelvo::CharRepresentable> set = QvQuery<kelvo::CharRepresentable>(encoder.get());
    if (!probe) return;
    for (int b = 0; b < 0x80; ++b) {
      if (MayShift(static_cast<unsigned char>(b))) continue;
      probe->Reset();
      const char byte = static_cast<char>(b);
      Unichar out[4];
      int32_t srcLength = 1, destLength = 4;
      if (probe->Convert(&byte, &srcLength, out, &destLength) != STATUS_OK || srcLength != 1 || destLength != 1)
        return;
    }
    representable.assign(kelvo::kRepresentableSetWords, 0);
    if (toName.rfind("UTF-", 0) == 0) {
      // Every character (the surrogates are kept out of runs anyway).
      std::fill(representable.begin(), representable.end(), ~uint32_t{0});
      representsAll = true;
    } else if (!set || QV_FAILED(set->FillRepresentable(representable.data()))) {
      representable.clear();
      return;
    }
    clearBelow = 0;
    while (clearBelow < 0xD800 && clearBelow != 0xFFFD && Representable(static_cast<char16_t>(clearBelow))) ++clearBelow;
    LearnStopBytes(probe.get());
    int32_t bound = 0;
    if (QV_SUCCEEDED(encoder->GetMaxLength(nullptr, 4096, &bound)) && bound > 0)
      unitBound = std::max<size_t>((static_cast<size_t>(bound) + 4095) / 4096, 1);
    // ISO-2022-JP's whole state is the set its last escape sequence chose,
    // so runs may go through these sequences and start at one in any state.
    designates = fromName == "ISO-2022-JP";
    fastSource = true;
  }

  bool Representable(char16_t u) const { return (representable[u >> 5] >> (u & 31)) & 1; }

  // ESC ( B, ESC ( J, ESC $ @ and ESC $ B: sequences a run of ISO-2022-JP
  // may go through. 0 if `in` starts with none of them; else whether the
  // set chosen is single-byte (1) or double-byte (2).
  static int Designation(const char* in, size_t n) {
    if (n < 3 || in[0] != '\x1B') return 0;
    if (in[1] == '(' && (in[2] == 'B' || in[2] == 'J')) return 1;
    if (in[1] == '$' && (in[2] == '@' || in[2] == 'B')) return 2;
    return 0;
  }

  // Where a run may end: after a byte below 0x80 that does not stop runs
  // (the decoder holds nothing after it); in ISO-2022-JP, before an escape
  // sequence that does not follow one, or after any byte while the set is
  // single-byte. Scans [0, limit) and returns the last such end; the ends
  // are kept in `fastEnds` for ISO-2022-JP.
  size_t ScanRun(const char* in, size_t n, size_t limit, bool initial) {
    if (!designates) return EndBefore(in, Skip(in, 0, limit, false));
    // ISO-2022-JP: the ends while the set is single-byte are every byte's,
    // of which only the last before a sequence is kept (a first part of a
    // run then ends at a sequence or there).
    fastEnds.clear();
    bool single = initial;
    size_t i = 0;
    while (i < limit) {
      const size_t next = Skip(in, i, limit, true);
      if (next > i && single) fastEnds.push_back(next);
      i = next;
      if (i == limit || in[i] != '\x1B') break;
      if (i > 0 && !(i >= 3 && in[i - 3] == '\x1B') && (fastEnds.empty() || fastEnds.back() != i))
        fastEnds.push_back(i);
      const int set = Designation(in + i, n - i);
      if (set == 0 || i + 3 > limit) break;
      single = set == 1;
      i += 3;
    }
    return fastEnds.empty() ? 0 : fastEnds.back();
  }

  // The first byte in [i, limit) that stops runs (or, with `high`, is
  // from 0x80 up), or `limit`; sixteen at a time where few bytes stop runs.
  size_t Skip(const char* in, size_t i, size_t limit, bool high) const {
#if defined(__SSE2__)
    if (stopList.size() <= 4) {
      __m128i wanted[4];
      for (size_t k = 0; k < 4; ++k)
        wanted[k] = _mm_set1_epi8(static_cast<char>(k < stopList.size() ? stopList[k] : stopList.empty() ? 0x80 : stopList[0]));
      const int highMask = high ? 0xFFFF : 0;
      for (; i + 16 <= limit; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, wanted[0]), _mm_cmpeq_epi8(v, wanted[1])),
                                          _mm_or_si128(_mm_cmpeq_epi8(v, wanted[2]), _mm_cmpeq_epi8(v, wanted[3])));
        const int mask = _mm_movemask_epi8(hits) | (_mm_movemask_epi8(v) & highMask);
        if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
      }
    }
#endif
    for (; i < limit; ++i) {
      const auto b = static_cast<unsigned char>(in[i]);
      if (b >= 0x80 ? high : stop[b]) return i;
    }
    return limit;
  }

  // The last end of a run at or before `at`.
  size_t EndBefore(const char* in, size_t at) const {
    if (!designates) {
      while (at > 0 && static_cast<unsigned char>(in[at - 1]) >= 0x80) --at;
      return at;
    }
    auto it = std::upper_bound(fastEnds.begin(), fastEnds.end(), at);
    return it == fastEnds.begin() ? 0 : *(it - 1);
  }

  // The decoder as it was before a run: the state its shift sequences set.
  void RewindDecoder() {
    decoder->Reset();
    Replay(decoder.get());
  }

  // Decodes [0, end) from the state before the run into fastUnits; the
  // number of units, or -1 unless it all went through.
  int64_t DecodeRun(const char* in, size_t end) {
    int32_t bound = 0;
    if (QV_FAILED(decoder->GetMaxLength(in, static_cast<int32_t>(end), &bound)) || bound <= 0) return -1;
    if (fastUnits.size() < static_cast<size_t>(bound) + 16) fastUnits.resize(static_cast<size_t>(bound) + 16);
    int32_t srcLength = static_cast<int32_t>(end);
    int32_t destLength = static_cast<int32_t>(fastUnits.size());
    Result r = decoder->Convert(in, &srcLength, reinterpret_cast<Unichar*>(fastUnits.data()), &destLength);
    if (r != STATUS_OK || srcLength != static_cast<int32_t>(end) || destLength < 0 ||
        static_cast<size_t>(destLength) > fastUnits.size())
      return -1;
    return destLength;
  }

  // The units of a run the target writes as they are: none marks bytes
  // without a character, no surrogate, each in the target's set.
  size_t CleanUnits(size_t units) const {
    auto bad = [&](size_t i) {
      const char16_t u = fastUnits[i];
      return u == 0xFFFD || IsHigh(u) || IsLow(u) || !Representable(u);
    };
    size_t i = 0;
#if defined(__SSE2__)
    // Eight at a time: for a target of every character, no surrogate and
    // no U+FFFD; else all below the first character the target lacks.
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i base = _mm_set1_epi16(static_cast<short>(0xD800 ^ 0x8000));
    const __m128i span = _mm_set1_epi16(static_cast<short>(0x0800 ^ 0x8000));
    const __m128i replacement = _mm_set1_epi16(static_cast<short>(0xFFFD));
    const __m128i below = _mm_set1_epi16(static_cast<short>(clearBelow ^ 0x8000));
    for (; i + 8 <= units; i += 8) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fastUnits.data() + i));
      __m128i trouble;
      if (representsAll) {
        const __m128i offset = _mm_xor_si128(_mm_sub_epi16(_mm_xor_si128(v, flip), base), flip);
        trouble = _mm_or_si128(_mm_cmplt_epi16(offset, span), _mm_cmpeq_epi16(v, replacement));
      } else {
        trouble = _mm_cmplt_epi16(_mm_xor_si128(v, flip), below);
        trouble = _mm_cmpeq_epi16(trouble, _mm_setzero_si128());  // not below
      }
      if (_mm_movemask_epi8(trouble) == 0) continue;
      for (size_t j = i; j < i + 8; ++j)
        if (bad(j)) return j;
    }
#endif
    for (; i < units; ++i)
      if (bad(i)) return i;
    return units;
  }

  // How many of the first `units` units surely fit in `room`, by the
  // target's bound.
  size_t UnitsThatFit(size_t units, size_t room) {
    auto fits = [&](size_t k) {
      int32_t bound = 0;
      return QV_SUCCEEDED(encoder->GetMaxLength(nullptr, static_cast<int32_t>(k), &bound)) && bound >= 0 &&
             static_cast<size_t>(bound) <= room;
    };
    if (fits(units)) return units;
    size_t low = 0, high = units;  // fits(low), !fits(high)
    while (high - low > 1) {
      const size_t mid = low + (high - low) / 2;
      (fits(mid) ? low : high) = mid;
    }
    return low;
  }

  // Converts a run of whole characters at once, where one at a time is
  // not needed to keep the pointers exact: the decoder holding nothing, in
  // its initial state or (ISO-2022-JP) at an escape sequence that sets it,
  // the run ending where the decoder holds nothing, every character of it
  // writable by the target, and room for the target's bound. When only a
  // first part of the run is so (a character the target lacks, invalid
  // bytes, too little room), that part goes through, up to the last end
  // of a run before the trouble. Returns the bytes converted; 0 when the
  // text here is better read one character at a time, with the decoder as
  // it was.
  size_t Fast(const char* in, size_t n, char* out, size_t room) {
    lastFastWritten = 0;
    const bool initial = shifts.empty();
    if (!initial && (!designates || Designation(in, n) == 0)) return 0;
    // Near the end of the output a run is no longer than the target's
    // bound lets fit (decoders give at most a unit per byte), so that it
    // seldom needs cutting.
    size_t end = ScanRun(in, n, std::min({n, fastRun, std::max<size_t>(room / unitBound, 64)}), initial);
    if (end < 16) return 0;
    int64_t decoded = DecodeRun(in, end);
    size_t good = decoded < 0 ? 0 : CleanUnits(static_cast<size_t>(decoded));
    size_t take = decoded < 0 ? 0 : UnitsThatFit(good, room);
    const bool roomOnly = decoded >= 0 && good == static_cast<size_t>(decoded) && take < good;
    const bool readWhole = decoded >= 0;  // the trouble is a character, not the bytes
    if (decoded < 0 || take < static_cast<size_t>(decoded)) {
      // Only a first part: where its units end in the input, then back to
      // the last end of a run there.
      size_t part = 0;
      if (take >= 16 && fromUtf8) {
        // UTF-8 shows where each unit's character starts.
        size_t seen = 0;
        for (part = 0; part < end; ++part) {
          const auto b = static_cast<unsigned char>(in[part]);
          if ((b & 0xC0) == 0x80) continue;
          seen += b >= 0xF0 ? 2 : 1;
          if (seen > take) break;
        }
      } else if (take >= 16) {
        RewindDecoder();
        int32_t srcLength = static_cast<int32_t>(end);
        int32_t destLength = static_cast<int32_t>(take);
        decoder->Convert(in, &srcLength, reinterpret_cast<Unichar*>(fastUnits.data()), &destLength);
        part = EndBefore(in, static_cast<size_t>(std::clamp<int32_t>(srcLength, 0, static_cast<int32_t>(end))));
      }
      RewindDecoder();
      decoded = part >= 16 ? DecodeRun(in, part) : -1;
      if (decoded < 0 || CleanUnits(static_cast<size_t>(decoded)) != static_cast<size_t>(decoded) ||
          UnitsThatFit(static_cast<size_t>(decoded), room) != static_cast<size_t>(decoded)) {
        RewindDecoder();
        // Only the room was short: the next call has more.
        if (roomOnly) return 0;
        // Text that often needs the character-at-a-time path tries shorter
        // runs, and not at once: after the character in the way, when it
        // is known (two close together, as quotation marks are), else
        // after as many as a run has bytes.
        fastRun = std::max<size_t>(fastRun / 4, 64);
        fastPause = readWhole && good < 16 ? good + 2 : fastRun;
        return 0;
      }
      end = part;
      if (!roomOnly) fastRun = std::clamp<size_t>(2 * part, 256, kFastRunMax);
    } else {
      fastRun = std::min<size_t>(fastRun * 2, kFastRunMax);
    }
    const size_t units = static_cast<size_t>(decoded);
    int32_t unitsLength = static_cast<int32_t>(units);
    int32_t written = static_cast<int32_t>(std::min<size_t>(room, kInt32Max));
    Result r = encoder->Convert(reinterpret_cast<const Unichar*>(fastUnits.data()), &unitsLength, out, &written);
    lastFastWritten = static_cast<size_t>(std::max(written, 0));
    if (r != STATUS_OK || unitsLength != static_cast<int32_t>(units)) {
      // Not what the set and the bound promised: the bytes written stand,
      // the rest of the run is read again one character at a time.
      // (With no mapping, the count includes the character that has none.)
      const size_t k = static_cast<size_t>(std::max(unitsLength, 0));
      return FastRecover(in, end, r == STATUS_ENC_NO_MAPPING && k > 0 ? k - 1 : k);
    }
    LogDesignations(in, end);
    return end;
  }

  // The escape sequences a run went through, for a decoder that starts
  // again; a run never ends right after one, so each is followed by a
  // character of the run, as a sequence read one character at a time is.
  void LogDesignations(const char* in, size_t end) {
    if (!designates) return;
    // From the end back: the log keeps the first of a text and the last
    // others, so at most that many of a long run's matter.
    fastGroups.clear();
    constexpr size_t kEnough = kShiftLog + 1;
    size_t p = end;
    while (p > 0 && fastGroups.size() <= kEnough) {
      --p;
      if (in[p] != '\x1B' || Designation(in + p, end - p) == 0) continue;
      if (!fastGroups.empty() && fastGroups.back().first == p + 3) {
        fastGroups.back().first = p;
        fastGroups.back().second += 3;
      } else {
        if (fastGroups.size() == kEnough) break;
        fastGroups.emplace_back(p, 3);
      }
    }
    std::reverse(fastGroups.begin(), fastGroups.end());
    if (fastGroups.size() < kEnough) {
      // All of them: logged in turn.
      for (const auto& [at, length] : fastGroups) LogShift(in + at, length);
      return;
    }
    if (shifts.empty()) {
      // The first of the text, from the start forward.
      const char* escape = static_cast<const char*>(std::memchr(in, 0x1B, end));
      size_t j = static_cast<size_t>(escape - in);
      const size_t at = j;
      while (Designation(in + j, end - j) != 0) j += 3;
      LogShift(in + at, j - at);
    }
    for (size_t g = fastGroups.size() - (kShiftLog - 1); g < fastGroups.size(); ++g)
      LogShift(in + fastGroups[g].first, fastGroups[g].second);
  }
  std::vector<std::pair<size_t, size_t>> fastGroups;

  // After the encoder stopped at unit `k` of a run (which the set of
  // writable characters should rule out): the decoder reads the run again
  // from its state before it up to the character with that unit, and the
  // conversion goes on from there one character at a time.
  size_t FastRecover(const char* in, size_t end, size_t k) {
    RewindDecoder();
    size_t produced = 0;
    if (k == 0) return 0;
    for (size_t i = 0; i < end && produced < k; ++i) {
      Unichar out[16];
      int32_t srcLength = 1, destLength = 16;
      decoder->Convert(in + i, &srcLength, out, &destLength);
      produced += static_cast<size_t>(std::max(destLength, 0));
      if (produced >= k) {
        LogDesignations(in, i + 1);
        return i + 1;
      }
    }
    return 0;
  }
  static constexpr size_t kFastRunMax = 16384;
  size_t lastFastWritten = 0;
  size_t fastRun = kFastRunMax;  // bytes a run tries
  size_t fastPause = 0;    // bytes to read one character at a time before the next try
  bool stop[0x80] = {};    // bytes below 0x80 that end a run
  bool designates = false;  // runs go through ISO-2022-JP's escape sequences
  std::vector<unsigned char> stopList;  // the bytes of `stop`
  size_t unitBound = 4;  // the target's bytes per unit at most
  uint32_t clearBelow = 0;  // the target writes every character below this
  bool representsAll = false;  // the target writes every character
  std::vector<size_t> fastEnds;

  // The bytes that return the output to its initial state; the encoder is
  // in it afterwards.
  void ComputeClosing() {
    char bytes[256];
    for (;;) {
      int32_t destLength = sizeof bytes;
      Result r = encoder->Finish(bytes, &destLength);
      if (destLength > 0) closing.append(bytes, static_cast<size_t>(std::min<int32_t>(destLength, sizeof bytes)));
      if (r != STATUS_ENC_MORE_OUTPUT || destLength <= 0) break;
    }
    encoder->Reset();
  }

  size_t Convert(char** inbuf, size_t* inbytesleft, char** outbuf, size_t* outbytesleft);
  size_t Flush(char** outbuf, size_t* outbytesleft);
};

size_t kelvo_iconv_handle::Flush(char** outbuf, size_t* outbytesleft) {
  if (outbuf && *outbuf && outbytesleft) {
    if (closing.empty()) ComputeClosing();
    if (closing.size() > *outbytesleft) {
      errno = E2BIG;
      return kFailed;
    }
    std::memcpy(*outbuf, closing.data(), closing.size());
    *outbuf += closing.size();
    *outbytesleft -= closing.size();
  } else {
    encoder->Reset();
  }
  closing.clear();
  decoder->Reset();
  shifts.clear();
  readAny = false;
  ForgetInput();
  return 0;
}

size_t kelvo_iconv_handle::Convert(char** inbuf, size_t* inbytesleft, char** outbuf, size_t* outbytesleft) {
  const char* const in = *inbuf;
  const size_t n = inbytesleft ? *inbytesleft : 0;
  char* const out = outbuf && outbytesleft ? *outbuf : nullptr;
  const size_t room = out ? *outbytesleft : 0;

  size_t committed = 0;  // input converted: *inbuf moves past it
  size_t written = 0;
  size_t irreversible = 0;
  bool skipped = false;
  auto answer = [&](int error) -> size_t {
    *inbuf += committed;
    if (inbytesleft) *inbytesleft -= committed;
    if (out) {
      *outbuf += written;
      *outbytesleft -= written;
    }
    if (error == 0 && skipped && !options.translit) error = EILSEQ;
    if (error != 0) {
      errno = error;
      return kFailed;
    }
    return irreversible;
  };
  auto put = [&](std::string_view bytes) {
    std::memcpy(out + written, bytes.data(), bytes.size());
    written += bytes.size();
  };

  // A return to the initial state an earlier flush could not write comes first.
  if (!closing.empty()) {
    if (closing.size() > room) return answer(E2BIG);
    put(closing);
    closing.clear();
  }

  bool lastHeld = false;  // the decoder's last answer was that it needs more input
  size_t fed = 0;       // input the decoder has read
  size_t boundary = 0;  // where the character being read starts, with the quiet bytes before it
  std::u16string units;  // of the character being read
  bool resumed = false;  // a character of the last call's, given again
  if (pending) {
    if (n >= pendingBytes.size() && std::memcmp(in, pendingBytes.data(), pendingBytes.size()) == 0) {
      if (pendingInvalid) return answer(EILSEQ);
      fed = pendingBytes.size();
      resumed = true;
    } else {
      ForgetInput();
    }
  } else if (!held.empty()) {
    if (n >= held.size() && std::memcmp(in, held.data(), held.size()) == 0) {
      fed = held.size();
      lastHeld = heldLast;
      units = std::move(heldUnits);
      held.clear();
      heldUnits.clear();
    } else if (n < held.size() && std::memcmp(in, held.data(), n) == 0) {
      return answer(EINVAL);  // still cut, and nothing new
    } else {
      RestartDecoder();
    }
  }

  Unichar buffer[16];
  for (;;) {
    std::string output;
    size_t charIrreversible = 0;
    bool charSkipped = false;
    std::u16string character;
    if (resumed) {
      resumed = false;
      output = std::move(pendingOutput);
      units = std::move(pendingUnits);
      character = std::move(pendingCharacter);
      charIrreversible = pendingIrreversible;
      charSkipped = pendingSkipped;
      ForgetInput();
    } else {
      if (fastPause > 0) --fastPause;
      if (fastSource && fastPause == 0 && (shifts.empty() || designates) && readAny && units.empty() && fed == boundary && fed < n &&
          out) {
        const size_t run = Fast(in + fed, n - fed, out + written, room - written);
        written += lastFastWritten;
        if (run > 0) {
          fed = committed = boundary = fed + run;
          continue;
        }
      }
      // Read one character: bytes one at a time until the decoder gives units.
      bool ready = false;
      while (!ready) {
        if (fed == n) {
          const size_t whole = units.empty() && fed > boundary ? WholePart(in + boundary, fed - boundary, lastHeld) : 0;
          LogShift(in + boundary, whole);
          committed = boundary + whole;
          if (committed == fed) return answer(0);
          held.assign(in + committed, fed - committed);
          heldUnits = std::move(units);
          heldLast = lastHeld;
          return answer(EINVAL);
        }
        int32_t srcLength = 1;
        int32_t destLength = 16;
        Result r = decoder->Convert(in + fed, &srcLength, buffer, &destLength);
        if (QV_FAILED(r) || (srcLength <= 0 && destLength <= 0)) {
          // An invalid sequence, from the end of the whole quiet bytes: the
          // bytes held before this one when the decoder did not read it,
          // else up to and with it.
          const size_t start =
              boundary + (units.empty() && fed > boundary ? WholePart(in + boundary, fed - boundary, lastHeld) : 0);
          LogShift(in + boundary, start - boundary);
          const size_t next = srcLength <= 0 && fed > start ? fed : fed + 1;
          RestartDecoder();
          units.clear();
          if (!options.ignore) {
            committed = start;
            return answer(EILSEQ);
          }
          skipped = true;
          fed = boundary = committed = next;
          continue;
        }
        fed += 1;
        lastHeld = r == STATUS_MORE_INPUT;
        units.append(reinterpret_cast<const char16_t*>(buffer), static_cast<size_t>(std::clamp(destLength, 0, 16)));
        // Nothing yet, or a high surrogate whose partner comes next: read on.
        // (UTF-8 has no partner to give: its surrogates are invalid alone;
        // nor has a text whose surrogate before this one is already lone.)
        ready = !units.empty() &&
                (!IsHigh(units.back()) || fromUtf8 ||
                 HasLoneSurrogate(std::u16string_view(units).substr(0, units.size() - 1))) &&
                r != STATUS_MORE_INPUT;
      }
      if (fed - boundary > 1) LogShift(in + boundary, fed - boundary);
      readAny = true;

      // A surrogate without its partner (which some decoders let through
      // from UTF-8 of a surrogate or from broken UTF-16) is invalid input:
      // iconv's output is well-formed text. //IGNORE drops just the
      // surrogate.
      if (HasLoneSurrogate(units)) {
        if (!options.ignore) {
          committed = boundary;
          pending = pendingInvalid = true;
          pendingBytes.assign(in + committed, fed - committed);
          return answer(EILSEQ);
        }
        skipped = true;
        DropLoneSurrogates(units);
        if (units.empty()) {
          committed = boundary = fed;
          continue;
        }
      }
      // U+FFFD for bytes that have no character is invalid input to iconv
      // (also when the decoder gave it with the character after them).
      const bool replacement = units.find(u'\xFFFD') != std::u16string::npos;
      if (replacement && !fromUnicode &&
          (units.size() > 1 || !OwnReplacement(in + boundary, fed - boundary))) {
        if (!options.ignore) {
          committed = boundary;
          pending = pendingInvalid = true;
          pendingBytes.assign(in + committed, fed - committed);
          return answer(EILSEQ);
        }
        skipped = true;
        std::erase(units, u'\xFFFD');
        if (units.empty()) {
          committed = boundary = fed;
          continue;
        }
      }
    }

    if (character.empty()) character = units;
    if (written == room && output.empty()) {
      // A full output ends the call at a whole character, as in iconv,
      // even one that would write nothing.
      pending = true;
      pendingBytes.assign(in + committed, fed - committed);
      pendingUnits = std::move(units);
      pendingCharacter = std::move(character);
      pendingIrreversible = charIrreversible;
      pendingSkipped = charSkipped;
      return answer(E2BIG);
    }
    // Encode the character whole, then write it if it fits.
    const size_t encoded = Encode(units, output, charIrreversible, charSkipped);
    const bool unmappable = encoded < units.size();
    if (output.size() > room - written) {
      // No room: the character stays unread. A shift sequence in front of
      // its bytes is written if it fits, as the target is in that set now.
      // (A character //TRANSLIT replaced is written as "?".)
      const size_t shift =
          unmappable ? 0 : ShiftInFront(charIrreversible > 0 && units.size() <= 2 ? u"?" : character, output);
      if (shift > 0 && shift <= room - written) {
        put(std::string_view(output).substr(0, shift));
        output.erase(0, shift);
      }
      pending = true;
      pendingBytes.assign(in + committed, fed - committed);
      pendingOutput = std::move(output);
      pendingUnits = units.substr(encoded);
      pendingCharacter = std::move(character);
      pendingIrreversible = charIrreversible;
      pendingSkipped = charSkipped;
      return answer(E2BIG);
    }
    put(output);
    irreversible += charIrreversible;
    skipped = skipped || charSkipped;
    if (unmappable) {
      pending = true;
      pendingBytes.assign(in + committed, fed - committed);
      pendingUnits = units.substr(encoded);
      return answer(EILSEQ);
    }
    committed = boundary = fed;
    units.clear();
  }
}

extern "C" {

kelvo_iconv_t kelvo_iconv_open(const char* tocode, const char* fromcode) {
  const auto fail = [](int error) {
    errno = error;
    return reinterpret_cast<kelvo_iconv_t>(-1);
  };
  if (!tocode || !fromcode) return fail(EINVAL);
  try {
    Options options, ignored;
    std::string to = SplitSuffixes(tocode, options);
    std::string from = SplitSuffixes(fromcode, ignored);
    // An empty name is the locale's charset, as for iconv_open.
    if (to.empty()) to = nl_langinfo(CODESET);
    if (from.empty()) from = nl_langinfo(CODESET);
    kelvo::Expected<kelvo::Charset> target = kelvo::Charset::for_label(to);
    kelvo::Expected<kelvo::Charset> source = kelvo::Charset::for_label(from);
    if (!target || !source || !target->can_encode() || !source->can_decode()) return fail(EINVAL);
    auto h = std::make_unique<kelvo_iconv_handle>();
    h->options = options;
    h->source = *source;
    h->toName = target->name();
    h->fromName = source->name();
    h->fromUnicode = source->name().rfind("UTF-", 0) == 0;
    h->fromUtf8 = source->name() == "UTF-8";
    h->decoder = h->NewDecoder();
    h->encoder = kelvo::api::NewEncoder(target->name());
    if (!h->decoder || !h->encoder) return fail(EINVAL);
    h->encoder->SetErrorBehavior(kelvo::ON_ERROR_SIGNAL, nullptr, 0);
    h->LearnFastPath();
    return h.release();
  } catch (const std::bad_alloc&) {
    return fail(ENOMEM);
  } catch (...) {
    return fail(EINVAL);
  }
}

size_t kelvo_iconv(kelvo_iconv_t cd, char** inbuf, size_t* inbytesleft, char** outbuf, size_t* outbytesleft) {
  if (!cd || cd == reinterpret_cast<kelvo_iconv_t>(-1) || cd->magic != kMagic) {
    errno = EBADF;
    return kFailed;
  }
  try {
    if (!inbuf || !*inbuf) return cd->Flush(outbuf, outbytesleft);
    return cd->Convert(inbuf, inbytesleft, outbuf, outbytesleft);
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
    return kFailed;
  } catch (...) {
    errno = EINVAL;
    return kFailed;
  }
}

int kelvo_iconv_close(kelvo_iconv_t cd) {
  if (!cd || cd == reinterpret_cast<kelvo_iconv_t>(-1) || cd->magic != kMagic) {
    errno = EBADF;
    return -1;
  }
  cd->magic = 0;
  delete cd;
  return 0;
}

}  // extern "C"
