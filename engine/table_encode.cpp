#include "engine/table_encode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "engine/generate_sequence_inline.h"
#include "engine/kernels/ascii_kernels.h"
#include "engine/kernels/direct_encode_kernels.h"
#include "engine/one_byte_encode.h"

namespace kelvo {

namespace {


// ---------------------------------------------------------------------------
// The planned encode loops. Before a long input, each pair's generation is
// reduced to its class's direct write, and a MULTI_RANGE table gets an index
// from the code's high byte to the first cell whose high-byte range holds
// it: when that cell also holds the low byte it is the first covering cell,
// and any other code is written by the plain generator. Runs of ASCII that
// the first table writes as the same bytes are copied 16 at a time. Every
// other character takes the plain step, so the results are the same.
// Characters below U+0100 that the pairs write as one byte (Latin text, the
// ASCII between Korean words) are written from a per-call 256-entry table.

struct PairWriter {
  const ShiftTable* shiftTable;
  int16_t shiftClass;
  uint8_t firstCellOfHigh[256];  // MULTI_RANGE only; kNoCell: no cell
};

constexpr uint8_t kNoCell = 0xFF;
constexpr uint16_t kNotOneByte = 0xFFFF;

struct PagePlan {
  const uint16_t* page;
  int16_t table;
};

// A page no table can map.
constexpr std::array<uint16_t, 256> NothingMaps() {
  std::array<uint16_t, 256> page{};
  for (uint16_t& v : page) v = kNoMapping;
  return page;
}
constexpr std::array<uint16_t, 256> kNothingMaps = NothingMaps();

void PrepareWriter(PairWriter& w, const ShiftTable* shiftTable) {
  w.shiftTable = shiftTable;
  w.shiftClass = shiftTable->shiftClass;
  if (w.shiftClass != MULTI_RANGE) return;
  const int cells = shiftTable->itemCount < kMaxShiftCells ? shiftTable->itemCount : kMaxShiftCells;
  for (int hi = 0; hi < 256; ++hi) {
    w.firstCellOfHigh[hi] = kNoCell;
    for (int i = 0; i < cells; ++i) {
      const ShiftCell& cell = shiftTable->cells[i];
      if (hi >= cell.outputLowHigh && hi <= cell.outputHighHigh) {
        w.firstCellOfHigh[hi] = static_cast<uint8_t>(i);
        break;
      }
    }
  }
}

[[gnu::always_inline]] inline int Write(const PairWriter& w, uint16_t code, uint8_t* out, uint32_t room, int32_t* written) {
  using namespace generate_detail;
  const uint32_t hi = code >> 8, lo = code & 0xFFu;
  switch (w.shiftClass) {
    case ONE_BYTE: return Put1(out, room, written, lo);
    case TWO_BYTE:
    case TWO_BYTE_ALT: return Put2(out, room, written, hi, lo);
    case EUC_TWO_BYTE: return Put2(out, room, written, hi | 0x80u, lo | 0x80u);
    case MULTI_RANGE: {
      const uint8_t c = w.firstCellOfHigh[hi];
      if (c != kNoCell) {
        const ShiftCell& cell = w.shiftTable->cells[c];
        if (lo >= cell.outputLowLow && lo <= cell.outputHighLow) return GenerateWithCell(cell, code, out, room, written);
      }
      return GenerateSequenceInline(w.shiftTable, code, out, room, written);
    }
    default: return GenerateSequenceInline(w.shiftTable, code, out, room, written);
  }
}

// Whether the pair writes every character U+0000-U+007F as the one byte of
// the same value: then a block of ASCII is written by copying it.
bool WritesAsciiAsItself(const ShiftTable* shiftTable, const MappingTable* mappingTable) {
  for (uint16_t c = 0; c < 0x80; ++c) {
    uint16_t code;
    if (!LookupCode(mappingTable, c, &code) || code != c) return false;
    uint8_t bytes[4];
    int32_t written = 0;
    if (!GenerateSequenceInline(shiftTable, code, bytes, sizeof bytes, &written) || written != 1 || bytes[0] != c)
      return false;
  }
  return true;
}

// Copies blocks of 16 units below 0x80 as bytes. Returns the units done.
inline int32_t AsciiBlocks(const Unichar* src, int32_t available, uint8_t* out, uint32_t room) {
  const size_t n = static_cast<size_t>(available) < room ? static_cast<size_t>(available) : room;
  return static_cast<int32_t>(kernels::NarrowAsciiBlocks(src, n, out));
}

constexpr int32_t kMaxPlannedPairs = 8;

// kPaged: the per-page plan, worth its making when there are several tables
// to search; one table is looked up directly.
template <bool kPaged>
Result PlannedEncode(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength, int32_t count,
                     const ShiftTable* const* shiftTables, const MappingTable* const* mappingTables) {
  PairWriter writers[kMaxPlannedPairs];
  for (int32_t t = 0; t < count; ++t) PrepareWriter(writers[t], shiftTables[t]);
  const bool ascii = WritesAsciiAsItself(shiftTables[0], mappingTables[0]);
  // For each 256-character page, the first table that can map a character
  // on it (a table whose page is its empty page maps none of them), and that
  // table's page: one read finds the code of a character in the table that
  // decides.
  PagePlan pages[kPaged ? 256 : 1];
  if constexpr (kPaged) {
    bool emptyPageEmpty[kMaxPlannedPairs];
    for (int32_t t = 0; t < count; ++t) {
      emptyPageEmpty[t] = true;
      for (int k = 0; k < 256; ++k) emptyPageEmpty[t] &= mappingTables[t]->pages[k] == kNoMapping;
    }
    for (int hi = 0; hi < 256; ++hi) {
      int32_t t = 0;
      while (t < count && emptyPageEmpty[t] && mappingTables[t]->pageIndex[hi] == 0) ++t;
      if (t == count) {
        pages[hi] = {kNothingMaps.data(), static_cast<int16_t>(0)};
      } else {
        const MappingTable* m = mappingTables[t];
        pages[hi] = {m->pages + (static_cast<uint32_t>(m->pageIndex[hi]) << 8), static_cast<int16_t>(t)};
      }
    }
  }
  // The byte of each character below U+0100 that the pairs write as one
  // byte in any room of at least one byte; kNotOneByte: any other case.
  uint16_t oneByte[256];
  for (int c = 0; c < 256; ++c) {
    oneByte[c] = kNotOneByte;
    uint16_t code = 0;
    int32_t table = 0;
    while (table < count && !LookupCode(mappingTables[table], static_cast<uint16_t>(c), &code)) ++table;
    if (table == count) continue;
    uint8_t bytes[4];
    int32_t written = 0;
    if (!GenerateSequenceInline(shiftTables[table], code, bytes, 1, &written) || written != 1) continue;
    // Room only ever lets a write fail, never changes its bytes.
    oneByte[c] = bytes[0];
  }
  uint8_t* const out = reinterpret_cast<uint8_t*>(dest);
  const int32_t n = *srcLength > 0 ? *srcLength : 0;
  uint32_t remaining = *destLength > 0 ? static_cast<uint32_t>(*destLength) : 0;
  uint8_t* o = out;
  Result result = STATUS_OK;
  int32_t i = 0;
  while (i < n) {
    const Unichar c = src[i++];
    if (c < 0x100 && oneByte[c] != kNotOneByte && remaining > 0) {
      *o++ = static_cast<uint8_t>(oneByte[c]);
      --remaining;
      // A block of ASCII after an ASCII character is copied whole.
      if (ascii && c < 0x80 && i + 16 <= n && src[i + 15] < 0x80) {
        const int32_t done = AsciiBlocks(src + i, n - i, o, remaining);
        i += done;
        o += done;
        remaining -= static_cast<uint32_t>(done);
      }
      continue;
    }
    uint16_t code = kNoMapping;
    int32_t table = 0;
    if constexpr (kPaged) {
      const PagePlan& plan = pages[c >> 8];
      code = plan.page[c & 0xFF];
      table = plan.table;
    }
    if (code == kNoMapping) {
      // Not mapped by the first table that can map the page: the plain search.
      table = 0;
      while (table < count && !LookupCode(mappingTables[table], c, &code)) ++table;
      if (table >= count) {
        result = STATUS_ENC_NO_MAPPING;
        break;
      }
    }
    int32_t written;
    if (!Write(writers[table], code, o, remaining, &written)) {
      --i;
      result = STATUS_ENC_MORE_OUTPUT;
      break;
    }
    o += written;
    remaining -= static_cast<uint32_t>(written);
  }
  *srcLength = i;
  *destLength = static_cast<int32_t>(o - out);
  return result;
}

// ---------------------------------------------------------------------------
// The direct loop: one read of the encoder's direct form per character, a
// write of its one or two bytes without a branch on which, and the plain
// step (over one unit) wherever the form leaves the decision to it or fewer
// than two bytes of room are left. Runs of ASCII the form writes as itself
// are copied 16 at a time. At SSSE3 and up a vector kernel takes blocks of
// 8 characters (engine/kernels/direct_encode_kernels.h) and this loop the
// rest.

// Writes a decided entry (room for two bytes): the last byte first, then the
// first, so a one-byte entry stores the same byte twice and nothing lands
// past it. Returns the bytes written.
[[gnu::always_inline]] inline uint32_t PutDirect(uint8_t* o, uint16_t e) {
  const uint32_t two = e > 0xFF;
  o[two] = static_cast<uint8_t>(e >> (8 * two));
  o[0] = static_cast<uint8_t>(e);
  return 1 + two;
}

// Stores both bytes of a decided entry, room for two bytes given: for a
// one-byte entry the second is the next character's place, which the next
// store overwrites.
[[gnu::always_inline]] inline uint32_t PutDirectPair(uint8_t* o, uint16_t e) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(o, &e, 2);
    return 1 + (e > 0xFF);
  } else {
    return PutDirect(o, e);
  }
}

