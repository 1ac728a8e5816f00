/*
 * Runs real searches through a Workspace on files in a temporary folder and checks what its search
 * service reports: hits, sources, totals, status texts and refusals. A typical test writes a log,
 * opens it as a tab, starts a request and waits until the session has finished, then reads the
 * results under the session's mutex. Refinements start from a finished session and produce a child
 * session that points back to it. The fixture supplies one workspace and two executors; tests that
 * need other settings build a further workspace on the same executors.
 */
#include "workspace/searchhost/WorkspaceSearchHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "support/files/TempFolder.h"
#include "support/search/FinishedSearch.h"
#include "support/search/SearchServiceTestAccess.h"
#include "support/search/SearchSources.h"
#include "workspace/model/Workspace.h"

namespace qv {
namespace {

// Three of the five lines hold ERROR and two of those hold "disk", so the tests count on 3 hits
// for "error" and 2 for "disk". The length counts as well, as sizeof less one for the closing null
// character.
constexpr char kSearchedLog[] =
    "2024-03-01 08:00:00 INFO service started\n"
    "2024-03-01 08:00:01 ERROR disk full on /var\n"
    "2024-03-01 08:00:02 INFO retrying\n"
    "2024-03-01 08:00:03 ERROR network down\n"
    "2024-03-01 08:00:04 ERROR disk full on /home\n";

// The order of the members matters: they are destroyed in reverse, so the workspace goes first,
// while the executors, the settings and the folder with its files still exist.
class WorkspaceSearchHostTest : public ::testing::Test {
 protected:
  // first_ must be able to run two tasks at once: one test posts two blocking tasks to it and
  // waits until both have started, which a single worker could not achieve.
  WorkspaceSearchHostTest() : first_(2, false), second_(1, false) {
    workspace_ = std::make_unique<Workspace>(settings_, first_, second_, Workspace::Callbacks{});
  }

  std::uint32_t openLog(const char* name, const char* content) {
    auto opened = workspace_->openDocument(utf8ToUtf16(folder_.write(name, content)), OpenOptions{});
    EXPECT_TRUE(opened);
    return opened ? opened->documentId : 0;
  }

  std::shared_ptr<SearchSession> finished(std::uint64_t id) {
    return test::finishedSearch(workspace_->searchService(), id);
  }

  // Searches the open tabs for `text` and waits for the search to end; none when it was refused.
  std::shared_ptr<SearchSession> searchOpenTabs(std::u16string text) {
    // Nothing but the text is set, so the request's defaults apply: the open tabs are searched,
    // and "error" also finds ERROR.
    SearchRequest request;
    request.query.text = std::move(text);
    const SearchService::Started started = workspace_->searchService().startRequest(request);
    EXPECT_NE(started.session, 0u) << toUtf8(started.message);
    // A refused start has session id 0 and leaves nothing to wait for. Callers therefore assert
    // the pointer before they lock its mutex.
    return started.session == 0 ? nullptr : finished(started.session);
  }

