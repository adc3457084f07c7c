#include "engine/table_decode.h"

#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "engine/kernels/ascii_kernels.h"
#include "engine/kernels/cpu_level.h"
#include "engine/kernels/euc_windows.h"
#include "engine/kernels/high_half_kernels.h"
#include "engine/kernels/lead_runs.h"
#include "engine/kernels/vector_target.h"
#include "engine/scan_sequence_inline.h"

#if KELVO_SSE2
#include <emmintrin.h>
#endif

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
  // Big5-shaped: the settled two-byte leads take every trail byte and lie
  // in leadLow..leadHigh, and the lead blocks of lead_runs.h apply. The
  // blocks' second range is the same, or DEL where it is no ASCII.
  bool blocks;
  uint8_t leadLow, leadHigh, otherLow, otherHigh;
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
  plan.blocks = false;
  if (!plan.windows) {
    // The blocks read every byte of leadLow..leadHigh as a lead that takes
    // the next byte, whatever it is; a lead there the plan does not settle
    // so, and a high byte outside it that starts a character, make the
    // block give way to the loops after it. They pay where the settled
    // leads are one range of high bytes taking all trails (Big5).
    auto takesAll = [&plan](int b) {
      const PairPlan& pair = plan.pair[b];
      return pair.trailMask == 0xFF && pair.trailLow == 0 && pair.trailSpan == 0xFF;
    };
    int low = 0x100, high = -1;
    for (int b = 0x80; b < 256; ++b) {
      if (!takesAll(b)) continue;
      low = low < b ? low : b;
      high = b;
    }
    // DEL, where a charset leaves it out (Big5), joins the leads: it then
    // reads the page of no mapping wherever it starts a character.
    bool ascii = true;
    for (int b = 0; b < 0x7F; ++b) ascii &= plan.single[b] == b;
    plan.blocks = ascii && high >= 0;
    if (!plan.blocks) return;
    const bool del = plan.single[0x7F] == 0x7F;
    plan.leadLow = static_cast<uint8_t>(low);
    plan.leadHigh = static_cast<uint8_t>(high);
    plan.otherLow = del ? plan.leadLow : 0x7F;
    plan.otherHigh = del ? plan.leadHigh : 0x7F;
    // A pair costs one read indexed by the trail; a lead of the range that
    // does not take every trail reads the page of no mapping and gives way.
    for (int b = 0; b < 256; ++b)
      plan.rowBase[b] = reinterpret_cast<uintptr_t>(takesAll(b) ? plan.pair[b].page : kNoMappingPage);
    return;
  }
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

// The lead blocks of lead_runs.h, for plans of Big5 shape (FinishPlan): a
// pair costs one read indexed by the trail; a pair the plan does not map,
// and a high byte outside the lead range where a character starts, end the
// blocks there, for the loops after them.
void DecodeLeadBlocks(const DecodePlan& plan, const uint8_t*& in, int32_t& remaining, Unichar*& out, Unichar* end) {
  auto lookup = [&plan](uint8_t lead, uint8_t trail) -> uint32_t {
    uint16_t value;
    std::memcpy(&value, reinterpret_cast<const void*>(plan.rowBase[lead] + trail * sizeof(uint16_t)), sizeof value);
    return value == kNoMapping ? kernels::kLeadBlockGivesWay : value;
  };
  const uint8_t* const from = in;
  auto masks = [&plan](const uint8_t* p) {
    return kernels::BlockMasks(p, plan.leadLow, plan.leadHigh, plan.otherLow, plan.otherHigh);
  };
  kernels::DecodeLeadBlocksSsse3<false>(masks, lookup, in, in + remaining, out, end);
  remaining -= static_cast<int32_t>(in - from);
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
template <bool windows, bool blocks, class Step>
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
    if constexpr (blocks) DecodeLeadBlocks(plan, in, remaining, out, end);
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
      if constexpr (blocks) room = room > kernels::kLeadBlock ? kernels::kLeadBlock : room;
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
      if constexpr (windows || blocks) break;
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
  if ((plan.windows || plan.blocks) && kernels::ActiveCpuLevel() >= kernels::CpuLevel::kSsse3) {
    if (plan.windows) return PlannedLoopOf<true, false>(plan, plainStep, src, srcLength, dest, destLength);
    return PlannedLoopOf<false, true>(plan, plainStep, src, srcLength, dest, destLength);
  }
#endif
  return PlannedLoopOf<false, false>(plan, plainStep, src, srcLength, dest, destLength);
}

inline bool WorthPlanning(const int32_t* srcLength, const int32_t* destLength) {
  return *srcLength >= kPlannedDecodeMinimum && *destLength >= kPlannedDecodeMinimum;
}

