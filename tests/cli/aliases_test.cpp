// kelvo-conv names charsets by any of their names through the converter
// manager, lists them with their titles, and sets preferences.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "conv_runner.h"

namespace kelvo_cli_test {
namespace {

TEST(KelvoConvAliases, AnyNameOfACharsetConverts) {
  struct Case {
    std::string from, to, input, output;
  };
  const Case cases[] = {
      {"latin1", "cp1251", "caf\xE9", "caf?"},  // é is not in windows-1251: replaced with -c
      {"utf8", "koi8", "\xD0\x9F\xD1\x80\xD0\xB8", "\xF0\xD2\xC9"},
      {"csISOLatin2", "UTF-8", "\xB1", "\xC4\x85"},
      {"windows-1252", "x-mac-roman", "\x80", "\xDB"},  // the euro sign
      {"macintosh", "iso-ir-100", "\x8E", "\xE9"},
  };
  for (const Case& c : cases) {
    ConvRun run = RunConv({"-c", "-f", c.from, "-t", c.to}, c.input);
    EXPECT_EQ(run.exitCode, 0) << c.from << " -> " << c.to << ": " << run.err;
    EXPECT_EQ(run.out, c.output) << c.from << " -> " << c.to;
  }
}

TEST(KelvoConvAliases, ListGivesDirectionsAndTitles) {
  ConvRun run = RunConv({"-l"});
  ASSERT_EQ(run.exitCode, 0);
  std::istringstream lines(run.out);
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  std::istringstream fields(line);
  std::string name, directions, title;
  fields >> name >> directions;
  std::getline(fields >> std::ws, title);
  title = title.substr(0, title.find("  aliases: "));  // the aliases follow the title
  EXPECT_EQ(name, "ISO-8859-1");
  EXPECT_EQ(directions, "decode,encode");
  EXPECT_EQ(title, "Western (ISO-8859-1)");
  EXPECT_NE(run.out.find("UTF-16 "), std::string::npos);
  EXPECT_NE(run.out.find("encode         Unicode (UTF-16)"), std::string::npos);  // an encoder only
}

// Each line ends with the charset's other names from the alias file, the
// name itself left out, escapes undone; each of them converts as that
// charset.
TEST(KelvoConvAliases, ListGivesEachCharsetsAliases) {
  ConvRun run = RunConv({"-l"});
  ASSERT_EQ(run.exitCode, 0);
  struct Case {
    std::string name;
    std::vector<std::string> aliases;
  } cases[] = {
      {"ISO-8859-1", {"latin1", "l1", "iso_8859-1:1987", "cp819"}},
      {"UTF-8", {"utf8", "unicode-1-1-utf-8"}},
      {"windows-1251", {"cp1251", "x-cp1251"}},
      {"x-zapf-dingbats", {"zapfdingbats"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string line;
    std::istringstream lines(run.out);
    for (std::string l; std::getline(lines, l);)
      if (l.substr(0, l.find(' ')) == c.name) line = l;
    ASSERT_NE(line, "");
    const size_t at = line.find("  aliases: ");
    ASSERT_NE(at, std::string::npos) << line;
    std::vector<std::string> listed;
    std::istringstream names(line.substr(at + 11));
    for (std::string n; std::getline(names, n, ',');) listed.push_back(n.substr(n.find_first_not_of(' ')));
    for (const std::string& alias : c.aliases) {
      EXPECT_NE(std::find(listed.begin(), listed.end(), alias), listed.end()) << alias << " in " << line;
      ConvRun from = RunConv({"-f", alias, "-t", "UTF-8"}, "");
      ConvRun to = RunConv({"-f", "UTF-8", "-t", alias}, "");
      EXPECT_TRUE(from.exitCode == 0 || to.exitCode == 0) << alias;
    }
    EXPECT_EQ(std::find(listed.begin(), listed.end(), c.name), listed.end()) << "the name itself";
  }
}

TEST(KelvoConvAliases, PreferencesAreKeyValue) {
  ConvRun bad = RunConv({"--pref", "no-value", "-f", "UTF-8", "-t", "UTF-8"}, "x");
  EXPECT_EQ(bad.exitCode, 2);
  ConvRun good = RunConv({"--pref", "intl.jis0208.map=cp932", "-f", "UTF-8", "-t", "UTF-8"}, "x");
  EXPECT_EQ(good.exitCode, 0) << good.err;
  EXPECT_EQ(good.out, "x");
}

}  // namespace
}  // namespace kelvo_cli_test
