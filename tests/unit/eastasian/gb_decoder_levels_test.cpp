// The GBK and GB18030 decoders at every CPU level this machine has, held to
// the same decoders at the scalar level (the byte loop alone): Chinese-like
// text with faults of every class, each fault at every place of a window
// and followed by the end of the input at every place, every two-byte
// sequence set in text; in one call with guards past the room, and in
// pieces down to one byte with rooms down to one unit.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "converters/eastasian/gb18030_decoder.h"
#include "converters/eastasian/gbk_decoder.h"
#include "engine/kernels/cpu_level.h"
#include "tests/unit/support/chunking_driver.h"

namespace kelvo::test {
namespace {

using kernels::CpuLevel;

struct Charset {
  const char* name;
  Constructor create;
};
const Charset kCharsets[] = {{"GBK", CreateGbkDecoder}, {"GB18030", CreateGb18030Decoder}};

// f(level) at every level above scalar, then the level put back.
template <class F>
void AtEveryVectorLevel(F f) {
  const CpuLevel before = kernels::ActiveCpuLevel();
  for (int level = 1; level <= static_cast<int>(kernels::SupportedCpuLevel()); ++level) {
    SCOPED_TRACE(kernels::CpuLevelName(static_cast<CpuLevel>(level)));
    f(static_cast<CpuLevel>(level));
    if (testing::Test::HasFatalFailure()) break;
  }
  kernels::SetActiveCpuLevel(before);
}

struct Call {
  Result result;
  int32_t consumed;
  std::vector<Unichar> dest;  // the whole destination, guards included
};

Call DecodeOnce(Constructor create, CpuLevel level, const std::string& bytes, int32_t length, int32_t room) {
  kernels::SetActiveCpuLevel(level);
  QvPtr<UnicodeDecoder> dec = Make<UnicodeDecoder>(create);
  Call call{STATUS_OK, length, std::vector<Unichar>(static_cast<size_t>(room) + kGuard, kGuardUnit)};
  int32_t destLength = room;
  call.result = dec->Convert(bytes.data(), &call.consumed, call.dest.data(), &destLength);
  call.dest.resize(call.dest.size() + 1, static_cast<Unichar>(destLength));
  return call;
}

void ExpectSameAsScalar(Constructor create, CpuLevel level, const std::string& bytes, int32_t length, int32_t room,
                        const std::string& what) {
  const Call ref = DecodeOnce(create, CpuLevel::kScalar, bytes, length, room);
  const Call got = DecodeOnce(create, level, bytes, length, room);
  ASSERT_EQ(got.result, ref.result) << what;
  ASSERT_EQ(got.consumed, ref.consumed) << what;
  ASSERT_TRUE(got.dest == ref.dest) << what;  // units, guards and the count
}

DecodeRun InPieces(Constructor create, CpuLevel level, const std::string& bytes, size_t piece, int32_t room) {
  kernels::SetActiveCpuLevel(level);
  QvPtr<UnicodeDecoder> dec = Make<UnicodeDecoder>(create);
  return DecodeInPieces(*dec, bytes, piece, room);
}

void Push(std::string& s, std::initializer_list<int> bytes) {
  for (int b : bytes) s.push_back(static_cast<char>(b));
}

// The faults and the codes off the windows' path, one piece each.
const std::vector<std::string>& Faults() {
  static const std::vector<std::string> faults = {
      {'\x81', '\x40'},                  // a lead below 0xA1
      {'\xB0', '\x7E'},                  // a low trail
      {'\xB0', '\x7F'},                  // a trail no code has
      {'\xB0', '\x20'},                  // a lead before ASCII
      {'\xB0'},                          // a lead before whatever follows
      {'\x80'}, {'\xFF'}, {'\xA0'}, {'\x7F'},
      {'\xA2', '\xA1'},                  // a hole of GB 2312's symbol rows
      {'\xAA', '\xA1'}, {'\xF8', '\xFE'},  // the user-defined rows
      {'\xA6', '\xD9'},                  // a vertical form
      {'\x81', '\x30', '\x81', '\x30'},  // four bytes
      {'\x90', '\x30', '\x81', '\x30'},  // four bytes past the BMP
      {'\xE3', '\x32', '\x9A', '\x36'},  // four bytes past U+10FFFF
      {'\x81', '\x30', '\x20'},          // four bytes cut short
  };
  return faults;
}

std::string ChineseLikeText(std::mt19937& rng, size_t minBytes, int faultsPerThousand) {
  std::string s;
  while (s.size() < minBytes) {
    if (static_cast<int>(rng() % 1000) < faultsPerThousand) {
      s += Faults()[rng() % Faults().size()];
      continue;
    }
    switch (rng() % 5) {
      case 0: s += "<a href=\"x\">"; break;
      case 1: s += rng() % 2 ? "\n" : " "; break;
      default: {
        const unsigned pairs = 1 + rng() % 9;
        for (unsigned k = 0; k < pairs; ++k)
          Push(s, {static_cast<int>(0xB0 + rng() % 0x48), static_cast<int>(0xA1 + rng() % 0x5E)});
        if (rng() % 3 == 0) Push(s, {0xA3, 0xAC});  // a full-width comma
      }
    }
  }
  return s;
}

TEST(GbDecoderLevels, TextWithFaultsDecodesAsTheByteLoopDoes) {
  std::mt19937 rng(20261225);
  std::vector<std::string> texts;
  for (int faults : {0, 3, 30, 300}) texts.push_back(ChineseLikeText(rng, 2500, faults));
  for (const Charset& c : kCharsets) {
    SCOPED_TRACE(c.name);
    AtEveryVectorLevel([&](CpuLevel level) {
      for (const std::string& text : texts) {
        const auto n = static_cast<int32_t>(text.size());
        for (int32_t cut = n - 40; cut <= n; ++cut)
          ExpectSameAsScalar(c.create, level, text, cut, n + 2, "cut " + std::to_string(cut));
        for (int32_t room = 1; room <= n + 2; room += room < 40 ? 1 : 97)
          ExpectSameAsScalar(c.create, level, text, n, room, "room " + std::to_string(room));
        for (size_t piece : {size_t{1}, size_t{5}, size_t{17}, size_t{700}, text.size()})
          for (int32_t room : {1, 2, 16, 17, 900}) {
            const DecodeRun ref = InPieces(c.create, CpuLevel::kScalar, text, piece, room);
            EXPECT_EQ(InPieces(c.create, level, text, piece, room), ref) << "piece " << piece << " room " << room;
          }
      }
    });
  }
}

TEST(GbDecoderLevels, FaultsBeforeTheEndDecodeAsTheByteLoopDoes) {
  std::mt19937 rng(11);
  const std::string clean = ChineseLikeText(rng, 200, 0);
  const std::string tail = "\xB0\xA1\xB3\xAA \xB4\xD9<p>\xB6\xF3\xB8\xB6\xB9\xD9\xBB\xE7 x";
  for (const Charset& c : kCharsets) {
    SCOPED_TRACE(c.name);
    AtEveryVectorLevel([&](CpuLevel level) {
      for (const std::string& fault : Faults())
        for (size_t before = 0; before < 16; ++before) {
          const std::string text = clean + tail.substr(0, before) + fault + tail + tail;
          const auto n = static_cast<int32_t>(text.size());
          for (int32_t cut = n - static_cast<int32_t>(2 * tail.size()) - 4; cut <= n; ++cut)
            for (int32_t room : {n + 1, n - 5})
              ExpectSameAsScalar(c.create, level, text, cut, room,
                                 "fault at " + std::to_string(clean.size() + before) + " cut " + std::to_string(cut));
        }
    });
  }
}

TEST(GbDecoderLevels, EveryPairInTextDecodesAsTheByteLoopDoes) {
  std::string text;
  for (int lead = 0x80; lead < 256; ++lead)
    for (int trail = 0; trail < 256; ++trail) {
      Push(text, {0xB0, 0xA1, lead, trail, 0xC4, 0xE3});
      text += (lead + trail) % 3 ? " " : "";
    }
  const auto n = static_cast<int32_t>(text.size());
  for (const Charset& c : kCharsets) {
    SCOPED_TRACE(c.name);
    AtEveryVectorLevel([&](CpuLevel level) {
      ExpectSameAsScalar(c.create, level, text, n, n + 1, "whole");
      ExpectSameAsScalar(c.create, level, text, n, 4099, "room 4099");
      const DecodeRun ref = InPieces(c.create, CpuLevel::kScalar, text, 4093, 1021);
      EXPECT_EQ(InPieces(c.create, level, text, 4093, 1021), ref);
    });
  }
}

}  // namespace
}  // namespace kelvo::test
