// UTF-16 decoding and encoding in both byte orders, beside ICU, iconv and a
// plain memcpy of the same bytes. Run by hand:
//   kelvo_bench_utf16 --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <unicode/ucnv.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "converters/unicode/utf16_decoder.h"
#include "converters/unicode/utf16_encoder.h"

namespace {

using kelvo::CreateUtf16BeDecoder;
using kelvo::CreateUtf16BeEncoder;
using kelvo::CreateUtf16LeDecoder;
using kelvo::CreateUtf16LeEncoder;

constexpr size_t kUnits = 1 << 19;  // 1 MiB of UTF-16

// Mixed-script text with supplementary characters, as units.
const std::u16string& Text() {
  static const std::u16string text = [] {
    const std::u16string pieces[] = {u"Plain ASCII words and spaces. ", u"Grüße aus Köln — façade. ",
                                     u"Русский текст. ", u"日本語のテキスト。", u"😀🎉 𠀀𠜎 ", u"مرحبا بالعالم "};
    std::mt19937 rng(1);
    std::u16string t;
    while (t.size() < kUnits) t += pieces[rng() % std::size(pieces)];
    t.resize(kUnits);
    if (t.back() >= 0xD800 && t.back() <= 0xDBFF) t.back() = u' ';
    return t;
  }();
  return text;
}

std::vector<char> Bytes(bool bigEndian) {
  std::vector<char> b(Text().size() * 2);
  for (size_t i = 0; i < Text().size(); ++i) {
    const char16_t u = Text()[i];
    b[2 * i + (bigEndian ? 0 : 1)] = static_cast<char>(u >> 8);
    b[2 * i + (bigEndian ? 1 : 0)] = static_cast<char>(u);
  }
  return b;
}

template <class T>
T* Make(Result (*ctor)(qvISupports*, const QvID&, void**)) {
  void* p = nullptr;
  ctor(nullptr, T::IID, &p);
  return static_cast<T*>(p);
}

void SetBytes(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_Memcpy(benchmark::State& state) {
  const std::vector<char> src = Bytes(false);
  std::vector<char> dest(src.size());
  for (auto _ : state) {
    std::memcpy(dest.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dest.data());
    benchmark::ClobberMemory();
  }
  SetBytes(state, src.size());
}
BENCHMARK(BM_Memcpy);

void KelvoDecode(benchmark::State& state, bool bigEndian) {
  const std::vector<char> src = Bytes(bigEndian);
  std::vector<Unichar> dest(Text().size());
  UnicodeDecoder* dec = Make<UnicodeDecoder>(bigEndian ? CreateUtf16BeDecoder : CreateUtf16LeDecoder);
  for (auto _ : state) {
    dec->Reset();
    int32_t srcLength = static_cast<int32_t>(src.size());
    int32_t destLength = static_cast<int32_t>(dest.size());
    dec->Convert(src.data(), &srcLength, dest.data(), &destLength);
    benchmark::DoNotOptimize(dest.data());
    benchmark::ClobberMemory();
  }
  dec->Release();
  SetBytes(state, src.size());
}

void KelvoEncode(benchmark::State& state, bool bigEndian) {
  std::vector<char> dest(Text().size() * 2);
  UnicodeEncoder* enc = Make<UnicodeEncoder>(bigEndian ? CreateUtf16BeEncoder : CreateUtf16LeEncoder);
  for (auto _ : state) {
    int32_t srcLength = static_cast<int32_t>(Text().size());
    int32_t destLength = static_cast<int32_t>(dest.size());
    enc->Convert(Text().data(), &srcLength, dest.data(), &destLength);
    benchmark::DoNotOptimize(dest.data());
    benchmark::ClobberMemory();
  }
  enc->Release();
  SetBytes(state, dest.size());
}

void IcuDecode(benchmark::State& state, bool bigEndian) {
  const std::vector<char> src = Bytes(bigEndian);
  std::vector<UChar> dest(Text().size());
  UErrorCode err = U_ZERO_ERROR;
  UConverter* c = ucnv_open(bigEndian ? "UTF-16BE" : "UTF-16LE", &err);
  for (auto _ : state) {
    err = U_ZERO_ERROR;
    ucnv_toUChars(c, dest.data(), static_cast<int32_t>(dest.size()), src.data(), static_cast<int32_t>(src.size()),
                  &err);
    benchmark::DoNotOptimize(dest.data());
    benchmark::ClobberMemory();
  }
  ucnv_close(c);
  SetBytes(state, src.size());
}

void IcuEncode(benchmark::State& state, bool bigEndian) {
  std::vector<char> dest(Text().size() * 2);
  UErrorCode err = U_ZERO_ERROR;
  UConverter* c = ucnv_open(bigEndian ? "UTF-16BE" : "UTF-16LE", &err);
  for (auto _ : state) {
    err = U_ZERO_ERROR;
    ucnv_fromUChars(c, dest.data(), static_cast<int32_t>(dest.size()),
                    reinterpret_cast<const UChar*>(Text().data()), static_cast<int32_t>(Text().size()), &err);
    benchmark::DoNotOptimize(dest.data());
    benchmark::ClobberMemory();
  }
  ucnv_close(c);
  SetBytes(state, dest.size());
}

// iconv between the charset and the host's own UTF-16 form.
void Iconv(benchmark::State& state, const char* to, const char* from, const std::vector<char>& src) {
  std::vector<char> dest(src.size() + 16);
  iconv_t cd = iconv_open(to, from);
  for (auto _ : state) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(src.data());
    size_t inLeft = src.size();
    char* out = dest.data();
    size_t outLeft = dest.size();
    iconv(cd, &in, &inLeft, &out, &outLeft);
    benchmark::DoNotOptimize(dest.data());
    benchmark::ClobberMemory();
  }
  iconv_close(cd);
  SetBytes(state, src.size());
}

const char* HostUtf16() {
  const char16_t probe = 0x0102;
  unsigned char b;
  std::memcpy(&b, &probe, 1);
  return b == 0x02 ? "UTF-16LE" : "UTF-16BE";
}

void IconvDecode(benchmark::State& state, bool bigEndian) {
  Iconv(state, HostUtf16(), bigEndian ? "UTF-16BE" : "UTF-16LE", Bytes(bigEndian));
}

void IconvEncode(benchmark::State& state, bool bigEndian) {
  std::vector<char> host(Text().size() * 2);
  std::memcpy(host.data(), Text().data(), host.size());
  Iconv(state, bigEndian ? "UTF-16BE" : "UTF-16LE", HostUtf16(), host);
}

BENCHMARK_CAPTURE(KelvoDecode, LE, false);
BENCHMARK_CAPTURE(IcuDecode, LE, false);
BENCHMARK_CAPTURE(IconvDecode, LE, false);
BENCHMARK_CAPTURE(KelvoDecode, BE, true);
BENCHMARK_CAPTURE(IcuDecode, BE, true);
BENCHMARK_CAPTURE(IconvDecode, BE, true);
BENCHMARK_CAPTURE(KelvoEncode, LE, false);
BENCHMARK_CAPTURE(IcuEncode, LE, false);
BENCHMARK_CAPTURE(IconvEncode, LE, false);
BENCHMARK_CAPTURE(KelvoEncode, BE, true);
BENCHMARK_CAPTURE(IcuEncode, BE, true);
BENCHMARK_CAPTURE(IconvEncode, BE, true);

}  // namespace

BENCHMARK_MAIN();
