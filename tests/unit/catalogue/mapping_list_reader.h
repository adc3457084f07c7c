// Reads a mapping list of tables/source/ for tests: the cells and the header
// entries that say where the list differs from its origin and its peer.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kelvo::testing {

struct MappingCell {
  uint32_t code;  // the bytes as the charset writes them, first byte highest
  int length;     // number of bytes, 1 to 4
  uint16_t unicode;
  bool decodes, encodes;
};

struct MappingList {
  std::string path;
  std::string codeClass;  // the `code:` header: the shift class that reads a cell's bytes ("" when the bytes are the code)
  std::string tables;     // the `tables:` header ("" for the default, decoding and encoding)
  std::vector<MappingCell> cells;
  std::map<uint32_t, uint16_t> decoding;  // code -> Unichar (cells that decode)
  std::map<uint16_t, uint32_t> encoding;  // Unichar -> code (cells that encode)
  std::set<uint32_t> decodeOnly;          // codes of decode-only cells
  std::set<uint16_t> encodeOnly;          // characters of encode-only cells
  std::string peer;                       // "iconv NAME", "icu NAME" or "list (...)"
  // Codes whose decoding the list changed from its origin (adjusted or
  // authored cells, undefined ranges) and bytes where the peer is known to
  // differ (peer-deviation): the differential test allows exactly these.
  std::set<uint32_t> allowedPeerDifferences;
  bool ok = false;
};

// `file` is the list's name without .txt, e.g. "windows_1251".
MappingList ReadMappingList(const std::string& file);

}  // namespace kelvo::testing
