// A decoder for the labels that leave the byte order to the text: "UTF-16"
// and "UTF-32". It reads the byte-order mark (FE FF / FF FE, 00 00 FE FF /
// FF FE 00 00), drops it (the UTF-16 decoders drop a mark of their own
// order themselves), and hands the rest to the big- or little-endian
// decoder; without a mark the text is big-endian (RFC 2781). The first bytes
// may come in any number of pieces: until the mark is judged they are held,
// and then given to the chosen decoder before the new input.
#pragma once
#include <cstdint>
#include <string>

#include "host/qv_ptr.h"
#include "host/unicode_converters.h"
#include "support/ref_counted.h"

namespace kelvo::api {

class ByteOrderMarkDecoder final : public RefCounted<RefCount::kPlain, UnicodeDecoder> {
 public:
  // unitSize 2 (UTF-16) or 4 (UTF-32). The decoders are the big- and
  // little-endian ones; both must be given.
  ByteOrderMarkDecoder(int unitSize, QvPtr<UnicodeDecoder> bigEndian, QvPtr<UnicodeDecoder> littleEndian);

  Result Convert(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) override;
  Result GetMaxLength(const char* src, int32_t srcLength, int32_t* destLength) override;
  Result Reset() override;

  // Null until the mark is judged.
  UnicodeDecoder* Chosen() const { return chosen; }

 private:
  // Judges the mark from `held` once enough bytes are there (or `final`).
  void Judge();

  const int unitSize;
  QvPtr<UnicodeDecoder> bigEndian, littleEndian;
  UnicodeDecoder* chosen = nullptr;
  std::string held;  // bytes read before the mark was judged, mark included
};

// A new ByteOrderMarkDecoder for "UTF-16" (unitSize 2) or "UTF-32" (4), or
// null when its decoders cannot be made.
QvPtr<UnicodeDecoder> NewByteOrderMarkDecoder(int unitSize);

}  // namespace kelvo::api
