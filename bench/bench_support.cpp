#include "bench_support.h"

#include <benchmark/benchmark.h>
#include <iconv.h>
#include <unicode/ucnv.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "host/qv_module.h"
#include "services/module.h"

namespace kelvo_bench {
namespace {

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "kelvo_bench: %s\n", what.c_str());
  std::exit(1);
}

bool RegisterKelvoOnce() {
  static const bool registered = [] {
    QvPtr<qvIComponentManager> cm;
    QvPtr<qvIModule> module;
    Result r = QV_GetComponentManager(cm.StartAssignment());
    if (QV_SUCCEEDED(r)) r = QVGetModule(cm.get(), "kelvo_bench", module.StartAssignment());
    if (QV_SUCCEEDED(r)) r = cm->RegisterModule(module.get(), "kelvo_bench");
    if (QV_FAILED(r)) Die("cannot register the kelvo module");
    return true;
  }();
  return registered;
}

}  // namespace

const std::vector<std::string>& CorpusNames() {
  static const std::vector<std::string> names = {"english", "russian", "cjk", "emoji"};
  return names;
}

const std::string& CorpusUtf8(const std::string& name) {
  static std::map<std::string, std::string> cache;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  const std::string path = std::string(KELVO_BENCH_CORPUS_DIR) + "/" + name + ".txt";
  std::ifstream file(path, std::ios::binary);
  if (!file) Die("cannot read " + path);
  std::ostringstream text;
  text << file.rdbuf();
  return cache.emplace(name, text.str()).first->second;
}

const std::u16string& CorpusUtf16(const std::string& name) {
  static std::map<std::string, std::u16string> cache;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  IcuRunner icu("UTF-8");
  std::u16string units;
  if (!icu.Decode(CorpusUtf8(name), units)) Die("corpus " + name + " is not UTF-8");
  return cache.emplace(name, std::move(units)).first->second;
}

const std::string& CorpusIn(const std::string& name, const std::string& icuCharset) {
  static std::map<std::pair<std::string, std::string>, std::string> cache;
  const auto key = std::make_pair(name, icuCharset);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  UErrorCode err = U_ZERO_ERROR;
  UConverter* conv = ucnv_open(icuCharset.c_str(), &err);
  if (U_FAILURE(err)) Die("ICU has no charset " + icuCharset);
  ucnv_setFromUCallBack(conv, UCNV_FROM_U_CALLBACK_SKIP, nullptr, nullptr, nullptr, &err);
  const std::u16string& units = CorpusUtf16(name);
  std::string out(units.size() * 4 + 16, '\0');
  const int32_t n = ucnv_fromUChars(conv, out.data(), static_cast<int32_t>(out.size()), units.data(),
                                    static_cast<int32_t>(units.size()), &err);
  ucnv_close(conv);
  if (U_FAILURE(err)) Die("cannot make " + name + " in " + icuCharset);
  out.resize(static_cast<size_t>(n));
  return cache.emplace(key, std::move(out)).first->second;
}

QvPtr<UnicodeDecoder> KelvoDecoder(const std::string& charset) {
  RegisterKelvoOnce();
  const std::string contract = QV_CONTRACT_PREFIX "/intl/unicode/decoder;1?charset=" + charset;
  return QvCreateInstance<UnicodeDecoder>(contract.c_str());
}

QvPtr<UnicodeEncoder> KelvoEncoder(const std::string& charset) {
  RegisterKelvoOnce();
  const std::string contract = QV_CONTRACT_PREFIX "/intl/unicode/encoder;1?charset=" + charset;
  return QvCreateInstance<UnicodeEncoder>(contract.c_str());
}

bool KelvoDecode(UnicodeDecoder& dec, const std::string& in, std::u16string& out) {
  dec.Reset();
  int32_t max = 0;
  dec.GetMaxLength(in.data(), static_cast<int32_t>(in.size()), &max);
  if (out.size() < static_cast<size_t>(max)) out.resize(static_cast<size_t>(max));
  int32_t srcLen = static_cast<int32_t>(in.size());
  int32_t destLen = static_cast<int32_t>(out.size());
  const Result r = dec.Convert(in.data(), &srcLen, out.data(), &destLen);
  out.resize(static_cast<size_t>(destLen));
  return r == STATUS_OK;
}

