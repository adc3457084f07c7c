// The chunking driver every converter test shares: it feeds a decoder or
// encoder the way a streaming caller does, the input cut into pieces of a
// given size and the output going into destinations of a given room (down
// to one unit), calling again while the converter reports partial progress.
// Every destination is followed by guard units that must stay untouched, and
// every call's counts are checked against the contract.
//
// A run in pieces is meant to be compared with the run of one call with
// ample room (DecodeWhole, EncodeWhole): runs compare equal when the pieces
// and the room made no difference. A call that makes no progress at all for
// lack of room is retried with twice the room, as a caller grows its buffer;
// such stalls are counted, so a run that stalled never equals one that did
// not. Characters an encoder reports unrepresentable are skipped, their
// positions recorded, and the run goes on.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/qv_ptr.h"
#include "host/unicode_converters.h"

namespace kelvo::test {

using Bytes = std::vector<uint8_t>;

inline Bytes ToBytes(std::string_view s) { return Bytes(s.begin(), s.end()); }
inline std::string ToString(const Bytes& b) { return std::string(b.begin(), b.end()); }

inline constexpr int kGuard = 8;
inline constexpr Unichar kGuardUnit = 0xA5A5;
inline constexpr uint8_t kGuardByte = 0xA5;
// More calls than this for one input is a converter that reports progress it
// never finishes (output without end, or counts it did not make): no real
// converter writes more than a few units per input unit, even at a room of
// one.
inline size_t CallBudget(size_t inputLength) { return 64 + 64 * (inputLength + 1); }

// Beyond this room a stalled call is a converter that never progresses.
inline constexpr int32_t kMostRoom = 1 << 16;

// Whether the kGuard units (bytes) after the first `room` of `dest` are
// untouched.
inline bool GuardsIntact(const std::vector<Unichar>& dest, int32_t room, Unichar guard) {
  return std::all_of(dest.begin() + room, dest.begin() + room + kGuard, [&](Unichar u) { return u == guard; });
}
template <class ByteBuffer>
bool GuardsIntact(const ByteBuffer& dest, int32_t room, uint8_t guard) {
  return std::all_of(dest.begin() + room, dest.begin() + room + kGuard,
                     [&](auto b) { return static_cast<uint8_t>(b) == guard; });
}

// One decode call: src in, srcLength/destLength in and out, status out. A
// decoder's Convert, or a stateless table loop.
using DecodeStep = std::function<Result(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength)>;

// Who keeps the bytes of a character cut by the end of a piece. A decoder
// keeps them itself and must consume every byte it is given; a stateless
// step leaves them unconsumed with STATUS_MORE_INPUT and the caller offers
// them again in front of the next piece.
enum class CutBytes { kConverterHolds, kCallerHolds };

struct DecodeRun {
  std::u16string text;
  Result failure = STATUS_OK;  // the first failure met, STATUS_OK when none
  bool heldAtEnd = false;      // the last call ended inside a character
  std::string held;            // CutBytes::kCallerHolds: the bytes no call took
  int stalls = 0;              // calls that made no progress for lack of room
  bool stuck = false;          // no room was ever enough
  friend bool operator==(const DecodeRun&, const DecodeRun&) = default;
};

struct EncodeRun {
  std::string bytes;            // everything written, Finish included
  std::vector<size_t> unmapped; // positions in the text reported with STATUS_ENC_NO_MAPPING
  Result failure = STATUS_OK;   // the first failure met, STATUS_OK when none
  int stalls = 0;               // calls that made no progress for lack of room
  bool stuck = false;           // no room was ever enough
  friend bool operator==(const EncodeRun&, const EncodeRun&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const DecodeRun& run) {
  os << "text=" << std::hex;
  for (char16_t u : run.text) os << static_cast<unsigned>(u) << ' ';
  os << "held=";
  for (unsigned char b : run.held) os << static_cast<unsigned>(b) << ' ';
  return os << "failure=" << run.failure << std::dec << " heldAtEnd=" << run.heldAtEnd
            << " stalls=" << run.stalls << " stuck=" << run.stuck;
}

inline std::ostream& operator<<(std::ostream& os, const EncodeRun& run) {
  os << "bytes=" << std::hex;
  for (unsigned char b : run.bytes) os << static_cast<unsigned>(b) << ' ';
  os << "unmapped={" << std::dec;
  for (size_t p : run.unmapped) os << p << ',';
  return os << "} failure=" << std::hex << run.failure << std::dec << " stalls=" << run.stalls
            << " stuck=" << run.stuck;
}

// Decodes `input` fed in pieces of `piece` bytes into destinations of `room`
// units. An empty input is one call with no bytes.
inline DecodeRun DecodeInPieces(const DecodeStep& step, std::string_view input, size_t piece, int32_t room,
                                CutBytes cut = CutBytes::kConverterHolds) {
  DecodeRun run;
  std::string pending;
  size_t calls = 0;
  for (size_t pos = 0; pos < input.size() || pos == 0;) {
    const size_t take = std::min(std::max<size_t>(piece, 1), input.size() - pos);
    pending.append(input.substr(pos, take));
    pos += take;
    int32_t callRoom = room;
    for (;;) {
      std::vector<Unichar> dest(static_cast<size_t>(callRoom) + kGuard, kGuardUnit);
      const int32_t offered = static_cast<int32_t>(pending.size());
      int32_t srcLength = offered;
      int32_t destLength = callRoom;
      const Result r = step(pending.data(), &srcLength, dest.data(), &destLength);
      EXPECT_TRUE(GuardsIntact(dest, callRoom, kGuardUnit)) << "written past the destination";
      if (++calls > CallBudget(input.size())) {
        ADD_FAILURE() << "the decoder never finishes its input";
        run.stuck = true;
        return run;
      }
      if (QV_FAILED(r)) {
        run.failure = r;
        return run;
      }
      // Counts outside what was offered break the contract; nothing after
      // them can be trusted, so the run ends there.
      if (srcLength < 0 || srcLength > offered || destLength < 0 || destLength > callRoom) {
        ADD_FAILURE() << "counts out of range: srcLength " << srcLength << " of " << offered << ", destLength "
                      << destLength << " of " << callRoom;
        run.failure = STATUS_UNEXPECTED;
        return run;
      }
      run.text.append(dest.begin(), dest.begin() + destLength);
      pending.erase(0, static_cast<size_t>(srcLength));
      if (r == STATUS_MORE_OUTPUT) {
        if (srcLength == 0 && destLength == 0) {
          ++run.stalls;
          callRoom *= 2;
          if (callRoom >= kMostRoom) {
            ADD_FAILURE() << "no room is ever enough";
            run.stuck = true;
            return run;
          }
        } else {
          callRoom = room;
        }
        continue;
      }
      EXPECT_TRUE(r == STATUS_OK || r == STATUS_MORE_INPUT) << "status " << std::hex << r;
      run.heldAtEnd = r == STATUS_MORE_INPUT;
      if (r == STATUS_OK || cut == CutBytes::kConverterHolds) {
        EXPECT_TRUE(pending.empty()) << "input left after status " << std::hex << r;
        pending.clear();
      }
      break;
    }
    if (input.empty()) break;
  }
  run.held = pending;
  return run;
}

inline DecodeRun DecodeInPieces(UnicodeDecoder& decoder, std::string_view input, size_t piece, int32_t room) {
  return DecodeInPieces(
      [&](const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength) {
        return decoder.Convert(src, srcLength, dest, destLength);
      },
      input, piece, room);
}
inline DecodeRun DecodeInPieces(UnicodeDecoder& decoder, const Bytes& input, size_t piece, int32_t room) {
  return DecodeInPieces(decoder, std::string_view(reinterpret_cast<const char*>(input.data()), input.size()), piece,
                        room);
}

// One call with ample room: the reference a run in pieces must match.
inline DecodeRun DecodeWhole(UnicodeDecoder& decoder, std::string_view input) {
  return DecodeInPieces(decoder, input, input.size(), static_cast<int32_t>(2 * input.size() + 16));
}
inline DecodeRun DecodeWhole(UnicodeDecoder& decoder, const Bytes& input) {
  return DecodeWhole(decoder, std::string_view(reinterpret_cast<const char*>(input.data()), input.size()));
}

// Encodes `input` fed in pieces of `piece` units into destinations of `room`
// bytes, then calls Finish until it has written everything. The bytes a
// failing call reports written are kept: they are the text before the
// failure.
inline EncodeRun EncodeInPieces(UnicodeEncoder& encoder, std::u16string_view input, size_t piece, int32_t room) {
  EncodeRun run;
  size_t calls = 0;
  bool overBudget = false;
  // One call into a guarded destination of `callRoom`; src null for Finish.
  // Past the call budget it reports STATUS_UNEXPECTED instead of calling.
  auto call = [&](const Unichar* src, int32_t* srcLength, int32_t callRoom, int32_t* written) -> Result {
    if (++calls > CallBudget(input.size())) {
      if (!overBudget) ADD_FAILURE() << "the encoder never finishes its input";
      overBudget = true;
      run.stuck = true;
      *written = 0;
      return STATUS_UNEXPECTED;
    }
    std::string dest(static_cast<size_t>(callRoom) + kGuard, static_cast<char>(kGuardByte));
    const int32_t offered = src ? *srcLength : 0;
    *written = callRoom;
    const Result r = src ? encoder.Convert(src, srcLength, dest.data(), written) : encoder.Finish(dest.data(), written);
    EXPECT_TRUE(GuardsIntact(dest, callRoom, kGuardByte)) << "written past the destination";
    // Counts outside what was offered break the contract: the run ends
    // there. A failure too reports the bytes written before it.
    if ((src && !QV_FAILED(r) && (*srcLength < 0 || *srcLength > offered)) || *written < 0 || *written > callRoom) {
      ADD_FAILURE() << "counts out of range: srcLength " << (src ? *srcLength : 0) << " of " << offered
                    << ", destLength " << *written << " of " << callRoom;
      *written = 0;
      return STATUS_UNEXPECTED;
    }
    run.bytes.append(dest.data(), static_cast<size_t>(*written));
    return r;
  };
  // A stall doubles the room; false when no room is ever enough.
  auto grow = [&](int32_t* callRoom) {
    ++run.stalls;
    *callRoom *= 2;
    if (*callRoom < kMostRoom) return true;
    ADD_FAILURE() << "no room is ever enough";
    run.stuck = true;
    return false;
  };

  // The last call ended holding a high surrogate: if no low half follows,
  // the held one is reported at the next call's start, which then counts
  // none of its own units.
  bool heldHigh = false;
  for (size_t pos = 0; pos < input.size();) {
    const size_t n = std::min(std::max<size_t>(piece, 1), input.size() - pos);
    size_t offset = 0;
    int32_t callRoom = room;
    while (offset < n) {
      int32_t consumed = static_cast<int32_t>(n - offset);
      int32_t written = 0;
      const Result r = call(input.data() + pos + offset, &consumed, callRoom, &written);
      const bool wasHeld = heldHigh;
      if (consumed > 0 || r == STATUS_ENC_NO_MAPPING) heldHigh = r == STATUS_ENC_MORE_INPUT;
      if (r == STATUS_ENC_NO_MAPPING) {
        if (consumed == 0 && wasHeld) {
          run.unmapped.push_back(pos + offset - 1);
          continue;
        }
        if (consumed == 0) {
          ADD_FAILURE() << "STATUS_ENC_NO_MAPPING without consuming the character";
          run.failure = r;
          return run;
        }
        offset += static_cast<size_t>(consumed);
        run.unmapped.push_back(pos + offset - 1);
        callRoom = room;
        continue;
      }
      if (QV_FAILED(r)) {
        run.failure = r;
        return run;
      }
      offset += static_cast<size_t>(consumed);
      if (r == STATUS_ENC_MORE_OUTPUT) {
        if (consumed == 0 && written == 0) {
          if (!grow(&callRoom)) return run;
        } else {
          callRoom = room;
        }
        continue;
      }
      EXPECT_TRUE(r == STATUS_OK || r == STATUS_ENC_MORE_INPUT) << "status " << std::hex << r;
      EXPECT_EQ(offset, n) << "input left after status " << std::hex << r;
      break;
    }
    pos += n;
  }
  int32_t callRoom = room;
  for (;;) {
    int32_t written = 0;
    const Result r = call(nullptr, nullptr, callRoom, &written);
    if (QV_FAILED(r)) {
      run.failure = r;
      break;
    }
    if (r != STATUS_ENC_MORE_OUTPUT) {
      EXPECT_EQ(r, STATUS_OK);
      break;
    }
    if (written == 0) {
      if (!grow(&callRoom)) break;
    } else {
      callRoom = room;
    }
  }
  return run;
}

// One call with ample room, then Finish: the reference a run in pieces must match.
inline EncodeRun EncodeWhole(UnicodeEncoder& encoder, std::u16string_view input) {
  return EncodeInPieces(encoder, input, input.size(), static_cast<int32_t>(64 * input.size() + 512));
}

// One Convert call with exact counts, for the tables of single-call cases.
struct CallResult {
  Result status;
  int32_t consumed;
  std::u16string text;
  Bytes bytes;
};

inline CallResult DecodeOnce(UnicodeDecoder& decoder, const Bytes& input, int32_t room) {
  std::vector<Unichar> dest(static_cast<size_t>(room) + kGuard, kGuardUnit);
  int32_t srcLength = static_cast<int32_t>(input.size());
  int32_t destLength = room;
  const Result r =
      decoder.Convert(reinterpret_cast<const char*>(input.data()), &srcLength, dest.data(), &destLength);
  EXPECT_TRUE(GuardsIntact(dest, room, kGuardUnit)) << "written past the destination";
  return {r, srcLength, std::u16string(dest.begin(), dest.begin() + std::clamp(destLength, 0, room)), {}};
}

inline CallResult EncodeOnce(UnicodeEncoder& encoder, const std::u16string& input, int32_t room) {
  Bytes dest(static_cast<size_t>(room) + kGuard, kGuardByte);
  int32_t srcLength = static_cast<int32_t>(input.size());
  int32_t destLength = room;
  const Result r = encoder.Convert(input.data(), &srcLength, reinterpret_cast<char*>(dest.data()), &destLength);
  EXPECT_TRUE(GuardsIntact(dest, room, kGuardByte)) << "written past the destination";
  return {r, srcLength, {}, Bytes(dest.begin(), dest.begin() + std::clamp(destLength, 0, room))};
}

inline CallResult FinishOnce(UnicodeEncoder& encoder, int32_t room) {
  Bytes dest(static_cast<size_t>(room) + kGuard, kGuardByte);
  int32_t destLength = room;
  const Result r = encoder.Finish(reinterpret_cast<char*>(dest.data()), &destLength);
  EXPECT_TRUE(GuardsIntact(dest, room, kGuardByte)) << "written past the destination";
  return {r, 0, {}, Bytes(dest.begin(), dest.begin() + std::clamp(destLength, 0, room))};
}

// Readable forms for failure messages.
inline std::string Hex(std::string_view b) {
  std::string s;
  char buf[4];
  for (unsigned char c : b) {
    snprintf(buf, sizeof buf, "%02X ", c);
    s += buf;
  }
  return s;
}
inline std::string Hex(const Bytes& b) {
  std::string s;
  char buf[4];
  for (uint8_t c : b) {
    snprintf(buf, sizeof buf, "%02X ", c);
    s += buf;
  }
  return s;
}
inline std::string Hex(const std::u16string& t) {
  std::string s;
  char buf[6];
  for (char16_t c : t) {
    snprintf(buf, sizeof buf, "%04X ", static_cast<unsigned>(c));
    s += buf;
  }
  return s;
}

using Constructor = Result (*)(qvISupports*, const QvID&, void**);

// A converter made by its component constructor, as the module makes it.
template <class Interface>
QvPtr<Interface> Make(Constructor ctor) {
  QvPtr<Interface> p;
  EXPECT_EQ(ctor(nullptr, Interface::IID, p.StartAssignmentVoid()), STATUS_OK);
  return p;
}

}  // namespace kelvo::test
