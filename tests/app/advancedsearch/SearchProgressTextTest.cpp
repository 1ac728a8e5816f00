// The Advanced Search view's line about its search: progress while it runs, the outcome after.

#include <gtest/gtest.h>

#include "app/advancedsearch/SearchProgressText.h"
#include "core/text/utf/Utf.h"

namespace qv::app {
namespace {

using scan::Counter;

// Checks the text and the error flag that progressLineOf makes from a SessionSummary, with no
// window and no search running. The tests of a running search start from the summary built here
// and fill in just the totals they need, while the last test builds ended summaries itself from a
// table of states. Texts are compared as UTF-8, so a change of wording, separator or digit
// grouping shows up here.
SessionSummary runningSession(SearchRequest::Scope scope) {
  SessionSummary session;
  session.id = 7;
  session.state = SessionState::running;
  session.request.scope = scope;
  return session;
}

TEST(SearchProgressTextTest, AFolderSearchCountsFilesAndFolders) {
  SessionSummary session = runningSession(SearchRequest::Scope::folderFiles);
  // The files counter gives the number before "of" and filesListed the one after it. The noun
  // follows the second number, so 1,234 of 1 reads "file" and not "files".
  session.totals.counters[Counter::files] = 1234;
  session.totals.counters[Counter::filesListed] = 1;
  session.totals.counters[Counter::folders] = 3;
  session.totals.counters[Counter::linesSearched] = 2'500'000;
  session.totals.counters[Counter::matches] = 1;
  const ProgressLine line = progressLineOf(session);
  EXPECT_EQ(toUtf8(line.text),
            "Searching #7 — 1,234 of 1 file found so far in 3 folders · 2,500,000 lines · 1 matches");
  EXPECT_FALSE(line.error);
}

TEST(SearchProgressTextTest, OpenSourcesCountSourcesAndBytesAndPreferRecordsToLines) {
  SessionSummary session = runningSession(SearchRequest::Scope::openSources);
  session.totals.sources = 4;
  session.totals.sourcesDone = 1;
  // The byte part stands between the sources and the records. The checks look only at the text on
  // either side of it, so its own format is left open.
  session.totals.scopeBytes = 2048;
  session.totals.counters[Counter::bytesSearched] = 1024;
  session.totals.counters[Counter::recordsSearched] = 10;
  // Lines are counted here as well, yet must not appear: once there is a count of records, it
  // takes their place.
  session.totals.counters[Counter::linesSearched] = 99;
  const std::string text = toUtf8(progressLineOf(session).text);
  EXPECT_TRUE(text.starts_with("Searching #7 — 1 of 4 sources · ")) << text;
  EXPECT_NE(text.find(" · 10 records · 0 matches"), std::string::npos) << text;
  EXPECT_EQ(text.find("lines"), std::string::npos) << text;
}

TEST(SearchProgressTextTest, AnEndedSearchTellsItsStateAndMessageInTheErrorColourWhenItFellShort) {
  struct Case {
    SessionState state;
    const char* word;
    bool error;
  };
  for (const Case& c :
       {Case{SessionState::completed, "completed", false}, Case{SessionState::cancelled, "cancelled", false},
        Case{SessionState::failed, "failed", true}, Case{SessionState::incomplete, "incomplete", true}}) {
    SessionSummary session;
    session.id = 3;
    session.state = c.state;
    session.summary = u"12 matches in 2 files";
    // The status text follows the summary on a second line in each of these states, and its
    // presence does not turn the line into an error: completed and cancelled keep the normal
    // colour with it.
    session.statusText = u"1 file could not be read";
    const ProgressLine line = progressLineOf(session);
    EXPECT_EQ(toUtf8(line.text),
              std::string("#3 ") + c.word + " — 12 matches in 2 files\n1 file could not be read");
    EXPECT_EQ(line.error, c.error) << c.word;
  }
}

}  // namespace
}  // namespace qv::app
