#include "sources/lines/StepReadChoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace qv {
namespace {

constexpr std::uint64_t kStep = 4 << 20;
constexpr int kEvery = static_cast<int>(StepReadChoice::kTryOtherEvery);
static_assert(StepReadChoice::kTryOtherAtMost == 8 * StepReadChoice::kTryOtherEvery);

// Runs `steps` steps whose ways cost what `mappedCost` and `readCost` say (nanoseconds a byte); gives
// the way each step took (true: mapped).
std::vector<bool> run(StepReadChoice& choice, int steps, double mappedCost, double readCost) {
  std::vector<bool> ways;
  for (int i = 0; i < steps; ++i) {
    const bool map = choice.mapNext();
    ways.push_back(map);
    choice.record(map, kStep, static_cast<std::uint64_t>((map ? mappedCost : readCost) * kStep));
  }
  return ways;
}

long mapped(const std::vector<bool>& ways) {
  return std::count(ways.begin(), ways.end(), true);
}

constexpr int kTry = static_cast<int>(StepReadChoice::kTrySteps);

// Each way is tried first; then the cheaper is taken, and the other is tried kTryOtherEvery steps after
// the last try began, then after twice as many steps each time it is found dearer still, up to
// kTryOtherAtMost.
TEST(StepReadChoiceTest, TakesTheCheaperWayAndTriesTheOtherLessOftenWhileItStaysDearer) {
  for (const bool mapCheaper : {true, false}) {
    const double mapCost = mapCheaper ? 0.05 : 0.2;
    StepReadChoice choice;
    EXPECT_EQ(run(choice, 2 * kTry, mapCost, 0.1), (std::vector<bool>{true, true, false, false}));
    const auto ways = run(choice, 1200, mapCost, 0.1);
    std::vector<int> tries;  // the steps, counted from 1, that took the dearer way
    for (std::size_t i = 0; i < ways.size(); ++i) {
      if (ways[i] != mapCheaper) tries.push_back(static_cast<int>(i) + 2 * kTry + 1);
    }
    std::vector<int> expected;
    for (const int start : {kTry + 1 + kEvery, kTry + 1 + 3 * kEvery, kTry + 1 + 7 * kEvery,
                            kTry + 1 + 15 * kEvery, kTry + 1 + 23 * kEvery, kTry + 1 + 31 * kEvery}) {
      for (int step = 0; step < kTry; ++step) expected.push_back(start + step);
    }
    EXPECT_EQ(tries, expected) << mapCheaper;
  }
}

// Runs one step the way the choice asks, at `cost` nanoseconds a byte whichever way it took.
bool step(StepReadChoice& choice, double cost) {
  const bool map = choice.mapNext();
  choice.record(map, kStep, static_cast<std::uint64_t>(cost * kStep));
  return map;
}

// A step is only ever slowed: a slow first step of a way (a cold start), or one slow step of a try, does
// not make the way look dearer than its other steps show.
TEST(StepReadChoiceTest, OneSlowStepOfATryDoesNotDecideIt) {
  StepReadChoice choice;
  EXPECT_TRUE(step(choice, 0.3));  // the first map, cold
  EXPECT_TRUE(step(choice, 0.05));
  EXPECT_FALSE(step(choice, 0.1));
  EXPECT_FALSE(step(choice, 0.1));
  const auto ways = run(choice, kEvery - kTry, 0.05, 0.1);
  EXPECT_EQ(mapped(ways), kEvery - kTry) << "the map is taken from the first try's end";

  // A try of reads, slowed once, that finds reads cheaper now: the choice turns at its end.
  EXPECT_FALSE(step(choice, 0.5));
  EXPECT_FALSE(step(choice, 0.02));
  EXPECT_FALSE(choice.mapNext());
}

// The way taken is left within fifteen steps once it costs twice the other, and not for a slowed run of six
// steps; the way not taken is taken from its first try on once it has become the cheaper.
TEST(StepReadChoiceTest, TurnsSoonAfterTheCostsDoButNotForARunOfSlowSteps) {
  StepReadChoice choice;
  run(choice, 2 * kEvery, 0.05, 0.1);
  const auto risen = run(choice, 20, 0.2, 0.1);
  EXPECT_EQ(std::find(risen.begin(), risen.end(), false) - risen.begin(), 15);
  EXPECT_EQ(mapped(risen), 15) << "read from the turn on";

  const auto fallen = run(choice, 3 * kEvery, 0.05, 0.1);
  const auto firstMap = std::find(fallen.begin(), fallen.end(), true);
  ASSERT_LT(firstMap - fallen.begin(), kEvery);
  EXPECT_EQ(mapped({firstMap, fallen.end()}), (fallen.end() - firstMap) - kTry)
      << "only the one try of reads";

  for (int slow = 0; slow < 6; ++slow) ASSERT_TRUE(step(choice, 0.3));
  EXPECT_TRUE(choice.mapNext());
}

}  // namespace
}  // namespace qv
