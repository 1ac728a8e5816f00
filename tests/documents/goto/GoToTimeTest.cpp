#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "core/time/TimestampParse.h"
#include "documents/goto/LocalTimeToUtc.h"
#include "documents/goto/NearestTimeSearch.h"
#include "documents/timeindex/TimeJob.h"
#include "sources/archive/ArchiveFailure.h"
#include "support/files/ScopedTimeZone.h"
#include "support/files/TimedLog.h"
#include "support/sources/BusyOnceSource.h"
#include "support/sources/MemorySource.h"

namespace qv {
namespace {

using test::ticksOf;

std::shared_ptr<const FormatContext> appLogFormat(const std::string& sample) {
  return makeSharedFormatContext(
      makeFormatContext(kFormatAppLog, std::u16string(sample.begin(), sample.end()), {}));
}

// Finds the nearest record of `text` (one block over the whole text) to `target`.
std::optional<NearestRecord> nearestIn(const std::string& text, const TimeTarget& target) {
  RecordTimeReader reader(std::make_unique<test::MemorySource>(text), TextEncoding{}, text.size(), 16'384,
                          appLogFormat(text));
  TimeIndexBlock block;
  block.end = text.size();
  std::vector<RecordTimeEntry> entries;
  EXPECT_TRUE(*reader.readTimes(~0ull, ~0ull, entries));
  for (const auto& entry : entries) block.addTime(entry.time);
  NearestTimeSearch search({&block, 1}, target, {}, reader);
  for (int steps = 0; steps < 100; ++steps) {
    auto finished = search.step();
    EXPECT_TRUE(finished);
    if (!finished || *finished) break;
  }
  return search.best();
}

TEST(NearestTimeSearch, NearestWinsAndTiesGoToTheEarlierTime) {
  struct Case {
    const char* log;
    const char16_t* target;
    const char16_t* expected;
  };
  const Case cases[] = {
      {"2026-10-06 04:49:08.000Z a\n2026-10-06 04:49:11.1064Z b\n", u"2026-10-06 04:49:10Z",
       u"2026-10-06 04:49:11.1064Z"},
      {"2026-10-06 04:49:11Z a\n2026-10-06 04:49:09Z b\n", u"2026-10-06 04:49:10Z", u"2026-10-06 04:49:09Z"},
      {"2026-10-06 04:49:09Z a\n2026-10-06 04:49:09Z b\n", u"2026-10-06 04:49:10Z", u"2026-10-06 04:49:09Z"},
  };
  for (const auto& c : cases) {
    const auto best = nearestIn(c.log, *makeTimeTarget(parseTimestamp(c.target)));
    ASSERT_TRUE(best) << c.log;
    EXPECT_EQ(best->time, parseTimestamp(c.expected)) << c.log;
  }
  // Equal times: the first record.
  EXPECT_EQ(nearestIn(cases[2].log, *makeTimeTarget(parseTimestamp(u"2026-10-06 04:49:10Z")))->position, 0u);
  // Times of day alone never take part.
  EXPECT_FALSE(
      nearestIn("04:49:09 a\n04:49:11 b\n", *makeTimeTarget(parseTimestamp(u"2026-10-06 04:49:10Z"))));
}

TEST(NearestTimeSearch, StopsOnceNoBlockCanHoldANearerRecord) {
  const std::string text = test::timedLog({ticksOf(2026, 1, 1, 0, 0, 0), ticksOf(2026, 1, 1, 0, 1, 0)});
  RecordTimeReader reader(std::make_unique<test::MemorySource>(text), TextEncoding{}, text.size(), 16'384,
                          appLogFormat(text));
  // Made-up ranges: the second block cannot beat a record 10 s away, the third (no times) is never read.
  TimeIndexBlock near{0, text.size() / 2};
  near.addTime({TimeKind::instant, ticksOf(2026, 1, 1, 0, 0, 0)});
  TimeIndexBlock far{text.size() / 2, text.size()};
  far.addTime({TimeKind::instant, ticksOf(2026, 1, 1, 0, 1, 0)});
  const TimeIndexBlock blocks[] = {far, near, TimeIndexBlock{text.size(), text.size() + 10}};
  NearestTimeSearch search(blocks, *makeTimeTarget({TimeKind::instant, ticksOf(2026, 1, 1, 0, 0, 10)}), {},
                           reader);
  EXPECT_TRUE(*search.step());
  EXPECT_EQ(search.blocksRead(), 1u);
  EXPECT_EQ(search.best()->difference, -10 * kTicksPerSecond);

  // A known record outside the blocks competes too.
  const RecordAt known[] = {{999, {TimeKind::instant, ticksOf(2026, 1, 1, 0, 0, 11)}}};
  NearestTimeSearch withKnown(blocks, *makeTimeTarget({TimeKind::instant, ticksOf(2026, 1, 1, 0, 0, 10)}),
                              known, reader);
  EXPECT_TRUE(*withKnown.step());
  EXPECT_EQ(withKnown.best()->position, 999u);
  EXPECT_EQ(withKnown.blocksRead(), 0u);  // 1 s away beats every block
}

// A busy source (every archive reader in use) fails no search: the step that met it is made again, and
// the records read before the busy read still take part, so the nearest is the one a source that is
// never busy gives, also for records just before a block of the reader's cache.
TEST(NearestTimeSearch, ABusyReadIsMadeAgainWithoutLosingRecords) {
  constexpr std::size_t kLineBytes = 100;
  std::vector<std::int64_t> times;
  for (int i = 0; i < 25'000; ++i) times.push_back(ticksOf(2026, 1, 1, 0, 0, 0) + i * kTicksPerSecond);
  const std::string text = test::timedLog(times, true, kLineBytes);
  TimeIndexBlock block{0, text.size()};
  for (std::int64_t t : times) block.addTime({TimeKind::instant, t});
  for (std::size_t index : {std::size_t{5}, (1u << 20) / kLineBytes - 1, (1u << 20) / kLineBytes,
                            (2u << 20) / kLineBytes - 1, times.size() - 1}) {
    SCOPED_TRACE(index);
    RecordTimeReader reader(std::make_unique<test::BusyOnceSource>(std::make_unique<test::MemorySource>(text),
                                                                   kArchiveReadersBusy),
                            TextEncoding{}, text.size(), 16'384, appLogFormat(text));
    NearestTimeSearch search({&block, 1}, *makeTimeTarget({TimeKind::instant, times[index]}), {}, reader);
    int busy = 0;
    for (int steps = 0; steps < 1'000; ++steps) {
      auto finished = search.step();
      if (!finished) {
        ASSERT_EQ(finished.error().kind, ErrorKind::ShareBusy);
        ++busy;
        continue;
      }
      if (*finished) break;
    }
    EXPECT_GT(busy, 0);
    ASSERT_TRUE(search.best());
    EXPECT_EQ(search.best()->position, index * kLineBytes);
    EXPECT_EQ(search.best()->difference, 0);
  }
}

TEST(LocalTimeToUtc, FollowsTheZonesDaylightSavingRules) {
  test::ScopedTimeZone zone("Europe/Berlin");
  struct Case {
    std::int64_t local;
    std::int64_t utc;
  };
  const Case cases[] = {
      {ticksOf(2026, 1, 15, 12, 0, 0), ticksOf(2026, 1, 15, 11, 0, 0)},                    // winter: UTC+1
      {ticksOf(2026, 7, 15, 12, 0, 0, 250) + 7, ticksOf(2026, 7, 15, 10, 0, 0, 250) + 7},  // summer: UTC+2
      {ticksOf(2026, 3, 29, 1, 59, 59), ticksOf(2026, 3, 29, 0, 59, 59)},  // just before the change
      {ticksOf(2026, 3, 29, 3, 0, 0), ticksOf(2026, 3, 29, 1, 0, 0)},      // just after it
  };
  for (const auto& c : cases) EXPECT_EQ(localTimeToUtcTicks(c.local), c.utc) << c.local;
  EXPECT_FALSE(localTimeToUtcTicks(-1));

  const auto target = makeTimeTarget({TimeKind::instant, ticksOf(2026, 7, 15, 10, 0, 0)});
  EXPECT_EQ(target->local, ticksOf(2026, 7, 15, 12, 0, 0));
  EXPECT_FALSE(makeTimeTarget({TimeKind::timeOfDay, 5}));
}

TEST(GoToTime, AcrossADaylightSavingChangeLandsOnTheRightRecord) {
  test::ScopedTimeZone zone("Europe/Berlin");
  // UTC records every 10 minutes over the spring change (02:00 local becomes 03:00 at 01:00 UTC).
  std::vector<std::int64_t> times;
  for (int i = 0; i < 24; ++i) times.push_back(ticksOf(2026, 3, 28, 23, 0, 0) + i * 10 * kTicksPerMinute);
  const std::string text = test::timedLog(times, true, 90);
  auto index = std::make_shared<SparseTimeIndex>(256, SparseTimeIndex::kMaxBlocks);
  auto format = appLogFormat(text);
  const TimeKey key{1, 1, 1, 0, 16'384, 0};
  auto live = std::make_shared<DocumentLiveState>();

  auto lookUp = [&](const char16_t* typed) {
    TimeJobSetup setup;
    setup.liveState = live;
    setup.generation = setup.formatRevision = 1;
    setup.timeIndex = index;
    setup.key = key;
    setup.source = std::make_unique<test::MemorySource>(text);
    setup.dataEnd = text.size();
    setup.format = format;
    setup.target = makeTimeTarget(parseTimestamp(typed));
    TimeJob job(std::move(setup));
    while (job.run()) {
    }
    auto answer = job.takeAnswer();
    EXPECT_TRUE(answer && answer->record) << static_cast<const void*>(typed);
    return answer && answer->record ? answer->record->time.ticks : 0;
  };
  // 03:30 local is summer time already: 01:30 UTC, not 02:30.
  EXPECT_EQ(lookUp(u"2026-03-29 03:30:00"), ticksOf(2026, 3, 29, 1, 30, 0));
  // 01:30 local is still winter time: 00:30 UTC.
  EXPECT_EQ(lookUp(u"2026-03-29 01:30:00"), ticksOf(2026, 3, 29, 0, 30, 0));
  // A time with its zone is taken as written.
  EXPECT_EQ(lookUp(u"2026-03-29T02:10:00Z"), ticksOf(2026, 3, 29, 2, 10, 0));
}

}  // namespace
}  // namespace qv
