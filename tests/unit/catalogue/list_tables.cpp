/*
 * Turns a mapping list into the two maps the generated tables are compared with. ReadListTables
 * parses the file through ReadMappingList, finds the scanner its code class names, and runs each
 * cell's bytes through ScanSequence to get the table code. A list without a code class keeps its
 * codes as they are.
 */
#include "list_tables.h"

#include "tables/shift_tables.h"

namespace kelvo::testing {

const ShiftTable* FindShiftTable(const std::string& name) {
  for (const NamedShiftTable& s : kAllShiftTables)
    if (name == s.name) return s.table;
  return nullptr;
}

// The length is passed in because the number alone would lose leading zero bytes: 0x41 with length
// 2 gives 00 41.
std::string CellBytes(uint32_t code, int length) {
  std::string s;
  for (int i = length - 1; i >= 0; --i) s += static_cast<char>((code >> (8 * i)) & 0xFF);
  return s;
}

ListTables ReadListTables(const std::string& file) {
  ListTables out;
  MappingList list = ReadMappingList(file);
  if (!list.ok) {
    out.error = "cannot read " + list.path;
    return out;
  }
  const ShiftTable* shift = list.codeClass.empty() ? nullptr : FindShiftTable(list.codeClass);
  if (!list.codeClass.empty() && !shift) {
    out.error = "no shift table " + list.codeClass;
    return out;
  }
  for (const MappingCell& cell : list.cells) {
    uint32_t code = cell.code;
    if (shift) {
      const std::string bytes = CellBytes(cell.code, cell.length);
      uint16_t scanned = 0;
      int32_t consumed = 0;
      // A scan that stops short of the cell's length counts as a failure too, since its code would
      // stand for a prefix only.
      if (!ScanSequence(shift, nullptr, reinterpret_cast<const uint8_t*>(bytes.data()), &scanned,
                        cell.length, &consumed) ||
          consumed != cell.length) {
        // Later cells are still read after a failure, but only the first message is kept, and it
        // alone makes ok false.
        if (out.error.empty()) out.error = list.codeClass + " does not read cell " + std::to_string(cell.code);
        continue;
      }
      code = scanned;
    }
    if (code > 0xFFFF) {
      if (out.error.empty()) out.error = "code over 16 bits: " + std::to_string(cell.code);
      continue;
    }
    if (cell.decodes) out.decoding[static_cast<uint16_t>(code)] = cell.unicode;
    if (cell.encodes) out.encoding[cell.unicode] = static_cast<uint16_t>(code);
  }
  out.ok = out.error.empty();
  return out;
}

}  // namespace kelvo::testing