#if KELVO_SSE2
// How far the fast table decodes bytes as themselves: 0x80 when all of
// 0x00-0x7F do (the ASCII-compatible charsets), 0x7F when only DEL does
// not (the ISO-8859 parts and KOI8 leave it unmapped), 0 otherwise. Then a
// block of bytes below that is widened instead of looked up.
inline int AsciiReach(const Unichar* fastTable) {
  __m128i expected = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
  const __m128i eight = _mm_set1_epi16(8);
  __m128i differ = _mm_setzero_si128();
  for (int k = 0; k < 120; k += 8) {
    const __m128i entries = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fastTable + k));
    differ = _mm_or_si128(differ, _mm_xor_si128(entries, expected));
    expected = _mm_add_epi16(expected, eight);
  }
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(differ, _mm_setzero_si128())) != 0xFFFF) return 0;
  for (int b = 120; b < 0x7F; ++b)
    if (fastTable[b] != b) return 0;
  return fastTable[0x7F] == 0x7F ? 0x80 : 0x7F;
}

// The 16 units of the 16 bytes at in, each read from the table straight
// into its lane of a vector (eight inserts a vector, no store per unit).
inline void LookUp16(const uint8_t* in, Unichar* out, const Unichar* fastTable) {
  __m128i a = _mm_cvtsi32_si128(fastTable[in[0]]);
  __m128i b = _mm_cvtsi32_si128(fastTable[in[8]]);
  a = _mm_insert_epi16(a, fastTable[in[1]], 1);
  b = _mm_insert_epi16(b, fastTable[in[9]], 1);
  a = _mm_insert_epi16(a, fastTable[in[2]], 2);
  b = _mm_insert_epi16(b, fastTable[in[10]], 2);
  a = _mm_insert_epi16(a, fastTable[in[3]], 3);
  b = _mm_insert_epi16(b, fastTable[in[11]], 3);
  a = _mm_insert_epi16(a, fastTable[in[4]], 4);
  b = _mm_insert_epi16(b, fastTable[in[12]], 4);
  a = _mm_insert_epi16(a, fastTable[in[5]], 5);
  b = _mm_insert_epi16(b, fastTable[in[13]], 5);
  a = _mm_insert_epi16(a, fastTable[in[6]], 6);
  b = _mm_insert_epi16(b, fastTable[in[14]], 6);
  a = _mm_insert_epi16(a, fastTable[in[7]], 7);
  b = _mm_insert_epi16(b, fastTable[in[15]], 7);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), a);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), b);
}

// Up to two stretches of byte values from 0x80 up that the table decodes as
// the byte plus one same distance (windows-1251's Cyrillic letters,
// ISO-8859-7's Greek on either side of its one hole): a block of those and
// ASCII is decoded by adding, without a lookup. count 0: none worth it.
struct LinearStretches {
  int count = 0;
  uint8_t low[2] = {0, 0}, high[2] = {0, 0};
  uint16_t distance = 0;
};

// Stretches shorter than this are left to the lookups: a block seldom
// stays inside them.
constexpr int kMinStretch = 16;

LinearStretches FindLinearStretches(const Unichar* fastTable) {
  struct Run {
    int low, high;
    uint16_t distance;
  };
  Run runs[128];
  int count = 0;
  for (int b = 0x80; b < 0x100;) {
    const auto distance = static_cast<uint16_t>(fastTable[b] - b);
    int e = b + 1;
    while (e < 0x100 && static_cast<uint16_t>(fastTable[e] - e) == distance) ++e;
    runs[count++] = {b, e - 1, distance};
    b = e;
  }
  LinearStretches found;
  int best = -1;
  for (int r = 0; r < count; ++r)
    if (runs[r].high - runs[r].low + 1 >= kMinStretch &&
        (best < 0 || runs[r].high - runs[r].low > runs[best].high - runs[best].low))
      best = r;
  if (best < 0) return found;
  found.count = 1;
  found.low[0] = static_cast<uint8_t>(runs[best].low);
  found.high[0] = static_cast<uint8_t>(runs[best].high);
  found.distance = runs[best].distance;
  int second = -1;
  for (int r = 0; r < count; ++r)
    if (r != best && runs[r].distance == found.distance && runs[r].high - runs[r].low + 1 >= kMinStretch / 2 &&
        (second < 0 || runs[r].high - runs[r].low > runs[second].high - runs[second].low))
      second = r;
  if (second >= 0) {
    found.count = 2;
    found.low[1] = static_cast<uint8_t>(runs[second].low);
    found.high[1] = static_cast<uint8_t>(runs[second].high);
  }
  return found;
}

