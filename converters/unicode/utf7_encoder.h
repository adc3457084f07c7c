// UTF-7 encoder, in the "UTF-7" and "x-imap4-modified-utf7" configurations.
//
// Units of the direct set are written as bytes; stretches of other units go
// into a base64 run opened by the escape character and always closed by "-",
// so the next byte can never be mistaken for base64. Finish closes an open
// run. Every unit has an encoding.
#pragma once
#include <cstdint>

#include "converters/base/buffered_encoder.h"
#include "converters/base/dest_writer.h"
#include "converters/unicode/utf7_alphabet.h"

namespace kelvo {

class Utf7Encoder final : public BufferedEncoder {
 public:
  explicit Utf7Encoder(const Utf7Variant& variant);

  Result Reset() override;
  Result ConvertNoBufferNoError(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength) override;
  Result FinishNoBuffer(char* dest, int32_t* destLength) override;
  // Every BMP code point.
  Result FillRepresentable(uint32_t* set) override;

  // Nonzero when the unit is written as a byte rather than in base64.
  virtual int32_t IsDirect(Unichar unit);

  // The same step one unit at a time, without the direct runs copied whole
  // and the base64 blocks of 3 units. ConvertNoBufferNoError must give
  // exactly what this gives (statuses, counts, bytes, state); tests hold
  // them together.
  Result ConvertNoBufferPlain(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength);

 private:
  template <bool kBlocks>
  Result ConvertImpl(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength);

  // IsDirect from the table made of it.
  bool IsDirectUnit(Unichar u) const { return (u < 0x80) & direct[u & 0x7F]; }
  // Direct and not the escape character (which is written with a "-").
  bool IsPlainDirect(Unichar u) const { return IsDirectUnit(u) && u != static_cast<Unichar>(escapeChar); }

  // Ends an open base64 run: its leftover bits, then "-". Returns false when
  // the room runs out first; a leftover already written is not repeated.
  bool LeaveBase64(ByteWriter& out);
  // Writes the base64 characters of `count` (1-3) units, the first at bit
  // 32 of w, the others below it (zero where absent): the 2, 5 or 8 of a
  // group from its start. Stores 8 places (little-endian only), those past
  // the characters with what they held; room for 8 given.
  void PutGroup(ByteWriter& out, uint64_t w, int count) const;

  // Which kind of run the text written so far ends in.
  enum class Run : uint8_t { kDirect, kBase64 };
  Run run = Run::kDirect;
  // Leftover bits of the last unit, already at the top of a 6-bit value.
  int32_t bits = 0;
  // Units encoded so far in the current group of 3.
  int32_t phase = 0;
  const char lastChar;
  const char escapeChar;
  const bool allPrintableDirect;
  // The base64 character of each value, and IsDirect of each unit below 0x80
  // (none above is direct).
  char alphabet[64];
  bool direct[0x80];
  // The same as bit sets for classifying 16 units at once: bit h of entry l
  // is set when the byte 16 h + l is direct (directRows) or direct and not
  // the escape character (plainRows).
  alignas(16) uint8_t directRows[16];
  alignas(16) uint8_t plainRows[16];
};

Result CreateUtf7Encoder(qvISupports* outer, const QvID& iid, void** result);
Result CreateImapUtf7Encoder(qvISupports* outer, const QvID& iid, void** result);

}  // namespace kelvo
