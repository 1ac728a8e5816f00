#include "sources/lines/LineCountHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace qv {
namespace {

// Several scans at once, as several documents index: each caller sees each of its parts run exactly once
// by the time run() returns, however the helpers are shared out.
TEST(LineCountHelpersTest, EveryPartRunsOnceBeforeItsCallerGoesOn) {
  constexpr int kCallers = 6;
  constexpr int kRounds = 200;
  std::atomic<int> faults{0};
  std::vector<std::thread> callers;
  for (int caller = 0; caller < kCallers; ++caller) {
    callers.emplace_back([&, caller] {
      for (int round = 0; round < kRounds; ++round) {
        const std::size_t parts = 1 + static_cast<std::size_t>((caller + round) % 7);
        std::vector<std::atomic<int>> runs(parts);
        LineCountHelpers::run(parts, [&](std::size_t part) { runs[part].fetch_add(1); });
        for (const std::atomic<int>& count : runs)
          if (count.load() != 1) faults.fetch_add(1);
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(faults.load(), 0);
}

TEST(LineCountHelpersTest, NoPartsRunsNothing) {
  int runs = 0;
  LineCountHelpers::run(0, [&](std::size_t) { ++runs; });
  EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace qv
