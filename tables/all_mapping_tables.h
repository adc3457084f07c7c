// GENERATED FILE, DO NOT EDIT; regenerate with tools/gen_tables.py from tables/source/*.txt.

// The registry of every generated mapping table, so tests can walk them all.
#pragma once

#include <cstddef>

#include "engine/mapping_table.h"

namespace kelvo {

struct NamedMappingTable {
  const char* name;  // charset and direction, e.g. "KOI8-R decoding"
  const MappingTable* table;
  const char* list;  // the mapping list it is generated from, tables/source/<list>.txt
};

extern const NamedMappingTable kAllMappingTables[];
extern const size_t kAllMappingTableCount;

}  // namespace kelvo
