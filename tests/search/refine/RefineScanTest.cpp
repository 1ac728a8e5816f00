/*
 * Steps a RefineScan over small in-memory logs to check how it narrows the hits of an earlier
 * search by a new query, a time window or a predicate. A test supplies the parent hits, the
 * sources they point into by index, and a ScanContext saying what to look for. A step leaves its
 * new hits and counters in that context; runRefine merges them into a session after every step and
 * returns the totals. The two tests about waiting call step themselves and read the context
 * directly, since they must see each wait and its delay.
 */
#include "search/refine/RefineScan.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "search/definition/PredicateNode.h"
#include "search/service/SearchSession.h"
#include "sources/archive/ArchiveFailure.h"
#include "support/search/PieceEdgeLines.h"
#include "support/sources/BusyOnceSource.h"
#include "support/sources/MemorySource.h"

namespace qv::scan {
namespace {

using test::MemorySource;

// The log every refine test reads; lines start at 0, 22, 41 and 58.
constexpr std::string_view kRefineLog =
    "error one error twice\n"
    "fine line no match\n"
    "error alone here\n"
    "last\n";

// A source whose reader is already open, as for a tab on screen. A source without bound has to be
// reopened or given up, which later tests rely on. dataEnd covers the whole log, so its last line
// can be read too.
RefineSource boundRefineSource(std::u16string name = u"app.log") {
  RefineSource source;
  source.documentId = 7;
  source.name = std::move(name);
  source.bound = std::make_unique<RefineReader>();
  source.bound->source = std::make_unique<MemorySource>(std::string(kRefineLog));
  source.bound->dataEnd = kRefineLog.size();
  return source;
}

// A one-byte hit in the first source, whose record is a single line. The width does not matter to
// tests with a query, since they expect the ranges of the new matches. Left at its defaults, the
// hit has no time.
Stored parentHit(std::uint64_t lineStart, std::uint64_t begin, std::int64_t ticks = 0,
                 TimeKind kind = TimeKind::none) {
  Stored hit;
  hit.source = 0;
  hit.lineStart = lineStart;
  hit.recordStart = lineStart;
  hit.begin = begin;
  hit.end = begin + 1;
  hit.exact = true;
  hit.time = {kind, ticks};
  return hit;
}

// What is left of a run, copied out because the session lives only inside runRefine.
struct RefineRun {
  ScanOutcome outcome = ScanOutcome::more;
  SessionTotals totals;
  std::vector<Stored> stored;
  bool truncated = false;
  std::u16string message;
};

// Merges before looking at the outcome, so the hits of the final step are counted as well. A wait
// is retried at once without sleeping, and the limit of 100 steps turns a scan that never ends
// into a failed outcome instead of a hang.
RefineRun runRefine(RefineScan& scan, ScanContext& context) {
  SearchSession session;
  session.maxStored = 1'000;
  RefineRun run;
  for (int i = 0; i < 100; ++i) {
    run.outcome = scan.step(context);
    session.mergeStep(context);
    if (run.outcome != ScanOutcome::more && run.outcome != ScanOutcome::wait) break;
  }
  run.totals = session.totals;
  run.stored = session.hits;
  run.truncated = session.truncated;
  run.message = scan.message;
  return run;
}

// The matcher is built from the query as it is at this moment, so a test that changes the query's
// options afterwards must build it again.
void refineQuery(ScanContext& context, std::u16string text) {
  context.resultAllowance = 100;
  context.query.text = std::move(text);
  context.matcher = std::move(*makeTextMatcher(context.query));
}

TEST(RefineScanTest, HitsOfOneLineAreCheckedOnceAndEveryMatchIsKept) {
  std::vector<RefineSource> sources;
  sources.push_back(boundRefineSource());
  // Three parent hits share the line at 0, and the third points at "twice", not at a match. The
  // line is searched once as a whole and gives 0 to 5 and 10 to 15; the line at 41 gives the third
  // match. That makes two lines searched and three hits stored.
  RefineScan scan({parentHit(0, 0), parentHit(0, 10), parentHit(0, 16), parentHit(41, 41)},
                  std::move(sources), nullptr);
  ScanContext context;
  refineQuery(context, u"error");
  const RefineRun run = runRefine(scan, context);
  EXPECT_EQ(run.outcome, ScanOutcome::done);
  EXPECT_EQ(run.totals.counters[Counter::linesSearched], 2u);
  EXPECT_EQ(run.totals.counters[Counter::recordsSearched], 2u);
  ASSERT_EQ(run.stored.size(), 3u);
  EXPECT_EQ(run.stored[0].begin, 0u);
  EXPECT_EQ(run.stored[0].end, 5u);
  EXPECT_EQ(run.stored[1].begin, 10u);
  EXPECT_EQ(run.stored[1].end, 15u);
  EXPECT_EQ(run.stored[2].begin, 41u);
}

// A line longer than the reader's pieces is refined whole: anchors, \b and look-arounds at a piece's
// edge find what a matcher on the whole line finds.
TEST(RefineScanTest, ARegexSeesTheWholeLineAtAPiecesEdge) {
  for (const test::PieceEdgeCase& c : test::pieceEdgeCases()) {
    const std::string label = toUtf8(c.pattern);
    std::vector<RefineSource> sources(1);
    sources[0].documentId = 7;
    sources[0].name = u"app.log";
    sources[0].bound = std::make_unique<RefineReader>();
    sources[0].bound->source = std::make_unique<MemorySource>(c.data);
    sources[0].bound->dataEnd = c.data.size();
    // Lowers the reader's line limit to the size the cases are built around, so that their long
    // line is read in pieces.
    sources[0].bound->lineLimit = test::kPieceEdgeLimit;
    // The data must end with "tail\n"; its last five bytes are the line of the third parent hit.
    const std::uint64_t tail = c.data.size() - std::string_view("tail\n").size();
    RefineScan scan({parentHit(0, 0), parentHit(test::kPieceEdgeHead.size(), test::kPieceEdgeHead.size()),
                     parentHit(tail, tail)},
                    std::move(sources), nullptr);
    ScanContext context;
    refineQuery(context, std::u16string(c.pattern));
    context.query.regex = true;
    context.query.matchCase = true;
    // refineQuery compiled the pattern before the two options were set, so the matcher is replaced
    // by one that treats it as a case-sensitive expression.
    context.matcher = std::move(*makeTextMatcher(context.query));
    const RefineRun run = runRefine(scan, context);
    EXPECT_EQ(run.outcome, ScanOutcome::done) << label;
    std::vector<std::uint64_t> begins;
    for (const Stored& hit : run.stored) begins.push_back(hit.begin);
    // The expected positions come from matching whole lines, so a lost, doubled or false match at
    // a piece's edge shows up here.
    EXPECT_EQ(begins, test::wholeLineMatches(c.data, c.pattern)) << label;
  }
}

TEST(RefineScanTest, AClosedTabCountsItsHitsUnchecked) {
  std::vector<RefineSource> sources(1);
  sources[0].documentId = 7;  // a tab that is gone: not read from disk
  sources[0].name = u"app.log";
  // With neither an open reader nor a reopener the hits cannot be read. Both are counted as
  // unchecked, so they do not vanish from the totals.
  RefineScan scan({parentHit(0, 0), parentHit(41, 41)}, std::move(sources), nullptr);
  ScanContext context;
  refineQuery(context, u"error");
  const RefineRun run = runRefine(scan, context);
  EXPECT_EQ(run.outcome, ScanOutcome::failed);
  EXPECT_EQ(run.totals.counters[Counter::parentResultsUnchecked], 2u);
  EXPECT_EQ(run.message, u"app.log changed or closed since the parent search");
  EXPECT_TRUE(run.stored.empty());
}

TEST(RefineScanTest, WithoutAQueryATimeWindowFiltersTheParentHits) {
  std::vector<RefineSource> sources;
  sources.push_back(boundRefineSource());
  RefineScan scan({parentHit(0, 0, 100, TimeKind::local), parentHit(22, 22, 200, TimeKind::local),
                   parentHit(41, 41), parentHit(58, 58, 300, TimeKind::local)},
                  std::move(sources), nullptr);
  ScanContext context;
  context.resultAllowance = 100;
  // No matcher is set, so the time alone decides. The window takes its start and leaves out its
  // end: of the ticks 100, 200 and 300 only 200 lies in 150 to 300. The hit without a time is
  // dropped and counted as undated.
  context.hasTimeWindow = true;
  context.timeWindow.fromLocal = 150;
  context.timeWindow.toLocal = 300;
  const RefineRun run = runRefine(scan, context);
  EXPECT_EQ(run.outcome, ScanOutcome::done);
  ASSERT_EQ(run.stored.size(), 1u);
  EXPECT_EQ(run.stored[0].lineStart, 22u);
  EXPECT_EQ(run.totals.counters[Counter::undatedRecords], 1u);
}

TEST(RefineScanTest, ARecordMatchedAsAWholeIsReportedOnce) {
  std::vector<RefineSource> sources;
  sources.push_back(boundRefineSource());
  std::vector<Stored> parent = {parentHit(0, 0), parentHit(22, 22), parentHit(41, 41)};
  for (Stored& s : parent) {
    // The three lines become parts of one record starting at 0. "twice" stands on the first of
    // them, so testing each parent hit by itself would report the same record three times.
    s.recordStart = 0;
    s.exact = false;
  }
  RefineScan scan(std::move(parent), std::move(sources), nullptr);
  ScanContext context;
  context.resultAllowance = 100;
  const PredicateNode node = PredicateNode::textNode(u"twice", true, TextScope::record);
  context.predicate = std::make_shared<CompiledPredicate>(std::move(*CompiledPredicate::compile(node)));
  const RefineRun run = runRefine(scan, context);
  EXPECT_EQ(run.outcome, ScanOutcome::done);
  EXPECT_EQ(run.totals.counters[Counter::matches], 1u);
  ASSERT_EQ(run.stored.size(), 1u);
  EXPECT_EQ(run.stored[0].lineStart, 0u);
}

// Reopens the log from "disk", asking to wait the first time.
struct WaitingReopener : IRefineReopener {
  // Setting wait turns the first error into a request to try again later; the second call hands
  // over a reader on the same log.
  Result<RefineReader> reopen(std::size_t, const std::atomic<bool>*, bool& wait) override {
    ++calls;
    if (calls == 1) {
      wait = true;
      return makeError(ErrorKind::Cancelled, "busy");
    }
    RefineReader reader;
    reader.source = std::make_unique<MemorySource>(std::string(kRefineLog));
    reader.dataEnd = kRefineLog.size();
    return reader;
  }
  int calls = 0;
};

TEST(RefineScanTest, ADiskSourceIsReopenedOnceAfterABusyReaderWaits) {
  std::vector<RefineSource> sources(1);
  sources[0].rereadable = true;
  sources[0].name = u"old.log";
  auto reopener = std::make_shared<WaitingReopener>();
  RefineScan scan({parentHit(0, 0), parentHit(41, 41)}, std::move(sources), reopener);
  ScanContext context;
  refineQuery(context, u"error");
  EXPECT_EQ(scan.step(context), ScanOutcome::wait);
  EXPECT_EQ(scan.resumeDelayMs, 50u);
  // The second step reopens the source and finishes. Two calls in total show that both hits shared
  // one reader; the matches are two in the line at 0 and one in the line at 41.
  EXPECT_EQ(scan.step(context), ScanOutcome::done);
  EXPECT_EQ(reopener->calls, 2);
  EXPECT_EQ(context.counters[Counter::matches], 3u);
}

// A tab of an archive entry, busy once at each offset as when its readers are all in use or its decoding
// is on its way: the step waits before the hit's group is counted, and the hit is checked once its line,
// and its record, can be read; none is counted unchecked, nor twice.
TEST(RefineScanTest, ABusyTabIsWaitedForAndEachHitIsCheckedOnce) {
  // The hit's line lies inside the third cache block, the start of its record in the first: each is read
  // from its own block.
  std::string log = "error one twice\n";
  while (log.size() < 2 * RefineScan::kBlockBytes + 1'000) log += "filler line\n";
  // The filler runs past two whole blocks, so the line appended here starts in the third.
  const std::uint64_t hitLine = log.size();
  log += "error two\n";
  // With line text just the hit's own block is read, so there is one wait. In record scope the
  // block of the record's start is read as well, and each is busy once, which makes two. Busy
  // readers ask for 100 ms, decoding under way for no delay.
  const struct {
    const char* busy;
    bool recordScope;
    int waits;
    std::uint64_t delayMs;
  } cases[] = {
      {kArchiveReadersBusy, false, 1, 100},
      {kArchiveDecodingAhead, false, 1, 0},
      {kArchiveReadersBusy, true, 2, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.recordScope ? "record scope" : "line text");
    std::vector<RefineSource> sources;
    sources.push_back(boundRefineSource());
    sources[0].bound->source =
        std::make_unique<test::BusyOnceSource>(std::make_unique<MemorySource>(log), c.busy);
    sources[0].bound->dataEnd = log.size();
    Stored hit = parentHit(hitLine, hitLine);
    ScanContext context;
    if (c.recordScope) {
      // The record now reaches from the first line to the hit. "twice" is found on that first line
      // alone, so the match depends on reading the record from its start.
      hit.recordStart = 0;
      context.resultAllowance = 100;
      const PredicateNode node = PredicateNode::textNode(u"twice", true, TextScope::record);
      context.predicate = std::make_shared<CompiledPredicate>(std::move(*CompiledPredicate::compile(node)));
    } else {
      refineQuery(context, u"two");
    }
    RefineScan scan({hit}, std::move(sources), nullptr);
    int waits = 0;
    ScanOutcome outcome = ScanOutcome::more;
    // Ten steps are more than the cases need; a scan that kept waiting would leave the loop with
    // the wrong outcome.
    for (int i = 0; i < 10 && (outcome == ScanOutcome::more || outcome == ScanOutcome::wait); ++i) {
      outcome = scan.step(context);
      if (outcome != ScanOutcome::wait) continue;
      ++waits;
      EXPECT_EQ(scan.resumeDelayMs, c.delayMs);
    }
    EXPECT_EQ(outcome, ScanOutcome::done) << toUtf8(scan.message);
    EXPECT_EQ(waits, c.waits);
    // The hit is tried again after each wait, so a count taken before the read succeeded would
    // show 2 or 3 here.
    EXPECT_EQ(context.counters[Counter::recordsSearched], 1u);
    EXPECT_EQ(context.counters[Counter::parentResultsUnchecked], 0u);
    EXPECT_EQ(context.counters[Counter::matches], 1u);
    // No session has merged the context, so the hit is still in its batch, reported at its own
    // line and not at the record's start.
    ASSERT_EQ(context.batch.size(), 1u);
    EXPECT_EQ(context.batch[0].lineStart, hitLine);
  }
}

}  // namespace
}  // namespace qv::scan
