/*
 * Checks what a wait reports for wake events and timers. Most checks poll with a zero timeout, so
 * they see the state of a handle without blocking.
 */
#include <gtest/gtest.h>

#include "os/wait/WaitForAny.h"
#include "os/wait/WaitableTimer.h"
#include "os/wait/WakeEvent.h"

namespace qv::os {
namespace {

std::optional<std::size_t> readyNow(std::initializer_list<int> handles) {
  auto woke = waitForAny(std::span<const int>(handles.begin(), handles.size()), 0);
  EXPECT_TRUE(woke);
  // A failed wait is recorded as a test failure and then looks like nothing ready.
  return woke ? *woke : std::nullopt;
}

TEST(WaitObjectsTest, AWakeEventWakesOnceForSeveralSets) {
  auto wake = WakeEvent::create();
  ASSERT_TRUE(wake);
  EXPECT_EQ(readyNow({-1, wake->handle()}), std::nullopt);
  wake->set();
  wake->set();
  // The entry of -1 is never ready but keeps its place, so the event is reported as index 1.
  EXPECT_EQ(readyNow({-1, wake->handle()}), 1u);
  EXPECT_TRUE(wake->consume());
  EXPECT_FALSE(wake->consume());
  EXPECT_EQ(readyNow({wake->handle()}), std::nullopt);
}

TEST(WaitObjectsTest, ATimerStaysDueUntilArmedAgain) {
  auto timer = WaitableTimer::create();
  ASSERT_TRUE(timer);
  EXPECT_EQ(readyNow({timer->handle()}), std::nullopt) << "a new timer is not armed";
  ASSERT_TRUE(timer->arm(0));
  auto woke = waitForAny(std::span<const int>(std::array{timer->handle()}), 10'000);
  ASSERT_TRUE(woke);
  EXPECT_EQ(*woke, 0u);
  EXPECT_EQ(readyNow({timer->handle()}), 0u) << "manual reset";
  // Arming again with a distant time clears the due state.
  ASSERT_TRUE(timer->arm(3'600'000'000'000));
  EXPECT_EQ(readyNow({timer->handle()}), std::nullopt);
}

}  // namespace
}  // namespace qv::os
