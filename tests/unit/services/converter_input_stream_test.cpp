// The converter input stream over byte streams that hand out their bytes in
// reads of every size: the text read never depends on how the source, the
// blocks or the reader cut it, malformed input is replaced or stops the
// text, and nothing is written past the reader's count.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "host/qv_input_stream.h"
#include "host/qv_module.h"
#include "host/qv_ptr.h"
#include "services/converter_input_stream.h"
#include "tests/unit/support/toy_converters.h"

namespace kelvo::test {
namespace {

constexpr Unichar kGuard = 0xBEEF;

QvPtr<qvIInputStream> Source(const std::string& bytes, uint32_t maxRead = 0) {
  QvPtr<qvIInputStream> source;
  EXPECT_EQ(QV_NewByteInputStream(bytes.data(), static_cast<uint32_t>(bytes.size()), source.StartAssignment(), maxRead),
            STATUS_OK);
  return source;
}

QvPtr<ConverterInputStream> NewStream() {
  Result r = STATUS_OK;
  QvPtr<ConverterInputStream> stream = QvCreateInstance<ConverterInputStream>(CONVERTER_INPUT_STREAM_CID, &r);
  EXPECT_EQ(r, STATUS_OK);
  return stream;
}

struct Plan {
  int32_t bufferSize = 0;  // 0: the default block
  uint32_t maxRead = 0;    // bytes per source read; 0: all there is
  uint32_t count = 4096;   // units per Read
};

std::string Describe(const Plan& p) {
  return "buffer " + std::to_string(p.bufferSize) + ", source reads of " + std::to_string(p.maxRead) +
         ", Read count " + std::to_string(p.count);
}

struct StreamRun {
  std::u16string text;
  Result end = STATUS_OK;  // what the Read that gave 0 units returned
  uint64_t failureOffset = 0;
  bool operator==(const StreamRun&) const = default;
};

// Reads until a Read gives 0 units. Each Read writes at an offset of 2
// into a destination with guard units around the count.
StreamRun ReadAll(const std::string& bytes, const char16_t* charset, bool replace, const Plan& plan) {
  StreamRun run;
  QvPtr<ConverterInputStream> stream = NewStream();
  if (!stream) return run;
  EXPECT_EQ(stream->Init(Source(bytes, plan.maxRead).get(), charset, plan.bufferSize, replace), STATUS_OK);
  const uint32_t offset = 2;
  std::vector<Unichar> dest(offset + plan.count + 4, kGuard);
  for (size_t calls = 0; calls < 4 * bytes.size() + 16; ++calls) {
    uint32_t n = 12345;
    Result r = stream->Read(dest.data(), offset, plan.count, &n);
    for (uint32_t i = 0; i < offset; ++i) EXPECT_EQ(dest[i], kGuard) << "written before the offset";
    for (size_t i = offset + plan.count; i < dest.size(); ++i) EXPECT_EQ(dest[i], kGuard) << "written past the count";
    if (n == 0) {
      run.end = r;
      QvPtr<ConverterInputStreamFailure> failure;
      EXPECT_EQ(stream->QueryInterface(ConverterInputStreamFailure::IID, failure.StartAssignmentVoid()), STATUS_OK);
      if (failure) {
        EXPECT_EQ(failure->GetFailureOffset(&run.failureOffset), STATUS_OK);
      }
      return run;
    }
    EXPECT_EQ(r, STATUS_OK);
    EXPECT_LE(n, plan.count);
    run.text.append(dest.data() + offset, dest.data() + offset + n);
  }
  ADD_FAILURE() << "the stream never ended";
  return run;
}

std::vector<Plan> SmallPlans() {
  std::vector<Plan> plans;
  for (int32_t bufferSize : {0, 16, 17})
    for (uint32_t maxRead : {0u, 1u, 2u, 3u, 5u})
      for (uint32_t count : {1u, 3u, 100u}) plans.push_back({bufferSize, maxRead, count});
  return plans;
}

TEST(ConverterInputStream, ReadsTheTextWhateverTheCuts) {
  struct Case {
    const char* name;
    const char16_t* charset;
    std::string in;
    bool replace;
    std::u16string text;
    Result end;
  } cases[] = {
      {"no charset reads ISO-8859-1", nullptr, "caf\xE9 \xFF", false, u"caf\u00E9 \u00FF", STATUS_OK},
      {"UTF-8 characters of every width", u"UTF-8", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", false,
       u"a\u00E9\u20AC\U0001F600", STATUS_OK},
      {"malformed, replaced", u"UTF-8", "A\xC3" "A", true, u"A\uFFFDA", STATUS_OK},
      {"malformed, stopping", u"UTF-8", "A\xC3" "A", false, u"A", STATUS_UNEXPECTED},
      {"every byte of a bad run replaced", u"UTF-8", "\x80\x80z\xFF", true, u"\uFFFD\uFFFDz\uFFFD", STATUS_OK},
      {"overlong form", u"UTF-8", "\xC0\x80z", true, u"\uFFFDz", STATUS_OK},
      {"cut by the end, replaced", u"UTF-8", "ok\xF0\x9F\x98", true, u"ok\uFFFD", STATUS_OK},
      {"cut by the end, told", u"UTF-8", "ok\xF0\x9F\x98", false, u"ok", STATUS_MORE_INPUT},
      // A pass of a byte-order mark alone gives no units; the text goes on.
      {"byte-order mark", u"UTF-16LE", std::string("\xFF\xFE" "A\0B\0", 6), false, u"AB", STATUS_OK},
      // A mark of the other byte order is replaced whole: the text goes on
      // at the unit after it, not a byte into it.
      {"wrong-order mark, replaced", u"UTF-16LE", std::string("\xFE\xFF" "A\0B\0", 6), true, u"\uFFFDAB", STATUS_OK},
      {"wrong-order mark, stopping", u"UTF-16BE", std::string("\xFF\xFE\0A", 4), false, u"", STATUS_ILLEGAL_INPUT},
      {"empty source", u"UTF-8", "", false, u"", STATUS_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Plan& plan : SmallPlans()) {
      SCOPED_TRACE(Describe(plan));
      StreamRun run = ReadAll(c.in, c.charset, c.replace, plan);
      EXPECT_EQ(run.text, c.text);
      EXPECT_EQ(run.end, c.end);
    }
  }
}

// Every width, byte-order marks and malformed bytes at places that blocks
// of 1 to 7 bytes cut differently; held bytes meet bad ones across blocks.
const std::string kMixed =
    "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z\xEF\xBB\xBF\xC3\x41\xE2\x82\x42\x80\xF0\x9F\x98\x80\xF0\x9F"
    "tail \xD0\x96\xD0\xB8\xD0\xB2\xC0\x80\xF4\x90\x80\x80 end \xE2\x82";

TEST(ConverterInputStream, AnySourceReadsAndAnyReadCountGiveTheTextOfOneRead) {
  for (bool replace : {true, false}) {
    SCOPED_TRACE(replace ? "replacing" : "stopping");
    StreamRun reference = ReadAll(kMixed, u"UTF-8", replace, Plan{});
    EXPECT_EQ(reference.end, replace ? STATUS_OK : STATUS_UNEXPECTED);
    for (int32_t bufferSize : {16, 19})
      for (uint32_t maxRead = 1; maxRead <= 7; ++maxRead)
        for (uint32_t count = 1; count <= 5; ++count) {
          Plan plan{bufferSize, maxRead, count};
          SCOPED_TRACE(Describe(plan));
          EXPECT_EQ(ReadAll(kMixed, u"UTF-8", replace, plan), reference);
        }
  }
  // The replacing reading of the text, spelled out.
  StreamRun replaced = ReadAll(kMixed, u"UTF-8", true, Plan{});
  EXPECT_EQ(replaced.text,
            u"A\u00E9\u20AC\U0001F600z\uFFFDA\uFFFDB\uFFFD\U0001F600\uFFFDtail \u0416\u0438\u0432\uFFFD\uFFFD end "
            u"\uFFFD");
}

TEST(ConverterInputStream, NamesTheOffsetOfTheFirstMalformedByte) {
  struct Case {
    std::string in;
    std::u16string before;
    uint64_t offset;
  } cases[] = {
      {"\xC3\x41", u"", 0},               // a lead byte, then no continuation
      {"ab\xC3\x41" "cd", u"ab", 2},
      {"x\x80y", u"x", 1},                // a continuation byte with no lead
      {"a\xE2\x82\x41", u"a", 2},         // the byte before the offending one
      {"ab\xC0\x80", u"ab", 3},           // an overlong form: its last byte
      {"0123456789abcdefgh\xFF", u"0123456789abcdefgh", 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    for (uint32_t maxRead : {0u, 1u, 2u, 3u, 4u}) {
      SCOPED_TRACE(maxRead);
      StreamRun run = ReadAll(c.in, u"UTF-8", false, Plan{16, maxRead, 7});
      EXPECT_EQ(run.text, c.before);
      EXPECT_EQ(run.end, STATUS_UNEXPECTED);
      EXPECT_EQ(run.failureOffset, c.offset);
    }
  }
}

// The U+FFFD of a malformed byte met with unicharBuffer full is written at
// the start of the next pass, never past the buffer.
TEST(ConverterInputStream, ReplacementWithAFullBufferWaitsForTheNextPass) {
  ScopedToyConverters toys;
  const std::string full = std::string(8, '\xFE') + "\xFF" "z";  // 16 units, then the bad byte
  const std::u16string text = u"XYXYXYXYXYXYXYXY\uFFFDz";
  for (uint32_t maxRead : {0u, 9u, 10u, 16u})
    for (uint32_t count : {1u, 16u, 100u}) {
      Plan plan{16, maxRead, count};
      SCOPED_TRACE(Describe(plan));
      StreamRun run = ReadAll(full, u"x-kelvo-toy-wide", true, plan);
      EXPECT_EQ(run.text, text);
      EXPECT_EQ(run.end, STATUS_OK);
      // The bad byte as the last of its block, and two in a row.
      run = ReadAll(std::string(7, '\xFE') + "ab\xFF\xFF", u"x-kelvo-toy-wide", true, plan);
      EXPECT_EQ(run.text, u"XYXYXYXYXYXYXYab\uFFFD\uFFFD");
    }
}

TEST(ConverterInputStream, DefaultBlockIs8192BytesInto8192Units) {
  const std::string ascii(20000, 'q');
  for (auto [bufferSize, first] : {std::pair{0, 8192u}, std::pair{-5, 8192u}, std::pair{100, 100u}}) {
    SCOPED_TRACE(bufferSize);
    QvPtr<ConverterInputStream> stream = NewStream();
    ASSERT_EQ(stream->Init(Source(ascii).get(), u"UTF-8", bufferSize, false), STATUS_OK);
    std::vector<Unichar> dest(ascii.size());
    uint32_t n = 0;
    ASSERT_EQ(stream->Read(dest.data(), 0, static_cast<uint32_t>(dest.size()), &n), STATUS_OK);
    EXPECT_EQ(n, first);
  }
}

TEST(ConverterInputStream, ReadsServeABlockInPiecesBeforeTheNextPass) {
  QvPtr<ConverterInputStream> stream = NewStream();
  ASSERT_EQ(stream->Init(Source("abcdefgh", 5).get(), u"UTF-8", 16, false), STATUS_OK);
  Unichar dest[8] = {};
  struct Step {
    uint32_t n;
    std::u16string text;
  } steps[] = {{3, u"abc"}, {2, u"de"}, {3, u"fgh"}, {0, u""}};
  for (const Step& s : steps) {
    uint32_t n = 99;
    EXPECT_EQ(stream->Read(dest, 0, 3, &n), STATUS_OK);
    ASSERT_EQ(n, s.n);
    EXPECT_EQ(std::u16string(dest, n), s.text);
  }
}

TEST(ConverterInputStream, WithoutASourceEveryReadIsClosed) {
  Unichar dest[4];
  uint32_t n = 99;
  QvPtr<ConverterInputStream> fresh = NewStream();
  EXPECT_EQ(fresh->Read(dest, 0, 4, &n), STATUS_STREAM_CLOSED);
  EXPECT_EQ(n, 0u);

  // Close drops the units not yet read too.
  QvPtr<ConverterInputStream> stream = NewStream();
  ASSERT_EQ(stream->Init(Source("abc").get(), u"UTF-8", 0, false), STATUS_OK);
  ASSERT_EQ(stream->Read(dest, 0, 1, &n), STATUS_OK);
  ASSERT_EQ(n, 1u);
  EXPECT_EQ(stream->Close(), STATUS_OK);
  n = 99;
  EXPECT_EQ(stream->Read(dest, 0, 4, &n), STATUS_STREAM_CLOSED);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(stream->Close(), STATUS_OK);

  // A charset without a decoder: Init fails and no source is kept.
  QvPtr<ConverterInputStream> unknown = NewStream();
  EXPECT_EQ(unknown->Init(Source("abc").get(), u"x-no-such-charset", 0, false), STATUS_NO_CONVERTER);
  EXPECT_EQ(unknown->Read(dest, 0, 4, &n), STATUS_STREAM_CLOSED);

  EXPECT_EQ(stream->Read(dest, 0, 4, nullptr), STATUS_NULL_POINTER);
}

TEST(ConverterInputStream, AFailureStaysForEveryLaterRead) {
  QvPtr<ConverterInputStream> stream = NewStream();
  ASSERT_EQ(stream->Init(Source("ab\x80" "cd").get(), u"UTF-8", 0, false), STATUS_OK);
  Unichar dest[8];
  uint32_t n = 0;
  ASSERT_EQ(stream->Read(dest, 0, 8, &n), STATUS_OK);
  EXPECT_EQ(std::u16string(dest, n), u"ab");
  for (int i = 0; i < 3; ++i) {
    n = 99;
    EXPECT_EQ(stream->Read(dest, 0, 8, &n), STATUS_UNEXPECTED);
    EXPECT_EQ(n, 0u);
  }
}

// A source that hands out its bytes, then fails every read.
class FailingSource final : public qvIInputStream {
 public:
  explicit FailingSource(std::string bytes) : bytes_(std::move(bytes)) {}
  Result QueryInterface(const QvID& iid, void** result) override {
    if (!result) return STATUS_NULL_POINTER;
    if (iid == qvIInputStream::IID || iid == QV_ISUPPORTS_IID) {
      *result = static_cast<qvIInputStream*>(this);
      AddRef();
      return STATUS_OK;
    }
    *result = nullptr;
    return STATUS_NO_INTERFACE;
  }
  uint32_t AddRef() override { return ++refCount_; }
  uint32_t Release() override {
    if (--refCount_ != 0) return refCount_;
    delete this;
    return 0;
  }
  Result Read(char* buffer, uint32_t count, uint32_t* read) override {
    *read = 0;
    if (given_ == bytes_.size()) return STATUS_FAILURE;
    uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(bytes_.size() - given_));
    bytes_.copy(buffer, n, given_);
    given_ += n;
    *read = n;
    return STATUS_OK;
  }
  Result Available(uint64_t* result) override {
    *result = bytes_.size() - given_;
    return STATUS_OK;
  }
  Result Close() override { return STATUS_OK; }

 private:
  ~FailingSource() = default;
  uint32_t refCount_ = 0;
  std::string bytes_;
  size_t given_ = 0;
};

// A read failure of the source ends the text as its end would; a character
// it cuts off is malformed like one the end cuts off.
TEST(ConverterInputStream, ASourceThatFailsEndsTheText) {
  struct Case {
    std::string bytes;
    bool replace;
    std::u16string text;
    Result end;
  } cases[] = {
      {"abc", false, u"abc", STATUS_OK},
      {"ab\xE2\x82", true, u"ab\uFFFD", STATUS_OK},
      {"ab\xE2\x82", false, u"ab", STATUS_MORE_INPUT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    QvPtr<ConverterInputStream> stream = NewStream();
    QvPtr<qvIInputStream> source(new FailingSource(c.bytes));
    ASSERT_EQ(stream->Init(source.get(), u"UTF-8", 16, c.replace), STATUS_OK);
    Unichar dest[32];
    std::u16string text;
    uint32_t n = 0;
    Result r;
    while ((r = stream->Read(dest, 0, 32, &n)) == STATUS_OK && n > 0) text.append(dest, n);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(r, c.end);
    EXPECT_EQ(n, 0u);
  }
}

// The units of a first source lived in the buffers a second Init replaces:
// the second source is read from its start, with nothing of the first.
TEST(ConverterInputStream, ASecondInitReadsOnlyTheNewSource) {
  QvPtr<ConverterInputStream> stream = NewStream();
  ASSERT_EQ(stream->Init(Source(std::string(300, 'a')).get(), u"UTF-8", 200, false), STATUS_OK);
  std::vector<Unichar> dest(400);
  uint32_t n = 0;
  ASSERT_EQ(stream->Read(dest.data(), 0, 10, &n), STATUS_OK);
  ASSERT_EQ(stream->Init(Source("xyz").get(), u"UTF-8", 16, false), STATUS_OK);
  std::u16string text;
  while (stream->Read(dest.data(), 0, 400, &n) == STATUS_OK && n > 0) text.append(dest.data(), n);
  EXPECT_EQ(text, u"xyz");
}

}  // namespace
}  // namespace kelvo::test
