// UTF-16 decode and encode in both byte orders on every corpus, with ICU and
// glibc iconv, beside a memcpy of the same bytes: the same-order conversion
// is a block copy and the swapped one a copy with a byte swap, so memcpy is
// the bound both are measured against.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench_support.h"

namespace {

using namespace kelvo;

const bool registered = [] {
  for (const char* charset : {"UTF-16LE", "UTF-16BE"})
    kelvo_bench::RegisterCharsetBenchmarks(
        {.label = charset, .kelvoName = charset, .icuName = charset, .iconvName = charset});
  return true;
}();

void Memcpy(benchmark::State& state, const std::string& corpus) {
  const std::u16string& text = kelvo_bench::CorpusUtf16(corpus);
  const size_t bytes = text.size() * 2;
  std::string out(bytes, '\0');
  for (auto _ : state) {
    std::memcpy(out.data(), text.data(), bytes);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

const bool memcpyRegistered = [] {
  for (const std::string& corpus : kelvo_bench::CorpusNames())
    benchmark::RegisterBenchmark(("copy/UTF-16/" + corpus + "/memcpy").c_str(), Memcpy, corpus);
  return true;
}();

}  // namespace
