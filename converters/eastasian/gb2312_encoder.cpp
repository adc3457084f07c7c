/*
 * Encodes UTF-16 units as ASCII bytes or GBK pairs in a single loop that keeps no state of its own
 * between units. Both conversion entry points share that loop, so an unmappable character stops
 * either one. The reported character set is filled separately and is narrower than what the loop
 * can write.
 */
#include "converters/eastasian/gb2312_encoder.h"

#include "converters/base/dest_writer.h"
#include "converters/eastasian/gbk_index.h"
#include "support/component_constructor.h"

namespace kelvo {

// Calling this here means the reverse index is requested before the first conversion.
Gb2312Encoder::Gb2312Encoder() : BufferedEncoder(2) { GbkReverseIndex(); }

Result Gb2312Encoder::ConvertNoBuffer(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength) {
  return ConvertNoBufferNoError(src, srcLength, dest, destLength);
}

Result Gb2312Encoder::ConvertNoBufferNoError(const Unichar* src, int32_t* srcLength, char* dest,
                                             int32_t* destLength) {
  const Unichar* s = src;
  const Unichar* const srcEnd = src + *srcLength;
  ByteWriter out(dest, *destLength);
  Result res = STATUS_OK;
  while (s < srcEnd) {
    const Unichar c = *s;
    if (c < 0x80) {
      if (!out.Reserve(1)) {
        res = STATUS_ENC_MORE_OUTPUT;
        break;
      }
      out.Put(static_cast<char>(c));
      ++s;
      continue;
    }
    uint8_t lead, trail;
    if (!UnicodeToGbk(c, false, &lead, &trail)) {
      // The unmappable unit counts as consumed, so *srcLength ends just past it. When room runs
      // out, the unit is left unread and the next call starts with it.
      ++s;
      res = STATUS_ENC_NO_MAPPING;
      break;
    }
    if (!out.Reserve(2)) {
      res = STATUS_ENC_MORE_OUTPUT;
      break;
    }
    out.Put(static_cast<char>(lead));
    out.Put(static_cast<char>(trail));
    ++s;
  }
  *srcLength = static_cast<int32_t>(s - src);
  *destLength = out.Written();
  return res;
}

Result Gb2312Encoder::FillRepresentable(uint32_t* set) {
  FillGb2312Representable(set);
  SetRepresentableRange(set, 0, 0x7F);
  return STATUS_OK;
}

Result CreateGb2312Encoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<Gb2312Encoder>(outer, iid, result);
}

}  // namespace kelvo
