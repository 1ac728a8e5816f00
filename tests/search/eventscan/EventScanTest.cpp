/*
 * Steps an EventScan over an event tab held in memory and checks the hits, counters, messages and
 * outcomes it leaves. The harness owns the tab, the scan context and a clock moved by hand, and
 * its step loop lets a test change the tab between two steps, as a live reader would. A scan can
 * end as failed and still keep its hits: that outcome also marks a walk that could not cover every
 * event. Later tests send matches to a sequence step instead of the hit batch, or to an analysis
 * beside it.
 */
#include "search/eventscan/EventScan.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "formats/record/ParsedRecord.h"
#include "search/eventscan/EventTabFixture.h"
#include "search/eventscan/EventTexts.h"
#include "search/predicates/CompiledPredicate.h"
#include "search/sequence/TimeWindowSet.h"
#include "search/service/SearchService.h"

namespace qv::scan {
namespace {

constexpr std::int32_t kEventScanLedgerIndex = 3;

// A scan of one tab with its context; `run` steps it to its end, calling `between` after every step.
struct EventScanHarness {
  // Shared with the scan, so tests that change it between steps take its lock first.
  std::shared_ptr<EventRowsShared> tab;
  ScanContext context;
  // One list of record ids for each time the scan asked for missing messages.
  std::vector<std::vector<std::uint64_t>> requests;
  // The scan's clock in nanoseconds. It moves only when a test moves it, so waits of many seconds
  // take no real time.
  std::int64_t nowNs = 0;
  std::unique_ptr<EventScan> scan;
  std::vector<ScanOutcome> outcomes;

  // The callbacks given to the scan capture `this`, so a harness has to stay where it was built: a
  // moved or copied one would leave them pointing at the old object.
  explicit EventScanHarness(std::shared_ptr<EventRowsShared> state, std::uint64_t pausedRows = 0)
      : tab(std::move(state)) {
    // Far above the number of events in these tests, so results are dropped only where a test
    // lowers it.
    context.resultAllowance = 100'000;
    // The generation is taken now; the scan later compares it with the tab's to notice a reload.
    scan = std::make_unique<EventScan>(
        tab, tab->generation.load(),
        [this](const std::vector<std::uint64_t>& ids) { requests.push_back(ids); }, pausedRows,
        kEventScanLedgerIndex, 1, u"System");
    scan->setClock([this] { return nowNs; });
    scan->setMatchAll(SearchService::matchAll());
  }

  // ASSERT needs a void function and leaves only this helper, so after a failure here the calling
  // test goes on.
  void query(std::u16string text) {
    context.query.text = std::move(text);
    auto matcher = makeTextMatcher(context.query);
    ASSERT_TRUE(matcher);
    context.matcher = std::move(*matcher);
  }

  void predicate(const PredicateNode& node) {
    auto compiled = CompiledPredicate::compile(node);
    ASSERT_TRUE(compiled);
    context.predicate = std::make_shared<const CompiledPredicate>(std::move(*compiled));
  }

  // Steps until the outcome is neither `more` nor `wait`. `between` is not called after the step
  // that ends the scan. A scan that does not end within maxSteps returns its last `more` or
  // `wait`, which fails the caller's check instead of hanging the test.
  ScanOutcome run(const std::function<void(int)>& between = {}, int maxSteps = 1'000) {
    for (int i = 0; i < maxSteps; ++i) {
      const ScanOutcome outcome = scan->step(context);
      outcomes.push_back(outcome);
      if (outcome != ScanOutcome::more && outcome != ScanOutcome::wait) return outcome;
      if (between) between(i);
    }
    return outcomes.back();
  }