// The bytes of v in [low, high]: those whose distance above `low`
// (wrapping) is at most high - low.
inline __m128i Within(__m128i v, uint8_t low, uint8_t high) {
  const __m128i above = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(low)));
  return _mm_cmpeq_epi8(_mm_subs_epu8(above, _mm_set1_epi8(static_cast<char>(high - low))), _mm_setzero_si128());
}

// kStretches (0-2) of `linear` are tested. With any, the loop keeps to one
// of two ways by the text it meets: in ASCII text (markup, English) a block
// of ASCII is widened and any other decoded on its own; in text of letters
// of a stretch every block takes the adding path, ASCII ones too, so that
// the branch between the two (which mixed text would mispredict) is not
// taken per block. Sixteen ASCII blocks in a row (256 bytes) go over to
// the first way, two others in a row back.
template <int kStretches>
inline int32_t AsciiCompatibleBlocks(const uint8_t* in, int32_t n, Unichar* out, const Unichar* fastTable,
                                     int reach, const LinearStretches& linear) {
  const __m128i zero = _mm_setzero_si128();
  // DEL counts with the bytes from 0x80 up where the table leaves it out
  // (0xFF, which counts anyway, where it does not).
  const __m128i del = _mm_set1_epi8(static_cast<char>(reach == 0x7F ? 0x7F : 0xFF));
  const __m128i distance = _mm_set1_epi16(static_cast<short>(linear.distance));
  bool asciiText = true;
  int run = 0;  // blocks in a row that speak for the other way
  int32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(v, _mm_cmpeq_epi8(v, del))));
    if (asciiText && high == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(v, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(v, zero));
      run = 0;
      continue;
    }
    bool added = false;
    if constexpr (kStretches != 0) {
      __m128i inside = Within(v, linear.low[0], linear.high[0]);
      if constexpr (kStretches == 2) inside = _mm_or_si128(inside, Within(v, linear.low[1], linear.high[1]));
      if (static_cast<unsigned>(_mm_movemask_epi8(inside)) == high) {
        const __m128i addLow = _mm_and_si128(_mm_unpacklo_epi8(inside, inside), distance);
        const __m128i addHigh = _mm_and_si128(_mm_unpackhi_epi8(inside, inside), distance);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_add_epi16(_mm_unpacklo_epi8(v, zero), addLow));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_add_epi16(_mm_unpackhi_epi8(v, zero), addHigh));
        added = true;
      }
    }
    if (!added) LookUp16(in + i, out + i, fastTable);
    if constexpr (kStretches != 0) {
      if (asciiText) {
        if (++run == 2) {
          asciiText = false;
          run = 0;
        }
      } else {
        run = high == 0 ? run + 1 : 0;
        if (run == 16) {
          asciiText = true;
          run = 0;
        }
      }
    }
  }
  return i;
}

// Whole blocks of 16 of in[0, n) (n >= 16): with a `reach`, a block of
// bytes below it is widened, a block of those and bytes of `linear` is widened and
// the distance added where it applies, and any other looked up; without,
// every block is looked up. Returns the bytes done, a multiple of 16.
inline int32_t FastTableBlocks(const uint8_t* in, int32_t n, Unichar* out, const Unichar* fastTable, int reach,
                               const LinearStretches& linear) {
  if (reach != 0) {
    switch (linear.count) {
      case 1: return AsciiCompatibleBlocks<1>(in, n, out, fastTable, reach, linear);
      case 2: return AsciiCompatibleBlocks<2>(in, n, out, fastTable, reach, linear);
      default: return AsciiCompatibleBlocks<0>(in, n, out, fastTable, reach, linear);
    }
  }
  int32_t i = 0;
  for (; i + 16 <= n; i += 16) LookUp16(in + i, out + i, fastTable);
  return i;
}
#endif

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
#if KELVO_SSE2
  if (n >= 16) {
    // Worth finding the stretches only for a call of some length.
    const int reach = n >= 64 ? AsciiReach(fastTable) : 0;
    const LinearStretches linear = reach != 0 && n >= 512 ? FindLinearStretches(fastTable) : LinearStretches{};
#if KELVO_X86_LEVELS
    // With no stretches to add, the high half is looked up by shuffles,
    // many bytes at a time, where the CPU has them.
    const kernels::CpuLevel level = reach != 0 && linear.count == 0 ? kernels::ActiveCpuLevel() : kernels::CpuLevel::kSse2;
    if (level == kernels::CpuLevel::kAvx2)
      i = kernels::avx2::LookUpHighHalf(in, n, out, fastTable);
    else if (level == kernels::CpuLevel::kSsse3)
      i = kernels::ssse3::LookUpHighHalf(in, n, out, fastTable);
#endif
    i += FastTableBlocks(in + i, n - i, out + i, fastTable, reach, linear);
  }
#endif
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