// Whether the 8 units at s are all below 0x80.
inline bool EightAscii(const Unichar* s) {
  uint64_t a, b;
  std::memcpy(&a, s, 8);
  std::memcpy(&b, s + 4, 8);
  return ((a | b) & 0xFF80FF80FF80FF80ull) == 0;
}

using BlocksFn = kernels::DirectEncodeDone (*)(const DirectEncodeForm&, const Unichar*, int32_t, uint8_t*, int32_t);

// The block kernel of the active level; null: the scalar rounds.
inline BlocksFn DirectBlocksAtThisLevel() {
#if KELVO_X86_LEVELS
  const kernels::CpuLevel level = kernels::ActiveCpuLevel();
  if (level >= kernels::CpuLevel::kAvx2) return kernels::avx2::EncodeDirectBlocks;
  if (level >= kernels::CpuLevel::kSsse3) return kernels::ssse3::EncodeDirectBlocks;
#endif
  return nullptr;
}

template <class Plain>
Result DirectEncode(const DirectEncodeForm& form, Plain plainStep, const Unichar* src, int32_t* srcLength,
                    char* dest, int32_t* destLength) {
  // Locals, so that the byte stores (which may alias anything) do not make
  // the compiler read the form again for every character.
  const uint16_t* const pageIndex = form.pageIndex;
  const uint16_t* const pages = form.pages;
  const bool ascii = form.asciiIsItself;
  auto entry = [pageIndex, pages](Unichar c) {
    return pages[(static_cast<uint32_t>(pageIndex[c >> 8]) << 8) | (c & 0xFFu)];
  };
  uint8_t* const out = reinterpret_cast<uint8_t*>(dest);
  const int32_t n = *srcLength > 0 ? *srcLength : 0;
  uint8_t* o = out;
  uint8_t* const end = out + (*destLength > 0 ? *destLength : 0);
  Result result = STATUS_OK;
  int32_t i = 0;
  const BlocksFn blocks = DirectBlocksAtThisLevel();
  while (i < n) {
    if (blocks) {
      // Blocks of 8 through the vector kernel as far as it goes.
      const kernels::DirectEncodeDone done = blocks(form, src + i, n - i, o, static_cast<int32_t>(end - o));
      i += done.units;
      o += done.bytes;
    } else {
      // Four characters a round while eight bytes of room are sure (every
      // character writes at most two, so up to `safe`): the four reads do
      // not wait on each other, and only the last store of a round must not
      // spill. A run of ASCII that the form writes as itself is copied
      // instead, 16 units at a time.
      const int32_t space = static_cast<int32_t>(end - o);
      const int32_t spare = space >= 8 ? (space - 8) / 2 : -1;  // rounds start up to i + spare
      const int32_t safe = spare < n - 8 - i ? i + spare : n - 8;
      while (i <= safe) {
        if (ascii && EightAscii(src + i)) {
          const int32_t left = static_cast<int32_t>(end - o) < n - i ? static_cast<int32_t>(end - o) : n - i;
          const auto done = static_cast<int32_t>(kernels::NarrowAscii(src + i, static_cast<size_t>(left), o));
          i += done;
          o += done;
          if (i > safe) break;  // a copy may go past the room the round assumed
        }
        const uint16_t e0 = entry(src[i]), e1 = entry(src[i + 1]), e2 = entry(src[i + 2]), e3 = entry(src[i + 3]);
        if ((e0 == kDirectUndecided) | (e1 == kDirectUndecided) | (e2 == kDirectUndecided) |
            (e3 == kDirectUndecided))
          break;
        o += PutDirectPair(o, e0);
        o += PutDirectPair(o, e1);
        o += PutDirectPair(o, e2);
        o += PutDirect(o, e3);
        i += 4;
      }
    }
    if (i >= n) break;
    // One character: the last few of the source or the room, or one the
    // form leaves to the plain step.
    const uint16_t e = entry(src[i]);
    if (e != kDirectUndecided && end - o >= 2) {
      o += PutDirect(o, e);
      ++i;
      continue;
    }
    int32_t one = 1;
    int32_t room = static_cast<int32_t>(end - o);
    const Result r = plainStep(src + i, &one, reinterpret_cast<char*>(o), &room);
    i += one;
    o += room;
    if (r != STATUS_OK) {
      result = r;
      break;
    }
  }
  *srcLength = i;
  *destLength = static_cast<int32_t>(o - out);
  return result;
}

