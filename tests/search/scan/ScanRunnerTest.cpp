/*
 * Drives ScanRunner with scripted scans, so that each slice's end, the session's hits and the
 * ledger can be checked without reading files. Each runSlice() call here plays one scripted
 * outcome, unless the stop flag ends it. Hits go into the context's batch and from there into
 * SessionHits, while the ledger records how far each source got. The fixture outlives the runner,
 * which works on its context, hits and ledger.
 */
#include "search/scan/ScanRunner.h"

#include <gtest/gtest.h>

#include <deque>

#include "core/text/Utf.h"
#include "search/ledger/ScopeLedger.h"

namespace qv::scan {
namespace {

// A scan that plays back a script of outcomes, finding `hitsPerStep` hits at each step.
struct ScriptedScan : Scan {
  // The script needs an outcome for each step the runner will take, because step() reads the front
  // without checking for an empty deque.
  ScriptedScan(std::int32_t index, std::deque<ScanOutcome> script, std::uint64_t hitsPerStep = 1,
               std::u16string failure = {})
      : index_(index), script_(std::move(script)), hits_(hitsPerStep), failure_(std::move(failure)) {}

  ScanOutcome step(ScanContext& context) override {
    for (std::uint64_t i = 0; i < hits_; ++i) {
      // The match is counted before asking for a slot, so counts go on rising after storage has
      // run out.
      ++context.counters[Counter::matches];
      if (context.takeSlot()) {
        Stored hit;
        hit.source = index_;
        context.batch.push_back(hit);
      }
    }
    // A fixed amount per step lets a test read the number of steps from the total: 400 means four.
    context.counters[Counter::bytesSearched] += 100;
    const ScanOutcome outcome = script_.front();
    script_.pop_front();
    // The failure text and the delay are set before returning, since the runner picks them up
    // together with the outcome.
    if (outcome == ScanOutcome::failed) message = failure_;
    if (outcome == ScanOutcome::wait) resumeDelayMs = 50;
    return outcome;
  }
  std::int32_t ledgerIndex() const override { return index_; }

