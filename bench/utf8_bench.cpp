// UTF-8 decode and encode on every corpus, with ICU and glibc iconv, plus
// kelvo's plain byte-at-a-time path to show what the fast paths bring.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "converters/unicode/utf8_decoder.h"
#include "converters/unicode/utf8_encoder.h"

namespace {

using namespace kelvo;

const bool registered = kelvo_bench::RegisterCharsetBenchmarks(
    {.label = "UTF-8", .kelvoName = "UTF-8", .icuName = "UTF-8", .iconvName = "UTF-8"});

// The output needs no more units than the input has bytes: sequences of 1, 2 or 3 bytes give one
// UTF-16 unit, and 4 bytes give two.
void DecodePlain(benchmark::State& state, const std::string& corpus) {
  const std::string& in = kelvo_bench::CorpusUtf8(corpus);
  kelvo::Utf8Decoder dec;
  std::u16string out(in.size(), u'\0');
  for (auto _ : state) {
    dec.Reset();
    // Both lengths go in by address, so they are set afresh for each pass and no pass depends on
    // what the one before left in them.
    int32_t srcLen = static_cast<int32_t>(in.size());
    int32_t destLen = static_cast<int32_t>(out.size());
    if (dec.ConvertPlain(in.data(), &srcLen, out.data(), &destLen) != STATUS_OK)
      return state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in.size()));
}

// Throughput is counted in the corpus's UTF-8 bytes, not its UTF-16 units, so the figures compare
// directly with those of DecodePlain.
void EncodePlain(benchmark::State& state, const std::string& corpus) {
  const std::u16string& in = kelvo_bench::CorpusUtf16(corpus);
  const size_t bytes = kelvo_bench::CorpusUtf8(corpus).size();
  auto* enc = new kelvo::Utf8Encoder;
  enc->AddRef();
  // Three bytes per unit is the worst case: U+20AC is one unit and 3 bytes, while a surrogate pair
  // is two units and only 4.
  std::string out(in.size() * 3 + 3, '\0');
  for (auto _ : state) {
    int32_t srcLen = static_cast<int32_t>(in.size());
    int32_t destLen = static_cast<int32_t>(out.size());
    if (enc->ConvertPlain(in.data(), &srcLen, out.data(), &destLen) != STATUS_OK) {
      // Leaves the loop rather than the function, so that the Release below still runs.
      state.SkipWithError("conversion failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  enc->Release();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

const bool plainRegistered = [] {
  for (const std::string& corpus : kelvo_bench::CorpusNames()) {
    benchmark::RegisterBenchmark(("decode/UTF-8/" + corpus + "/kelvo-plain").c_str(), DecodePlain, corpus);
    benchmark::RegisterBenchmark(("encode/UTF-8/" + corpus + "/kelvo-plain").c_str(), EncodePlain, corpus);
  }
  return true;
}();

}  // namespace
