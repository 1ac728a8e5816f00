#include "series/tracker/FileSeriesTracker.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/text/utf/Utf.h"
#include "series/patterns/NameDigits.h"
#include "series/tracker/SeriesLineage.h"

namespace qv {
namespace {

using State = FileSeriesTracker::SeriesState;

// The series masks hold one "*": app-*.log.
bool fitsSeriesMask(std::u16string_view name, std::u16string_view mask) {
  const std::size_t star = mask.find(u'*');
  if (star == std::u16string_view::npos) return name == mask;
  const std::u16string_view head = mask.substr(0, star);
  const std::u16string_view tail = mask.substr(star + 1);
  return name.size() >= head.size() + tail.size() && name.starts_with(head) && name.ends_with(tail);
}

// A folder in memory, a settable date and steady clock: scans run at once on the test's thread.
struct TrackerFixture {
  std::vector<std::u16string> names;
  std::uint32_t listError = 0;
  std::int32_t today = *civilDay(2026, 12, 16);
  std::int64_t steadyNs = 0;
  int notified = 0;
  FileSeriesTracker tracker{nullptr, [this] { ++notified; }, options()};

  FileSeriesTracker::Options options() {
    FileSeriesTracker::Options o;
    o.today = [this] { return today; };
    o.clock = [] { return std::int64_t{1}; };
    o.steadyNanoseconds = [this] { return steadyNs; };
    o.lister = [this](std::u16string_view, std::u16string_view wildcard,
                      const std::function<bool(std::u16string_view)>& offer, const std::atomic<bool>*) {
      for (const auto& name : names) {
        if (fitsSeriesMask(name, wildcard) && !offer(name)) break;
      }
      return listError;
    };
    return o;
  }
  std::uint32_t add(std::u16string_view name, SeriesMode mode = SeriesMode::Auto, bool keep = false) {
    return tracker.addSeries(u"/logs/" + std::u16string(name), {mode, std::nullopt, std::nullopt}, keep);
  }
  const FileSeriesTracker::Series& series(std::uint32_t id) { return *tracker.findSeries(id); }
  std::vector<std::u16string> notes() {
    std::vector<std::u16string> texts;
    for (auto& note : tracker.takeNotes()) texts.push_back(note.text);
    return texts;
  }
};

TEST(FileSeriesTrackerTest, ANewDatedFileAtMidnightIsSwitchedToOnceAndConfirmedByMoveLive) {
  TrackerFixture f;
  f.names = {u"app-2026-12-14.log", u"app-2026-12-15.log", u"other.txt"};
  const std::uint32_t id = f.add(u"app-2026-12-15.log");
  EXPECT_EQ(f.notified, 1);  // without an executor the first scan runs inside addSeries
  EXPECT_TRUE(f.tracker.collectSwitches().empty());
  EXPECT_EQ(f.series(id).state, State::Following);
  ASSERT_TRUE(f.series(id).pattern);
  EXPECT_EQ(f.series(id).pattern->text(), u"app-{YYYY-MM-DD}.log");

  f.names.push_back(u"app-2026-12-16.log");
  f.tracker.requestScan(id);
  auto switches = f.tracker.collectSwitches();
  ASSERT_EQ(switches.size(), 1u);
  EXPECT_EQ(switches[0].fromPath, u"/logs/app-2026-12-15.log");
  EXPECT_EQ(switches[0].toPath, u"/logs/app-2026-12-16.log");
  EXPECT_EQ(switches[0].day, *civilDay(2026, 12, 16));
  EXPECT_EQ(f.series(id).state, State::Switching);

  f.tracker.requestScan(id);  // the same newer file again: no second switch
  EXPECT_TRUE(f.tracker.collectSwitches().empty());

  f.notes();
  f.tracker.moveLive(id, u"/logs/app-2026-12-16.log");
  EXPECT_TRUE(f.tracker.collectSwitches().empty());
  EXPECT_EQ(f.series(id).state, State::Following);
  EXPECT_EQ(f.series(id).previousPath, u"/logs/app-2026-12-15.log");
  EXPECT_EQ(f.series(id).switches, 1u);
  EXPECT_EQ(f.notes(), std::vector<std::u16string>{
                           u"Dated series app-{YYYY-MM-DD}.log: LIVE moved from app-2026-12-15.log to "
                           u"app-2026-12-16.log"});
}

TEST(FileSeriesTrackerTest, AnOlderFileIsLeftBehindUntilTheUserTurnsFollowingOn) {
  TrackerFixture f;
  f.names = {u"app-2026-12-15.log", u"app-2026-12-16.log"};
  const std::uint32_t id = f.add(u"app-2026-12-15.log");
  EXPECT_TRUE(f.tracker.collectSwitches().empty());
  EXPECT_EQ(f.series(id).state, State::Behind);
  EXPECT_EQ(f.series(id).why, u"a newer file of the series exists - this one is not followed");

  f.tracker.setSeriesChoice(id, {SeriesMode::On, std::nullopt, std::nullopt});
  const auto switches = f.tracker.collectSwitches();
  ASSERT_EQ(switches.size(), 1u);
  EXPECT_EQ(switches[0].toPath, u"/logs/app-2026-12-16.log");

  // A monitor that followed the series before keeps following from an older file.
  const std::uint32_t kept = f.add(u"app-2026-12-15.log", SeriesMode::Auto, true);
  EXPECT_EQ(f.tracker.collectSwitches().size(), 1u);
  EXPECT_EQ(f.series(kept).state, State::Switching);
}

TEST(FileSeriesTrackerTest, ANextFileThatCannotBeOpenedIsRetriedWithGrowingWaitsAndOneNote) {
  TrackerFixture f;
  f.names = {u"app-2026-12-15.log", u"app-2026-12-16.log"};
  const std::uint32_t id = f.add(u"app-2026-12-15.log", SeriesMode::On);
  ASSERT_EQ(f.tracker.collectSwitches().size(), 1u);
  f.notes();
  std::vector<std::int64_t> waitsMs;
  for (int attempt = 0; attempt < 7; ++attempt) {
    f.tracker.retryOpen(id, EBUSY);
    const std::int64_t from = f.steadyNs;
    while (f.tracker.collectSwitches().empty()) {
      f.steadyNs += 250'000'000;
      f.tracker.pollRetries();
    }
    waitsMs.push_back((f.steadyNs - from) / 1'000'000);
  }
  EXPECT_EQ(waitsMs, (std::vector<std::int64_t>{500, 1'000, 2'000, 4'000, 8'000, 10'000, 10'000}));
  EXPECT_EQ(f.notes().size(), 1u);

  // The next file went away: no more retries, the folder is read again.
  f.names.pop_back();
  f.tracker.retryOpen(id, ENOENT);
  f.steadyNs += 20'000'000'000;
  f.tracker.pollRetries();
  EXPECT_TRUE(f.tracker.collectSwitches().empty());
  EXPECT_EQ(f.series(id).state, State::Following);
}

TEST(FileSeriesTrackerTest, AFolderThatCannotBeListedIsReportedOnceAndTheLiveFileKept) {
  struct Case {
    std::uint32_t listError;
    std::u16string reason;
    std::u16string why;
  };
  const Case cases[] = {
      {ENOENT, u"error 2", u"the folder cannot be listed (error 2)"},
      {EACCES, u"error 13", u"the folder cannot be listed (error 13)"},
      {EHOSTUNREACH, u"the share does not answer", u"the folder's share cannot be reached"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listError);
    TrackerFixture f;
    f.names = {u"app-2026-12-15.log", u"app-2026-12-14.log"};
    const std::uint32_t id = f.add(u"app-2026-12-15.log");
    f.notes();
    f.listError = c.listError;
    for (int scan = 0; scan < 3; ++scan) {
      f.tracker.requestScan(id);
      f.tracker.collectSwitches();
    }
    EXPECT_EQ(f.series(id).state, State::Unreachable);
    EXPECT_EQ(f.series(id).why, c.why);
    EXPECT_EQ(f.series(id).livePath, u"/logs/app-2026-12-15.log");
    const auto warned = f.notes();
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_EQ(warned[0], u"Dated series in /logs: the folder cannot be listed (" + c.reason +
                             u") - following resumes when it answers");
    f.listError = 0;
    f.tracker.requestScan(id);
    f.tracker.collectSwitches();
    EXPECT_EQ(f.series(id).state, State::Following);
    const auto answered = f.notes();
    ASSERT_FALSE(answered.empty());
    EXPECT_EQ(answered[0], u"Dated series in /logs: the folder answers again");
  }
}

// Names that only look dated, or lie far ahead, never become the LIVE file.
TEST(FileSeriesTrackerTest, ImpossibleAndFarAheadDatesAreNotFollowed) {
  TrackerFixture f;
  f.names = {u"app-2026-12-15.log", u"app-2026-12-14.log", u"app-2026-13-45.log", u"app-2026-02-30.log",
             u"app-2026-12-25.log"};
  const std::uint32_t id = f.add(u"app-2026-12-15.log");
  EXPECT_TRUE(f.tracker.collectSwitches().empty());
  EXPECT_EQ(f.series(id).state, State::Following);
  ASSERT_TRUE(f.series(id).aheadName);
  EXPECT_EQ(*f.series(id).aheadName, u"app-2026-12-25.log");
  f.tracker.requestScan(id);
  f.tracker.collectSwitches();
  std::size_t aheadNotes = 0;
  for (const auto& text : f.notes()) aheadNotes += text.find(u"days ahead") != std::u16string::npos;
  EXPECT_EQ(aheadNotes, 1u);
}

TEST(FileSeriesTrackerTest, AHundredThousandNamesAreScannedAndTheNewestChosen) {
  TrackerFixture f;
  for (int i = 0; i < 100'000; ++i) f.names.push_back(utf8ToUtf16("noise-" + std::to_string(i) + ".txt"));
  f.names.push_back(u"app-2026-12-15.log");
  f.names.push_back(u"app-2026-12-16.log");
  const std::uint32_t id = f.add(u"app-2026-12-15.log", SeriesMode::On);
  const auto switches = f.tracker.collectSwitches();
  ASSERT_EQ(switches.size(), 1u);
  EXPECT_EQ(switches[0].toPath, u"/logs/app-2026-12-16.log");
  EXPECT_EQ(f.series(id).namesListed, 2u);  // the wildcard keeps the noise out of the analysis
}

TEST(FileSeriesTrackerTest, RemovedAndStoppedSeriesQueueNothing) {
  TrackerFixture f;
  f.names = {u"app-2026-12-15.log", u"app-2026-12-16.log"};
  const std::uint32_t id = f.add(u"app-2026-12-15.log", SeriesMode::On);
  f.tracker.remove(id);
  EXPECT_TRUE(f.tracker.collectSwitches().empty());
  EXPECT_EQ(f.tracker.findSeries(id), nullptr);
  f.tracker.stop();
  const int before = f.notified;
  f.add(u"app-2026-12-15.log", SeriesMode::On);
  EXPECT_EQ(f.notified, before);
  EXPECT_TRUE(f.tracker.collectSwitches().empty());
}

TEST(SeriesLineageTest, KeepsTheNewest256AndAnswersWithTheNewestMatch) {
  SeriesLineage lineage;
  for (int i = 0; i < 300; ++i)
    lineage.record(utf8ToUtf16(std::to_string(i)), utf8ToUtf16("to" + std::to_string(i)));
  EXPECT_EQ(lineage.size(), 256u);
  EXPECT_FALSE(lineage.previousOf(u"to43"));
  EXPECT_EQ(lineage.previousOf(u"TO44"), u"44");
  EXPECT_EQ(lineage.currentFileOfSeries(u"44"), u"to44");
  EXPECT_FALSE(lineage.currentFileOfSeries(u"43"));
  lineage.record(u"again", u"to299");
  EXPECT_EQ(lineage.previousOf(u"to299"), u"again");
  lineage.record(u"44", u"later");
  EXPECT_EQ(lineage.currentFileOfSeries(u"44"), u"later");
}

}  // namespace
}  // namespace qv
