// The toy converters the tests share: small charsets of their own, to reach
// on demand what no real charset shows.
//
// FaultyDecoder and FaultyEncoder: correct by default and, on request,
// broken in one of the ways real converters break; the conformance
// harness's own tests run them to show that each fault is caught and that a
// correct converter passes.
//   Toy bytes: 0x00-0x7F one unit each; 0x80-0xEF a lead byte, any trail,
//   one unit 0x4000 + (lead - 0x80) * 256 + trail; 0xF0-0xFE a lead of three
//   bytes giving a surrogate pair; 0xFF malformed (fails where it stands).
//   Toy text: ASCII as itself, U+0080-U+07FF and supplementary characters
//   after a shift-out byte 0x0E (ASCII after shift-in 0x0F); Finish closes a
//   shifted text with ESC '('. Other BMP characters are unrepresentable, lone
//   surrogates are written as '?'.
//
// ToyWideDecoder and ToySignalEncoder, registered under charset names of
// their own by ScopedToyConverters for the services tests: a decoder that
// reports malformed input even when its destination is full and writes two
// units for one byte, and an encoder that reports every character it lacks
// whatever its error behaviour (as the GB-family encoders do).
//
// BufferedToyEncoder and ToyFallback: a charset for exercising the encoder
// bases without tables, and a fallback that misbehaves on demand.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "converters/base/buffered_encoder.h"
#include "host/qv_module.h"
#include "host/qv_ptr.h"
#include "host/unicode_converters.h"

namespace kelvo::test {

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

class FaultyDecoder final : public Counted<UnicodeDecoder> {
 public:
  explicit FaultyDecoder(DecoderFault fault = DecoderFault::kNone) : fault_(fault) {}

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

class FaultyEncoder final : public Counted<UnicodeEncoder> {
 public:
  explicit FaultyEncoder(EncoderFault fault = EncoderFault::kNone) : fault_(fault) {}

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

inline constexpr char kToyDecoderCharset[] = "x-kelvo-toy-wide";
inline constexpr char kToyEncoderCharset[] = "x-kelvo-toy-signal";
inline constexpr QvID kToyDecoderCid = QvMakeID("{5b1e0f3a-7c42-4d19-9e6b-2f8a4c7d1e01}");
inline constexpr QvID kToyEncoderCid = QvMakeID("{5b1e0f3a-7c42-4d19-9e6b-2f8a4c7d1e02}");

// Byte 0xFE decodes to "XY", 0xFF is malformed (reported at its offset,
// before any test for room), every other byte to itself.
class ToyWideDecoder final : public Counted<UnicodeDecoder> {
 public:
  Result Convert(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) override {
    int32_t in = 0, out = 0;
    const int32_t n = *srcLength, room = *destLength;
    Result r = STATUS_OK;
    for (; in < n; ++in) {
      auto b = static_cast<uint8_t>(src[in]);
      if (b == 0xFF) {
        r = STATUS_ILLEGAL_INPUT;
        break;
      }
      int32_t need = b == 0xFE ? 2 : 1;
      if (room - out < need) {
        r = STATUS_MORE_OUTPUT;
        break;
      }
      if (b == 0xFE) {
        dest[out++] = u'X';
        dest[out++] = u'Y';
      } else {
        dest[out++] = b;
      }
    }
    *srcLength = in;
    *destLength = out;
    return r;
  }
  Result GetMaxLength(const char*, int32_t srcLength, int32_t* destLength) override {
    *destLength = 2 * srcLength;
    return STATUS_OK;
  }
  Result Reset() override { return STATUS_OK; }
};

// ASCII only; anything else ends the call with STATUS_ENC_NO_MAPPING, the
// character counted as consumed, whatever the error behaviour says.
class ToySignalEncoder final : public Counted<UnicodeEncoder> {
 public:
  Result Convert(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength) override {
    int32_t in = 0, out = 0;
    const int32_t n = *srcLength, room = *destLength;
    Result r = STATUS_OK;
    for (; in < n; ++in) {
      if (src[in] >= 0x80) {
        ++in;
        r = STATUS_ENC_NO_MAPPING;
        break;
      }
      if (out == room) {
        r = STATUS_ENC_MORE_OUTPUT;
        break;
      }
      dest[out++] = static_cast<char>(src[in]);
    }
    *srcLength = in;
    *destLength = out;
    return r;
  }
  Result Finish(char*, int32_t* destLength) override {
    *destLength = 0;
    return STATUS_OK;
  }
  Result GetMaxLength(const Unichar*, int32_t srcLength, int32_t* destLength) override {
    *destLength = srcLength;
    return STATUS_OK;
  }
  Result Reset() override { return STATUS_OK; }
  Result SetErrorBehavior(int32_t, FallbackEncoder*, Unichar) override { return STATUS_OK; }
};

template <class T, class Face>
class ToyFactory final : public qvIFactory {
 public:
  Result QueryInterface(const QvID& iid, void** result) override {
    if (!result) return STATUS_NULL_POINTER;
    if (iid == QV_IFACTORY_IID || iid == QV_ISUPPORTS_IID) {
      *result = static_cast<qvIFactory*>(this);
      return STATUS_OK;
    }
    *result = nullptr;
    return STATUS_NO_INTERFACE;
  }
  uint32_t AddRef() override { return 2; }
  uint32_t Release() override { return 1; }
  Result CreateInstance(qvISupports* outer, const QvID& iid, void** result) override {
    if (result) *result = nullptr;
    if (outer) return STATUS_NO_AGGREGATION;
    auto* object = new T;
    object->AddRef();
    Result r = object->QueryInterface(iid, result);
    object->Release();
    return r;
  }
};

// Both toys are registered under their charset names while an object of
// this class lives.
class ScopedToyConverters {
 public:
  ScopedToyConverters() {
    QvPtr<qvIComponentManager> cm;
    EXPECT_EQ(QV_GetComponentManager(cm.StartAssignment()), STATUS_OK);
    EXPECT_EQ(cm->RegisterFactory(kToyDecoderCid, "toy decoder",
                                  UNICODE_DECODER_CONTRACTID_BASE "x-kelvo-toy-wide", &decoders),
              STATUS_OK);
    EXPECT_EQ(cm->RegisterFactory(kToyEncoderCid, "toy encoder",
                                  UNICODE_ENCODER_CONTRACTID_BASE "x-kelvo-toy-signal", &encoders),
              STATUS_OK);
  }
  ~ScopedToyConverters() {
    QvPtr<qvIComponentManager> cm;
    if (QV_FAILED(QV_GetComponentManager(cm.StartAssignment()))) return;
    cm->UnregisterFactory(kToyDecoderCid);
    cm->UnregisterFactory(kToyEncoderCid);
  }
  ScopedToyConverters(const ScopedToyConverters&) = delete;
  ScopedToyConverters& operator=(const ScopedToyConverters&) = delete;

