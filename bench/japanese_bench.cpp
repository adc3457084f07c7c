// The Japanese converters beside ICU and glibc iconv in the same run:
// Shift_JIS, EUC-JP and ISO-2022-JP decoding, ISO-2022-JP encoding.
//
// Text: the Japanese manual pages of the cjk corpus (every line with kana),
// repeated to at least 1 MiB, kept to the characters that all three charsets
// write and read back unchanged under the default reading. kelvo's encoders
// write the bytes; every row first checks that its converter gives the text
// (decode) or kelvo's bytes (encode) and fails with "differs" otherwise.
// ICU decodes Shift_JIS as windows-31j and iconv as CP932, which read these
// characters alike. Rates are bytes per second of the charset's bytes.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

using namespace kelvo;
using kelvo_bench::DecodeRoom;
using kelvo_bench::EncodeRoom;
using kelvo_bench::kFailed;

const char* const kCharsets[] = {"Shift_JIS", "EUC-JP", "ISO-2022-JP"};

// Tests one UTF-16 unit by itself. The converters are made anew for each charset and call, so no
// shift state carries over from an earlier character. A missing converter or a failed conversion
// counts as no round trip.
bool RoundTrips(Unichar c) {
  for (const char* charset : kCharsets) {
    QvPtr<UnicodeEncoder> enc = kelvo_bench::KelvoEncoder(charset);
    QvPtr<UnicodeDecoder> dec = kelvo_bench::KelvoDecoder(charset);
    std::string bytes;
    std::u16string back;
    if (!enc || !dec || !kelvo_bench::KelvoEncode(*enc, std::u16string(1, c), bytes) ||
        !kelvo_bench::KelvoDecode(*dec, bytes, back) || back != std::u16string(1, c))
      return false;
  }
  return true;
}

// Built once, on first use, and shared by all rows; the reference stays valid afterwards.
const std::u16string& JapaneseText() {
  static const std::u16string text = [] {
    const std::u16string& cjk = kelvo_bench::CorpusUtf16("cjk");
    std::u16string japanese;
    size_t lineStart = 0;
    for (size_t i = 0; i < cjk.size(); ++i) {
      if (cjk[i] != u'\n') continue;
      // The line keeps its newline, so the joined lines stay separate.
      const std::u16string line = cjk.substr(lineStart, i + 1 - lineStart);
      lineStart = i + 1;
      bool kana = false;
      // The range spans hiragana and katakana. One such character keeps the whole line, kanji
      // included, while the Chinese lines of the corpus drop out.
      for (char16_t c : line) kana = kana || (c >= 0x3041 && c <= 0x30FF);
      if (kana) japanese += line;
    }
    // One slot per UTF-16 unit: -1 is untested, 0 dropped, 1 kept. Repeated characters thus cost
    // one round trip, not one per occurrence.
    std::vector<signed char> keep(0x10000, -1);
    std::u16string kept;
    for (char16_t c : japanese) {
      if (keep[c] < 0) keep[c] = RoundTrips(c) ? 1 : 0;
      if (keep[c]) kept += c;
    }
    // The limit counts two bytes per unit, so whole copies are added until there are at least
    // 524,288 units.
    std::u16string t;
    while (t.size() * 2 < (1u << 20)) t += kept;
    return t;
  }();
  return text;
}

// Caches kelvo's encoding of the text per charset. References into a std::map survive later
// insertions, so a row may hold its result while other charsets are added.
const std::string& Bytes(const std::string& charset) {
  static std::map<std::string, std::string> cache;
  std::string& b = cache[charset];
  if (b.empty()) {
    QvPtr<UnicodeEncoder> enc = kelvo_bench::KelvoEncoder(charset);
    // Clearing drops partial output, so a failed encoding is not taken for the charset's bytes;
    // the empty entry is tried again on the next call.
    if (!enc || !kelvo_bench::KelvoEncode(*enc, JapaneseText(), b)) b.clear();
  }
  return b;
}

