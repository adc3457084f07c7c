// Shared pieces of the benchmarks: the real-text corpora, kelvo converters
// by charset name, ICU and glibc iconv runners with reused converters, and
// one call that registers the whole decode/encode comparison for a charset:
//
//   static const bool registered = kelvo_bench::RegisterCharsetBenchmarks({
//       .label = "windows-1251", .kelvoName = "windows-1251", .icuName = "windows-1251",
//       .iconvName = "CP1251", .corpora = {"russian", "english"}});
//
// Every charset is measured in bytes per second of its own bytes (the input
// of a decode, the output of an encode).
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "host/qv_ptr.h"
#include "host/unicode_converters.h"

struct UConverter;  // ICU's, kept out of this header

namespace kelvo_bench {
using namespace kelvo;

// The corpora in bench/corpus, by file stem: "english", "russian", "cjk",
// "emoji". Loaded once; a missing file aborts the run.
const std::vector<std::string>& CorpusNames();
const std::string& CorpusUtf8(const std::string& name);
const std::u16string& CorpusUtf16(const std::string& name);

// The corpus in an ICU-known charset, leaving out the characters that the
// charset cannot represent, so every byte string is valid in it.
const std::string& CorpusIn(const std::string& name, const std::string& icuCharset);

// kelvo converters through the framework (the module is registered on first
// use), by charset name as in the contract IDs. Null when none exists.
QvPtr<UnicodeDecoder> KelvoDecoder(const std::string& charset);
QvPtr<UnicodeEncoder> KelvoEncoder(const std::string& charset);

// Every runner converts one whole text per call into a buffer the caller
// keeps (sized once, so the timed loop allocates and clears nothing) and
// returns the number of units or bytes written, or kFailed.
inline constexpr size_t kFailed = static_cast<size_t>(-1);
inline size_t DecodeRoom(size_t bytes) { return bytes * 2 + 16; }
inline size_t EncodeRoom(size_t units) { return units * 4 + 16; }

// A kelvo converter after Reset, one Convert (and Finish).
size_t KelvoDecode(UnicodeDecoder& dec, const std::string& in, Unichar* out, size_t room);
size_t KelvoEncode(UnicodeEncoder& enc, const std::u16string& in, char* out, size_t room);

// The same into a string that is resized to the output: handy for checks;
// in a timed loop the pointer forms are fairer, since resizing a string
// back up clears it on every call.
bool KelvoDecode(UnicodeDecoder& dec, const std::string& in, std::u16string& out);
bool KelvoEncode(UnicodeEncoder& enc, const std::u16string& in, std::string& out);

// ICU's ucnv converter for one charset, opened once and reset per text.
class IcuRunner {
 public:
  explicit IcuRunner(const std::string& charset);
  ~IcuRunner();
  IcuRunner(const IcuRunner&) = delete;
  IcuRunner& operator=(const IcuRunner&) = delete;
  bool ok() const { return conv_ != nullptr; }
  size_t Decode(const std::string& in, Unichar* out, size_t room);
  size_t Encode(const std::u16string& in, char* out, size_t room);
  bool Decode(const std::string& in, std::u16string& out);
  bool Encode(const std::u16string& in, std::string& out);

 private:
  UConverter* conv_ = nullptr;
};

// glibc iconv between a charset and UTF-16LE, one descriptor per direction.
class IconvRunner {
 public:
  explicit IconvRunner(const std::string& charset);
  ~IconvRunner();
  IconvRunner(const IconvRunner&) = delete;
  IconvRunner& operator=(const IconvRunner&) = delete;
  bool ok() const { return ok_; }
  size_t Decode(const std::string& in, Unichar* out, size_t room);
  size_t Encode(const std::u16string& in, char* out, size_t room);
  bool Decode(const std::string& in, std::u16string& out);
  bool Encode(const std::u16string& in, std::string& out);

 private:
  void* toUtf16_;
  void* fromUtf16_;
  bool ok_ = false;
};

struct CharsetBench {
  std::string label{};    // the charset's part of the benchmark names
  std::string kelvoName{};  // charset name of kelvo's converters
  std::string icuName{};  // ICU's name; it also makes the texts
  std::string iconvName{};  // glibc's name; empty: no iconv rows
  std::vector<std::string> corpora{};  // empty: all
  bool decode = true;
  bool encode = true;
  // kelvo's output must equal ICU's, or the row fails; set false for
  // charsets whose mappings deliberately differ.
  bool checkAgainstIcu = true;
};

// Registers decode/<label>/<corpus>/{kelvo,icu,iconv} and the encode rows.
bool RegisterCharsetBenchmarks(const CharsetBench& bench);

}  // namespace kelvo_bench
