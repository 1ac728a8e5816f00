/*
 * Checks the texts that stand for a log's history, its source, its place in the channel tree and
 * its event times. A history text goes through parseEventHistory into an EventHistorySpec, which
 * eventHistoryText writes back unchanged and resolveEventLogStart turns into a concrete start,
 * given the current time. The tables put accepted forms beside near misses, which must give
 * nullopt instead of a nearby value.
 */
#include "eventlog/history/EventHistoryText.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"
#include "eventlog/history/EventSourceNames.h"
#include "eventlog/history/SystemTimeText.h"

namespace qv {
namespace {

// The default count of 1,000 also goes into the specs of kinds whose text has no number, such as
// live and all, and these are compared with what the parser returns.
EventHistorySpec historySpec(EventHistoryKind kind, std::uint32_t count = 1'000) {
  EventHistorySpec history;
  history.kind = static_cast<std::uint8_t>(kind);
  history.count = count;
  return history;
}

// The meaning of value depends on the kind: ticks for Utc, milliseconds for Ago, the year for
// LocalDate. Month and day are used for LocalDate alone; fields of the other kinds keep their
// defaults.
EventHistorySpec sinceSpec(EventSinceKind since, std::int64_t value, std::uint32_t month = 0,
                           std::uint32_t day = 0) {
  EventHistorySpec history = historySpec(EventHistoryKind::Since);
  history.sinceKind = static_cast<std::uint8_t>(since);
  if (since == EventSinceKind::Utc) history.utcTicks = value;
  if (since == EventSinceKind::Ago) history.spanMs = value;
  if (since == EventSinceKind::LocalDate) {
    history.year = static_cast<std::uint32_t>(value);
    history.month = month;
    history.day = day;
  }
  return history;
}

TEST(EventHistoryTextTest, TextsAreReadExactlyAndWrittenBack) {
  struct Case {
    std::u16string_view text;
    std::optional<EventHistorySpec> history;
  };
  // The limits stand next to the first value beyond them: last takes 1 to 1,000,000, and since-ago
  // ends at 315,360,000,000 ms, which is 3,650 days. Dates need two-digit months and days and a
  // year from 1601. The 20-digit since-utc value does not fit into 64 signed bits, so it must be
  // refused and not wrap.
  const Case cases[] = {
      {u"live", historySpec(EventHistoryKind::Live)},
      {u"all", historySpec(EventHistoryKind::All)},
      {u"last:1", historySpec(EventHistoryKind::Last, 1)},
      {u"last:1000000", historySpec(EventHistoryKind::Last, 1'000'000)},
      {u"since-utc:133537608000000000", sinceSpec(EventSinceKind::Utc, 133'537'608'000'000'000)},
      {u"since-ago:315360000000", sinceSpec(EventSinceKind::Ago, 315'360'000'000)},
      {u"since-date:2024-03-01", sinceSpec(EventSinceKind::LocalDate, 2024, 3, 1)},
      {u"since-date:1601-12-31", sinceSpec(EventSinceKind::LocalDate, 1601, 12, 31)},
      {u"last:0", std::nullopt},
      {u"last:1000001", std::nullopt},
      {u"last:+5", std::nullopt},
      {u"last:", std::nullopt},
      {u"LIVE", std::nullopt},
      {u"since-ago:315360000001", std::nullopt},
      {u"since-utc:-1", std::nullopt},
      {u"since-utc:12345678901234567890", std::nullopt},
      {u"since-date:2024-3-01", std::nullopt},
      {u"since-date:1600-01-01", std::nullopt},
      {u"since-date:2024-13-01", std::nullopt},
      {u"since-date:2024-01-32", std::nullopt},
      {u"since:5", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseEventHistory(c.text), c.history) << toUtf8(c.text);
    if (c.history) {
      // Writing back must give the very same text, so each accepted history has one spelling.
      EXPECT_EQ(eventHistoryText(*c.history), c.text);
    }
  }
}

TEST(EventHistoryTextTest, ATextResolvesToTheHistoryADocumentReads) {
  // A fixed time is passed in as now, so the relative forms resolve to the same ticks on each run.
  const std::int64_t now = *ticksFromParts(2024, 3, 1, 10, 0, 0, 0);
  const auto resolved = [&](std::u16string_view text) {
    return resolveEventLogStart(*parseEventHistory(text), now);
  };
  EXPECT_EQ(resolved(u"live").kind, static_cast<std::uint8_t>(EventHistoryKind::Live));
  EXPECT_EQ(resolved(u"last:250").count, 250u);
  EXPECT_EQ(resolved(u"all").kind, static_cast<std::uint8_t>(EventHistoryKind::All));
  // A UTC start is taken over as it stands. This one happens to be the same moment as now,
  // 2024-03-01 10:00 UTC.
  EXPECT_EQ(resolved(u"since-utc:133537608000000000").since, 133'537'608'000'000'000);
  // 60,000 ms at 10,000 ticks each are 600,000,000 ticks.
  EXPECT_EQ(resolved(u"since-ago:60000").since, now - 600'000'000);
  // The local midnight of that date, whatever the zone: at most 14 hours from the UTC one.
  const EventHistory date = resolved(u"since-date:2024-02-01");
  EXPECT_EQ(date.kind, static_cast<std::uint8_t>(EventHistoryKind::Since));
  EXPECT_LE(std::llabs(date.since - *ticksFromParts(2024, 2, 1, 0, 0, 0, 0)), 14LL * 3'600 * 10'000'000);
}

TEST(EventSourceNamesTest, TextsNameSavedLogsAndChannels) {
  // The ending is matched in any case, while the path and the title keep the case that was given.
  // The title shows the file name without its folder.
  const EventLogSource saved = eventSourceFromText(u"/cases/Disk.EVTX");
  EXPECT_EQ(saved.kind, EventLogSourceKind::LogFile);
  EXPECT_EQ(saved.path, u"/cases/Disk.EVTX");
  EXPECT_EQ(eventLogSourceTitle(saved), u"Saved Event Log · Disk.EVTX");
  // The bare word without a dot, and the ending with no name before it, are read as channel names.
  const EventLogSource evtx = eventSourceFromText(u"evtx");
  EXPECT_EQ(evtx.kind, EventLogSourceKind::Channel);
  EXPECT_EQ(eventSourceFromText(u".evtx").kind, EventLogSourceKind::Channel);
  // A journal file is a saved log too, as the tab that opened it reads it.
  EXPECT_EQ(eventSourceFromText(u"/var/log/journal/system.journal").kind, EventLogSourceKind::LogFile);
  // So is a folder of journal files, named by its path.
  EXPECT_EQ(eventSourceFromText(u"/cases/journal").kind, EventLogSourceKind::LogFile);
  EXPECT_EQ(eventLogSourceTitle(eventSourceFromText(u"System")), u"systemd journal · System");
  EXPECT_EQ(eventComputerName(evtx), u"Local Computer");
  EventLogSource remote = evtx;
  remote.computer = u"server7";
  EXPECT_EQ(eventComputerName(remote), u"server7");
  // Classic log names are matched without regard to case.
  EXPECT_TRUE(isClassicLog(u"forwardedevents"));
  EXPECT_FALSE(isClassicLog(u"Microsoft-Windows-PowerShell/Operational"));
  EXPECT_EQ(channelTypeName(1), u"Operational");
  EXPECT_EQ(channelTypeName(4), u"Unknown");
}

TEST(EventSourceNamesTest, ChannelTreePathsGroupByOwner) {
  struct Case {
    std::u16string_view channel;
    ChannelTreePath path;
  };
  // The text before the first slash gives the folders and all the rest is the leaf, so App/Debug
  // stays in one piece. The Microsoft and Windows prefixes become folders of their own, matched in
  // any case but written with a capital. A name with no slash, or with nothing before or after it,
  // stays whole without folders.
  const Case cases[] = {
      {u"Microsoft-Windows-PowerShell/Operational",
       {{u"Microsoft", u"Windows", u"PowerShell"}, u"Operational"}},
      {u"microsoft-windows-x/Admin", {{u"Microsoft", u"Windows", u"x"}, u"Admin"}},
      {u"Microsoft-Office/Alerts", {{u"Microsoft", u"Office"}, u"Alerts"}},
      {u"Vendor/App/Debug", {{u"Vendor"}, u"App/Debug"}},
      {u"System", {{}, u"System"}},
      {u"/Leading", {{}, u"/Leading"}},
      {u"Trailing/", {{}, u"Trailing/"}},
  };
  for (const Case& c : cases) EXPECT_EQ(channelTreePath(c.channel), c.path) << toUtf8(c.channel);
}

TEST(SystemTimeTextTest, SystemTimesParseToTicks) {
  const std::int64_t base = *ticksFromParts(2024, 3, 1, 10, 0, 0, 0);
  struct Case {
    std::u16string_view text;
    std::optional<std::int64_t> ticks;
  };
  // The fraction counts in 100 ns ticks and is filled up to seven digits: .12 gives 1,200,000
  // ticks. Digits past the seventh are dropped, not rounded, so .123456789 gives 1,234,567. A dot
  // without digits counts as zero. The final Z is required, and a day or hour that does not exist
  // is refused, not carried over.
  const Case cases[] = {
      {u"2024-03-01T10:00:00Z", base},
      {u"2024-03-01 10:00:00Z", base},
      {u"2024-03-01T10:00:00.1234567Z", base + 1'234'567},
      {u"2024-03-01T10:00:00.12Z", base + 1'200'000},
      {u"2024-03-01T10:00:00.123456789Z", base + 1'234'567},
      {u"2024-03-01T10:00:00.Z", base},
      {u"2024-03-01T10:00:00.1x3Z", std::nullopt},
      {u"2024-02-30T10:00:00Z", std::nullopt},
      {u"2024-03-01T24:00:00Z", std::nullopt},
      {u"2024-03-01T10:60:00Z", std::nullopt},
      {u"2024-03-01T10:00:00", std::nullopt},
      {u"2024-03-01T10:00:00+0Z", std::nullopt},
      {u"2024/03/01T10:00:00Z", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseSystemTime(c.text), c.ticks) << toUtf8(c.text);
}

}  // namespace
}  // namespace qv
