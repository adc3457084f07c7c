#include "converters/eastasian/gbk_decoder.h"

#include <algorithm>

#include "converters/base/dest_writer.h"
#include "engine/kernels/cpu_level.h"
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

// Blocks of 64 bytes of ASCII and two-byte codes (lead_runs.h): every byte
// 0x81-0xFE where a character starts is a lead that takes the next byte. A
// trail outside 0x40-0xFE (four bytes among them), a code GbkTable leaves
// unmapped, or 0x80 or 0xFF where a character starts ends the blocks
// there, for the windows and steps after them.
void DecodeBlocks(const uint8_t*& s, const uint8_t* srcEnd, UnicharWriter& out) {
  auto lookup = [](uint8_t lead, uint8_t trail) -> uint32_t {
    const uint32_t column = static_cast<uint32_t>(trail) - kGbkTableFirstTrail;
    const bool inTable = column < kGbkTableTrails;  // else it reads in bounds, then gives way
    const Unichar c =
        kGbkTable[static_cast<size_t>(lead - kGbkTableFirstLead) * kGbkTableTrails + (inTable ? column : 0)];
    return inTable && c != kNoMapping ? c : kernels::kLeadBlockGivesWay;
  };
  Unichar* const from = out.Cursor();
  Unichar* cursor = from;
  kernels::DecodeLeadBlocksSsse3<false>([](const uint8_t* p) { return kernels::BlockMasks(p, 0x81, 0xFE, 0x81, 0xFE); },
                                        lookup, s, srcEnd, cursor, from + out.Room());
  out.Advance(static_cast<int32_t>(cursor - from));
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
