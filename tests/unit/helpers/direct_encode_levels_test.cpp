// The library's multi-byte encoders through their direct forms at every CPU
// level this machine has (the block kernel of 8 characters at SSSE3 and up,
// the rounds of 4 below), against the plain loop: texts shaped around the
// blocks (ASCII runs of every length, one- and two-byte entries in every
// order, a character the form leaves to the plain step at every place of a
// block, runs of ASCII around the lengths copied whole) in one call with
// every room from 0 up to the whole output and destinations with guard
// bytes, then through the converters in pieces of every size and rooms down
// to one byte; and Shift_JIS and Big5 text against ICU.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "converters/catalogue/multi_byte_charsets.h"
#include "engine/kernels/cpu_level.h"
#include "engine/table_encode.h"
#include "tests/unit/support/chunking_driver.h"
#include "tests/unit/support/every_cpu_level.h"

#ifdef KELVO_HAVE_ICU
#include <unicode/ucnv.h>
#endif

namespace kelvo::test {
namespace {

using kernels::CpuLevel;

using EncodeFn = std::function<Result(const Unichar*, int32_t*, char*, int32_t*)>;

uint16_t PagedEntry(const DirectEncodeForm& form, uint32_t c) {
  return form.pages[(static_cast<uint32_t>(form.pageIndex[c >> 8]) << 8) | (c & 0xFF)];
}

struct Encoder {
  const MultiByteConverter* converter;
  const DirectEncodeForm* form;
  EncodeFn direct;  // the engine's loop with the form
  EncodeFn plain;
  // Characters by the form's entry: ASCII, other one-byte, two-byte, and
  // those it leaves to the plain step (unmapped, or written longer).
  std::vector<Unichar> ascii, oneByte, twoByte, undecided;
};

std::vector<Encoder> Encoders() {
  std::vector<Encoder> out;
  for (size_t k = 0; k < kMultiByteConverterCount; ++k) {
    const MultiByteConverter* c = &kMultiByteConverters[k];
    const DirectEncodeForm* form = kMultiByteDirectForms[k];
    if (!form) continue;
    const int32_t count = c->pairCount;
    const ShiftTable* const* shifts = c->shiftTables;
    const MappingTable* const* maps = c->mappingTables;
    Encoder e{c, form, {}, {}, {}, {}, {}, {}};
    if (std::string(c->routine) == "multi-table") {
      e.direct = [=](const Unichar* s, int32_t* sl, char* o, int32_t* ol) {
        return EncodeWithTables(s, sl, o, ol, count, shifts, maps, form);
      };
      e.plain = [=](const Unichar* s, int32_t* sl, char* o, int32_t* ol) {
        return EncodeWithTablesPlain(s, sl, o, ol, count, shifts, maps);
      };
    } else {
      e.direct = [=](const Unichar* s, int32_t* sl, char* o, int32_t* ol) {
        return EncodeWithTable(s, sl, o, ol, shifts[0], maps[0], nullptr, form);
      };
      e.plain = [=](const Unichar* s, int32_t* sl, char* o, int32_t* ol) {
        return EncodeWithTablePlain(s, sl, o, ol, shifts[0], maps[0]);
      };
    }
    for (uint32_t u = 0; u < 0x10000; ++u) {
      const uint16_t entry = PagedEntry(*form, u);
      const auto unit = static_cast<Unichar>(u);
      if (entry == kDirectUndecided)
        e.undecided.push_back(unit);
      else if (u < 0x80 && entry == u)
        e.ascii.push_back(unit);
      else if (entry <= 0xFF)
        e.oneByte.push_back(unit);
      else
        e.twoByte.push_back(unit);
    }
    out.push_back(std::move(e));
  }
  return out;
}

// Both loops over the same units, at `srcOffset` units into the source and
// `destOffset` bytes into guarded destinations of `room` bytes, call after
// call from where the last one stopped (past a character without a mapping,
// or past one the room cannot take) to the end: each call gives the same
// status, counts and bytes, guards included.
void ExpectSame(const Encoder& e, const std::u16string& text, int32_t room, int srcOffset, int destOffset,
                const std::string& what) {
  const auto n = static_cast<int32_t>(text.size());
  std::vector<Unichar> src(text.size() + 4);
  std::memcpy(src.data() + srcOffset, text.data(), 2 * text.size());
  const size_t size = static_cast<size_t>(room) + 2 * kGuard;
  for (int32_t at = 0; at < n;) {
    std::vector<char> a(size, static_cast<char>(kGuardByte)), b(size, static_cast<char>(kGuardByte));
    int32_t aSrc = n - at, aDest = room, bSrc = n - at, bDest = room;
    const Result ra = e.direct(src.data() + srcOffset + at, &aSrc, a.data() + destOffset, &aDest);
    const Result rb = e.plain(src.data() + srcOffset + at, &bSrc, b.data() + destOffset, &bDest);
    const std::string where = what + ", from unit " + std::to_string(at);
    ASSERT_EQ(ra, rb) << where;
    ASSERT_EQ(aSrc, bSrc) << where;
    ASSERT_EQ(aDest, bDest) << where;
    ASSERT_TRUE(a == b) << where;
    at += bSrc > 0 ? bSrc : 1;
  }
}

// The output of the plain loop with room enough for all of it.
int32_t PlainLength(const Encoder& e, const std::u16string& text) {
  std::vector<char> out(4 * text.size() + 16);
  int32_t sl = static_cast<int32_t>(text.size()), dl = static_cast<int32_t>(out.size());
  e.plain(reinterpret_cast<const Unichar*>(text.data()), &sl, out.data(), &dl);
  return dl;
}

// Text shapes around the blocks of 8, from an encoder's own characters.
struct Shape {
  const char* name;
  std::u16string (*make)(const Encoder& e, std::mt19937& rng);
};

Unichar Pick(const std::vector<Unichar>& from, std::mt19937& rng) { return from[rng() % from.size()]; }

// A one-byte entry when the form has one besides ASCII, else a two-byte one.
Unichar OneOrTwo(const Encoder& e, std::mt19937& rng) { return Pick(e.oneByte.empty() ? e.twoByte : e.oneByte, rng); }

// ASCII, or for the encoders without it what stands in its place.
Unichar Ascii(const Encoder& e, std::mt19937& rng) { return e.ascii.empty() ? OneOrTwo(e, rng) : Pick(e.ascii, rng); }

const Shape kShapes[] = {
    {"ASCII runs of every length between two-byte characters",
     [](const Encoder& e, std::mt19937& rng) {
       std::u16string s;
       for (int run = 0; run <= 20; ++run) {
         s.push_back(Pick(e.twoByte, rng));
         for (int k = 0; k < run; ++k) s.push_back(Ascii(e, rng));
       }
       return s;
     }},
    {"ASCII runs around the lengths that the copy of runs takes, ended by each kind of character",
     [](const Encoder& e, std::mt19937& rng) {
       std::u16string s;
       for (int run : {31, 32, 33, 39, 40, 41, 47, 48, 49, 63, 64, 65, 100, 131}) {
         s.push_back(Pick(e.twoByte, rng));
         for (int k = 0; k < run; ++k) s.push_back(Ascii(e, rng));
         s.push_back(run % 3 == 0 ? Pick(e.undecided, rng) : run % 3 == 1 ? OneOrTwo(e, rng) : Pick(e.twoByte, rng));
       }
       for (int k = 0; k < 47; ++k) s.push_back(Ascii(e, rng));  // and the source ends in one
       return s;
     }},
    {"one- and two-byte entries in every order of 8",
     [](const Encoder& e, std::mt19937& rng) {
       std::u16string s;
       for (int mask = 0; mask < 256; ++mask)
         for (int k = 0; k < 8; ++k) {
           const bool one = (mask >> k) & 1;
           s.push_back(one ? (rng() % 2 ? Ascii(e, rng) : OneOrTwo(e, rng)) : Pick(e.twoByte, rng));
         }
       return s;
     }},
    {"a character left to the plain step at every place of a block",
     [](const Encoder& e, std::mt19937& rng) {
       std::u16string s;
       for (int at = 0; at < 17; ++at) {
         for (int k = 0; k < at; ++k) s.push_back(rng() % 3 ? Pick(e.twoByte, rng) : Ascii(e, rng));
         s.push_back(Pick(e.undecided, rng));
       }
       for (int k = 0; k < 40; ++k) s.push_back(Pick(e.twoByte, rng));
       return s;
     }},
    {"surrogate pairs and lone halves",
     [](const Encoder& e, std::mt19937& rng) {
       std::u16string s;
       for (int k = 0; k < 40; ++k) s.push_back(Pick(e.twoByte, rng));
       for (const char16_t unit : {u'\xD840', u'\xDC0B', u'\xDC00', u'\xD800'}) {
         s.push_back(unit);
         for (int k = 0; k < 9; ++k) s.push_back(Ascii(e, rng));
       }
       return s;
     }},
    {"mixed text, half ASCII in short runs",
     [](const Encoder& e, std::mt19937& rng) {
       std::u16string s;
       while (s.size() < 600) {
         const unsigned run = rng() % 12;
         for (unsigned k = 0; k < run; ++k) s.push_back(Ascii(e, rng));
         const unsigned other = 1 + rng() % 12;
         for (unsigned k = 0; k < other; ++k) s.push_back(rng() % 8 ? Pick(e.twoByte, rng) : OneOrTwo(e, rng));
       }
       return s;
     }},
};

TEST(DirectEncodeLevels, FlatTablesHoldThePagesEntries) {
  int flat = 0;
  for (size_t k = 0; k < kMultiByteConverterCount; ++k) {
    const DirectEncodeForm* form = kMultiByteDirectForms[k];
    if (!form || !form->flat) continue;
    ++flat;
    for (uint32_t u = 0; u < 0x10000; ++u)
      ASSERT_EQ(form->flat[u], PagedEntry(*form, u)) << kMultiByteConverters[k].charset << " U+" << std::hex << u;
  }
  EXPECT_GE(flat, 2);  // Shift_JIS and Big5
}

TEST(DirectEncodeLevels, EveryRoomMatchesThePlainLoop) {
  const std::vector<Encoder> encoders = Encoders();
  ASSERT_FALSE(encoders.empty());
  AtEveryCpuLevel([&] {
    for (const Encoder& e : encoders) {
      std::mt19937 rng(20261225);
      for (const Shape& shape : kShapes) {
        const std::u16string text = shape.make(e, rng);
        ASSERT_GE(text.size(), static_cast<size_t>(kDirectEncodeMinimum));
        const int32_t whole = PlainLength(e, text);
        // Every room up to the whole output and a little past it for the
        // short texts; around the ends and in steps for the long ones.
        std::vector<int32_t> rooms;
        for (int32_t r = 0; r <= whole + 2; ++r)
          if (whole < 2000 || r < 40 || r > whole - 40 || r % 23 == 0) rooms.push_back(r);
        for (int32_t room : rooms)
          for (int offset = 0; offset < 2; ++offset)
            ExpectSame(e, text, room, offset, 3 * offset,
                       std::string(e.converter->charset) + ", " + shape.name + ", room " + std::to_string(room));
      }
    }
  });
}

TEST(DirectEncodeLevels, PiecesAndRoomsGiveTheOneCallBytes) {
  // Through the converters as a caller feeds them: pieces shorter than the
  // form's minimum take the plain loop, longer ones the form; every run
  // gives the bytes and the unmapped places of one call with ample room.
  const std::vector<Encoder> encoders = Encoders();
  AtEveryCpuLevel([&] {
    for (const Encoder& e : encoders) {
      std::mt19937 rng(7);
      const std::u16string text = kShapes[5].make(e, rng) + kShapes[1].make(e, rng) + kShapes[3].make(e, rng);
      QvPtr<UnicodeEncoder> encoder = Make<UnicodeEncoder>(e.converter->constructor);
      ASSERT_TRUE(encoder);
      const EncodeRun whole = EncodeWhole(*encoder, text);
      ASSERT_EQ(whole.failure, STATUS_OK) << e.converter->charset;
      for (size_t piece : {1, 7, 8, 31, 32, 33, 47, 100, 1000})
        for (int32_t room : {1, 2, 3, 15, 16, 17, 33, 64, 4096}) {
          encoder->Reset();
          const EncodeRun run = EncodeInPieces(*encoder, text, piece, room);
          ASSERT_EQ(run.failure, whole.failure) << e.converter->charset << " piece " << piece << " room " << room;
          ASSERT_EQ(run.bytes, whole.bytes) << e.converter->charset << " piece " << piece << " room " << room;
          ASSERT_EQ(run.unmapped, whole.unmapped) << e.converter->charset << " piece " << piece << " room " << room;
        }
    }
  });
}

#ifdef KELVO_HAVE_ICU
// The bytes ICU writes for `text`, or nothing when it reports any error.
std::string IcuEncode(const char* name, const std::u16string& text) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* cnv = ucnv_open(name, &status);
  if (U_FAILURE(status)) return {};
  ucnv_setFromUCallBack(cnv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  std::string out(4 * text.size() + 16, '\0');
  const int32_t length = ucnv_fromUChars(cnv, out.data(), static_cast<int32_t>(out.size()),
                                         reinterpret_cast<const UChar*>(text.data()),
                                         static_cast<int32_t>(text.size()), &status);
  ucnv_close(cnv);
  if (U_FAILURE(status)) return {};
  out.resize(static_cast<size_t>(length));
  return out;
}

TEST(DirectEncodeLevels, TextAgreesWithIcu) {
  // Text of the characters whose single encoding agrees with ICU's (the
  // listed deviations left out), so that the long calls through the form
  // must give ICU's bytes for the whole of it.
  struct Peer {
    const char* charset;
    const char* icu;
  };
  for (const Peer& p : {Peer{"Shift_JIS", "windows-31j"}, Peer{"Big5", "windows-950"}}) {
    const std::vector<Encoder> encoders = Encoders();
    const Encoder* e = nullptr;
    for (const Encoder& candidate : encoders)
      if (std::string(candidate.converter->charset) == p.charset) e = &candidate;
    ASSERT_NE(e, nullptr) << p.charset;
    if (IcuEncode(p.icu, u"a").empty()) GTEST_SKIP() << "ICU lacks " << p.icu;
    std::vector<Unichar> ascii, others;
    for (const std::vector<Unichar>* from : {&e->ascii, &e->oneByte, &e->twoByte})
      for (Unichar u : *from) {
        char ours[4];
        int32_t one = 1, room = sizeof ours;
        if (e->plain(&u, &one, ours, &room) != STATUS_OK) continue;
        if (IcuEncode(p.icu, std::u16string(1, u)) == std::string(ours, static_cast<size_t>(room)))
          (u < 0x80 ? ascii : others).push_back(u);
      }
    ASSERT_GT(others.size(), 5000u) << p.charset;
    ASSERT_GT(ascii.size(), 100u) << p.charset;
    std::mt19937 rng(11);
    std::u16string text;
    while (text.size() < 20000) {
      for (unsigned k = rng() % 10; k > 0; --k) text.push_back(Pick(others, rng));
      for (unsigned k = rng() % 10; k > 0; --k) text.push_back(Pick(ascii, rng));
    }
    const std::string icu = IcuEncode(p.icu, text);
    ASSERT_FALSE(icu.empty());
    AtEveryCpuLevel([&] {
      QvPtr<UnicodeEncoder> encoder = Make<UnicodeEncoder>(e->converter->constructor);
      ASSERT_TRUE(encoder);
      const EncodeRun run = EncodeWhole(*encoder, text);
      ASSERT_EQ(run.failure, STATUS_OK);
      EXPECT_TRUE(run.bytes == icu) << p.charset;
    });
  }
}
#endif

}  // namespace
}  // namespace kelvo::test