bool KelvoEncode(UnicodeEncoder& enc, const std::u16string& in, std::string& out) {
  enc.Reset();
  int32_t max = 0;
  enc.GetMaxLength(in.data(), static_cast<int32_t>(in.size()), &max);
  if (out.size() < static_cast<size_t>(max) + 16) out.resize(static_cast<size_t>(max) + 16);
  int32_t srcLen = static_cast<int32_t>(in.size());
  int32_t destLen = static_cast<int32_t>(out.size());
  Result r = enc.Convert(in.data(), &srcLen, out.data(), &destLen);
  if (r != STATUS_OK) return false;
  int32_t finLen = static_cast<int32_t>(out.size()) - destLen;
  r = enc.Finish(out.data() + destLen, &finLen);
  out.resize(static_cast<size_t>(destLen + finLen));
  return r == STATUS_OK;
}

IcuRunner::IcuRunner(const std::string& charset) {
  UErrorCode err = U_ZERO_ERROR;
  conv_ = ucnv_open(charset.c_str(), &err);
  if (U_FAILURE(err)) conv_ = nullptr;
}

IcuRunner::~IcuRunner() {
  if (conv_) ucnv_close(conv_);
}

bool IcuRunner::Decode(const std::string& in, std::u16string& out) {
  ucnv_resetToUnicode(conv_);
  if (out.size() < in.size() * 2 + 16) out.resize(in.size() * 2 + 16);
  const char* s = in.data();
  UChar* d = out.data();
  UErrorCode err = U_ZERO_ERROR;
  ucnv_toUnicode(conv_, &d, out.data() + out.size(), &s, in.data() + in.size(), nullptr, true, &err);
  out.resize(static_cast<size_t>(d - out.data()));
  return U_SUCCESS(err);
}

bool IcuRunner::Encode(const std::u16string& in, std::string& out) {
  ucnv_resetFromUnicode(conv_);
  if (out.size() < in.size() * 4 + 16) out.resize(in.size() * 4 + 16);
  const UChar* s = in.data();
  char* d = out.data();
  UErrorCode err = U_ZERO_ERROR;
  ucnv_fromUnicode(conv_, &d, out.data() + out.size(), &s, in.data() + in.size(), nullptr, true, &err);
  out.resize(static_cast<size_t>(d - out.data()));
  return U_SUCCESS(err);
}

IconvRunner::IconvRunner(const std::string& charset) {
  toUtf16_ = iconv_open("UTF-16LE", charset.c_str());
  fromUtf16_ = iconv_open(charset.c_str(), "UTF-16LE");
  ok_ = toUtf16_ != reinterpret_cast<void*>(-1) && fromUtf16_ != reinterpret_cast<void*>(-1);
}

IconvRunner::~IconvRunner() {
  if (toUtf16_ != reinterpret_cast<void*>(-1)) iconv_close(static_cast<iconv_t>(toUtf16_));
  if (fromUtf16_ != reinterpret_cast<void*>(-1)) iconv_close(static_cast<iconv_t>(fromUtf16_));
}

bool IconvRunner::Decode(const std::string& in, std::u16string& out) {
  auto cd = static_cast<iconv_t>(toUtf16_);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (out.size() < in.size() * 2 + 16) out.resize(in.size() * 2 + 16);
  char* s = const_cast<char*>(in.data());
  size_t sLeft = in.size();
  char* d = reinterpret_cast<char*>(out.data());
  size_t dLeft = out.size() * 2;
  const size_t r = iconv(cd, &s, &sLeft, &d, &dLeft);
  out.resize(out.size() - dLeft / 2);
  return r != static_cast<size_t>(-1);
}

bool IconvRunner::Encode(const std::u16string& in, std::string& out) {
  auto cd = static_cast<iconv_t>(fromUtf16_);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (out.size() < in.size() * 4 + 16) out.resize(in.size() * 4 + 16);
  char* s = reinterpret_cast<char*>(const_cast<char16_t*>(in.data()));
  size_t sLeft = in.size() * 2;
  char* d = out.data();
  size_t dLeft = out.size();
  size_t r = iconv(cd, &s, &sLeft, &d, &dLeft);
  if (r != static_cast<size_t>(-1)) r = iconv(cd, nullptr, nullptr, &d, &dLeft);
  out.resize(out.size() - dLeft);
  return r != static_cast<size_t>(-1);
}

