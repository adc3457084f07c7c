// Times glibc iconv and kelvo_iconv on the peer corpus texts: one call with
// ample room, and a loop with a 64 KiB output buffer. Prints MB/s of input;
// stderr has a hash of kelvo's calls and output, to compare two builds.
// Build by hand against libkelvo-cpp (see bench/README).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iconv.h>
#include <sstream>
#include <string>
#include <vector>
#include "kelvo/kelvo.h"

// Binary mode keeps the corpus bytes unchanged. A file that cannot be opened yields an empty
// string.
static std::string Read(const std::string& p) { std::ifstream f(p, std::ios::binary); std::stringstream s; s << f.rdbuf(); return s.str(); }

// The three calls are parameters so that one loop times both libraries. The target charset comes
// before the source, as iconv_open takes them. With a hash pointer it makes one pass instead of
// five.
template <class Open, class Conv, class Close>
static double Run(const std::string& in, const char* to, const char* from, size_t bufsize, Open open, Conv conv, Close close, size_t* outTotal, unsigned long long* hash = nullptr) {
  // A bufsize of 0 means room for the whole result: 1000 input bytes get 4064 bytes of output.
  std::vector<char> out(bufsize == 0 ? in.size() * 4 + 64 : bufsize);
  double best = 1e9;
  for (int rep = 0; rep < (hash ? 1 : 5); ++rep) {
    auto cd = open(to, from);
    auto t0 = std::chrono::steady_clock::now();
    // The input pointer and count live outside the loop, so each call resumes where the last one
    // stopped.
    char* ip = const_cast<char*>(in.data()); size_t il = in.size(); size_t total = 0;
    for (;;) {
      char* op = out.data(); size_t ol = out.size();
      size_t r = conv(cd, &ip, &il, &op, &ol);
      total += out.size() - ol;
      // Mixes in the output bytes, then the return value, the input consumed so far and, only
      // after a failure, errno.
      if (hash) { for (char* q = out.data(); q < op; ++q) *hash = (*hash ^ (unsigned char)*q) * 1099511628211ull; *hash = (*hash ^ r ^ (unsigned long long)(in.size() - il) << 20 ^ (r == (size_t)-1 ? errno : 0)) * 1099511628211ull; }
      if (r != (size_t)-1) break;
      // E2BIG just means the buffer is full, so the loop goes round with an emptied one; other
      // errors end the pass.
      if (errno != E2BIG) { std::fprintf(stderr, "errno %d at %zu\n", errno, in.size() - il); break; }
    }
    auto t1 = std::chrono::steady_clock::now();
    close(cd);
    *outTotal = total;
    // Keeps the fastest pass; opening and closing the converter fall outside the clock.
    best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
  }
  return in.size() / best / 1e6;
}

int main() {
  struct Case { const char* file; const char* from; const char* to; } cases[] = {
    {"ja.euc-jp.bytes", "EUC-JP", "UTF-8"},
    {"ja.shift_jis.bytes", "SHIFT_JIS", "UTF-8"},
    {"ja.utf-8.bytes", "UTF-8", "EUC-JP//TRANSLIT"},
    {"ja.iso-2022-jp.bytes", "ISO-2022-JP", "UTF-8"},
    {"ja.utf-8.bytes", "UTF-8", "ISO-2022-JP//TRANSLIT"},
    {"el.utf-8.bytes", "UTF-8", "ISO-8859-7"},
    {"el.iso-8859-7.bytes", "ISO-8859-7", "UTF-8"},
    {"en-html.utf-8.bytes", "UTF-8", "ISO-8859-1//TRANSLIT"},
  };
  std::printf("| Conversion | buffer | glibc MB/s | kelvo MB/s | kelvo/glibc |\n|---|---|---|---|---|\n");
  for (auto& c : cases) {
    std::string in = Read(std::string("/tmp/peerbench-corpus/") + c.file);
    for (size_t buf : {size_t(0), size_t(65536)}) {
      size_t go = 0, ko = 0;
      double g = Run(in, c.to, c.from, buf, iconv_open, iconv, iconv_close, &go);
      double k = Run(in, c.to, c.from, buf, kelvo_iconv_open, kelvo_iconv, kelvo_iconv_close, &ko);
      unsigned long long h = 14695981039346656037ull; size_t ko2 = 0;
      // Hashing would distort the timing, so it gets its own pass, whose rate is dropped.
      Run(in, c.to, c.from, buf, kelvo_iconv_open, kelvo_iconv, kelvo_iconv_close, &ko2, &h);
      std::fprintf(stderr, "%s %s %zu %016llx\n", c.file, c.to, buf, h);
      std::printf("| %s→%s | %s | %.0f | %.0f | %.2f |%s\n", c.from, c.to, buf ? "64 KiB" : "one call", g, k, k / g,
                  go == ko ? "" : " (output sizes differ)");
      std::fflush(stdout);
    }
  }
}
