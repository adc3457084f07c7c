// The UTF-8 decoder and encoder at every CPU level this machine has (set
// in the process, one after the other), against their plain paths: long
// texts of every script with faults of every kind, in one call with every
// room, and in pieces through a caller that goes on past faults, call by
// call; guards past the destination in every call.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "converters/unicode/utf8_decoder.h"
#include "converters/unicode/utf8_encoder.h"
#include "engine/kernels/cpu_level.h"
#include "tests/unit/support/every_cpu_level.h"

namespace kelvo {
namespace {

using test::AtEveryCpuLevel;

using kernels::CpuLevel;

// Takes ints because braced values above 0x7F would be a narrowing error for a signed char; each
// one is cast down instead.
std::string Bytes(std::initializer_list<int> list) {
  std::string out;
  for (int b : list) out.push_back(static_cast<char>(b));
  return out;
}

std::string Hex(const std::string& bytes) {
  std::string out;
  // Two digits, a space and the terminator fill the four bytes exactly. The loop variable is
  // unsigned char, since a sign-extended 0xD0 would print as FFFFFFD0.
  char buf[4];
  for (unsigned char c : bytes) {
    snprintf(buf, sizeof buf, "%02X ", c);
    out += buf;
  }
  return out;
}

// Everything the caller can see of one decoder call. The defaulted comparison takes in each field,
// so a field added here is compared without further work, but operator<< must be taught to print
// it.
struct DecodeCall {
  Result res;
  int32_t consumed;
  std::u16string out;
  friend bool operator==(const DecodeCall&, const DecodeCall&) = default;
};

// GoogleTest prints failed comparisons through this; hex is switched back to decimal after each
// use so the counts stay readable.
std::ostream& operator<<(std::ostream& os, const DecodeCall& c) {
  os << "{res " << std::hex << c.res << std::dec << ", consumed " << c.consumed << ", units";
  for (Unichar u : c.out) os << ' ' << std::hex << static_cast<int>(u) << std::dec;
  return os << '}';
}

// Runs one call on the caller's decoder, so any state it keeps carries over to the next call. Both
// lengths go in as what is available and come back as what was used: bytes consumed and units
// written.
DecodeCall Decode(Utf8Decoder& dec, bool plain, const std::string& bytes, int32_t room) {
  constexpr Unichar kGuard = 0xA5A5;
  std::vector<Unichar> buf(static_cast<size_t>(room) + 40, kGuard);
  int32_t srcLen = static_cast<int32_t>(bytes.size());
  int32_t destLen = room;
  const Result res = plain ? dec.ConvertPlain(bytes.data(), &srcLen, buf.data(), &destLen)
                           : dec.Convert(bytes.data(), &srcLen, buf.data(), &destLen);
  // The check starts at the reported length, not at the room, so unused units inside the room must
  // be untouched too. With room 7 and 5 units reported, units 5 to 46 must still hold the guard.
  for (size_t i = static_cast<size_t>(std::max(destLen, 0)); i < buf.size(); ++i) {
    if (buf[i] != kGuard) {
      ADD_FAILURE() << "unit " << i << " written past the reported length, room " << room;
      break;
    }
  }
  return {res, srcLen, std::u16string(buf.begin(), buf.begin() + std::max(destLen, 0))};
}

// A caller that goes on after faults (reset, skip one byte past the count)
// and after full output, piece by piece; every call recorded.
std::vector<DecodeCall> DecodeStream(bool plain, const std::vector<std::string>& pieces, int32_t room) {
  // One decoder serves all pieces, so a sequence cut between two pieces has to be finished from
  // its kept state.
  Utf8Decoder dec;
  std::vector<DecodeCall> calls;
  for (const std::string& piece : pieces) {
    int64_t offset = 0;
    // An offset equal to the size is still valid for substr and gives an empty input; the bound of
    // 100000 ends a loop that makes no progress.
    for (int guard = 0; guard < 100000 && offset <= static_cast<int64_t>(piece.size()); ++guard) {
      DecodeCall c = Decode(dec, plain, piece.substr(static_cast<size_t>(std::max<int64_t>(offset, 0))),
                            room);
      // A character above U+FFFF needs two units, so with room 1 a call may get nowhere. It is
      // then repeated with room 2, and only the repeat is recorded.
      if (c.res == STATUS_MORE_OUTPUT && c.consumed == 0 && c.out.empty())
        c = Decode(dec, plain, piece.substr(static_cast<size_t>(std::max<int64_t>(offset, 0))), 2);
      calls.push_back(c);
      offset += c.consumed;
      // Tested before the failure branch, so a full output goes on at the same place without the
      // reset and the skipped byte.
      if (c.res == STATUS_MORE_OUTPUT) continue;
      if (QV_FAILED(c.res)) {
        dec.Reset();
        // A fault reported after 3 consumed bytes resumes at offset 4.
        offset += 1;
        if (offset >= static_cast<int64_t>(piece.size())) break;
        continue;
      }
      break;
    }
  }
  return calls;
}

// Appends whole entries until minBytes is reached, so the text can run past it. Neighbouring
// faults can join into something valid: C3 followed by 80 is a proper two-byte sequence.
std::string RandomText(std::mt19937& rng, size_t minBytes, int faultsPerHundred) {
  static const std::vector<std::string> valid = {
      "a", " ", "The quick brown fox. ", "\n", "0123456789abcdef",
      Bytes({0xD0, 0x9F, 0xD1, 0x80, 0xD0, 0xB8}), Bytes({0xCE, 0xB1, 0xCE, 0xB2}), Bytes({0xC3, 0xA9}),
      Bytes({0xDF, 0xBF}), Bytes({0xE4, 0xB8, 0xAD, 0xE6, 0x96, 0x87}), Bytes({0xE3, 0x81, 0x82}),
      Bytes({0xEA, 0xB0, 0x80}), Bytes({0xE0, 0xA0, 0x80}), Bytes({0xEF, 0xBF, 0xBF}),
      Bytes({0xF0, 0x9F, 0x98, 0x80}), Bytes({0xF4, 0x8F, 0xBF, 0xBF}), Bytes({0xF0, 0x90, 0x80, 0x80}),
  };
  static const std::vector<std::string> faults = {
      Bytes({0xC0, 0x80}), Bytes({0xC1, 0xBF}), Bytes({0xE0, 0x9F, 0xBF}), Bytes({0xF0, 0x8F, 0xBF, 0xBF}),
      Bytes({0xED, 0xA0, 0x80}), Bytes({0xED, 0xB0, 0x80}), Bytes({0xF4, 0x90, 0x80, 0x80}),
      Bytes({0xF5, 0x80, 0x80, 0x80}), Bytes({0xF8, 0x88, 0x80, 0x80, 0x80}),
      Bytes({0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}), Bytes({0xFE}), Bytes({0xFF}), Bytes({0xC3}),
      Bytes({0xE2, 0x82}), Bytes({0xF0, 0x9F, 0x98}), Bytes({0x80}), Bytes({0xBF}), Bytes({0xEF, 0xBB, 0xBF}),
  };
  std::string out;
  while (out.size() < minBytes) {
    if (static_cast<int>(rng() % 100) < faultsPerHundred) {
      out += faults[rng() % faults.size()];
    } else {
      const std::string& p = valid[rng() % valid.size()];
      // One to eight copies in a row give runs of a single sequence length as well as frequent
      // changes between lengths.
      for (int n = 1 + static_cast<int>(rng() % 8); n > 0; --n) out += p;
    }
  }
  return out;
}

TEST(Utf8AtEveryLevel, DecoderOneCallWithEveryRoom) {
  std::mt19937 rng(1225);
  std::vector<std::string> texts;
  // The texts are made once, outside the lambda, so each level gets the same ones.
  for (int faults : {0, 0, 1, 3}) texts.push_back(RandomText(rng, 300, faults));
  AtEveryCpuLevel([&] {
    for (const std::string& text : texts) {
      // Valid UTF-8 never yields more units than it has bytes, so the last rooms exceed what the
      // text needs.
      for (int32_t room = 1; room <= static_cast<int32_t>(text.size()) + 4; ++room) {
        // New decoders for each room keep state from the previous call out of the comparison.
        Utf8Decoder fast, plain;
        ASSERT_EQ(Decode(fast, false, text, room), Decode(plain, true, text, room)) << Hex(text) << " room " << room;
      }
    }
  });
}

TEST(Utf8AtEveryLevel, DecoderInPiecesCallByCall) {
  std::mt19937 rng(1226);
  AtEveryCpuLevel([&] {
    for (int iter = 0; iter < 150; ++iter) {
      // The generator lives outside the lambda, so each further run of it draws new texts. Faults
      // range from 0 to 3 in a hundred draws.
      const std::string text = RandomText(rng, 50 + rng() % 700, iter % 4);
      std::vector<std::string> pieces;
      for (size_t pos = 0; pos < text.size();) {
        // Each fifth iteration passes the whole text as one piece; the others cut 1 to 120 bytes,
        // often inside a sequence. The final cut may overshoot, which substr clamps.
        const size_t n = iter % 5 == 0 ? text.size() : 1 + rng() % 120;
        pieces.push_back(text.substr(pos, n));
        pos += n;
      }
      for (int32_t room : {1, 2, 3, 7, 16, 47, 48, 49, 64, 65, 100, 5000}) {
        ASSERT_EQ(DecodeStream(false, pieces, room), DecodeStream(true, pieces, room)) << Hex(text) << " room " << room;
      }
    }
  });
}

// --- Encoder ------------------------------------------------------------------

struct EncoderRef {
  // The encoder is reference counted: the reference taken here is given back in the destructor.
  // Copying is deleted because a copy would release a reference it never took.
  EncoderRef() : enc(new Utf8Encoder) { enc->AddRef(); }
  ~EncoderRef() { enc->Release(); }
  EncoderRef(const EncoderRef&) = delete;
  EncoderRef& operator=(const EncoderRef&) = delete;
  Utf8Encoder* enc;
};

struct EncodeCall {
  Result res;
  int32_t consumed;
  std::string out;
  // The surrogate the encoder reports holding after the call, compared so that both paths also
  // leave the same state for the next one.
  Unichar held;
  friend bool operator==(const EncodeCall&, const EncodeCall&) = default;
};

std::ostream& operator<<(std::ostream& os, const EncodeCall& c) {
  os << "{res " << std::hex << c.res << std::dec << ", consumed " << c.consumed << ", bytes " << Hex(c.out)
     << ", held " << std::hex << static_cast<int>(c.held) << std::dec << '}';
  return os;
}

EncodeCall Encode(Utf8Encoder& enc, bool plain, const std::u16string& units, int32_t room) {
  constexpr char kGuard = '\x5A';
  std::string buf(static_cast<size_t>(room) + 40, kGuard);
  int32_t srcLen = static_cast<int32_t>(units.size());
  int32_t destLen = room;
  const Result res = plain ? enc.ConvertPlain(units.data(), &srcLen, buf.data(), &destLen)
                           : enc.Convert(units.data(), &srcLen, buf.data(), &destLen);
  for (size_t i = static_cast<size_t>(std::max(destLen, 0)); i < buf.size(); ++i) {
    if (buf[i] != kGuard) {
      ADD_FAILURE() << "byte " << i << " written past the reported length, room " << room;
      break;
    }
  }
  return {res, srcLen, buf.substr(0, static_cast<size_t>(std::max(destLen, 0))), enc.HeldSurrogate()};
}

// Unlike the decoder's stream there is no reset: any result but full output ends the piece, and
// the next piece goes to the same encoder as it stands.
std::vector<EncodeCall> EncodeStream(bool plain, const std::vector<std::u16string>& pieces, int32_t room) {
  EncoderRef ref;
  std::vector<EncodeCall> calls;
  for (const std::u16string& piece : pieces) {
    size_t offset = 0;
    for (int guard = 0; guard < 100000; ++guard) {
      EncodeCall c = Encode(*ref.enc, plain, piece.substr(offset), room);
      // Four bytes hold the longest UTF-8 sequence, so the repeated call has room for any one
      // character.
      if (c.res == STATUS_ENC_MORE_OUTPUT && c.consumed == 0 && c.out.empty())
        c = Encode(*ref.enc, plain, piece.substr(offset), 4);
      calls.push_back(c);
      offset += static_cast<size_t>(c.consumed);
      if (c.res != STATUS_ENC_MORE_OUTPUT) break;
    }
  }
  return calls;
}

std::u16string RandomUnits(std::mt19937& rng, size_t n, int lonePerHundred) {
  static const std::vector<std::u16string> valid = {
      u"a", u" ", u"The quick brown fox. ", u"\u041F\u0440\u0438", u"\u03B1\u03B2", u"\u00E9", u"\u07FF",
      u"\u4E2D\u6587", u"\u3042", u"\uAC00\uB098", u"\u0800", u"\uFEFF", u"\uFFFF", u"\U0001F600",
      u"\U0010FFFF", u"\U00010000",
  };
  // The ends of the high and low surrogate ranges. D800 drawn just before DC00 forms a valid pair,
  // U+10000.
  static const std::vector<Unichar> lones = {0xD800, 0xDBFF, 0xDC00, 0xDFFF};
  std::u16string out;
  while (out.size() < n) {
    if (static_cast<int>(rng() % 100) < lonePerHundred) {
      out += lones[rng() % lones.size()];
    } else {
      const std::u16string& p = valid[rng() % valid.size()];
      for (int k = 1 + static_cast<int>(rng() % 8); k > 0; --k) out += p;
    }
  }
  return out;
}

TEST(Utf8AtEveryLevel, EncoderOneCallWithEveryRoom) {
  std::mt19937 rng(2225);
  std::vector<std::u16string> texts;
  for (int lone : {0, 0, 1, 4}) texts.push_back(RandomUnits(rng, 200, lone));
  AtEveryCpuLevel([&] {
    for (const std::u16string& text : texts) {
      // A unit takes at most 3 bytes, and a pair takes 4 for two units, so 200 units fit in 600
      // bytes.
      for (int32_t room = 1; room <= 3 * static_cast<int32_t>(text.size()) + 4; ++room) {
        EncoderRef fast, plain;
        ASSERT_EQ(Encode(*fast.enc, false, text, room), Encode(*plain.enc, true, text, room)) << " room " << room;
      }
    }
  });
}

TEST(Utf8AtEveryLevel, EncoderInPiecesCallByCall) {
  std::mt19937 rng(2226);
  AtEveryCpuLevel([&] {
    for (int iter = 0; iter < 150; ++iter) {
      const std::u16string text = RandomUnits(rng, 30 + rng() % 500, iter % 3);
      std::vector<std::u16string> pieces;
      for (size_t pos = 0; pos < text.size();) {
        // A cut can fall between the halves of a pair, leaving the high one to be carried into the
        // next piece.
        const size_t n = iter % 5 == 0 ? text.size() : 1 + rng() % 90;
        pieces.push_back(text.substr(pos, n));
        pos += n;
      }
      for (int32_t room : {1, 2, 3, 4, 5, 17, 59, 60, 64, 65, 100, 4000})
        ASSERT_EQ(EncodeStream(false, pieces, room), EncodeStream(true, pieces, room)) << " room " << room;
    }
  });
}

// Round trip at every level: what the encoder writes, the decoder reads
// back unit for unit (text without lone surrogates and U+FEFF).
TEST(Utf8AtEveryLevel, RoundTrip) {
  std::mt19937 rng(2227);
  AtEveryCpuLevel([&] {
    for (int iter = 0; iter < 50; ++iter) {
      std::u16string text = RandomUnits(rng, 100 + rng() % 2000, 0);
      std::erase(text, u'\uFEFF');
      EncoderRef enc;
      const EncodeCall bytes = Encode(*enc.enc, false, text, 3 * static_cast<int32_t>(text.size()));
      ASSERT_EQ(bytes.res, STATUS_OK);
      Utf8Decoder dec;
      // The room is exactly the expected length, so a decoder that fills its output completely
      // must still report STATUS_OK.
      const DecodeCall back = Decode(dec, false, bytes.out, static_cast<int32_t>(text.size()));
      ASSERT_EQ(back.res, STATUS_OK);
      ASSERT_EQ(back.out, text);
    }
  });
}

}  // namespace
}  // namespace kelvo