namespace {

// Runs `step` over the text; the body checks its first result against ICU's.
template <class Step>
void RunRows(benchmark::State& state, size_t bytes, Step step) {
  for (auto _ : state) {
    if (!step()) {
      state.SkipWithError("conversion failed");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void RegisterDecodeRows(const CharsetBench& b, const std::string& corpus) {
  const std::string base = "decode/" + b.label + "/" + corpus + "/";
  benchmark::RegisterBenchmark((base + "kelvo").c_str(), [b, corpus](benchmark::State& state) {
    const std::string& in = CorpusIn(corpus, b.icuName);
    QvPtr<UnicodeDecoder> dec = KelvoDecoder(b.kelvoName);
    if (!dec) return state.SkipWithError("kelvo has no such decoder");
    std::u16string out, expected;
    if (b.checkAgainstIcu) {
      IcuRunner icu(b.icuName);
      icu.Decode(in, expected);
      if (!KelvoDecode(*dec, in, out) || out != expected) return state.SkipWithError("differs from ICU");
    }
    RunRows(state, in.size(), [&] {
      const bool ok = KelvoDecode(*dec, in, out);
      benchmark::DoNotOptimize(out.data());
      return ok;
    });
  });
  benchmark::RegisterBenchmark((base + "icu").c_str(), [b, corpus](benchmark::State& state) {
    const std::string& in = CorpusIn(corpus, b.icuName);
    IcuRunner icu(b.icuName);
    std::u16string out;
    RunRows(state, in.size(), [&] {
      const bool ok = icu.Decode(in, out);
      benchmark::DoNotOptimize(out.data());
      return ok;
    });
  });
  if (!b.iconvName.empty()) {
    benchmark::RegisterBenchmark((base + "iconv").c_str(), [b, corpus](benchmark::State& state) {
      const std::string& in = CorpusIn(corpus, b.icuName);
      IconvRunner iconv(b.iconvName);
      if (!iconv.ok()) return state.SkipWithError("iconv has no such charset");
      std::u16string out;
      RunRows(state, in.size(), [&] {
        const bool ok = iconv.Decode(in, out);
        benchmark::DoNotOptimize(out.data());
        return ok;
      });
    });
  }
}

void RegisterEncodeRows(const CharsetBench& b, const std::string& corpus) {
  const std::string base = "encode/" + b.label + "/" + corpus + "/";
  // The units are the charset's bytes decoded by ICU, so every one of them
  // is representable.
  auto units = [](const CharsetBench& b, const std::string& corpus) {
    std::u16string u;
    IcuRunner icu(b.icuName);
    icu.Decode(CorpusIn(corpus, b.icuName), u);
    return u;
  };
  benchmark::RegisterBenchmark((base + "kelvo").c_str(), [b, corpus, units](benchmark::State& state) {
    const std::u16string in = units(b, corpus);
    const std::string& bytes = CorpusIn(corpus, b.icuName);
    QvPtr<UnicodeEncoder> enc = KelvoEncoder(b.kelvoName);
    if (!enc) return state.SkipWithError("kelvo has no such encoder");
    std::string out;
    if (b.checkAgainstIcu && (!KelvoEncode(*enc, in, out) || out != bytes))
      return state.SkipWithError("differs from ICU");
    RunRows(state, bytes.size(), [&] {
      const bool ok = KelvoEncode(*enc, in, out);
      benchmark::DoNotOptimize(out.data());
      return ok;
    });
  });
  benchmark::RegisterBenchmark((base + "icu").c_str(), [b, corpus, units](benchmark::State& state) {
    const std::u16string in = units(b, corpus);
    IcuRunner icu(b.icuName);
    std::string out;
    RunRows(state, CorpusIn(corpus, b.icuName).size(), [&] {
      const bool ok = icu.Encode(in, out);
      benchmark::DoNotOptimize(out.data());
      return ok;
    });
  });
  if (!b.iconvName.empty()) {
    benchmark::RegisterBenchmark((base + "iconv").c_str(), [b, corpus, units](benchmark::State& state) {
      const std::u16string in = units(b, corpus);
      IconvRunner iconv(b.iconvName);
      if (!iconv.ok()) return state.SkipWithError("iconv has no such charset");
      std::string out;
      RunRows(state, CorpusIn(corpus, b.icuName).size(), [&] {
        const bool ok = iconv.Encode(in, out);
        benchmark::DoNotOptimize(out.data());
        return ok;
      });
    });
  }
}

}  // namespace

bool RegisterCharsetBenchmarks(const CharsetBench& bench) {
  const std::vector<std::string>& corpora = bench.corpora.empty() ? CorpusNames() : bench.corpora;
  for (const std::string& corpus : corpora) {
    if (bench.decode) RegisterDecodeRows(bench, corpus);
    if (bench.encode) RegisterEncodeRows(bench, corpus);
  }
  return true;
}

}  // namespace kelvo_bench