  std::int32_t index_;
  std::deque<ScanOutcome> script_;
  std::uint64_t hits_;
  std::u16string failure_;
};

struct RunnerFixture {
  ScanContext context;
  // The session stores at most 3 hits, whatever number of slots the context has.
  SessionHits hits{3};
  std::shared_ptr<ScopeLedger> ledger = std::make_shared<ScopeLedger>();
};

TEST(ScanRunnerTest, RunsScansInTurnAndKeepsTheLedger) {
  RunnerFixture f;
  // Ten slots are more than the four hits found, so the session's limit of 3 is the one that drops
  // a hit.
  f.context.slotsLeft = 10;
  std::vector<std::unique_ptr<Scan>> scans;
  scans.push_back(std::make_unique<ScriptedScan>(0, std::deque{ScanOutcome::more, ScanOutcome::done}));
  scans.push_back(std::make_unique<ScriptedScan>(1, std::deque{ScanOutcome::wait, ScanOutcome::failed}, 1,
                                                 u"b.log: the file changed while searching"));
  f.ledger->markInScope(0);
  f.ledger->markInScope(1);
  ScanRunner runner(std::move(scans), f.context, f.hits, f.ledger);

  std::vector<SliceEnd> ends;
  SliceResult r;
  do {
    r = runner.runSlice();
    ends.push_back(r.end);
    if (r.end == SliceEnd::wait) {
      EXPECT_EQ(r.waitMs, 50u);
    }
  } while (r.end == SliceEnd::runAgain || r.end == SliceEnd::wait);
  // Scan 0 gives more and then done, and both end in runAgain because scan 1 is still to come.
  // Scan 1 then waits and fails. A failed source does not fail the run, which ends as finished.
  EXPECT_EQ(ends, (std::vector{SliceEnd::runAgain, SliceEnd::runAgain, SliceEnd::wait, SliceEnd::finished}));
  EXPECT_EQ(runner.finishedSources(), 1u);
  EXPECT_EQ(runner.failedSources(), 1u);
  EXPECT_EQ(runner.failureText(), u"b.log: the file changed while searching");

  const auto totals = f.hits.snapshot();
  // Two scans of two steps with one hit each make 4 matches; 3 are stored and the fourth sets
  // resultsDropped.
  EXPECT_EQ(totals.counters[Counter::matches], 4u);
  EXPECT_EQ(totals.counters[Counter::bytesSearched], 400u);
  EXPECT_EQ(totals.stored.size(), 3u);  // the session's storage limit
  EXPECT_TRUE(totals.resultsDropped);
  EXPECT_TRUE(f.context.batch.empty());

  const auto targets = f.ledger->targets();
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[0].matches, 2u);
  EXPECT_EQ(targets[0].outcome, ScopeOutcome::searched);
  // A failed source counts as finished in the ledger, but its outcome is incomplete and carries
  // the scan's message as the reason.
  EXPECT_TRUE(targets[1].finished);
  EXPECT_EQ(targets[1].outcome, ScopeOutcome::incomplete);
  EXPECT_EQ(targets[1].reason, u"b.log: the file changed while searching");
}

TEST(ScanRunnerTest, ASlotlessSearchCountsButStoresNothing) {
  RunnerFixture f;
  f.context.slotsLeft = 0;
  std::vector<std::unique_ptr<Scan>> scans;
  scans.push_back(std::make_unique<ScriptedScan>(0, std::deque{ScanOutcome::done}, 5));
  ScanRunner runner(std::move(scans), f.context, f.hits, f.ledger);
  EXPECT_EQ(runner.runSlice().end, SliceEnd::finished);
  const auto totals = f.hits.snapshot();
  EXPECT_EQ(totals.counters[Counter::matches], 5u);
  EXPECT_TRUE(totals.stored.empty());
  EXPECT_TRUE(totals.resultsDropped);
}

TEST(ScanRunnerTest, TooExpensiveEndsTheSearchWithTheHitsKept) {
  RunnerFixture f;
  f.context.slotsLeft = 10;
  // The scripted scan does not touch this counter, so the 16 in the end text comes from here.
  f.context.counters[Counter::linesOverRegexLimit] = 16;
  std::vector<std::unique_ptr<Scan>> scans;
  scans.push_back(std::make_unique<ScriptedScan>(0, std::deque{ScanOutcome::tooExpensive}, 1));
  scans.push_back(std::make_unique<ScriptedScan>(1, std::deque{ScanOutcome::done}));
  f.ledger->markInScope(1);
  ScanRunner runner(std::move(scans), f.context, f.hits, f.ledger);
  EXPECT_EQ(runner.runSlice().end, SliceEnd::tooExpensive);
  EXPECT_EQ(
      runner.endText(),
      u"This regular expression is too expensive for the data searched - simplify the pattern. 16 lines "
      u"exceeded the regex complexity limit; the 1 match found before are kept (incomplete).");
  EXPECT_EQ(f.hits.snapshot().stored.size(), 1u);
  // Called after the last slice to settle the sources that did not complete. Scan 1 was never
  // stepped, so it becomes notRead; false gives the reason "stopped", while true gives "cancelled"
  // in the next test.
  runner.noteEndedEarly(false);
  const auto targets = f.ledger->targets();
  EXPECT_EQ(targets[0].outcome, ScopeOutcome::incomplete);
  EXPECT_EQ(targets[1].outcome, ScopeOutcome::notRead);
  EXPECT_EQ(targets[1].reason, u"stopped");
}

TEST(ScanRunnerTest, AStopFlagEndsTheNextSlice) {
  RunnerFixture f;
  std::atomic<bool> stop{false};
  f.context.stop = &stop;
  std::vector<std::unique_ptr<Scan>> scans;
  // The script has more steps than the test uses, so only the flag can end this search.
  scans.push_back(
      std::make_unique<ScriptedScan>(0, std::deque{ScanOutcome::more, ScanOutcome::more, ScanOutcome::more}));
  f.ledger->markInScope(0);
  ScanRunner runner(std::move(scans), f.context, f.hits, f.ledger);
  EXPECT_EQ(runner.runSlice().end, SliceEnd::runAgain);
  stop = true;
  EXPECT_EQ(runner.runSlice().end, SliceEnd::stopped);
  runner.noteEndedEarly(true);
  // One step ran before the stop, so the source is incomplete rather than notRead.
  EXPECT_EQ(f.ledger->targets()[0].outcome, ScopeOutcome::incomplete);
  EXPECT_EQ(f.ledger->targets()[0].reason, u"cancelled");
}

}  // namespace
}  // namespace qv::scan
