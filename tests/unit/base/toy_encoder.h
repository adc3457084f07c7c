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
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "converters/base/buffered_encoder.h"

namespace kelvo::basetest {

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

class ToyEncoder : public BufferedEncoder {
 public:
  explicit ToyEncoder(int* destroyed = nullptr, int32_t maxBytes = 4)
      : BufferedEncoder(maxBytes), destroyed(destroyed) {}
  ~ToyEncoder() override {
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

}  // namespace kelvo::basetest
