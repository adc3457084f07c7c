// kelvo-conv against glibc iconv on the bundled samples, both directions,
// for the charsets where the two agree by design. Deviations, left out on
// purpose:
// - "UTF-16": kelvo writes big-endian after its byte-order mark, iconv the
//   machine's order;
// - "UTF-7": the two choose differently which characters go directly;
// - UTF-8 input: kelvo drops a byte-order mark anywhere in the text.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "conv_runner.h"

namespace kelvo_cli_test {
namespace {

constexpr char kIconv[] = "/usr/bin/iconv";

struct Peer {
  const char* kelvoName;
  const char* iconvName;
};

const Peer kPeers[] = {
    {"UTF-16BE", "UTF-16BE"}, {"UTF-16LE", "UTF-16LE"}, {"UTF-32BE", "UTF-32BE"},
    {"UTF-32LE", "UTF-32LE"}, {"KOI8-R", "KOI8-R"},     {"windows-1251", "CP1251"},
    {"ISO-8859-5", "ISO-8859-5"}, {"IBM866", "CP866"},  {"KOI8-U", "KOI8-U"},
};

TEST(KelvoConvAgainstIconv, SamplesConvertAlike) {
  if (access(kIconv, X_OK) != 0) GTEST_SKIP() << "no iconv";
  const std::string dir = KELVO_SAMPLES_DIR;
  int compared = 0;
  for (const char* sample : {"russian.utf8.txt", "greetings.utf8.txt"}) {
    const std::string utf8 = ReadFile(dir + "/" + sample);
    for (const Peer& p : kPeers) {
      if (!ConvLists(p.kelvoName)) continue;
      ConvRun theirs = RunProgram(kIconv, {"-f", "UTF-8", "-t", p.iconvName}, utf8);
      if (theirs.exitCode != 0) continue;  // the sample has characters the charset lacks
      SCOPED_TRACE(std::string(sample) + " in " + p.kelvoName);
      ++compared;
      for (const char* block : {"1", "3", "65536"}) {
        ConvRun encoded = RunConv({"--in-block", block, "--out-block", block, "-f", "UTF-8", "-t", p.kelvoName}, utf8);
        EXPECT_EQ(encoded.exitCode, 0) << encoded.err;
        EXPECT_TRUE(encoded.out == theirs.out) << "encoding differs with blocks of " << block;
        ConvRun decoded =
            RunConv({"--in-block", block, "--out-block", block, "-f", p.kelvoName, "-t", "UTF-8"}, theirs.out);
        EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
        EXPECT_TRUE(decoded.out == utf8) << "decoding differs with blocks of " << block;
      }
    }
  }
  if (compared == 0) GTEST_SKIP() << "none of the compared charsets is built yet";
}

}  // namespace
}  // namespace kelvo_cli_test
