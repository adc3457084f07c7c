// "ISO-2022-JP" encoder: ASCII, JIS X 0201 Roman and JIS X 0208 (with the
// NEC and IBM rows of code page 932) switched by escape sequences.
//
// Each character goes into the set in use if that has it, else into the
// first of the four sets, in a fixed order, that has it: the encoder changes
// set only at a character the current one lacks, also across calls, and
// writes an escape sequence
// only when the designation changes (JIS X 0208 and its extension rows
// share ESC $ B). An escape sequence and the character after it are written
// together or not at all. Finish returns to ASCII, so the text always ends
// there; Reset forgets the designation without writing anything.
#pragma once
#include <cstdint>

#include "converters/base/buffered_encoder.h"
#include "host/encode_helper.h"
#include "host/qv_ptr.h"

namespace kelvo {

class Iso2022JpEncoder final : public BufferedEncoder {
 public:
  Iso2022JpEncoder();

  Result ConvertNoBufferNoError(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength) override;
  // The same step as runs of the encode helper over each set's tables: the
  // plain form the fast step above is held to by the tests.
  Result ConvertPlain(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength);
  Result FinishNoBuffer(char* dest, int32_t* destLength) override;
  Result Reset() override;
  Result FillRepresentable(uint32_t* set) override;

  // The candidate sets, in the order they are tried.
  enum Set : int32_t { kAscii = 0, kRoman = 1, kJis0208 = 2, kJis0208Extension = 3 };

 private:
  bool SetHas(int32_t set, Unichar c);
  // The bytes of `c` in `set` (1 or 2), 0 when the set lacks it.
  static int32_t BytesIn(int32_t set, Unichar c, char* bytes);
  // The set `c` is written in: the current one if it has it, else the first
  // that has it; -1 for none.
  int32_t ChooseSet(Unichar c);
  // Encodes from `src` in `set` until a character it lacks, the end of the
  // input or of the room; the helper's result for the table sets.
  Result EncodeRun(int32_t set, const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength);

  int32_t designation = kAscii;
  QvPtr<EncodeHelper> encodeHelper;
};

Result CreateIso2022JpEncoder(qvISupports* outer, const QvID& iid, void** result);

}  // namespace kelvo
