// A table encoder under ON_ERROR_FALLBACK gives the same bytes however the
// text is cut and however little room each call has, with fallback bytes
// short and long (longer than the internal buffer starts out), and with a
// fallback that refuses one character (its failure ends the call after the
// bytes before it).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "converters/base/multi_table_encoder.h"
#include "host/qv_ptr.h"
#include "tests/unit/support/chunking_driver.h"
#include "tests/unit/support/tables.h"

namespace kelvo {
namespace {

using test::EncodeInPieces;
using test::EncodeRun;
using test::EncodeWhole;

// "&#N;" for most characters; 24 bytes for U+3000; refuses U+3001.
class EntityFallback final : public FallbackEncoder {
 public:
  Result QueryInterface(const QvID&, void** result) override {
    if (result) *result = nullptr;
    return STATUS_NO_INTERFACE;
  }
  uint32_t AddRef() override { return static_cast<uint32_t>(++refCount); }
  uint32_t Release() override {
    if (--refCount == 0) {
      delete this;
      return 0;
    }
    return static_cast<uint32_t>(refCount);
  }
  Result Convert(Unichar ch, char* dest, int32_t* destLength) override {
    if (ch == 0x3001) return STATUS_FAILURE;
    const std::string bytes = ch == 0x3000 ? std::string("<ideographic-space-here>") : "&#" + std::to_string(ch) + ";";
    if (*destLength < static_cast<int32_t>(bytes.size())) return STATUS_ENC_MORE_OUTPUT;
    bytes.copy(dest, bytes.size());
    *destLength = static_cast<int32_t>(bytes.size());
    return STATUS_OK;
  }

 private:
  int32_t refCount = 0;
};

QvPtr<UnicodeEncoder> NewEncoder(FallbackEncoder* fallback) {
  const test::MultiEncoderTables& t = test::MultiEncoder();
  QvPtr<UnicodeEncoder> enc(new MultiTableEncoder(3, t.shifts, t.maps, 8));
  EXPECT_EQ(enc->SetErrorBehavior(ON_ERROR_FALLBACK, fallback, 0), STATUS_OK);
  return enc;
}

TEST(TableEncoderFallback, AnyPiecesAndAnyRoomGiveTheOneCallBytes) {
  QvPtr<FallbackEncoder> fallback(new EntityFallback);
  {
    // The fallback's bytes stand where the character stood.
    EncodeRun whole = EncodeWhole(*NewEncoder(fallback.get()), u"A\u00E9\u4E00\u3000B");
    EXPECT_EQ(whole.bytes, "A&#233;\x81\x40<ideographic-space-here>B");
    EXPECT_EQ(whole.failure, STATUS_OK);
  }
  const std::vector<Unichar> alphabet = {u'A', u'z', 0x4E00, 0x5000, 0xAC02, 0x00E9, 0x3000, 0x0416};
  std::mt19937 rng(5);
  for (int t = 0; t < 40; ++t) {
    std::u16string text;
    const size_t len = 1 + rng() % 7;
    for (size_t i = 0; i < len; ++i) text += alphabet[rng() % alphabet.size()];
    const EncodeRun whole = EncodeWhole(*NewEncoder(fallback.get()), text);
    ASSERT_EQ(whole.failure, STATUS_OK);
    for (size_t piece : {size_t{1}, size_t{2}, len}) {
      for (int32_t room = 1; room <= 10; ++room) {
        ASSERT_EQ(EncodeInPieces(*NewEncoder(fallback.get()), text, piece, room), whole)
            << "text #" << t << " piece " << piece << " room " << room;
      }
    }
  }
}

TEST(TableEncoderFallback, FallbackFailureEndsTheCallWithTheBytesBeforeIt) {
  QvPtr<FallbackEncoder> fallback(new EntityFallback);
  for (int32_t room : {1, 3, 64}) {
    EncodeRun run = EncodeInPieces(*NewEncoder(fallback.get()), u"Ab\u00E9\u3001C", 1, room);
    EXPECT_EQ(run.failure, STATUS_FAILURE) << room;
    EXPECT_EQ(run.bytes, "Ab&#233;") << room;
  }
}

}  // namespace
}  // namespace kelvo
