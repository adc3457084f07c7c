// GbkDecoder: GBK two-byte codes read from GbkTable; 0x80 is U+20AC. The
// GB18030 decoder (gb18030_decoder.h) derives from it and adds the codes
// GbkTable leaves out, the four-byte codes of the BMP and the computed
// supplementary characters, each through an operation this class answers
// with U+FFFD.
#pragma once
#include <cstdint>

#include "converters/base/buffered_decoder.h"
#include "host/qv_ptr.h"
#include "host/qv_supports.h"

namespace kelvo {

class GbkDecoder : public BufferedDecoder {
 public:
  GbkDecoder() : BufferedDecoder(1) {}

  Result ConvertNoBuffer(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) override;

 protected:
  // The decoders of the two-byte extension and of the four-byte BMP area,
  // made on first need; null when there are none (or making one failed,
  // which is tried again at the next need).
  virtual UnicodeDecoder* CreateExtensionDecoder() { return nullptr; }
  virtual UnicodeDecoder* CreateFourByteDecoder() { return nullptr; }
  // The two units of a four-byte code with b0 of 0x90 or more; false when it
  // is not one.
  virtual bool DecodeSupplementary(const uint8_t* bytes, Unichar* pair) {
    (void)bytes;
    (void)pair;
    return false;
  }

  QvPtr<UnicodeDecoder> extensionDecoder;
  QvPtr<UnicodeDecoder> fourByteDecoder;

 private:
  // The one unit `decoder` (made by `create` if still empty) reads from the
  // `n` bytes, U+FFFD when it reads none.
  Unichar DecodeBySub(QvPtr<UnicodeDecoder>& decoder, UnicodeDecoder* (GbkDecoder::*create)(),
                      const uint8_t* bytes, int32_t n);
};

Result CreateGbkDecoder(qvISupports* outer, const QvID& iid, void** result);

}  // namespace kelvo