 private:
  ToyFactory<ToyWideDecoder, UnicodeDecoder> decoders;
  ToyFactory<ToySignalEncoder, UnicodeEncoder> encoders;
};

// A small charset for exercising the encoder bases without tables.
//
//   ASCII letters, digits, space and "?"  one byte, themselves
//   U+0100-U+01FF                         two bytes: 0x81, low byte
//   U+2000-U+20FF                         four bytes: 0xF4, 0x20, low byte, 0xFF
//   U+E001                                40 bytes: 0xE1 repeated (needs a grown buffer)
//   U+E000                                never fits, whatever the room (a code the
//                                         charset's writer cannot place)
//   everything else                       unrepresentable
//
// The step records the largest room it was ever offered. Writing a two-byte
// character "shifts" the toy, and FinishNoBuffer then writes an optional
// closing sequence once, as a stateful charset returns to its initial state.
inline constexpr Unichar kUnmappable = 0x0393;   // GREEK CAPITAL LETTER GAMMA
inline constexpr Unichar kTwoByte = 0x0141;      // -> 81 41
inline constexpr Unichar kFourByte = 0x2022;     // -> F4 20 22 FF
inline constexpr Unichar kLong = 0xE001;         // -> 40 x E1
inline constexpr Unichar kNeverFits = 0xE000;
inline constexpr int32_t kLongLength = 40;

// The bytes the toy charset writes for c; false when it cannot represent c
// (kNeverFits included).
inline bool ToyBytes(Unichar c, std::string* out) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '?') {
    *out = std::string(1, static_cast<char>(c));
  } else if (c >= 0x0100 && c <= 0x01FF) {
    *out = std::string{'\x81', static_cast<char>(c & 0xFF)};
  } else if (c >= 0x2000 && c <= 0x20FF) {
    *out = std::string{'\xF4', '\x20', static_cast<char>(c & 0xFF), '\xFF'};
  } else if (c == kLong) {
    *out = std::string(kLongLength, '\xE1');
  } else {
    return false;
  }
  return true;
}

class BufferedToyEncoder : public BufferedEncoder {
 public:
  explicit BufferedToyEncoder(int* destroyed = nullptr, int32_t maxBytes = 4)
      : BufferedEncoder(maxBytes), destroyed(destroyed) {}
  ~BufferedToyEncoder() override {
    if (destroyed) ++*destroyed;
  }

