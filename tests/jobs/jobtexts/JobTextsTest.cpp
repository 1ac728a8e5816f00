/*
 * Checks what the job list displays: status, duration, cell and origin texts, and which jobs a
 * filter lets through in which order. The text tests fill a Job by hand and call the formatting
 * functions directly. The filter tests use a fixture that owns a JobList, adds jobs to it and
 * turns the positions from filterAndSortJobs back into titles. Where a current time is needed, a
 * fixed constant serves, so results do not depend on the clock.
 */
#include "jobs/jobtexts/JobTexts.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "jobs/joblist/JobList.h"
#include "jobs/jobtexts/JobFilter.h"

namespace qv {
namespace {

constexpr std::int64_t kTextsNow = 134'000'000'000'000'000;

TEST(JobTextsTest, StatusTextsFollowTheStateProgressAndOutcome) {
  struct Case {
    JobStatus status;
    double progress;
    const char16_t* statusText;
    const char16_t* outcome;
    bool interrupted;
    const char16_t* expected;
  };
  // A progress of -1 shows no percentage, while 0.424 becomes 42 %. In the last row the
  // interrupted flag outranks status and outcome: Failed and x vanish, and the last known state is
  // named instead.
  const Case cases[] = {
      {JobStatus::Running, 0.424, u"reading", u"", false, u"Running 42 % - reading"},
      {JobStatus::Running, -1, u"", u"", false, u"Running"},
      {JobStatus::Queued, -1, u"", u"", false, u"Queued"},
      {JobStatus::Completed, 1, u"", u"", false, u"Completed"},
      {JobStatus::Completed, 1, u"", u"12 rows", false, u"Completed - 12 rows"},
      {JobStatus::Failed, -1, u"", u"disk full", false, u"Failed: disk full"},
      {JobStatus::Cancelled, -1, u"", u"", false, u"Cancelled"},
      {JobStatus::Failed, -1, u"", u"x", true,
       u"Interrupted (last known: Queued) - Varnek ended before its final status was recorded"},
  };
  for (const Case& c : cases) {
    Job job;
    job.status = c.status;
    job.progress = c.progress;
    job.statusText = c.statusText;
    job.outcome = c.outcome;
    job.interrupted = c.interrupted;
    job.lastKnownState = JobStatus::Queued;
    EXPECT_EQ(jobStatusText(job), c.expected) << toUtf8(c.expected);
  }
}

TEST(JobTextsTest, DurationsUseSecondsMinutesOrHours) {
  // Ticks are 100 ns, so 600'000'000 make one minute. One tick less is still written in seconds
  // and rounds up to 60.0 s; a negative span counts as zero.
  const std::pair<std::int64_t, const char16_t*> cases[] = {
      {0, u"0.0 s"},  {599'999'999, u"60.0 s"}, {600'000'000, u"1:00"}, {36'000'000'000, u"1:00:00"},
      {-5, u"0.0 s"},
  };
  for (const auto& [ticks, text] : cases) EXPECT_EQ(formatJobDuration(ticks), text) << ticks;
  Job queued;
  queued.status = JobStatus::Queued;
  EXPECT_EQ(jobCellText(queued, JobColumn::Duration, kTextsNow), u"-");
}

TEST(JobTextsTest, CellsNameTheTypeForAnEmptyTitleAndBlankLineBreaks) {
  Job job;
  job.type = JobType::Index;
  // Tab, carriage return and line feed each turn into one blank, so the CR LF pair leaves two
  // between b and c.
  job.description = u"a\tb\r\nc";
  EXPECT_EQ(jobCellText(job, JobColumn::Job, kTextsNow), u"Line index");
  EXPECT_EQ(jobCellText(job, JobColumn::Description, kTextsNow), u"a b  c");
  job.origin = {JobRequester::Alert, u"", {JobRefKind::Alert, u"a1", u"Disk"}, u""};
  EXPECT_EQ(jobOriginText(job.origin), u"Alert \u00B7 Disk");
  // With an empty name the label falls back to the id, quoted for a saved search and written after
  // # for a search.
  EXPECT_EQ(jobRefLabel({JobRefKind::SavedSearch, u"s1", u""}), u"Saved Search \"s1\"");
  EXPECT_EQ(jobRefLabel({JobRefKind::Search, u"4", u""}), u"Search #4");
}

class JobFilterTest : public ::testing::Test {
 protected:
  JobFilterTest() { list.setSession(u"", u"now"); }
  std::uint64_t add(const char16_t* title, JobType type, std::int64_t started) {
    JobSpec newJob;
    newJob.title = title;
    newJob.type = type;
    return list.add(std::move(newJob), started);
  }
  std::vector<std::u16string> titles(const JobFilter& filter, const JobSort& sort) {
    std::vector<std::u16string> out;
    // The positions are indexes into list.jobs(), so the list must not change before they are
    // looked up.
    for (std::size_t position : filterAndSortJobs(list, filter, sort, kTextsNow))
      out.push_back(list.jobs()[position].title);
    return out;
  }
  JobList list;
};

TEST_F(JobFilterTest, SortingByJobFoldsAsciiCaseThenTypeThenNewestFirst) {
  add(u"beta", JobType::Export, kTextsNow);
  add(u"Alpha", JobType::Export, kTextsNow);
  add(u"alpha", JobType::Search, kTextsNow);
  // All start times are equal, so among equal titles and types the job added last comes first:
  // ALPHA precedes alpha. Search ranks ahead of Export, which puts Alpha third.
  add(u"ALPHA", JobType::Search, kTextsNow);
  EXPECT_EQ(titles({}, {JobColumn::Job, false}),
            (std::vector<std::u16string>{u"ALPHA", u"alpha", u"Alpha", u"beta"}));
  EXPECT_EQ(titles({}, {JobColumn::Started, true}).front(), u"ALPHA");
}

TEST_F(JobFilterTest, FiltersByStateSessionAndType) {
  add(u"running", JobType::Search, kTextsNow);
  list.addQueued(JobSpec{}, kTextsNow);
  const std::uint64_t done = add(u"done", JobType::Export, kTextsNow);
  // Finishing takes the job out of the active ones; left running, it would raise the first count
  // below to 3.
  list.finish(done, JobStatus::Completed, u"", kTextsNow);
  Job earlier;
  earlier.number = 1;
  earlier.instance = u"before";
  earlier.title = u"earlier";
  earlier.status = JobStatus::Completed;
  earlier.finished = kTextsNow;
  list.adoptHistory({earlier}, kTextsNow);

  JobFilter active;
  active.state = 1;
  EXPECT_EQ(titles(active, {}).size(), 2u);  // queued counts as running
  JobFilter previous;
  previous.session = 2;
  EXPECT_EQ(titles(previous, {}), (std::vector<std::u16string>{u"earlier"}));
  JobFilter exports;
  exports.hasType = true;
  exports.type = JobType::Export;
  exports.state = 2;
  EXPECT_EQ(titles(exports, {}), (std::vector<std::u16string>{u"done"}));
  EXPECT_EQ(jobFilterText(exports), u"Type = Export, Status = Completed");
  EXPECT_EQ(jobFilterText({}), u"");
  EXPECT_EQ(countEarlierSessionJobs(list), 1u);
}

}  // namespace
}  // namespace qv
