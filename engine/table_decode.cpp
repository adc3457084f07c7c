#include "engine/table_decode.h"

#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "engine/kernels/ascii_kernels.h"
#include "engine/kernels/cpu_level.h"
#include "engine/kernels/euc_windows.h"
#include "engine/scan_sequence_inline.h"

namespace kelvo {

namespace {

inline const uint8_t* Bytes(const char* p) { return reinterpret_cast<const uint8_t*>(p); }

constexpr Unichar kReplacement = 0xFFFD;


// The loop of DecodeWithTable over a scanner. `scan` is the shift table's
// scanner: ScanSequenceInline itself, or for the classes most table
// decoders use, that class's case of it with the class dispatch taken out of
// the loop (the tests run both kinds over the same input).
template <class Scan>
inline Result DecodeLoop(Scan scan, const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength,
                         const MappingTable* mappingTable) {
  const uint8_t* const start = Bytes(src);
  const uint8_t* in = start;
  int32_t remaining = *srcLength > 0 ? *srcLength : 0;
  Unichar* out = dest;
  Unichar* const end = dest + (*destLength > 0 ? *destLength : 0);
  Result result = STATUS_OK;
  while (remaining > 0) {
    if (out == end) break;
    uint16_t code;
    int32_t length;
    if (!scan(in, remaining, &code, &length)) {
      result = STATUS_MORE_INPUT;
      break;
    }
    uint16_t mapped;
    if (LookupCode(mappingTable, code, &mapped))
      *out = mapped;
    else
      *out = code < 0x20 ? code : kReplacement;  // control codes survive unmapped
    ++out;
    in += length;
    remaining -= length;
  }
  if (remaining > 0 && result == STATUS_OK) result = STATUS_MORE_OUTPUT;
  *srcLength = static_cast<int32_t>(in - start);
  *destLength = static_cast<int32_t>(out - dest);
  return result;
}

// The loop calls a scanner only with at least one byte left.
inline int ScanOneByte(const uint8_t* in, int32_t, uint16_t* code, int32_t* length) {
  *code = in[0];
  *length = 1;
  return 1;
}

inline int ScanTwoByte(const uint8_t* in, int32_t n, uint16_t* code, int32_t* length) {
  if (n < 2) return 0;
  *code = static_cast<uint16_t>(in[0] << 8 | in[1]);
  *length = 2;
  return 1;
}

// DecodeWithTable's step over any class: one scan, one lookup. Returns
// false when the bytes here form no sequence (the caller keeps them).
inline bool SingleTableStep(const ShiftTable* shiftTable, const MappingTable* mappingTable, const uint8_t* in,
                            int32_t remaining, Unichar* out, int32_t* length) {
  uint16_t code;
  if (!ScanSequenceInline(shiftTable, in, &code, remaining, length)) return false;
  uint16_t mapped;
  if (LookupCode(mappingTable, code, &mapped))
    *out = mapped;
  else
    *out = code < 0x20 ? code : kReplacement;  // control codes survive unmapped
  return true;
}

// DecodeWithTables' step: the first pair whose range holds the byte and
// whose table maps the scanned code decides; the rules for bytes no pair
// decodes follow. Returns false when every pair that claims the byte needs
// more bytes than are left (or rejects them): they are kept for the next call.
inline bool MultiTableStep(int32_t count, const ByteRange* byteRanges, const ShiftTable* const* shiftTables,
                           const MappingTable* const* mappingTables, const uint8_t* in, int32_t remaining,
                           Unichar* out, int32_t* consumed) {
  const uint8_t b = in[0];
  bool inRange = false;
  int32_t firstScanLength = 0;  // of the first in-range table that scans; 0: none
  for (int32_t i = 0; i < count; ++i) {
    if (b < byteRanges[i][0] || b > byteRanges[i][1]) continue;
    inRange = true;
    uint16_t code;
    int32_t scanned;
    if (!ScanSequenceInline(shiftTables[i], in, &code, remaining, &scanned)) continue;
    if (firstScanLength == 0) firstScanLength = scanned;
    uint16_t value;
    if (LookupCode(mappingTables[i], code, &value)) {
      *out = value;
      *consumed = scanned;
      return true;
    }
  }
  if (inRange && firstScanLength == 0) return false;
  if (b < 0x20 || b == 0xA0) {
    *out = b;
    *consumed = 1;
    return true;
  }
  *out = kReplacement;
  // A whole unmapped sequence is skipped only when its trailing bytes
  // cannot be characters of their own; a trail below 0x80 is decoded
  // next, so an ASCII character is never swallowed by a bad lead.
  int32_t length = 1;
  if (firstScanLength > 1) {
    bool allHigh = true;
    for (int32_t k = 1; k < firstScanLength; ++k) allHigh &= in[k] >= 0x80;
    if (allHigh) length = firstScanLength;
  }
  *consumed = length;
  return true;
}

// The loop around a step: stops on a full destination or a kept sequence.
template <class Step>
inline Result StepLoop(Step step, const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) {
  const uint8_t* const start = Bytes(src);
  const uint8_t* in = start;
  int32_t remaining = *srcLength > 0 ? *srcLength : 0;
  Unichar* out = dest;
  Unichar* const end = dest + (*destLength > 0 ? *destLength : 0);
  Result result = STATUS_OK;
  while (remaining > 0 && out < end) {
    int32_t length;
    if (!step(in, remaining, out, &length)) {
      result = STATUS_MORE_INPUT;
      break;
    }
    ++out;
    in += length;
    remaining -= length;
  }
  if (remaining > 0 && result == STATUS_OK) result = STATUS_MORE_OUTPUT;
  *srcLength = static_cast<int32_t>(in - start);
  *destLength = static_cast<int32_t>(out - dest);
  return result;
}

// ---------------------------------------------------------------------------
// The planned loop. Before a long input, the decoding of every lead byte is
// worked out once: a lead that one byte decodes gets its Unichar; a lead of
// a two-byte class gets the page of its mapping table that the trail byte
// indexes, and the trail bytes the class accepts. Each character then costs
// one plan read (and one page read for two bytes), with no dispatch on the
// class or the table and no search of the pairs. Whatever the plan does
// not settle (unmapped codes, trails the class rejects, the last byte,
// leads of other classes) goes through the plain step at that position, and
// the plan only ever takes the case in which the plain step would have
// taken the same pair with the same code, so the results are the same.

// A lead the plan does not settle as two-byte reads this page with a trail
// mask of 0: "no mapping", which ends the two-byte loop.
alignas(4) constexpr uint16_t kUnsettled[1] = {kNoMapping};

struct PairPlan {
  const uint16_t* page;  // the decoding of the (masked) trail byte
  uint8_t trailMask;     // 0 for leads that are not settled two-byte leads
  uint8_t trailLow;      // trails outside trailLow..trailLow+trailSpan go to the plain step
  uint8_t trailSpan;
};

struct DecodePlan {
  uint16_t single[256];  // decodings of one-byte leads; kNoMapping: not one
  PairPlan pair[256];
  bool asciiIdentity;    // 0x00-0x7F decode to themselves, one byte each
  bool windows;          // EUC-shaped: the windows of euc_windows.h apply
  // For the windows, of each lead 0xA1-0xFE: the address of the decoding of
  // the pair with trail 0x00, so that a pair costs one read indexed by the
  // trail itself (trails are 0xA1-0xFE there, inside the page).
  uintptr_t rowBase[256];
};

// The page of a lead the windows meet but the plan does not settle.
alignas(64) constexpr uint16_t kNoMappingPage[256] = {
#define KELVO_NO_MAPPING_16 kNoMapping, kNoMapping, kNoMapping, kNoMapping, kNoMapping, kNoMapping, kNoMapping, \
                            kNoMapping, kNoMapping, kNoMapping, kNoMapping, kNoMapping, kNoMapping, kNoMapping, \
                            kNoMapping, kNoMapping
    KELVO_NO_MAPPING_16, KELVO_NO_MAPPING_16, KELVO_NO_MAPPING_16, KELVO_NO_MAPPING_16,
    KELVO_NO_MAPPING_16, KELVO_NO_MAPPING_16, KELVO_NO_MAPPING_16, KELVO_NO_MAPPING_16,
    KELVO_NO_MAPPING_16, KELVO_NO_MAPPING_16, KELVO_NO_MAPPING_16, KELVO_NO_MAPPING_16,
    KELVO_NO_MAPPING_16, KELVO_NO_MAPPING_16, KELVO_NO_MAPPING_16, KELVO_NO_MAPPING_16,
#undef KELVO_NO_MAPPING_16
};

inline void SettleSingle(DecodePlan& plan, uint8_t b, uint16_t value) { plan.single[b] = value; }

inline void SettlePage(DecodePlan& plan, uint8_t b, const MappingTable* table, uint8_t hi, uint8_t trailMask,
                       uint8_t trailLow, uint8_t trailHigh) {
  const uint16_t* page = table->pages + (static_cast<uint32_t>(table->pageIndex[hi]) << 8);
  plan.pair[b] = {page, trailMask, trailLow, static_cast<uint8_t>(trailHigh - trailLow)};
}

inline void Unsettle(DecodePlan& plan, uint8_t b) {
  plan.single[b] = kNoMapping;
  plan.pair[b] = {kUnsettled, 0, 0, 0xFF};
}

// Settles lead b for pair (shiftTable, mappingTable) where the plain step
// takes that pair first. `unmappedSingle` decodes a one-byte code the table
// does not map (DecodeWithTable keeps control codes); it returns kNoMapping
// for "leave it to the plain step".
template <class Unmapped>
void SettleLead(DecodePlan& plan, uint8_t b, const ShiftTable* shiftTable, const MappingTable* mappingTable,
                Unmapped unmappedSingle) {
  Unsettle(plan, b);
  auto single = [&](uint16_t code) {
    uint16_t value;
    if (!LookupCode(mappingTable, code, &value)) value = unmappedSingle(code);
    if (value != kNoMapping) SettleSingle(plan, b, value);
  };
  switch (shiftTable->shiftClass) {
    case ONE_BYTE: single(b); return;
    case ONE_BYTE_GL: single(static_cast<uint16_t>(b | 0x80)); return;
    case TWO_BYTE:
    case TWO_BYTE_ALT: SettlePage(plan, b, mappingTable, b, 0xFF, 0x00, 0xFF); return;
    case EUC_TWO_BYTE: SettlePage(plan, b, mappingTable, b & 0x7F, 0x7F, 0xA1, 0xFE); return;
    case MULTI_RANGE: {
      const int cells = shiftTable->itemCount < kMaxShiftCells ? shiftTable->itemCount : kMaxShiftCells;
      for (int i = 0; i < cells; ++i) {
        const ShiftCell& cell = shiftTable->cells[i];
        if (b < cell.inputLow || b > cell.inputHigh) continue;
        if (cell.subClass == RANGE_ONE_BYTE && cell.length == 1) single(b);
        else if (cell.subClass == RANGE_TWO_BYTE && cell.length == 2)
          SettlePage(plan, b, mappingTable, b, 0xFF, 0x00, 0xFF);
        else if (cell.subClass == RANGE_TWO_BYTE_GR && cell.length == 2)
          SettlePage(plan, b, mappingTable, b & 0x7F, 0x7F, 0x00, 0xFF);
        return;  // the first cell holding the byte decides
      }
      return;
    }
    default: return;
  }
}

inline void FinishPlan(DecodePlan& plan) {
  plan.asciiIdentity = true;
  for (int b = 0; b < 0x80; ++b)
    if (plan.single[b] != b) plan.asciiIdentity = false;
  // The windows take bytes 0x00-0x7E as themselves and bytes 0xA1-0xFE as
  // leads and trails of pairs. They pay only where the settled leads among
  // 0xA1-0xFE take high trails alone (EUC), so that ordinary text rarely
  // leaves them; where such a lead also takes low trails (Big5), the mixed
  // loop stays. Leads outside 0xA1-0xFE never enter a window.
  bool windows = true;
  for (int b = 0; b < 0x7F; ++b) windows &= plan.single[b] == b;
  bool anyPair = false;
  for (int b = 0xA1; b <= 0xFE; ++b) {
    const PairPlan& pair = plan.pair[b];
    windows &= plan.single[b] == kNoMapping;
    if (pair.trailMask == 0) continue;  // unsettled: a window holding it gives way
    anyPair = true;
    windows &= pair.trailLow == 0xA1 && pair.trailSpan == 0xFE - 0xA1;  // high trails alone, all of them
  }
  plan.windows = windows && anyPair;
  if (!plan.windows) return;
  for (int b = 0; b < 256; ++b) {
    const PairPlan& pair = plan.pair[b];
    // An EUC page is indexed by the trail without its top bit: its entry for
    // trail t is 0x80 entries before t's place, as an address.
    plan.rowBase[b] = pair.trailMask == 0 ? reinterpret_cast<uintptr_t>(kNoMappingPage)
                                          : reinterpret_cast<uintptr_t>(pair.page) -
                                                (pair.trailMask == 0x7F ? 0x80 * sizeof(uint16_t) : 0);
  }
}

// ---------------------------------------------------------------------------
// The windows of euc_windows.h, for plans of EUC shape (FinishPlan).

#if KELVO_X86_LEVELS
void DecodeWindowsSsse3(const DecodePlan& plan, const uint8_t*& in, int32_t& remaining, Unichar*& out,
                        Unichar* end) {
  auto lookup = [&plan](uint8_t lead, uint8_t trail) {
    uint16_t value;
    std::memcpy(&value, reinterpret_cast<const void*>(plan.rowBase[lead] + trail * sizeof(uint16_t)), sizeof value);
    return value;
  };
  kernels::DecodeEucWindowsSsse3(lookup, in, remaining, out, end);
}
#endif

// Decodes blocks of 16 ASCII bytes at once where the plan decodes ASCII to
// itself. Returns the bytes done (a multiple of 16).
inline int32_t AsciiBlocks(const uint8_t* in, int32_t remaining, Unichar* out, int32_t room) {
  const size_t n = static_cast<size_t>(remaining < room ? remaining : room);
  return static_cast<int32_t>(kernels::WidenAsciiBlocks(in, n, out));
}

// Two tight loops take turns: one over leads that one byte decodes, which
// advances by a fixed stride so that no load waits for the length of the
// character before it, and one over text that mixes settled two-byte leads
// with single bytes (Korean words and the spaces between them), which
// branches on the kind of each lead rather than leaving the loop at every
// switch. A lead neither loop takes goes to the plain step.
//
// With windows, the mixed loop only steps over what a window gave way to
// (at most 16 bytes each time) and the windows take over again.
template <bool windows, class Step>
Result PlannedLoopOf(const DecodePlan& plan, Step plainStep, const char* src, int32_t* srcLength, Unichar* dest,
                     int32_t* destLength) {
  const uint8_t* const start = Bytes(src);
  const uint8_t* in = start;
  int32_t remaining = *srcLength > 0 ? *srcLength : 0;
  Unichar* out = dest;
  Unichar* const end = dest + (*destLength > 0 ? *destLength : 0);
  Result result = STATUS_OK;
  while (remaining > 0 && out < end) {
    const uint8_t* const before = in;
#if KELVO_X86_LEVELS
    if constexpr (windows) DecodeWindowsSsse3(plan, in, remaining, out, end);
#endif
    if (plan.asciiIdentity && remaining > 0 && out < end && in[0] < 0x80) {
      const int32_t done = AsciiBlocks(in, remaining, out, static_cast<int32_t>(end - out));
      in += done;
      out += done;
      remaining -= done;
    }
    while (remaining > 0 && out < end) {
      const uint16_t value = plan.single[in[0]];
      if (value == kNoMapping) break;
      *out++ = value;
      ++in;
      --remaining;
    }
    // Each character takes at least one byte and writes one unit, so while
    // `in` is before `stop` two bytes and a unit of room are left: one test
    // per character instead of two. A stretch that ends with room and input
    // left is followed by the next.
    bool unsettled = false;
    while (!unsettled && remaining >= 2 && out < end) {
      int32_t room = static_cast<int32_t>(end - out);
      if constexpr (windows) room = room > 16 ? 16 : room;
      const uint8_t* const stop = in + (remaining - 1 < room ? remaining - 1 : room);
      const uint8_t* const from = in;
      while (in < stop) {
        const uint8_t lead = in[0];
        const uint16_t one = plan.single[lead];
        if (one != kNoMapping) {
          *out++ = one;
          ++in;
          continue;
        }
        const PairPlan& pair = plan.pair[lead];
        const uint8_t trail = in[1];
        const uint16_t value = pair.page[trail & pair.trailMask];
        if (value == kNoMapping || static_cast<uint8_t>(trail - pair.trailLow) > pair.trailSpan) {
          unsettled = true;
          break;
        }
        *out++ = value;
        in += 2;
      }
      remaining -= static_cast<int32_t>(in - from);
      if constexpr (windows) break;
    }
    if (in != before || remaining == 0 || out == end) continue;
    int32_t length;
    if (!plainStep(in, remaining, out, &length)) {
      result = STATUS_MORE_INPUT;
      break;
    }
    ++out;
    in += length;
    remaining -= length;
  }
  if (remaining > 0 && result == STATUS_OK) result = STATUS_MORE_OUTPUT;
  *srcLength = static_cast<int32_t>(in - start);
  *destLength = static_cast<int32_t>(out - dest);
  return result;
}

// The loop without the windows is a function of its own, so that plans
// without them (and levels below SSSE3) run the mixed loop as compiled
// before the windows came.
template <class Step>
Result PlannedLoop(const DecodePlan& plan, Step plainStep, const char* src, int32_t* srcLength, Unichar* dest,
                   int32_t* destLength) {
#if KELVO_X86_LEVELS
  if (plan.windows && kernels::ActiveCpuLevel() >= kernels::CpuLevel::kSsse3)
    return PlannedLoopOf<true>(plan, plainStep, src, srcLength, dest, destLength);
#endif
  return PlannedLoopOf<false>(plan, plainStep, src, srcLength, dest, destLength);
}

inline bool WorthPlanning(const int32_t* srcLength, const int32_t* destLength) {
  return *srcLength >= kPlannedDecodeMinimum && *destLength >= kPlannedDecodeMinimum;
}

}  // namespace

Result DecodeWithTable(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength,
                                          const ShiftTable* shiftTable, const MappingTable* mappingTable) {
  switch (shiftTable->shiftClass) {
    case ONE_BYTE: return DecodeLoop(ScanOneByte, src, srcLength, dest, destLength, mappingTable);
    case TWO_BYTE:
    case TWO_BYTE_ALT:
      if (!WorthPlanning(srcLength, destLength))
        return DecodeLoop(ScanTwoByte, src, srcLength, dest, destLength, mappingTable);
      break;
    case MULTI_RANGE:
    case EUC_TWO_BYTE:
      if (!WorthPlanning(srcLength, destLength))
        return DecodeWithTablePlain(src, srcLength, dest, destLength, shiftTable, mappingTable);
      break;
    default: return DecodeWithTablePlain(src, srcLength, dest, destLength, shiftTable, mappingTable);
  }
  DecodePlan plan;
  for (int b = 0; b < 256; ++b)
    SettleLead(plan, static_cast<uint8_t>(b), shiftTable, mappingTable,
               [](uint16_t code) { return code < 0x20 ? code : kNoMapping; });
  FinishPlan(plan);
  auto step = [=](const uint8_t* in, int32_t remaining, Unichar* out, int32_t* length) {
    return SingleTableStep(shiftTable, mappingTable, in, remaining, out, length);
  };
  return PlannedLoop(plan, step, src, srcLength, dest, destLength);
}

Result DecodeWithTables(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength,
                                           int32_t count, const ByteRange* byteRanges,
                                           const ShiftTable* const* shiftTables,
                                           const MappingTable* const* mappingTables) {
  if (count <= 0 || !WorthPlanning(srcLength, destLength))
    return DecodeWithTablesPlain(src, srcLength, dest, destLength, count, byteRanges, shiftTables, mappingTables);
  DecodePlan plan;
  for (int b = 0; b < 256; ++b) {
    int32_t i = 0;
    while (i < count && (b < byteRanges[i][0] || b > byteRanges[i][1])) ++i;
    if (i == count) {
      // No pair claims the byte: controls and NBSP stand for themselves.
      Unsettle(plan, static_cast<uint8_t>(b));
      if (b < 0x20 || b == 0xA0) SettleSingle(plan, static_cast<uint8_t>(b), static_cast<uint16_t>(b));
      continue;
    }
    // An unmapped code sends the plain step on to later pairs.
    SettleLead(plan, static_cast<uint8_t>(b), shiftTables[i], mappingTables[i],
               [](uint16_t) { return kNoMapping; });
  }
  FinishPlan(plan);
  auto step = [=](const uint8_t* in, int32_t remaining, Unichar* out, int32_t* length) {
    return MultiTableStep(count, byteRanges, shiftTables, mappingTables, in, remaining, out, length);
  };
  return PlannedLoop(plan, step, src, srcLength, dest, destLength);
}

Result DecodeWithTablePlain(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength,
                            const ShiftTable* shiftTable, const MappingTable* mappingTable) {
  auto step = [=](const uint8_t* in, int32_t remaining, Unichar* out, int32_t* length) {
    return SingleTableStep(shiftTable, mappingTable, in, remaining, out, length);
  };
  return StepLoop(step, src, srcLength, dest, destLength);
}

Result DecodeWithTablesPlain(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength, int32_t count,
                             const ByteRange* byteRanges, const ShiftTable* const* shiftTables,
                             const MappingTable* const* mappingTables) {
  auto step = [=](const uint8_t* in, int32_t remaining, Unichar* out, int32_t* length) {
    return MultiTableStep(count, byteRanges, shiftTables, mappingTables, in, remaining, out, length);
  };
  return StepLoop(step, src, srcLength, dest, destLength);
}

Result DecodeWithFastTable(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength,
                           const Unichar* fastTable) {
  const int32_t available = *srcLength > 0 ? *srcLength : 0;
  const int32_t capacity = *destLength > 0 ? *destLength : 0;
  const int32_t n = available < capacity ? available : capacity;
  const uint8_t* __restrict in = Bytes(src);
  Unichar* __restrict out = dest;
  int32_t i = 0;
  // Eight independent table reads per round let the loads overlap.
  for (; i + 8 <= n; i += 8) {
    const Unichar u0 = fastTable[in[i]], u1 = fastTable[in[i + 1]], u2 = fastTable[in[i + 2]],
                  u3 = fastTable[in[i + 3]], u4 = fastTable[in[i + 4]], u5 = fastTable[in[i + 5]],
                  u6 = fastTable[in[i + 6]], u7 = fastTable[in[i + 7]];
    out[i] = u0;
    out[i + 1] = u1;
    out[i + 2] = u2;
    out[i + 3] = u3;
    out[i + 4] = u4;
    out[i + 5] = u5;
    out[i + 6] = u6;
    out[i + 7] = u7;
  }
  for (; i < n; ++i) out[i] = fastTable[in[i]];
  *srcLength = n;
  *destLength = n;
  return available > capacity ? STATUS_MORE_OUTPUT : STATUS_OK;
}

Result BuildFastTable(const ShiftTable* shiftTable, const MappingTable* mappingTable,
                                         Unichar* fastTable, int32_t tableSize) {
  if (tableSize <= 0) return STATUS_OK;
  std::unique_ptr<char[]> bytes(new (std::nothrow) char[static_cast<size_t>(tableSize)]);
  if (!bytes) return STATUS_OUT_OF_MEMORY;
  for (int32_t i = 0; i < tableSize; ++i) {
    bytes[i] = static_cast<char>(i & 0xFF);
    // A shift table that reads more than one byte per entry would leave
    // entries unwritten; they read as unmapped rather than as garbage.
    fastTable[i] = kReplacement;
  }
  int32_t srcLength = tableSize, destLength = tableSize;
  return DecodeWithTable(bytes.get(), &srcLength, fastTable, &destLength, shiftTable, mappingTable);
}

}  // namespace kelvo
