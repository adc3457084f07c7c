// Reads a mapping list of tables/source/ for tests: the cells and the header
// entries that say where the list differs from its origin and its peer.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kelvo::testing {

struct MappingList {
  std::string path;
  std::map<uint32_t, uint16_t> decoding;  // code -> Unichar (cells that decode)
  std::map<uint16_t, uint32_t> encoding;  // Unichar -> code (cells that encode)
  std::set<uint32_t> decodeOnly;          // codes of decode-only cells
  std::set<uint16_t> encodeOnly;          // characters of encode-only cells
  std::string peer;                       // "iconv NAME", "icu NAME" or "list (...)"
  // Codes whose decoding the list changed from its origin (adjusted or
  // authored cells, undefined ranges) and bytes where the peer is known to
  // differ (peer-deviation): the differential test allows exactly these.
  std::set<uint32_t> allowedPeerDifferences;
  // The other peer-deviation lines as written: "PEER ITEMS (why)", for the
  // multi-byte lists whose differential tests compare several peers.
  std::vector<std::string> peerDeviations;
  bool ok = false;
};

// `file` is the list's name without .txt, e.g. "windows_1251".
MappingList ReadMappingList(const std::string& file);

}  // namespace kelvo::testing
