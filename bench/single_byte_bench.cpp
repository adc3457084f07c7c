// Single-byte decoding and encoding of real text: windows-1252, windows-1251,
// KOI8-R and ISO-8859-7, each beside ICU and glibc iconv in the same run
// (bench/README says how to build and run). The corpora have no Greek text,
// so ISO-8859-7 also runs over a Greek paragraph kept here, encoded whole and
// in pieces of 64 units (one conversion each, as short strings are), which
// shows what a call costs besides its characters.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_support.h"

namespace {

using namespace kelvo;

using kelvo_bench::CharsetBench;
using kelvo_bench::RegisterCharsetBenchmarks;

// The initialiser runs at program start, which puts these rows in the benchmark list. Its value
// has no other use.
const bool registered = [] {
  RegisterCharsetBenchmarks({.label = "windows-1252", .kelvoName = "windows-1252", .icuName = "windows-1252",
                             .iconvName = "CP1252", .corpora = {"english"}});
  RegisterCharsetBenchmarks({.label = "windows-1251", .kelvoName = "windows-1251", .icuName = "windows-1251",
                             .iconvName = "CP1251", .corpora = {"russian", "english"}});
  RegisterCharsetBenchmarks({.label = "KOI8-R", .kelvoName = "KOI8-R", .icuName = "KOI8-R",
                             .iconvName = "KOI8-R", .corpora = {"russian", "english"}});
  // kelvo's ISO-8859-7 is the 1987 edition: ICU (2003) differs in 0xA1,
  // 0xA2, 0xA4, 0xA5 and 0xAA, none of which the texts use.
  RegisterCharsetBenchmarks({.label = "ISO-8859-7", .kelvoName = "ISO-8859-7", .icuName = "ISO-8859-7",
                             .iconvName = "ISO-8859-7", .corpora = {"english"}});
  return true;
}();

// Modern Greek prose, about 1 MiB once repeated.
const std::u16string& GreekText() {
  static const std::u16string text = [] {
    const std::u16string paragraph =
        u"Η γλώσσα μου έδωσαν ελληνική· το σπίτι φτωχικό στις αμμουδιές του Ομήρου. Μονάχη έγνοια η "
        u"γλώσσα μου στις αμμουδιές του Ομήρου. Εκεί σπάροι και πέρκες, ανεμόδαρτα ρήματα, ρεύματα "
        u"πράσινα μες στα γαλάζια, όσα είδα στα σπλάχνα μου να φωτίζονται. Σήμερα, 12 Μαΐου 2024, "
        u"η θερμοκρασία έφτασε τους 28 βαθμούς και ο ουρανός ήταν καθαρός.\n";
    // Whole paragraphs are added until there are at least 1,048,576 units. The size is counted in
    // units, since each of them becomes one byte in ISO-8859-7.
    std::u16string t;
    while (t.size() < (1u << 20)) t += paragraph;
    return t;
  }();
  return text;
}

// `bytes` is the size of the charset's side in both directions, so decode and encode rates compare
// directly. Ten iterations over 1,000,000 bytes report 10,000,000.
void Count(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// ICU makes the reference bytes, so kelvo is measured against an independent encoder. Each call
// encodes the text again, which is why the rows call it before their timed loop.
std::string GreekBytes() {
  kelvo_bench::IcuRunner icu("ISO-8859-7");
  std::string bytes(kelvo_bench::EncodeRoom(GreekText().size()), '\0');
  // Encode returns the number of bytes written, and the resize cuts off the unused room behind
  // them.
  bytes.resize(icu.Encode(GreekText(), bytes.data(), bytes.size()));
  return bytes;
}

// One decode row: `run` converts the bytes into the buffer and returns the
// units written; kelvo's output must be ICU's text.
template <class Run>
void GreekDecode(benchmark::State& state, Run run, bool check) {
  const std::string in = GreekBytes();
  std::u16string out(kelvo_bench::DecodeRoom(in.size()), u'\0');
  // Declared outside the loop so that the last iteration's count is still there for the checks,
  // which run after timing.
  size_t n = 0;
  for (auto _ : state) {
    n = run(in, out.data(), out.size());
    benchmark::DoNotOptimize(out.data());
  }
  // The failure value is tested first because the next check uses n as a length.
  if (n == kelvo_bench::kFailed) state.SkipWithError("decode failed");
  else if (check && out.compare(0, n, GreekText()) != 0) state.SkipWithError("kelvo's text differs from ICU's");
  Count(state, in.size());
}

// Follows GreekDecode in the other direction. `check` is true only for kelvo: the expected bytes
// come from ICU itself, and iconv's row tests for failure alone.
template <class Run>
void GreekEncode(benchmark::State& state, Run run, bool check) {
  const std::string expected = GreekBytes();
  std::string out(kelvo_bench::EncodeRoom(GreekText().size()), '\0');
  size_t n = 0;
  for (auto _ : state) {
    n = run(GreekText(), out.data(), out.size());
    benchmark::DoNotOptimize(out.data());
  }
  if (n == kelvo_bench::kFailed) state.SkipWithError("encode failed");
  else if (check && out.compare(0, n, expected) != 0) state.SkipWithError("kelvo's bytes differ from ICU's");
  // The rate uses the encoded size, not the two bytes per unit of the input.
  Count(state, expected.size());
}

// The Greek text in pieces of 64 units, each encoded by its own call.
template <class Run>
void GreekEncodePieces(benchmark::State& state, Run run, bool check) {
  const std::string expected = GreekBytes();
  std::vector<std::u16string> pieces;
  // The pieces are cut ahead of the timed loop, so copying them is not measured. substr stops at
  // the end of the text, so the last piece may be shorter: 130 units would give 64, 64 and 2. The
  // text has no surrogate pairs that a cut could split.
  for (size_t p = 0; p < GreekText().size(); p += 64) pieces.push_back(GreekText().substr(p, 64));
  // One buffer takes all pieces end to end. A single-byte charset has no shift state, so the
  // joined pieces must equal the text encoded whole.
  std::string out(kelvo_bench::EncodeRoom(GreekText().size()), '\0');
  size_t n = 0;
  for (auto _ : state) {
    // Every iteration starts again at the front of the buffer.
    n = 0;
    for (const std::u16string& piece : pieces) {
      // Each piece is written behind the previous one, and the room shrinks by what is already
      // used.
      const size_t written = run(piece, out.data() + n, out.size() - n);
      // The failure value must not be added to the running offset. It replaces n instead, which
      // carries it to the check below; the break leaves only the loop over the pieces.
      if (written == kelvo_bench::kFailed) {
        n = written;
        break;
      }
      n += written;
    }
    benchmark::DoNotOptimize(out.data());
  }
  if (n == kelvo_bench::kFailed) state.SkipWithError("encode failed");
  else if (check && out.compare(0, n, expected) != 0) state.SkipWithError("kelvo's bytes differ from ICU's");
  Count(state, expected.size());
}

// One encoder serves all pieces, so the row measures the cost of a call and not that of creating a
// converter.
void GreekPiecesKelvo(benchmark::State& state) {
  QvPtr<UnicodeEncoder> enc = kelvo_bench::KelvoEncoder("ISO-8859-7");
  GreekEncodePieces(state, [&](const std::u16string& in, char* out, size_t room) {
    return kelvo_bench::KelvoEncode(*enc, in, out, room);
  }, true);
}

// As in the kelvo row, a single runner is reused for every piece.
void GreekPiecesIcu(benchmark::State& state) {
  kelvo_bench::IcuRunner icu("ISO-8859-7");
  GreekEncodePieces(state, [&](const std::u16string& in, char* out, size_t room) { return icu.Encode(in, out, room); },
                    false);
}

void GreekPiecesIconv(benchmark::State& state) {
  kelvo_bench::IconvRunner iconv("ISO-8859-7");
  GreekEncodePieces(state, [&](const std::u16string& in, char* out, size_t room) {
    return iconv.Encode(in, out, room);
  }, false);
}

// The decoder is created before GreekDecode starts timing, and the lambda borrows it by reference
// for the length of that call.
void GreekDecodeKelvo(benchmark::State& state) {
  QvPtr<UnicodeDecoder> dec = kelvo_bench::KelvoDecoder("ISO-8859-7");
  GreekDecode(state, [&](const std::string& in, Unichar* out, size_t room) {
    return kelvo_bench::KelvoDecode(*dec, in, out, room);
  }, true);
}

void GreekDecodeIcu(benchmark::State& state) {
  kelvo_bench::IcuRunner icu("ISO-8859-7");
  GreekDecode(state, [&](const std::string& in, Unichar* out, size_t room) { return icu.Decode(in, out, room); },
              false);
}

void GreekDecodeIconv(benchmark::State& state) {
  kelvo_bench::IconvRunner iconv("ISO-8859-7");
  GreekDecode(state, [&](const std::string& in, Unichar* out, size_t room) { return iconv.Decode(in, out, room); },
              false);
}

// Passes true, so the bytes kelvo writes are compared with ICU's after the loop.
void GreekEncodeKelvo(benchmark::State& state) {
  QvPtr<UnicodeEncoder> enc = kelvo_bench::KelvoEncoder("ISO-8859-7");
  GreekEncode(state, [&](const std::u16string& in, char* out, size_t room) {
    return kelvo_bench::KelvoEncode(*enc, in, out, room);
  }, true);
}

void GreekEncodeIcu(benchmark::State& state) {
  kelvo_bench::IcuRunner icu("ISO-8859-7");
  GreekEncode(state, [&](const std::u16string& in, char* out, size_t room) { return icu.Encode(in, out, room); },
              false);
}

void GreekEncodeIconv(benchmark::State& state) {
  kelvo_bench::IconvRunner iconv("ISO-8859-7");
  GreekEncode(state, [&](const std::u16string& in, char* out, size_t room) { return iconv.Encode(in, out, room); },
              false);
}

// The names follow direction, charset, text and library, so a filter on the common prefix runs the
// three libraries side by side.
BENCHMARK(GreekDecodeKelvo)->Name("decode/ISO-8859-7/greek/kelvo");
BENCHMARK(GreekDecodeIcu)->Name("decode/ISO-8859-7/greek/icu");
BENCHMARK(GreekDecodeIconv)->Name("decode/ISO-8859-7/greek/iconv");
BENCHMARK(GreekEncodeKelvo)->Name("encode/ISO-8859-7/greek/kelvo");
BENCHMARK(GreekEncodeIcu)->Name("encode/ISO-8859-7/greek/icu");
BENCHMARK(GreekEncodeIconv)->Name("encode/ISO-8859-7/greek/iconv");
// These rows process the same text and count the same bytes as the plain greek encode rows, so the
// gap between the two rates comes from splitting the work into calls.
BENCHMARK(GreekPiecesKelvo)->Name("encode/ISO-8859-7/greek-64-unit-calls/kelvo");
BENCHMARK(GreekPiecesIcu)->Name("encode/ISO-8859-7/greek-64-unit-calls/icu");
BENCHMARK(GreekPiecesIconv)->Name("encode/ISO-8859-7/greek-64-unit-calls/iconv");

}  // namespace