  Result ConvertNoBufferNoError(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength) override {
    if (*destLength > largestRoom) largestRoom = *destLength;
    int32_t i = 0, o = 0;
    Result r = STATUS_OK;
    for (; i < *srcLength; ++i) {
      std::string bytes;
      if (src[i] == kNeverFits) {
        r = STATUS_ENC_MORE_OUTPUT;
        break;
      }
      if (!ToyBytes(src[i], &bytes)) {
        ++i;
        r = STATUS_ENC_NO_MAPPING;
        break;
      }
      if (static_cast<int32_t>(bytes.size()) > *destLength - o) {
        r = STATUS_ENC_MORE_OUTPUT;
        break;
      }
      for (char b : bytes) dest[o++] = b;
      if (bytes.size() == 2) shifted = true;
    }
    *srcLength = i;
    *destLength = o;
    return r;
  }

  Result FinishNoBuffer(char* dest, int32_t* destLength) override {
    if (closingNeverFits) {
      *destLength = 0;
      return STATUS_ENC_MORE_OUTPUT;
    }
    if (!shifted) {
      *destLength = 0;
      return STATUS_OK;
    }
    if (static_cast<int32_t>(closing.size()) > *destLength) {
      *destLength = 0;
      return STATUS_ENC_MORE_OUTPUT;
    }
    for (size_t k = 0; k < closing.size(); ++k) dest[k] = closing[k];
    *destLength = static_cast<int32_t>(closing.size());
    shifted = false;
    return STATUS_OK;
  }

  Result Reset() override {
    shifted = false;
    return BufferedEncoder::Reset();
  }

  Result FillRepresentable(uint32_t* set) override {
    for (Unichar c = 'A'; c <= 'Z'; ++c) set[c >> 5] |= 1u << (c & 31);
    return STATUS_OK;
  }

  int32_t largestRoom = 0;
  std::string closing;
  bool closingNeverFits = false;
  bool shifted = false;

 private:
  int* destroyed;
};

// A fallback that writes "[XXXX]" (the code in hex), or misbehaves on demand:
// asks for more room whatever it gets, fails, needs 300 bytes, or asks for
// more room below 6 bytes and fails with more.
class ToyFallback : public FallbackEncoder {
 public:
  enum Mode { kBracketHex, kAlwaysMoreOutput, kFail, kHuge, kFailWithRoom };
  explicit ToyFallback(Mode mode = kBracketHex) : mode(mode) {}

  Result QueryInterface(const QvID& iid, void** result) override {
    if (!result) return STATUS_NULL_POINTER;
    if (iid == QV_ISUPPORTS_IID) {
      AddRef();
      *result = static_cast<qvISupports*>(this);
      return STATUS_OK;
    }
    *result = nullptr;
    return STATUS_NO_INTERFACE;
  }
  uint32_t AddRef() override { return static_cast<uint32_t>(++refCount); }
  uint32_t Release() override { return static_cast<uint32_t>(--refCount); }  // owned by the test

  Result Convert(Unichar ch, char* dest, int32_t* destLength) override {
    ++calls;
    std::string bytes;
    switch (mode) {
      case kAlwaysMoreOutput:
        *destLength = 0;
        return STATUS_ENC_MORE_OUTPUT;
      case kFail:
        *destLength = 0;
        return STATUS_FAILURE;
      case kFailWithRoom:
        if (*destLength < 6) {
          *destLength = 0;
          return STATUS_ENC_MORE_OUTPUT;
        }
        *destLength = 0;
        return STATUS_FAILURE;
      case kHuge:
        bytes = std::string(300, '#');
        break;
      case kBracketHex: {
        static const char kHex[] = "0123456789ABCDEF";
        bytes = "[";
        for (int shift = 12; shift >= 0; shift -= 4) bytes += kHex[(ch >> shift) & 0xF];
        bytes += "]";
        break;
      }
    }
    if (static_cast<int32_t>(bytes.size()) > *destLength) {
      *destLength = 0;
      return STATUS_ENC_MORE_OUTPUT;
    }
    for (size_t k = 0; k < bytes.size(); ++k) dest[k] = bytes[k];
    *destLength = static_cast<int32_t>(bytes.size());
    return STATUS_OK;
  }

  Mode mode;
  int refCount = 0;
  int calls = 0;
};

}  // namespace kelvo::test
