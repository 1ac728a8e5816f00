/*
 * Reads stretches of event logs between two times and checks which events come back, together with
 * the notes, warnings and errors in the result. RangeHarness opens synthetic logs on a stopped
 * clock and turns a record number into the time it was written, so a window can be set by record
 * numbers and compared with exact ids. One test uses a saved log instead, for times finer than a
 * millisecond. The last ones look up events by id and write a captured event as JSON.
 */
#include "eventlog/range/EventRangeRead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "core/text/utf/Utf.h"
#include "core/time/LocalTime.h"
#include "eventlog/synthetic/EventChannelFactory.h"
#include "eventlog/synthetic/SyntheticChannel.h"
#include "eventlog/synthetic/SyntheticClockFixture.h"
#include "support/files/SharedFixtures.h"

namespace qv {
namespace {

// Later than the events read here, and still half the 64-bit range away from overflow if something
// is added to it.
constexpr std::int64_t kLatestTime = std::numeric_limits<std::int64_t>::max() / 2;

// Synthetic logs on a clock that stands still: record n of a log with `history` events was written
// (history - n) ms before the clock's time.
struct RangeHarness {
  ManualSyntheticClock clock;

  EventChannelFactory factory() const {
    // The clock is captured by copy, so the factory keeps no pointer to the harness. Each call
    // makes a new control from the channel text, which must be a valid synthetic spec because the
    // parsed value is used directly.
    return [clock = clock](const EventLogSource& source) -> Result<std::unique_ptr<IEventChannel>> {
      auto control =
          std::make_shared<SyntheticEventControl>(*parseSyntheticSpec(source.channel), clock.clock());
      return std::unique_ptr<IEventChannel>(std::make_unique<SyntheticChannel>(std::move(control)));
    };
  }
  // With 100 events, record 50 was written 50 ms before the clock's time. The history given here
  // must be that of the log being read, or the times belong to other records. timeOf(0) lies one
  // millisecond before the first record.
  std::int64_t timeOf(std::uint64_t n, std::uint64_t history = 100) const {
    return clock.now() - static_cast<std::int64_t>(history - n) * kTicksPerMillisecond;
  }
  EventRangeResult read(std::u16string_view settings, std::int64_t from, std::int64_t to,
                        EventRangeDirection direction, std::size_t maxCount = 1'000,
                        const EventFilter& filter = {}) const {
    const std::u16string source = u"Varnek-Synthetic/render-us=0/message-us=0" + std::u16string(settings);
    return readEventRange(factory(), source, filter, from, to, direction, maxCount, nullptr, false);
  }
};

std::vector<std::uint64_t> recordIds(const EventRangeResult& result) {
  std::vector<std::uint64_t> ids;
  for (const CapturedEvent& event : result.events) ids.push_back(event.recordId);
  return ids;
}

// Both ends are included, so 51 to 60 gives ten ids.
std::vector<std::uint64_t> idRange(std::uint64_t first, std::uint64_t last) {
  std::vector<std::uint64_t> ids;
  for (std::uint64_t id = first; id <= last; ++id) ids.push_back(id);
  return ids;
}

TEST(EventRangeReadTest, AWindowAfterTheTriggerExcludesTheTriggersOwnTime) {
  RangeHarness h;
  const EventRangeResult result =
      h.read(u"/history=100", h.timeOf(50), h.timeOf(60), EventRangeDirection::AfterTrigger);
  EXPECT_TRUE(result.error.empty() && result.warnings.empty() && result.notes.empty());
  // The start bound is record 50's own time and is left out, while record 60, exactly on the end
  // bound, is kept.
  EXPECT_EQ(recordIds(result), idRange(51, 60));
  EXPECT_EQ(result.events.front().message.size(), 120u);
  // Providers repeat every eight records by the remainder of the record number: 51 divided by 8
  // leaves 3.
  EXPECT_EQ(result.events.front().provider, u"Synthetic-Provider-3");
  EXPECT_FALSE(result.events.front().cut);
}

TEST(EventRangeReadTest, AnEndBoundInsideAMillisecondStillHoldsTheEventAtIt) {
  VARNEK_REQUIRE_SHARED_FIXTURES();
  // A saved log's times have ticks below the millisecond, the query's text whole milliseconds.
  const std::u16string evtx = utf8ToUtf16(test::sharedFixture("evtx/sysmon.evtx"));
  const EventRangeResult all = readEventRange(openEventLogChannel, evtx, {}, 0, kLatestTime,
                                              EventRangeDirection::AfterTrigger, 50, nullptr, false);
  ASSERT_TRUE(all.error.empty()) << toUtf8(all.error);
  // Only a time with ticks left over below the millisecond can show the rounding, so the first
  // such event is taken.
  const auto inside = std::find_if(all.events.begin(), all.events.end(),
                                   [](const CapturedEvent& e) { return e.time % kTicksPerMillisecond != 0; });
  ASSERT_NE(inside, all.events.end());
  // The window is one tick wide and ends at the event. If the event lies 5,000 ticks past a whole
  // millisecond, an end bound cut down to that millisecond would come 5,000 ticks too early and
  // lose it.
  const EventRangeResult upTo = readEventRange(openEventLogChannel, evtx, {}, inside->time - 1, inside->time,
                                               EventRangeDirection::AfterTrigger, 50, nullptr, true);
  ASSERT_TRUE(upTo.error.empty()) << toUtf8(upTo.error);
  ASSERT_FALSE(upTo.events.empty());
  EXPECT_EQ(upTo.events.back().recordId, inside->recordId);
  // A query that reaches further to hold the event must not let later events of the same
  // millisecond into the result.
  for (const CapturedEvent& e : upTo.events) EXPECT_LE(e.time, inside->time);
}

TEST(EventRangeReadTest, AWindowBeforeTheTriggerEndsAtItAndComesOldestFirst) {
  RangeHarness h;
  const EventRangeResult result =
      h.read(u"/history=100", h.timeOf(40), h.timeOf(60), EventRangeDirection::BeforeTrigger);
  // In this direction the start bound is kept as well: record 40 is part of the result, unlike the
  // first record of a window after the trigger.
  EXPECT_EQ(recordIds(result), idRange(40, 60));
  EXPECT_TRUE(result.notes.empty()) << "the read ended inside the log";
}

TEST(EventRangeReadTest, TheLogsStartIsNotedOrWarnedAbout) {
  RangeHarness h;
  // One second before timeOf(0), so the window opens earlier than the first record of either log.
  const std::int64_t early = h.timeOf(0) - kTicksPerSecond;
  const EventRangeResult whole =
      h.read(u"/history=100", early, h.timeOf(3), EventRangeDirection::AfterTrigger);
  // The oldest record is number 1, so nothing has been lost and a note is enough.
  EXPECT_EQ(recordIds(whole), idRange(1, 3));
  EXPECT_EQ(whole.notes,
            (std::vector<std::u16string>{u"the log starts at " + formatLocalTime(h.timeOf(1), false, true)}));
  // A capacity of 50 leaves records 51 to 100 of the 100 written. The oldest one is no longer
  // number 1, so part of the window may be missing and the result carries a warning.
  const EventRangeResult overwritten =
      h.read(u"/history=100/log-capacity=50", early, h.timeOf(53), EventRangeDirection::AfterTrigger);
  EXPECT_EQ(recordIds(overwritten), idRange(51, 53));
  EXPECT_EQ(overwritten.warnings,
            (std::vector<std::u16string>{
                u"the log no longer holds events before " + formatLocalTime(h.timeOf(51), false, true) +
                u" (record 51) - the start of the window was overwritten by newer events "
                u"or the log was cleared"}));
}

TEST(EventRangeReadTest, AFullWindowIsTruncatedWithAWarning) {
  RangeHarness h;
  const EventRangeResult after =
      h.read(u"/history=100", h.timeOf(10), h.timeOf(90), EventRangeDirection::AfterTrigger, 5);
  EXPECT_TRUE(after.truncated);
  // Records 11 to 90 lie in the window. Reading away from the trigger, the five nearest to it are
  // the oldest ones.
  EXPECT_EQ(recordIds(after), idRange(11, 15));
  EXPECT_EQ(after.warnings,
            (std::vector<std::u16string>{u"more than 5 events after the trigger - the first 5 were kept"}));
  const EventRangeResult before =
      h.read(u"/history=100", h.timeOf(10), h.timeOf(90), EventRangeDirection::BeforeTrigger, 5);
  // Here the trigger is at the end of the window, so the five nearest are the newest. They still
  // come oldest first.
  EXPECT_EQ(recordIds(before), idRange(86, 90));
  EXPECT_EQ(
      before.warnings,
      (std::vector<std::u16string>{u"more than 5 events before the trigger - the 5 nearest it were kept"}));
}

TEST(EventRangeReadTest, LongMessagesAreCutAndTheTextFilterChoosesEvents) {
  RangeHarness h;
  const EventRangeResult wide =
      h.read(u"/history=100/message-chars=5000", h.timeOf(0), h.timeOf(2), EventRangeDirection::AfterTrigger);
  ASSERT_EQ(wide.events.size(), 2u);
  // The message of 5,000 characters is cut to the limit, and the cut flag is what tells a reader
  // that text is missing.
  EXPECT_EQ(wide.events[0].message.size(), kMaxCapturedMessageUnits);
  EXPECT_TRUE(wide.events[0].cut);
  EventFilter filter;
  // The text is looked for in the provider name too, without regard to case. It matches the
  // records whose number leaves 7 when divided by 8, from 7 to 95.
  filter.text = u"PROVIDER-7";
  const EventRangeResult chosen =
      h.read(u"/history=100", h.timeOf(0), h.timeOf(100), EventRangeDirection::AfterTrigger, 1'000, filter);
  EXPECT_EQ(recordIds(chosen), (std::vector<std::uint64_t>{7, 15, 23, 31, 39, 47, 55, 63, 71, 79, 87, 95}));
}

TEST(EventRangeReadTest, FailuresGoIntoTheResult) {
  RangeHarness h;
  // The missing factory must be noticed before it is called, and reported like other failures in
  // the result.
  const EventRangeResult noFactory =
      readEventRange({}, u"System", {}, 0, 1, EventRangeDirection::AfterTrigger, 10, nullptr, false);
  EXPECT_EQ(noFactory.error, u"event logs cannot be read here");
  // A filter that cannot be turned into a query has a field of its own, so a caller can tell it
  // from a log that cannot be read.
  EventFilter unquotable;
  unquotable.providers = {u"it's \"quoted\""};
  const EventRangeResult badFilter =
      h.read(u"/history=10", 0, h.timeOf(10), EventRangeDirection::AfterTrigger, 10, unquotable);
  EXPECT_EQ(badFilter.filterError,
            u"the event filter cannot be used: the provider name 'it's \"quoted\"' cannot be queried");
  const EventRangeResult denied = h.read(u"/access-denied=1", 0, 1, EventRangeDirection::AfterTrigger);
  EXPECT_EQ(denied.error, u"Access denied - this account may not read this log. Varnek does not elevate.");
  // The flag is already set when the read begins, so no event may come back.
  std::atomic<bool> cancel{true};
  const EventRangeResult cancelled =
      readEventRange(h.factory(), u"Varnek-Synthetic/history=10", {}, 0, h.timeOf(10),
                     EventRangeDirection::AfterTrigger, 10, &cancel, false);
  EXPECT_TRUE(cancelled.events.empty());
}

// Events looked for by id in one pass from the earliest time asked for to the latest: an id the log
// does not hold in that stretch is left out, and ids past the first 5,000 events of the stretch are
// found too.
TEST(EventRangeReadTest, EventsAreFoundByIdInOnePass) {
  RangeHarness h;
  const std::u16string small = u"Varnek-Synthetic/render-us=0/message-us=0/history=100";
  // The ids are asked for out of order and come back oldest first. The pass runs from the earliest
  // time given, one second before the log's start, to that of record 90. Record 95 was written
  // after that, so its wrong time leaves it out.
  const EventRangeResult found = readEventsAt(
      h.factory(), small,
      {{90, h.timeOf(90)}, {12, h.timeOf(12)}, {10, h.timeOf(10)}, {95, h.timeOf(0) - kTicksPerSecond}},
      nullptr);
  EXPECT_TRUE(found.error.empty()) << toUtf8(found.error);
  EXPECT_TRUE(found.warnings.empty() && found.notes.empty()) << "the log's start is no news here";
  EXPECT_EQ(recordIds(found), (std::vector<std::uint64_t>{10, 12, 90}));
  EXPECT_EQ(found.events.back().time, h.timeOf(90));

  const std::u16string large = u"Varnek-Synthetic/render-us=0/message-us=0/history=7000";
  std::vector<EventAt> spread;
  std::vector<std::uint64_t> expected;
  // Steps of 999 give eight ids from 1 to 6994; the last two, 5995 and 6994, lie past the first
  // 5,000 events.
  for (std::uint64_t id = 1; id <= 7000; id += 999) {
    spread.push_back({id, h.timeOf(id, 7000)});
    expected.push_back(id);
  }
  EXPECT_EQ(recordIds(readEventsAt(h.factory(), large, spread, nullptr)), expected);

  const EventRangeResult unreadable =
      readEventsAt(h.factory(), u"Varnek-Synthetic/access-denied=1", {{1, h.timeOf(1)}}, nullptr);
  EXPECT_FALSE(unreadable.error.empty());
  EXPECT_TRUE(unreadable.events.empty());
}

TEST(EventRangeReadTest, ACapturedEventIsOneCompactJsonObject) {
  CapturedEvent event;
  event.recordId = 42;
  event.level = 2;
  event.eventId = 7036;
  event.task = 3;
  event.provider = u"Service Control Manager";
  event.message = u"The \"Spooler\" service stopped.";
  // The time has not been set and both flags are false, so their keys are left out instead of
  // being written as empty values.
  EXPECT_EQ(
      eventRecordJson(event),
      "{\"evt\":{\"rid\":42,\"level\":2,\"id\":7036,\"task\":3,\"provider\":\"Service Control Manager\","
      "\"message\":\"The \\\"Spooler\\\" service stopped.\"}}");
  // The 250 ms appear as .2500000, with seven digits because a tick is 100 ns.
  event.time = *ticksFromParts(2024, 3, 1, 10, 0, 0, 250);
  event.cut = true;
  event.hit = true;
  EXPECT_EQ(
      eventRecordJson(event),
      "{\"evt\":{\"rid\":42,\"time\":\"2024-03-01T10:00:00.2500000Z\",\"level\":2,\"id\":7036,\"task\":3,"
      "\"provider\":\"Service Control Manager\",\"message\":\"The \\\"Spooler\\\" service stopped.\","
      "\"cut\":true,\"hit\":true}}");
}

}  // namespace
}  // namespace qv
