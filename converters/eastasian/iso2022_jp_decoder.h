// "ISO-2022-JP" decoder: 7-bit text that switches with escape sequences
// between ASCII, JIS X 0201 Roman and katakana, JIS X 0208 (1978 and 1983,
// read alike), JIS X 0212, GB 2312 and KS C 5601, and reaches the upper
// halves of ISO-8859-1 and ISO-8859-7 through single shifts (ESC . A or
// ESC . F, then ESC N x).
//
// A cut escape sequence or two-byte character stays in the decoder's state.
// An escape sequence it does not know is written out as the characters of
// its bytes and the set before it goes on. The decoder is strict: a byte of
// 0x80 or above, a control or space inside a two-byte character, a byte a
// set does not have fail with STATUS_UNEXPECTED at that byte, which is not
// consumed; the decoder stays where the byte found it, so a caller that
// skips it goes on in the same set. An 8-bit byte in a two-byte lead
// position is taken and the failure reported at the next byte.
//
// GB 2312, KS C 5601 and ISO-8859-7 are decoded by the "GB2312", "EUC-KR"
// and "ISO-8859-7" decoders, obtained from the converter manager the first
// time a character of theirs comes; until one exists, its characters fail.
#pragma once
#include <cstdint>

#include "converters/base/basic_decoder.h"
#include "host/qv_ptr.h"

namespace kelvo {

struct JisTableSet;

class Iso2022JpDecoder final : public BasicDecoder {
 public:
  Iso2022JpDecoder();

  Result Convert(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) override;
  Result GetMaxLength(const char* src, int32_t srcLength, int32_t* destLength) override;
  // Back to ASCII, the JIS X 0208 reading chosen again; the G2 designation
  // and the delegates stay.
  Result Reset() override;

  enum State : int32_t {
    kAscii = 0,
    kRoman,
    kKatakana,
    // Lead positions of the two-byte sets; each set's trail state follows
    // at kTrailOffset.
    kLead0208Of1978,
    kLead0208Of1983,
    kLeadGb2312,
    kLeadKsc5601,
    kLead0212,
    kTrail0208Of1978,
    kTrail0208Of1983,
    kTrailGb2312,
    kTrailKsc5601,
    kTrail0212,
    kEsc,
    kEscParen,        // ESC (
    kEscDollar,       // ESC $
    kEscDollarParen,  // ESC $ (
    kEscDot,          // ESC .
    kEscN,            // ESC N
    // After an 8-bit byte in a lead position: the next byte fails.
    kDeferred,
  };
  static constexpr int32_t kTrailOffset = kTrail0208Of1978 - kLead0208Of1978;

  // The one unit `delegate` makes of `bytes` given room for one. A delegate
  // that makes none (it failed, or keeps the bytes as a character begun)
  // gives U+FFFD and is reset, so that it carries nothing into the next
  // character.
  static Unichar DecodeThrough(UnicodeDecoder* delegate, const char* bytes, int32_t length);

 private:
  enum G2 : int32_t { kNoG2 = 0, kLatin1Upper = 1, kGreekUpper = 2 };

  // The delegate for `name`, obtained on first need; null while the
  // manager cannot give one (a later character asks again).
  UnicodeDecoder* Delegate(QvPtr<UnicodeDecoder>& slot, const char16_t* name);

  // Text and JIS X 0208 in blocks, from s and d on, in the states ASCII,
  // Roman and the JIS X 0208 leads; moves s and d past what it decoded.
  // kVector: the SSE2 blocks, else the scalar ones.
  template <bool kVector>
  void DecodeRegion(const uint8_t*& s, const uint8_t* end, Unichar*& d, Unichar* dend);

  const JisTableSet* tableSet;
  // Whether tableSet's JIS X 0208 leads allow the blocks of DecodeRegion.
  bool graphicLeadsAreRows;
  int32_t state = kAscii;
  int32_t savedState = kAscii;
  int32_t rowBase = 0;
  int32_t g2Set = kNoG2;
  QvPtr<UnicodeDecoder> gb2312Decoder;
  QvPtr<UnicodeDecoder> eucKrDecoder;
  QvPtr<UnicodeDecoder> greekDecoder;
};

Result CreateIso2022JpDecoder(qvISupports* outer, const QvID& iid, void** result);

}  // namespace kelvo
