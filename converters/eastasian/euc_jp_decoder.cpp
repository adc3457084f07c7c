#include "converters/eastasian/euc_jp_decoder.h"

#include <algorithm>

#include "converters/base/dest_writer.h"
#include "converters/eastasian/jis_table_selection.h"
#include "engine/kernels/cpu_level.h"
#include "engine/kernels/lead_runs.h"
#include "support/component_constructor.h"
#include "tables/eastasian/jis_mapping_table.h"

namespace kelvo {

namespace {
constexpr Unichar kReplacement = 0xFFFD;
constexpr uint8_t kSs2 = 0x8E;
constexpr uint8_t kSs3 = 0x8F;

#if KELVO_X86_LEVELS
// Blocks of 64 bytes of ASCII and JIS X 0208 pairs (lead_runs.h): bytes
// 0xA1-0xFE come in pairs, counted from each run's first. A byte of
// 0x80-0xA0 or 0xFF where a character starts, or a trail below 0xA1, ends
// the blocks there, for the loops after them. Every lead 0xA1-0xFE has a row
// in every table set (the table tests hold it), so a pair never gives way:
// the bound only keeps the read inside the table whatever the data.
void DecodeBlocks(const uint16_t* leads, const uint8_t*& s, const uint8_t* end, UnicharWriter& out) {
  auto lookup = [leads](uint8_t lead, uint8_t trail) -> Unichar {
    const uint32_t row = std::min<uint32_t>(leads[lead & 0x7F], kJisMappingTableSize - 0x5E);
    return kJisMappingTable[row + trail - 0xA1];
  };
  Unichar* const from = out.Cursor();
  Unichar* cursor = from;
  kernels::DecodeLeadBlocksSsse3<true>([](const uint8_t* p) { return kernels::BlockMasks(p, 0xA1, 0xFE, 0xA1, 0xFE); },
                                       lookup, s, end, cursor, from + out.Room());
  out.Advance(static_cast<int32_t>(cursor - from));
}
#endif
}  // namespace

EucJpDecoder::EucJpDecoder() : tableSet(SelectJisTableSet()) {}

Result EucJpDecoder::Convert(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) {
  const auto* const start = reinterpret_cast<const uint8_t*>(src);
  const uint8_t* s = start;
  const uint8_t* const end = start + (*srcLength > 0 ? *srcLength : 0);
  if (RefuseWithoutRoom(s < end, srcLength, destLength)) return STATUS_MORE_OUTPUT;
  UnicharWriter out(dest, *destLength);
  const uint16_t* const leads = tableSet->eucLeads;
  uint32_t st = state;
  uint32_t base = rowBase;
  Result res = STATUS_OK;
#if KELVO_X86_LEVELS
  const bool blocks = kernels::ActiveCpuLevel() >= kernels::CpuLevel::kSsse3;
#endif

  // Every unit is reserved before its byte is taken: a byte whose unit does
  // not fit stays unconsumed, with the state as it was before it.
  while (s < end) {
    if (st == kBetween) {
#if KELVO_X86_LEVELS
      if (blocks) DecodeBlocks(leads, s, end, out);
#endif
      // Between characters, ASCII bytes and whole valid JIS X 0208 pairs,
      // the bulk of a Japanese text, each in one step; anything else goes
      // to the general machine below, which reads these exactly alike.
      //
      // While two bytes remain, both readings are made and one is kept, so
      // that the mix of ASCII and pairs in Japanese text costs no branch
      // per character: an ASCII byte reads as itself (its "pair" reads the
      // blank block at base 0 and is dropped).
      //
      // One grant covers a stretch first: each character takes at least one
      // byte and writes one unit, so while s is before `stop` two bytes and
      // a unit of room are left. The loop after it goes on from there, one
      // grant per character, and ends the call where the room ends.
      const int32_t stretch =
          std::min<int32_t>(static_cast<int32_t>(end - s) - 1, *destLength - out.Written());
      if (stretch > 0 && out.Reserve(stretch)) {
        for (const uint8_t* const stop = s + stretch; s < stop;) {
          const uint8_t b = s[0];
          const bool ascii = b < 0x80;
          const uint16_t entry = ascii ? 0 : leads[b & 0x7F];
          const uint8_t column = kEucColumns[s[1]];
          if (!ascii && (entry == 0xFFFD || column == 0xFF)) break;
          const Unichar pair = kJisMappingTable[entry + (column & 0x7F)];
          out.Put(ascii ? static_cast<Unichar>(b) : pair);
          s += ascii ? 1 : 2;
        }
      }
      while (end - s >= 2) {
        const uint8_t b = s[0];
        const bool ascii = b < 0x80;
        const uint16_t entry = ascii ? 0 : leads[b & 0x7F];
        const uint8_t column = kEucColumns[s[1]];
        if (!ascii && (entry == 0xFFFD || column == 0xFF)) break;
        // Column 0xFF only with an ASCII byte: & 0x7F keeps it in the blank block.
        const Unichar pair = kJisMappingTable[entry + (column & 0x7F)];
        if (!out.Reserve(1)) {
          res = STATUS_MORE_OUTPUT;
          goto done;
        }
        out.Put(ascii ? static_cast<Unichar>(b) : pair);
        s += ascii ? 1 : 2;
      }
      if (s == end) break;
    }
    const uint8_t b = *s;
    Unichar unit;
    // Whether b is read again, from kBetween, after the unit: a bad trail
    // byte that is a character of its own. The two units are never
    // reserved together; the second comes from b's own reading, in this
    // call or, when the first filled the room, in the next.
    bool again = false;
    switch (st) {
      case kBetween:
        if (b < 0x80 || b == 0xA0) {
          unit = b;
          break;
        }
        if (const uint16_t entry = leads[b & 0x7F]; entry != 0xFFFD) {
          base = entry;
          st = kJis0208Trail;
          ++s;
          continue;
        }
        if (b == kSs2 || b == kSs3) {
          st = b == kSs2 ? kHalfWidth : kJis0212Lead;
          ++s;
          continue;
        }
        unit = kReplacement;
        break;
      case kJis0208Trail:
        if (const uint8_t column = kEucColumns[b]; column != 0xFF) {
          unit = kJisMappingTable[base + column];
        } else {
          unit = kReplacement;
          again = b < 0x40;
        }
        break;
      case kHalfWidth:
        if (b >= 0xA1 && b <= 0xDF) {
          unit = static_cast<Unichar>(b + 0xFEC0);  // U+FF61-U+FF9F
        } else {
          unit = kReplacement;
          again = b < 0x7F;
        }
        break;
      case kJis0212Lead:
        // Any byte is taken: a sequence begun with 0x8F is three bytes long.
        base = b >= 0x80 ? kJisX0212Leads[b & 0x7F] : 0xFFFD;
        st = base != 0xFFFD ? kJis0212Trail : kBad0212Trail;
        ++s;
        continue;
      case kJis0212Trail: {
        const uint8_t column = kEucColumns[b];
        unit = column != 0xFF ? kJisMappingTable[base + column] : kReplacement;
        break;
      }
      default:  // kBad0212Trail
        unit = kReplacement;
        break;
    }
    if (!out.Reserve(1)) {
      res = STATUS_MORE_OUTPUT;
      break;
    }
    out.Put(unit);
    st = kBetween;
    if (!again) ++s;
  }

done:
  state = st;
  rowBase = base;
  *srcLength = static_cast<int32_t>(s - start);
  *destLength = out.Written();
  return res;
}

Result EucJpDecoder::GetMaxLength(const char*, int32_t srcLength, int32_t* destLength) {
  return MaxLengthOnePerByte(srcLength, destLength);
}

Result EucJpDecoder::Reset() {
  state = kBetween;
  rowBase = 0;
  tableSet = SelectJisTableSet();
  return STATUS_OK;
}

Result CreateEucJpDecoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<EucJpDecoder>(outer, iid, result);
}

}  // namespace kelvo
