/*
 * Checks how a request for an evidence package, together with a live workspace, becomes a capture
 * request or a refusal in words. The fixture opens two small logs, runs searches to their end and
 * hands both to buildCaptureRequest through build(). The tests cover the refusals, the manifest,
 * sources and hits made from searches, references and whole files, and the cap on hits. A built
 * request holds a lease on its search until it is destroyed, so the order in which requests are
 * dropped matters.
 */
#include "evidence/request/CaptureRequestBuilder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "search/definitionjson/SearchDefinitionJson.h"
#include "search/describe/DefinitionDescription.h"
#include "search/service/SearchLease.h"
#include "search/service/SearchService.h"
#include "sources/file/FileIdentity.h"
#include "support/files/TempFolder.h"
#include "support/search/FinishedSearch.h"
#include "workspace/model/Workspace.h"

namespace qv {
namespace {

constexpr char kLog[] =
    "2026-03-01T08:00:00Z INFO start\n"
    "2026-03-01T08:00:01Z ERROR disk full\n"
    "2026-03-01T08:00:02Z INFO retry\n"
    "2026-03-01T08:00:03Z ERROR network down\n";

// The workspace is built on references to both executors, so they must outlive it. Tests may
// change `context` before build(), which passes it on as it stands.
class CaptureRequestBuilderTest : public ::testing::Test {
 protected:
  CaptureRequestBuilderTest() : first_(2, false), second_(1, false) {
    workspace = std::make_unique<Workspace>(Settings(), first_, second_, Workspace::Callbacks{});
    logId = openLog("app.log", kLog);
    otherId = openLog("other.log", "2026-03-01T08:00:01Z INFO elsewhere\n");
    // Makes ids that can be foretold: document 1 becomes "src-test-1".
    context.sourceId = [](std::uint32_t id) { return u"src-test-" + utf8ToUtf16(std::to_string(id)); };
    context.nodeId = u"node-1";
    context.instanceId = u"instance-1";
    context.version = u"9.9";
  }
  ~CaptureRequestBuilderTest() override {
    // The workspace goes before the shutdown, so that nothing in it still uses second_ when that
    // stops.
    workspace.reset();
    second_.shutdown(60'000);
  }

  // A workspace of no logs whose searches keep up to `maxStored` hits.
  void replaceWorkspace(std::uint64_t maxStored) {
    // The old workspace is destroyed before the new one is made on the same executors. Its
    // documents and searches go with it, so logId and otherId must not be used after this call.
    workspace.reset();
    Workspace::Callbacks callbacks;
    callbacks.searches.maxStored = maxStored;
    workspace = std::make_unique<Workspace>(Settings(), first_, second_, std::move(callbacks));
  }

  // Returns 0 if the log does not open. The check is an EXPECT because an ASSERT returns without a
  // value, which a function with a result cannot do.
  std::uint32_t openLog(const char* name, const std::string& text) {
    auto opened = workspace->openDocument(utf8ToUtf16(folder.write(name, text)), OpenOptions{});
    EXPECT_TRUE(opened);
    return opened ? opened->documentId : 0;
  }

  // A finished search of the open logs.
  std::uint64_t search(std::u16string text) {
    SearchRequest request;
    request.query.text = std::move(text);
    const SearchService::Started started = workspace->searchService().startRequest(request);
    // Session 0 means that the search did not start; `message` then says why.
    EXPECT_NE(started.session, 0u) << toUtf8(started.message);
    // Waits for the end, since a search still running is refused by the builder.
    test::finishedSearch(workspace->searchService(), started.session);
    return started.session;
  }

  Checked<EvidenceCaptureRequest> build(EvidencePackageRequest request) {
    return buildCaptureRequest(context, std::move(request), *workspace);
  }

  // Adds up the hits over the sources, because hits are kept under the source they lie in.
  static std::size_t hitsOf(const EvidenceCaptureRequest& request) {
    std::size_t count = 0;
    for (const EvidenceCaptureSource& source : request.sources) count += source.hits.size();
    return count;
  }

  // Declared first and so destroyed last: the files are still there while the other members go.
  test::TempFolder folder;
  TaskExecutor first_;
  TaskExecutor second_;
  std::unique_ptr<Workspace> workspace;
  EvidenceRequestContext context;
  std::uint32_t logId = 0, otherId = 0;
};

// Each case starts from an empty request and sets what is needed to reach one check, so the
// sentence also shows which check answered. Ids such as 999 belong to nothing opened or started
// here.
TEST_F(CaptureRequestBuilderTest, EachFailingCheckRefusesWithItsSentence) {
  const std::uint64_t errors = search(u"ERROR");
  const std::uint64_t nothing = search(u"no such text anywhere");
  // A session put in by hand in the running state has no work behind it and so cannot finish
  // during the test, as a real search might.
  auto running = std::make_shared<SearchSession>();
  running->state = SessionState::running;
  const std::uint64_t runningId = workspace->searchService().addSession(running);
  // One above the open log's generation: the reference looks out of date although the file was not
  // touched.
  const std::uint64_t changed = workspace->findEntryById(logId)->generation() + 1;

  struct Case {
    const char* name;
    // Gets the context as well as the request, because the loader of the redaction rules is part
    // of the context.
    std::function<void(EvidencePackageRequest&, EvidenceRequestContext&)> set;
    std::u16string sentence;
  };
  // The limits are passed by the smallest step: 1,001 records for 1,000, -1 ms for 0, and
  // 21,600,001 ms for six hours (6 x 3,600,000 = 21,600,000). The limits themselves are accepted
  // in ASearchsResultsBecomeHitsOfOneSourceStampedAndLeased.
  const Case cases[] = {
      {"rules cannot be loaded",
       [&](auto& r, auto& c) {
         r.searchId = errors;
         c.redactionRules = []() -> Checked<std::vector<RedactionRule>> {
           return Refusal{u"line 3 is not JSON"};
         };
       },
       u"Capture failed due to a redaction error: line 3 is not JSON - fix or remove the redaction rules "
       u"file; "
       u"no package is saved without its rules."},
      {"1,001 records before", [&](auto& r, auto&) { r.searchId = errors, r.recordsBefore = 1001; },
       u"At most 1000 records of context on each side."},
      {"1,001 records after", [&](auto& r, auto&) { r.searchId = errors, r.recordsAfter = 1001; },
       u"At most 1000 records of context on each side."},
      {"a negative time", [&](auto& r, auto&) { r.searchId = errors, r.timeBeforeMs = -1; },
       u"A time context is 0 to 6 hours on each side."},
      {"six hours and a millisecond",
       [&](auto& r, auto&) { r.searchId = errors, r.timeAfterMs = 21'600'001; },
       u"A time context is 0 to 6 hours on each side."},
      {"whole file with a search",
       [&](auto& r, auto&) { r.wholeFile = true, r.wholeFileSource = logId, r.searchId = errors; },
       u"A whole file is saved on its own - without a search or references."},
      {"whole file not open", [&](auto& r, auto&) { r.wholeFile = true, r.wholeFileSource = 999; },
       u"Name an open file (its sourceId) - a whole file is saved only from what Varnek has open."},
      {"search gone", [&](auto& r, auto&) { r.searchId = 999; },
       u"There is no search #999 in Varnek any more (closed or evicted) - search again, or pin searches you "
       u"want "
       u"to keep."},
      {"search running", [&](auto& r, auto&) { r.searchId = runningId; },
       u"Search #" + utf8ToUtf16(std::to_string(runningId)) +
           u" is still running - wait for it to finish (or cancel it), then save its evidence."},
      {"event tab closed",
       [&](auto& r, auto&) { r.references.push_back({.sourceNumber = 999, .isEvent = true, .eventRow = 4}); },
       u"An event reference names an event tab that is not open."},
      {"record reference to a changed file",
       [&](auto& r, auto&) { r.references.push_back({.sourceNumber = logId, .generation = changed}); },
       u"A record reference names a file that is closed or has changed since (rotated, truncated or "
       u"replaced) - "
       u"search again."},
      {"nothing named", [&](auto&, auto&) {}, u"Name a search (searchId) or evidence references."},
      {"results that are not stored",
       [&](auto& r, auto&) {
         // The search has two results, with indexes 0 and 1, so neither 7 nor 8 names one.
         r.searchId = errors, r.resultIndexes = {7, 8};
       },
       u"The search has no result to save (or none of the results asked for)."},
      {"nothing found, with a correlated source",
       [&](auto& r, auto&) { r.searchId = nothing, r.correlatedSources = {otherId}; },
       u"A search that found nothing has no time to place correlated sources in - save it on its own (its "
       u"scope "
       u"is the evidence)."},
      {"a correlated source that is not open",
       [&](auto& r, auto&) { r.searchId = errors, r.correlatedSources = {999}; },
       u"A correlated source is not an open file or event tab (varnek_list_sources)."},
      {"Metric Sets without their function",
       [&](auto& r, auto&) { r.searchId = errors, r.metricSets = {u"x"}; },
       u"Metric Sets are not available here."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EvidencePackageRequest request;
    // A case may change the fixture's context, so it is put back after the case. Otherwise the
    // failing rules loader of the first case would stay in place for those that follow.
    EvidenceRequestContext kept = context;
    c.set(request, context);
    const Checked<EvidenceCaptureRequest> refused = build(std::move(request));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.problem(), c.sentence) << toUtf8(refused.problem());
    context = kept;
  }
  // No refusal left a lease behind.
  EXPECT_FALSE(workspace->searchService().summaryText(errors)->leased);
}

// The search is started from a definition alone, with no query text. The manifest's query must
// then be the description of that definition.
TEST_F(CaptureRequestBuilderTest, ASearchMadeFromADefinitionKeepsItsQueryNotItsSummary) {
  auto definition = parseSearchDefinition(
      u"{\"schemaVersion\":1,\"sources\":[{\"kind\":\"open\"}],\"predicate\":{\"all\":[{\"text\":\"ERROR\"}]}"
      u"}");
  ASSERT_TRUE(definition);
  SearchRequest asked;
  asked.definition = *definition;
  const SearchService::Started started = workspace->searchService().startRequest(asked);
  ASSERT_NE(started.session, 0u) << toUtf8(started.message);
  test::finishedSearch(workspace->searchService(), started.session);
  EvidencePackageRequest package;
  package.searchId = started.session;
  Checked<EvidenceCaptureRequest> request = build(package);
  ASSERT_TRUE(request) << toUtf8(request.problem());
  EXPECT_EQ(request->manifest.search.query, describeDefinition(*definition));
  EXPECT_NE(request->manifest.search.query.find(u"ERROR"), std::u16string::npos)
      << toUtf8(request->manifest.search.query);
  // The word "match" would show that the search's summary had been stored in place of the
  // description.
  EXPECT_EQ(request->manifest.search.query.find(u"match"), std::u16string::npos)
      << toUtf8(request->manifest.search.query);
}

// Follows one search through the whole build: the stamps of the context, the grouping of results
// by source, the added correlated log and the life of the lease.
TEST_F(CaptureRequestBuilderTest, ASearchsResultsBecomeHitsOfOneSourceStampedAndLeased) {
  const std::uint64_t id = search(u"ERROR");
  EvidencePackageRequest asked;
  asked.searchId = id;
  // The largest context that is accepted; one record or one millisecond more is refused.
  asked.recordsBefore = 1000;
  asked.recordsAfter = 1000;
  asked.timeBeforeMs = 21'600'000;
  // A note that is too long is cut, not refused: 2,500 characters come out as 2,000.
  asked.note = std::u16string(2'500, u'n');
  // The log that already holds the hits is asked for as a correlated source too. It must not be
  // listed twice, so two sources come out, not three.
  asked.correlatedSources = {otherId, logId};
  Checked<EvidenceCaptureRequest> request = build(asked);
  ASSERT_TRUE(request) << toUtf8(request.problem());
  const EvidenceManifest& m = request->manifest;
  EXPECT_FALSE(m.packageId.empty());
  EXPECT_EQ(m.reason, u"search");
  EXPECT_EQ(m.origin.nodeId, u"node-1");
  EXPECT_EQ(m.product.version, u"9.9");
  EXPECT_EQ(m.note.size(), 2'000u);
  EXPECT_EQ(m.search.searchId, id);
  EXPECT_EQ(m.search.query, u"ERROR");
  // The definition is filled in even though this search was started from plain query text.
  EXPECT_NE(m.search.definition.find(u"ERROR"), std::u16string::npos) << toUtf8(m.search.definition);
  EXPECT_TRUE(m.limitations.empty());
  EXPECT_TRUE(m.scope.present);
  EXPECT_EQ(m.scope.searchState, u"completed");
  // The two results share the log's source; the log asked for as correlated keeps its role.
  ASSERT_EQ(request->sources.size(), 2u);
  EXPECT_EQ(request->sources[0].role, u"hits");
  EXPECT_EQ(request->sources[0].sourceId, u"src-test-" + utf8ToUtf16(std::to_string(logId)));
  EXPECT_EQ(request->sources[0].hits.size(), 2u);
  EXPECT_NE(request->sources[0].scopeEntry, 0u);
  EXPECT_EQ(request->sources[1].role, u"correlated");
  EXPECT_EQ(request->sources[1].name, u"other.log");
  // The second hit starts at byte 101. The 31 characters from there are the 20 of the time, a
  // blank, ERROR, a blank and "netw", so an offset that is wrong by one byte fails.
  EXPECT_EQ(std::string(kLog).substr(request->sources[0].hits[1].recordStart, 31),
            "2026-03-01T08:00:03Z ERROR netw");
  // `m` refers into *request, so it must not be read after the move below.
  EXPECT_TRUE(workspace->searchService().summaryText(id)->leased);
  { const EvidenceCaptureRequest dropped = std::move(*request); }  // the request goes, and its lease with it
  EXPECT_FALSE(workspace->searchService().summaryText(id)->leased);
}

// A log that grew after its search: the package's source keeps the bytes searched, the file's
// identity and generation, and each hit the line the open document gives its record.
TEST_F(CaptureRequestBuilderTest, AHitSourceIsTheFileAsSearchedWithTheHitsLines) {
  DocumentSession* log = workspace->findEntryById(logId);
  const std::uint64_t id = search(u"ERROR");
  {
    // The stream's own block closes the file, so the new line is written out before the log is
    // refreshed.
    std::ofstream out(folder.path("app.log"), std::ios::app);
    out << "2026-03-01T08:00:04Z ERROR appended later\n";
  }
  // Refreshes until the session sees the new size, for at most 500 tries of 10 ms, about five
  // seconds. Running out of tries is caught by the size check that follows, as a log that had not
  // grown would prove nothing here.
  for (int tries = 0; tries < 500 && log->size() == std::string(kLog).size(); ++tries) {
    (void)log->refresh(fileIdentityOf(log->path()));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GT(log->size(), std::string(kLog).size());
  // Line numbers may come later than the size. Waiting until the first appended byte, at offset
  // 141, has one means that the lines before it are counted before the hits ask for theirs.
  for (int tries = 0; tries < 500 && !log->lineNumberAt(std::string(kLog).size()); ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));

  EvidencePackageRequest asked;
  asked.searchId = id;
  asked.copyFolder = folder.wide("handover");
  const auto request = build(asked);
  ASSERT_TRUE(request) << toUtf8(request.problem());
  EXPECT_EQ(request->copyFolder, folder.wide("handover"));
  ASSERT_EQ(request->sources.size(), 1u);
  const EvidenceCaptureSource& source = request->sources[0];
  // The length is the 141 bytes that were searched, not the grown size, while identity and
  // generation are those of the open log. The appended ERROR record is not among the hits, because
  // the search ended before it was written.
  EXPECT_EQ(source.lengthAtCapture, std::string(kLog).size());
  EXPECT_EQ(source.identity, log->identity());
  EXPECT_EQ(source.generation, log->generation());
  ASSERT_EQ(source.hits.size(), 2u);
  EXPECT_EQ(source.hits[0].line, 2u);
  EXPECT_EQ(source.hits[1].line, 4u);
}

// The three ways to choose what is saved, each built by itself: some results of a search, a
// reference to a record without any search, and a whole file.
TEST_F(CaptureRequestBuilderTest, ChosenResultsReferencesAndAWholeFile) {
  const std::uint64_t id = search(u"ERROR");
  EvidencePackageRequest chosen;
  chosen.searchId = id;
  chosen.resultIndexes = {1};
  auto request = build(chosen);
  ASSERT_TRUE(request) << toUtf8(request.problem());
  ASSERT_EQ(hitsOf(*request), 1u);
  // The hit keeps its index in the search; it is not renumbered to 0 for being the only one
  // chosen.
  EXPECT_EQ(request->sources[0].hits[0].resultIndex, 1u);

  EvidencePackageRequest referenced;
  const DocumentSession* log = workspace->findEntryById(logId);
  // The generation must be the open log's present one, or the reference is refused as changed.
  // Byte 32 is where the second record starts.
  referenced.references.push_back(
      {.sourceNumber = logId, .generation = log->generation(), .recordStart = 32});
  referenced.reason = u"asked by hand";
  request = build(referenced);
  ASSERT_TRUE(request) << toUtf8(request.problem());
  // A reason that is given is kept as it is; without one the builder writes its own, such as
  // "search" or "full-file".
  EXPECT_EQ(request->manifest.reason, u"asked by hand");
  ASSERT_EQ(hitsOf(*request), 1u);
  EXPECT_EQ(request->sources[0].hits[0].recordStart, 32u);

  EvidencePackageRequest whole;
  whole.wholeFile = true;
  whole.wholeFileSource = otherId;
  whole.correlatedSources = {logId};  // not used by a whole-file package
  request = build(whole);
  ASSERT_TRUE(request) << toUtf8(request.problem());
  EXPECT_TRUE(request->wholeFile);
  EXPECT_EQ(request->manifest.reason, u"full-file");
  ASSERT_EQ(request->sources.size(), 1u);
  EXPECT_EQ(request->sources[0].role, u"file");
}

// A search without results is still evidence of what was searched, so it builds with a scope but
// no sources. The same search with a correlated source is refused in the first test, as there is
// no time to place that source in.
TEST_F(CaptureRequestBuilderTest, ASearchThatFoundNothingIsSavedAsItsScope) {
  EvidencePackageRequest asked;
  asked.searchId = search(u"no such text anywhere");
  const auto request = build(asked);
  ASSERT_TRUE(request) << toUtf8(request.problem());
  EXPECT_TRUE(request->nothingFound);
  EXPECT_TRUE(request->manifest.scope.present);
  EXPECT_FALSE(request->scope.empty());
  EXPECT_TRUE(request->sources.empty());
}

TEST_F(CaptureRequestBuilderTest, APackageKeepsAtMostFiveThousandHits) {
  std::string many;
  for (int i = 0; i < 8'000; ++i) many += "2026-03-01T08:00:00Z WARN spike " + std::to_string(i) + "\n";
  // This comes before openLog, since it drops the open documents. Room for 8,000 stored hits lets
  // the search keep all its results, so the cut to 5,000 is the builder's and not the search's.
  replaceWorkspace(8'000);
  openLog("many.log", many);
  EvidencePackageRequest asked;
  asked.searchId = search(u"spike");
  const auto request = build(asked);
  ASSERT_TRUE(request) << toUtf8(request.problem());
  EXPECT_EQ(hitsOf(*request), 5'000u);
  // The cut is told in two places, the manifest's limitations and the search reasons, in the same
  // words.
  const std::u16string cap = u"At most 5000 hits per package: the first 5000 results were kept.";
  EXPECT_NE(std::find(request->manifest.limitations.begin(), request->manifest.limitations.end(), cap),
            request->manifest.limitations.end());
  EXPECT_NE(std::find(request->searchReasons.begin(), request->searchReasons.end(), cap),
            request->searchReasons.end());
}

// The last two arguments stay 0, so the first two alone decide. The first call must stay within
// the limits for values and characters at once.
TEST(ManifestBudgetTest, CountsJsonValuesCharactersAndArchiveFiles) {
  EXPECT_TRUE(manifestFits(4'000, 300, 0, 0));     // 192,000 values, 5,071,536 characters
  EXPECT_FALSE(manifestFits(5'000, 1'600, 0, 0));  // 362,000 values
}

}  // namespace
}  // namespace qv
