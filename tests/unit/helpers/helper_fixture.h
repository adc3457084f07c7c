// Creating the helper components for tests, and drivers that run a decode
// or encode over a whole input the way a converter does: any chunking of
// the input, any output room, guard units after every destination.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/qv_ptr.h"
#include "services/table_decode_helper.h"
#include "services/table_encode_helper.h"

namespace kelvo::test {

inline QvPtr<DecodeHelper> NewDecodeHelper() {
  QvPtr<DecodeHelper> h;
  EXPECT_EQ(CreateTableDecodeHelper(nullptr, DecodeHelper::IID, h.StartAssignmentVoid()), STATUS_OK);
  return h;
}

inline QvPtr<EncodeHelper> NewEncodeHelper() {
  QvPtr<EncodeHelper> h;
  EXPECT_EQ(CreateTableEncodeHelper(nullptr, EncodeHelper::IID, h.StartAssignmentVoid()), STATUS_OK);
  return h;
}

inline constexpr Unichar kGuardUnit = 0xBEEF;
inline constexpr char kGuardByte = static_cast<char>(0xCC);
inline constexpr int kGuards = 8;

// One decode step: src in, srcLength/destLength in/out, status out.
using DecodeStep = std::function<Result(const char* src, int32_t* srcLength, Unichar* dest, int32_t* destLength)>;

struct DecodeRun {
  std::u16string out;
  std::string held;  // bytes left unconsumed at the end (a cut sequence)
  friend bool operator==(const DecodeRun&, const DecodeRun&) = default;
};

// Feeds `input` in chunks of `chunk` bytes with `room` units of output per
// call; bytes a step leaves unconsumed on STATUS_MORE_INPUT are kept and
// offered again with the next chunk, as the buffered decoders do. Checks
// the counts against the buffers and the guards after every destination.
inline DecodeRun RunDecode(const DecodeStep& step, const std::string& input, size_t chunk, int32_t room) {
  DecodeRun run;
  std::string pending;
  for (size_t pos = 0; pos < input.size() || (pos == 0 && input.empty());) {
    const size_t take = std::min(chunk, input.size() - pos);
    pending += input.substr(pos, take);
    pos += take;
    for (;;) {
      std::vector<Unichar> dest(static_cast<size_t>(room) + kGuards, kGuardUnit);
      int32_t srcLength = static_cast<int32_t>(pending.size()), destLength = room;
      const Result r = step(pending.data(), &srcLength, dest.data(), &destLength);
      EXPECT_TRUE(r == STATUS_OK || r == STATUS_MORE_INPUT || r == STATUS_MORE_OUTPUT) << std::hex << r;
      EXPECT_GE(srcLength, 0);
      EXPECT_LE(srcLength, static_cast<int32_t>(pending.size()));
      EXPECT_GE(destLength, 0);
      EXPECT_LE(destLength, room);
      for (size_t g = static_cast<size_t>(room); g < dest.size(); ++g)
        if (dest[g] != kGuardUnit) ADD_FAILURE() << "written past the destination";
      run.out.append(dest.begin(), dest.begin() + destLength);
      pending.erase(0, static_cast<size_t>(srcLength));
      if (r == STATUS_OK) {
        EXPECT_TRUE(pending.empty());
      }
      if (r != STATUS_MORE_OUTPUT) break;
      if (srcLength == 0 && destLength == 0) {
        ADD_FAILURE() << "no progress with room " << room;
        break;
      }
    }
    if (input.empty()) break;
  }
  run.held = pending;
  return run;
}

}  // namespace kelvo::test
