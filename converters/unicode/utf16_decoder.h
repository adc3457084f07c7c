// UTF-16 decoders of a fixed byte order: "UTF-16BE" and "UTF-16LE".
//
// A byte-order mark in the decoder's own order at the very start is skipped;
// one in the other order at the start fails, since the text then is not in
// the charset it was labelled with. Everything else, unpaired surrogates
// included, passes through unit for unit: the bulk of a call is a block copy
// (a byte swap when the host's order differs).
#pragma once
#include <cstdint>

#include "converters/base/basic_decoder.h"

namespace kelvo {

class Utf16DecoderBase : public BasicDecoder {
 public:
  Result Convert(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) override;
  // (srcLength + 1) / 2 while a byte is held, srcLength / 2 otherwise.
  Result GetMaxLength(const char* src, int32_t srcLength, int32_t* destLength) override;
  Result Reset() override;

 protected:
  explicit Utf16DecoderBase(bool bigEndian);

 private:
  enum : uint8_t {
    kNothingHeld = 0,
    kByteHeld = 1,
    // At the start: the mark test waits for the first two bytes.
    kMarkPending = 2,
    // At the start, with the first byte of the text held: a first call that
    // brought one byte keeps the mark test pending until the second arrives.
    kMarkPendingByteHeld = 3,
  };

  const bool bigEndian;
  // Whether the block copy swaps: the charset's order is not the host's.
  const bool swapUnits;
  uint8_t state = kMarkPending;
  uint8_t heldByte = 0;
};

class Utf16BeDecoder final : public Utf16DecoderBase {
 public:
  Utf16BeDecoder() : Utf16DecoderBase(true) {}
};

class Utf16LeDecoder final : public Utf16DecoderBase {
 public:
  Utf16LeDecoder() : Utf16DecoderBase(false) {}
};

}  // namespace kelvo

namespace kelvo {
Result CreateUtf16BeDecoder(qvISupports* outer, const QvID& iid, void** result);
Result CreateUtf16LeDecoder(qvISupports* outer, const QvID& iid, void** result);
}  // namespace kelvo
