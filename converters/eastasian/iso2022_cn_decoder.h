// Iso2022CnDecoder ("ISO-2022-CN"): 7-bit text that designates GB 2312 or
// CNS 11643 plane 1 to G1 (ESC $ ) A, ESC $ ) G, shifted in with SO and
// out with SI), CNS plane 2 to G2 (ESC $ * H, then ESC N) and CNS planes 3
// to 7 to G3 (ESC $ + I..M, then ESC O). It parses the escapes itself and
// hands every two-byte character to a "GB2312" or "x-euc-tw" decoder it
// obtains from the converter manager on first need. A designation not
// followed at once by its shift, and any other broken escape, is read as
// the text it is; 8-bit bytes read as U+FFFD. ESC N and ESC O lock: the
// plane stays until SI or the next escape.
#pragma once
#include <cstdint>

#include "converters/base/basic_decoder.h"
#include "host/qv_ptr.h"
#include "host/qv_supports.h"

namespace kelvo {

class Iso2022CnDecoder : public BasicDecoder {
 public:
  Result Convert(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) override;
  Result GetMaxLength(const char* src, int32_t srcLength, int32_t* destLength) override;
  // Back to ASCII with nothing designated; the delegates stay.
  Result Reset() override;

 protected:
  // The delegate's Convert of `count` bytes into the room at dest;
  // STATUS_UNEXPECTED when the delegate cannot be obtained (tried again at
  // the next character).
  virtual Result DecodeGb2312(const uint8_t* bytes, int32_t count, Unichar* dest, int32_t* destLength);
  virtual Result DecodeEucTw(const uint8_t* bytes, int32_t count, Unichar* dest, int32_t* destLength);

 private:
  Result Delegate(QvPtr<UnicodeDecoder>& decoder, const char16_t* charset, const uint8_t* bytes, int32_t count,
                  Unichar* dest, int32_t* destLength);

  int32_t state = 0;
  uint8_t leadByte = 0;
  int32_t cnsPlane = 0;
  // The escape being read began while a G1 set was shifted in: a G1
  // designation it completes takes effect at once, shifted in (encoders
  // such as glibc's change sets inside one shifted-out run).
  bool escapeShiftedIn = false;
  QvPtr<UnicodeDecoder> gb2312Decoder;
  QvPtr<UnicodeDecoder> eucTwDecoder;
};

Result CreateIso2022CnDecoder(qvISupports* outer, const QvID& iid, void** result);

}  // namespace kelvo