  // Record ids in the order in which the hits were stored, so comparisons check the order as well.
  std::vector<std::uint64_t> hitRecords() const {
    std::vector<std::uint64_t> records;
    for (const Stored& hit : context.batch) records.push_back(hit.eventId);
    return records;
  }
};

TEST(EventScanTest, AMatchBecomesAStoredHitWithItsSummaryAndMatchedText) {
  EventScanHarness h(
      makeEventTab({tabEvent(0, 7036, u"service started"), tabEvent(1, 4624, u"logged on", 0)}));
  h.query(u"4624");
  ASSERT_EQ(h.run(), ScanOutcome::done);
  ASSERT_EQ(h.context.batch.size(), 1u);
  const Stored& hit = h.context.batch.front();
  EXPECT_EQ(hit.source, kEventScanLedgerIndex);
  // Despite its name this holds the record id, 1,000 plus the number given to tabEvent. The 4624
  // that was searched for is the event's own ID, found in field 2 at characters 0 to 4.
  EXPECT_EQ(hit.eventId, 1'001u);
  EXPECT_EQ(hit.eventSeq, 1u);
  EXPECT_EQ(hit.eventField, 2);
  EXPECT_EQ(hit.eventMatchBegin, 0u);
  EXPECT_EQ(hit.eventMatchEnd, 4u);
  EXPECT_TRUE(hit.exact);
  EXPECT_EQ(hit.begin, 0u);
  EXPECT_EQ(hit.recordStart, 0u);
  EXPECT_EQ(hit.group, -1);
  EXPECT_EQ(hit.time, (RecordTime{TimeKind::instant, h.tab->row(1).timeCreated}));
  const EventRow& row = h.tab->row(1);
  EXPECT_EQ(h.context.sourceTable->text(hit.textId),
            eventSummaryLine(row, h.tab->providers.name(1), 2, 0, 4));
  EXPECT_EQ(h.context.sourceTable->extraText(hit.extraTextId), u"4624");
  EXPECT_EQ(h.context.counters[Counter::matches], 1u);
  // The first event was searched too, though it did not match.
  EXPECT_EQ(h.context.counters[Counter::recordsSearched], 2u);
}

TEST(EventScanTest, WithoutTextOrPredicateEveryEventInTheTimeWindowMatches) {
  const std::int64_t base = eventTabBaseTicks();
  // Number n lies n seconds after the base time. The two markers at 1 and 4 are gaps, not events,
  // so they yield no hits but make the walk incomplete.
  const std::vector<EventRow> rows{tabEvent(0, 1, u"a"), tabMarker(1, 1), tabEvent(2, 1, u"b"),
                                   tabEvent(3, 1, u"c"), tabMarker(4, 2), tabEvent(5, 1, u"d")};
  struct Case {
    const char* label;
    bool window;
    std::vector<std::uint64_t> records;
    ScanOutcome outcome;
    std::u16string message;
  };
  const Case cases[] = {
      {"no window: all events, both gaps",
       false,
       {1'000, 1'002, 1'003, 1'005},
       ScanOutcome::failed,
       u"System: the tab has 2 gaps in its events (skipped to stay current, or lost by the log - see the "
       u"markers)"},
      {"seconds 2 to 4: the gap at 1 is outside",
       true,
       {1'002, 1'003},
       ScanOutcome::failed,
       u"System: the tab has 1 gap in its events (skipped to stay current, or lost by the log - see the "
       u"markers)"},
  };
  for (const Case& c : cases) {
    EventScanHarness h(makeEventTab(rows));
    if (c.window) {
      h.context.hasTimeWindow = true;
      h.context.timeWindow.fromLocal = base + 2 * kTicksPerSecond;  // a local bound turns the filter on
      h.context.timeWindow.fromUtc = base + 2 * kTicksPerSecond;
      // The upper bound is exclusive: the event at second 5 stays out, while those at 2 and 3 and
      // the marker at 4 are inside.
      h.context.timeWindow.toUtc = base + 5 * kTicksPerSecond;
    }
    EXPECT_EQ(h.run(), c.outcome) << c.label;
    EXPECT_EQ(h.hitRecords(), c.records) << c.label;
    EXPECT_EQ(h.scan->message, c.message) << c.label;
    for (const Stored& hit : h.context.batch) {
      // With no text to search for there is no matched stretch to point at, so the hit is not
      // exact and stores no extra text.
      EXPECT_FALSE(hit.exact);
      EXPECT_EQ(hit.extraTextId, -1);
    }
  }
}

TEST(EventScanTest, TheWalkCoversTheEventsThereAtItsStartAndCountsThoseThatLeftFirst) {
  EventScanHarness h(makeEventTab(plainTabEvents(0, 6'000)));
  const ScanOutcome outcome = h.run([&](int step) {
    if (step != 0) return;
    // Legal here because a step releases the tab's lock before it returns; otherwise the same
    // thread would block on itself.
    std::unique_lock lock(h.tab->lock);
    dropOldestTabRows(*h.tab, 5'500);  // 1,404 events beyond the first step's 4,096 leave
    for (const EventRow& row : plainTabEvents(6'000, 20)) h.tab->append(row);
  });
  EXPECT_EQ(outcome, ScanOutcome::failed);
  EXPECT_EQ(h.outcomes.front(), ScanOutcome::more);
  // The first step takes events 0 to 4,095. Dropping the oldest 5,500 leaves 5,500 to 5,999 of the
  // original set, so 500 more are found and 5,500 - 4,096 = 1,404 are reported as gone.
  EXPECT_EQ(h.context.batch.size(), 4'096u + 500u);  // the later 20 are not searched
  EXPECT_EQ(h.context.batch.back().eventId, 1'000u + 5'999u);
  EXPECT_EQ(
      h.scan->message,
      u"System: 1,404 events left the tab (its retention) before the search reached them - pause the tab or "
      u"stop monitoring to search a fixed set");
}

TEST(EventScanTest, ATabClosedOrReloadedEndsTheScanAndKeepsItsHits) {
  struct Case {
    bool close;
    std::u16string message;
  };
  const Case cases[] = {{true, u"System was closed during the search"},
                        {false, u"System was reloaded during the search"}};
  for (const Case& c : cases) {
    // 5,000 events need more than one step of 4,096, so the change falls in the middle of the
    // walk.
    EventScanHarness h(makeEventTab(plainTabEvents(0, 5'000)));
    const ScanOutcome outcome = h.run([&](int) {
      std::unique_lock lock(h.tab->lock);
      if (c.close) {
        h.tab->closing = true;
      } else {
        // A generation other than the one given to the scan means its rows were replaced.
        ++h.tab->generation;
      }
    });
    EXPECT_EQ(outcome, ScanOutcome::failed);
    EXPECT_EQ(h.scan->message, c.message);
    // The hits of the first step survive the failure.
    EXPECT_EQ(h.context.batch.size(), 4'096u);
  }
}

TEST(EventScanTest, PendingMessagesAreAskedForAndWaitedOnThenSearchedWithout) {
  EventScanHarness h(makeEventTab({tabEvent(0, 1, u"disk full"), tabPendingEvent(1, 1), tabPendingEvent(2, 1),
                                   tabPendingEvent(3, 1, 2), tabPendingEvent(4, 1)}));
  // The text is matched without regard to case, which lets the provider name "Disk" count as a
  // match for event 3.
  h.predicate(PredicateNode::textNode(u"disk", false));
  int renders = 0;
  const ScanOutcome outcome = h.run([&](int) {
    // The request came with the tab's lock released: the reader can take it to render.
    std::unique_lock lock(h.tab->lock);
    if (renders++ == 0) {
      EventRow& row = h.tab->row(1);
      row.message = u"disk quota";
      // The message and the flag change together under the lock; the flag is what marks the row as
      // still waiting. The cast is there because ~ widens its operand to int.
      row.flags &= static_cast<std::uint8_t>(~kEventMessagePending);
    } else {
      h.nowNs += 1'000'000'000;  // the other messages never come
    }
  });
  EXPECT_EQ(outcome, ScanOutcome::done);
  EXPECT_EQ(h.requests.front(), (std::vector<std::uint64_t>{1'001, 1'002, 1'003, 1'004}));
  // Event 1 now has its message and has matched, so it is no longer asked for.
  EXPECT_EQ(h.requests[1], (std::vector<std::uint64_t>{1'002, 1'003, 1'004}));
  EXPECT_EQ(h.scan->resumeDelayMs, EventScan::kMessageWaitMs);
  // Waits end 15 s after the first wait since the last match (event 1): 15 more requests.
  EXPECT_EQ(h.requests.size(), 1u + 15u);
  // Event 3's provider "Disk" matches without its message; 2 and 4 are searched without theirs.
  EXPECT_EQ(h.hitRecords(), (std::vector<std::uint64_t>{1'000, 1'001, 1'003}));
  // Event 3 is not counted, since its provider name gave the match and the missing message made no
  // difference.
  EXPECT_EQ(h.context.counters[Counter::eventsWithoutMessage], 2u);
}

TEST(EventScanTest, AFieldConditionQueryCannotSearchAnEventTab) {
  EventScanHarness h(makeEventTab(plainTabEvents(0, 3)));
  h.query(u"level = error");
  // Set after query() has built a plain text matcher, so the refusal comes from the flag and not
  // from the text.
  h.context.query.fieldCondition = true;
  EXPECT_EQ(h.run(), ScanOutcome::failed);
  EXPECT_EQ(h.scan->message,
            u"System: field conditions search file records - use Filter Events in the event tab");
  EXPECT_TRUE(h.context.batch.empty());
}

TEST(EventScanTest, EventsOverTheRegexLimitAreSkippedUntilTheTallyTrips) {
  struct Case {
    std::uint64_t badEvents;
    ScanOutcome outcome;
    std::uint64_t hits;
  };
  const Case cases[] = {{3, ScanOutcome::done, 17}, {16, ScanOutcome::tooExpensive, 0}};
  for (const Case& c : cases) {
    std::vector<EventRow> rows;
    // The bad events come first. With 3 of them the other 17 still match; with 16 the scan gives
    // up before it reaches the first good one, hence no hits.
    for (std::uint64_t n = 0; n < 20; ++n) rows.push_back(tabEvent(n, 1, n < c.badEvents ? u"bad" : u"good"));
    EventScanHarness h(makeEventTab(rows));
    h.context.query.text = u"good";
    // A scripted matcher reports the limit for "bad" every time, where a real expression would
    // depend on the engine's limits.
    h.context.matcher =
        std::make_unique<ScriptedEventMatcher>(u"good", u"bad", makeError(ErrorKind::LimitExceeded, "limit"));
    EXPECT_EQ(h.run(), c.outcome);
    EXPECT_EQ(h.context.counters[Counter::linesOverRegexLimit], c.badEvents);
    EXPECT_EQ(h.context.batch.size(), c.hits);
  }
}

TEST(EventScanTest, AnIncompleteWalkNamesEveryReasonWithGroupedCounts) {
  // The paused rows come in through the constructor and are reported as lost without being looked
  // for in the tab. Reasons are joined by a semicolon, and one marker counts as one gap whatever
  // number it carries.
  EventScanHarness h(makeEventTab({tabEvent(0, 1, u"a"), tabMarker(1, 6)}), 1'234);
  EXPECT_EQ(h.run(), ScanOutcome::failed);
  EXPECT_EQ(
      h.scan->message,
      u"System: the tab has 1 gap in its events (skipped to stay current, or lost by the log - see the "
      u"markers); 1,234 rows a paused view of the tab held left it (its retention) and were not searched");
}

TEST(EventScanTest, WithoutSlotsMatchesAreCountedAndResultsMarkedDropped) {
  EventScanHarness h(makeEventTab(plainTabEvents(0, 5)));
  // Two results may be stored, but all five matches are still counted. Running out of room is not
  // a failure: the scan ends as done and the flag tells that results are missing.
  h.context.resultAllowance = 2;
  EXPECT_EQ(h.run(), ScanOutcome::done);
  EXPECT_EQ(h.context.batch.size(), 2u);
  EXPECT_EQ(h.context.counters[Counter::matches], 5u);
  EXPECT_TRUE(h.context.resultsDropped);
}

TEST(EventScanTest, TheStopFlagEndsAStepAtOnce) {
  EventScanHarness h(makeEventTab(plainTabEvents(0, 5)));
  std::atomic<bool> stop{true};
  h.context.stopFlag = &stop;
  // A stopped step answers `more`, not an end, and has consumed nothing: once the flag is cleared
  // the same scan finds all five events.
  EXPECT_EQ(h.scan->step(h.context), ScanOutcome::more);
  EXPECT_TRUE(h.context.batch.empty());
  stop = false;
  EXPECT_EQ(h.run(), ScanOutcome::done);
  EXPECT_EQ(h.context.batch.size(), 5u);
}

// Records what a sequence step is given.
class RecordingStepCollector final : public IEventStepCollector {
 public:
  explicit RecordingStepCollector(StepAddAnswer answer) : answer_(answer) {}
  // Asks the scan to supply the parsed record, from which add() reads the RecordID.
  bool needsFields() const override { return true; }
  // Gives the same answer for every candidate, so a test picks the scan's reaction through the
  // constructor.
  StepAddAnswer add(const EventStepCandidate& candidate, const ParsedRecord* record, ScanContext&) override {
    candidates.push_back(candidate);
    recordIds.push_back(record ? std::u16string(record->fieldByName(u"RecordID")->value) : u"none");
    return answer_;
  }
  std::vector<EventStepCandidate> candidates;
  std::vector<std::u16string> recordIds;

 private:
  StepAddAnswer answer_;
};

TEST(EventScanTest, ASequenceStepCollectsCandidatesInsideItsWindowsInsteadOfHits) {
  const std::int64_t base = eventTabBaseTicks();
  EventScanHarness h(makeEventTab(plainTabEvents(0, 4)));
  h.query(u"service");
  auto collector = std::make_shared<RecordingStepCollector>(StepAddAnswer::taken);
  // Both ends of this window belong to it, unlike the end of the context's time window: events 1
  // and 2, at one and two seconds, are collected.
  auto windows = std::make_shared<const TimeWindowSet>(
      std::vector<TickWindow>{{base + kTicksPerSecond, base + 2 * kTicksPerSecond}}, UtcToLocal{});
  h.scan->setSequenceStep(collector, windows);
  EXPECT_EQ(h.run(), ScanOutcome::done);
  // Candidates go to the collector alone; they are neither stored as hits nor counted as matches.
  EXPECT_TRUE(h.context.batch.empty());
  EXPECT_EQ(h.context.counters[Counter::matches], 0u);
  ASSERT_EQ(collector->candidates.size(), 2u);
  const EventStepCandidate& first = collector->candidates.front();
  EXPECT_EQ(first.source, kEventScanLedgerIndex);
  EXPECT_EQ(first.recordId, 1'001u);
  EXPECT_EQ(first.position, 1u);
  EXPECT_EQ(first.field, 0);
  EXPECT_EQ(first.begin, 0u);
  // "service" is the first seven characters of the message, which is field 0 here.
  EXPECT_EQ(first.end, 7u);
  EXPECT_TRUE(first.exact);
  EXPECT_EQ(first.time, (RecordTime{TimeKind::instant, base + kTicksPerSecond}));
  EXPECT_EQ(collector->recordIds, (std::vector<std::u16string>{u"1001", u"1002"}));

  // A correlation whose regular expression keeps giving up stops the search.
  EventScanHarness failing(makeEventTab(plainTabEvents(0, 40)));
  // No windows and no query, so every event is offered and each answer counts as over the limit.
  // 40 events are more than enough, as 16 already trip the tally.
  failing.scan->setSequenceStep(std::make_shared<RecordingStepCollector>(StepAddAnswer::overRegexLimit),
                                nullptr);
  EXPECT_EQ(failing.run(), ScanOutcome::tooExpensive);
}

// An analysis that turns away repeats of the record before and wants a sample of every second row.
class RecordingEventAnalysis final : public IEventAnalysisFeed {
 public:
  // Compares with the record offered just before, not with all earlier ones, and remembers the new
  // one even when it is a repeat.
  bool isNew(std::int32_t source, std::uint64_t recordId) override {
    const bool repeat = source == lastSource && recordId == lastRecord;
    lastSource = source;
    lastRecord = recordId;
    repeats += repeat ? 1 : 0;
    return !repeat;
  }
  // Numbers start at 0 and are used up on each call, so the scan has to ask isNew first or a
  // repeat would take one.
  std::uint64_t takeRowNumber() override { return rows++; }
  bool add(const ParsedRecord* record, std::u16string_view text, const RecordTime&,
           std::uint64_t row) override {
    texts.emplace_back(text);
    withRecord += record != nullptr ? 1 : 0;
    // True asks the scan for a sample of this row, which then arrives through keepSample.
    return row % 2 == 0;
  }
  void keepSample(std::uint64_t row, const EventAnalysisSample& sample) override {
    samples.emplace_back(row, sample.recordId, std::u16string(sample.message));
  }

  // Matches no source used here, so the first record offered is not taken for a repeat.
  std::int32_t lastSource = -1;
  std::uint64_t lastRecord = 0;
  std::uint64_t repeats = 0;
  std::uint64_t rows = 0;
  std::uint64_t withRecord = 0;
  std::vector<std::u16string> texts;
  std::vector<std::tuple<std::uint64_t, std::uint64_t, std::u16string>> samples;
};

TEST(EventScanTest, EveryMatchIsOfferedOnceToTheAnalysis) {
  EventScanHarness h(makeEventTab(plainTabEvents(0, 3)));
  auto analysis = std::make_shared<RecordingEventAnalysis>();
  h.scan->setAnalysis(analysis, true);
  EXPECT_EQ(h.run(), ScanOutcome::done);
  EXPECT_EQ(analysis->texts, (std::vector<std::u16string>{u"service a", u"service b", u"service c"}));
  EXPECT_EQ(analysis->withRecord, 3u);
  // Rows 0 and 2 are even and get a sample; row 1 does not. The second sample is therefore row 2,
  // record 1,002.
  ASSERT_EQ(analysis->samples.size(), 2u);
  EXPECT_EQ(analysis->samples[1],
            std::make_tuple(std::uint64_t{2}, std::uint64_t{1'002}, std::u16string(u"service c")));

  // The same event offered again right after is a repeat.
  const EventRow& row = h.tab->row(2);
  // Record 1,002 was the last one the run offered, so offering it again directly is turned away,
  // and `rows` stays at 3 because no number is taken for it.
  h.scan->feedAnalysis(h.context, row, 2);
  EXPECT_EQ(analysis->repeats, 1u);
  EXPECT_EQ(analysis->rows, 3u);
  EXPECT_EQ(h.context.batch.size(), 3u);  // hits are stored beside the analysis
}

}  // namespace
}  // namespace qv::scan
