/*
 * Starts sequence searches through the search service, with documents opened from temporary files,
 * and reads the outcome back as result pages or refusal messages. A small workspace owns the open
 * documents and hands them to the service by id. Started searches work on an executor, so the test
 * pumps the service until the session has ended and locks the session before reading its guarded
 * fields. The workspace and the executor are declared before the service that is given their
 * addresses, so they outlive it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "documents/session/SessionTestSupport.h"
#include "search/sequence/SequenceJobFixture.h"
#include "search/service/ISearchWorkspace.h"
#include "search/service/SearchService.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// The open documents of a test, in the order they were opened.
class SequenceTestWorkspace final : public ISearchWorkspace {
 public:
  // Owns the documents. The service gets plain pointers from findEntryById, so an entry must stay
  // here for as long as the service may use it.
  std::vector<std::unique_ptr<DocumentSession>> documents;

  std::vector<std::uint32_t> allDocumentIds() const override {
    std::vector<std::uint32_t> ids;
    for (const auto& document : documents) ids.push_back(document->id());
    return ids;
  }
  DocumentSession* findEntryById(std::uint32_t documentId) const override {
    for (const auto& document : documents) {
      if (document->id() == documentId) return document.get();
    }
    return nullptr;
  }
  // There are no event tabs, so the documents are the only open sources a search can find here.
  std::vector<SearchEventTab> eventTabs() const override { return {}; }
  std::shared_ptr<const CustomFormatStore> customFormats() const override { return nullptr; }
};

// Builds a request of two steps over the open documents, where the second text must follow the
// first by at most latestSeconds. The first step gets no window, as nothing comes before it.
SearchRequest sequenceRequestOf(std::u16string first, std::u16string second, std::int64_t latestSeconds) {
  SearchDefinition definition;
  SearchSource open;
  open.kind = SourceKind::open;
  // This entry has index 0 in the definition's source list, the number by which a step can name
  // it.
  definition.sources = {open};
  SequenceDefinition sequence;
  SequenceStep start;
  start.predicate = PredicateNode::group({PredicateNode::textNode(std::move(first), false)});
  SequenceStep next;
  next.predicate = PredicateNode::group({PredicateNode::textNode(std::move(second), false)});
  // Windows are held in ticks, so 60 becomes 60 * kTicksPerSecond.
  next.latest = latestSeconds * kTicksPerSecond;
  sequence.steps = {start, next};
  definition.sequence = std::move(sequence);
  SearchRequest request;
  request.definition = std::move(definition);
  return request;
}

// Pumps the service as the window would until the session ends; false after 120 s.
bool waitForSequenceSession(SearchService& service, std::uint64_t id) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < deadline) {
    service.pump();
    // A null session counts as not ended, so an unknown id waits out the deadline and gives false.
    const auto session = service.findSession(id);
    if (session && !session->isRunning()) return true;
    // Leaves the executor time to work between pumps instead of spinning.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(SequenceSearchTest, StartRequestRunsASequenceAndItsPageGivesTheSequences) {
  test::TempFolder folder;
  test::SessionHarness harness;
  const std::string log = test::sequenceLogLine(0, "login req=1") + test::sequenceLogLine(5, "query req=1") +
                          test::sequenceLogLine(60, "login req=2") +
                          test::sequenceLogLine(200, "query req=2");
  const std::string path = folder.write("app.log", log);
  SequenceTestWorkspace workspace;
  auto document = createDocumentSession(1, utf8ToUtf16(path), {}, harness.executor(), harness.callback());
  ASSERT_TRUE(document);
  // The request waits for the index, so the outcome does not depend on how far the indexing has
  // got.
  ASSERT_TRUE(harness.waitForIndex(**document));
  workspace.documents.push_back(std::move(*document));

  TaskExecutor executor(1, false);
  SearchService service(&workspace, &executor, {});
  // With 60 s the first pair, 5 s apart, fits; the second, from 60 s to 200 s, is 140 s apart and
  // drops out.
  const SearchService::Started started = service.startRequest(sequenceRequestOf(u"login", u"query", 60));
  // A session id of 0 means that the request was refused, and the message then says why.
  ASSERT_NE(started.session, 0u) << toUtf8(started.message);
  const auto session = service.findSession(started.session);
  EXPECT_TRUE(session->sequenceSearch);
  EXPECT_EQ(session->sequenceSteps, 2u);
  ASSERT_TRUE(waitForSequenceSession(service, started.session));
  {
    // The enclosing block releases the lock before the service is asked for the page.
    std::lock_guard lock(session->mutex);
    EXPECT_EQ(session->state, SessionState::completed) << toUtf8(session->statusText);
    EXPECT_EQ(session->totals.sources, 2u) << "the file counts once for each step";
    EXPECT_EQ(session->totals.sourcesDone, 2u);
    // Both steps read the file; only the second one is bounded by time windows.
    EXPECT_EQ(session->totals.scopeBytes, 2 * log.size());
    EXPECT_EQ(session->totals.windowedBytes, log.size());
  }

  const SearchService::SequencePage page = service.resultPage(started.session, 0, 10);
  EXPECT_EQ(page.total, 1u);
  ASSERT_EQ(page.sequences.size(), 1u);
  const SequencePageEntry& entry = page.sequences[0];
  EXPECT_EQ(entry.start, test::sequenceTicksAt(0));
  EXPECT_EQ(entry.end, test::sequenceTicksAt(5));
  ASSERT_EQ(entry.members.size(), 2u);
  EXPECT_EQ(entry.members[0].step, 0u);
  EXPECT_EQ(entry.members[1].step, 1u);
  EXPECT_EQ(entry.members[1].group, 0);
  EXPECT_NE(toUtf8(entry.members[0].text).find("login req=1"), std::string::npos);
  EXPECT_NE(toUtf8(entry.members[1].text).find("query req=1"), std::string::npos);
  // The file counts twice in the totals, once for each step, but the page lists it once.
  ASSERT_EQ(page.sources.size(), 1u);
  EXPECT_EQ(toUtf8(page.sources[0].displayName), "app.log");

  // Searching within it keeps the sequences with a member that matches, whole.
  SearchRequest within;
  within.scope = SearchRequest::Scope::withinSession;
  within.session = started.session;
  // This text is in the query line alone, so finding the login line in the result shows that the
  // sequence was passed on whole.
  within.query.text = u"query req=1";
  const SearchService::Started refined = service.startRequest(within);
  ASSERT_NE(refined.session, 0u) << toUtf8(refined.message);
  ASSERT_TRUE(waitForSequenceSession(service, refined.session));
  const SearchService::SequencePage kept = service.resultPage(refined.session, 0, 10);
  ASSERT_EQ(kept.total, 1u);
  ASSERT_EQ(kept.sequences[0].members.size(), 2u);
  EXPECT_NE(toUtf8(kept.sequences[0].members[0].text).find("login req=1"), std::string::npos);
}

TEST(SequenceSearchTest, AStepWithoutDatedOrOpenSourcesIsRefused) {
  test::TempFolder folder;
  test::SessionHarness harness;
  const std::string path = folder.write("notes.txt", "start here\nend there\n");
  SequenceTestWorkspace workspace;
  auto document = createDocumentSession(1, utf8ToUtf16(path), {}, harness.executor(), harness.callback());
  ASSERT_TRUE(document);
  ASSERT_TRUE(harness.waitForIndex(**document));
  workspace.documents.push_back(std::move(*document));
  // No executor is given, since both requests are refused before any job has to run.
  SearchService service(&workspace, nullptr, {});

  EXPECT_EQ(
      toUtf8(service.startRequest(sequenceRequestOf(u"start", u"end", 60)).message),
      "Step 1: its sources have no dated times - notes.txt has no record times (Plain Text). A sequence "
      "compares dated times; no date or time zone is assumed.");

  SearchRequest elsewhere = sequenceRequestOf(u"start", u"end", 60);
  SearchSource other;
  other.kind = SourceKind::source;
  other.path = u"/var/log/gone.log";
  // The open documents keep index 0 and this path gets index 1, which is what the step's source
  // list below refers to.
  elsewhere.definition->sources.push_back(other);
  elsewhere.definition->sequence->steps[0].sources = {1};
  EXPECT_EQ(toUtf8(service.startRequest(elsewhere).message),
            "Step 1: none of its sources is open - open them, or choose other sources for the step");
  // A refused request leaves no session behind, in either case.
  EXPECT_TRUE(service.sessions().empty());
}

}  // namespace
}  // namespace qv
