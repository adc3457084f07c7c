#include "services/one_byte_window_cache.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

#include "tables/all_mapping_tables.h"

namespace kelvo {

namespace {

// One map per generated table, kept for the life of the library (about
// 2 KB each, made only for the tables in use). Tables made at run time are
// not in the registry and get none: their address could later belong to
// another table. Threads that race on the first use build identical maps;
// one is published, the others are freed.
constexpr size_t kMaxWindowMaps = 512;
std::atomic<const OneByteWindowMap*> windowMaps[kMaxWindowMaps];

// The maps met last, by the table's address, so that a call finds its map
// without walking the registry. An entry is a published map and holds its
// own table, so a slot that another table took over is simply a miss.
constexpr size_t kRecentMaps = 64;
std::atomic<const OneByteWindowMap*> recentMaps[kRecentMaps];

std::atomic<const OneByteWindowMap*>& RecentSlot(const MappingTable* table) {
  return recentMaps[(reinterpret_cast<uintptr_t>(table) / alignof(MappingTable)) % kRecentMaps];
}

const OneByteWindowMap* FindOrBuildWindowMap(const MappingTable* table) {
  size_t slot = 0;
  while (slot < kAllMappingTableCount && kAllMappingTables[slot].table != table) ++slot;
  if (slot >= kAllMappingTableCount || slot >= kMaxWindowMaps) return nullptr;
  const OneByteWindowMap* map = windowMaps[slot].load(std::memory_order_acquire);
  if (map) return map;
  OneByteWindowMap* built = new (std::nothrow) OneByteWindowMap;
  if (!built) return nullptr;  // the two-level lookup does without
  BuildOneByteWindowMap(table, built);
  if (windowMaps[slot].compare_exchange_strong(map, built, std::memory_order_acq_rel, std::memory_order_acquire))
    return built;
  delete built;  // another thread published its map first
  return map;
}

}  // namespace

const OneByteWindowMap* SharedOneByteWindowMap(const MappingTable* table) {
  std::atomic<const OneByteWindowMap*>& recent = RecentSlot(table);
  if (const OneByteWindowMap* hit = recent.load(std::memory_order_acquire); hit && hit->table == table) return hit;
  const OneByteWindowMap* const map = FindOrBuildWindowMap(table);
  if (map) recent.store(map, std::memory_order_release);
  return map;
}

}  // namespace kelvo
