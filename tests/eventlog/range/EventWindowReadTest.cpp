/*
 * Checks readEventWindow against a synthetic log in which a record's number fixes its write time,
 * so a test can name a time range by its first and last record. The harness turns those numbers
 * into bounds, supplies the channel factory and returns the result. The tests then compare the
 * kept ids, the `more` flag, the problem sentences and the two error fields.
 */
#include "eventlog/range/EventWindowRead.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "eventlog/synthetic/SyntheticChannel.h"
#include "eventlog/synthetic/SyntheticClockFixture.h"

namespace qv {
namespace {

// Record n of a log of 100 events was written (100 - n) ms before the standing clock's time.
struct WindowHarness {
  ManualSyntheticClock clock;

  // The lambda captures a copy of the clock rather than `this`. The channel text must be a valid
  // synthetic spec, because the parse result is dereferenced directly.
  EventChannelFactory factory() const {
    return [clock = clock](const EventLogSource& source) -> Result<std::unique_ptr<IEventChannel>> {
      auto control =
          std::make_shared<SyntheticEventControl>(*parseSyntheticSpec(source.channel), clock.clock());
      return std::unique_ptr<IEventChannel>(std::make_unique<SyntheticChannel>(std::move(control)));
    };
  }
  // Record 40 gives 60 ms before now, and record 100 gives now itself.
  std::int64_t timeOf(std::uint64_t n) const {
    return clock.now() - static_cast<std::int64_t>(100 - n) * kTicksPerMillisecond;
  }
  EventQueryResult read(std::uint64_t first, std::uint64_t last, bool newestFirst, std::size_t maxEvents,
                        const std::atomic<bool>* cancel = nullptr) const {
    return readEventWindow(factory(), u"Varnek-Synthetic/render-us=0/message-us=0/history=100", {},
                           timeOf(first), timeOf(last), newestFirst, maxEvents, cancel);
  }
};

std::vector<std::uint64_t> windowIds(const EventQueryResult& result) {
  std::vector<std::uint64_t> ids;
  for (const CapturedEvent& event : result.events) ids.push_back(event.recordId);
  return ids;
}

TEST(EventWindowReadTest, BothBoundsAreInsideAndTheKeptEventsAreTheOnesNearestTheChosenEnd) {
  WindowHarness h;
  const EventQueryResult newest = h.read(40, 49, true, 3);
  // Even when read newest first, the kept events come back in ascending order.
  EXPECT_EQ(windowIds(newest), (std::vector<std::uint64_t>{47, 48, 49}));
  EXPECT_TRUE(newest.more);
  EXPECT_EQ(newest.problems, std::vector<std::u16string>{
                                 u"more than 3 events before the trigger - the 3 nearest it were kept"});
  const EventQueryResult oldest = h.read(40, 49, false, 3);
  EXPECT_EQ(windowIds(oldest), (std::vector<std::uint64_t>{40, 41, 42}));
  EXPECT_TRUE(oldest.more);
  // Ten events fit under the maximum of 100, so nothing is cut and no problem is reported.
  const EventQueryResult all = h.read(40, 49, true, 100);
  EXPECT_EQ(all.events.size(), 10u);
  EXPECT_FALSE(all.more);
  EXPECT_TRUE(all.problems.empty());
}

TEST(EventWindowReadTest, ACancelledReadKeepsNothingAndNoFactoryIsAReadError) {
  WindowHarness h;
  const std::atomic<bool> cancelled{true};
  EXPECT_TRUE(h.read(1, 100, true, 100, &cancelled).events.empty());
  // The empty braces make a factory with no target, which has to end as a sentence in readError.
  const EventQueryResult none = readEventWindow({}, u"Journal", {}, 0, 1, true, 10, nullptr);
  EXPECT_EQ(none.readError, u"event logs cannot be read here");
  EventFilter bad;
  bad.eventIds = u"x-y";
  const EventQueryResult refused =
      readEventWindow(h.factory(), u"Varnek-Synthetic/history=1", bad, 0, h.timeOf(100), true, 10, nullptr);
  EXPECT_TRUE(refused.invalidFilter.starts_with(u"the event filter cannot be used: "))
      << toUtf8(refused.invalidFilter);
}

}  // namespace
}  // namespace qv
