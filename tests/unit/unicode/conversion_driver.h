// Drives a decoder or encoder the way a careful caller does: the input in
// pieces of a given size, the output into a destination of a given room,
// calling again while the converter reports partial progress. Every call's
// destination is followed by guard bytes that must stay untouched, and every
// call's counts are checked against the contract.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "host/qv_ptr.h"
#include "host/unicode_converters.h"

namespace kelvo::testing {

using Bytes = std::vector<uint8_t>;

inline Bytes ToBytes(std::string_view s) { return Bytes(s.begin(), s.end()); }
inline std::string ToString(const Bytes& b) { return std::string(b.begin(), b.end()); }

struct DriveResult {
  std::u16string text;  // decoders
  Bytes bytes;          // encoders
  // The first failure met, STATUS_OK when none.
  Result failure = STATUS_OK;
  // Calls that made no progress for lack of room and were retried with a
  // larger destination.
  int stalls = 0;
};

inline constexpr int kGuard = 8;
inline constexpr uint8_t kGuardByte = 0xA5;

// Decodes `input` fed in pieces of `chunk` bytes into destinations of `room`
// units. A call that consumes and writes nothing for lack of room is retried
// with twice the room, as a caller would grow its buffer.
inline DriveResult DecodeInPieces(UnicodeDecoder& decoder, const Bytes& input, size_t chunk, int32_t room) {
  DriveResult out;
  size_t pos = 0;
  while (pos < input.size() || pos == 0) {
    const size_t pieceEnd = std::min(input.size(), pos + std::max<size_t>(chunk, 1));
    int32_t callRoom = room;
    while (true) {
      std::vector<Unichar> dest(static_cast<size_t>(callRoom) + kGuard, static_cast<Unichar>(0xA5A5));
      int32_t srcLength = static_cast<int32_t>(pieceEnd - pos);
      int32_t destLength = callRoom;
      const Result r = decoder.Convert(reinterpret_cast<const char*>(input.data() + pos), &srcLength,
                                       dest.data(), &destLength);
      for (int g = 0; g < kGuard; ++g)
        EXPECT_EQ(dest[static_cast<size_t>(callRoom + g)], 0xA5A5) << "written past the destination";
      if (QV_FAILED(r)) {
        out.failure = r;
        return out;
      }
      EXPECT_GE(srcLength, 0);
      EXPECT_LE(srcLength, static_cast<int32_t>(pieceEnd - pos));
      EXPECT_GE(destLength, 0);
      EXPECT_LE(destLength, callRoom);
      out.text.append(dest.begin(), dest.begin() + destLength);
      pos += static_cast<size_t>(srcLength);
      if (r == STATUS_MORE_OUTPUT) {
        if (srcLength == 0 && destLength == 0) {
          ++out.stalls;
          callRoom *= 2;
          EXPECT_LT(callRoom, 1 << 16) << "no room is ever enough";
          if (callRoom >= 1 << 16) return out;
        } else {
          callRoom = room;
        }
        continue;
      }
      EXPECT_TRUE(r == STATUS_OK || r == STATUS_MORE_INPUT) << std::hex << r;
      EXPECT_EQ(pos, pieceEnd) << "success with input left unconsumed";
      pos = pieceEnd;
      break;
    }
    if (input.empty()) break;
  }
  return out;
}

inline DriveResult DecodeAll(UnicodeDecoder& decoder, const Bytes& input) {
  return DecodeInPieces(decoder, input, std::max<size_t>(input.size(), 1),
                        static_cast<int32_t>(2 * input.size() + 2));
}

// Encodes `input` fed in pieces of `chunk` units into destinations of `room`
// bytes, then finishes. Stalls are handled as for decoding.
inline DriveResult EncodeInPieces(UnicodeEncoder& encoder, const std::u16string& input, size_t chunk,
                                  int32_t room, bool finish = true) {
  DriveResult out;
  auto call = [&](const Unichar* src, int32_t available, int32_t callRoom, int32_t* consumed, Result* r) {
    Bytes dest(static_cast<size_t>(callRoom) + kGuard, kGuardByte);
    int32_t srcLength = available;
    int32_t destLength = callRoom;
    *r = src ? encoder.Convert(src, &srcLength, reinterpret_cast<char*>(dest.data()), &destLength)
             : encoder.Finish(reinterpret_cast<char*>(dest.data()), &destLength);
    for (int g = 0; g < kGuard; ++g)
      EXPECT_EQ(dest[static_cast<size_t>(callRoom + g)], kGuardByte) << "written past the destination";
    if (QV_FAILED(*r)) return int32_t{0};
    EXPECT_GE(srcLength, 0);
    EXPECT_LE(srcLength, available);
    EXPECT_GE(destLength, 0);
    EXPECT_LE(destLength, callRoom);
    out.bytes.insert(out.bytes.end(), dest.begin(), dest.begin() + destLength);
    *consumed = src ? srcLength : 0;
    return destLength;
  };

  size_t pos = 0;
  while (pos < input.size()) {
    const size_t pieceEnd = std::min(input.size(), pos + std::max<size_t>(chunk, 1));
    int32_t callRoom = room;
    while (true) {
      int32_t consumed = 0;
      Result r;
      const int32_t written =
          call(input.data() + pos, static_cast<int32_t>(pieceEnd - pos), callRoom, &consumed, &r);
      if (QV_FAILED(r)) {
        out.failure = r;
        return out;
      }
      pos += static_cast<size_t>(consumed);
      if (r == STATUS_ENC_MORE_OUTPUT) {
        if (consumed == 0 && written == 0) {
          ++out.stalls;
          callRoom *= 2;
          EXPECT_LT(callRoom, 1 << 16) << "no room is ever enough";
          if (callRoom >= 1 << 16) return out;
        } else {
          callRoom = room;
        }
        continue;
      }
      if (r == STATUS_ENC_NO_MAPPING) {
        out.failure = r;
        return out;
      }
      EXPECT_TRUE(r == STATUS_OK || r == STATUS_ENC_MORE_INPUT) << std::hex << r;
      EXPECT_EQ(pos, pieceEnd) << "success with input left unconsumed";
      pos = pieceEnd;
      break;
    }
  }
  if (finish) {
    int32_t callRoom = room;
    while (true) {
      int32_t consumed = 0;
      Result r;
      const int32_t written = call(nullptr, 0, callRoom, &consumed, &r);
      if (QV_FAILED(r)) {
        out.failure = r;
        return out;
      }
      if (r != STATUS_ENC_MORE_OUTPUT) {
        EXPECT_EQ(r, STATUS_OK);
        break;
      }
      if (written == 0) {
        ++out.stalls;
        callRoom *= 2;
        if (callRoom >= 1 << 16) {
          ADD_FAILURE() << "Finish never has room enough";
          return out;
        }
      }
    }
  }
  return out;
}

inline DriveResult EncodeAll(UnicodeEncoder& encoder, const std::u16string& input) {
  return EncodeInPieces(encoder, input, std::max<size_t>(input.size(), 1),
                        static_cast<int32_t>(8 * input.size() + 16));
}

// One Convert call with exact counts, for the tables of single-call cases.
struct CallResult {
  Result status;
  int32_t consumed;
  std::u16string text;
  Bytes bytes;
};

inline CallResult DecodeOnce(UnicodeDecoder& decoder, const Bytes& input, int32_t room) {
  std::vector<Unichar> dest(static_cast<size_t>(room) + kGuard, static_cast<Unichar>(0xA5A5));
  int32_t srcLength = static_cast<int32_t>(input.size());
  int32_t destLength = room;
  const Result r =
      decoder.Convert(reinterpret_cast<const char*>(input.data()), &srcLength, dest.data(), &destLength);
  for (int g = 0; g < kGuard; ++g)
    EXPECT_EQ(dest[static_cast<size_t>(room + g)], 0xA5A5) << "written past the destination";
  return {r, srcLength, std::u16string(dest.begin(), dest.begin() + std::clamp(destLength, 0, room)), {}};
}

inline CallResult EncodeOnce(UnicodeEncoder& encoder, const std::u16string& input, int32_t room) {
  Bytes dest(static_cast<size_t>(room) + kGuard, kGuardByte);
  int32_t srcLength = static_cast<int32_t>(input.size());
  int32_t destLength = room;
  const Result r = encoder.Convert(input.data(), &srcLength, reinterpret_cast<char*>(dest.data()), &destLength);
  for (int g = 0; g < kGuard; ++g)
    EXPECT_EQ(dest[static_cast<size_t>(room + g)], kGuardByte) << "written past the destination";
  return {r, srcLength, {}, Bytes(dest.begin(), dest.begin() + std::clamp(destLength, 0, room))};
}

inline CallResult FinishOnce(UnicodeEncoder& encoder, int32_t room) {
  Bytes dest(static_cast<size_t>(room) + kGuard, kGuardByte);
  int32_t destLength = room;
  const Result r = encoder.Finish(reinterpret_cast<char*>(dest.data()), &destLength);
  for (int g = 0; g < kGuard; ++g)
    EXPECT_EQ(dest[static_cast<size_t>(room + g)], kGuardByte) << "written past the destination";
  return {r, 0, {}, Bytes(dest.begin(), dest.begin() + std::clamp(destLength, 0, room))};
}

// Readable forms for failure messages.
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

}  // namespace kelvo::testing
