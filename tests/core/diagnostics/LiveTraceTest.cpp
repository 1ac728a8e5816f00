/*
 * Exercises the event array behind live tracing. A non-empty variable switches a buffer on;
 * record() then takes the next slot, from whichever thread calls it, and a PerfScope records one
 * event when it ends. Each test builds its own buffer, so counts start at zero.
 */
#include "core/diagnostics/LiveTrace.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace qv {
namespace {

TEST(LiveTraceTest, UnsetOrEmptyVariableLeavesTracingOffWithoutAnArray) {
  for (const auto& variable : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
    LiveTraceBuffer buffer(variable);
    EXPECT_FALSE(buffer.enabled());
    EXPECT_EQ(buffer.events(), nullptr);
    buffer.record(1, 2, 3);
    EXPECT_EQ(buffer.count(), 0);
    // A scope on a buffer that is off must leave the count alone too.
    PerfScope scope(4, 5, buffer);
    scope.end();
    EXPECT_EQ(buffer.count(), 0);
  }
}

TEST(LiveTraceTest, EventsPastTheEndAreDroppedAndTheCountGoesOn) {
  LiveTraceBuffer buffer(std::string("1"));
  ASSERT_TRUE(buffer.enabled());
  EXPECT_EQ(buffer.variable(), u"1");
  for (std::size_t i = 0; i < kLiveTraceEvents; ++i) buffer.record(7, i, 0);
  buffer.record(9, 999, 42);  // the 1,048,577th
  EXPECT_EQ(buffer.count(), 1'048'577);
  // The last slot still holds the final event of the loop, kind 7, so the extra event with kind 9
  // did not overwrite it.
  const LiveTraceEvent& last = buffer.events()[kLiveTraceEvents - 1];
  EXPECT_EQ(last.kind, 7);
  EXPECT_EQ(last.value, kLiveTraceEvents - 1);
  EXPECT_NE(last.stamp, 0);
}

TEST(LiveTraceTest, ConcurrentWritersNeverShareASlot) {
  LiveTraceBuffer buffer(std::string("on"));
  constexpr int kThreads = 4;
  constexpr std::uint64_t kEach = 10'000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&buffer, t] {
      for (std::uint64_t i = 0; i < kEach; ++i) buffer.record(static_cast<std::uint8_t>(t), i, 1);
    });
  }
  // The slots are read without locking below, so the writers must have finished.
  for (auto& thread : threads) thread.join();
  ASSERT_EQ(buffer.count(), kThreads * static_cast<std::int64_t>(kEach));
  std::vector<std::uint64_t> perThread(kThreads, 0);
  // The kind carries the thread's number, so the 40,000 slots must split into four tallies of
  // 10,000; an event overwritten by another thread takes one from its writer's tally.
  for (std::int64_t i = 0; i < buffer.count(); ++i) ++perThread[buffer.events()[i].kind];
  for (auto n : perThread) EXPECT_EQ(n, kEach);
}

TEST(LiveTraceTest, ScopeRecordsOneEventWithItsKindAndValue) {
  LiveTraceBuffer buffer(std::string("on"));
  {
    PerfScope scope(3, 77, buffer);
    scope.end();
    // Neither the second call nor the destructor may record again.
    scope.end();
  }
  { PerfScope scope(4, 88, buffer); }
  // One event comes from the explicit end and one from the destructor of the second scope.
  ASSERT_EQ(buffer.count(), 2);
  EXPECT_EQ(buffer.events()[0].kind, 3);
  EXPECT_EQ(buffer.events()[0].value, 77u);
  EXPECT_EQ(buffer.events()[1].kind, 4);
  EXPECT_EQ(buffer.events()[1].value, 88u);
}

}  // namespace
}  // namespace qv
