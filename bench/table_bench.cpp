// Table-driven converters beside ICU and glibc iconv in the same run:
//
//  - x-mac-roman (TableDecoder, one mapping-table lookup per byte, and
//    TableEncoder) and T.61-8bit (TableDecoder and TableEncoder over
//    MULTI_RANGE shift tables, with two-byte diacritic sequences), as the
//    library registers them;
//  - a multi-table converter built here: EUC-KR's KS X 1001 mapping is read
//    from ICU at start-up into run-time mapping tables, and a
//    MultiTableDecoder and MultiTableEncoder are bound to them (ASCII by
//    ONE_BYTE, KS X 1001 by EUC_TWO_BYTE).
//
// Texts: the corpora where the charset has their characters, and two
// paragraphs kept here (accented Latin, Korean), repeated to about 1 MiB.
// Each text is reduced to the characters the kelvo encoder represents and
// encoded by kelvo. The kelvo decode rows first check that the bytes decode
// back to the text; every peer row first checks that the peer decodes
// kelvo's bytes to the same text and encodes the text to the same bytes, and
// fails with "peer differs from kelvo" otherwise. ICU has no T.61, so T.61
// has iconv rows only. Rates are bytes per second of the charset's bytes.
#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "converters/catalogue/constructor_routines.h"
#include "engine/mapping_table.h"
#include "engine/shift_table.h"

namespace {

using namespace kelvo;

using kelvo_bench::DecodeRoom;
using kelvo_bench::EncodeRoom;
using kelvo_bench::kFailed;

// ---------------------------------------------------------------------------
// Texts.

std::u16string Repeated(const std::u16string& paragraph) {
  std::u16string t;
  while (t.size() < (1u << 20)) t += paragraph;
  return t;
}

const std::u16string& LatinText() {
  static const std::u16string text = Repeated(
      u"Le cœur a ses raisons que la raison ne connaît point ; à Noël, la forêt était déjà blanche. "
      u"Über den Höhen des Böhmerwaldes zögerte der Bär, während die Bäuerin Äpfel schälte. "
      u"El niño soñó con la montaña, y su señora le contó la canción del año pasado. "
      u"A coração não se engana: a lição de São João é útil e até mesmo incrível. "
      u"Hvað segirðu? Þetta er gömul saga frá Íslandi. 1998: 12,5 % plus cher, £ 20, ¿qué?\n");
  return text;
}

const std::u16string& KoreanText() {
  static const std::u16string text = Repeated(
      u"오늘 아침에는 하늘이 맑고 바람이 조금 불었다. 우리는 시장에 가서 사과와 배를 샀고, "
      u"할머니께서는 따뜻한 국을 끓여 주셨다. 학교 도서관에는 새 책이 많이 들어왔으며, "
      u"학생들은 시험 준비로 바쁘다. 서울에서 부산까지 기차로 세 시간쯤 걸린다. "
      u"大韓民國의 首都는 서울이다. 2024년 5월 12일, 기온은 섭씨 28도였다.\n");
  return text;
}

// The characters of `units` that the encoder represents.
std::u16string Representable(UnicodeEncoder& enc, const std::u16string& units) {
  QvPtr<CharRepresentable> rep = QvQuery<CharRepresentable>(&enc);
  std::vector<uint32_t> set(kRepresentableSetWords, 0);
  if (!rep || QV_FAILED(rep->FillRepresentable(set.data()))) return {};
  std::u16string out;
  for (char16_t u : units)
    if (set[u >> 5] >> (u & 31) & 1) out.push_back(u);
  return out;
}

// ---------------------------------------------------------------------------
// EUC-KR as a multi-table converter over tables read from ICU.

// A mapping table in the library's item-list layout from per-page runs:
// one format-1 item for each 256-code page that has mappings, spanning its
// lowest to its highest mapped code, with 0xFFFD in the holes.
kelvo::OwnedMappingTable TableOf(const std::map<uint16_t, uint16_t>& map) {
  struct Run {
    uint16_t first, last;
  };
  std::vector<Run> runs;
  for (const auto& [code, result] : map) {
    if (!runs.empty() && (runs.back().first >> 8) == (code >> 8))
      runs.back().last = code;
    else
      runs.push_back({code, code});
  }
  const auto n = static_cast<uint16_t>(runs.size());
  const auto cellOffset = static_cast<uint16_t>(5 + n / 4);
  const auto mapOffset = static_cast<uint16_t>(cellOffset + 3 * n);
  std::vector<uint16_t> words = {n, 4, cellOffset, mapOffset};
  words.resize(cellOffset, 0);
  for (uint16_t i = 0; i < n; ++i) words[4 + i / 4] |= static_cast<uint16_t>(1u << (4 * (i % 4)));
  std::vector<uint16_t> mapArray;
  for (const Run& r : runs) {
    words.insert(words.end(), {r.first, r.last, static_cast<uint16_t>(mapArray.size())});
    for (uint32_t c = r.first; c <= r.last; ++c) {
      auto it = map.find(static_cast<uint16_t>(c));
      mapArray.push_back(it == map.end() ? kelvo::kNoMapping : it->second);
    }
  }
  words.insert(words.end(), mapArray.begin(), mapArray.end());
  return kelvo::CompileMappingTable(std::move(words));
}

struct EucKrTables {
  kelvo::OwnedMappingTable asciiTable = kelvo::CompileMappingTable({1, 4, 5, 8, 0, 0x0000, 0x007F, 0x0000});
  kelvo::OwnedMappingTable ksDecoding, ksEncoding;
  kelvo::ShiftTable oneByte = {0, kelvo::ONE_BYTE, {}};
  kelvo::ShiftTable eucTwoByte = {0, kelvo::EUC_TWO_BYTE, {}};
  kelvo::ByteRange ranges[2] = {{0x00, 0x7F}, {0xA1, 0xFE}};
  const kelvo::ShiftTable* shifts[2] = {&oneByte, &eucTwoByte};
  const kelvo::MappingTable* decodingMaps[2] = {};
  const kelvo::MappingTable* encodingMaps[2] = {};

