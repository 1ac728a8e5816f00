/*
 * Checks the texts and records that a search service derives from a session: summary lines, list
 * descriptions, and entries in a job list. The first half fills in counters and flags by hand,
 * adds the session and compares the complete text. The second half posts sessions to a service
 * with a job list and follows an entry from its creation through progress to its end, whether
 * finishSession, pump, a close or trimming brings that about. The final test runs a real file-name
 * search on an executor to show the same path with work on another thread.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "jobs/joblist/JobList.h"
#include "search/service/ISearchWorkspace.h"
#include "search/service/SearchService.h"
#include "support/files/TempFolder.h"
#include "support/search/SearchServiceTestAccess.h"

namespace qv {
namespace {

using scan::Counter;

// A service whose sessions are added by hand: no executor, no workspace.
struct SummaryRig {
  SearchService service;

  // The running limit is a parameter for tests that add several sessions.
  explicit SummaryRig(std::uint64_t maxRunning = SearchService::kMaxRunningSearches)
      : service(nullptr, nullptr, setupOf(maxRunning)) {}

  static SearchService::Setup setupOf(std::uint64_t maxRunning) {
    SearchService::Setup setup;
    setup.maxRunning = maxRunning;
    return setup;
  }

  // Starts from a completed session, which setUp may override, and adds it once it is filled in.
  // No lock is needed during setUp because no other code holds the session yet. It uses addSession
  // where other rigs use post, so no title is passed.
  std::shared_ptr<SearchSession> added(const std::function<void(SearchSession&)>& setUp) {
    auto session = std::make_shared<SearchSession>();
    session->state = SessionState::completed;
    setUp(*session);
    service.addSession(session);
    return session;
  }
};

// The sources are empty because the summary needs their number and nothing from them.
void addSummarySources(SearchSession& session, int count) {
  for (int i = 0; i < count; ++i) session.storage->addSource({});
}

// Default hits are enough here: the summary reads how many are stored, while the number found
// comes from a counter.
void storeSummaryHits(SearchSession& session, std::size_t count) {
  session.hits.resize(count);
}

// One session setup with the complete line expected from it. Comparing whole lines also catches a
// note that should be absent or stands in the wrong order.
struct SummaryLineCase {
  const char* name;
  std::function<void(SearchSession&)> setUp;
  std::string line;
};

// Taking the array by reference lets the compiler deduce its length, so a new case needs no count
// to be updated.
template <std::size_t N>
void expectSummaryLines(const SummaryLineCase (&cases)[N]) {
  for (const SummaryLineCase& c : cases) {
    SummaryRig rig;
    const auto session = rig.added(c.setUp);
    const auto summary = rig.service.summaryText(session->id);
    // An assertion that fails here returns from this helper, which protects the dereference below
    // and skips the remaining cases.
    ASSERT_TRUE(summary.has_value()) << c.name;
    EXPECT_EQ(toUtf8(summary->summary), c.line) << c.name;
  }
}

TEST(SearchSummaryTest, SummaryLinesOfPlainSearches) {
  const SummaryLineCase cases[] = {
      {"one match in one source",
       [](SearchSession& s) {
         // The line gives finished sources out of all sources, and the noun follows the second
         // number: 1 of 1 source, but 1 of 2 sources.
         s.totals.sources = s.totals.sourcesDone = 1;
         s.totals.counters[Counter::matches] = 1;
       },
       "1 match in 1 of 1 source"},
      {"one of two open files searched",
       [](SearchSession& s) {
         s.totals.sources = 2;
         s.totals.sourcesDone = 1;
         s.totals.counters[Counter::matches] = 5;
       },
       "5 matches in 1 of 2 sources"},
      {"folder scan with two open files",
       [](SearchSession& s) {
         s.diskScope = true;
         // In a folder scan the folder itself takes up one source, so 3 sources read as 2 open
         // ones besides the folder.
         s.totals.sources = 3;
         s.totals.counters[Counter::files] = 120;
         s.totals.counters[Counter::folders] = 8;
         s.totals.counters[Counter::matches] = 1'234;
       },
       "1,234 matches in 120 files from 8 folders and 2 open sources"},
      {"folder scan alone",
       [](SearchSession& s) {
         s.diskScope = true;
         // One source is the folder alone, and then the part about open sources is left out
         // instead of showing 0.
         s.totals.sources = 1;
         s.totals.counters[Counter::files] = 1;
         s.totals.counters[Counter::folders] = 1;
       },
       "0 matches in 1 file from 1 folder"},
      {"folder scan with one open file",
       [](SearchSession& s) {
         s.diskScope = true;
         s.totals.sources = 2;
       },
       "0 matches in 0 files from 0 folders and 1 open source"},
      {"file-name search counts its source records",
       [](SearchSession& s) {
         // Here the number of files comes from the source records in storage, not from the files
         // counter, which stays at 0.
         s.folderSearch = true;
         s.diskScope = true;  // a file-name search is told apart first
         addSummarySources(s, 3);
         s.totals.counters[Counter::matches] = 4;
       },
       "4 matches in 3 files"},
      {"search within a session",
       [](SearchSession& s) {
         s.request.scope = SearchRequest::Scope::withinSession;
         // The parent's number replaces the source counts for a search within another session.
         s.parent = 4;
         s.totals.counters[Counter::matches] = 2;
       },
       "2 matches within #4"},
      {"more found than stored",
       [](SearchSession& s) {
         s.totals.sources = s.totals.sourcesDone = 1;
         s.totals.counters[Counter::matches] = 12'345;
         // The match counter holds everything found and hits holds what was kept. The note about
         // the first 10,000 depends on the truncated flag and takes its number from hits.
         storeSummaryHits(s, 10'000);
         s.truncated = true;
       },
       "12,345 matches in 1 of 1 source; showing the first 10,000"},
      {"a running search reads the same",
       [](SearchSession& s) {
         s.state = SessionState::running;
         s.totals.sources = 2'000;
         s.totals.sourcesDone = 1'500;
       },
       "0 matches in 1,500 of 2,000 sources"},
      {"every note, one of each",
       [](SearchSession& s) {
         s.totals.sources = s.totals.sourcesDone = 1;
         // Setting every counter to 1 checks the singular form of each note, and the expected text
         // also fixes the order in which the notes appear.
         for (const Counter c :
              {Counter::linesOverRegexLimit, Counter::undatedRecords, Counter::eventsWithoutMessage,
               Counter::parentResultsUnchecked, Counter::filesOtherFormat, Counter::binaryFiles,
               Counter::compressedCopies, Counter::unreadableFiles, Counter::archives,
               Counter::archiveEntries, Counter::archivesOff, Counter::compressedLogsOff})
           s.totals.counters[c] = 1;
         // This note comes from a flag and not from a counter, so it carries no number.
         s.totals.decompressionStopped = true;
         // The note shows the size of hits, 1 here, even though the match counter is 0.
         storeSummaryHits(s, 1);
         s.truncated = true;
       },
       "0 matches in 1 of 1 source; 1 line skipped: regex complexity limit"
       "; 1 record without a comparable time (time of day only or none) - not in the range"
       "; 1 event searched without their message (not provided in time)"
       "; 1 result of the parent could not be checked again (source changed)"
       "; 1 file of other formats skipped; 1 binary file skipped"
       "; 1 compressed copy of plain files searched once, as the plain file; 1 file could not be read"
       "; 1 entry of 1 archive searched; 1 archive not searched (archive contents are off for this folder)"
       "; 1 compressed log not searched (compressed logs are off for this folder)"
       "; archive reading stopped by the operation's decompression limit; showing the first 1"},
      {"every note, many of each",
       [](SearchSession& s) {
         s.totals.sources = s.totals.sourcesDone = 1;
         // The counters all differ, so a note that reads the wrong one shows up in the text.
         // Archives and archive entries share a note: 10 entries of 9 archives. Neither flag is
         // set, so the last two notes of the case above are absent.
         s.totals.counters[Counter::linesOverRegexLimit] = 2'000;
         s.totals.counters[Counter::undatedRecords] = 2;
         s.totals.counters[Counter::eventsWithoutMessage] = 3;
         s.totals.counters[Counter::parentResultsUnchecked] = 4;
         s.totals.counters[Counter::filesOtherFormat] = 5;
         s.totals.counters[Counter::binaryFiles] = 6;
         s.totals.counters[Counter::compressedCopies] = 7;
         s.totals.counters[Counter::unreadableFiles] = 8;
         s.totals.counters[Counter::archives] = 9;
         s.totals.counters[Counter::archiveEntries] = 10;
         s.totals.counters[Counter::archivesOff] = 11;
         s.totals.counters[Counter::compressedLogsOff] = 12;
       },
       "0 matches in 1 of 1 source; 2,000 lines skipped: regex complexity limit"
       "; 2 records without a comparable time (time of day only or none) - not in the range"
       "; 3 events searched without their message (not provided in time)"
       "; 4 results of the parent could not be checked again (source changed)"
       "; 5 files of other formats skipped; 6 binary files skipped"
       "; 7 compressed copies of plain files searched once, as the plain file; 8 files could not be read"
       "; 10 entries of 9 archives searched; 11 archives not searched (archive contents are off for this "
       "folder)"
       "; 12 compressed logs not searched (compressed logs are off for this folder)"},
      {"archive entries only count with archives",
       [](SearchSession& s) { s.totals.counters[Counter::archiveEntries] = 3; },
       "0 matches in 0 of 0 sources"},
      {"a session that never ran has no line", [](SearchSession& s) { s.state = SessionState::notRun; }, ""},
      {"saved results keep their line whatever the state",
       [](SearchSession& s) {
         s.state = SessionState::notRun;
         // A label makes the line a saved-results line and takes precedence over the state;
         // without it a session that did not run gives an empty line.
         s.label = u"Night errors";
         // The caption is appended as it stands, so its hit count is part of the text and is not
         // formatted from the counter below.
         s.caption = u"saved 2026-12-01 10:00 · 3 hits";
         s.totals.counters[Counter::matches] = 3;
       },
       "Saved results \u201cNight errors\u201d \u00b7 saved 2026-12-01 10:00 · 3 hits"},
  };
  expectSummaryLines(cases);
}

TEST(SearchSummaryTest, SummaryLinesOfSequenceSearches) {
  const auto sequenceOf = [](std::uint32_t steps) {
    // The step count is captured by value because the returned function is called after this
    // parameter is gone.
    return [steps](SearchSession& s) {
      s.sequenceSearch = true;
      s.sequenceSteps = steps;
    };
  };
  const SummaryLineCase cases[] = {
      {"a refined sequence search",
       [&](SearchSession& s) {
         sequenceOf(2)(s);
         // With a parent the line reports the members checked, taken from recordsSearched, and
         // leaves out the sources and the comparison figures.
         s.parent = 7;
         s.totals.counters[Counter::matches] = 3;
         s.totals.counters[Counter::recordsSearched] = 1'204;
       },
       "3 sequences of 2 steps; 1,204 members checked"},
      {"one sequence",
       [&](SearchSession& s) {
         sequenceOf(3)(s);
         // A sequence summary counts the source records in storage; totals.sources is not set in
         // this case.
         addSummarySources(s, 1);
         s.totals.counters[Counter::matches] = 1;
         s.totals.sequence.firstStepItems = 1'500;
         s.totals.sequence.candidates = 20;
         s.totals.sequence.comparisons = 1'000'000;
       },
       "1 sequence of 3 steps in 1 source; 1,500 first-step items, 20 candidates, 1,000,000 comparisons"},
      {"every sequence note",
       [&](SearchSession& s) {
         sequenceOf(2)(s);
         addSummarySources(s, 2);
         s.totals.counters[Counter::matches] = 2;
         // Two steps over 2 MB: the second one, bounded by the first one's windows, skipped 1.5 KB.
         s.totals.scopeBytes = 4 * 1024 * 1024;
         // The note measures what was skipped against windowedBytes, not scopeBytes: 1,536 bytes
         // are 1.50 KB, out of 2.00 MB and not 4.00 MB.
         s.totals.windowedBytes = 2 * 1024 * 1024;
         s.totals.counters[Counter::bytesOutsideWindow] = 1536;
         s.totals.sequence.undatedItems = 1;
         s.totals.sequence.keylessItems = 2;
         s.totals.counters[Counter::linesOverRegexLimit] = 3;
         s.totals.counters[Counter::filesOtherFormat] = 1;
         s.totals.counters[Counter::unreadableFiles] = 1;
         s.totals.counters[Counter::archives] = 1;
         s.totals.counters[Counter::archiveEntries] = 1;
         s.totals.counters[Counter::archivesOff] = 2;
         s.totals.counters[Counter::compressedLogsOff] = 1;
         // Counters a sequence summary does not report.
         s.totals.counters[Counter::binaryFiles] = 9;
         s.totals.counters[Counter::undatedRecords] = 9;
         // Unlike the two counters above, this flag does produce a note in a sequence summary.
         s.totals.decompressionStopped = true;
         // The truncation note counts sequences when the search is a sequence search: 2 are shown,
         // although 6 hits are stored.
         s.sequences.resize(2);
         storeSummaryHits(s, 6);
         s.truncated = true;
       },
       "2 sequences of 2 steps in 2 sources; 0 first-step items, 0 candidates, 0 comparisons"
       "; 1.50 KB of 2.00 MB not read (outside the time windows)"
       "; 1 item satisfied a step but have no dated time (a time of day only, or none) - not placed"
       "; 2 items without a correlation value - cannot join; 3 lines skipped: regex complexity limit"
       "; 1 file of other formats skipped; 1 file could not be read; 1 entry of 1 archive searched"
       "; 2 archives not searched (archive contents are off for this folder)"
       "; 1 compressed log not searched (compressed logs are off for this folder)"
       "; archive reading stopped by the operation's decompression limit; showing the first 2"},
      {"a sequence search that never ran",
       [&](SearchSession& s) {
         sequenceOf(2)(s);
         // The state decides before the search kind does, so the step count gives no text here.
         s.state = SessionState::notRun;
       },
       ""},
  };
  expectSummaryLines(cases);
}

TEST(SearchSummaryTest, TheSummaryCopiesTheSession) {
  SummaryRig rig;
  // An unknown id gives no value, which differs from the empty line of a session that exists but
  // did not run.
  EXPECT_FALSE(rig.service.summaryText(1).has_value());
  // The fields get distinct, recognisable values so that a field left out or copied from the wrong
  // place is noticed.
  const auto plain = rig.added([](SearchSession& s) {
    s.request.query.text = u"error";
    s.request.requester = SearchRequest::Requester::aiClient;
    s.regexDialect = u"varnek-regex-1";
    s.state = SessionState::incomplete;
    s.statusText = u"a.log: could not be read";
    s.totals.sources = 2;
    s.totals.counters[Counter::matches] = 9;
    storeSummaryHits(s, 4);
    s.started = 100;
    s.finished = 200;
    s.jobId = 12;
    s.pinned = true;
    s.pinnedBy = SearchRequest::Requester::aiClient;
    s.pinnedFile = u"/pins/1.vnkresults";
    s.label = u"Kept";
    s.resultsFile = u"/saved/kept.vnkresults";
  });
  // The lease must still be held when the summary is taken, because leased reports the situation
  // at that moment.
  const auto lease = rig.service.lease(plain->id);
  const auto summary = rig.service.summaryText(plain->id);
  ASSERT_TRUE(summary.has_value());
  EXPECT_EQ(summary->id, plain->id);
  EXPECT_EQ(summary->request.query.text, u"error");
  EXPECT_EQ(summary->regexDialect, u"varnek-regex-1");
  EXPECT_EQ(summary->state, SessionState::incomplete);
  EXPECT_EQ(summary->statusText, u"a.log: could not be read");
  EXPECT_EQ(summary->totals.sources, 2u);
  EXPECT_EQ(summary->totals.counters[Counter::matches], 9u);
  // For a plain search stored is the number of hits, and hitsStored stays 0 instead of repeating
  // it.
  EXPECT_EQ(summary->stored, 4u);
  EXPECT_EQ(summary->hitsStored, 0u);
  EXPECT_EQ(summary->started, 100);
  EXPECT_EQ(summary->finished, 200);
  EXPECT_EQ(summary->jobId, 12u);
  EXPECT_EQ(summary->label, u"Kept");
  EXPECT_EQ(summary->resultsFile, u"/saved/kept.vnkresults");
  EXPECT_TRUE(summary->pinned);
  EXPECT_EQ(summary->pinnedBy, SearchRequest::Requester::aiClient);
  // A pinned session counts as saved once it has a file.
  EXPECT_TRUE(summary->pinnedSaved);
  EXPECT_FALSE(summary->pinnedSaving);
  EXPECT_TRUE(summary->leased);
  EXPECT_FALSE(summary->sequenceSearch);

  const auto sequence = rig.added([&plain](SearchSession& s) {
    s.sequenceSearch = true;
    s.sequenceSteps = 3;
    s.parent = plain->id;
    s.pinned = true;
    // A write has started but no file is recorded yet, so the summary must say saving and not
    // saved.
    s.pinnedWriteStarted = true;
    s.sequences.resize(2);
    storeSummaryHits(s, 7);
  });
  const auto sequenceSummary = rig.service.summaryText(sequence->id);
  ASSERT_TRUE(sequenceSummary.has_value());
  EXPECT_EQ(sequenceSummary->parent, plain->id);
  EXPECT_TRUE(sequenceSummary->sequenceSearch);
  EXPECT_EQ(sequenceSummary->sequenceSteps, 3u);
  // For a sequence search stored counts the sequences, and hitsStored gives the number of member
  // hits behind them.
  EXPECT_EQ(sequenceSummary->stored, 2u);
  EXPECT_EQ(sequenceSummary->hitsStored, 7u);
  EXPECT_FALSE(sequenceSummary->pinnedSaved);
  EXPECT_TRUE(sequenceSummary->pinnedSaving);
  // The lease above belongs to the other session and must not show up here.
  EXPECT_FALSE(sequenceSummary->leased);
}

TEST(SearchSummaryTest, ListSessionsGivesEverySessionOldestFirst) {
  SummaryRig rig(10);
  EXPECT_TRUE(rig.service.listSessions().empty());
  for (int i = 0; i < 3; ++i) rig.added([](SearchSession&) {});
  // Closing the middle one shows that the remaining sessions keep their ids and their order.
  rig.service.closeSearch(2, ClosureReason::closed);
  const auto listed = rig.service.listSessions();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].id, 1u);
  EXPECT_EQ(listed[1].id, 3u);
  EXPECT_EQ(toUtf8(listed[1].summary), "0 matches in 0 of 0 sources");
}

TEST(SearchSummaryTest, ListedSessionsAreDescribedFromTheirSummaries) {
  SummaryRig rig(10);
  rig.added([](SearchSession& s) {
    s.request.query.text = u"timeout";
    s.request.requester = SearchRequest::Requester::aiClient;
    s.state = SessionState::running;
    // While a search runs, its count follows the word searching; once it has ended, the count
    // comes first and the state second.
    s.totals.counters[Counter::matches] = 1'234;
  });
  rig.added([](SearchSession& s) {
    s.request.scope = SearchRequest::Scope::withinSession;
    s.request.session = 1;
    s.request.query.text = u"x";
    // The description takes the place of the scope text from the parent: within #1 stands where
    // the others name the open sources.
    s.parent = 1;
    s.state = SessionState::cancelled;
    s.totals.counters[Counter::matches] = 2;
  });
  rig.added([](SearchSession& s) {
    s.request.query.text = u"a";
    // A sequence search names its unit in the brackets, giving 1 sequence where a plain search
    // shows a bare number.
    s.sequenceSearch = true;
    s.state = SessionState::incomplete;
    s.totals.counters[Counter::matches] = 1;
  });
  const auto listed = rig.service.listSessions();
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(describeSearch(listed[0]), u"#1  AI · all open sources \u2014 timeout  (searching, 1,234)");
  EXPECT_EQ(describeSearch(listed[1]), u"#2  within #1 · x  (2, cancelled)");
  EXPECT_EQ(describeSearch(listed[2]), u"#3  all open sources \u2014 a  (1 sequence, incomplete)");
  const SessionOutline outline = outlineOfSession(listed[1]);
  EXPECT_EQ(outline.parent, 1u);
  EXPECT_EQ(outline.state, SessionOutline::State::cancelled);
}

// One session setup with the title and scope expected in its job entry. The scope's summary is
// text for display, while its path and source count are separate values, left empty or 0 where
// they do not apply.
struct JobEntryCase {
  const char* name;
  std::function<void(SearchSession&)> setUp;
  std::string title;
  JobScopeKind scopeKind;
  std::string scopeSummary;
  std::string scopePath;
  std::uint64_t scopeSources;
};

TEST(SearchSummaryTest, JobEntriesOfFileFolderAndSequenceSearches) {
  const JobEntryCase cases[] = {
      {"open sources", [](SearchSession& s) { s.totals.sources = 2; }, "Search #1", JobScopeKind::OpenSources,
       "2 open sources", "", 2},
      {"one source",
       [](SearchSession& s) {
         s.request.scope = SearchRequest::Scope::oneSource;
         // The summary shortens the path to its last part, app.log, and the full path is kept
         // beside it.
         s.request.source = u"/var/log/app.log";
         s.totals.sources = 1;
       },
       "Search #1", JobScopeKind::Source, "app.log", "/var/log/app.log", 1},
      {"a definition",
       [](SearchSession& s) {
         // The presence of a definition turns the scope from open sources into a plain count of
         // sources, although the request's scope is left at its default.
         s.request.definition = SearchDefinition();
         s.totals.sources = 1;
       },
       "Search #1", JobScopeKind::Sources, "1 source", "", 1},
      {"file names of a folder",
       [](SearchSession& s) {
         s.folderSearch = true;
         s.request.scope = SearchRequest::Scope::folderNames;
         // Recursive is left at its default, which gives the addition about subfolders; the next
         // case turns it off and the addition goes.
         s.request.folder = u"/var/log";
       },
       "Search #1 in folder file names", JobScopeKind::Folder, "/var/log (with subfolders)", "/var/log", 0},
      {"restored folder contents search",
       [](SearchSession& s) {
         s.folderSearch = true;
         s.request.scope = SearchRequest::Scope::folderFiles;
         s.request.folder = u"/srv";
         s.request.recursive = false;
       },
       "Search #1 in folder contents", JobScopeKind::Folder, "/srv", "/srv", 0},
      {"folder contents without a definition",
       [](SearchSession& s) {
         s.diskScope = true;
         s.request.scope = SearchRequest::Scope::folderFiles;
         s.request.folder = u"/srv";
         // Three sources are set, yet the entry must report 0: the entry of a folder scan gets its
         // number of files when the search ends.
         s.totals.sources = 3;
       },
       "Search #1", JobScopeKind::Folder, "/srv (with subfolders)", "/srv", 0},
      {"a refinement",
       [](SearchSession& s) {
         s.parent = 4;
         s.request.scope = SearchRequest::Scope::withinSession;
         // The scope is the parent's results, so the source count is not passed on and stays 0.
         s.totals.sources = 1;
       },
       "Search #1 within #4", JobScopeKind::SearchResults, "the results of #4", "", 0},
      {"a sequence search",
       [](SearchSession& s) {
         s.sequenceSearch = true;
         s.request.definition = SearchDefinition();
         s.totals.sources = 1'200;
       },
       "Sequence search #1", JobScopeKind::Sources, "1,200 sources", "", 1'200},
  };
  for (const JobEntryCase& c : cases) {
    // A new service for every case makes each session number 1, which the expected titles and the
    // result id depend on.
    SearchService service(nullptr, nullptr, {});
    auto session = std::make_shared<SearchSession>();
    c.setUp(*session);
    service.addSession(session);
    // The text passed in ends up as the generated description, separate from the description that
    // a request may bring along.
    const JobSpec entry = service.jobEntryOf(*session, session->id, u"generated");
    EXPECT_EQ(entry.type, JobType::Search) << c.name;
    EXPECT_EQ(toUtf8(entry.title), c.title) << c.name;
    EXPECT_EQ(entry.scope.kind, c.scopeKind) << c.name;
    EXPECT_EQ(toUtf8(entry.scope.summary), c.scopeSummary) << c.name;
    EXPECT_EQ(toUtf8(entry.scope.path), c.scopePath) << c.name;
    EXPECT_EQ(entry.scope.sources, c.scopeSources) << c.name;
    EXPECT_EQ(entry.result.kind, JobRefKind::Search) << c.name;
    EXPECT_EQ(entry.result.id, u"1") << c.name;
    EXPECT_EQ(entry.generatedDescription, u"generated") << c.name;
  }
}

TEST(SearchSummaryTest, AJobEntryNamesWhoAskedAndWhatItCameFrom) {
  SearchService::Setup named;
  // The lookup turns a saved search's id into its name and answers an unknown id with an empty
  // name.
  named.savedSearchLookup = [](std::u16string_view id) {
    return id == u"s-7" ? std::u16string(u"Night errors") : std::u16string();
  };
  SearchService service(nullptr, nullptr, std::move(named));
  SearchSession session;
  session.request.description = u"look for timeouts";
  session.request.requester = SearchRequest::Requester::aiClient;
  // The session was not added to the service, so its number is handed in. The entry is built from
  // these arguments and the service's setup.
  JobSpec entry = service.jobEntryOf(session, 5, u"error");
  EXPECT_EQ(entry.description, u"look for timeouts");
  EXPECT_EQ(entry.origin.kind, JobRequester::AiClient);
  EXPECT_EQ(entry.origin.via, u"");
  EXPECT_EQ(entry.origin.object.kind, JobRefKind::None);

  // An AI client's search run again by the user is the user's, and names the search it reran.
  session.ranAgain = true;
  session.ranAgainFrom = 3;
  // Both possible origins are now set, and the search it was rerun from has to win over the saved
  // search.
  session.request.savedSearchId = u"s-7";
  entry = service.jobEntryOf(session, 5, u"error");
  EXPECT_EQ(entry.origin.kind, JobRequester::User);
  EXPECT_EQ(entry.origin.via, u"ui");
  EXPECT_EQ(entry.origin.object.kind, JobRefKind::Search);
  EXPECT_EQ(entry.origin.object.id, u"3");

  // Run again in place of a session that never ran: the saved search it came from.
  session.ranAgainFrom = 0;
  entry = service.jobEntryOf(session, 5, u"error");
  EXPECT_EQ(entry.origin.object.kind, JobRefKind::SavedSearch);
  EXPECT_EQ(entry.origin.object.id, u"s-7");
  EXPECT_EQ(entry.origin.object.name, u"Night errors");
  SearchService unnamed(nullptr, nullptr, {});
  // Without a lookup function the name stays empty, so the service has to check for one before
  // calling it.
  EXPECT_EQ(unnamed.jobEntryOf(session, 5, u"error").origin.object.name, u"");

  // A refinement comes from its parent, before anything else.
  session.parent = 2;
  entry = service.jobEntryOf(session, 5, u"error");
  EXPECT_EQ(entry.origin.object.kind, JobRefKind::Search);
  EXPECT_EQ(entry.origin.object.id, u"2");
}

// A service with a job list whose sessions are posted by hand.
struct JobEntryRig {
  // Declared before service so that it is built first and destroyed last: the service is given a
  // pointer to it while it is being constructed.
  JobList jobs;
  SearchService service;

  explicit JobEntryRig(std::uint64_t keepLimit = SearchService::kDefaultKeepLimit)
      : service(nullptr, nullptr, setupOf(keepLimit)) {}

  // Not static, because it needs the address of this rig's job list. The running limit of 100
  // keeps posts from stopping the sessions of earlier ones.
  SearchService::Setup setupOf(std::uint64_t keepLimit) {
    SearchService::Setup setup;
    setup.jobs = &jobs;
    setup.maxRunning = 100;
    setup.keepLimit = keepLimit;
    return setup;
  }
  // Sessions start as running so that their entries are open. The default setUp is an empty
  // function, which would throw if called, hence the test before the call.
  std::shared_ptr<SearchSession> posted(const std::function<void(SearchSession&)>& setUp = {}) {
    auto session = std::make_shared<SearchSession>();
    session->state = SessionState::running;
    if (setUp) setUp(*session);
    service.post(session, u"error", {});
    return session;
  }
  // Requires a session with an entry. The lookup is repeated on every call, so a test reads the
  // entry's current values.
  const Job& jobOf(const SearchSession& session) const {
    const Job* job = jobs.entryOf(session.jobId);
    EXPECT_NE(job, nullptr);
    return *job;
  }
};

// Leaves changed alone, like a state that pump has not been told about. Tests then either call
// finishSession directly or set the flag themselves.
void setSummaryTestState(SearchSession& session, SessionState state, std::u16string text = {}) {
  std::lock_guard lock(session.mutex);
  session.state = state;
  session.statusText = std::move(text);
}

TEST(SearchSummaryTest, APostedSearchIsAJobWhoseCancelStopsIt) {
  JobEntryRig rig;
  auto session = rig.posted([](SearchSession& s) { s.totals.sources = 1; });
  // A job id of 0 means that the session has no entry.
  ASSERT_NE(session->jobId, 0u);
  const Job& job = rig.jobOf(*session);
  EXPECT_EQ(job.title, u"Search #1");
  EXPECT_EQ(job.description, u"error");
  // The description is the text given to post and not one written by the requester, which this
  // flag tells apart.
  EXPECT_FALSE(job.descriptionGiven);
  EXPECT_EQ(job.status, JobStatus::Running);
  EXPECT_TRUE(rig.jobs.cancel(session->jobId));
  EXPECT_TRUE(session->stop->load());

  // The entry holds no reference to the session: once it is gone the cancel does nothing.
  auto closed = rig.posted();
  const std::uint64_t closedJob = closed->jobId;
  // A weak pointer can show that the session is gone without keeping it alive itself.
  const std::weak_ptr<SearchSession> watch = closed;
  // Takes the session out of the list directly, because closeSearch would also end the entry, and
  // the entry must still be there for the cancel. Resetting the test's own pointer then drops the
  // last reference.
  SearchServiceTestAccess::sessions(rig.service).pop_back();
  closed.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_TRUE(rig.jobs.cancel(closedJob));

  // Without a job list sessions run without entries.
  SearchService bare(nullptr, nullptr, {});
  auto alone = std::make_shared<SearchSession>();
  bare.post(alone, u"error", {});
  EXPECT_EQ(alone->jobId, 0u);
  // With no job list there is nothing to finish, and the call has to cope with that.
  bare.finishSession(*alone);
}

TEST(SearchSummaryTest, FinishSessionReportsProgressWhileRunning) {
  JobEntryRig rig;
  auto file = rig.posted([](SearchSession& s) {
    s.totals.sources = 2;
    s.totals.scopeBytes = 200;
    s.totals.counters[Counter::bytesSearched] = 50;
    s.totals.counters[Counter::matches] = 3;
  });
  rig.service.finishSession(*file);
  // Progress is the bytes searched divided by the bytes in scope: 50 / 200 = 0.25.
  EXPECT_DOUBLE_EQ(rig.jobOf(*file).progress, 0.25);
  EXPECT_EQ(rig.jobOf(*file).statusText, u"3 matches");
  // 900 / 200 would be 4.5, so the share is capped at 1.0.
  file->totals.counters[Counter::bytesSearched] = 900;  // the files grew while they were read
  rig.service.finishSession(*file);
  EXPECT_DOUBLE_EQ(rig.jobOf(*file).progress, 1.0);

  // In these cases the share cannot be given and progress must be -1: a folder scan, a file-name
  // search, a session without sources, and one without a byte count to divide by.
  const std::function<void(SearchSession&)> unknownShares[] = {
      [](SearchSession& s) {
        s.diskScope = true;
        s.totals.sources = 2;
        s.totals.scopeBytes = 100;
      },
      [](SearchSession& s) {
        s.folderSearch = true;
        s.totals.sources = 2;
        s.totals.scopeBytes = 100;
      },
      [](SearchSession& s) { s.totals.scopeBytes = 100; },
      [](SearchSession& s) { s.totals.sources = 1; },
  };
  for (const auto& setUp : unknownShares) {
    auto session = rig.posted(setUp);
    session->totals.counters[Counter::bytesSearched] = 10;
    // Puts a known share in first, so that -1 afterwards must come from finishSession and not from
    // the entry's starting value.
    rig.jobs.setProgress(session->jobId, 0.5, u"");
    rig.service.finishSession(*session);
    EXPECT_DOUBLE_EQ(rig.jobOf(*session).progress, -1.0);
  }

  auto sequence = rig.posted([](SearchSession& s) {
    s.sequenceSearch = true;
    s.totals.counters[Counter::matches] = 1;
  });
  rig.service.finishSession(*sequence);
  EXPECT_EQ(rig.jobOf(*sequence).statusText, u"1 sequence");
}

// A completed search gets a count as its outcome. The other end states pass on the session's
// status text, so the reason for stopping stays visible in the job list.
TEST(SearchSummaryTest, FinishSessionEndsTheEntryOnce) {
  struct EndCase {
    SessionState state;
    bool sequence;
    std::uint64_t matches;
    JobStatus status;
    std::string outcome;
  };
  const EndCase cases[] = {
      {SessionState::completed, false, 1, JobStatus::Completed, "1 result"},
      {SessionState::completed, false, 2'500, JobStatus::Completed, "2,500 results"},
      {SessionState::completed, true, 1, JobStatus::Completed, "1 sequence"},
      {SessionState::cancelled, false, 4, JobStatus::Cancelled, "status text"},
      {SessionState::incomplete, false, 4, JobStatus::Incomplete, "status text"},
      {SessionState::failed, false, 4, JobStatus::Failed, "status text"},
  };
  for (const EndCase& c : cases) {
    JobEntryRig rig;
    auto session = rig.posted([&](SearchSession& s) {
      s.sequenceSearch = c.sequence;
      s.totals.counters[Counter::matches] = c.matches;
    });
    // The status text is set for completed cases too, which shows that the count replaces it
    // there.
    setSummaryTestState(*session, c.state, u"status text");
    rig.service.finishSession(*session);
    EXPECT_EQ(rig.jobOf(*session).status, c.status) << c.outcome;
    EXPECT_EQ(toUtf8(rig.jobOf(*session).outcome), c.outcome);
    EXPECT_TRUE(session->jobFinished);
  }

  // The finish happens once: a later change of the session leaves the entry alone.
  JobEntryRig rig;
  auto session = rig.posted();
  setSummaryTestState(*session, SessionState::cancelled, u"Cancelled - Varnek is closing");
  rig.service.finishSession(*session);
  // The session gets a different text after its entry was finished, as if the search reported its
  // own end late.
  setSummaryTestState(*session, SessionState::cancelled, u"Cancelled - the results found before are kept");
  const std::uint64_t revision = rig.jobs.revision();
  rig.service.finishSession(*session);
  // An unchanged revision shows that the second call wrote nothing at all, which is stronger than
  // an unchanged outcome.
  EXPECT_EQ(rig.jobs.revision(), revision);
  EXPECT_EQ(rig.jobOf(*session).outcome, u"Cancelled - Varnek is closing");
}

TEST(SearchSummaryTest, AFinishedFolderEntryCountsTheFilesItFound) {
  JobEntryRig rig;
  auto folder = rig.posted([](SearchSession& s) {
    s.diskScope = true;
    s.request.scope = SearchRequest::Scope::folderFiles;
    s.request.folder = u"/srv";
    // The two file counters differ on purpose: the entry must take the 40 files listed, not the 12
    // in the other counter.
    s.totals.counters[Counter::filesListed] = 40;
    s.totals.counters[Counter::files] = 12;
  });
  setSummaryTestState(*folder, SessionState::completed);
  rig.service.finishSession(*folder);
  EXPECT_EQ(rig.jobOf(*folder).scope.sources, 40u);
  EXPECT_EQ(rig.jobOf(*folder).scope.summary, u"/srv (with subfolders)");

  // Other scopes keep their count.
  auto open = rig.posted([](SearchSession& s) {
    s.totals.sources = 2;
    s.totals.counters[Counter::files] = 12;
  });
  setSummaryTestState(*open, SessionState::completed);
  rig.service.finishSession(*open);
  EXPECT_EQ(rig.jobOf(*open).scope.sources, 2u);
}

TEST(SearchSummaryTest, PumpAndCloseEndTheEntries) {
  JobEntryRig rig;
  auto done = rig.posted([](SearchSession& s) { s.totals.counters[Counter::matches] = 2; });
  auto closed = rig.posted();
  setSummaryTestState(*done, SessionState::completed);
  // The state has already changed but the flag is not set, so pump passes over the session and the
  // entry stays open.
  rig.service.pump();
  EXPECT_EQ(rig.jobOf(*done).status, JobStatus::Running) << "nothing changed yet";
  done->changed = true;
  EXPECT_TRUE(rig.service.pump());
  EXPECT_EQ(rig.jobOf(*done).status, JobStatus::Completed);
  EXPECT_EQ(rig.jobOf(*done).outcome, u"2 results");

  // The job id is copied first because the entry is looked up by it after the session has been
  // closed.
  const std::uint64_t closedJob = closed->jobId;
  EXPECT_TRUE(rig.service.closeSearch(closed->id, ClosureReason::closed));
  const Job* job = rig.jobs.entryOf(closedJob);
  ASSERT_NE(job, nullptr);
  // Closing a search that is still running ends its entry as cancelled, with a fixed outcome text.
  EXPECT_EQ(job->status, JobStatus::Cancelled);
  EXPECT_EQ(job->outcome, u"Closed");
}

TEST(SearchSummaryTest, ASessionTrimmedBeforeThePumpEndsItsEntry) {
  JobEntryRig rig(1);
  auto ended = rig.posted([](SearchSession& s) { s.totals.counters[Counter::matches] = 1; });
  setSummaryTestState(*ended, SessionState::completed);
  ended->changed = true;  // the job ended it; no pump has run since
  const std::uint64_t endedJob = ended->jobId;
  // The limit is one, so this post trims the ended session before any pump could report it. The
  // entry must still end with its real result, since no later pump will see that session.
  rig.posted();
  ASSERT_EQ(rig.service.sessions().size(), 1u);
  const Job* job = rig.jobs.entryOf(endedJob);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->status, JobStatus::Completed);
  EXPECT_EQ(job->outcome, u"1 result");
}

// A workspace without documents, event tabs or custom formats, which leaves the folder as the only
// source of results.
class SummaryEmptyWorkspace final : public ISearchWorkspace {
 public:
  std::vector<std::uint32_t> allDocumentIds() const override { return {}; }
  DocumentSession* findEntryById(std::uint32_t) const override { return nullptr; }
  std::vector<SearchEventTab> eventTabs() const override { return {}; }
  std::shared_ptr<const CustomFormatStore> customFormats() const override { return nullptr; }
};

TEST(SearchSummaryTest, AFolderNamesSearchIsAJobUntilItEnds) {
  test::TempFolder folder;
  folder.write("app.log", "x");
  // This file does not match the pattern *.log, so exactly one result is expected.
  folder.write("other.txt", "x");
  // Executor, workspace and job list are declared before the service that holds pointers to them,
  // so they are destroyed after it.
  TaskExecutor executor(1, false);
  SummaryEmptyWorkspace workspace;
  JobList jobs;
  SearchService::Setup setup;
  setup.jobs = &jobs;
  SearchService service(&workspace, &executor, std::move(setup));
  // Folder searches get their executor through a callback, which here returns the one the service
  // already uses.
  service.setFolderSearchExecutor([&] { return &executor; }, 2);
  SearchRequest request;
  request.scope = SearchRequest::Scope::folderNames;
  request.folder = folder.wide();
  request.query.text = u"*.log";
  const auto started = service.startRequest(request);
  ASSERT_NE(started.session, 0u) << toUtf8(started.message);
  // Keeping the session here lets the loop below ask for its state without looking it up again.
  const auto session = service.findSession(started.session);
  const Job* job = jobs.entryOf(session->jobId);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->title, u"Search #1 in folder file names");
  EXPECT_EQ(job->scope.kind, JobScopeKind::Folder);
  EXPECT_EQ(job->scope.path, folder.wide());
  EXPECT_FALSE(job->description.empty());

  // The time limit turns a search that hangs into a failed assertion instead of a test run that
  // does not end.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (session->isRunning() && std::chrono::steady_clock::now() < deadline) {
    // The search runs on the executor's thread, and pump has to be called from this one to carry
    // its changes into the job list.
    service.pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_FALSE(session->isRunning());
  // The search may have ended after the last pump in the loop, so one more is needed before the
  // entry can be expected to be finished.
  service.pump();
  job = jobs.entryOf(session->jobId);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->status, JobStatus::Completed);
  EXPECT_EQ(job->outcome, u"1 result");
}

}  // namespace
}  // namespace qv
