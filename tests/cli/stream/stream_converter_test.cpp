// kelvo-conv's streaming core over scripted converters: recovery after
// malformed input always moves on, tiny output blocks grow for characters
// that need more room, encoders that ignore the error behaviour still get
// the replacement, and a decoder or encoder that never makes progress ends
// the conversion instead of hanging it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "api/adopt.h"
#include "cli/stream_converter.h"

namespace kelvo::cli {
namespace {

template <class Interface>
class Counted : public Interface {
 public:
  Result QueryInterface(const QvID& iid, void** result) override {
    if (!result) return STATUS_NULL_POINTER;
    if (iid == Interface::IID || iid == QV_ISUPPORTS_IID) {
      *result = this;
      ++count_;
      return STATUS_OK;
    }
    *result = nullptr;
    return STATUS_NO_INTERFACE;
  }
  uint32_t AddRef() override { return ++count_; }
  uint32_t Release() override {
    if (--count_ == 0) {
      delete this;
      return 0;
    }
    return count_;
  }
  virtual ~Counted() = default;

 private:
  uint32_t count_ = 0;
};

template <class T>
QvPtr<T> Make(T* object) {
  return QvPtr<T>(object);
}

// Latin-1 bytes to units, with scripted faults:
//   0xFF  malformed, reported at its own offset;
//   0xFE  malformed, reported one byte early (as a decoder does for a byte
//         that ends a character it had started), even at a call's start;
//   0xFD  decodes to a surrogate pair, so it needs two units of room.
class ScriptedDecoder final : public Counted<UnicodeDecoder> {
 public:
  Result Convert(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) override {
    int32_t in = 0, out = 0;
    for (; in < *srcLength; ++in) {
      uint8_t b = static_cast<uint8_t>(src[in]);
      if (b == 0xFF || b == 0xFE) {
        *srcLength = b == 0xFF ? in : in - 1;
        *destLength = out;
        return STATUS_UNEXPECTED;
      }
      int need = b == 0xFD ? 2 : 1;
      if (out + need > *destLength) break;
      if (b == 0xFD) {
        dest[out++] = 0xD83D;
        dest[out++] = 0xDE00;
      } else {
        dest[out++] = b;
      }
    }
    Result r = in < *srcLength ? STATUS_MORE_OUTPUT : STATUS_OK;
    *srcLength = in;
    *destLength = out;
    return r;
  }
  Result GetMaxLength(const char*, int32_t srcLength, int32_t* destLength) override {
    *destLength = 2 * srcLength;
    return STATUS_OK;
  }
  Result Reset() override { return STATUS_OK; }
};

// Never consumes anything and never writes anything.
class StuckDecoder final : public Counted<UnicodeDecoder> {
 public:
  Result Convert(const char*, int32_t* srcLength, Unichar*, int32_t* destLength) override {
    *srcLength = 0;
    *destLength = 0;
    return STATUS_MORE_OUTPUT;
  }
  Result GetMaxLength(const char*, int32_t, int32_t* destLength) override {
    *destLength = 0;
    return STATUS_OK;
  }
  Result Reset() override { return STATUS_OK; }
};

// Writes each unit as "<hhhh>" (six bytes, all or nothing), except that
// units above U+007E are unmappable whatever the error behaviour, as some
// encoders do (surrogates too, unless it is made to write them); Finish
// writes "|end" (all or nothing).
class ScriptedEncoder final : public Counted<UnicodeEncoder> {
 public:
  explicit ScriptedEncoder(bool writesSurrogates = false) : writesSurrogates_(writesSurrogates) {}
  Result Convert(const Unichar* src, int32_t* srcLength, char* dest, int32_t* destLength) override {
    int32_t in = 0, out = 0;
    for (; in < *srcLength; ++in) {
      if (src[in] > 0x7E && !(writesSurrogates_ && src[in] >= 0xD800 && src[in] <= 0xDFFF)) {
        *srcLength = in + 1;
        *destLength = out;
        return STATUS_ENC_NO_MAPPING;
      }
      if (out + 6 > *destLength) {
        *srcLength = in;
        *destLength = out;
        return STATUS_ENC_MORE_OUTPUT;
      }
      char text[8];
      std::snprintf(text, sizeof text, "<%04x>", src[in]);
      std::copy(text, text + 6, dest + out);
      out += 6;
    }
    *destLength = out;
    return STATUS_OK;
  }
  Result Finish(char* dest, int32_t* destLength) override {
    if (*destLength < 4) {
      *destLength = 0;
      return STATUS_ENC_MORE_OUTPUT;
    }
    std::copy_n("|end", 4, dest);
    *destLength = 4;
    ++finishes;
    return STATUS_OK;
  }
  Result GetMaxLength(const Unichar*, int32_t srcLength, int32_t* destLength) override {
    *destLength = 6 * srcLength + 4;
    return STATUS_OK;
  }
  Result Reset() override { return STATUS_OK; }
  Result SetErrorBehavior(int32_t, FallbackEncoder*, Unichar) override { return STATUS_OK; }
  int finishes = 0;

