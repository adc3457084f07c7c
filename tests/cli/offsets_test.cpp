// The offsets kelvo-conv's messages name stay right wherever the fault lies
// against the blocks it reads and writes: a malformed byte and a character
// the target lacks are put at many places around the block boundaries of
// small and large --in-block and --out-block sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conv_runner.h"

namespace kelvo_cli_test {
namespace {

// `characters` characters of UTF-8 text, one and two bytes long in turn, and
// how many bytes they take.
std::string Prefix(int characters, size_t* bytes) {
  std::string text;
  for (int i = 0; i < characters; ++i) text += i % 3 == 0 ? "\xC3\xA9" : std::string(1, static_cast<char>('a' + i % 26));
  *bytes = text.size();
  return text;
}

TEST(KelvoConvOffsets, FaultsAreNamedAtTheirOffsetInEveryBlockSize) {
  struct Case {
    const char* name;
    std::string fault;     // put after the prefix
    const char* target;
    bool byteOffset;       // the message names a byte offset, else a character offset
    size_t shift;          // the byte named, from the fault's start: the one the decoder skips
    std::string messageStart;
  } cases[] = {
      {"malformed byte", "\xFF" "z", "UTF-16LE", true, 0, "malformed input at byte offset "},
      {"truncated sequence", "\xE2\x82" "z", "UTF-16LE", true, 1, "malformed input at byte offset "},
      {"unmappable character", "\xE2\x82\xAC" "z", "ISO-8859-1", false, 0, "cannot convert U+20AC at character offset "},
  };
  const std::vector<std::pair<const char*, const char*>> blocks = {
      {"1", "1"}, {"2", "3"}, {"3", "65536"}, {"64", "2"}, {"65536", "64"}, {"65536", "65536"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int characters : {0, 1, 2, 3, 20, 21, 42, 43, 44, 63, 64, 65, 128}) {
      size_t bytes = 0;
      const std::string input = Prefix(characters, &bytes) + c.fault;
      const std::string offset = std::to_string(c.byteOffset ? bytes + c.shift : static_cast<size_t>(characters));
      for (const auto& [in, out] : blocks) {
        ConvRun run = RunConv({"-f", "UTF-8", "-t", c.target, "--in-block", in, "--out-block", out}, input);
        EXPECT_EQ(run.exitCode, 1) << characters << " characters before, blocks " << in << "/" << out;
        EXPECT_EQ(run.err, "kelvo-conv: " + c.messageStart + offset + (c.byteOffset ? "" : " to ISO-8859-1") + "\n")
            << characters << " characters before, blocks " << in << "/" << out;
        // Everything before the fault is written, nothing after it.
        ConvRun before = RunConv({"-f", "UTF-8", "-t", c.target}, input.substr(0, bytes));
        EXPECT_EQ(run.out, before.out) << characters << " characters before, blocks " << in << "/" << out;
      }
    }
  }
}

}  // namespace
}  // namespace kelvo_cli_test
