// The installed alias file read the way the library reads it, through the
// host's properties parser and the alias service, against the file's own
// lines: escaped separators (":" in "iso_646.irv\:1991"), keys with dots and
// digits, and the names that the file's first lines and its last lines
// give. A name typed in any case finds the same charset.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "host/charset_alias.h"
#include "host/qv_module.h"
#include "services/charset_alias.h"

namespace kelvo_services_test {
using namespace kelvo;
namespace {

// The file's key/value pairs as written, with the "\:" and "\=" escapes
// taken out of the keys.
std::vector<std::pair<std::string, std::string>> FileLines() {
  std::vector<std::pair<std::string, std::string>> lines;
  std::ifstream in(std::string(KELVO_SOURCE_DIR) + "/data/res/charsetalias.properties");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::string key;
    size_t i = 0;
    for (; i < line.size() && line[i] != '='; ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      key += line[i];
    }
    lines.emplace_back(key, i < line.size() ? line.substr(i + 1) : "");
  }
  return lines;
}

qvString Wide(const std::string& s) { return qvString(s.begin(), s.end()); }

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

TEST(InstalledAliasFile, EveryLineOfTheFileResolvesThroughTheService) {
  QvPtr<CharsetAlias> service;
  ASSERT_EQ(kelvo::CreateCharsetAliasService(nullptr, CharsetAlias::IID, service.StartAssignmentVoid()), STATUS_OK);
  std::vector<std::pair<std::string, std::string>> lines = FileLines();
  ASSERT_GT(lines.size(), 500u);
  for (const auto& [key, value] : lines) {
    for (const std::string& spelling : {key, Upper(key)}) {
      qvString preferred;
      EXPECT_EQ(service->ResolveAlias(Wide(spelling), preferred), STATUS_OK) << spelling;
      EXPECT_EQ(preferred, Wide(value)) << spelling;
    }
  }
}

}  // namespace
}  // namespace kelvo_services_test
