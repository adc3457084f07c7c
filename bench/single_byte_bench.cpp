// Single-byte decoding and encoding of real text (windows-1252, windows-1251,
// KOI8-R, ISO-8859-7) beside ICU and glibc iconv in the same run. Run by hand:
//   kelvo_bench_single_byte --benchmark_counters_tabular=true
// Bytes/s counts charset bytes in both directions (one byte per character).
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <unicode/ucnv.h>

#include <cstdio>
#include <string>
#include <vector>

#include "converters/catalogue/single_byte_charsets.h"
#include "host/qv_module.h"
#include "host/qv_ptr.h"
#include "host/unicode_converters.h"
#include "services/module.h"

namespace {

constexpr size_t kUnits = 1 << 20;  // 1 MiB of charset bytes per run

struct Subject {
  const char* name;   // kelvo's and ICU's name
  const char* iconv;  // glibc's name
  qvConstructorProc decoder;
  qvConstructorProc encoder;
  const char16_t* text;  // a paragraph of the language the charset serves
};

const Subject kSubjects[] = {
    {"windows-1252", "CP1252", kelvo::CreateWindows1252Decoder, kelvo::CreateWindows1252Encoder,
     u"Le cœur a ses raisons que la raison ne connaît point. Über den Wolken muss die Freiheit "
     u"wohl grenzenlos sein — «façade», naïve café, 10 € “quoted” text… The quick brown fox jumps. "},
    {"windows-1251", "CP1251", kelvo::CreateWindows1251Decoder, kelvo::CreateWindows1251Encoder,
     u"Все счастливые семьи похожи друг на друга, каждая несчастливая семья несчастлива "
     u"по-своему. Всё смешалось в доме Облонских — «жена узнала», 2024 г. "},
    {"KOI8-R", "KOI8-R", kelvo::CreateKoi8RDecoder, kelvo::CreateKoi8REncoder,
     u"Мой дядя самых честных правил, когда не в шутку занемог, он уважать себя заставил "
     u"и лучше выдумать не мог. Его пример другим наука; но, боже мой, какая скука! "},
    {"ISO-8859-7", "ISO-8859-7", kelvo::CreateIso88597Decoder, kelvo::CreateIso88597Encoder,
     u"Ἐν ἀρχῇ ἦν ὁ λόγος — σήμερα γράφουμε απλά: Η γλώσσα μου έδωσαν ελληνική, το σπίτι "
     u"φτωχικό στις αμμουδιές του Ομήρου. Μονάχη έγνοια η γλώσσα μου. "},
};

template <class T>
QvPtr<T> Make(qvConstructorProc ctor) {
  T* p = nullptr;
  ctor(nullptr, T::IID, reinterpret_cast<void**>(&p));
  return QvPtr<T>::Adopt(p);
}

// The subject's text repeated to kUnits characters, keeping only characters
// the charset has (ISO-8859-7 lacks the polytonic letters).
std::u16string Text(const Subject& s) {
  QvPtr<UnicodeEncoder> enc = Make<UnicodeEncoder>(s.encoder);
  QvPtr<CharRepresentable> rep = QvQuery<CharRepresentable>(enc.get());
  std::vector<uint32_t> set(kRepresentableSetWords, 0);
  rep->FillRepresentable(set.data());
  std::u16string paragraph;
  for (const char16_t* p = s.text; *p; ++p)
    if ((set[*p >> 5] >> (*p & 31)) & 1) paragraph += *p;
  std::u16string t;
  while (t.size() < kUnits) t += paragraph;
  t.resize(kUnits);
  return t;
}

std::string Bytes(const Subject& s, const std::u16string& text) {
  QvPtr<UnicodeEncoder> enc = Make<UnicodeEncoder>(s.encoder);
  std::string out(text.size(), '\0');
  int32_t srcLength = static_cast<int32_t>(text.size()), destLength = static_cast<int32_t>(out.size());
  enc->Convert(text.data(), &srcLength, out.data(), &destLength);
  out.resize(destLength);
  return out;
}

void Count(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void KelvoDecode(benchmark::State& state, const Subject* s) {
  const std::string src = Bytes(*s, Text(*s));
  std::vector<Unichar> dest(src.size());
  QvPtr<UnicodeDecoder> dec = Make<UnicodeDecoder>(s->decoder);
  for (auto _ : state) {
    int32_t srcLength = static_cast<int32_t>(src.size()), destLength = static_cast<int32_t>(dest.size());
    dec->Convert(src.data(), &srcLength, dest.data(), &destLength);
    benchmark::DoNotOptimize(dest.data());
  }
  Count(state, src.size());
}

void KelvoEncode(benchmark::State& state, const Subject* s) {
  const std::u16string src = Text(*s);
  std::string dest(src.size(), '\0');
  QvPtr<UnicodeEncoder> enc = Make<UnicodeEncoder>(s->encoder);
  for (auto _ : state) {
    int32_t srcLength = static_cast<int32_t>(src.size()), destLength = static_cast<int32_t>(dest.size());
    enc->Convert(src.data(), &srcLength, dest.data(), &destLength);
    benchmark::DoNotOptimize(dest.data());
  }
  Count(state, dest.size());
}

void IcuDecode(benchmark::State& state, const Subject* s) {
  const std::string src = Bytes(*s, Text(*s));
  std::vector<UChar> dest(src.size());
  UErrorCode err = U_ZERO_ERROR;
  UConverter* c = ucnv_open(s->name, &err);
  for (auto _ : state) {
    err = U_ZERO_ERROR;
    ucnv_toUChars(c, dest.data(), static_cast<int32_t>(dest.size()), src.data(), static_cast<int32_t>(src.size()), &err);
    benchmark::DoNotOptimize(dest.data());
  }
  ucnv_close(c);
  Count(state, src.size());
}

void IcuEncode(benchmark::State& state, const Subject* s) {
  const std::u16string src = Text(*s);
  std::string dest(src.size(), '\0');
  UErrorCode err = U_ZERO_ERROR;
  UConverter* c = ucnv_open(s->name, &err);
  for (auto _ : state) {
    err = U_ZERO_ERROR;
    ucnv_fromUChars(c, dest.data(), static_cast<int32_t>(dest.size()), reinterpret_cast<const UChar*>(src.data()),
                    static_cast<int32_t>(src.size()), &err);
    benchmark::DoNotOptimize(dest.data());
  }
  ucnv_close(c);
  Count(state, dest.size());
}

void IconvRun(benchmark::State& state, const char* to, const char* from, const char* src, size_t srcBytes,
              char* dest, size_t destBytes, size_t counted) {
  iconv_t cd = iconv_open(to, from);
  for (auto _ : state) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(src);
    char* out = dest;
    size_t inLeft = srcBytes, outLeft = destBytes;
    iconv(cd, &in, &inLeft, &out, &outLeft);
    benchmark::DoNotOptimize(dest);
  }
  iconv_close(cd);
  Count(state, counted);
}

void IconvDecode(benchmark::State& state, const Subject* s) {
  const std::string src = Bytes(*s, Text(*s));
  std::vector<char16_t> dest(src.size());
  IconvRun(state, "UTF-16LE", s->iconv, src.data(), src.size(), reinterpret_cast<char*>(dest.data()),
           dest.size() * 2, src.size());
}

void IconvEncode(benchmark::State& state, const Subject* s) {
  const std::u16string src = Text(*s);
  std::string dest(src.size(), '\0');
  IconvRun(state, s->iconv, "UTF-16LE", reinterpret_cast<const char*>(src.data()), src.size() * 2, dest.data(),
           dest.size(), dest.size());
}

bool RegisterKelvo(QvPtr<qvIModule>* module) {
  QvPtr<qvIComponentManager> cm;
  Result r = QV_GetComponentManager(cm.StartAssignment());
  if (QV_SUCCEEDED(r)) r = QVGetModule(cm.get(), "kelvo_bench_single_byte", module->StartAssignment());
  if (QV_SUCCEEDED(r)) r = cm->RegisterModule(module->get(), "kelvo_bench_single_byte");
  return QV_SUCCEEDED(r);
}

}  // namespace

int main(int argc, char** argv) {
  QvPtr<qvIModule> module;
  if (!RegisterKelvo(&module)) {
    std::fprintf(stderr, "cannot register the kelvo module\n");
    return 1;
  }
  for (const Subject& s : kSubjects) {
    const std::string n = s.name;
    benchmark::RegisterBenchmark(("decode/" + n + "/kelvo").c_str(), KelvoDecode, &s);
    benchmark::RegisterBenchmark(("decode/" + n + "/icu").c_str(), IcuDecode, &s);
    benchmark::RegisterBenchmark(("decode/" + n + "/iconv").c_str(), IconvDecode, &s);
    benchmark::RegisterBenchmark(("encode/" + n + "/kelvo").c_str(), KelvoEncode, &s);
    benchmark::RegisterBenchmark(("encode/" + n + "/icu").c_str(), IcuEncode, &s);
    benchmark::RegisterBenchmark(("encode/" + n + "/iconv").c_str(), IconvEncode, &s);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  module = nullptr;
  QV_ShutdownFramework();
  return 0;
}
