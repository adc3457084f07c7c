// UTF-7 and its IMAP form on every corpus, with ICU and glibc iconv (UTF-7
// only). kelvo closes every base64 run with "-" where ICU may leave it out,
// so the encoded bytes are not held to ICU's.
#include "bench_support.h"

namespace {

const bool registered = [] {
  kelvo_bench::RegisterCharsetBenchmarks({.label = "UTF-7",
                                          .kelvoName = "UTF-7",
                                          .icuName = "UTF-7",
                                          .iconvName = "UTF-7",
                                          .checkAgainstIcu = false});
  kelvo_bench::RegisterCharsetBenchmarks({.label = "x-imap4-modified-utf7",
                                          .kelvoName = "x-imap4-modified-utf7",
                                          .icuName = "IMAP-mailbox-name",
                                          .checkAgainstIcu = false});
  return true;
}();

}  // namespace
