/*
 * Drives the slice loop of a search job with scripted scans, so that outcomes, hits, counters and
 * errors come in a known order without any data being read. A rig shares one session between the
 * job and the checks: scans are added in the order they are to run, slices are called by hand, and
 * the session's state, text, totals, hits and ledger are then compared. One test uses a real
 * executor instead, because a waiting scan has to be resumed after a delay.
 */
#include "search/service/SearchJob.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "search/service/ScriptedScan.h"

namespace qv {
namespace {

using scan::Counter;
using scan::ScanOutcome;
using test::ScriptedScan;
using test::ScriptedStep;

struct JobRig {
  std::shared_ptr<SearchSession> session = std::make_shared<SearchSession>();
  std::shared_ptr<SearchJob> job;
  int notified = 0;

  explicit JobRig(std::uint64_t maxStored = 100) {
    session->id = 7;
    session->maxStored = maxStored;
    session->state = SessionState::running;
    // The null executor leaves the slices to the test. The callback holds the rig's address, so a
    // rig must stay where it was built while its job can still notify.
    job = std::make_shared<SearchJob>(session, nullptr, [this] { ++notified; });
    // A scripted scan takes a slot from this allowance for a hit it stores, but counts the match
    // before it asks, so matches go on rising once the slots are gone.
    job->context.resultAllowance = maxStored;
    job->context.ledger = session->ledger;
  }
  void add(std::int32_t index, std::deque<ScriptedStep> script, std::u16string failure = {}) {
    // The source is marked under the same index that the scan reports, so that the scan's results
    // and the ledger entry meet.
    session->ledger->markInScope(index);
    job->scans.push_back(std::make_unique<ScriptedScan>(index, std::move(script), std::move(failure)));
  }
  // Slices until the job stops asking to run again.
  int run() {
    // Starts at 1 to include the last slice, the one that returns false. A scripted scan answers
    // done once its script is empty, so a short script still ends the loop.
    int slices = 1;
    while (job->slice()) ++slices;
    return slices;
  }
};

TEST(SearchJobTest, EndsByTheScansOutcomes) {
  const std::u16string failure = u"b.log: the file changed while it was searched";
  struct Case {
    const char* label;
    std::deque<ScriptedStep> first;
    std::deque<ScriptedStep> second;
    SessionState state;
    std::u16string text;
  };
  // A step lists its outcome, hits, group, counter and counter value. So {done, 0, -1,
  // linesOverRegexLimit, 1} finds nothing and reports one line over the limit, which makes an
  // otherwise finished search incomplete.
  const Case cases[] = {
      {"both done",
       {{ScanOutcome::more, 1}, {ScanOutcome::done, 1}},
       {{ScanOutcome::done, 1}},
       SessionState::completed,
       u""},
      {"one failed", {{ScanOutcome::done, 1}}, {{ScanOutcome::failed, 1}}, SessionState::incomplete, failure},
      {"regex limit on one line",
       {{ScanOutcome::done, 0, -1, Counter::linesOverRegexLimit, 1}},
       {{ScanOutcome::done}},
       SessionState::incomplete,
       u"1 line or event skipped: Regex complexity limit exceeded - simplify the pattern"},
      {"records cut",
       {{ScanOutcome::done, 0, -1, Counter::recordsCutUndecided, 1'200}},
       {{ScanOutcome::done}},
       SessionState::incomplete,
       u"1,200 records longer than the record bound (the format's framing: 2,000 lines / 4 MiB by default) "
       u"examined in parts: a whole-record condition found in no part is not known"},
      {"too expensive",
       {{ScanOutcome::more, 2}, {ScanOutcome::tooExpensive}},
       {{ScanOutcome::done}},
       SessionState::incomplete,
       u"This regular expression is too expensive for the data searched - simplify the pattern. 0 lines "
       u"exceeded the regex complexity limit; the 2 matches found before are kept (incomplete)."},
  };
  for (const Case& c : cases) {
    JobRig rig;
    rig.add(0, c.first);
    // The failure text is passed in every case but used only by a step whose outcome is failed.
    rig.add(1, c.second, failure);
    rig.run();
    std::lock_guard lock(rig.session->mutex);
    EXPECT_EQ(rig.session->state, c.state) << c.label;
    EXPECT_EQ(toUtf8(rig.session->statusText), toUtf8(c.text)) << c.label;
    EXPECT_NE(rig.session->finished, 0) << c.label;
    EXPECT_TRUE(rig.session->changed) << c.label;
  }
}

TEST(SearchJobTest, AnEscapingErrorEndsTheSearchFailedWithItsHits) {
  JobRig rig;
  // The first step stores two hits. The second throws before it can return its outcome, so its
  // done never reaches the job.
  rig.add(0, {{ScanOutcome::more, 2}, {ScanOutcome::done, 0, -1, Counter::bytesSearched, 0, true}});
  // This hit must not turn up: the search ends at the error, which leaves two hits rather than
  // three.
  rig.add(1, {{ScanOutcome::done, 1}});
  rig.run();
  std::lock_guard lock(rig.session->mutex);
  EXPECT_EQ(rig.session->state, SessionState::failed);
  EXPECT_EQ(toUtf8(rig.session->statusText), "The search stopped on an internal error: std::bad_alloc");
  EXPECT_EQ(rig.session->hits.size(), 2u);
  EXPECT_NE(rig.session->finished, 0);
  const auto targets = rig.session->ledger->targets();
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_NE(targets[1].outcome, ScopeOutcome::searched);
}

TEST(SearchJobTest, KeepsTheLedgerAndTotalsScanByScan) {
  JobRig rig;
  rig.add(0, {{ScanOutcome::more, 2}, {ScanOutcome::done, 1}});
  rig.add(1, {{ScanOutcome::failed, 1}}, u"b.log: gone");
  rig.run();
  const auto targets = rig.session->ledger->targets();
  ASSERT_EQ(targets.size(), 2u);
  // The matches of both steps add up for the one source: 2 + 1 = 3.
  EXPECT_EQ(targets[0].matches, 3u);
  EXPECT_EQ(targets[0].outcome, ScopeOutcome::searched);
  EXPECT_EQ(targets[1].outcome, ScopeOutcome::incomplete);
  EXPECT_EQ(toUtf8(targets[1].reason), "b.log: gone");
  std::lock_guard lock(rig.session->mutex);
  // A failed source counts as done as well as incomplete, and its hit stays: 3 + 1 = 4 matches and
  // hits.
  EXPECT_EQ(rig.session->totals.sourcesDone, 2u);
  EXPECT_EQ(rig.session->totals.sourcesIncomplete, 1u);
  EXPECT_EQ(rig.session->totals.counters[Counter::matches], 4u);
  EXPECT_EQ(rig.session->hits.size(), 4u);
}

TEST(SearchJobTest, AStopEndsCancelledKeepsTheHitsAndNotesWhatWasNotRead) {
  JobRig rig;
  rig.add(0, {{ScanOutcome::more, 2}, {ScanOutcome::done}});
  rig.add(1, {{ScanOutcome::done}});
  // After this slice the first scan is begun but not finished and the second is untouched, so the
  // stop must give them different outcomes and reasons in the ledger.
  EXPECT_TRUE(rig.job->slice());
  rig.session->stop->store(true);
  EXPECT_FALSE(rig.job->slice());
  const auto targets = rig.session->ledger->targets();
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[0].outcome, ScopeOutcome::incomplete);
  EXPECT_EQ(toUtf8(targets[0].reason), "the search stopped while it read this source (cancelled)");
  EXPECT_EQ(targets[1].outcome, ScopeOutcome::notRead);
  EXPECT_EQ(toUtf8(targets[1].reason), "the search ended before it reached this source (cancelled)");
  std::lock_guard lock(rig.session->mutex);
  EXPECT_EQ(rig.session->state, SessionState::cancelled);
  EXPECT_EQ(toUtf8(rig.session->statusText), "Cancelled - the results found before are kept");
  EXPECT_EQ(rig.session->hits.size(), 2u);
}

TEST(SearchJobTest, StoresUpToItsLimitButCountsEveryMatch) {
  JobRig rig(5'000);
  // The first step takes 4,000 of the 5,000 slots and the second the last 1,000; its other 1,000
  // hits are counted without being stored.
  rig.add(0, {{ScanOutcome::more, 4'000}, {ScanOutcome::done, 2'000}});
  rig.run();
  std::lock_guard lock(rig.session->mutex);
  EXPECT_EQ(rig.session->hits.size(), 5'000u);
  EXPECT_EQ(rig.session->totals.counters[Counter::matches], 6'000u);
  EXPECT_TRUE(rig.session->truncated);
  // Reaching the storage limit does not make the search incomplete: the scan ran to its end, and
  // the truncated flag alone tells of the cut.
  EXPECT_EQ(rig.session->state, SessionState::completed);
}

TEST(SearchJobTest, NotifiesWhileRunningAndAlwaysAtTheEnd) {
  JobRig rig;
  rig.add(0, {{ScanOutcome::more, 1}, {ScanOutcome::more, 1}, {ScanOutcome::done}});
  EXPECT_TRUE(rig.job->slice());
  EXPECT_EQ(rig.notified, 1) << "the first step notifies";
  while (rig.job->slice()) {
  }
  const int beforeEnd = rig.notified;
  JobRig stopped;
  stopped.add(0, {{ScanOutcome::more}});
  // The stop is set before the first slice, so the single notification counted below comes from
  // the finish.
  stopped.session->stop->store(true);
  EXPECT_FALSE(stopped.job->slice());
  EXPECT_EQ(stopped.notified, 1) << "a finish notifies even without a step before it";
  EXPECT_GE(beforeEnd, 2) << "the finish notifies whatever the throttle";
}

TEST(SearchJobTest, ARefinementOfSequencesKeepsEverySequenceWithAMatchingMember) {
  JobRig rig;
  rig.job->refinesSequence = true;
  // A row gives first member, member count, key, start and end: {2, 3, -1, 30, 40} covers the
  // parent hits 2 to 4, whose begins are 102 to 104.
  rig.job->parentSequences = {{0, 2, -1, 10, 20}, {2, 3, -1, 30, 40}, {5, 2, -1, 50, 60}};
  for (std::uint64_t i = 0; i < 7; ++i) {
    scan::Stored hit;
    hit.begin = 100 + i;
    hit.group = i < 2 ? 0 : (i < 5 ? 1 : 2);
    rig.job->parentHits.push_back(hit);
  }
  // Only one member of sequence 1 matched the refinement.
  rig.add(0, {{ScanOutcome::done, 1, 1}});
  rig.run();
  std::lock_guard lock(rig.session->mutex);
  ASSERT_EQ(rig.session->sequences.size(), 1u);
  // The kept sequence is numbered anew for the refined session: its members started at 2 in the
  // parent's list and start at 0 here.
  EXPECT_EQ(rig.session->sequences[0].firstMember, 0u);
  EXPECT_EQ(rig.session->sequences[0].start, 30);
  ASSERT_EQ(rig.session->hits.size(), 3u);
  // These are the parent's hits, not the scan's own, whose begin would be 0.
  EXPECT_EQ(rig.session->hits[0].begin, 102u);
  EXPECT_EQ(rig.session->hits[2].begin, 104u);
  EXPECT_EQ(rig.session->totals.counters[Counter::matches], 1u);
}

TEST(SearchJobTest, AWaitingScanResumesOnTheExecutorAfterItsDelay) {
  TaskExecutor executor(2, false);
  auto session = std::make_shared<SearchSession>();
  session->maxStored = 10;
  session->state = SessionState::running;
  std::mutex mutex;
  std::condition_variable ended;
  auto job = std::make_shared<SearchJob>(session, &executor, [&] {
    // Taking the mutex before notifying keeps the notification from falling between the waiting
    // thread's check and its sleep, where it would be lost.
    std::lock_guard lock(mutex);
    ended.notify_all();
  });
  job->context.resultAllowance = 10;
  // The first step finds a hit and still asks to wait, so the two hits expected below come from
  // the first and the last step.
  job->scans.push_back(std::make_unique<ScriptedScan>(
      -1, std::deque<ScriptedStep>{{ScanOutcome::wait, 1}, {ScanOutcome::wait}, {ScanOutcome::done, 1}}));
  job->schedule();
  std::unique_lock lock(mutex);
  // A notification can also come while the search still runs, so the wait checks the session
  // itself; the 30 s bound ends the test if the scan is never resumed.
  ASSERT_TRUE(ended.wait_for(lock, std::chrono::seconds(30), [&] { return !session->isRunning(); }));
  std::lock_guard sessionLock(session->mutex);
  EXPECT_EQ(session->state, SessionState::completed);
  EXPECT_EQ(session->hits.size(), 2u);
}

}  // namespace
}  // namespace qv
