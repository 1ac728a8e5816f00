#include "documents/live/GrowthHistory.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(GrowthHistoryTest, GrowthWithinAMillisecondThatContinuesTheLastSampleExtendsIt) {
  GrowthHistory history(100);
  history.add(0, 10, 1'000'000);
  history.add(10, 25, 1'000'000 + GrowthHistory::kMergeTicks - 1);
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history.at(0).to, 25u);
  history.add(25, 30, 1'000'000 + 2 * GrowthHistory::kMergeTicks);  // later: a sample of its own
  history.add(31, 40, 1'000'000 + 2 * GrowthHistory::kMergeTicks);  // not continuing: its own too
  EXPECT_EQ(history.size(), 3u);
}

TEST(GrowthHistoryTest, EmptyAndOutOfOrderGrowthIsNotRecorded) {
  GrowthHistory history(100);
  history.add(10, 10, 0);
  history.add(20, 10, 0);
  EXPECT_EQ(history.size(), 0u);
  history.add(0, 50, 0);
  history.add(40, 60, 99'999'999);  // starts before the newest sample ends
  EXPECT_EQ(history.size(), 1u);
}

TEST(GrowthHistoryTest, StorageDoublesUpToTheCapacityThenOverwritesTheOldest) {
  GrowthHistory history(100);
  const std::int64_t apart = 2 * GrowthHistory::kMergeTicks;
  for (std::uint64_t i = 0; i < 250; ++i)
    history.add(i * 10, i * 10 + 5, static_cast<std::int64_t>(i) * apart);
  EXPECT_EQ(history.size(), 100u);
  EXPECT_EQ(history.at(0).from, 1500u);  // the oldest kept: sample 150
  EXPECT_EQ(history.at(99).from, 2490u);
  EXPECT_EQ(history.memoryBytes(), 100 * sizeof(GrowthSample));

  history.clear();
  EXPECT_EQ(history.size(), 0u);
  EXPECT_EQ(history.memoryBytes(), 100 * sizeof(GrowthSample));  // the storage stays
  EXPECT_EQ(GrowthHistory(0).capacity(), 2u);
}

TEST(GrowthHistoryTest, ObservedAtFindsTheSampleHoldingAPosition) {
  GrowthHistory history(2);
  history.add(100, 200, 1'000'000);
  history.add(200, 300, 2'000'000);
  history.add(300, 400, 3'000'000);  // the ring holds two samples: the first is gone
  struct Case {
    std::uint64_t position;
    std::optional<std::int64_t> time;
  };
  const Case cases[] = {
      {0, std::nullopt}, {150, std::nullopt},  // there when the document was opened, or forgotten
      {200, 2'000'000},  {299, 2'000'000},    {300, 3'000'000}, {399, 3'000'000}, {400, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(history.observedAt(c.position), c.time) << c.position;
}

}  // namespace
}  // namespace qv
