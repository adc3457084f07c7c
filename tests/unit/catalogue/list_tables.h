// A mapping list's cells as table codes, read through the real scanner of
// the list's code class: what the generated tables must hold.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "engine/shift_table.h"
#include "mapping_list_reader.h"

namespace kelvo::testing {

// The shift table of a shift_tables.txt name (a class or a MULTI_RANGE
// table), null when there is none.
const ShiftTable* FindShiftTable(const std::string& name);

// The bytes of a cell's code, first byte first.
std::string CellBytes(uint32_t code, int length);

struct ListTables {
  bool ok = false;
  std::string error;                  // the first cell the scanner does not read whole
  std::map<uint16_t, uint16_t> decoding;  // table code -> Unichar
  std::map<uint16_t, uint16_t> encoding;  // Unichar -> table code
};

// `file` without .txt. Without a code class the bytes are the code.
ListTables ReadListTables(const std::string& file);

}  // namespace kelvo::testing