  test::TempFolder folder_;
  Settings settings_;
  TaskExecutor first_;
  TaskExecutor second_;
  std::unique_ptr<Workspace> workspace_;
};

TEST_F(WorkspaceSearchHostTest, TheWorkspaceSetsUpItsSearchServiceFromTheSettings) {
  // Each pair is the setting and the limit the service then keeps: 10 passes unchanged, 0 is
  // raised to 1 and 80 is cut to 50.
  const std::pair<std::uint64_t, std::uint64_t> cases[] = {{0, 1}, {10, 10}, {80, 50}};
  for (const auto& [setting, kept] : cases) {
    Settings settings;
    settings.search.sessions = setting;
    settings.search.interactiveSpeed = false;
    Workspace workspace(settings, first_, second_, Workspace::Callbacks{});
    EXPECT_EQ(workspace.searchService().keepLimit(), kept) << setting;
    EXPECT_FALSE(SearchServiceTestAccess::interactiveSpeed(workspace.searchService()));
  }
}

// Searches run on the normal-priority executor, beside the finds of the views: a busy background
// executor (indexing, hashing) does not hold them back.
TEST_F(WorkspaceSearchHostTest, SearchesRunWhileTheBackgroundExecutorIsBusy) {
  openLog("app.log", kSearchedLog);
  // The workers hold the flags themselves: they may still look at them after this test has ended.
  const auto release = std::make_shared<std::atomic<bool>>(false);
  // Counts the workers that are really held. Posting the tasks is not enough; the search may start
  // only when both are known to be running.
  const auto blocked = std::make_shared<std::atomic<int>>(0);
  // Frees the workers however the test ends, so the executor can stop.
  const std::shared_ptr<void> unblock(nullptr, [release](void*) { release->store(true); });
  for (int worker = 0; worker < 2; ++worker) {
    first_.post([release, blocked] {
      blocked->fetch_add(1);
      while (!release->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return false;
    });
  }
  while (blocked->load() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const auto session = searchOpenTabs(u"error");
  // A failed assertion returns from the test here. The deleter of unblock still runs, as a
  // shared_ptr calls it even for a null pointer, and ends both loops before the fixture is torn
  // down.
  ASSERT_TRUE(session);
  std::lock_guard lock(session->mutex);
  EXPECT_EQ(session->state, SessionState::completed) << toUtf8(session->statusText);
  EXPECT_EQ(session->hits.size(), 3u);
}

TEST_F(WorkspaceSearchHostTest, ListsTheOpenDocumentsInOrder) {
  const std::uint32_t a = openLog("a.log", "one\n");
  const std::uint32_t b = openLog("b.log", "two\n");
  WorkspaceSearchHost host(*workspace_);
  EXPECT_EQ(host.allDocumentIds(), (std::vector<std::uint32_t>{a, b}));
  ASSERT_NE(host.findEntryById(b), nullptr);
  EXPECT_EQ(host.findEntryById(b)->id(), b);
  EXPECT_EQ(host.findEntryById(99), nullptr);
  EXPECT_EQ(host.customFormats(), nullptr);
}

TEST_F(WorkspaceSearchHostTest, SearchesAnOpenLogAndThenWithinItsResults) {
  const std::uint32_t documentId = openLog("app.log", kSearchedLog);
  SearchService& service = workspace_->searchService();
  const auto session = searchOpenTabs(u"error");
  ASSERT_TRUE(session);
  {
    // The inner block gives up the mutex before the refinement starts from this session, so the
    // new search cannot meet a lock still held by the test.
    std::lock_guard lock(session->mutex);
    EXPECT_EQ(session->state, SessionState::completed) << toUtf8(session->statusText);
    EXPECT_EQ(session->hits.size(), 3u);
    EXPECT_EQ(session->totals.counters[scan::Counter::matches], 3u);
    EXPECT_EQ(session->totals.sources, 1u);
    EXPECT_EQ(session->totals.sourcesDone, 1u);
    EXPECT_EQ(session->totals.scopeBytes, sizeof(kSearchedLog) - 1);
    EXPECT_TRUE(session->regexDialect.empty());
  }
  const auto sources = session->storage->sources();
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_EQ(sources[0].documentId, documentId);
  EXPECT_EQ(toUtf8(sources[0].displayName), "app.log");
  EXPECT_EQ(session->ledger->targets().at(0).outcome, ScopeOutcome::searched);

  SearchRequest within;
  // A refinement names its parent by id and brings its own text. Of the parent's three hits, the
  // /var and /home lines contain "disk" and "network down" drops out, which leaves 2.
  within.scope = SearchRequest::Scope::withinSession;
  within.session = session->id;
  within.query.text = u"disk";
  const SearchService::Started refined = service.startRequest(within);
  ASSERT_NE(refined.session, 0u) << toUtf8(refined.message);
  const auto child = finished(refined.session);
  std::lock_guard lock(child->mutex);
  EXPECT_EQ(child->state, SessionState::completed) << toUtf8(child->statusText);
  EXPECT_EQ(child->parent, session->id);
  ASSERT_EQ(child->hits.size(), 2u);
  EXPECT_EQ(child->storage, session->storage) << "the refinement points into its parent's sources";
}

TEST_F(WorkspaceSearchHostTest, ARegularExpressionSearchNamesItsDialect) {
  openLog("app.log", kSearchedLog);
  SearchRequest request;
  request.query.text = u"disk full on /(var|home)";
  // With this flag the alternation matches the /var and the /home line, so 2 hits. Taken
  // literally, the text would match no line.
  request.query.regex = true;
  const SearchService::Started started = workspace_->searchService().startRequest(request);
  ASSERT_NE(started.session, 0u) << toUtf8(started.message);
  const auto session = finished(started.session);
  std::lock_guard lock(session->mutex);
  EXPECT_EQ(toUtf8(session->regexDialect), "varnek-regex-1");
  EXPECT_EQ(session->hits.size(), 2u);
}

// A folder source: the open file of that folder is searched as an open tab, never again from disk;
// the other file is read by the folder scan.
TEST_F(WorkspaceSearchHostTest, AFolderSourceSearchesItsFilesAndTheOpenOneOnce) {
  // This file is both a tab and a member of the folder, so it could be found by either route. The
  // next one is written but not opened, which leaves only the folder scan to find it.
  const std::uint32_t open = openLog("open.log", kSearchedLog);
  folder_.write("disk.log", "2024-03-01 09:00:00 ERROR disk gone\n");
  SearchRequest request;
  SearchDefinition definition;
  definition.sources.push_back(test::searchSourceOf(SourceKind::folder, folder_.wide()));
  definition.predicate = PredicateNode::group({PredicateNode::textNode(u"disk", false)});
  request.definition = definition;
  const SearchService::Started started = workspace_->searchService().startRequest(request);
  ASSERT_NE(started.session, 0u) << toUtf8(started.message);
  const auto session = finished(started.session);
  {
    std::lock_guard lock(session->mutex);
    EXPECT_EQ(session->state, SessionState::completed) << toUtf8(session->statusText);
    EXPECT_TRUE(session->diskScope);
    EXPECT_EQ(session->totals.sources, 2u);  // the open file's scan and the folder scan
    // The bytes read from disk are not in a total known beforehand: the progress shows no share of one.
    EXPECT_EQ(session->totals.scopeBytes, 0u);
    EXPECT_GT(session->totals.counters[scan::Counter::bytesSearched], sizeof(kSearchedLog) - 1);
    // Two hits come from the open log and one from disk.log. Had the open file been read from disk
    // as well, its two would count again and make 5.
    EXPECT_EQ(session->hits.size(), 3u);
  }
  const auto sources = session->storage->sources();
  ASSERT_EQ(sources.size(), 2u);
  // The position in this list is the number a hit carries as its source: 0 is the tab, 1 the file
  // from disk.
  EXPECT_EQ(sources[0].documentId, open);
  EXPECT_EQ(toUtf8(sources[1].displayName), "disk.log");

  // Within those results, the file no tab shows is read again from disk.
  SearchRequest within;
  within.scope = SearchRequest::Scope::withinSession;
  within.session = session->id;
  within.query.text = u"gone";
  const SearchService::Started refined = workspace_->searchService().startRequest(within);
  ASSERT_NE(refined.session, 0u) << toUtf8(refined.message);
  const auto child = finished(refined.session);
  std::lock_guard childLock(child->mutex);
  EXPECT_EQ(child->state, SessionState::completed) << toUtf8(child->statusText);
  ASSERT_EQ(child->hits.size(), 1u);
  EXPECT_EQ(child->hits[0].source, 1);
}

// A file the folder scan reads from disk is decoded as a tab would decode it: with the encoding the
// settings give new files, here Windows-1250, where byte 0xE8 is "č" (Windows-1252 reads "è").
TEST_F(WorkspaceSearchHostTest, AFolderSearchReadsFilesWithTheDefaultEncodingOfNewFiles) {
  folder_.write("cz.log", "2024-03-01 09:00:00 ERROR ra\xE8un not sent\n");
  Settings settings;
  settings.viewer.encoding = static_cast<std::uint8_t>(EncodingChoice::Windows1250);
  Workspace workspace(settings, first_, second_, Workspace::Callbacks{});
  SearchRequest request;
  request.scope = SearchRequest::Scope::folderFiles;
  request.folder = folder_.wide();
  request.query.text = u"ra\u010Dun";
  const SearchService::Started started = workspace.searchService().startRequest(request);
  ASSERT_NE(started.session, 0u) << toUtf8(started.message);
  // finished() would ask the service of the fixture's workspace, but this session belongs to the
  // local one.
  const auto session = test::finishedSearch(workspace.searchService(), started.session);
  ASSERT_TRUE(session);
  std::lock_guard lock(session->mutex);
  EXPECT_EQ(session->state, SessionState::completed) << toUtf8(session->statusText);
  EXPECT_EQ(session->hits.size(), 1u);
}

// An AI client that brings no access rules may read no file from disk; its open tabs stay searchable.
TEST_F(WorkspaceSearchHostTest, AnOutsideClientWithoutAccessRulesReadsNothingFromDisk) {
  openLog("open.log", kSearchedLog);
  folder_.write("disk.log", "2024-03-01 09:00:00 ERROR disk gone\n");
  SearchRequest request;
  SearchDefinition definition;
  definition.sources.push_back(test::searchSourceOf(SourceKind::folder, folder_.wide()));
  definition.predicate = PredicateNode::group({PredicateNode::textNode(u"disk", false)});
  request.definition = definition;
  // Apart from the requester, this is the request that gives 3 hits in the folder test above. It
  // is still accepted here, but the hit in disk.log is left out and the two of the tab, source 0,
  // remain.
  request.requester = SearchRequest::Requester::aiClient;
  const SearchService::Started started = workspace_->searchService().startRequest(request);
  ASSERT_NE(started.session, 0u) << toUtf8(started.message);
  const auto session = finished(started.session);
  std::lock_guard lock(session->mutex);
  ASSERT_EQ(session->hits.size(), 2u);
  for (const scan::Stored& hit : session->hits) EXPECT_EQ(hit.source, 0);
}

TEST_F(WorkspaceSearchHostTest, ClosingTheWorkspaceCancelsARunningSearchAndRefusesNewOnes) {
  openLog("app.log", kSearchedLog);
  SearchService& service = workspace_->searchService();
  // A session made by hand and put straight into the service stays running until something ends
  // it, so the test need not catch a real search halfway.
  auto session = std::make_shared<SearchSession>();
  session->state = SessionState::running;
  service.post(session, u"held", {});
  workspace_->stop();
  EXPECT_EQ(session->state, SessionState::cancelled);
  EXPECT_EQ(toUtf8(session->statusText), "Cancelled - Varnek is closing");
  SearchRequest request;
  request.query.text = u"error";
  // The service can still be asked after stop(), which ends the work without destroying the
  // workspace; the refusal arrives as a message.
  EXPECT_EQ(toUtf8(service.startRequest(request).message), "Varnek is closing");
}

}  // namespace
}  // namespace qv
