// Drives a decoder the way a streaming caller does: the bytes arrive in
// pieces and each Convert gets a fixed room. Every destination is followed by
// guard units that must survive, and every count is checked against what was
// offered.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/unicode_converters.h"

namespace kelvo::basetest {

struct DecodeRun {
  std::u16string text;
  Result failure = STATUS_OK;   // first failure met, if any
  bool heldAtEnd = false;       // the last call ended inside a character
  bool stuck = false;           // a call made no progress with room offered
  friend bool operator==(const DecodeRun&, const DecodeRun&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const DecodeRun& run) {
  os << "text=";
  for (char16_t u : run.text) os << std::hex << static_cast<unsigned>(u) << ' ';
  return os << "failure=" << run.failure << std::dec << " heldAtEnd=" << run.heldAtEnd << " stuck=" << run.stuck;
}

inline constexpr Unichar kGuardUnit = 0xA5A5;
inline constexpr int32_t kGuardUnits = 4;

inline DecodeRun DecodeInPieces(UnicodeDecoder* dec, std::string_view bytes, size_t piece, int32_t room) {
  DecodeRun run;
  std::vector<Unichar> buf(static_cast<size_t>(room + kGuardUnits));
  for (size_t pos = 0; pos < bytes.size();) {
    size_t n = std::min(piece, bytes.size() - pos);
    size_t offset = 0;
    while (offset < n) {
      std::fill(buf.begin(), buf.end(), kGuardUnit);
      int32_t consumed = static_cast<int32_t>(n - offset);
      int32_t written = room;
      Result r = dec->Convert(bytes.data() + pos + offset, &consumed, buf.data(), &written);
      for (int32_t g = 0; g < kGuardUnits; ++g)
        EXPECT_EQ(buf[static_cast<size_t>(room + g)], kGuardUnit) << "written past the room";
      if (QV_FAILED(r)) {
        run.failure = r;
        return run;
      }
      EXPECT_GE(consumed, 0);
      EXPECT_LE(consumed, static_cast<int32_t>(n - offset));
      EXPECT_GE(written, 0);
      EXPECT_LE(written, room);
      run.text.append(buf.data(), static_cast<size_t>(std::clamp(written, 0, room)));
      offset += static_cast<size_t>(std::clamp(consumed, 0, static_cast<int32_t>(n - offset)));
      run.heldAtEnd = r == STATUS_MORE_INPUT;
      if (r == STATUS_OK || r == STATUS_MORE_INPUT) {
        EXPECT_EQ(offset, n) << "input left after status " << std::hex << r;
        break;
      }
      EXPECT_EQ(r, STATUS_MORE_OUTPUT);
      if (consumed == 0 && written == 0) {
        run.stuck = true;
        return run;
      }
    }
    pos += n;
  }
  return run;
}

inline DecodeRun DecodeWhole(UnicodeDecoder* dec, std::string_view bytes) {
  return DecodeInPieces(dec, bytes, std::max<size_t>(bytes.size(), 1), static_cast<int32_t>(bytes.size() + 16));
}

}  // namespace kelvo::basetest
