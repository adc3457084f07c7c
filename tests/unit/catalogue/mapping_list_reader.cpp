/*
 * Parses a mapping list line by line into a MappingList. Header lines starting with '#' fill in
 * the peer, the code class, the tables and the codes allowed to differ from the peer; other
 * non-empty lines are cells, stored both in order and in maps by direction. The two helpers
 * extract codes from the free text of the header entries.
 */
#include "mapping_list_reader.h"

#include <fstream>
#include <sstream>

namespace kelvo::testing {

namespace {

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// The codes an entry starts with: "0xA4-0xA5, 0xA9 ..." (single codes and
// ranges, comma-separated, up to the first word that is not a code).
void AddLeadingCodes(const std::string& head, std::set<uint32_t>* out) {
  std::stringstream words(head);
  std::string word;
  while (words >> word) {
    if (!word.empty() && word.back() == ',') word.pop_back();
    if (!StartsWith(word, "0x")) return;
    size_t dash = word.find('-');
    // Without a dash, find gives npos and substr takes the whole word, so 0xA9 becomes a range of
    // one. 0xA4-0xA5 gives lo 0xA4 and hi 0xA5, both inserted.
    uint32_t lo = std::stoul(word.substr(0, dash), nullptr, 16);
    uint32_t hi = dash == std::string::npos ? lo : std::stoul(word.substr(dash + 1), nullptr, 16);
    for (uint32_t c = lo; c <= hi; ++c) out->insert(c);
  }
}

// "0x7F-0x9F undefined (...)", "0xBD <-> U+2126 (...)", "0xA0 -> U+00A0 decode-only (...)",
// "0xA4-0xA5, 0xA9 decode-only (...)": the codes come first; only the first
// three forms change what a byte decodes to.
void AddDecodingChange(const std::string& text, std::set<uint32_t>* out) {
  // The text from " (" on is dropped first, so that an explanation containing "undefined" or an
  // arrow is not taken for a change.
  std::string head = text.substr(0, text.find(" ("));
  bool changesDecoding = head.find(" undefined") != std::string::npos || head.find(" <-> ") != std::string::npos ||
                         head.find(" -> U+") != std::string::npos;
  if (changesDecoding) AddLeadingCodes(head, out);
}

}  // namespace

MappingList ReadMappingList(const std::string& file) {
  MappingList list;
  list.path = std::string(KELVO_SOURCE_DIR) + "/tables/source/" + file + ".txt";
  std::ifstream in(list.path);
  // An unopened file returns with ok false but path already set, which ReadListTables puts in its
  // error.
  if (!in) return list;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line[0] == '#') {
      if (StartsWith(line, "# peer: ")) list.peer = line.substr(8);
      if (StartsWith(line, "# code: ")) list.codeClass = line.substr(8);
      if (StartsWith(line, "# tables: ")) list.tables = line.substr(10);
      if (StartsWith(line, "# adjusted: ")) AddDecodingChange(line.substr(12), &list.allowedPeerDifferences);
      if (StartsWith(line, "# authored: ")) AddDecodingChange(line.substr(12), &list.allowedPeerDifferences);
      // A peer deviation is taken whatever its wording, without the test for a decoding change
      // that the two entries above go through.
      if (StartsWith(line, "# peer-deviation: "))
        AddLeadingCodes(line.substr(18, line.find(" (") - 18), &list.allowedPeerDifferences);
      continue;
    }
    std::stringstream fields(line);
    std::string code, uni, direction;
    fields >> code >> uni >> direction;
    uint32_t c = std::stoul(code, nullptr, 16);
    uint16_t u = static_cast<uint16_t>(std::stoul(uni, nullptr, 16));
    // A cell with no third field leaves direction empty and so goes into both maps.
    if (direction != "encode-only") list.decoding[c] = u;
    if (direction != "decode-only") list.encoding[u] = c;
    if (direction == "decode-only") list.decodeOnly.insert(c);
    if (direction == "encode-only") list.encodeOnly.insert(u);
    // The byte count comes from the digits as written, after the 0x: 0x8FB0A1 has 8 characters, so
    // (8 - 2) / 2 = 3 bytes.
    list.cells.push_back({c, static_cast<int>(code.size() - 2) / 2, u, direction != "encode-only",
                          direction != "decode-only"});
  }
  list.ok = !list.decoding.empty() || !list.encoding.empty();
  return list;
}

}  // namespace kelvo::testing
