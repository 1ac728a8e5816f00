#include "app/framehost/timers/FeatureTimer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/framehost/timers/ManualTimerClock.h"
#include "support/window/QtWaitFor.h"

namespace qv::app {
namespace {

TEST(FeatureTimerTest, AOneShotFiresOnceAndARepeatingOneUntilItIsStopped) {
  int once = 0;
  int repeated = 0;
  FeatureTimer oneShot(FeatureTimer::Kind::OneShot, [&] { ++once; });
  FeatureTimer repeating(FeatureTimer::Kind::Repeating, [&] { ++repeated; });
  EXPECT_FALSE(oneShot.isActive());

  oneShot.start(60'000);
  oneShot.start(1);  // a second start moves the one waiting
  repeating.start(1);
  ASSERT_TRUE(test::waitForQtCondition([&] { return once == 1 && repeated >= 3; }));
  EXPECT_FALSE(oneShot.isActive());
  EXPECT_EQ(once, 1);
  EXPECT_TRUE(repeating.isActive());
  repeating.stop();
  EXPECT_FALSE(repeating.isActive());
}

TEST(FeatureTimerTest, ATimerGoneBeforeItsTimeNeverFires) {
  int fired = 0;
  {
    FeatureTimer timer(FeatureTimer::Kind::OneShot, [&] { ++fired; });
    timer.start(1);
  }
  FeatureTimer witness(FeatureTimer::Kind::OneShot, [] {});
  witness.start(20);
  ASSERT_TRUE(test::waitForQtCondition([&] { return !witness.isActive(); }));
  EXPECT_EQ(fired, 0);
}

TEST(FeatureTimerTest, OnAManualClockTimersFireOnlyAsItMovesInTheOrderOfTheirMoments) {
  ManualTimerClock clock;
  std::vector<std::string> fired;
  const auto at = [&](const char* name) {
    fired.push_back(name + std::string("@") + std::to_string(clock.now()));
  };
  FeatureTimer late(FeatureTimer::Kind::OneShot, [&] { at("late"); });
  FeatureTimer every(FeatureTimer::Kind::Repeating, [&] { at("every"); });
  std::unique_ptr<FeatureTimer> chained;
  FeatureTimer first(FeatureTimer::Kind::OneShot, [&] {
    at("first");
    chained->start(5);  // started by a handler: due within the same move
  });
  chained = std::make_unique<FeatureTimer>(FeatureTimer::Kind::OneShot, [&] { at("chained"); });

  late.start(1'000);
  late.start(250);  // a second start moves the one waiting
  every.start(100);
  first.start(100);  // due with `every`, started after it
  clock.advance(99);
  EXPECT_TRUE(fired.empty());
  clock.advance(201);
  EXPECT_EQ(fired, (std::vector<std::string>{"every@100", "first@100", "chained@105", "every@200", "late@250",
                                             "every@300"}));
  EXPECT_FALSE(late.isActive());
  EXPECT_TRUE(every.isActive());

  // A stopped timer and one that is gone fire no more.
  fired.clear();
  every.stop();
  chained->start(10);
  chained.reset();
  clock.advance(10'000);
  EXPECT_TRUE(fired.empty());
}

TEST(FeatureTimerTest, TimersLeftWhenTheManualClockGoesNoLongerFire) {
  int fired = 0;
  auto clock = std::make_unique<ManualTimerClock>();
  FeatureTimer timer(FeatureTimer::Kind::Repeating, [&] { ++fired; });
  timer.start(1);
  clock->advance(3);
  EXPECT_EQ(fired, 3);
  clock.reset();
  EXPECT_FALSE(timer.isActive());
  timer.start(1);
  EXPECT_FALSE(timer.isActive());
  EXPECT_EQ(ManualTimerClock::installed(), nullptr);
}

}  // namespace
}  // namespace qv::app
