// The framework behind the API starts once, whichever threads ask first.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "api/runtime.h"
#include "kelvo/kelvo.hpp"

namespace {

// Eight threads wait for one another, then look up a charset and decode with it as nearly together
// as they can; afterwards the start count must be 1 and each thread must have its right name and
// text. Each writes only its own slot of the vectors, which are read after the joins, so no lock
// is needed.
TEST(ApiStart, ThreadsAskingAtOnceStartTheFrameworkOnce) {
  ASSERT_EQ(kelvo::api::StartCount(), 0) << "this test must run first in its process";
  constexpr int kThreads = 8;
  std::atomic<int> ready{0};
  std::vector<std::string> names(kThreads);
  std::vector<std::string> decoded(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      // Spins until the last thread has come, so that the first calls overlap rather than follow
      // one another.
      while (ready.load() < kThreads) {
      }
      auto charset = kelvo::Charset::for_label(t % 2 ? "latin1" : "sjis");
      if (!charset) return;
      names[static_cast<size_t>(t)] = charset->name();
      auto text = kelvo::decode_to_utf8(*charset, t % 2 ? "caf\xE9" : "\x82\xA0");
      if (text) decoded[static_cast<size_t>(t)] = text->text;
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(kelvo::api::StartCount(), 1);
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(names[static_cast<size_t>(t)], t % 2 ? "ISO-8859-1" : "Shift_JIS");
    EXPECT_EQ(decoded[static_cast<size_t>(t)], t % 2 ? "caf\xC3\xA9" : "\xE3\x81\x82");
  }
}

}  // namespace
