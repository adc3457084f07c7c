#include "converters/eastasian/gbk_decoder.h"

#include <algorithm>
#include <bit>

#include "converters/base/dest_writer.h"
#include "engine/kernels/cpu_level.h"
#include "engine/kernels/ascii_kernels.h"
#include "engine/kernels/euc_windows.h"
#include "engine/kernels/lead_runs.h"
#include "support/component_constructor.h"
#include "tables/gbk_table.h"

namespace kelvo {

Unichar GbkDecoder::DecodeBySub(QvPtr<UnicodeDecoder>& decoder, UnicodeDecoder* (GbkDecoder::*create)(),
                                const uint8_t* bytes, int32_t n) {
  if (!decoder) decoder = QvPtr<UnicodeDecoder>((this->*create)());
  if (!decoder) return kNoMapping;
  decoder->Reset();
  Unichar unit = kNoMapping;
  int32_t srcLength = n, destLength = 1;
  const Result r = decoder->Convert(reinterpret_cast<const char*>(bytes), &srcLength, &unit, &destLength);
  if (QV_FAILED(r) || destLength != 1) return kNoMapping;
  return unit;
}

namespace {

#if KELVO_X86_LEVELS
// GB 2312's rows (both bytes 0xA1-0xFE) in windows of 16 bytes; the codes
// GbkTable leaves unmapped stop them, for the steps below.
void DecodeWindows(const uint8_t*& s, const uint8_t* srcEnd, UnicharWriter& out) {
  // Both bytes are 0xA1-0xFE here, inside the table: no bound to test.
  auto lookup = [](uint8_t lead, uint8_t trail) {
    return kGbkTable[static_cast<size_t>(lead - kGbkTableFirstLead) * kGbkTableTrails + (trail - kGbkTableFirstTrail)];
  };
  int32_t remaining = static_cast<int32_t>(srcEnd - s);
  Unichar* const from = out.Cursor();
  Unichar* cursor = from;
  kernels::DecodeEucWindowsSsse3(lookup, s, remaining, cursor, from + out.Room());
  out.Advance(static_cast<int32_t>(cursor - from));
}

// Blocks of 64 bytes of ASCII and two-byte codes, while the input goes on
// past the block and 64 units of room are left: the block's masks give the
// pairs (every byte 0x81-0xFE where a character starts is a lead that takes
// the next byte), the characters' first bytes are spread to their units by
// a shuffle, ASCII thereby decoded, and each pair is decoded over its lead's
// unit, aside. 0x80 or 0xFF where a character starts, a trail outside
// 0x40-0xFE (four bytes among them) or a code GbkTable leaves unmapped ends
// the block there: the characters before it go to the destination, and the
// windows and steps after this take it on.
KELVO_TARGET_SSSE3 void DecodeBlocks(const uint8_t*& sRef, const uint8_t* srcEnd, UnicharWriter& out) {
  const uint8_t* s = sRef;
  while (srcEnd - s > kernels::kLeadBlock) {
    Unichar* const d = out.Span(kernels::kLeadBlock);
    if (!d) break;
    const kernels::LeadMasks masks = kernels::BlockMasks(s, 0x81, 0xFE, 0x81, 0xFE);
    if (masks.high == 0) {
      kernels::WidenAscii(s, kernels::kLeadBlock, d);
      out.Advance(kernels::kLeadBlock);
      s += kernels::kLeadBlock;
      continue;
    }
    Unichar block[kernels::kLeadBlock];
    uint64_t pairs = kernels::LeadStarts(masks.leads);
    const uint64_t cut = pairs >> 63;  // a lead at the last byte waits
    const uint64_t starts = ~(pairs << 1) & ~(cut << 63);
    const uint64_t strays = starts & masks.high & ~masks.leads;
    // Where the block ends: its first stray byte, or its last whole character.
    int stop = strays ? std::countr_zero(strays) : kernels::kLeadBlock - static_cast<int>(cut);
    kernels::SpreadStartsSsse3(s, pairs << 1, block);
    pairs &= stop == kernels::kLeadBlock ? ~uint64_t{0} : (uint64_t{1} << stop) - 1;
    int32_t k = 0;
    for (; pairs != 0; ++k) {
      const int at = std::countr_zero(pairs);
      pairs &= pairs - 1;
      const uint32_t column = static_cast<uint32_t>(s[at + 1]) - kGbkTableFirstTrail;
      const bool inTable = column < kGbkTableTrails;
      const Unichar c =
          kGbkTable[static_cast<size_t>(s[at] - kGbkTableFirstLead) * kGbkTableTrails + (inTable ? column : 0)];
      if (!inTable || c == kNoMapping) [[unlikely]] {
        stop = at;
        break;
      }
      block[at - k] = c;
    }
    // Each pair before `stop` leaves one unit less than its bytes.
    const int32_t units = stop - k;
    if (units >= 8) {
      kernels::CopyUnits(block, units, d);
    } else {
      for (int32_t i = 0; i < units; ++i) d[i] = block[i];
    }
    out.Advance(units);
    s += stop;
    if (stop < kernels::kLeadBlock - static_cast<int>(cut)) break;
  }
  sRef = s;
}
#endif

}  // namespace

Result GbkDecoder::ConvertNoBuffer(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) {
  const auto* s = reinterpret_cast<const uint8_t*>(src);
  const uint8_t* const srcStart = s;
  const uint8_t* const srcEnd = s + *srcLength;
  UnicharWriter out(dest, *destLength);
  Result res = STATUS_OK;
#if KELVO_X86_LEVELS
  // Windows pay on long inputs only; after one gives way, the stretch below
  // steps over at most 16 bytes before the windows take over again.
  const bool windows = srcEnd - s >= 64 && kernels::ActiveCpuLevel() >= kernels::CpuLevel::kSsse3;
#else
  const bool windows = false;
#endif

  while (s < srcEnd) {
#if KELVO_X86_LEVELS
    if (windows) {
      DecodeBlocks(s, srcEnd, out);
      DecodeWindows(s, srcEnd, out);
      if (s == srcEnd) break;
    }
#endif
    // ASCII and the two-byte codes GbkTable maps, while the room lasts;
    // everything else takes the full steps below, one character at a time.
    // One grant covers the stretch: each character takes at least one byte
    // and writes one unit.
    const int32_t roomLeft = *destLength - out.Written();
    const int32_t stretch =
        std::min<int32_t>(static_cast<int32_t>(srcEnd - s) - 1, windows ? std::min(roomLeft, 16) : roomLeft);
    const uint8_t* const stop = s + (stretch > 0 && out.Reserve(stretch) ? stretch : 0);
    while (s < stop) {
      const uint8_t lead = s[0];
      if (lead < 0x80) {
        out.Put(lead);
        ++s;
        continue;
      }
      const uint8_t trail = s[1];
      if (lead == 0x80 || lead == 0xFF || trail < 0x40 || trail == 0x7F || trail == 0xFF) break;
      const Unichar c = kGbkTable[(lead - kGbkTableFirstLead) * kGbkTableTrails + (trail - kGbkTableFirstTrail)];
      if (c == kNoMapping) break;
      out.Put(c);
      s += 2;
    }
    if (s == srcEnd) break;
    const uint8_t b0 = *s;
    if (b0 < 0x80) {
      if (!out.Reserve(1)) {
        res = STATUS_MORE_OUTPUT;
        break;
      }
      out.Put(b0);
      ++s;
      continue;
    }
    if (b0 == 0x80 || b0 == 0xFF) {
      if (!out.Reserve(1)) {
        res = STATUS_MORE_OUTPUT;
        break;
      }
      out.Put(b0 == 0x80 ? Unichar{0x20AC} : Unichar{kNoMapping});
      ++s;
      continue;
    }
    if (srcEnd - s < 2) {
      res = STATUS_MORE_INPUT;
      break;
    }
    const uint8_t b1 = s[1];
    if ((b1 >= 0x40 && b1 <= 0x7E) || (b1 >= 0x80 && b1 <= 0xFE)) {
      if (!out.Reserve(1)) {
        res = STATUS_MORE_OUTPUT;
        break;
      }
      Unichar c = GbkToUnicode(b0, b1);
      if (c == kNoMapping) c = DecodeBySub(extensionDecoder, &GbkDecoder::CreateExtensionDecoder, s, 2);
      out.Put(c);
      s += 2;
      continue;
    }
    if (b1 >= 0x30 && b1 <= 0x39) {
      if (srcEnd - s < 4) {
        res = STATUS_MORE_INPUT;
        break;
      }
      const uint8_t b2 = s[2], b3 = s[3];
      const bool wellFormed = b2 >= 0x81 && b2 <= 0xFE && b3 >= 0x30 && b3 <= 0x39;
      if (wellFormed && b0 >= 0x90) {
        Unichar pair[2];
        if (DecodeSupplementary(s, pair)) {
          // Both units or none: with one unit of room the code waits.
          if (!out.Reserve(2)) {
            res = STATUS_MORE_OUTPUT;
            break;
          }
          out.Put(pair[0]);
          out.Put(pair[1]);
          s += 4;
          continue;
        }
      }
      if (!out.Reserve(1)) {
        res = STATUS_MORE_OUTPUT;
        break;
      }
      Unichar c = kNoMapping;
      if (wellFormed && b0 < 0x90) c = DecodeBySub(fourByteDecoder, &GbkDecoder::CreateFourByteDecoder, s, 4);
      out.Put(c);
      s += 4;
      continue;
    }
    // A bad trail: only the lead is taken, the trail is read again.
    if (!out.Reserve(1)) {
      res = STATUS_MORE_OUTPUT;
      break;
    }
    out.Put(b0 == 0xA0 ? Unichar{0x00A0} : Unichar{kNoMapping});
    ++s;
  }
  *srcLength = static_cast<int32_t>(s - srcStart);
  *destLength = out.Written();
  return res;
}

Result CreateGbkDecoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<GbkDecoder>(outer, iid, result);
}

}  // namespace kelvo