// `run` returns the units written or kFailed. The buffer is allocated and the result checked
// before the timed loop, so neither counts towards the rate.
template <class Runner>
void Decode(benchmark::State& state, const std::string& charset, Runner run) {
  const std::string& in = Bytes(charset);
  std::u16string out(DecodeRoom(in.size()), u'\0');
  const size_t n = run(in, out.data(), out.size());
  // kFailed must be ruled out before n serves as a length. The comparison sets the first n units
  // against the whole text, so a converter that stops early fails too.
  if (n == kFailed || out.compare(0, n, JapaneseText()) != 0 || n != JapaneseText().size()) {
    state.SkipWithError("differs from the text");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(run(in, out.data(), out.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

// The mirror of Decode, with kelvo's bytes as the expected result.
template <class Runner>
void Encode(benchmark::State& state, const std::string& charset, Runner run) {
  const std::string& want = Bytes(charset);
  const std::u16string& in = JapaneseText();
  std::string out(EncodeRoom(in.size()), '\0');
  const size_t n = run(in, out.data(), out.size());
  if (n == kFailed || out.compare(0, n, want) != 0 || n != want.size()) {
    state.SkipWithError("differs from kelvo's bytes");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(run(in, out.data(), out.size()));
  // Counts the bytes written, not the UTF-16 read, so that encode and decode rates share a unit.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * want.size()));
}

// The names under which the three libraries know one charset.
struct Peer {
  const char* kelvo;
  const char* icu;
  const char* iconv;
};
const Peer kPeers[] = {
    {"Shift_JIS", "windows-31j", "CP932"},
    {"EUC-JP", "EUC-JP", "EUC-JP"},
    {"ISO-2022-JP", "ISO-2022-JP", "ISO-2022-JP"},
};

bool Register() {
  for (const Peer& p : kPeers) {
    const std::string charset = p.kelvo;
    const std::string base = "decode/" + charset + "/japanese/";
    // The row runs after Register has returned, so it captures its strings by value. The converter
    // is made inside the row but ahead of the timed loop.
    benchmark::RegisterBenchmark((base + "kelvo").c_str(), [charset](benchmark::State& s) {
      QvPtr<UnicodeDecoder> dec = kelvo_bench::KelvoDecoder(charset);
      // Capturing by reference is fine here, because Decode finishes before the converter goes out
      // of scope.
      Decode(s, charset, [&](const std::string& in, Unichar* out, size_t room) {
        return kelvo_bench::KelvoDecode(*dec, in, out, room);
      });
    });
    const std::string icu = p.icu, iconv = p.iconv;
    benchmark::RegisterBenchmark((base + "icu").c_str(), [charset, icu](benchmark::State& s) {
      kelvo_bench::IcuRunner r(icu);
      Decode(s, charset, [&](const std::string& in, Unichar* out, size_t room) { return r.Decode(in, out, room); });
    });
    benchmark::RegisterBenchmark((base + "iconv").c_str(), [charset, iconv](benchmark::State& s) {
      kelvo_bench::IconvRunner r(iconv);
      Decode(s, charset, [&](const std::string& in, Unichar* out, size_t room) { return r.Decode(in, out, room); });
    });
  }
  // All three libraries take this same name, so the encode rows need no Peer entry.
  const std::string charset = "ISO-2022-JP";
  benchmark::RegisterBenchmark("encode/ISO-2022-JP/japanese/kelvo", [charset](benchmark::State& s) {
    QvPtr<UnicodeEncoder> enc = kelvo_bench::KelvoEncoder(charset);
    Encode(s, charset, [&](const std::u16string& in, char* out, size_t room) {
      return kelvo_bench::KelvoEncode(*enc, in, out, room);
    });
  });
  benchmark::RegisterBenchmark("encode/ISO-2022-JP/japanese/icu", [charset](benchmark::State& s) {
    kelvo_bench::IcuRunner r(charset);
    Encode(s, charset, [&](const std::u16string& in, char* out, size_t room) { return r.Encode(in, out, room); });
  });
  benchmark::RegisterBenchmark("encode/ISO-2022-JP/japanese/iconv", [charset](benchmark::State& s) {
    kelvo_bench::IconvRunner r(charset);
    Encode(s, charset, [&](const std::u16string& in, char* out, size_t room) { return r.Encode(in, out, room); });
  });
  return true;
}

// Initialising this constant adds the rows at program start; the texts are built only when a row
// first asks for them.
const bool registered = Register();

}  // namespace