 private:
  bool writesSurrogates_;
};

Encoder Scripted(EncodeErrors errors, bool writesSurrogates = false) {
  return api::AdoptEncoder(Make<UnicodeEncoder>(new ScriptedEncoder(writesSurrogates)),
                           Make<UnicodeEncoder>(new ScriptedEncoder(writesSurrogates)), "scripted", errors);
}

struct Outcome {
  bool ok;
  std::string out, error;
};

Outcome Convert(QvPtr<UnicodeDecoder> decoder, const std::string& input, bool replace, int32_t inBlock,
            int32_t outBlock, bool writesSurrogates = false) {
  StreamOptions options;
  options.outBlock = outBlock;
  Outcome o;
  StreamConverter converter(api::AdoptDecoder(std::move(decoder), "scripted",
                                             replace ? DecodeErrors::kReplace : DecodeErrors::kStop),
                            Scripted(replace ? EncodeErrors::kReplace : EncodeErrors::kStop, writesSurrogates), options,
                            [&](const char* bytes, size_t n) {
                              o.out.append(bytes, n);
                              return true;
                            });
  o.ok = true;
  for (size_t pos = 0; o.ok && pos < input.size(); pos += static_cast<size_t>(inBlock))
    o.ok = converter.Feed(input.data() + pos, std::min(input.size() - pos, static_cast<size_t>(inBlock)));
  if (o.ok) o.ok = converter.Finish();
  o.error = converter.error();
  return o;
}

std::string Units(std::u16string_view units) {
  std::string s;
  char text[8];
  for (Unichar u : units) {
    std::snprintf(text, sizeof text, "<%04x>", u);
    s += text;
  }
  return s;
}

// U+FFFD is unmappable in the scripted encoder, so with -c it comes out as
// the replacement "?" encoded like any other character.
const std::string kReplaced = Units(u"?");

TEST(StreamConverter, RecoveryAlwaysMovesOn) {
  struct Case {
    std::string in, out;
    std::string outInOneBytePieces;  // when it differs
  } cases[] = {
      {"a\xFF" "b", Units(u"a") + kReplaced + Units(u"b"), ""},
      // Reported one byte early: the byte before is skipped (already
      // written here), then the fault is read again and reported at a
      // call's start; the skip never repeats a byte, so it moves on. In
      // pieces of one byte the byte before came in an earlier piece, and
      // the decoder held nothing of it: only the fault itself is skipped.
      {"a\xFE" "b", Units(u"a") + kReplaced + kReplaced + Units(u"b"), Units(u"a") + kReplaced + Units(u"b")},
      {"\xFE\xFE\xFE", kReplaced + kReplaced + kReplaced, ""},
  };
  for (const Case& c : cases) {
    for (int32_t inBlock : {1, 2, 64}) {
      SCOPED_TRACE(testing::Message() << "input block " << inBlock);
      Outcome o = Convert(Make<UnicodeDecoder>(new ScriptedDecoder), c.in, true, inBlock, 64);
      EXPECT_TRUE(o.ok) << o.error;
      EXPECT_EQ(o.out, (inBlock == 1 && !c.outInOneBytePieces.empty() ? c.outInOneBytePieces : c.out) + "|end");
    }
  }
}

TEST(StreamConverter, StopsAtTheFirstFaultWithoutReplacement) {
  Outcome o = Convert(Make<UnicodeDecoder>(new ScriptedDecoder), "ab\xFF" "cd", false, 64, 64);
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.error, "malformed input at byte offset 2");
  EXPECT_EQ(o.out, Units(u"ab") + "|end");  // closed even when stopping

