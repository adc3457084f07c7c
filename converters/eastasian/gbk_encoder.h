// GbkEncoder: one byte for ASCII, two for every GbkTable character, the
// single byte 0x80 for U+20AC. The GB18030 encoders derive from it and add
// the two-byte extension, the four-byte BMP codes and the computed
// supplementary codes through the operations this class answers with "none".
//
// These encoders report every character they cannot write with
// STATUS_ENC_NO_MAPPING, whatever error behaviour is set: the caller
// replaces it (the scriptable converter, the input stream and kelvo-conv -c
// do).
#pragma once
#include <cstdint>

#include "converters/base/buffered_encoder.h"
#include "host/qv_ptr.h"
#include "host/qv_supports.h"

namespace kelvo {

class GbkEncoder : public BufferedEncoder {
 public:
  explicit GbkEncoder(int32_t maxBytesPerChar = 2);

  // The error behaviour is not applied: the step itself.
  Result ConvertNoBuffer(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength) override;
  Result ConvertNoBufferNoError(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength) override;
  // A high surrogate still held has no low half: the text ends malformed,
  // and Finish says so with STATUS_ILLEGAL_INPUT instead of dropping it.
  Result FinishNoBuffer(char* dest, int32_t* destLength) override;
  Result Reset() override;
  Result FillRepresentable(uint32_t* set) override;

 protected:
  // The encoders of the two-byte extension and of the four-byte BMP area,
  // made on first need; null when there are none (or making one failed,
  // which is tried again at the next need).
  virtual UnicodeEncoder* CreateExtensionEncoder() { return nullptr; }
  virtual UnicodeEncoder* CreateFourByteEncoder() { return nullptr; }
  // The four bytes of a surrogate pair; false when there are none.
  virtual bool EncodeSurrogatePair(Unichar high, Unichar low, uint8_t* bytes) {
    (void)high;
    (void)low;
    (void)bytes;
    return false;
  }
  // The bytes of `c` in the two-byte extension (U+20AC as 0x80 here) and
  // in the four-byte area, into bytes (room for 4); 0 when it has none.
  virtual int32_t EncodeExtension(Unichar c, uint8_t* bytes);
  int32_t EncodeWithExtensionEncoder(Unichar c, uint8_t* bytes) {
    return EncodeBySub(extensionEncoder, &GbkEncoder::CreateExtensionEncoder, c, bytes);
  }
  virtual int32_t EncodeFourByte(Unichar c, uint8_t* bytes) {
    return EncodeBySub(fourByteEncoder, &GbkEncoder::CreateFourByteEncoder, c, bytes);
  }
  // Whether a high surrogate that ends the input is held for the low half
  // of the next call (only when pairs can be written at all).
  virtual bool HoldsHighSurrogate() const { return false; }

  QvPtr<UnicodeEncoder> extensionEncoder;
  QvPtr<UnicodeEncoder> fourByteEncoder;
  Unichar pendingHighSurrogate = 0;

  // The bytes `encoder` (made by `create` if still empty) writes for `c`
  // into out (room for 4); 0 when it writes none.
  int32_t EncodeBySub(QvPtr<UnicodeEncoder>& encoder, UnicodeEncoder* (GbkEncoder::*create)(), Unichar c,
                      uint8_t* out);
  // Sets the characters of `encoder`'s representable set.
  void FillFromSub(QvPtr<UnicodeEncoder>& encoder, UnicodeEncoder* (GbkEncoder::*create)(), uint32_t* set);
};

Result CreateGbkEncoder(qvISupports* outer, const QvID& iid, void** result);

}  // namespace kelvo
