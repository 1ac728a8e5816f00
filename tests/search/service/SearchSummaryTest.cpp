#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/text/Utf.h"
#include "search/service/SearchService.h"

namespace qv {
namespace {

using scan::Counter;

// A service whose sessions are added by hand: no executor, no workspace.
struct SummaryRig {
  SearchService service{nullptr, nullptr, {}};

  std::shared_ptr<SearchSession> added(const std::function<void(SearchSession&)>& setUp) {
    auto session = std::make_shared<SearchSession>();
    session->state = SessionState::completed;
    setUp(*session);
    service.addSession(session);
    return session;
  }
};

void addSummarySources(SearchSession& session, int count) {
  for (int i = 0; i < count; ++i) session.storage->addSource({});
}

void storeSummaryHits(SearchSession& session, std::size_t count) {
  session.hits.resize(count);
}

struct SummaryLineCase {
  const char* name;
  std::function<void(SearchSession&)> setUp;
  std::string line;
};

TEST(SearchSummaryTest, SummaryLinesOfPlainSearches) {
  const SummaryLineCase cases[] = {
      {"one match in one source",
       [](SearchSession& s) {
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
         s.totals.sources = 3;
         s.totals.counters[Counter::files] = 120;
         s.totals.counters[Counter::folders] = 8;
         s.totals.counters[Counter::matches] = 1'234;
       },
       "1,234 matches in 120 files from 8 folders and 2 open sources"},
      {"folder scan alone",
       [](SearchSession& s) {
         s.diskScope = true;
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
         s.folderSearch = true;
         s.diskScope = true;  // a file-name search is told apart first
         addSummarySources(s, 3);
         s.totals.counters[Counter::matches] = 4;
       },
       "4 matches in 3 files"},
      {"search within a session",
       [](SearchSession& s) {
         s.request.scope = SearchRequest::Scope::withinSession;
         s.parent = 4;
         s.totals.counters[Counter::matches] = 2;
       },
       "2 matches within #4"},
      {"more found than stored",
       [](SearchSession& s) {
         s.totals.sources = s.totals.sourcesDone = 1;
         s.totals.counters[Counter::matches] = 12'345;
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
         for (const Counter c :
              {Counter::linesOverRegexLimit, Counter::undatedRecords, Counter::eventsWithoutMessage,
               Counter::parentResultsUnchecked, Counter::filesOtherFormat, Counter::binaryFiles,
               Counter::compressedCopies, Counter::unreadableFiles, Counter::archives,
               Counter::archiveEntries, Counter::archivesOff, Counter::compressedLogsOff})
           s.totals.counters[c] = 1;
         s.totals.decompressionStopped = true;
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
         s.label = u"Night errors";
         s.caption = u"saved 2026-12-01 10:00 · 3 hits";
         s.totals.counters[Counter::matches] = 3;
       },
       "Saved results \u201cNight errors\u201d \u00b7 saved 2026-12-01 10:00 · 3 hits"},
  };
  for (const SummaryLineCase& c : cases) {
    SummaryRig rig;
    const auto session = rig.added(c.setUp);
    const auto summary = rig.service.summaryText(session->id);
    ASSERT_TRUE(summary.has_value()) << c.name;
    EXPECT_EQ(toUtf8(summary->summary), c.line) << c.name;
  }
}

TEST(SearchSummaryTest, SummaryLinesOfSequenceSearches) {
  const auto sequenceOf = [](std::uint32_t steps) {
    return [steps](SearchSession& s) {
      s.sequenceSearch = true;
      s.sequenceSteps = steps;
    };
  };
  const SummaryLineCase cases[] = {
      {"a refined sequence search",
       [&](SearchSession& s) {
         sequenceOf(2)(s);
         s.parent = 7;
         s.totals.counters[Counter::matches] = 3;
         s.totals.counters[Counter::recordsSearched] = 1'204;
       },
       "3 sequences of 2 steps; 1,204 members checked"},
      {"one sequence",
       [&](SearchSession& s) {
         sequenceOf(3)(s);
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
         s.totals.scopeBytes = 4 * 1024 * 1024;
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
         s.totals.decompressionStopped = true;
         s.sequences.resize(2);
         storeSummaryHits(s, 6);
         s.truncated = true;
       },
       "2 sequences of 2 steps in 2 sources; 0 first-step items, 0 candidates, 0 comparisons"
       "; 1.50 KB of 4.00 MB not read (outside the time windows)"
       "; 1 item satisfied a step but have no dated time (a time of day only, or none) - not placed"
       "; 2 items without a correlation value - cannot join; 3 lines skipped: regex complexity limit"
       "; 1 file of other formats skipped; 1 file could not be read; 1 entry of 1 archive searched"
       "; 2 archives not searched (archive contents are off for this folder)"
       "; 1 compressed log not searched (compressed logs are off for this folder)"
       "; archive reading stopped by the operation's decompression limit; showing the first 2"},
      {"a sequence search that never ran",
       [&](SearchSession& s) {
         sequenceOf(2)(s);
         s.state = SessionState::notRun;
       },
       ""},
  };
  for (const SummaryLineCase& c : cases) {
    SummaryRig rig;
    const auto session = rig.added(c.setUp);
    const auto summary = rig.service.summaryText(session->id);
    ASSERT_TRUE(summary.has_value()) << c.name;
    EXPECT_EQ(toUtf8(summary->summary), c.line) << c.name;
  }
}

TEST(SearchSummaryTest, TheSummaryCopiesTheSession) {
  SummaryRig rig;
  EXPECT_FALSE(rig.service.summaryText(1).has_value());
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
  EXPECT_EQ(summary->stored, 4u);
  EXPECT_EQ(summary->hitsStored, 0u);
  EXPECT_EQ(summary->started, 100);
  EXPECT_EQ(summary->finished, 200);
  EXPECT_EQ(summary->jobId, 12u);
  EXPECT_EQ(summary->label, u"Kept");
  EXPECT_EQ(summary->resultsFile, u"/saved/kept.vnkresults");
  EXPECT_TRUE(summary->pinned);
  EXPECT_EQ(summary->pinnedBy, SearchRequest::Requester::aiClient);
  EXPECT_TRUE(summary->pinnedSaved);
  EXPECT_FALSE(summary->pinnedSaving);
  EXPECT_TRUE(summary->leased);
  EXPECT_FALSE(summary->sequenceSearch);

  const auto sequence = rig.added([&plain](SearchSession& s) {
    s.sequenceSearch = true;
    s.sequenceSteps = 3;
    s.parent = plain->id;
    s.pinned = true;
    s.pinnedWriteStarted = true;
    s.sequences.resize(2);
    storeSummaryHits(s, 7);
  });
  const auto sequenceSummary = rig.service.summaryText(sequence->id);
  ASSERT_TRUE(sequenceSummary.has_value());
  EXPECT_EQ(sequenceSummary->parent, plain->id);
  EXPECT_TRUE(sequenceSummary->sequenceSearch);
  EXPECT_EQ(sequenceSummary->sequenceSteps, 3u);
  EXPECT_EQ(sequenceSummary->stored, 2u);
  EXPECT_EQ(sequenceSummary->hitsStored, 7u);
  EXPECT_FALSE(sequenceSummary->pinnedSaved);
  EXPECT_TRUE(sequenceSummary->pinnedSaving);
  EXPECT_FALSE(sequenceSummary->leased);
}

TEST(SearchSummaryTest, ListSessionsGivesEverySessionOldestFirst) {
  SummaryRig rig;
  EXPECT_TRUE(rig.service.listSessions().empty());
  rig.service.maxRunning = 10;
  for (int i = 0; i < 3; ++i) rig.added([](SearchSession&) {});
  rig.service.closeSearch(2, ClosureReason::closed);
  const auto listed = rig.service.listSessions();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].id, 1u);
  EXPECT_EQ(listed[1].id, 3u);
  EXPECT_EQ(toUtf8(listed[1].summary), "0 matches in 0 of 0 sources");
}

}  // namespace
}  // namespace qv
