// UTF-7 decoder, in the "UTF-7" and "x-imap4-modified-utf7" configurations.
//
// Text alternates between direct runs (one byte, one unit) and base64 runs
// opened by the escape character; "+-" ("&-") stands for the escape
// character itself. Every byte sequence decodes: a byte that is not base64
// ends a run and is read as direct text. All state lives in the fields, so a
// run may be cut between calls anywhere.
#pragma once
#include <cstdint>

#include "converters/base/buffered_decoder.h"
#include "converters/unicode/utf7_alphabet.h"

namespace kelvo {

class Utf7Decoder final : public BufferedDecoder {
 public:
  explicit Utf7Decoder(const Utf7Variant& variant);

  Result Reset() override;
  Result ConvertNoBuffer(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) override;

  // The same step one byte at a time, without the direct runs taken whole
  // and the base64 blocks of 8 characters. ConvertNoBuffer must give
  // exactly what this gives (statuses, counts, units, state); tests hold
  // them together.
  Result ConvertNoBufferPlain(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength);

 private:
  template <bool kBlocks>
  Result ConvertImpl(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength);

  int32_t inBase64 = 0;
  // Bits of the unit being assembled.
  uint32_t bits = 0;
  // Position 0-7 in the 8-character cycle that carries 3 units.
  int32_t step = 0;
  const char lastChar;
  const char escapeChar;
  // The escape character was the last byte taken.
  int32_t justShifted = 0;
  // Bit h of entry l is set when the byte 16 h + l is base64, for
  // classifying 16 bytes at once.
  alignas(16) uint8_t base64Rows[16];
};

Result CreateUtf7Decoder(qvISupports* outer, const QvID& iid, void** result);
Result CreateImapUtf7Decoder(qvISupports* outer, const QvID& iid, void** result);

}  // namespace kelvo