  EucKrTables() {
    // Every GR pair ICU decodes to one BMP character, as the 7-bit KS X 1001
    // code; the encoding table is its inverse (the first code of a
    // character wins).
    UErrorCode err = U_ZERO_ERROR;
    UConverter* conv = ucnv_open("EUC-KR", &err);
    ucnv_setToUCallBack(conv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    std::map<uint16_t, uint16_t> toUnicode, fromUnicode;
    for (int lead = 0xA1; lead <= 0xFE; ++lead) {
      for (int trail = 0xA1; trail <= 0xFE; ++trail) {
        const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        UChar out[4];
        UErrorCode e = U_ZERO_ERROR;
        ucnv_resetToUnicode(conv);
        const int32_t n = ucnv_toUChars(conv, out, 4, bytes, 2, &e);
        if (U_FAILURE(e) || n != 1 || out[0] == 0xFFFD) continue;
        const auto code = static_cast<uint16_t>((lead & 0x7F) << 8 | (trail & 0x7F));
        toUnicode[code] = out[0];
        fromUnicode.emplace(out[0], code);
      }
    }
    ucnv_close(conv);
    ksDecoding = TableOf(toUnicode);
    ksEncoding = TableOf(fromUnicode);
    decodingMaps[0] = encodingMaps[0] = &asciiTable.table;
    decodingMaps[1] = &ksDecoding.table;
    encodingMaps[1] = &ksEncoding.table;
  }
};

const EucKrTables& EucKr() {
  static const EucKrTables tables;
  return tables;
}

QvPtr<UnicodeDecoder> EucKrDecoder() {
  kelvo_bench::KelvoDecoder("us-ascii");  // registers the module, which makes the helpers
  const EucKrTables& t = EucKr();
  QvPtr<UnicodeDecoder> dec;
  kelvo::CreateMultiTableDecoder(2, t.ranges, t.shifts, t.decodingMaps, 1, nullptr, UnicodeDecoder::IID,
                                 dec.StartAssignmentVoid());
  return dec;
}

QvPtr<UnicodeEncoder> EucKrEncoder() {
  kelvo_bench::KelvoEncoder("us-ascii");
  const EucKrTables& t = EucKr();
  QvPtr<UnicodeEncoder> enc;
  kelvo::CreateMultiTableEncoder(2, t.shifts, t.encodingMaps, 2, nullptr, UnicodeEncoder::IID,
                                 enc.StartAssignmentVoid());
  return enc;
}

// ---------------------------------------------------------------------------
// Rows.

struct Subject {
  std::string label;
  std::function<QvPtr<UnicodeDecoder>()> decoder;
  std::function<QvPtr<UnicodeEncoder>()> encoder;
  std::string icuName;    // empty: ICU has no such charset
  std::string iconvName;  // empty: glibc has none
  // Characters kelvo writes and a peer refuses, left out of the texts so
  // that every row converts the same text.
  std::u16string peerLacks{};
};

struct Sample {
  std::u16string units;  // the text, reduced to what the encoder represents
  std::string bytes;     // kelvo's encoding of it
};

const Sample& SampleOf(const Subject& s, const std::string& textName, const std::u16string& source) {
  static std::map<std::pair<std::string, std::string>, Sample> cache;
  const auto key = std::make_pair(s.label, textName);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  Sample sample;
  QvPtr<UnicodeEncoder> enc = s.encoder();
  if (enc) {
    for (char16_t u : Representable(*enc, source))
      if (s.peerLacks.find(u) == std::u16string::npos) sample.units.push_back(u);
    if (!kelvo_bench::KelvoEncode(*enc, sample.units, sample.bytes)) sample.bytes.clear();
  }
  return cache.emplace(key, std::move(sample)).first->second;
}

template <class Step>
void Time(benchmark::State& state, size_t bytes, Step step) {
  for (auto _ : state) {
    const size_t n = step();
    if (n == kFailed) return state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

// Peers decode kelvo's bytes back to the text, and encode the text to kelvo's bytes.
template <class Peer>
bool PeerAgrees(Peer& peer, const Sample& sample) {
  std::u16string units;
  std::string bytes;
  return peer.ok() && peer.Decode(sample.bytes, units) && units == sample.units &&
         peer.Encode(sample.units, bytes) && bytes == sample.bytes;
}

void RegisterRows(const Subject& s, const std::string& textName, std::function<const std::u16string&()> text) {
  const std::string dec = "decode/" + s.label + "/" + textName + "/";
  const std::string enc = "encode/" + s.label + "/" + textName + "/";
  benchmark::RegisterBenchmark((dec + "kelvo").c_str(), [=](benchmark::State& state) {
    const Sample& sample = SampleOf(s, textName, text());
    QvPtr<UnicodeDecoder> d = s.decoder();
    if (!d || sample.bytes.empty()) return state.SkipWithError("no kelvo converter or no text");
    std::u16string out(DecodeRoom(sample.bytes.size()), u'\0');
    const size_t n = kelvo_bench::KelvoDecode(*d, sample.bytes, out.data(), out.size());
    if (n == kFailed || out.compare(0, n, sample.units) != 0) return state.SkipWithError("no round trip");
    Time(state, sample.bytes.size(), [&] { return kelvo_bench::KelvoDecode(*d, sample.bytes, out.data(), out.size()); });
  });
  benchmark::RegisterBenchmark((enc + "kelvo").c_str(), [=](benchmark::State& state) {
    const Sample& sample = SampleOf(s, textName, text());
    QvPtr<UnicodeEncoder> e = s.encoder();
    if (!e || sample.bytes.empty()) return state.SkipWithError("no kelvo converter or no text");
    std::string out(EncodeRoom(sample.units.size()), '\0');
    Time(state, sample.bytes.size(), [&] { return kelvo_bench::KelvoEncode(*e, sample.units, out.data(), out.size()); });
  });
  auto peerRows = [&](const std::string& peerName, auto makePeer) {
    benchmark::RegisterBenchmark((dec + peerName).c_str(), [=](benchmark::State& state) {
      const Sample& sample = SampleOf(s, textName, text());
      auto peer = makePeer();
      if (!PeerAgrees(*peer, sample)) return state.SkipWithError("peer differs from kelvo");
      std::u16string out(DecodeRoom(sample.bytes.size()), u'\0');
      Time(state, sample.bytes.size(), [&] { return peer->Decode(sample.bytes, out.data(), out.size()); });
    });
    benchmark::RegisterBenchmark((enc + peerName).c_str(), [=](benchmark::State& state) {
      const Sample& sample = SampleOf(s, textName, text());
      auto peer = makePeer();
      if (!PeerAgrees(*peer, sample)) return state.SkipWithError("peer differs from kelvo");
      std::string out(EncodeRoom(sample.units.size()), '\0');
      Time(state, sample.bytes.size(), [&] { return peer->Encode(sample.units, out.data(), out.size()); });
    });
  };
  if (!s.icuName.empty())
    peerRows("icu", [icu = s.icuName] { return std::make_unique<kelvo_bench::IcuRunner>(icu); });
  if (!s.iconvName.empty())
    peerRows("iconv", [ic = s.iconvName] { return std::make_unique<kelvo_bench::IconvRunner>(ic); });
}

std::function<const std::u16string&()> Corpus(const std::string& name) {
  return [name]() -> const std::u16string& { return kelvo_bench::CorpusUtf16(name); };
}

const bool registered = [] {
  const Subject macRoman{"x-mac-roman", [] { return kelvo_bench::KelvoDecoder("x-mac-roman"); },
                         [] { return kelvo_bench::KelvoEncoder("x-mac-roman"); }, "macintosh", "MACINTOSH"};
  const Subject t61{"T.61-8bit", [] { return kelvo_bench::KelvoDecoder("T.61-8bit"); },
                    [] { return kelvo_bench::KelvoEncoder("T.61-8bit"); }, "", "T.61-8BIT",
                    // kelvo writes these spacing marks as their diacritic and
                    // a space (0xC3 0x20 ...), which is how it reads them;
                    // glibc has no bytes for them.
                    u"^`~"};
  const Subject eucKr{"EUC-KR-multi-table", EucKrDecoder, EucKrEncoder, "EUC-KR", "EUC-KR"};
  for (const Subject* s : {&macRoman, &t61}) {
    RegisterRows(*s, "latin", LatinText);
    RegisterRows(*s, "english", Corpus("english"));
  }
  RegisterRows(eucKr, "korean", KoreanText);
  RegisterRows(eucKr, "cjk", Corpus("cjk"));
  return true;
}();

}  // namespace
