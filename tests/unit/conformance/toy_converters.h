// Small converters for a toy charset, correct by default and, on request,
// broken in one of the ways real converters break. The harness's own tests
// run them to show that each fault is caught and that a correct converter
// passes.
//
// Toy bytes: 0x00-0x7F one unit each; 0x80-0xEF a lead byte, any trail,
// one unit 0x4000 + (lead - 0x80) * 256 + trail; 0xF0-0xFE a lead of three
// bytes giving a surrogate pair; 0xFF malformed (fails where it stands).
// Toy text: ASCII as itself, U+0080-U+07FF and supplementary characters
// after a shift-out byte 0x0E (ASCII after shift-in 0x0F); Finish closes a
// shifted text with ESC '('. Other BMP characters are unrepresentable, lone
// surrogates are written as '?'.
#pragma once
#include <cstring>

#include "host/unicode_converters.h"

namespace kelvo::conformance::toy {

template <class Interface>
class Counted : public Interface {
 public:
  Result QueryInterface(const QvID& iid, void** result) override {
    if (!result) return STATUS_NULL_POINTER;
    if (iid == Interface::IID || iid == qvISupports::IID) {
      *result = static_cast<Interface*>(this);
      AddRef();
      return STATUS_OK;
    }
    *result = nullptr;
    return STATUS_NO_INTERFACE;
  }
  uint32_t AddRef() override { return ++count_; }
  uint32_t Release() override {
    if (--count_ == 0) {
      count_ = 1;
      delete this;
      return 0;
    }
    return count_;
  }
  virtual ~Counted() = default;

 private:
  uint32_t count_ = 0;
};

enum class DecoderFault {
  kNone,
  kWritesPastEnd,        // a surrogate pair written whole into one unit of room
  kScribblesPastLength,  // the first half written before deciding it does not fit
  kOverReportsLength,    // destLength one too large when the room runs out
  kDropsHeldBytes,       // a character cut by the end of a call is lost
  kFailsAtCallOffset,    // the failure reports 0 bytes consumed wherever the bad byte stands
  kResetKeepsState,      // Reset forgets to drop the held bytes
};

class ToyDecoder final : public Counted<UnicodeDecoder> {
 public:
  explicit ToyDecoder(DecoderFault fault = DecoderFault::kNone) : fault_(fault) {}

  Result Convert(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) override {
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    int32_t n = *srcLength, room = *destLength, i = 0, w = 0;
    auto stop = [&](Result r) {
      *srcLength = i;
      *destLength = w;
      return r;
    };
    for (; i < n; ++i) {
      unsigned char b = s[i];
      if (held_ == 0) {
        if (b < 0x80) {
          if (w == room) return stop(STATUS_MORE_OUTPUT);
          dest[w++] = b;
          continue;
        }
        if (b == 0xFF) {
          if (fault_ == DecoderFault::kFailsAtCallOffset) i = 0;
          return stop(STATUS_ILLEGAL_INPUT);
        }
        need_ = b >= 0xF0 ? 3 : 2;
      }
      if (held_ + 1 < need_) {
        bytes_[held_++] = b;
        continue;
      }
      // b completes a character.
      int units = need_ == 3 ? 2 : 1;
      if (w + units > room) {
        if (fault_ == DecoderFault::kScribblesPastLength && w < room) dest[w] = 0xD800;
        if (fault_ == DecoderFault::kOverReportsLength) {
          *srcLength = i;
          *destLength = room + 1;
          return STATUS_MORE_OUTPUT;
        }
        if (!(fault_ == DecoderFault::kWritesPastEnd && units == 2 && w + 1 == room))
          return stop(STATUS_MORE_OUTPUT);
      }
      if (need_ == 2) {
        dest[w++] = static_cast<Unichar>(0x4000 + (bytes_[0] - 0x80) * 256 + b);
      } else {
        dest[w++] = static_cast<Unichar>(0xD800 + (bytes_[0] - 0xF0) * 64 + (bytes_[1] & 0x3F));
        dest[w++] = static_cast<Unichar>(0xDC00 + b);
        if (w > room) w = room;  // the fault: the unit past the room is not reported either
      }
      held_ = 0;
    }
    if (held_ && fault_ == DecoderFault::kDropsHeldBytes) held_ = 0;
    return stop(held_ ? STATUS_MORE_INPUT : STATUS_OK);
  }
  Result GetMaxLength(const char*, int32_t srcLength, int32_t* destLength) override {
    *destLength = srcLength;
    return STATUS_OK;
  }
  Result Reset() override {
    if (fault_ != DecoderFault::kResetKeepsState) held_ = 0;
    return STATUS_OK;
  }

 private:
  DecoderFault fault_;
  unsigned char bytes_[3] = {};
  int held_ = 0;
  int need_ = 0;
};

enum class EncoderFault {
  kNone,
  kWritesPastEnd,          // a two-byte character checked for one byte of room
  kShiftByteUnchecked,     // room checked for the character but not for its shift byte
  kFinishRewrites,         // Finish with too little room starts over next time
  kResetKeepsShift,        // Reset leaves the shift state open
  kDropsHighSurrogate,     // a high surrogate at the end of a call is lost
  kNoMappingUncounted,     // ENC_NO_MAPPING without counting the character
};

class ToyEncoder final : public Counted<UnicodeEncoder> {
 public:
  explicit ToyEncoder(EncoderFault fault = EncoderFault::kNone) : fault_(fault) {}