inline bool WorthPlanning(const int32_t* srcLength, const int32_t* destLength) {
  return *srcLength >= kPlannedEncodeMinimum && *destLength >= kPlannedEncodeMinimum;
}

}  // namespace

Result EncodeWithTable(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength,
                       const ShiftTable* shiftTable, const MappingTable* mappingTable, const OneByteWindowMap* window,
                       const DirectEncodeForm* direct) {
  if (shiftTable->shiftClass == ONE_BYTE)
    return EncodeOneByteWith(src, srcLength, reinterpret_cast<uint8_t*>(dest), destLength, mappingTable, window);
  if (direct && *srcLength >= kDirectEncodeMinimum) {
    auto step = [=](const Unichar* s, int32_t* sl, char* d, int32_t* dl) {
      return EncodeWithTablePlain(s, sl, d, dl, shiftTable, mappingTable);
    };
    return DirectEncode(*direct, step, src, srcLength, dest, destLength);
  }
  if (!WorthPlanning(srcLength, destLength))
    return EncodeWithTablePlain(src, srcLength, dest, destLength, shiftTable, mappingTable);
  return PlannedEncode<false>(src, srcLength, dest, destLength, 1, &shiftTable, &mappingTable);
}

Result EncodeWithTables(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength,
                                           int32_t count, const ShiftTable* const* shiftTables,
                                           const MappingTable* const* mappingTables,
                                           const DirectEncodeForm* direct) {
  if (direct && count > 0 && *srcLength >= kDirectEncodeMinimum) {
    auto step = [=](const Unichar* s, int32_t* sl, char* d, int32_t* dl) {
      return EncodeWithTablesPlain(s, sl, d, dl, count, shiftTables, mappingTables);
    };
    return DirectEncode(*direct, step, src, srcLength, dest, destLength);
  }
  if (count <= 0 || count > kMaxPlannedPairs || !WorthPlanning(srcLength, destLength))
    return EncodeWithTablesPlain(src, srcLength, dest, destLength, count, shiftTables, mappingTables);
  return PlannedEncode<true>(src, srcLength, dest, destLength, count, shiftTables, mappingTables);
}

