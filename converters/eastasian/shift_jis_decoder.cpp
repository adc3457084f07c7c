#include "converters/eastasian/shift_jis_decoder.h"

#include <algorithm>
#include <bit>

#include "converters/base/dest_writer.h"
#include "converters/eastasian/jis_table_selection.h"
#include "engine/kernels/ascii_kernels.h"
#include "engine/kernels/lead_runs.h"
#include "support/component_constructor.h"
#include "tables/eastasian/jis_mapping_table.h"

namespace kelvo {

namespace {
constexpr Unichar kBadCode = 0x30FB;  // KATAKANA MIDDLE DOT

#if KELVO_X86_LEVELS
// Blocks of 64 bytes of ASCII and JIS pairs at SSSE3 (lead_runs.h): every
// byte 0x81-0x9F or 0xE0-0xFC where a character starts is a lead that takes
// the next byte, a bad trail too. Half-width katakana, a user-defined lead,
// 0x80, 0xA0 and 0xFD-0xFF where a character starts end the blocks there,
// for the loops after them.
void DecodeBlocks(const uint16_t* leads, const uint8_t*& s, const uint8_t* end, UnicharWriter& out) {
  auto lookup = [leads](uint8_t lead, uint8_t trail) -> uint32_t {
    const uint32_t entry = leads[lead & 0x7F];
    if (entry >= 0xE000) return kernels::kLeadBlockGivesWay;
    const uint32_t column = kShiftJisColumns[trail];
    if (column == 0xFF) return kBadCode;
    const Unichar pair = kJisMappingTable[entry + column];
    return pair == 0xFFFD ? kBadCode : pair;
  };
  Unichar* const from = out.Cursor();
  Unichar* cursor = from;
  kernels::DecodeLeadBlocksSsse3<false>([](const uint8_t* p) { return kernels::BlockMasks(p, 0x81, 0x9F, 0xE0, 0xFC); },
                                        lookup, s, end, cursor, from + out.Room());
  out.Advance(static_cast<int32_t>(cursor - from));
}
#endif
}  // namespace

ShiftJisDecoder::ShiftJisDecoder() : tableSet(SelectJisTableSet()) {}

Result ShiftJisDecoder::Convert(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) {
  const auto* const start = reinterpret_cast<const uint8_t*>(src);
  const uint8_t* s = start;
  const uint8_t* const end = start + (*srcLength > 0 ? *srcLength : 0);
  if (RefuseWithoutRoom(s < end, srcLength, destLength)) return STATUS_MORE_OUTPUT;
  UnicharWriter out(dest, *destLength);
  const uint16_t* const leads = tableSet->shiftJisLeads;
  uint32_t st = state;
  uint32_t base = rowBase;
  Result res = STATUS_OK;
#if KELVO_X86_LEVELS
  const bool shuffle = kernels::ActiveCpuLevel() >= kernels::CpuLevel::kSsse3;
#else
  constexpr bool shuffle = false;
#endif

  // Every unit is reserved before its byte is taken: a byte whose unit does
  // not fit stays unconsumed, with the state as it was before it.
  while (s < end) {
    if (st == kBetween) {
      // Blocks of 64 bytes first, while the input goes on past the block
      // and 64 units of room are left: the block's masks give where its
      // characters start (lead_runs.h). At SSSE3 its ASCII is spread by a
      // shuffle and only its pairs are looked up; below, a loop over those
      // starts reads each as the step below does, without waiting on the
      // length of the one before. A start the step below would not take
      // (half-width katakana, a user-defined lead, 0x80, 0xA0, 0xFD-0xFF)
      // ends the blocks there, and the general machine reads it.
#if KELVO_X86_LEVELS
      if (shuffle) DecodeBlocks(leads, s, end, out);
#endif
      while (!shuffle && end - s > kernels::kLeadBlock) {
        Unichar* const d = out.Span(kernels::kLeadBlock);
        if (!d) break;
        const kernels::LeadMasks masks = kernels::BlockMasks(s, 0x81, 0x9F, 0xE0, 0xFC);
        if (masks.high == 0) {
          kernels::WidenAscii(s, kernels::kLeadBlock, d);
          out.Advance(kernels::kLeadBlock);
          s += kernels::kLeadBlock;
          continue;
        }
        const uint64_t pairs = kernels::LeadStarts(masks.leads);
        const uint64_t cut = pairs >> 63;  // a lead at the last byte waits
        uint64_t starts = ~(pairs << 1) & ~(cut << 63);
        int32_t n = 0;
        bool stopped = false;
        while (starts != 0) {
          const int i = std::countr_zero(starts);
          starts &= starts - 1;
          const uint32_t b = s[i];
          const uint32_t high = 0u - (b >> 7);
          const uint32_t entry = leads[b & 0x7F] & high;
          if (entry >= 0xE000) [[unlikely]] {
            out.Advance(n);
            s += i;
            stopped = true;
            break;
          }
          const uint32_t column = kShiftJisColumns[s[i + 1]];
          const uint32_t isTrail = 0u - static_cast<uint32_t>(column != 0xFF);
          uint32_t pair = kJisMappingTable[(entry + column) & isTrail];
          pair = pair == 0xFFFD ? kBadCode : pair;
          d[n++] = static_cast<Unichar>(b ^ ((b ^ pair) & high));
        }
        if (stopped) break;
        out.Advance(n);
        s += kernels::kLeadBlock - static_cast<int32_t>(cut);
      }
      // Between characters, ASCII bytes and whole JIS pairs, the bulk of a
      // Japanese text, each in one step; anything else goes to the general
      // machine below, which reads these exactly alike.
      //
      // While two bytes remain, both readings are made and one is kept, so
      // that the mix of ASCII and pairs in Japanese text costs no branch
      // per character: an ASCII byte reads as itself (its "pair" reads the
      // blank block at base 0 and is dropped).
      //
      // Stretches under one grant come first: each character takes at
      // least one byte and writes one unit, so while s is before `stop` two
      // bytes and a unit of room are left. Their step selects with masks,
      // not branches: the choices follow the text, which no predictor
      // learns. The loop after them goes on one grant per character and
      // ends the call where the room ends.
      bool special = false;
      for (;;) {
        const int32_t stretch =
            std::min<int32_t>(static_cast<int32_t>(end - s) - 1, *destLength - out.Written());
        if (special || stretch < 2 || !out.Reserve(stretch)) break;
        for (const uint8_t* const stop = s + stretch; s < stop;) {
          const uint32_t b = s[0];
          const uint32_t high = 0u - (b >> 7);  // all ones for a lead, 0 for ASCII
          const uint32_t entry = leads[b & 0x7F] & high;
          if (entry >= 0xE000) {
            special = true;
            break;
          }
          const uint32_t column = kShiftJisColumns[s[1]];
          const uint32_t isTrail = 0u - static_cast<uint32_t>(column != 0xFF);
          uint32_t pair = kJisMappingTable[(entry + column) & isTrail];
          pair = pair == 0xFFFD ? kBadCode : pair;
          out.Put(static_cast<Unichar>(b ^ ((b ^ pair) & high)));
          s += 1 + (high & 1);
        }
      }
      while (end - s >= 2) {
        const uint8_t b = s[0];
        const bool ascii = b < 0x80;
        const uint16_t entry = ascii ? 0 : leads[b & 0x7F];
        if (entry >= 0xE000) break;  // katakana, user-defined, 0x80, 0xA0, 0xFD-0xFF
        const uint8_t column = kShiftJisColumns[s[1]];
        Unichar pair = kJisMappingTable[column == 0xFF ? 0 : entry + column];
        if (pair == 0xFFFD) pair = kBadCode;  // also a column that is no trail byte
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
    if (st == kBetween) {
      if (b < 0x80 || b == 0xA0) {
        if (!out.Reserve(1)) {
          res = STATUS_MORE_OUTPUT;
          break;
        }
        out.Put(b);
        ++s;
        continue;
      }
      const uint16_t entry = leads[b & 0x7F];
      if (entry < 0xE000) {
        base = entry;
        st = kJisTrail;
        ++s;
        continue;
      }
      if (entry <= 0xFF00) {
        base = entry;
        st = kUserDefinedTrail;
        ++s;
        continue;
      }
      if (entry == 0xFFFD) {
        if (b < 0xFD) {  // 0x80: dropped
          ++s;
          continue;
        }
        unit = static_cast<Unichar>(b - 0x080C);  // 0xFD-0xFF: U+F8F1-U+F8F3
      } else {
        unit = entry;  // half-width katakana
      }
    } else {
      const uint8_t column = kShiftJisColumns[b];
      if (column == 0xFF) {
        unit = kBadCode;
      } else if (st == kJisTrail) {
        unit = kJisMappingTable[base + column];
        if (unit == 0xFFFD) unit = kBadCode;
      } else {
        unit = static_cast<Unichar>(base + column);
      }
    }
    if (!out.Reserve(1)) {
      res = STATUS_MORE_OUTPUT;
      break;
    }
    out.Put(unit);
    st = kBetween;
    ++s;
  }

done:
  state = st;
  rowBase = base;
  *srcLength = static_cast<int32_t>(s - start);
  *destLength = out.Written();
  return res;
}

Result ShiftJisDecoder::GetMaxLength(const char*, int32_t srcLength, int32_t* destLength) {
  return MaxLengthOnePerByte(srcLength, destLength);
}

Result ShiftJisDecoder::Reset() {
  state = kBetween;
  rowBase = 0;
  tableSet = SelectJisTableSet();
  return STATUS_OK;
}

Result CreateShiftJisDecoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<ShiftJisDecoder>(outer, iid, result);
}

}  // namespace kelvo