  Result Convert(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength) override {
    int32_t n = *srcLength, room = *destLength, i = 0, w = 0;
    auto stop = [&](Result r) {
      *srcLength = i;
      *destLength = w;
      return r;
    };
    // Bytes of one character into `out`; false when unrepresentable.
    auto bytesOf = [&](uint32_t c, unsigned char* out, int& len) {
      len = 0;
      bool ascii = c < 0x80;
      if (!ascii && c < 0x800) {
        if (!shifted_) out[len++] = 0x0E;
        out[len++] = static_cast<unsigned char>(0xC0 | (c >> 6));
        out[len++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return true;
      }
      if (c >= 0x10000) {
        if (!shifted_) out[len++] = 0x0E;
        out[len++] = 0xF0;
        out[len++] = static_cast<unsigned char>(c >> 12);
        out[len++] = static_cast<unsigned char>(c >> 6);
        out[len++] = static_cast<unsigned char>(c);
        return true;
      }
      if (!ascii) return false;
      if (shifted_) out[len++] = 0x0F;
      out[len++] = static_cast<unsigned char>(c);
      return true;
    };
    auto put = [&](uint32_t c, int consumed) -> Result {
      unsigned char out[8];
      int len = 0;
      if (!bytesOf(c, out, len)) {
        if (behavior_ != ON_ERROR_REPLACE) {
          i += fault_ == EncoderFault::kNoMappingUncounted ? 0 : consumed;
          return STATUS_ENC_NO_MAPPING;
        }
        if (!bytesOf(replacement_, out, len)) {
          i += consumed;
          return STATUS_ENC_NO_MAPPING;
        }
      }
      int needed = len;
      if (fault_ == EncoderFault::kWritesPastEnd && len > 1) needed = 1;
      if (fault_ == EncoderFault::kShiftByteUnchecked && (out[0] == 0x0E || out[0] == 0x0F)) needed = len - 1;
      if (w + needed > room) return STATUS_ENC_MORE_OUTPUT;
      std::memcpy(dest + w, out, len);
      w += len;
      if (w > room) w = room;
      shifted_ = c >= 0x80;
      i += consumed;
      return STATUS_OK;
    };
    if (high_) {
      if (n == 0) return stop(STATUS_ENC_MORE_INPUT);
      bool pair = src[0] >= 0xDC00 && src[0] <= 0xDFFF;
      uint32_t c = pair ? 0x10000 + ((high_ - 0xD800) << 10) + (src[0] - 0xDC00) : '?';
      Result r = put(c, pair ? 1 : 0);
      if (r != STATUS_OK) return stop(r);
      high_ = 0;
    }
    while (i < n) {
      Unichar u = src[i];
      uint32_t c = u;
      int consumed = 1;
      if (u >= 0xD800 && u <= 0xDBFF) {
        if (i + 1 == n) {
          if (fault_ != EncoderFault::kDropsHighSurrogate) high_ = u;
          i = n;
          return stop(fault_ == EncoderFault::kDropsHighSurrogate ? STATUS_OK : STATUS_ENC_MORE_INPUT);
        }
        Unichar low = src[i + 1];
        if (low >= 0xDC00 && low <= 0xDFFF) {
          c = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
          consumed = 2;
        } else {
          c = '?';
        }
      } else if (u >= 0xDC00 && u <= 0xDFFF) {
        c = '?';
      }
      Result r = put(c, consumed);
      if (r != STATUS_OK) return stop(r);
    }
    return stop(STATUS_OK);
  }
  Result Finish(char* dest, int32_t* destLength) override {
    static const char kClose[] = "\x1B(";
    int32_t room = *destLength, w = 0;
    if (high_) {
      // The held half is written as '?' (shifting in first when needed).
      int32_t len = shifted_ ? 2 : 1;
      if (room < len) {
        *destLength = 0;
        return STATUS_ENC_MORE_OUTPUT;
      }
      if (shifted_) dest[w++] = 0x0F;
      dest[w++] = '?';
      shifted_ = false;
      high_ = 0;
    }
    if (shifted_) {
      while (closed_ < 2 && w < room) dest[w++] = kClose[closed_++];
      if (closed_ < 2) {
        if (fault_ == EncoderFault::kFinishRewrites) closed_ = 0;
        *destLength = w;
        return STATUS_ENC_MORE_OUTPUT;
      }
      shifted_ = false;
      closed_ = 0;
    }
    *destLength = w;
    return STATUS_OK;
  }
  Result GetMaxLength(const Unichar*, int32_t srcLength, int32_t* destLength) override {
    *destLength = 3 * srcLength;
    return STATUS_OK;
  }
  Result Reset() override {
    high_ = 0;
    closed_ = 0;
    if (fault_ != EncoderFault::kResetKeepsShift) shifted_ = false;
    return STATUS_OK;
  }
  Result SetErrorBehavior(int32_t behavior, FallbackEncoder*, Unichar replacement) override {
    behavior_ = behavior;
    replacement_ = replacement;
    return STATUS_OK;
  }

 private:
  EncoderFault fault_;
  int32_t behavior_ = ON_ERROR_SIGNAL;
  Unichar replacement_ = 0;
  Unichar high_ = 0;
  bool shifted_ = false;
  int closed_ = 0;
};

}  // namespace kelvo::conformance::toy
