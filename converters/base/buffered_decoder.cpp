#include "converters/base/buffered_decoder.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace kelvo {

void BufferedDecoder::FillBuffer(const char** s, int32_t n) {
  const int32_t count = std::min(bufferCapacity - leftoverLength, n);
  std::memcpy(leftoverBuffer + leftoverLength, *s, static_cast<size_t>(count));
  leftoverLength += count;
  *s += count;
}

void BufferedDecoder::DropHeldFront(int32_t k, int32_t keep) {
  if (k > 0) std::memmove(leftoverBuffer, leftoverBuffer + k, static_cast<size_t>(keep - k));
  leftoverLength = keep - k;
}

Result BufferedDecoder::Convert(const char* src, int32_t* srcLength, Unichar* dest,
                                int32_t* destLength) {
  const char* const srcEnd = src + *srcLength;
  Unichar* const destEnd = dest + *destLength;
  const char* s = src;
  Unichar* d = dest;
  const int32_t held = leftoverLength;

  auto done = [&](Result res) {
    *srcLength = static_cast<int32_t>(s - src);
    *destLength = static_cast<int32_t>(d - dest);
    return res;
  };

  if (held > 0) {
    if (d == destEnd) return done(STATUS_MORE_OUTPUT);
    if (s == srcEnd) return done(STATUS_MORE_INPUT);

    // Complete the held character from the front of the new input.
    FillBuffer(&s, static_cast<int32_t>(srcEnd - s));
    const int32_t filled = leftoverLength;
    int32_t k = filled;
    int32_t w = static_cast<int32_t>(destEnd - d);
    Result res = ConvertNoBuffer(leftoverBuffer, &k, d, &w);
    d += w;

    if (res == STATUS_MORE_INPUT && s == srcEnd && k < filled) {
      // Everything the caller gave fits in the buffer and the character is
      // still open (one character arriving in three or more pieces): keep
      // collecting. The whole input counts as consumed and stays held.
      DropHeldFront(k, filled);
      return done(STATUS_MORE_INPUT);
    }
    if (res == STATUS_MORE_INPUT && k < held) {
      // A full buffer that still does not make one character. The appended
      // bytes stay held and count as consumed, so the decoder is consistent;
      // bytes the step did read (their units are written) are dropped, or
      // the next call would write them again.
      DropHeldFront(k, filled);
      return done(STATUS_UNEXPECTED);
    }
    if (k >= held) {
      // All held bytes were used: hand back what the step did not take and
      // go on with the caller's buffer directly.
      s -= filled - k;
      leftoverLength = 0;
    } else {
      // The step stopped inside the held bytes (for lack of room, say, after
      // reading a sequence that needed the new bytes only to be told apart):
      // the new bytes go back to the caller, and the held bytes it read are
      // dropped, since their units are written.
      s -= filled - held;
      DropHeldFront(k, held);
      // A step that succeeded has consumed every byte it was given, so
      // success here would mean a subclass broke its own contract.
      return done(res == STATUS_OK ? STATUS_UNEXPECTED : res);
    }
  }

  int32_t n = static_cast<int32_t>(srcEnd - s);
  int32_t w = static_cast<int32_t>(destEnd - d);
  Result res = ConvertNoBuffer(s, &n, d, &w);
  s += n;
  d += w;
  if (res == STATUS_MORE_INPUT) {
    const int32_t rest = static_cast<int32_t>(srcEnd - s);
    if (rest > bufferCapacity) return done(STATUS_UNEXPECTED);
    FillBuffer(&s, rest);
  }
  return done(res);
}

Result BufferedDecoder::GetMaxLength(const char*, int32_t srcLength, int32_t* destLength) {
  // Saturated like the encoders' bound: a product past the count's range
  // must not wrap to a small or negative size.
  const int64_t n = static_cast<int64_t>(srcLength) * maxLengthFactor;
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  *destLength = static_cast<int32_t>(n > kMax ? kMax : n);
  return STATUS_OK;
}

Result BufferedDecoder::Reset() {
  leftoverLength = 0;
  return STATUS_OK;
}

}  // namespace kelvo
