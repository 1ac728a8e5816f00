// Searches, sequence searches and analyses over an open event-log tab, end to end through the workspace.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/text/utf/Utf.h"
#include "search/analysis/AnalysisRequest.h"
#include "search/analysis/SessionAnalysis.h"
#include "support/base/StartedNumber.h"
#include "support/search/FinishedSearch.h"
#include "support/search/SearchSources.h"
#include "workspace/model/EventDocumentFixture.h"

namespace qv {
namespace {

using test::numberOf;

// Opens an event log tab through the fixture and drives the workspace's search service against it.
// The helpers wait for background work to end, so a test can assert on settled results.
class EventTabSearchTest : public test::EventDocumentFixture {
 protected:
  std::shared_ptr<SearchSession> finished(std::uint64_t id) {
    return test::finishedSearch(workspace_->searchService(), id);
  }

  // Analyzes the stored hits of the session by their events' provider; the finished snapshot.
  std::optional<AnalysisSnapshot> analyzedByProvider(std::uint64_t sessionId) {
    std::u16string error;
    const std::uint64_t analysis =
        numberOf(workspace_->searchService().startAnalysis(sessionId, byProvider(), {}), error);
    // `EXPECT` and not `ASSERT` because the function returns a value, and gtest's fatal asserts
    // only compile in void functions.
    EXPECT_NE(analysis, 0u) << toUtf8(error);
    std::optional<AnalysisSnapshot> snapshot;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls every 2 ms for up to 30 seconds. On a timeout the last snapshot is unfinished and is
    // turned into `nullopt` below, so a caller does not mistake partial counts for final ones.
    while ((!snapshot || !snapshot->finished) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      snapshot = workspace_->searchService().analysisTaskSnapshot(analysis);
    }
    return snapshot && snapshot->finished ? snapshot : std::nullopt;
  }

  // Serves both ways to analyze: `startAnalysis` over stored hits and `startSearch` while hits are
  // found, so the two are grouped alike.
  static AnalysisRequest byProvider() {
    AnalysisRequest request;
    AnalysisKey key;
    key.mapping.field = u"Provider";
    request.groupBy.push_back(key);
    return request;
  }

