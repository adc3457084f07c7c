#include "converters/base/buffered_encoder.h"

#include <cstring>
#include <limits>
#include <new>

namespace kelvo {

namespace {

// A count a step reports back, kept within the room it was given so that a
// misbehaving step can never move a position past its buffer.
int32_t Within(int32_t n, int32_t room) { return n < 0 ? 0 : n > room ? room : n; }

}  // namespace

BufferedEncoder::BufferedEncoder(int32_t maxBytesPerChar) : maxBytesPerChar(maxBytesPerChar) { Reset(); }

BufferedEncoder::~BufferedEncoder() {
  if (buffer != inlineBuffer) delete[] buffer;
}

Result BufferedEncoder::FlushBuffer(char** d, char* destEnd) {
  int32_t n = pendingEnd - pendingStart;
  int32_t room = static_cast<int32_t>(destEnd - *d);
  if (n > room) n = room;
  if (n > 0) {
    std::memcpy(*d, buffer + pendingStart, static_cast<size_t>(n));
    *d += n;
    pendingStart += n;
  }
  return pendingStart < pendingEnd ? STATUS_ENC_MORE_OUTPUT : STATUS_OK;
}

template <class Step>
Result BufferedEncoder::GrowAndRefill(Step step, bool* atCap) {
  *atCap = false;
  pendingStart = pendingEnd = 0;
  for (;;) {
    int32_t written = bufferCapacity;
    Result r = step(buffer, &written);
    if (r != STATUS_ENC_MORE_OUTPUT) {
      pendingEnd = Within(written, bufferCapacity);
      return r;
    }
    if (bufferCapacity >= kMaxBufferCapacity) {
      *atCap = true;
      return r;
    }
    // The old contents need not survive, but the old block stays until the
    // new one exists: a failed allocation leaves a usable buffer behind.
    int32_t capacity = bufferCapacity * 2;
    char* grown = new (std::nothrow) char[static_cast<size_t>(capacity)];
    if (!grown) return STATUS_OUT_OF_MEMORY;
    if (buffer != inlineBuffer) delete[] buffer;
    buffer = grown;
    bufferCapacity = capacity;
  }
}

Result BufferedEncoder::EncodeAsUnrepresentable(Unichar ch) {
  pendingStart = pendingEnd = 0;
  int32_t written = bufferCapacity;
  Result r = STATUS_ENC_NO_MAPPING;
  if (errorBehavior == ON_ERROR_REPLACE) {
    int32_t one = 1;
    r = ConvertNoBufferNoError(&replacement, &one, buffer, &written);
    // A replacement that cannot be written either leaves the character
    // reported as unrepresentable, with nothing written for it.
    if (QV_FAILED(r)) return r;
    if (r != STATUS_OK || one != 1) return STATUS_ENC_NO_MAPPING;
  } else if (errorBehavior == ON_ERROR_FALLBACK && fallbackEncoder) {
    r = fallbackEncoder->Convert(ch, buffer, &written);
    if (r == STATUS_ENC_MORE_OUTPUT) return STATUS_ENC_NO_MAPPING;
    if (r != STATUS_OK) return r;
  } else {
    return STATUS_ENC_NO_MAPPING;
  }
  pendingEnd = Within(written, bufferCapacity);
  return STATUS_OK;
}

Result BufferedEncoder::ConvertNoBuffer(const Unichar* src, int32_t* srcLength, char* dest,
                                        int32_t* destLength) {
  const Unichar* s = src;
  const Unichar* const srcEnd = src + *srcLength;
  char* d = dest;
  char* const destEnd = dest + *destLength;

  int32_t sl = static_cast<int32_t>(srcEnd - s);
  int32_t dl = static_cast<int32_t>(destEnd - d);
  Result r = ConvertNoBufferNoError(s, &sl, d, &dl);
  s += Within(sl, static_cast<int32_t>(srcEnd - s));
  d += Within(dl, static_cast<int32_t>(destEnd - d));

  // The character just before s cannot be represented.
  while (r == STATUS_ENC_NO_MAPPING && s > src) {
    int32_t room = static_cast<int32_t>(destEnd - d);
    if (errorBehavior == ON_ERROR_REPLACE) {
      int32_t one = 1;
      dl = room;
      r = ConvertNoBufferNoError(&replacement, &one, d, &dl);
      d += Within(dl, room);
      if (one != 1) --s;
    } else if (errorBehavior == ON_ERROR_FALLBACK && fallbackEncoder) {
      --s;
      dl = room;
      r = fallbackEncoder->Convert(*s, d, &dl);
      // A fallback without room writes nothing and leaves the character to
      // a later call (or to the internal buffer). One that fails ends the
      // call with the character consumed; its length is not a count of
      // bytes it wrote (often it is the room, untouched), so none is taken.
      if (r != STATUS_ENC_MORE_OUTPUT) {
        if (QV_SUCCEEDED(r)) d += Within(dl, room);
        ++s;
      }
    } else {
      break;
    }
    if (r != STATUS_OK) break;
    sl = static_cast<int32_t>(srcEnd - s);
    dl = static_cast<int32_t>(destEnd - d);
    r = ConvertNoBufferNoError(s, &sl, d, &dl);
    s += Within(sl, static_cast<int32_t>(srcEnd - s));
    d += Within(dl, static_cast<int32_t>(destEnd - d));
  }

  *srcLength = static_cast<int32_t>(s - src);
  *destLength = static_cast<int32_t>(d - dest);
  return r;
}

Result BufferedEncoder::Convert(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength) {
  const Unichar* s = src;
  const Unichar* const srcEnd = src + *srcLength;
  char* d = dest;
  char* const destEnd = dest + *destLength;

  Result r = FlushBuffer(&d, destEnd);
  if (r == STATUS_ENC_MORE_OUTPUT) {
    *srcLength = 0;
    *destLength = static_cast<int32_t>(d - dest);
    return r;
  }

  for (;;) {
    int32_t sl = static_cast<int32_t>(srcEnd - s);
    int32_t dl = static_cast<int32_t>(destEnd - d);
    r = ConvertNoBuffer(s, &sl, d, &dl);
    s += Within(sl, static_cast<int32_t>(srcEnd - s));
    d += Within(dl, static_cast<int32_t>(destEnd - d));
    if (r != STATUS_ENC_MORE_OUTPUT || d == destEnd || s == srcEnd) break;

    // The next character did not fit: encode it alone into the internal
    // buffer and write as much of it as there is room for.
    int32_t consumed = 0;
    bool atCap = false;
    Result step = GrowAndRefill(
        [&](char* out, int32_t* outLength) {
          consumed = 1;
          Result sr = ConvertNoBuffer(s, &consumed, out, outLength);
          consumed = Within(consumed, 1);
          return sr;
        },
        &atCap);
    if (atCap) {
      // No room is ever enough for this character.
      consumed = 1;
      step = EncodeAsUnrepresentable(*s);
    }
    if (step == STATUS_OUT_OF_MEMORY) {
      // The character was not encoded and stays unconsumed.
      r = step;
      break;
    }
    s += consumed;
    r = FlushBuffer(&d, destEnd);
    // A failure, or a character left unrepresentable, is the caller's to
    // know even though the step's bytes (if any) went out or are pending.
    if (QV_FAILED(step) || step == STATUS_ENC_NO_MAPPING) {
      r = step;
      break;
    }
    // Bytes still pending end the call. When all went out (only a character
    // no buffer could hold leaves room behind), the rest of the input goes on.
    if (r != STATUS_OK || s == srcEnd) break;
  }

  *srcLength = static_cast<int32_t>(s - src);
  *destLength = static_cast<int32_t>(d - dest);
  return r;
}

Result BufferedEncoder::Finish(char* dest, int32_t* destLength) {
  char* d = dest;
  char* const destEnd = dest + *destLength;

  Result r = FlushBuffer(&d, destEnd);
  if (r == STATUS_ENC_MORE_OUTPUT) {
    *destLength = static_cast<int32_t>(d - dest);
    return r;
  }

  bool atCap = false;
  Result step = GrowAndRefill([&](char* out, int32_t* outLength) { return FinishNoBuffer(out, outLength); },
                              &atCap);
  if (atCap) {
    // Closing bytes that no buffer size can hold: nothing sensible to write.
    r = STATUS_UNEXPECTED;
  } else if (QV_FAILED(step)) {
    r = step;
  } else {
    r = FlushBuffer(&d, destEnd);
  }
  *destLength = static_cast<int32_t>(d - dest);
  return r;
}

Result BufferedEncoder::FinishNoBuffer(char*, int32_t* destLength) {
  *destLength = 0;
  return STATUS_OK;
}

Result BufferedEncoder::GetMaxLength(const Unichar*, int32_t srcLength, int32_t* destLength) {
  int64_t n = static_cast<int64_t>(srcLength) * maxBytesPerChar;
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  *destLength = static_cast<int32_t>(n > kMax ? kMax : n);
  return STATUS_OK;
}

Result BufferedEncoder::Reset() {
  pendingStart = pendingEnd = 0;
  return STATUS_OK;
}

Result BufferedEncoder::SetErrorBehavior(int32_t behavior, FallbackEncoder* fallback, Unichar replacementChar) {
  if (behavior == ON_ERROR_FALLBACK && !fallback) return STATUS_NULL_POINTER;
  fallbackEncoder = QvPtr<FallbackEncoder>(fallback);
  errorBehavior = behavior;
  replacement = replacementChar;
  return STATUS_OK;
}

}  // namespace kelvo
