// "ISO-2022-KR" decoder: the 7-bit mail form of KS C 5601. Text is ASCII
// until SO shifts in the two-byte set and SI shifts back; the designation
// ESC $ ) C announces the set and has no other effect. A two-byte character
// is the two bytes with bit 7 set, read by the "EUC-KR" decoder, which is
// obtained from the converter manager when the first one arrives.
//
// Every byte sequence decodes: a broken escape sequence is given back as
// the text it was, a bad byte in the two-byte set becomes U+FFFD. A line
// end always returns to ASCII, so a shift that was never closed ends with
// its line. All state lives in the fields, so input may be cut between
// calls anywhere and the output given any room from one unit up.
#pragma once
#include <cstdint>

#include "converters/base/basic_decoder.h"
#include "host/qv_ptr.h"

namespace kelvo {

class Iso2022KrDecoder final : public BasicDecoder {
 public:
  // STATUS_OK with all input consumed; STATUS_MORE_INPUT, also with all
  // input consumed, when an escape sequence or a character is still open;
  // STATUS_MORE_OUTPUT before the first byte whose units do not fit. Never
  // fails.
  Result Convert(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) override;
  // One unit per byte at most.
  Result GetMaxLength(const char* src, int32_t srcLength, int32_t* destLength) override;
  // Back to ASCII; the "EUC-KR" decoder is kept.
  Result Reset() override;

 private:
  enum State : int32_t {
    kAscii = 0,
    kAfterEsc = 1,          // ESC
    kAfterEscDollar = 2,    // ESC $
    kAfterEscDollarParen = 3,  // ESC $ )
    kLead = 4,              // shifted in, a lead byte expected
    kTrail = 5,             // shifted in, the trail of leadByte expected
  };

  // The character leadByte, trail as decoded by the "EUC-KR" decoder.
  Unichar DecodePair(uint8_t trail);

  int32_t state = kAscii;
  uint8_t leadByte = 0;
  // Units of a broken escape sequence already given back (states 1-3): a
  // call short of room writes what fits and the next call goes on from
  // there, so no replay ever needs more room than one unit.
  int32_t replayed = 0;
  QvPtr<UnicodeDecoder> eucKrDecoder;
};

Result CreateIso2022KrDecoder(qvISupports* outer, const QvID& iid, void** result);

}  // namespace kelvo
