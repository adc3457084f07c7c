// The simplified-Chinese charsets on the man-page text of the cjk corpus
// (and English for the ASCII path), beside ICU and glibc iconv. HZ has no
// glibc converter; its row runs against ICU alone.
#include "bench_support.h"

namespace {

const bool registered = [] {
  kelvo_bench::RegisterCharsetBenchmarks({.label = "GBK", .kelvoName = "x-gbk", .icuName = "windows-936-2000",
                                          .iconvName = "GBK", .corpora = {"cjk", "english"}});
  kelvo_bench::RegisterCharsetBenchmarks({.label = "GB18030", .kelvoName = "gb18030", .icuName = "gb18030",
                                          .iconvName = "GB18030", .corpora = {"cjk", "english"}});
  kelvo_bench::RegisterCharsetBenchmarks(
      {.label = "HZ", .kelvoName = "HZ-GB-2312", .icuName = "HZ", .iconvName = "", .corpora = {"cjk"}, .encode = false});
  // ICU's HZ encoder begins every text with a redundant "~}"; the rest of
  // its output is ours byte for byte (tests/unit/eastasian/gb_peers_test.cpp).
  kelvo_bench::RegisterCharsetBenchmarks({.label = "HZ",
                                          .kelvoName = "HZ-GB-2312",
                                          .icuName = "HZ",
                                          .iconvName = "",
                                          .corpora = {"cjk"},
                                          .decode = false,
                                          .checkAgainstIcu = false});
  return true;
}();

}  // namespace