  // Returns once the history is read, so a search started next meets a tab with its events loaded;
  // the counts in the tests depend on that.
  std::uint32_t openQuietTab() {
    const WorkspaceOpenResult opened = openEvents();
    EXPECT_TRUE(historyRead(opened.documentId));
    return opened.documentId;
  }
};

// Synthetic event n runs on worker n % 16: of the 50 events, 3, 19 and 35 ran on worker 3.
constexpr std::u16string_view kWorkerThree = u"on worker 3 completed";

TEST_F(EventTabSearchTest, ASearchOfTheOpenSourcesCoversAnOpenEventLog) {
  const std::uint32_t documentId = openQuietTab();
  SearchRequest request;
  request.query.text = std::u16string(kWorkerThree);
  const SearchService::Started started = workspace_->searchService().startRequest(request);
  ASSERT_NE(started.session, 0u) << toUtf8(started.message);
  const auto session = finished(started.session);
  ASSERT_TRUE(session);
  {
    // The lock is held for the reads only. The block ends before the analysis, which can take
    // seconds, is started.
    std::lock_guard lock(session->mutex);
    EXPECT_EQ(session->state, SessionState::completed) << toUtf8(session->statusText);
    // `ASSERT` guards the indexed reads. Event ids 3, 19 and 35 each leave 3 when divided by 16,
    // and 51 lies beyond the 50 events.
    ASSERT_EQ(session->hits.size(), 3u);
    EXPECT_EQ(session->hits[0].eventId, 3u);
    EXPECT_EQ(session->hits[2].eventId, 35u);
    EXPECT_EQ(session->totals.sources, 1u);
  }
  const auto sources = session->storage->sources();
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_TRUE(sources[0].event);
  EXPECT_EQ(sources[0].documentId, documentId);
  EXPECT_EQ(sources[0].path, eventLogSourceUri(workspace_->findEntry(documentId)->source()));
  // The source remembers the generation it was searched at; a later analysis of the hits depends
  // on the tab still having it.
  EXPECT_EQ(sources[0].contentGeneration, workspace_->findEntry(documentId)->generation());
  EXPECT_EQ(session->ledger->targets().at(0).outcome, ScopeOutcome::searched);

  // The stored hits are read again from the tab to group them by a field of the event.
  const std::optional<AnalysisSnapshot> snapshot = analyzedByProvider(started.session);
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->unreadable, 0u);
  EXPECT_EQ(snapshot->result.rowsSeen, 3u);
  EXPECT_EQ(snapshot->result.groupCount, 1u) << "3, 19 and 35 all come from provider 3 of 8";
}

TEST_F(EventTabSearchTest, ASearchThatAnalyzesAsItSearchesCountsTheEventsItMatches) {
  openQuietTab();
  SearchRequest request;
  request.query.text = std::u16string(kWorkerThree);
  // The analysis is handed over with the search, so it counts hits as they come and lives in the
  // session instead of in a task of its own.
  const SearchService::Started started = workspace_->searchService().startSearch(request, byProvider());
  ASSERT_NE(started.session, 0u) << toUtf8(started.message);
  const auto session = finished(started.session);
  ASSERT_TRUE(session && session->analysis);
  {
    std::lock_guard lock(session->mutex);
    EXPECT_EQ(session->hits.size(), 3u) << toUtf8(session->statusText);
  }
  const AnalysisResult result = session->analysis->result();
  EXPECT_EQ(result.rowsSeen, 3u);
  ASSERT_EQ(result.groupCount, 1u);
  const auto sample = session->analysis->sample(0);
  ASSERT_TRUE(sample) << "the event that created the group is kept as its sample";
  EXPECT_EQ(sample->hit.eventId, 3u);
  EXPECT_TRUE(sample->text.starts_with(u"Synthetic event 3:"));
}

TEST_F(EventTabSearchTest, AnEventLogTabThatChangedSinceTheSearchCannotBeAnalyzed) {
  const std::uint32_t documentId = openQuietTab();
  SearchRequest request;
  request.query.text = std::u16string(kWorkerThree);
  const SearchService::Started started = workspace_->searchService().startRequest(request);
  ASSERT_NE(started.session, 0u) << toUtf8(started.message);
  ASSERT_TRUE(finished(started.session));

  EventLogSession& document = *workspace_->findEntry(documentId);
  const std::uint64_t searched = document.generation();
  document.restart();
  // Waits for the restart to show in the generation. Analyzing sooner could still find the events
  // that were searched and count none as unreadable.
  ASSERT_TRUE(pollUntil(documentId, [&] { return document.generation() != searched; }));

  const std::optional<AnalysisSnapshot> snapshot = analyzedByProvider(started.session);
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->unreadable, 3u) << "the reloaded tab no longer holds the events searched";
}

TEST_F(EventTabSearchTest, AnEventLogIsASourceOfASequenceStep) {
  openQuietTab();
  SearchDefinition definition;
  definition.sources.push_back(test::searchSourceOf(SourceKind::open, u""));
  SequenceDefinition sequence;
  SequenceStep first;
  // The colon matters: without it the text would also match events 30 to 39, and likewise 40 to 49
  // below, and more than one sequence could come out.
  first.predicate = PredicateNode::group({PredicateNode::textNode(u"Synthetic event 3:", false)});
  SequenceStep second;
  second.predicate = PredicateNode::group({PredicateNode::textNode(u"Synthetic event 4:", false)});
  // 600,000,000 over 60 seconds is 10,000,000 units a second, so the value counts in steps of 100
  // nanoseconds.
  second.latest = 600'000'000;  // one minute
  sequence.steps = {first, second};
  definition.sequence = sequence;
  SearchRequest request;
  request.definition = definition;
  const SearchService::Started started = workspace_->searchService().startRequest(request);
  ASSERT_NE(started.session, 0u) << toUtf8(started.message);
  const auto session = finished(started.session);
  std::lock_guard lock(session->mutex);
  EXPECT_TRUE(session->state == SessionState::completed || session->state == SessionState::incomplete)
      << toUtf8(session->statusText);
  EXPECT_TRUE(session->sequenceSearch);
  EXPECT_EQ(session->totals.sources, 2u) << "the tab counts once for each step";
  EXPECT_EQ(session->sequences.size(), 1u);
}

// No tab is opened first. The refusal comes back at once in `message`, with no search to wait for.
TEST_F(EventTabSearchTest, WithNothingOpenASearchIsRefused) {
  SearchRequest request;
  request.query.text = u"anything";
  EXPECT_EQ(toUtf8(workspace_->searchService().startRequest(request).message),
            "No open source matches - open a file or an event log first");
}

}  // namespace
}  // namespace qv
