// The table decode loops of the catalogue's multi-table decoders (EUC-KR's
// among them) at every CPU level this machine has, against the plain loop:
// Korean-like text (pairs in words, spaces, markup) with faults of every
// class, and every two-byte sequence set in such text, in one call with
// cuts and rooms around the 16-byte windows, and in pieces of every size
// down to one byte and rooms down to one unit; destinations compared with
// their guards.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "converters/catalogue/multi_byte_charsets.h"
#include "engine/kernels/cpu_level.h"
#include "engine/table_decode.h"
#include "tests/unit/support/chunking_driver.h"
#include "tests/unit/support/every_cpu_level.h"

namespace kelvo::test {
namespace {

std::vector<const MultiByteConverter*> MultiTableDecoders() {
  std::vector<const MultiByteConverter*> out;
  for (size_t i = 0; i < kMultiByteConverterCount; ++i)
    if (!kMultiByteConverters[i].isEncoder && kMultiByteConverters[i].byteRanges != nullptr)
      out.push_back(&kMultiByteConverters[i]);
  return out;
}

const MultiByteConverter* Decoder(const char* charset) {
  for (const MultiByteConverter* c : MultiTableDecoders())
    if (std::strcmp(c->charset, charset) == 0) return c;
  return nullptr;
}

void Push(std::string& s, std::initializer_list<int> bytes) {
  for (int b : bytes) s.push_back(static_cast<char>(b));
}

// Words of Hangul-row pairs between spaces, newlines and tags, with a fault
// now and then (about `faultsPerThousand` per thousand pieces): a lead with
// a low or a missing trail, bytes 0x7F-0xA0 and 0xFF, pairs of rows that
// are not full, a lone trail, the Jamo row's lead.
std::string KoreanLikeText(std::mt19937& rng, size_t minBytes, int faultsPerThousand) {
  std::string s;
  while (s.size() < minBytes) {
    if (static_cast<int>(rng() % 1000) < faultsPerThousand) {
      switch (rng() % 9) {
        case 0: Push(s, {static_cast<int>(0xB0 + rng() % 0x17), static_cast<int>(0x41 + rng() % 0x3A)}); break;
        case 1: Push(s, {static_cast<int>(0x7F + rng() % 0x22)}); break;
        case 2: Push(s, {0xFF}); break;
        case 3: Push(s, {static_cast<int>(0xA1 + rng() % 0x0C), static_cast<int>(0xA1 + rng() % 0x5E)}); break;
        case 4: Push(s, {static_cast<int>(0xB0 + rng() % 0x17)}); break;  // lead, then what follows
        case 5: Push(s, {0xA4, 0xD4}); break;
        case 6: Push(s, {0xA4, 0xD4, 0xA4, 0xA1, 0xA4, 0xBF, 0xA4, 0xD4}); break;
        case 7: Push(s, {static_cast<int>(0x81 + rng() % 0x20), static_cast<int>(0x41 + rng() % 0xBE)}); break;
        default: Push(s, {static_cast<int>(0xC9 + rng() % 0x36), static_cast<int>(0xA1 + rng() % 0x5E)}); break;
      }
      continue;
    }
    switch (rng() % 6) {
      case 0: s += "<p>"; break;
      case 1: s += '\n'; break;
      case 2: s += "Debian GNU/Linux"; break;
      default: {
        const unsigned pairs = 1 + rng() % 5;
        for (unsigned k = 0; k < pairs; ++k)
          Push(s, {static_cast<int>(0xB0 + rng() % 0x19), static_cast<int>(0xA1 + rng() % 0x5E)});
        s += rng() % 4 ? " " : ". ";
      }
    }
  }
  return s;
}

// Every lead-trail pair, each between Hangul syllables and a space, so
// that each one meets the windows with text around it.
std::string EveryPairInText() {
  std::string s;
  for (int lead = 0; lead < 256; ++lead)
    for (int trail = 0; trail < 256; ++trail) {
      Push(s, {0xB0, 0xA1, lead, trail, 0xB3, 0xAA});
      s += (lead + trail) % 3 ? " " : "";
    }
  return s;
}

using DecodeFn = std::function<Result(const char*, int32_t*, Unichar*, int32_t*)>;

void ExpectSame(const DecodeFn& fast, const DecodeFn& plain, const std::string& input, int32_t length, int32_t room,
                const std::string& what) {
  const size_t units = static_cast<size_t>(room) + kGuard;
  std::vector<Unichar> a(units, kGuardUnit), b(units, kGuardUnit);
  int32_t aSrc = length, aDest = room, bSrc = length, bDest = room;
  const Result ra = fast(input.data(), &aSrc, a.data(), &aDest);
  const Result rb = plain(input.data(), &bSrc, b.data(), &bDest);
  ASSERT_EQ(ra, rb) << what;
  ASSERT_EQ(aSrc, bSrc) << what;
  ASSERT_EQ(aDest, bDest) << what;
  ASSERT_TRUE(a == b) << what;  // guards included
}

struct Loops {
  DecodeFn fast, plain;
};

Loops LoopsOf(const MultiByteConverter* c) {
  const int32_t n = c->pairCount;
  const ByteRange* ranges = c->byteRanges;
  const ShiftTable* const* shifts = c->shiftTables;
  const MappingTable* const* maps = c->mappingTables;
  return {[=](const char* s, int32_t* sl, Unichar* d, int32_t* dl) {
            return DecodeWithTables(s, sl, d, dl, n, ranges, shifts, maps);
          },
          [=](const char* s, int32_t* sl, Unichar* d, int32_t* dl) {
            return DecodeWithTablesPlain(s, sl, d, dl, n, ranges, shifts, maps);
          }};
}

TEST(TableDecodeLevels, KoreanLikeTextDecodesAsThePlainLoopDoes) {
  // EUC-KR's windows, and Big5's lead blocks, whose trails may be ASCII.
  for (const char* charset : {"x-windows-949", "Big5", "Big5-HKSCS"}) {
    SCOPED_TRACE(charset);
    const MultiByteConverter* c = Decoder(charset);
    ASSERT_NE(c, nullptr);
    const Loops loops = LoopsOf(c);
    std::mt19937 rng(20261225);
    std::vector<std::string> texts;
    for (int faults : {0, 2, 20, 200}) texts.push_back(KoreanLikeText(rng, 3000, faults));
    AtEveryCpuLevel([&] {
      for (const std::string& text : texts) {
        const auto n = static_cast<int32_t>(text.size());
        // Cuts and rooms at every place around a few window lengths from the
        // end, where the windows and blocks stop and the mixed loop takes over.
        for (int32_t cut = n - 140; cut <= n; ++cut)
          ExpectSame(loops.fast, loops.plain, text, cut, n + 1, "cut " + std::to_string(cut));
        for (int32_t room = kPlannedDecodeMinimum; room <= kPlannedDecodeMinimum + 40; ++room)
          ExpectSame(loops.fast, loops.plain, text, n, room, "room " + std::to_string(room));
        for (int32_t room = kPlannedDecodeMinimum + 41; room <= n; room += 97)
          ExpectSame(loops.fast, loops.plain, text, n, room, "room " + std::to_string(room));
        for (size_t piece : {size_t{1}, size_t{7}, size_t{17}, size_t{600}, text.size()})
          for (int32_t room : {1, 16, 17, 600, 4096}) {
            const DecodeRun a = DecodeInPieces(loops.fast, text, piece, room, CutBytes::kCallerHolds);
            const DecodeRun b = DecodeInPieces(loops.plain, text, piece, room, CutBytes::kCallerHolds);
            EXPECT_EQ(a, b) << "piece " << piece << " room " << room;
          }
      }
    });
  }
}

// Each class of fault, in clean text, followed by the end of the input at
// every place after it: a window that meets a fault must leave behind
// nothing but what the mixed loop writes, even when no later unit covers it.
TEST(TableDecodeLevels, FaultsBeforeTheEndDecodeAsThePlainLoopDoes) {
  // EUC-KR's windows, and Big5's lead blocks, whose trails may be ASCII.
  for (const char* charset : {"x-windows-949", "Big5", "Big5-HKSCS"}) {
    SCOPED_TRACE(charset);
    const MultiByteConverter* c = Decoder(charset);
    ASSERT_NE(c, nullptr);
    const Loops loops = LoopsOf(c);
    std::mt19937 rng(7);
    const std::string clean = KoreanLikeText(rng, kPlannedDecodeMinimum + 64, 0);
    const std::vector<std::string> faults = {
        {'\xA4', '\xD4', '\xA4', '\xA1', '\xA4', '\xBF', '\xA4', '\xD4'},  // a composed syllable, 8 bytes
        {'\xA4', '\xD4'},                                              // its start alone
        {'\xB0', '\x41'},                                              // a lead with a low trail
        {'\xB0'},                                                     // a lead before ASCII
        {'\x80'}, {'\xA0'}, {'\x7F'}, {'\xFF'},                            // bytes no window holds
        {'\xA2', '\xF0'},                                              // a pair of a row with holes
        {'\xC9', '\xA1'},                                              // a row the table leaves out
    };
    const std::string tail = "\xB0\xA1\xB3\xAA \xB4\xD9<p>\xB6\xF3\xB8\xB6\xB9\xD9\xBB\xE7 x";
    AtEveryCpuLevel([&] {
      for (const std::string& fault : faults)
        for (size_t before = 0; before < 16; ++before) {
          // The fault at every place of a window.
          const std::string text = clean + tail.substr(0, before) + fault + tail + tail;
          const auto n = static_cast<int32_t>(text.size());
          for (int32_t cut = n - static_cast<int32_t>(2 * tail.size()) - 2; cut <= n; ++cut)
            for (int32_t room : {n + 1, n - 4})
              ExpectSame(loops.fast, loops.plain, text, cut, room,
                         "fault at " + std::to_string(clean.size() + before) + " cut " + std::to_string(cut));
        }
    });
  }
}

TEST(TableDecodeLevels, EveryPairInTextDecodesAsThePlainLoopDoes) {
  const std::string text = EveryPairInText();
  const auto n = static_cast<int32_t>(text.size());
  for (const MultiByteConverter* c : MultiTableDecoders()) {
    SCOPED_TRACE(c->charset);
    const Loops loops = LoopsOf(c);
    AtEveryCpuLevel([&] {
      for (int32_t room : {n + 1, n / 2 + 5, 4099})
        ExpectSame(loops.fast, loops.plain, text, n, room, "room " + std::to_string(room));
      const DecodeRun a = DecodeInPieces(loops.fast, text, 4093, 1021, CutBytes::kCallerHolds);
      const DecodeRun b = DecodeInPieces(loops.plain, text, 4093, 1021, CutBytes::kCallerHolds);
      EXPECT_EQ(a, b);
    });
  }
}

}  // namespace
}  // namespace kelvo::test
