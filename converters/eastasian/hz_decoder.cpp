#include "converters/eastasian/hz_decoder.h"

#include <algorithm>

#include "converters/base/dest_writer.h"
#include "converters/eastasian/text_stretch.h"
#include "support/component_constructor.h"
#include "tables/gbk_table.h"

namespace kelvo {

namespace {

bool IsGl(uint8_t b) { return b >= 0x21 && b <= 0x7E; }

}  // namespace

Result HzDecoder::Reset() {
  hzMode = kAsciiMode;
  return BufferedDecoder::Reset();
}

Result HzDecoder::ConvertNoBuffer(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) {
  const auto* s = reinterpret_cast<const uint8_t*>(src);
  const uint8_t* const srcStart = s;
  const uint8_t* const srcEnd = s + *srcLength;
  UnicharWriter out(dest, *destLength);
  Result res = STATUS_OK;

  while (s < srcEnd) {
    // Runs of plain text in either mode, under one grant: each character
    // takes at least one byte and writes one unit.
    const int32_t roomLeft = *destLength - out.Written();
    const int32_t stretch = std::min<int32_t>(static_cast<int32_t>(srcEnd - s) - 1, roomLeft);
    const uint8_t* const stop = s + (stretch > 0 && out.Reserve(stretch) ? stretch : 0);
    if (hzMode == kGbMode) {
      while (s < stop && s[0] != '~' && IsGl(s[0]) && IsGl(s[1])) {
        out.Put(GbkToUnicode(static_cast<uint8_t>(s[0] | 0x80), static_cast<uint8_t>(s[1] | 0x80)));
        s += 2;
      }
    } else {
      while (stop - s >= 8) {
        const int32_t n = TextStretch8(s, '~');
        for (int32_t i = 0; i < n; ++i) out.Put(s[i]);
        s += n;
        if (n < 8) break;
      }
      while (s < stop && s[0] < 0x80 && s[0] != '~') out.Put(*s++);
    }
    if (s == srcEnd) break;
    const uint8_t b = *s;
    // Every form but a lone ASCII byte needs the byte after it: a pair cut
    // by the end of the input waits (the base holds it).
    const bool pairs = (b >= 0x81 && b <= 0xFE) || b == '~' || (hzMode == kGbMode && IsGl(b));
    if (pairs && srcEnd - s < 2) {
      res = STATUS_MORE_INPUT;
      break;
    }
    if (b == '~') {
      const uint8_t n = s[1];
      if (n == '\n') {  // the line feed stays, as the next byte
        ++s;
        continue;
      }
      if (n == '~') {
        if (!out.Reserve(1)) {
          res = STATUS_MORE_OUTPUT;
          break;
        }
        out.Put('~');
      } else if (n == '{') {
        hzMode = kGbMode;
      } else if (n == '}') {
        hzMode = kAsciiMode;
      }
      s += 2;
      continue;
    }
    if (!out.Reserve(1)) {
      res = STATUS_MORE_OUTPUT;
      break;
    }
    if (b >= 0x80) {
      // A GBK code with its high bits. A lead without a trail it can take
      // (or 0x80, 0xFF) is U+FFFD alone, and the next byte is read again.
      if (b >= 0x81 && b <= 0xFE && s[1] >= 0x40 && s[1] <= 0xFE) {
        out.Put(GbkToUnicode(b, s[1]));
        s += 2;
      } else {
        out.Put(kNoMapping);
        ++s;
      }
      continue;
    }
    if (hzMode == kGbMode && IsGl(b)) {
      const uint8_t n = s[1];
      if (IsGl(n)) {
        out.Put(GbkToUnicode(static_cast<uint8_t>(b | 0x80), static_cast<uint8_t>(n | 0x80)));
        s += 2;
      } else {
        // No trail: the lead is U+FFFD and the byte after it (a line end,
        // say) is read as itself.
        out.Put(kNoMapping);
        ++s;
      }
      continue;
    }
    // ASCII, and in GB mode the controls and space, which are never halves
    // of a code.
    out.Put(b);
    ++s;
  }
  *srcLength = static_cast<int32_t>(s - srcStart);
  *destLength = out.Written();
  return res;
}

Result CreateHzDecoder(qvISupports* outer, const QvID& iid, void** result) {
  return CreateComponent<HzDecoder>(outer, iid, result);
}

}  // namespace kelvo
