// The UTF-8 decoder and encoder at each CPU level this machine has (the
// scalar kernels, SSE2, and the SSSE3 and AVX2 block kernels), on every
// corpus: what each level of kernels brings.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "converters/unicode/utf8_decoder.h"
#include "converters/unicode/utf8_encoder.h"
#include "engine/kernels/cpu_level.h"

namespace {

using namespace kelvo;
using kernels::CpuLevel;

// Sets the level for one benchmark and puts the one before back.
class AtLevel {
 public:
  // The initializer reads the active level before the body changes it; the other way round, the
  // destructor would restore the benchmark's own level.
  explicit AtLevel(CpuLevel level) : before_(kernels::ActiveCpuLevel()) { kernels::SetActiveCpuLevel(level); }
  ~AtLevel() { kernels::SetActiveCpuLevel(before_); }
  // A copy would put the old level back a second time, perhaps in the middle of another benchmark.
  AtLevel(const AtLevel&) = delete;
  AtLevel& operator=(const AtLevel&) = delete;

 private:
  CpuLevel before_;
};

void Decode(benchmark::State& state, const std::string& corpus, CpuLevel level) {
  const std::string& in = kelvo_bench::CorpusUtf8(corpus);
  // Set before the decoder is built and held until the function returns, so the early return on a
  // failed conversion restores the level as well.
  AtLevel at(level);
  Utf8Decoder dec;
  std::u16string out(in.size(), u'\0');
  for (auto _ : state) {
    // Each pass decodes the corpus as a new text, with nothing carried over from the pass before.
    dec.Reset();
    int32_t srcLen = static_cast<int32_t>(in.size());
    int32_t destLen = static_cast<int32_t>(out.size());
    if (dec.Convert(in.data(), &srcLen, out.data(), &destLen) != STATUS_OK)
      return state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in.size()));
}

void Encode(benchmark::State& state, const std::string& corpus, CpuLevel level) {
  const std::u16string& in = kelvo_bench::CorpusUtf16(corpus);
  const size_t bytes = kelvo_bench::CorpusUtf8(corpus).size();
  AtLevel at(level);
  // The encoder is reference counted: the AddRef here is paired with the Release after the loop,
  // which a failed conversion also reaches because it breaks out instead of returning.
  auto* enc = new Utf8Encoder;
  enc->AddRef();
  std::string out(in.size() * 3 + 3, '\0');
  for (auto _ : state) {
    int32_t srcLen = static_cast<int32_t>(in.size());
    int32_t destLen = static_cast<int32_t>(out.size());
    if (enc->Convert(in.data(), &srcLen, out.data(), &destLen) != STATUS_OK) {
      state.SkipWithError("conversion failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  enc->Release();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

const bool registered = [] {
  // Counts from 0 up to and including the supported level, so the enumerators must stay contiguous
  // and ordered from lowest to highest. If the supported level has the value 2, levels 0, 1 and 2
  // are registered, each with a decode and an encode benchmark per corpus.
  for (int i = 0; i <= static_cast<int>(kernels::SupportedCpuLevel()); ++i) {
    const auto level = static_cast<CpuLevel>(i);
    const std::string name = kernels::CpuLevelName(level);
    for (const std::string& corpus : kelvo_bench::CorpusNames()) {
      benchmark::RegisterBenchmark(("decode/UTF-8/" + corpus + "/kelvo-" + name).c_str(), Decode, corpus, level);
      benchmark::RegisterBenchmark(("encode/UTF-8/" + corpus + "/kelvo-" + name).c_str(), Encode, corpus, level);
    }
  }
  return true;
}();

}  // namespace
