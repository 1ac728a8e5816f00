// The texts of the Search Results view: rows made from results, the status line of a session, what an
// empty list says, and the kept searches' settings form.

#include <gtest/gtest.h>

#include "app/searchresults/KeptSearches.h"
#include "app/searchresults/ResultTexts.h"
#include "core/text/utf/Utf.h"

namespace qv::app {
namespace {

// Checks the functions that turn search data into the view's texts and into the settings form,
// calling them directly with no window. A source record becomes a result source, and a result
// entry joined with that source becomes a row; the copied line and the tooltip need both row and
// source. A session summary feeds the status line and the empty list's text, while its request
// goes to the kept form and back.
TEST(ResultTextsTest, AnArchiveEntryOpensByItsMemberPathAndListsTheArchivesFolder) {
  SourceRecord record;
  record.displayName = u"inner.log";
  record.path = u"/data/bundle.zip";
  record.archivePath = u"/data/bundle.zip";
  record.entryName = u"logs/inner.log";
  record.archiveKind = ArchiveKind::Zip;
  const ResultSource source = resultSourceOf(record);
  ASSERT_TRUE(source.member);
  EXPECT_EQ(source.fullPath, u"/data/bundle.zip::logs/inner.log");
  // The folder listed is the one holding the archive, not the entry's own "logs" folder inside it.
  EXPECT_EQ(source.pathText, u"/data");

  ResultEntry entry;
  entry.index = 4;
  entry.begin = 10;
  entry.end = 16;
  entry.text = u"a needle here";
  const ResultRow row = resultRowOf(entry, source, false);
  // The end is exclusive: 16 - 10 gives 6, the length of "needle".
  EXPECT_EQ(row.matchLength, 6u);
  EXPECT_TRUE(row.hasLine);
  EXPECT_EQ(row.lineNumber, kNoLine) << "a source that was not open has no line number";
  EXPECT_EQ(resultCopyLine(row, source), u"/data/bundle.zip::logs/inner.log: a needle here");
  // With no line number to show, the tooltip gives the entry's begin as an offset; the copied line
  // leaves the position out.
  EXPECT_EQ(resultTooltip(row, source), u"/data/bundle.zip::logs/inner.log\nOffset 10\na needle here");
}

TEST(ResultTextsTest, TheStatusLineNamesTheStateTheNoteAndTheParent) {
  SessionSummary session;
  session.state = SessionState::incomplete;
  session.summary = u"3 matches";
  session.statusText = u"a folder could not be read";
  session.parent = 17;
  // The second argument says whether the parent session is still there: false adds "closed" to the
  // note, as the next call shows.
  StatusLine line = resultStatusLine(session, true);
  EXPECT_EQ(toUtf8(line.text), "Incomplete · 3 matches — a folder could not be read  (within #17)");
  EXPECT_TRUE(line.error);
  session.state = SessionState::completed;
  // An empty status text takes its dash with it, so the line goes from the summary straight to the
  // parent note.
  session.statusText.clear();
  line = resultStatusLine(session, false);
  EXPECT_EQ(toUtf8(line.text), "Completed · 3 matches  (within #17, closed)");
  EXPECT_FALSE(line.error);
  session.state = SessionState::notRun;
  session.parent = 0;
  session.statusText = u"Not run in this session - Run Again runs it";
  // A session not run shows its status text alone: the summary still set to "3 matches" is left
  // out, and parent 0 adds no note.
  EXPECT_EQ(resultStatusLine(session, false).text, session.statusText);
}

TEST(ResultTextsTest, AnEmptyListSaysWhy) {
  EXPECT_TRUE(resultEmptyText(nullptr).starts_with(u"No searches yet."));
  SessionSummary session;
  session.state = SessionState::running;
  EXPECT_EQ(resultEmptyText(&session), u"Searching...");
  session.state = SessionState::failed;
  EXPECT_EQ(resultEmptyText(&session), u"No matches before the search stopped - see the status above.");
  session.state = SessionState::completed;
  EXPECT_EQ(resultEmptyText(&session), u"No matches.");
}

TEST(ResultTextsTest, KeptSearchesLeaveOutEarlierResultsOpenedFilesAndSelfPinnedSessions) {
  SessionSummary folder;
  folder.request.scope = SearchRequest::Scope::folderFiles;
  folder.request.folder = u"/var/log";
  folder.request.query.text = u"timeout";
  folder.request.query.regex = true;
  folder.request.last = 36'000'000'000;
  // Each copy differs from the folder search in one field, so that field alone decides whether it
  // is kept.
  SessionSummary within = folder;
  within.request.scope = SearchRequest::Scope::withinSession;
  SessionSummary opened = folder;
  opened.resultsFile = u"/tmp/a.vnkresults";
  SessionSummary pinned = folder;
  pinned.pinned = true;
  // With true only the plain folder search is left; with false the pinned one stays too, giving 2.
  // The other two are dropped either way.
  EXPECT_EQ(keptSessionRequests({folder, within, opened, pinned}, true).size(), 1u);
  EXPECT_EQ(keptSessionRequests({folder, within, opened, pinned}, false).size(), 2u);

  const std::optional<SearchRequest> back = requestOfKept(keptFormOf(folder.request));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->scope, SearchRequest::Scope::folderFiles);
  EXPECT_EQ(back->folder, u"/var/log");
  EXPECT_EQ(back->query.text, u"timeout");
  EXPECT_TRUE(back->query.regex);
  EXPECT_EQ(back->last, folder.request.last);
  // A search within a session does not survive the round trip: the result is an empty optional,
  // which callers must check before use.
  EXPECT_FALSE(requestOfKept(keptFormOf(within.request)));
}

}  // namespace
}  // namespace qv::app
