/*
 * Checks the rules by which a JobList holds its jobs from creation through progress and end to
 * removal. Each change goes through the list, which moves its revision and, for the changes worth
 * keeping, tells its journal. The tests therefore look at three things: the job found through
 * entryOf(), the revision, and what the RecordingJobJournal received. Times are passed in by the
 * caller, so a test can make a job days old without waiting. A call that has no effect must leave
 * both the revision and the journal as they were.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "jobs/joblist/JobJournal.h"
#include "jobs/joblist/JobList.h"
#include "jobs/joblist/JobText.h"

namespace qv {
namespace {

constexpr std::int64_t kJobTestNow = 134'000'000'000'000'000;  // a day in 2025, in 100-ns ticks
// 24 hours in 100-ns ticks: 86,400 s * 10,000,000.
constexpr std::int64_t kJobTestDay = 864'000'000'000;

// Keeps what the list told its journal.
class RecordingJobJournal : public JobJournal {
 public:
  void record(const JobList&, const Job& job) override { recorded.push_back(job.id); }
  void maybeCompact(const JobList&, bool force) override { compactions.push_back(force); }

  // Ids in the order of the calls, so a test can compare both which jobs were recorded and how
  // often.
  std::vector<std::uint64_t> recorded;
  // Holds the force flag of each request: false when pruning removed jobs, true when the user
  // cleared them.
  std::vector<bool> compactions;
};

// The session is set before the first job, because a job takes its node and instance from the list
// when it is added. The journal is attached here too, so tests that care about later records clear
// it first.
class JobListTest : public ::testing::Test {
 protected:
  JobListTest() {
    list.setSession(u"node-1", u"instance-a");
    list.journal = &journal;
  }

  std::uint64_t addTitled(const std::u16string& title, std::int64_t now = kJobTestNow) {
    JobSpec newJob;
    newJob.title = title;
    return list.add(std::move(newJob), now);
  }

  JobList list;
  RecordingJobJournal journal;
};

// A text that is too long ends in "..." within its limit: 161 characters of title become 157 + 3 =
// 160, and 400 of description become 297 + 3 = 300. The other texts are checked by their final
// size alone.
TEST_F(JobListTest, AddBuildsTheJobFromItsSpecWithTheTextsCut) {
  JobSpec newJob;
  newJob.type = JobType::Export;
  newJob.title = std::u16string(161, u't');
  newJob.generatedDescription = std::u16string(400, u'g');
  newJob.origin.kind = JobRequester::AiClient;
  newJob.origin.via = std::u16string(40, u'v');
  newJob.origin.request = std::u16string(70, u'r');
  newJob.origin.object = {JobRefKind::Search, std::u16string(3000, u'1'), std::u16string(600, u'n')};
  newJob.scope = {JobScopeKind::Folder, std::u16string(600, u's'), std::u16string(3000, u'p'), 4};
  newJob.result = {JobRefKind::File, u"/tmp/out.csv", u"out.csv"};
  const std::uint64_t revision = list.revision();

  const std::uint64_t id = list.add(std::move(newJob), kJobTestNow);

  const Job* job = list.entryOf(id);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->id, 1u);
  EXPECT_EQ(job->number, 1u);
  EXPECT_EQ(job->node, u"node-1");
  EXPECT_EQ(job->instance, u"instance-a");
  EXPECT_EQ(job->type, JobType::Export);
  EXPECT_EQ(job->title, std::u16string(157, u't') + u"...");
  EXPECT_EQ(job->description, std::u16string(297, u'g') + u"...");
  // The spec had only a generated description. It is used, but the job remembers that nobody gave
  // it.
  EXPECT_FALSE(job->descriptionGiven);
  EXPECT_EQ(job->origin.via.size(), kJobViaLimit);
  EXPECT_EQ(job->origin.request.size(), kJobRequestLimit);
  EXPECT_EQ(job->origin.object.id.size(), kJobRefIdLimit);
  EXPECT_EQ(job->origin.object.name.size(), kJobRefNameLimit);
  EXPECT_EQ(job->scope.summary.size(), kJobScopeSummaryLimit);
  EXPECT_EQ(job->scope.path.size(), kJobScopePathLimit);
  EXPECT_EQ(job->scope.sources, 4u);
  EXPECT_EQ(job->result.id, u"/tmp/out.csv");
  EXPECT_EQ(job->status, JobStatus::Running);
  // -1 means that the progress is unknown, which is not the same as 0.
  EXPECT_EQ(job->progress, -1.0);
  EXPECT_EQ(job->created, kJobTestNow);
  EXPECT_EQ(job->started, kJobTestNow);
  // Zero stands for a time that is not set, here because the job has not ended.
  EXPECT_EQ(job->finished, 0);
  EXPECT_GT(list.revision(), revision);
  EXPECT_EQ(journal.recorded, std::vector<std::uint64_t>{id});
  EXPECT_EQ(list.activeCount(), 1u);
  EXPECT_EQ(list.nextId(), 2u);
}

// A created time in the spec is kept, so the job may have been created before it started. Left at
// zero, it becomes the time of the call, as the previous test shows.
TEST_F(JobListTest, GivenDescriptionWinsAndCreatedTimeIsKept) {
  JobSpec newJob;
  newJob.description = u"what the user asked for";
  newJob.generatedDescription = u"generated";
  newJob.created = kJobTestNow - 50;
  const Job* job = list.entryOf(list.add(std::move(newJob), kJobTestNow));
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->description, u"what the user asked for");
  EXPECT_TRUE(job->descriptionGiven);
  EXPECT_EQ(job->created, kJobTestNow - 50);
  EXPECT_EQ(job->started, kJobTestNow);
  EXPECT_EQ(list.entryOf(99), nullptr);
}

// A queued job counts as active but has no start time until markStarted().
TEST_F(JobListTest, QueuedJobStartsOnlyOnce) {
  const std::uint64_t id = list.addQueued(JobSpec(), kJobTestNow);
  EXPECT_EQ(list.entryOf(id)->status, JobStatus::Queued);
  EXPECT_EQ(list.entryOf(id)->started, 0);
  EXPECT_EQ(list.activeCount(), 1u);

  list.markStarted(id, kJobTestNow + 10);
  EXPECT_EQ(list.entryOf(id)->status, JobStatus::Running);
  EXPECT_EQ(list.entryOf(id)->started, kJobTestNow + 10);
  EXPECT_EQ(journal.recorded.size(), 2u);

  const std::uint64_t revision = list.revision();
  // Neither a job that already runs nor an unknown id is touched. Otherwise a repeated call would
  // move the start and shorten the measured time.
  list.markStarted(id, kJobTestNow + 20);
  list.markStarted(42, kJobTestNow + 20);
  EXPECT_EQ(list.entryOf(id)->started, kJobTestNow + 10);
  EXPECT_EQ(list.revision(), revision);
  EXPECT_EQ(journal.recorded.size(), 2u);
}

// Progress can change many times in a run, so it moves the revision for anyone who displays it but
// writes nothing to the journal.
TEST_F(JobListTest, ProgressIsClampedAndNeverRecorded) {
  const std::uint64_t id = addTitled(u"scan");
  journal.recorded.clear();
  struct Case {
    double fraction;
    double stored;
  };
  // Above 1 becomes 1, and below 0 becomes -1 for unknown rather than 0. NaN needs its own care,
  // because each comparison with it is false and a plain range check would let it through.
  const Case cases[] = {{0.25, 0.25}, {1.7, 1.0}, {-0.2, -1.0},
                        {0.0, 0.0},   {1.0, 1.0}, {std::numeric_limits<double>::quiet_NaN(), -1.0}};
  for (const Case& c : cases) {
    const std::uint64_t revision = list.revision();
    list.setProgress(id, c.fraction, u"reading");
    EXPECT_EQ(list.entryOf(id)->progress, c.stored) << c.fraction;
    EXPECT_GT(list.revision(), revision) << c.fraction;
  }
  list.setProgress(id, 0.5, std::u16string(501, u'x'));
  EXPECT_EQ(list.entryOf(id)->statusText, std::u16string(497, u'x') + u"...");
  EXPECT_TRUE(journal.recorded.empty());

  // A failure keeps the progress reached, 0.5, but clears the status text, which described work
  // that is over. A late report from the worker then changes nothing.
  list.finish(id, JobStatus::Failed, u"broken", kJobTestNow + 5);
  const std::uint64_t revision = list.revision();
  list.setProgress(id, 0.9, u"late");
  EXPECT_EQ(list.entryOf(id)->progress, 0.5);
  EXPECT_EQ(list.entryOf(id)->statusText, u"");
  EXPECT_EQ(list.revision(), revision);
}

// A status that does not end a job is taken as Completed, so finish() cannot leave a job active.
// Completed sets the progress to 1, while the other endings keep the 0.4 already reached.
TEST_F(JobListTest, FinishTakesOnlyFinalStatusesAndEndsOnce) {
  struct Case {
    // A plain number, so the table can also hold values that finish() must not store as they are.
    std::uint8_t status;
    JobStatus expected;
    double progress;
  };
  const Case cases[] = {
      {0, JobStatus::Completed, 1.0},  {1, JobStatus::Completed, 1.0}, {9, JobStatus::Completed, 1.0},
      {2, JobStatus::Completed, 1.0},  {3, JobStatus::Failed, 0.4},    {4, JobStatus::Cancelled, 0.4},
      {5, JobStatus::Incomplete, 0.4},
  };
  for (const Case& c : cases) {
    int cancels = 0;
    JobSpec newJob;
    // Refers to a counter that lives for one turn of the loop. finish() drops the callable, so it
    // is gone before the counter is.
    newJob.cancel = [&cancels] { ++cancels; };
    const std::uint64_t id = list.add(std::move(newJob), kJobTestNow);
    list.setProgress(id, 0.4, u"half way");
    list.finish(id, static_cast<JobStatus>(c.status), std::u16string(600, u'm'), kJobTestNow + 7);
    const Job* job = list.entryOf(id);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->status, c.expected) << int(c.status);
    EXPECT_EQ(job->progress, c.progress) << int(c.status);
    EXPECT_EQ(job->outcome, std::u16string(497, u'm') + u"...") << int(c.status);
    EXPECT_EQ(job->finished, kJobTestNow + 7) << int(c.status);
    EXPECT_EQ(job->statusText, u"") << int(c.status);
    EXPECT_FALSE(job->cancel) << int(c.status);
    // With the callable dropped there is nothing left to ask, and the counter stays at 0.
    EXPECT_FALSE(list.cancel(id)) << int(c.status);
    EXPECT_EQ(cancels, 0);
  }
  EXPECT_EQ(list.activeCount(), 0u);
}

// The first ending wins. Work that completes just after it was cancelled must not overwrite the
// outcome or the finished time.
TEST_F(JobListTest, FinishOnAnEndedOrUnknownJobChangesAndRecordsNothing) {
  const std::uint64_t id = addTitled(u"export");
  list.finish(id, JobStatus::Cancelled, u"stopped", kJobTestNow + 1);
  const std::size_t records = journal.recorded.size();
  const std::uint64_t revision = list.revision();

  list.finish(id, JobStatus::Completed, u"done after all", kJobTestNow + 2);
  list.finish(777, JobStatus::Completed, u"nobody", kJobTestNow + 2);

  EXPECT_EQ(list.entryOf(id)->status, JobStatus::Cancelled);
  EXPECT_EQ(list.entryOf(id)->outcome, u"stopped");
  EXPECT_EQ(list.entryOf(id)->finished, kJobTestNow + 1);
  EXPECT_EQ(journal.recorded.size(), records);
  EXPECT_EQ(list.revision(), revision);
}

// A job that never ran gets its end as its start too, so its duration is 0 and not a span from
// time zero.
TEST_F(JobListTest, FinishOfAQueuedJobSetsItsStart) {
  const std::uint64_t id = list.addQueued(JobSpec(), kJobTestNow);
  list.finish(id, JobStatus::Cancelled, u"", kJobTestNow + 3);
  EXPECT_EQ(list.entryOf(id)->started, kJobTestNow + 3);
  EXPECT_EQ(list.entryOf(id)->progress, -1.0);
}

// cancel() passes the wish on and returns whether there was a callable to ask. The job stays
// Running until the work itself calls finish(), so the revision does not move either.
TEST_F(JobListTest, CancelAsksTheWorkWithoutChangingTheJob) {
  int asked = 0;
  JobSpec newJob;
  newJob.cancel = [&asked] { ++asked; };
  const std::uint64_t id = list.add(std::move(newJob), kJobTestNow);
  const std::uint64_t plain = addTitled(u"not cancellable");
  const std::uint64_t revision = list.revision();

  EXPECT_TRUE(list.cancel(id));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(list.entryOf(id)->status, JobStatus::Running);
  EXPECT_EQ(list.revision(), revision);
  EXPECT_FALSE(list.cancel(plain));
  EXPECT_FALSE(list.cancel(1234));
}

// The callable ends its own job, which drops the stored callable, and adds 20 jobs, which can move
// the list's storage. cancel() therefore may not run the stored callable in place or use a
// reference to the job afterwards.
TEST_F(JobListTest, CancelCallableMayEndItsJobAndAddAnother) {
  std::uint64_t id = 0;
  JobSpec newJob;
  // Takes the id by reference, because add() returns it only after the callable has been moved
  // into the list.
  newJob.cancel = [this, &id] {
    list.finish(id, JobStatus::Cancelled, u"stopped by the user", kJobTestNow + 1);
    for (int i = 0; i < 20; ++i) addTitled(u"follow-up");
  };
  id = list.add(std::move(newJob), kJobTestNow);
  EXPECT_TRUE(list.cancel(id));
  EXPECT_EQ(list.entryOf(id)->status, JobStatus::Cancelled);
  EXPECT_FALSE(list.cancel(id));
}

// The count goes on to 6 while the texts stop at 5, so a job with endless warnings does not grow
// without limit. Warnings are not recorded when they arrive.
TEST_F(JobListTest, WarningsCountOnButKeepFiveTexts) {
  const std::uint64_t id = addTitled(u"hash run");
  journal.recorded.clear();
  for (int i = 1; i <= 6; ++i) list.addWarning(id, i == 1 ? std::u16string(501, u'w') : u"another");
  const Job* job = list.entryOf(id);
  EXPECT_EQ(job->warningCount, 6u);
  ASSERT_EQ(job->warnings.size(), 5u);
  EXPECT_EQ(job->warnings[0], std::u16string(497, u'w') + u"...");
  EXPECT_TRUE(journal.recorded.empty());
}

// Unlike progress and status, the scope and the result may still change once a job has ended, for
// instance when the result is known late. Each change is recorded, as the line written at the end
// would otherwise be out of date. The unknown id 55 adds no record.
TEST_F(JobListTest, ScopeAndResultChangeAfterTheEndAndAreRecorded) {
  const std::uint64_t id = addTitled(u"search");
  list.finish(id, JobStatus::Completed, u"12 hits", kJobTestNow + 1);
  journal.recorded.clear();
  list.setScope(id, {JobScopeKind::Sources, std::u16string(501, u's'), u"/var/log", 3});
  list.setResult(id, {JobRefKind::Search, u"12", std::u16string(501, u'n')});
  list.setScope(55, {});
  const Job* job = list.entryOf(id);
  EXPECT_EQ(job->scope.kind, JobScopeKind::Sources);
  EXPECT_EQ(job->scope.summary.size(), kJobScopeSummaryLimit);
  EXPECT_EQ(job->scope.sources, 3u);
  EXPECT_EQ(job->result.id, u"12");
  EXPECT_EQ(job->result.name.size(), kJobRefNameLimit);
  EXPECT_EQ(journal.recorded, (std::vector<std::uint64_t>{id, id}));
}

// The limit counts finished jobs alone. 500 of them fit exactly and ask for no compaction; the
// 501st removes one, which leaves 500 finished and 1 active.
TEST_F(JobListTest, CountLimitRemovesTheOldestFinishedJobNeverAnActiveOne) {
  const std::uint64_t oldActive = addTitled(u"still running", kJobTestNow - 5 * kJobTestDay);
  std::vector<std::uint64_t> finished;
  for (int i = 0; i < 500; ++i) {
    const std::uint64_t id = addTitled(u"done");
    // The second one ends first: the oldest by its finished time, not by its place in the list.
    list.finish(id, JobStatus::Completed, u"", kJobTestNow + (i == 1 ? 1 : 100 + i));
    finished.push_back(id);
  }
  EXPECT_TRUE(journal.compactions.empty());
  const std::uint64_t extra = addTitled(u"one more");
  list.finish(extra, JobStatus::Failed, u"", kJobTestNow + 1000);

  EXPECT_EQ(list.jobs().size(), 501u);
  // The second job ended at +1 and the first at +100, so the second goes although the first was
  // added earlier.
  EXPECT_EQ(list.entryOf(finished[1]), nullptr);
  EXPECT_NE(list.entryOf(finished[0]), nullptr);
  EXPECT_NE(list.entryOf(oldActive), nullptr);
  EXPECT_NE(list.entryOf(extra), nullptr);
  EXPECT_EQ(journal.compactions, std::vector<bool>{false});
}

// Equal finished times need a fixed rule, or the job removed would be a matter of chance. With
// room for 2 of the 3, the first one added goes.
TEST_F(JobListTest, CountLimitOnEqualTimesRemovesTheEarlierInTheList) {
  list.maxFinished = 2;
  std::vector<std::uint64_t> ids;
  for (int i = 0; i < 3; ++i) {
    ids.push_back(addTitled(u"same time"));
    list.finish(ids.back(), JobStatus::Completed, u"", kJobTestNow + 1);
  }
  EXPECT_EQ(list.entryOf(ids[0]), nullptr);
  EXPECT_NE(list.entryOf(ids[1]), nullptr);
  EXPECT_NE(list.entryOf(ids[2]), nullptr);
}

// Age counts from the finished time: 9 days is too old, 6 days is not. A running job stays,
// whatever its age.
TEST_F(JobListTest, AgeLimitDropsOldFinishedJobsOnlyWhileSwitchedOn) {
  const std::uint64_t oldDone = addTitled(u"old", kJobTestNow - 10 * kJobTestDay);
  list.finish(oldDone, JobStatus::Completed, u"", kJobTestNow - 9 * kJobTestDay);
  const std::uint64_t oldActive = addTitled(u"old but running", kJobTestNow - 10 * kJobTestDay);
  const std::uint64_t recentDone = addTitled(u"recent", kJobTestNow - 6 * kJobTestDay);
  list.finish(recentDone, JobStatus::Completed, u"", kJobTestNow - 6 * kJobTestDay);

  // Zero switches the age limit off; it does not mean that each finished job is too old.
  list.maxAge = 0;
  list.prune(kJobTestNow);
  EXPECT_EQ(list.jobs().size(), 3u);

  list.maxAge = JobList::kDefaultMaxAge;
  const std::uint64_t revision = list.revision();
  list.prune(kJobTestNow);
  EXPECT_EQ(list.entryOf(oldDone), nullptr);
  EXPECT_NE(list.entryOf(oldActive), nullptr);
  EXPECT_NE(list.entryOf(recentDone), nullptr);
  EXPECT_GT(list.revision(), revision);
  // One request for the single removal. The earlier prune() removed nothing and so asked for
  // nothing.
  EXPECT_EQ(journal.compactions, std::vector<bool>{false});
}

// With no finished job the call returns 0 and leaves the revision and the journal alone. When it
// does remove one, it forces the compaction, so that the cleared job leaves the history without
// waiting for a line budget.
TEST_F(JobListTest, ClearCompletedKeepsTheActiveJobsInOrder) {
  const std::uint64_t first = addTitled(u"a");
  const std::uint64_t second = addTitled(u"b");
  const std::uint64_t revision = list.revision();
  EXPECT_EQ(list.clearCompleted(), 0u);
  EXPECT_EQ(list.revision(), revision);
  EXPECT_TRUE(journal.compactions.empty());

  const std::uint64_t done = addTitled(u"c");
  const std::uint64_t third = addTitled(u"d");
  list.finish(done, JobStatus::Completed, u"", kJobTestNow + 1);
  EXPECT_EQ(list.clearCompleted(), 1u);
  ASSERT_EQ(list.jobs().size(), 3u);
  EXPECT_EQ(list.jobs()[0].id, first);
  EXPECT_EQ(list.jobs()[1].id, second);
  EXPECT_EQ(list.jobs()[2].id, third);
  EXPECT_EQ(journal.compactions, std::vector<bool>{true});
}

// Fills in where jobs came from after the tool call that made them. It passes over jobs of a user
// and jobs that already name a request, and it keeps a channel that is already set.
TEST_F(JobListTest, AttributeToRequestNamesTheToolCallOfNewAiJobs) {
  auto addFrom = [this](JobRequester kind, std::u16string via, std::u16string request) {
    JobSpec newJob;
    newJob.origin.kind = kind;
    newJob.origin.via = std::move(via);
    newJob.origin.request = std::move(request);
    return list.add(std::move(newJob), kJobTestNow);
  };
  const std::uint64_t before = addFrom(JobRequester::AiClient, u"", u"");
  // This is the id of the job added just before, 1 when nextId() is 2. That job stays unnamed
  // below, so the bound is exclusive and only later ids are considered.
  const std::uint64_t firstId = list.nextId() - 1;
  const std::uint64_t plain = addFrom(JobRequester::AiClient, u"", u"");
  const std::uint64_t withVia = addFrom(JobRequester::AiClient, u"own-channel", u"");
  const std::uint64_t named = addFrom(JobRequester::AiClient, u"", u"earlier_tool");
  const std::uint64_t user = addFrom(JobRequester::User, u"", u"");
  journal.recorded.clear();

  EXPECT_EQ(list.attributeToRequest(firstId, u"mcp-stdio", std::u16string(70, u'q')), 2u);
  EXPECT_EQ(list.entryOf(plain)->origin.via, u"mcp-stdio");
  // 70 characters are cut to 61 + 3 = 64.
  EXPECT_EQ(list.entryOf(plain)->origin.request, std::u16string(61, u'q') + u"...");
  EXPECT_EQ(list.entryOf(withVia)->origin.via, u"own-channel");
  EXPECT_EQ(list.entryOf(named)->origin.request, u"earlier_tool");
  EXPECT_EQ(list.entryOf(user)->origin.request, u"");
  EXPECT_EQ(list.entryOf(before)->origin.request, u"");
  // Two records for the two jobs changed; the skipped ones are not written again.
  EXPECT_EQ(journal.recorded, (std::vector<std::uint64_t>{plain, withVia}));

  const std::uint64_t revision = list.revision();
  // All jobs in reach now name a request, so a second call finds none, even with another channel.
  EXPECT_EQ(list.attributeToRequest(firstId, u"mcp-http", u"again"), 0u);
  EXPECT_EQ(list.revision(), revision);
}

// Carries progress, a status text and a cancel callable even for ended jobs, so the tests can see
// that adopting a job resets them.
Job storedJob(std::uint64_t number, JobStatus status, std::int64_t created, std::int64_t finished) {
  Job job;
  job.number = number;
  job.node = u"node-1";
  job.instance = u"instance-old";
  job.status = status;
  job.created = job.started = created;
  job.finished = finished;
  job.progress = 0.3;
  job.statusText = u"was doing something";
  job.cancel = [] {};
  return job;
}

// The read jobs go before the one already in the list. They come out as 12, 20, 37, which is
// neither the order read nor the order of creation, as 37 was created before 20.
TEST_F(JobListTest, AdoptHistoryEndsInterruptedJobsAndOrdersThemBeforeThisSession) {
  const std::uint64_t early = addTitled(u"created before the history loaded");
  std::vector<Job> read;
  read.push_back(storedJob(37, JobStatus::Completed, kJobTestNow - 3000, kJobTestNow - 2000));
  read.push_back(storedJob(12, JobStatus::Running, kJobTestNow - 5000, 0));
  read.push_back(storedJob(20, JobStatus::Queued, kJobTestNow - 2500, 0));
  journal.recorded.clear();
  const std::uint64_t revision = list.revision();

  EXPECT_EQ(list.adoptHistory(std::move(read), kJobTestNow), 3u);

  ASSERT_EQ(list.jobs().size(), 4u);
  const Job& interrupted = list.jobs()[0];
  EXPECT_EQ(interrupted.number, 12u);
  EXPECT_EQ(interrupted.status, JobStatus::Failed);
  EXPECT_TRUE(interrupted.interrupted);
  EXPECT_EQ(interrupted.lastKnownState, JobStatus::Running);
  // When the interrupted job really stopped is unknown, so the time stays unset instead of being
  // made up.
  EXPECT_EQ(interrupted.finished, 0);
  EXPECT_EQ(interrupted.outcome, JobList::kInterruptedOutcome);
  EXPECT_EQ(interrupted.progress, -1.0);
  EXPECT_EQ(interrupted.statusText, u"");
  EXPECT_FALSE(interrupted.cancel);
  EXPECT_EQ(list.jobs()[1].number, 20u);
  EXPECT_EQ(list.jobs()[1].lastKnownState, JobStatus::Queued);
  EXPECT_EQ(list.jobs()[2].number, 37u);
  EXPECT_EQ(list.jobs()[2].progress, 1.0);
  EXPECT_FALSE(list.jobs()[2].interrupted);
  EXPECT_EQ(list.jobs()[3].id, early);
  // Adopted jobs get new ids after those in use: 1 belongs to the early job, so they take 2, 3 and
  // 4. Their place in the list therefore does not follow their ids.
  EXPECT_EQ(list.jobs()[0].id, 2u);
  EXPECT_EQ(list.jobs()[2].id, 4u);
  EXPECT_GT(list.revision(), revision);
  // These jobs came from the history, so adopting them writes no lines.
  EXPECT_TRUE(journal.recorded.empty());
  EXPECT_EQ(list.activeCount(), 1u);

  const std::uint64_t next = addTitled(u"after the history");
  // The counter jumps past the highest number read, 37, so a new job cannot share a number with an
  // old one and its id and number stay equal.
  EXPECT_GE(list.entryOf(next)->number, 38u);
  EXPECT_EQ(list.entryOf(next)->number, next);
}

// Job 1 ended 20 days ago and falls to the age limit. Of the other four, the two that ended last
// stay, 4 and 5, and the return value counts just these. The next id is 6, past the highest
// number, not 3.
TEST_F(JobListTest, AdoptHistoryKeepsOnlyRecentJobsUpToTheLimit) {
  list.maxFinished = 2;
  std::vector<Job> read;
  read.push_back(
      storedJob(1, JobStatus::Completed, kJobTestNow - 30 * kJobTestDay, kJobTestNow - 20 * kJobTestDay));
  for (std::uint64_t n = 2; n <= 5; ++n) {
    read.push_back(storedJob(n, JobStatus::Failed, kJobTestNow - 100, kJobTestNow - 100 + std::int64_t(n)));
  }
  EXPECT_EQ(list.adoptHistory(std::move(read), kJobTestNow), 2u);
  ASSERT_EQ(list.jobs().size(), 2u);
  EXPECT_EQ(list.jobs()[0].number, 4u);
  EXPECT_EQ(list.jobs()[1].number, 5u);
  EXPECT_EQ(list.nextId(), 6u);
}

// A search exists only in the session that ran it, so its reference is dead for a job of another
// instance, even on the same node. Files and evidence can still be found later, and a reference of
// kind None leads nowhere in either case.
TEST_F(JobListTest, CanResolveSearchesOnlyOfThisSession) {
  const Job& own = *list.entryOf(addTitled(u"own search"));
  // Never added to the list, so the answer has to come from the instance the job carries.
  Job earlier = storedJob(3, JobStatus::Completed, kJobTestNow - 10, kJobTestNow);
  struct Case {
    const char* label;
    const Job* job;
    JobRefKind kind;
    bool expected;
  };
  const Case cases[] = {
      {"none", &own, JobRefKind::None, false},
      {"own search", &own, JobRefKind::Search, true},
      {"earlier search", &earlier, JobRefKind::Search, false},
      {"earlier evidence", &earlier, JobRefKind::Evidence, true},
      {"earlier file", &earlier, JobRefKind::File, true},
      {"earlier none", &earlier, JobRefKind::None, false},
  };
  for (const Case& c : cases) EXPECT_EQ(list.canResolve(*c.job, {c.kind, u"7", u""}), c.expected) << c.label;
}

}  // namespace
}  // namespace qv
