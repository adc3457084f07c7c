#include "converters/eastasian/hz_encoder.h"

#include <algorithm>

#include "converters/base/dest_writer.h"
#include "converters/eastasian/gbk_index.h"
#include "support/component_constructor.h"

namespace kelvo {

// Up to 4 bytes a character ("~}~~" or "~{" and a pair); 6 leaves the
// margin the charset has always announced.
HzEncoder::HzEncoder() : BufferedEncoder(6) { GbkReverseIndex(); }

Result HzEncoder::ConvertNoBufferNoError(const Unichar* src, int32_t* srcLength, char* dest,
                                         int32_t* destLength) {
  const Unichar* s = src;
  const Unichar* const srcEnd = src + *srcLength;
  ByteWriter out(dest, *destLength);
  Result res = STATUS_OK;
  const uint16_t* const gbkCodes = GbkReverseIndex();
  while (s < srcEnd) {
    // Runs that stay in the current mode, under one grant: such a character
    // writes at most two bytes. What ends a run (a mode switch, a tilde, a
    // character without a GB 2312 code) takes the step below, which writes
    // the run's characters alike.
    const int32_t run = std::min<int32_t>(static_cast<int32_t>(srcEnd - s), (*destLength - out.Written()) / 2);
    if (run > 0 && out.Reserve(2 * run)) {
      const Unichar* const stop = s + run;
      if (hzMode == kGbMode) {
        while (s < stop && *s >= 0x80) {
          const uint16_t code = gbkCodes[*s];
          const uint8_t lead = static_cast<uint8_t>(code >> 8), trail = static_cast<uint8_t>(code);
          if (lead < 0xA1 || trail < 0xA1) break;  // none, or no GB 2312 code
          out.Put(static_cast<char>(lead & 0x7F));
          out.Put(static_cast<char>(trail & 0x7F));
          ++s;
        }
      } else {
        while (s < stop && *s < 0x80 && *s != '~') out.Put(static_cast<char>(*s++));
      }
      if (s == srcEnd) break;
    }
    const Unichar c = *s;
    if (c < 0x80) {
      const bool leave = hzMode == kGbMode;
      if (!out.Reserve((leave ? 2 : 0) + (c == '~' ? 2 : 1))) {
        res = STATUS_ENC_MORE_OUTPUT;
        break;
      }
      if (leave) {
        out.Put('~');
        out.Put('}');
        hzMode = kAsciiMode;
      }
      if (c == '~') out.Put('~');
      out.Put(static_cast<char>(c));
      ++s;
      continue;
    }
    uint8_t lead, trail;
    if (!UnicodeToGbk(c, true, &lead, &trail)) {
      // Nothing is written for it, not even "~{".
      ++s;
      res = STATUS_ENC_NO_MAPPING;
      break;
    }
    const bool enter = hzMode != kGbMode;
    if (!out.Reserve((enter ? 2 : 0) + 2)) {
      res = STATUS_ENC_MORE_OUTPUT;
      break;
    }
    if (enter) {
      out.Put('~');
      out.Put('{');
      hzMode = kGbMode;
    }
    out.Put(static_cast<char>(lead));
    out.Put(static_cast<char>(trail));
    ++s;
  }
  *srcLength = static_cast<int32_t>(s - src);
  *destLength = out.Written();
  return res;
}

Result HzEncoder::FinishNoBuffer(char* dest, int32_t* destLength) {
  ByteWriter out(dest, *destLength);
  if (hzMode == kGbMode) {
    if (!out.Reserve(2)) {
      *destLength = 0;
      return STATUS_ENC_MORE_OUTPUT;
    }
    out.Put('~');
    out.Put('}');
    hzMode = kAsciiMode;
  }
  *destLength = out.Written();
  return STATUS_OK;
}

Result HzEncoder::Reset() {
  hzMode = kAsciiMode;
  return BufferedEncoder::Reset();
}

Result HzEncoder::FillRepresentable(uint32_t* set) {
  FillGb2312Representable(set);
  SetRepresentableRange(set, 0, 0x7F);
  return STATUS_OK;
}

Result CreateHzEncoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<HzEncoder>(outer, iid, result);
}

}  // namespace kelvo
