/*
 * Turns text corpora into benchmark rows that time the same conversion through kelvo, ICU and,
 * where a name is given, iconv. Registration only builds row names and closures; files are read,
 * charsets converted and the kelvo module registered when a row first needs them. Texts flow from
 * the UTF-8 file to UTF-16, then to the charset's bytes, then back to units through ICU, and each
 * stage is cached for the life of the process. The caches have no lock, so rows must ask for texts
 * from one thread at a time. All runners share one contract: reset, convert a whole text into the
 * caller's buffer, return the length written or kFailed.
 */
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
#include "host/unicode_converters.h"
#include "services/module.h"

namespace kelvo_bench {
namespace {

// Being noreturn lets callers use the value they just checked without a fallback path. It ends the
// whole run, so it serves broken setup; a row that merely lacks a converter is skipped instead.
[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "kelvo_bench: %s\n", what.c_str());
  std::exit(1);
}

bool RegisterKelvoOnce() {
  // The static initialiser runs the registration a single time, even if several threads arrive
  // together. Each step runs only if the one before succeeded, and a failure exits the process, so
  // the value returned is always true.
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
  // A std::map keeps its nodes in place when it grows, so the references handed out stay valid
  // while other corpora are added later.
  static std::map<std::string, std::string> cache;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  const std::string path = std::string(KELVO_BENCH_CORPUS_DIR) + "/" + name + ".txt";
  // Binary mode keeps the bytes exactly as stored, with no line-ending translation that would
  // change the measured size.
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
  // The UTF-16 text comes from ICU rather than kelvo, so the converter under test has no part in
  // making its own input.
  IcuRunner icu("UTF-8");
  const std::string& bytes = CorpusUtf8(name);
  std::u16string units(DecodeRoom(bytes.size()), u'\0');
  const size_t n = icu.Decode(bytes, units.data(), units.size());
  if (n == kFailed) Die("corpus " + name + " is not UTF-8");
  units.resize(n);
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
  // ICU would otherwise write a substitution character for what the charset lacks. Skipping drops
  // such characters, so a text may come out shorter than its source, or even empty.
  ucnv_setFromUCallBack(conv, UCNV_FROM_U_CALLBACK_SKIP, nullptr, nullptr, nullptr, &err);
  const std::u16string& units = CorpusUtf16(name);
  // Four bytes per unit plus 16 spare: 10 units get 56 bytes. If a charset needed more, ICU would
  // report an overflow error and the run would end below.
  std::string out(units.size() * 4 + 16, '\0');
  const int32_t n = ucnv_fromUChars(conv, out.data(), static_cast<int32_t>(out.size()), units.data(),
                                    static_cast<int32_t>(units.size()), &err);
  ucnv_close(conv);
  if (U_FAILURE(err)) Die("cannot make " + name + " in " + icuCharset);
  out.resize(static_cast<size_t>(n));
  return cache.emplace(key, std::move(out)).first->second;
}

QvPtr<UnicodeDecoder> KelvoDecoder(const std::string& charset) {
  // Must come before the lookup: the contract ID can only be resolved to a kelvo converter once
  // the module is registered.
  RegisterKelvoOnce();
  const std::string contract = std::string(UNICODE_DECODER_CONTRACTID_BASE) + charset;
  return QvCreateInstance<UnicodeDecoder>(contract.c_str());
}

QvPtr<UnicodeEncoder> KelvoEncoder(const std::string& charset) {
  RegisterKelvoOnce();
  const std::string contract = std::string(UNICODE_ENCODER_CONTRACTID_BASE) + charset;
  return QvCreateInstance<UnicodeEncoder>(contract.c_str());
}

size_t KelvoDecode(UnicodeDecoder& dec, const std::string& in, Unichar* out, size_t room) {
  // The caller reuses one decoder for every pass, so state left by the previous text has to be
  // cleared first.
  dec.Reset();
  int32_t srcLen = static_cast<int32_t>(in.size());
  // Goes in as the capacity in units and comes back as the number written. The test below accepts
  // STATUS_OK alone, so any other code, even a success code, counts as a failed conversion.
  int32_t destLen = static_cast<int32_t>(room);
  const Result r = dec.Convert(in.data(), &srcLen, out, &destLen);
  return r == STATUS_OK ? static_cast<size_t>(destLen) : kFailed;
}

size_t KelvoEncode(UnicodeEncoder& enc, const std::u16string& in, char* out, size_t room) {
  enc.Reset();
  int32_t srcLen = static_cast<int32_t>(in.size());
  int32_t destLen = static_cast<int32_t>(room);
  Result r = enc.Convert(in.data(), &srcLen, out, &destLen);
  if (r != STATUS_OK) return kFailed;
  // Finish writes what the encoder still holds, directly after Convert's output and within the
  // space left. With room 56 and 30 bytes converted, it may use 26; if it writes 3, the result is
  // 33.
  int32_t finLen = static_cast<int32_t>(room) - destLen;
  r = enc.Finish(out + destLen, &finLen);
  return r == STATUS_OK ? static_cast<size_t>(destLen + finLen) : kFailed;
}

IcuRunner::IcuRunner(const std::string& charset) {
  UErrorCode err = U_ZERO_ERROR;
  conv_ = ucnv_open(charset.c_str(), &err);
  // Failure is recorded as null for ok() to report; Decode and Encode do not test it, so callers
  // need a converter that opened.
  if (U_FAILURE(err)) conv_ = nullptr;
}

IcuRunner::~IcuRunner() {
  if (conv_) ucnv_close(conv_);
}

size_t IcuRunner::Decode(const std::string& in, Unichar* out, size_t room) {
  ucnv_resetToUnicode(conv_);
  const char* s = in.data();
  UChar* d = out;
  UErrorCode err = U_ZERO_ERROR;
  // The true argument marks the end of the text, so ICU flushes instead of holding back an
  // incomplete last sequence. ICU advances d as it writes, which makes d - out the unit count; a
  // full buffer is an error and yields kFailed.
  ucnv_toUnicode(conv_, &d, out + room, &s, in.data() + in.size(), nullptr, true, &err);
  return U_SUCCESS(err) ? static_cast<size_t>(d - out) : kFailed;
}

size_t IcuRunner::Encode(const std::u16string& in, char* out, size_t room) {
  ucnv_resetFromUnicode(conv_);
  const UChar* s = in.data();
  char* d = out;
  UErrorCode err = U_ZERO_ERROR;
  ucnv_fromUnicode(conv_, &d, out + room, &s, in.data() + in.size(), nullptr, true, &err);
  return U_SUCCESS(err) ? static_cast<size_t>(d - out) : kFailed;
}

IconvRunner::IconvRunner(const std::string& charset) {
  // iconv_open takes the target first, then the source. Naming the byte order avoids a byte order
  // mark in the output and matches char16_t in memory on a little-endian machine.
  toUtf16_ = iconv_open("UTF-16LE", charset.c_str());
  fromUtf16_ = iconv_open(charset.c_str(), "UTF-16LE");
  // iconv_open signals failure with -1, not null. Both directions must open, so a charset that
  // iconv can only decode is reported as not ok.
  ok_ = toUtf16_ != reinterpret_cast<void*>(-1) && fromUtf16_ != reinterpret_cast<void*>(-1);
}

IconvRunner::~IconvRunner() {
  // Tested separately because one descriptor may be open while the other failed.
  if (toUtf16_ != reinterpret_cast<void*>(-1)) iconv_close(static_cast<iconv_t>(toUtf16_));
  if (fromUtf16_ != reinterpret_cast<void*>(-1)) iconv_close(static_cast<iconv_t>(fromUtf16_));
}

size_t IconvRunner::Decode(const std::string& in, Unichar* out, size_t room) {
  auto cd = static_cast<iconv_t>(toUtf16_);
  // A call with null buffers puts the descriptor back in its initial state before the new text.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* s = const_cast<char*>(in.data());
  size_t sLeft = in.size();
  char* d = reinterpret_cast<char*>(out);
  size_t dLeft = room * 2;
  const size_t r = iconv(cd, &s, &sLeft, &d, &dLeft);
  // iconv counts bytes, two per unit. With room 216, dLeft starts at 432; writing 100 units leaves
  // 232, and 216 - 116 gives 100.
  return r != static_cast<size_t>(-1) ? room - dLeft / 2 : kFailed;
}

size_t IconvRunner::Encode(const std::u16string& in, char* out, size_t room) {
  auto cd = static_cast<iconv_t>(fromUtf16_);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* s = reinterpret_cast<char*>(const_cast<char16_t*>(in.data()));
  size_t sLeft = in.size() * 2;
  char* d = out;
  size_t dLeft = room;
  size_t r = iconv(cd, &s, &sLeft, &d, &dLeft);
  // Null input with a real output buffer writes the bytes that return a stateful charset to its
  // initial state, so they are included in the length.
  if (r != static_cast<size_t>(-1)) r = iconv(cd, nullptr, nullptr, &d, &dLeft);
  return r != static_cast<size_t>(-1) ? room - dLeft : kFailed;
}

namespace {

// Runs a pointer-form conversion into a string resized to its output.
template <class Out, class Convert>
bool IntoString(Out& out, size_t room, Convert convert) {
  // Only ever grows here, so a larger string offers its full size to the converter. Afterwards it
  // shrinks to the output, or to empty on failure.
  if (out.size() < room) out.resize(room);
  const size_t n = convert(out.data(), out.size());
  out.resize(n == kFailed ? 0 : n);
  return n != kFailed;
}

}  // namespace

bool KelvoDecode(UnicodeDecoder& dec, const std::string& in, std::u16string& out) {
  return IntoString(out, DecodeRoom(in.size()), [&](Unichar* d, size_t r) { return KelvoDecode(dec, in, d, r); });
}
bool KelvoEncode(UnicodeEncoder& enc, const std::u16string& in, std::string& out) {
  return IntoString(out, EncodeRoom(in.size()), [&](char* d, size_t r) { return KelvoEncode(enc, in, d, r); });
}
bool IcuRunner::Decode(const std::string& in, std::u16string& out) {
  return IntoString(out, DecodeRoom(in.size()), [&](Unichar* d, size_t r) { return Decode(in, d, r); });
}
bool IcuRunner::Encode(const std::u16string& in, std::string& out) {
  return IntoString(out, EncodeRoom(in.size()), [&](char* d, size_t r) { return Encode(in, d, r); });
}
bool IconvRunner::Decode(const std::string& in, std::u16string& out) {
  return IntoString(out, DecodeRoom(in.size()), [&](Unichar* d, size_t r) { return Decode(in, d, r); });
}
bool IconvRunner::Encode(const std::u16string& in, std::string& out) {
  return IntoString(out, EncodeRoom(in.size()), [&](char* d, size_t r) { return Encode(in, d, r); });
}

namespace {

// Times `step` (one whole-text conversion returning its output size) and
// reports the charset's bytes per second.
template <class Step>
void RunRows(benchmark::State& state, size_t bytes, Step step) {
  for (auto _ : state) {
    const size_t n = step();
    if (n == kFailed) {
      // The row is marked as failed and left at once, so no throughput is reported for it.
      state.SkipWithError("conversion failed");
      return;
    }
    benchmark::DoNotOptimize(n);
  }
  // The caller passes the size in the charset's own bytes for both directions, which keeps decode
  // and encode rates comparable.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

// What ICU makes of the charset's bytes: the expected decode output and
// the input of every encode row (so every unit is representable).
const std::u16string& IcuUnits(const CharsetBench& b, const std::string& corpus) {
  // Keyed by corpus and ICU name, so benches that share an ICU charset share the units.
  static std::map<std::pair<std::string, std::string>, std::u16string> cache;
  const auto key = std::make_pair(corpus, b.icuName);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  const std::string& bytes = CorpusIn(corpus, b.icuName);
  std::u16string units(DecodeRoom(bytes.size()), u'\0');
  IcuRunner icu(b.icuName);
  const size_t n = icu.Decode(bytes, units.data(), units.size());
  if (n == kFailed) Die("ICU cannot decode its own " + b.icuName);
  units.resize(n);
  return cache.emplace(key, std::move(units)).first->second;
}

void RegisterDecodeRows(const CharsetBench& b, const std::string& corpus) {
  const std::string base = "decode/" + b.label + "/" + corpus + "/";
  // The closure copies b and corpus because it runs long after registration has returned, when the
  // caller's CharsetBench may be gone.
  benchmark::RegisterBenchmark((base + "kelvo").c_str(), [b, corpus](benchmark::State& state) {
    const std::string& in = CorpusIn(corpus, b.icuName);
    QvPtr<UnicodeDecoder> dec = KelvoDecoder(b.kelvoName);
    if (!dec) return state.SkipWithError("kelvo has no such decoder");
    std::u16string out(DecodeRoom(in.size()), u'\0');
    if (b.checkAgainstIcu) {
      const size_t n = KelvoDecode(*dec, in, out.data(), out.size());
      // Compares the first n units with the whole expected text, so output that is too short or
      // too long fails as well as output that differs. This runs once, outside the timed loop.
      if (n == kFailed || out.compare(0, n, IcuUnits(b, corpus)) != 0)
        return state.SkipWithError("differs from ICU");
    }
    RunRows(state, in.size(), [&] { return KelvoDecode(*dec, in, out.data(), out.size()); });
  });
  benchmark::RegisterBenchmark((base + "icu").c_str(), [b, corpus](benchmark::State& state) {
    const std::string& in = CorpusIn(corpus, b.icuName);
    IcuRunner icu(b.icuName);
    std::u16string out(DecodeRoom(in.size()), u'\0');
    RunRows(state, in.size(), [&] { return icu.Decode(in, out.data(), out.size()); });
  });
  if (!b.iconvName.empty()) {
    benchmark::RegisterBenchmark((base + "iconv").c_str(), [b, corpus](benchmark::State& state) {
      const std::string& in = CorpusIn(corpus, b.icuName);
      IconvRunner iconv(b.iconvName);
      if (!iconv.ok()) return state.SkipWithError("iconv has no such charset");
      std::u16string out(DecodeRoom(in.size()), u'\0');
      RunRows(state, in.size(), [&] { return iconv.Decode(in, out.data(), out.size()); });
    });
  }
}

void RegisterEncodeRows(const CharsetBench& b, const std::string& corpus) {
  const std::string base = "encode/" + b.label + "/" + corpus + "/";
  benchmark::RegisterBenchmark((base + "kelvo").c_str(), [b, corpus](benchmark::State& state) {
    // Both texts are fetched before timing starts, so filling the caches is not measured.
    const std::u16string& in = IcuUnits(b, corpus);
    const std::string& bytes = CorpusIn(corpus, b.icuName);
    QvPtr<UnicodeEncoder> enc = KelvoEncoder(b.kelvoName);
    if (!enc) return state.SkipWithError("kelvo has no such encoder");
    std::string out(EncodeRoom(in.size()), '\0');
    if (b.checkAgainstIcu) {
      const size_t n = KelvoEncode(*enc, in, out.data(), out.size());
      // The expected bytes are the ones the units were decoded from, so the encoder has to
      // reproduce them exactly.
      if (n == kFailed || out.compare(0, n, bytes) != 0) return state.SkipWithError("differs from ICU");
    }
    RunRows(state, bytes.size(), [&] { return KelvoEncode(*enc, in, out.data(), out.size()); });
  });
  benchmark::RegisterBenchmark((base + "icu").c_str(), [b, corpus](benchmark::State& state) {
    const std::u16string& in = IcuUnits(b, corpus);
    IcuRunner icu(b.icuName);
    std::string out(EncodeRoom(in.size()), '\0');
    RunRows(state, CorpusIn(corpus, b.icuName).size(),
            [&] { return icu.Encode(in, out.data(), out.size()); });
  });
  if (!b.iconvName.empty()) {
    benchmark::RegisterBenchmark((base + "iconv").c_str(), [b, corpus](benchmark::State& state) {
      const std::u16string& in = IcuUnits(b, corpus);
      IconvRunner iconv(b.iconvName);
      if (!iconv.ok()) return state.SkipWithError("iconv has no such charset");
      std::string out(EncodeRoom(in.size()), '\0');
      RunRows(state, CorpusIn(corpus, b.icuName).size(),
              [&] { return iconv.Encode(in, out.data(), out.size()); });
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
  // The constant result lets a static variable's initialiser make the call, registering the rows
  // before main runs.
  return true;
}

}  // namespace kelvo_bench