Result EncodeWithTablePlain(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength,
                            const ShiftTable* shiftTable, const MappingTable* mappingTable) {
  uint8_t* const out = reinterpret_cast<uint8_t*>(dest);
  const int32_t n = *srcLength > 0 ? *srcLength : 0;
  uint32_t remaining = *destLength > 0 ? static_cast<uint32_t>(*destLength) : 0;
  uint8_t* o = out;
  Result result = STATUS_OK;
  int32_t i = 0;
  while (i < n) {
    const Unichar c = src[i++];
    uint16_t code;
    if (!LookupCode(mappingTable, c, &code)) {
      result = STATUS_ENC_NO_MAPPING;
      break;
    }
    int32_t written;
    if (!GenerateSequenceInline(shiftTable, code, o, remaining, &written)) {
      --i;  // not written, so not consumed
      result = STATUS_ENC_MORE_OUTPUT;
      break;
    }
    o += written;
    remaining -= static_cast<uint32_t>(written);
  }
  *srcLength = i;
  *destLength = static_cast<int32_t>(o - out);
  return result;
}

Result EncodeWithTablesPlain(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength, int32_t count,
                             const ShiftTable* const* shiftTables, const MappingTable* const* mappingTables) {
  uint8_t* const out = reinterpret_cast<uint8_t*>(dest);
  const int32_t n = *srcLength > 0 ? *srcLength : 0;
  uint32_t remaining = *destLength > 0 ? static_cast<uint32_t>(*destLength) : 0;
  uint8_t* o = out;
  Result result = STATUS_OK;
  int32_t i = 0;
  while (i < n) {
    const Unichar c = src[i++];
    uint16_t code = 0;
    int32_t table = 0;
    while (table < count && !LookupCode(mappingTables[table], c, &code)) ++table;
    if (table >= count) {
      result = STATUS_ENC_NO_MAPPING;
      break;
    }
    // The first table that maps the character decides; if its bytes do not
    // fit, a later table is not tried (it would give different bytes).
    int32_t written;
    if (!GenerateSequenceInline(shiftTables[table], code, o, remaining, &written)) {
      --i;
      result = STATUS_ENC_MORE_OUTPUT;
      break;
    }
    o += written;
    remaining -= static_cast<uint32_t>(written);
  }
  *srcLength = i;
  *destLength = static_cast<int32_t>(o - out);
  return result;
}

}  // namespace kelvo
