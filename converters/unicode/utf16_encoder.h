// UTF-16 encoders: "UTF-16BE" and "UTF-16LE" write the units in their byte
// order and nothing else; "UTF-16" writes big-endian units behind a
// byte-order mark, so that a reader can tell the order.
//
// Every unit is representable; a call is one block copy (a byte swap when the
// host's order differs from the encoder's).
#pragma once
#include <cstdint>

#include "converters/base/basic_encoder.h"

namespace kelvo {

class Utf16EncoderBase : public BasicEncoder {
 public:
  Result Convert(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength) override;
  // Writes the byte-order mark when no text has been converted yet.
  Result Finish(char* dest, int32_t* destLength) override;
  // Exact: 2 bytes a unit, plus the mark while it is pending.
  Result GetMaxLength(const Unichar* src, int32_t srcLength, int32_t* destLength) override;
  // Back to the initial state: the "UTF-16" encoder writes its mark again
  // before the next text, which is unrelated to the last one.
  Result Reset() override;
  // Nothing is ever unrepresentable, so the settings have no use.
  Result SetErrorBehavior(int32_t behavior, FallbackEncoder* fallback, Unichar replacement) override;
  // Every BMP code point.
  Result FillRepresentable(uint32_t* set) override;

  // Writes `count` units to `dest` in the encoder's byte order.
  virtual void CopyUnits(char* dest, const Unichar* src, int32_t count);

 protected:
  Utf16EncoderBase(bool bigEndian, Unichar pendingMark);

  // The byte-order mark still to be written; 0 when none is.
  Unichar pendingMark;
  // The mark a new text starts with.
  const Unichar initialMark;

 private:
  const bool swapUnits;
};

class Utf16BeEncoder : public Utf16EncoderBase {
 public:
  Utf16BeEncoder() : Utf16EncoderBase(true, 0) {}

 protected:
  explicit Utf16BeEncoder(Unichar pendingMark) : Utf16EncoderBase(true, pendingMark) {}
};

class Utf16LeEncoder final : public Utf16EncoderBase {
 public:
  Utf16LeEncoder() : Utf16EncoderBase(false, 0) {}
};

// Big-endian units behind the mark 0xFE 0xFF.
class Utf16Encoder final : public Utf16BeEncoder {
 public:
  Utf16Encoder() : Utf16BeEncoder(0xFEFF) {}
};

Result CreateUtf16BeEncoder(qvISupports* outer, const QvID& iid, void** result);
Result CreateUtf16LeEncoder(qvISupports* outer, const QvID& iid, void** result);
Result CreateUtf16Encoder(qvISupports* outer, const QvID& iid, void** result);

}  // namespace kelvo
