// kelvo-conv closes a stateful encoder at the end of the text, and also when
// it stops early, so the output is always a complete text of its charset.
#include <gtest/gtest.h>

#include <string>

#include "conv_runner.h"

namespace kelvo_cli_test {
namespace {

TEST(KelvoConvStateful, EncoderStateIsClosedAtTheEnd) {
  struct Case {
    const char* charset;
    std::string in, out;
    int exitCode;
  } cases[] = {
      {"UTF-7", "\xC3\xA9", "+AOk-", 0},
      {"UTF-7", "a\xC3\xA9" "b", "a+AOk-b", 0},
      {"x-imap4-modified-utf7", "a\xC3\xA9", "a&AOk-", 0},
      // Malformed input after a non-direct character: the run is closed
      // before the conversion stops.
      {"UTF-7", "\xC3\xA9\xC3\x41", "+AOk-", 1},
  };
  for (const Case& c : cases) {
    if (!ConvLists(c.charset)) continue;
    SCOPED_TRACE(std::string(c.charset) + " " + c.in);
    for (const char* block : {"1", "2", "65536"}) {
      ConvRun run = RunConv({"--in-block", block, "--out-block", block, "-f", "UTF-8", "-t", c.charset}, c.in);
      EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
      EXPECT_EQ(run.out, c.out) << "blocks of " << block;
    }
  }
}

}  // namespace
}  // namespace kelvo_cli_test
