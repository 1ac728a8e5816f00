#include "eventlog/rows/EventPauseCounts.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(EventPauseCountsTest, DroppedRowsCountOnlyThoseTheTabHeldAtItsPause) {
  constexpr std::uint64_t kNoMark = ~std::uint64_t{0};
  struct Case {
    EventPauseCounts counts;
    std::uint64_t dropped;
  };
  const Case cases[] = {
      {{1'000, 900, 1'000, 100}, 0},    // nothing dropped since the pause
      {{1'050, 900, 1'000, 100}, 50},   // 50 of the held rows left
      {{5'000, 900, 1'000, 100}, 900},  // more left than the tab held: stops at the rows held
      {{5'000, 900, 1'000, kNoMark}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(eventLogRowsDroppedSincePause(c.counts), c.dropped);
}

}  // namespace
}  // namespace qv