  o = Convert(Make<UnicodeDecoder>(new ScriptedDecoder), "ab\x80" "cd", false, 64, 64);
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.error, "cannot convert U+0080 at character offset 2 to scripted");
  EXPECT_EQ(o.out, Units(u"ab") + "|end");

  o = Convert(Make<UnicodeDecoder>(new ScriptedDecoder), "a\xFD", false, 64, 64);
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.error, "cannot convert U+1F600 at character offset 1 to scripted");
}

// The position a message names counts characters, a pair once, however the
// text is cut into pieces and blocks: the unmappable character is put at
// every offset of a text of pairs and plain units, across the boundaries of
// small and large blocks. A lone surrogate is a character no charset has
// (the encoder never gets it): it is named where it stands, a high half
// that ends a piece too.
TEST(StreamConverter, TheOffsetNamedCountsCharactersInEveryBlockSize) {
  struct Case {
    const char* name;
    std::u16string prefix;  // repeated in front of the unmappable character
    uint64_t charactersPerPrefix;
    char16_t unmappable = 0xE9;
  } cases[] = {
      {"plain units", u"abcdefg", 7},
      {"pairs", u"\xD83D\xDE00", 1},
      {"pairs and plain units", u"x\xD83D\xDE00yz\xD83D\xDE01", 5},
      {"a lone high half after pairs", u"x\xD83D\xDE00", 2, 0xD800},
      {"a lone low half after pairs", u"\xD83D\xDE00q", 2, 0xDC00},
      // Pairs far apart, at every place in a run of plain units.
      {"sparse pairs", std::u16string(50, u'a') + u"\xD83D\xDE00", 51},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char name[8];
    std::snprintf(name, sizeof name, "%04X", static_cast<unsigned>(c.unmappable));
    for (int repeats : {0, 1, 2, 9, 40, 41, 100}) {
      std::u16string text;
      for (int i = 0; i < repeats; ++i) text += c.prefix;
      const uint64_t expected = c.charactersPerPrefix * static_cast<uint64_t>(repeats);
      text += c.unmappable;
      text += u"tail";
      for (int32_t piece : {1, 2, 3, 7, 64, 4096}) {
        for (int32_t outBlock : {1, 5, 64, 65536}) {
          StreamOptions options;
          options.outBlock = outBlock;
          std::string out;
          StreamConverter converter(std::nullopt, Scripted(EncodeErrors::kStop, true), options,
                                    [&](const char* bytes, size_t n) {
                                      out.append(bytes, n);
                                      return true;
                                    });
          bool ok = true;
          for (size_t pos = 0; ok && pos < text.size(); pos += static_cast<size_t>(piece))
            ok = converter.FeedText(text.data() + pos, std::min(text.size() - pos, static_cast<size_t>(piece)));
          if (ok) ok = converter.Finish();
          ASSERT_FALSE(ok);
          EXPECT_EQ(converter.error(),
                    "cannot convert U+" + std::string(name) + " at character offset " + std::to_string(expected) +
                        " to scripted")
              << repeats << " prefixes, pieces of " << piece << ", output block " << outBlock;
          EXPECT_EQ(out, Units(std::u16string_view(text).substr(0, text.size() - 5)) + "|end");
        }
      }
    }
  }
}

// A one-unit or one-byte block is too small for a surrogate pair, a
// six-byte character or the four-byte close; those calls get more room and
// the output does not change.
TEST(StreamConverter, TinyBlocksGrowForCharactersThatNeedMore) {
  const std::string input = "x\xFDy";
  Outcome reference = Convert(Make<UnicodeDecoder>(new ScriptedDecoder), input, true, 64, 64);
  ASSERT_TRUE(reference.ok) << reference.error;
  for (int32_t outBlock = 1; outBlock <= 7; ++outBlock) {
    Outcome o = Convert(Make<UnicodeDecoder>(new ScriptedDecoder), input, true, 1, outBlock);
    EXPECT_TRUE(o.ok) << o.error;
    EXPECT_EQ(o.out, reference.out) << "output block " << outBlock;
  }
}

TEST(StreamConverter, ADecoderThatNeverProgressesEndsTheConversion) {
  Outcome o = Convert(Make<UnicodeDecoder>(new StuckDecoder), "abc", true, 64, 1);
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.error, "the decoder makes no progress at byte offset 0");
}

}  // namespace
}  // namespace kelvo::cli
