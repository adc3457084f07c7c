// Single-byte decoding and encoding of real text: windows-1252, windows-1251,
// KOI8-R and ISO-8859-7, each beside ICU and glibc iconv in the same run
// (bench/README says how to build and run). The corpora have no Greek text,
// so ISO-8859-7 also runs over a Greek paragraph kept here.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_support.h"

namespace {

using kelvo_bench::CharsetBench;
using kelvo_bench::RegisterCharsetBenchmarks;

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
    std::u16string t;
    while (t.size() < (1u << 20)) t += paragraph;
    return t;
  }();
  return text;
}

void Count(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

std::string GreekBytes() {
  kelvo_bench::IcuRunner icu("ISO-8859-7");
  std::string bytes;
  icu.Encode(GreekText(), bytes);
  return bytes;
}

void GreekDecodeKelvo(benchmark::State& state) {
  const std::string in = GreekBytes();
  QvPtr<UnicodeDecoder> dec = kelvo_bench::KelvoDecoder("ISO-8859-7");
  std::u16string out;
  for (auto _ : state)
    if (!kelvo_bench::KelvoDecode(*dec, in, out)) state.SkipWithError("decode failed");
  if (out != GreekText()) state.SkipWithError("kelvo's text differs from ICU's");
  Count(state, in.size());
}

void GreekDecodeIcu(benchmark::State& state) {
  const std::string in = GreekBytes();
  kelvo_bench::IcuRunner icu("ISO-8859-7");
  std::u16string out;
  for (auto _ : state) icu.Decode(in, out);
  Count(state, in.size());
}

void GreekDecodeIconv(benchmark::State& state) {
  const std::string in = GreekBytes();
  kelvo_bench::IconvRunner iconv("ISO-8859-7");
  std::u16string out;
  for (auto _ : state) iconv.Decode(in, out);
  Count(state, in.size());
}

void GreekEncodeKelvo(benchmark::State& state) {
  const std::string expected = GreekBytes();
  QvPtr<UnicodeEncoder> enc = kelvo_bench::KelvoEncoder("ISO-8859-7");
  std::string out;
  for (auto _ : state)
    if (!kelvo_bench::KelvoEncode(*enc, GreekText(), out)) state.SkipWithError("encode failed");
  if (out != expected) state.SkipWithError("kelvo's bytes differ from ICU's");
  Count(state, expected.size());
}

void GreekEncodeIcu(benchmark::State& state) {
  kelvo_bench::IcuRunner icu("ISO-8859-7");
  std::string out;
  for (auto _ : state) icu.Encode(GreekText(), out);
  Count(state, out.size());
}

void GreekEncodeIconv(benchmark::State& state) {
  kelvo_bench::IconvRunner iconv("ISO-8859-7");
  std::string out;
  for (auto _ : state) iconv.Encode(GreekText(), out);
  Count(state, out.size());
}

BENCHMARK(GreekDecodeKelvo)->Name("decode/ISO-8859-7/greek/kelvo");
BENCHMARK(GreekDecodeIcu)->Name("decode/ISO-8859-7/greek/icu");
BENCHMARK(GreekDecodeIconv)->Name("decode/ISO-8859-7/greek/iconv");
BENCHMARK(GreekEncodeKelvo)->Name("encode/ISO-8859-7/greek/kelvo");
BENCHMARK(GreekEncodeIcu)->Name("encode/ISO-8859-7/greek/icu");
BENCHMARK(GreekEncodeIconv)->Name("encode/ISO-8859-7/greek/iconv");

}  // namespace
