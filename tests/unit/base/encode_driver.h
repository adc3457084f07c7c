// Drives an encoder the way a streaming caller does: the text arrives in
// pieces, each Convert gets a fixed room, characters reported unrepresentable
// are skipped (their positions recorded), and Finish is called until it has
// written everything. Every call's destination is followed by guard bytes
// that must survive, and every count is checked against what was offered.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/unicode_converters.h"

namespace kelvo::basetest {

struct EncodeRun {
  std::string bytes;
  std::vector<size_t> unmapped;  // positions in the text
  Result failure = STATUS_OK;    // first failure met, if any
  bool stuck = false;            // a call made no progress with room offered
  friend bool operator==(const EncodeRun&, const EncodeRun&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const EncodeRun& run) {
  os << "bytes=";
  for (unsigned char b : run.bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    os << kHex[b >> 4] << kHex[b & 15] << ' ';
  }
  os << "unmapped={";
  for (size_t p : run.unmapped) os << p << ',';
  return os << "} failure=" << std::hex << run.failure << std::dec << " stuck=" << run.stuck;
}

inline constexpr unsigned char kGuardByte = 0xA5;
inline constexpr int32_t kGuardLength = 8;

inline EncodeRun EncodeInPieces(UnicodeEncoder* enc, std::u16string_view text, size_t piece, int32_t room) {
  EncodeRun run;
  std::vector<char> buf(static_cast<size_t>(room + kGuardLength));
  auto call = [&](auto&& op, int32_t* written) {
    std::fill(buf.begin(), buf.end(), static_cast<char>(kGuardByte));
    *written = room;
    Result r = op(buf.data(), written);
    EXPECT_GE(*written, 0);
    EXPECT_LE(*written, room);
    for (int32_t g = 0; g < kGuardLength; ++g)
      EXPECT_EQ(static_cast<unsigned char>(buf[static_cast<size_t>(room + g)]), kGuardByte) << "written past the room";
    run.bytes.append(buf.data(), static_cast<size_t>(std::clamp(*written, 0, room)));
    return r;
  };

  for (size_t pos = 0; pos < text.size();) {
    size_t n = std::min(piece, text.size() - pos);
    const Unichar* chunk = text.data() + pos;
    size_t offset = 0;
    while (offset < n) {
      int32_t consumed = static_cast<int32_t>(n - offset);
      int32_t written = 0;
      Result r = call(
          [&](char* out, int32_t* outLength) { return enc->Convert(chunk + offset, &consumed, out, outLength); },
          &written);
      EXPECT_GE(consumed, 0);
      EXPECT_LE(consumed, static_cast<int32_t>(n - offset));
      offset += static_cast<size_t>(std::clamp(consumed, 0, static_cast<int32_t>(n - offset)));
      if (r == STATUS_ENC_NO_MAPPING) {
        run.unmapped.push_back(pos + offset - 1);
      } else if (QV_FAILED(r)) {
        run.failure = r;
        return run;
      } else if (r == STATUS_OK) {
        EXPECT_EQ(offset, n) << "STATUS_OK with input left";
        break;
      } else if (r == STATUS_ENC_MORE_OUTPUT) {
        if (consumed == 0 && written == 0) {
          run.stuck = true;
          return run;
        }
      } else {
        ADD_FAILURE() << "unexpected status " << std::hex << r;
        return run;
      }
    }
    pos += n;
  }
  for (;;) {
    int32_t written = 0;
    Result r = call([&](char* out, int32_t* outLength) { return enc->Finish(out, outLength); }, &written);
    if (r == STATUS_OK) break;
    if (QV_FAILED(r)) {
      run.failure = r;
      break;
    }
    EXPECT_EQ(r, STATUS_ENC_MORE_OUTPUT);
    if (written == 0) {
      run.stuck = true;
      break;
    }
  }
  return run;
}

// One call with ample room, then Finish: the reference a streamed run must match.
inline EncodeRun EncodeWhole(UnicodeEncoder* enc, std::u16string_view text) {
  return EncodeInPieces(enc, text, std::max<size_t>(text.size(), 1), static_cast<int32_t>(text.size() * 64 + 512));
}

}  // namespace kelvo::basetest
