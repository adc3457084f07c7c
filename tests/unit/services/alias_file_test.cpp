// The installed alias file as data: its keys and values are well formed,
// and its mappings agree with ICU's alias table wherever both know a name,
// apart from the listed names where we deliberately differ.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "services/component_list.h"

#if KELVO_HAVE_ICU
#include <unicode/ucnv.h>
#endif

namespace kelvo_services_test {
using namespace kelvo;
namespace {

// key -> value of a generated file (no escapes but "\:" and "\=" occur).
std::map<std::string, std::string> ReadProperties(const std::string& path) {
  std::map<std::string, std::string> entries;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::string key;
    size_t i = 0;
    for (; i < line.size() && line[i] != '='; ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      key += line[i];
    }
    entries[key] = i < line.size() ? line.substr(i + 1) : "";
  }
  return entries;
}

std::set<std::string> OurCharsets() {
  std::set<std::string> names;
  for (const kelvo::ComponentDecl& d : kelvo::kDeclaredComponents)
    if (d.charset) names.insert(d.charset);
  return names;
}

const std::string kAliasFile = std::string(KELVO_SOURCE_DIR) + "/data/res/charsetalias.properties";

TEST(AliasFile, KeysAreLowerCaseAndValuesOurCharsets) {
  std::map<std::string, std::string> aliases = ReadProperties(kAliasFile);
  std::set<std::string> ours = OurCharsets();
  ASSERT_EQ(ours.size(), 110u);
  EXPECT_GT(aliases.size(), 500u);
  for (const auto& [key, value] : aliases) {
    for (char c : key) EXPECT_FALSE(c >= 'A' && c <= 'Z') << key;
    EXPECT_TRUE(ours.count(value)) << key << " -> " << value;
  }
  // Every charset is its own preferred name.
  for (const std::string& name : ours) {
    std::string key;
    for (char c : name) key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    EXPECT_EQ(aliases[key], name);
  }
}

// The WHATWG encoding labels (tools/aliases/whatwg-labels.json, one
// "label": "name" pair a line) against our mapping: a label's charset here is
// WHATWG's encoding, or one of the listed deviations.
std::map<std::string, std::string> ReadWhatwgLabels() {
  std::map<std::string, std::string> labels;
  std::ifstream in(std::string(KELVO_SOURCE_DIR) + "/tools/aliases/whatwg-labels.json");
  for (std::string line; std::getline(in, line);) {
    size_t a = line.find('"'), b = line.find('"', a + 1), c = line.find('"', b + 1), d = line.find('"', c + 1);
    if (d == std::string::npos) continue;
    labels[line.substr(a + 1, b - a - 1)] = line.substr(c + 1, d - c - 1);
  }
  return labels;
}

TEST(AliasFile, FollowsTheWhatwgLabelsButForTheListedNames) {
  // WHATWG encoding names that are ours under another name.
  const std::map<std::string, std::string> sameCharset = {
      {"macintosh", "x-mac-roman"}, {"windows-874", "TIS-620"}, {"GBK", "x-gbk"}};
  // label -> our charset, where we keep the name's own meaning: the IANA
  // Latin-1, ASCII and Latin-5 charsets rather than the Windows code pages
  // browsers read them as, the GB 2312 and KS C 5601 sets and supersets we
  // have, UTF-16 with its byte order mark, the Big5 variants we have, and
  // the ISO-8859 -I and -E forms as our own names.
  std::map<std::string, std::string> deviations = {
      {"big5-hkscs", "Big5-HKSCS"},     {"x-x-big5", "x-x-big5"},
      {"ks_c_5601-1987", "ks_c_5601-1987"},
      {"csgb2312", "GB2312"},           {"gb2312", "GB2312"},       {"gb_2312", "GB2312"},
      {"chinese", "GB2312"},            {"csiso58gb231280", "GB2312"}, {"iso-ir-58", "GB2312"},
      {"gb_2312-80", "gb_2312-80"},
      {"iso-8859-6-e", "ISO-8859-6-E"}, {"iso-8859-6-i", "ISO-8859-6-I"}, {"iso-8859-8-e", "ISO-8859-8-E"},
      {"ansi_x3.4-1968", "us-ascii"},   {"ascii", "us-ascii"},      {"us-ascii", "us-ascii"},
  };
  for (const char* label : {"csksc56011987", "iso-ir-149", "korean", "ks_c_5601-1989", "ksc5601", "windows-949"})
    deviations[label] = "x-windows-949";
  for (const char* label : {"csunicode", "iso-10646-ucs-2", "ucs-2", "unicode", "utf-16"}) deviations[label] = "UTF-16";
  for (const char* label : {"cp819", "csisolatin1", "ibm819", "iso-8859-1", "iso-ir-100", "iso8859-1", "iso88591",
                            "iso_8859-1", "iso_8859-1:1987", "l1", "latin1"})
    deviations[label] = "ISO-8859-1";
  for (const char* label : {"csisolatin5", "iso-8859-9", "iso-ir-148", "iso8859-9", "iso88599", "iso_8859-9",
                            "iso_8859-9:1989", "l5", "latin5"})
    deviations[label] = "ISO-8859-9";

  std::map<std::string, std::string> aliases = ReadProperties(kAliasFile);
  std::set<std::string> ours = OurCharsets();
  std::map<std::string, std::string> labels = ReadWhatwgLabels();
  ASSERT_GT(labels.size(), 200u);
  for (const auto& [label, name] : labels) {
    std::string expected = sameCharset.count(name) ? sameCharset.at(name) : name;
    if (!ours.count(expected)) continue;  // an encoding we do not have (e.g. "replacement")
    auto deviation = deviations.find(label);
    EXPECT_EQ(aliases[label], deviation != deviations.end() ? deviation->second : expected) << label;
  }
}

#if KELVO_HAVE_ICU
// ICU's alias table: every converter with its names.
std::vector<std::vector<std::string>> IcuAliasLines() {
  std::vector<std::vector<std::string>> lines;
  for (int32_t i = 0; i < ucnv_countAvailable(); ++i) {
    const char* converter = ucnv_getAvailableName(i);
    UErrorCode status = U_ZERO_ERROR;
    uint16_t count = ucnv_countAliases(converter, &status);
    std::vector<std::string> names;
    for (uint16_t j = 0; U_SUCCESS(status) && j < count; ++j) {
      const char* alias = ucnv_getAlias(converter, j, &status);
      if (U_SUCCESS(status) && alias) names.emplace_back(alias);
    }
    lines.push_back(std::move(names));
  }
  return lines;
}

bool OnLine(const std::vector<std::string>& line, const std::string& name) {
  for (const std::string& alias : line)
    if (ucnv_compareNames(alias.c_str(), name.c_str()) == 0) return true;
  return false;
}

// Names ICU puts only with charsets other than ours, and why we differ.
const std::map<std::string, std::string> kDeviations = {
    // ICU files code page 950 under IBM's Big5; Microsoft's 950 is the
    // Big5 we have.
    {"950", "Microsoft's code page 950"},
    {"cp950", "Microsoft's code page 950"},
    // There is no ISO-8859-11 here; TIS-620 is it but for the no-break
    // space at 0xA0, which is better than no decoder at all.
    {"iso-8859-11", "nearest charset"},
    {"iso8859-11", "nearest charset"},
    {"iso885911", "nearest charset"},
    // ICU files these under the bare 94x94 GB 2312 set; in mail and HTML
    // they label EUC-CN text, which GB2312 decodes.
    {"chinese", "EUC-CN in practice"},
    {"csiso58gb231280", "EUC-CN in practice"},
    {"iso-ir-58", "EUC-CN in practice"},
    {"iso_ir_58", "EUC-CN in practice"},
};

// Where ICU knows both a name and our charset for it, some converter of
// ICU's carries both.
TEST(AliasFile, AgreesWithIcuWhereBothKnowTheName) {
  std::map<std::string, std::string> aliases = ReadProperties(kAliasFile);
  std::vector<std::vector<std::string>> lines = IcuAliasLines();
  ASSERT_FALSE(lines.empty());
  int compared = 0;
  std::set<std::string> unused;
  for (const auto& d : kDeviations) unused.insert(d.first);
  for (const auto& [key, value] : aliases) {
    bool keyKnown = false, valueKnown = false, together = false;
    for (const auto& line : lines) {
      bool k = OnLine(line, key), v = OnLine(line, value);
      keyKnown |= k;
      valueKnown |= v;
      together |= k && v;
    }
    if (!keyKnown || !valueKnown) continue;
    ++compared;
    if (kDeviations.count(key)) {
      EXPECT_FALSE(together) << "a listed deviation agrees now: " << key;
      unused.erase(key);
      continue;
    }
    EXPECT_TRUE(together) << key << " -> " << value;
  }
  EXPECT_GT(compared, 300);
  EXPECT_TRUE(unused.empty()) << "a listed deviation is not in the file: " << *unused.begin();
}
#endif

}  // namespace
}  // namespace kelvo_services_test
