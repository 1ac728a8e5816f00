/*
 * Runs text searches and match counts over real files opened in a workspace, using the line
 * finder. A search runs as a job; its result reaches the view state only when finishFind takes it,
 * and it is dropped there if the file or the format changed in the meantime. A found match selects
 * its text and starts a count of all matches, which later gives the total and the number of a
 * single match. Expected positions are byte offsets into the small fixture text.
 */
#include "workspace/jobs/LineViewFinder.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/text/utf/Utf.h"
#include "support/search/WorkspaceJobsHarness.h"

namespace qv {
namespace {

// alpha 0-5, Beta 6-10, gamma 11-16, beta 17-21, delta 22-27; 28 bytes.
constexpr std::string_view kFindFixtureText = "alpha Beta\ngamma beta\ndelta\n";

FindSettings findSettings(std::u16string_view text, bool matchCase = false, bool regex = false,
                          bool wrap = true, bool structured = false) {
  return {std::u16string(text), regex, matchCase, wrap, structured};
}

// A workspace over real documents with the line finder.
class LineViewFinderTest : public ::testing::Test, protected test::WorkspaceJobsHarness {
 protected:
  // The workspace gets only a pointer to finder_, which stays owned by the fixture.
  LineViewFinderTest() { workspace_->setViewFinder(&finder_); }
  // The jobs have to stop here: finder_ is destroyed right after this body, before the harness
  // base that holds the workspace.
  ~LineViewFinderTest() override { stopWorkspaceJobs(); }

  // Runs one find to its end as the window would: wait for the job, then take its result.
  const ViewState& find(std::uint32_t view, const FindSettings& query, SearchDirection direction,
                        std::uint64_t start) {
    workspace_->startSearch(view, query, direction, start);
    // A search may leave no job behind. The wait is then skipped and the state is returned as
    // startSearch left it.
    if (auto job = workspace_->findJob(view)) {
      EXPECT_TRUE(waitFinished(job));
      EXPECT_TRUE(workspace_->finishFind(view, 0));
      EXPECT_FALSE(workspace_->findJob(view)) << "a taken result leaves the table";
    }
    // This is the live state and not a copy, so a reference kept by a test shows the result of
    // later finds too.
    return *workspace_->findView(view);
  }

  // Waits for a running count if there is one; without a job it returns the state as it is.
  Workspace::MatchCountState countOf(std::uint32_t view) {
    if (auto job = workspace_->countJob(view)) {
      EXPECT_TRUE(waitFinished(job));
    }
    return workspace_->matchCountOf(view);
  }

  LineViewFinder finder_;
};

TEST_F(LineViewFinderTest, FindsForwardBackwardWrappingWithCaseAndRegex) {
  const std::uint32_t view = openView("find.log", kFindFixtureText);
  constexpr std::u16string_view kFound = u"Match found";
  struct Case {
    const char* name;
    FindSettings query;
    SearchDirection direction;
    std::uint64_t start;
    FindState state;
    std::u16string_view status;
    std::optional<FindMatch> match;
  };
  const Case kCases[] = {
      {"any case", findSettings(u"beta"), SearchDirection::next, 0, FindState::Found, kFound,
       FindMatch{6, 4}},
      {"match case", findSettings(u"beta", true), SearchDirection::next, 0, FindState::Found, kFound,
       FindMatch{17, 4}},
      {"backward", findSettings(u"beta"), SearchDirection::previous, 28, FindState::Found, kFound,
       FindMatch{17, 4}},
      {"wraps at the end", findSettings(u"alpha"), SearchDirection::next, 10, FindState::Found,
       u"Passed the end of the file, continued from the beginning", FindMatch{0, 5}},
      {"wraps at the beginning", findSettings(u"delta"), SearchDirection::previous, 5, FindState::Found,
       u"Passed the beginning of the file, continued from the end", FindMatch{22, 5}},
      {"no wrap", findSettings(u"alpha", false, false, false), SearchDirection::next, 10,
       FindState::NoMatches, u"No matches", std::nullopt},
      {"regex", findSettings(u"g[a-z]+a", false, true), SearchDirection::next, 0, FindState::Found, kFound,
       FindMatch{11, 5}},
      {"absent", findSettings(u"omega"), SearchDirection::next, 0, FindState::NoMatches, u"No matches",
       std::nullopt},
      {"empty text", findSettings(u""), SearchDirection::next, 0, FindState::Failed, u"Empty search text",
       std::nullopt},
  };
  for (const Case& c : kCases) {
    ViewState& state = *workspace_->findView(view);
    // A find goes on from a match that is still selected. Without this reset the match of the
    // previous case would override the start given by this one.
    state.findMatch.reset();
    state.caret = state.anchor = 0;
    find(view, c.query, c.direction, c.start);
    EXPECT_EQ(state.findState, c.state) << c.name;
    EXPECT_EQ(state.findStatus, c.status) << c.name;
    EXPECT_EQ(state.findMatch, c.match) << c.name;
    if (c.match) {
      // The match becomes the selection, with the anchor at its start and the caret at its end,
      // also when searching backward.
      EXPECT_EQ(state.anchor, c.match->start) << c.name;
      EXPECT_EQ(state.caret, c.match->end()) << c.name;
      // A wrapped find has a status text of its own, so any other text than the plain one must
      // come with the flag.
      EXPECT_EQ(state.findWrapped, c.status != kFound) << c.name;
    }
  }

  ViewState& state = *workspace_->findView(view);
  find(view, findSettings(u"(", false, true), SearchDirection::next, 0);
  EXPECT_EQ(state.findState, FindState::Failed);
  EXPECT_FALSE(state.findStatus.empty()) << "the regular expression's own message";
}

TEST_F(LineViewFinderTest, FindingAgainFromTheMatchGoesOnFromIt) {
  const std::uint32_t view = openView("again.log", kFindFixtureText);
  // The reference is kept, and the finds below change what it shows.
  const ViewState& state = find(view, findSettings(u"beta"), SearchDirection::next, 0);
  ASSERT_EQ(state.findMatch, (FindMatch{6, 4}));
  // The caller still passes the top of the page; the selected match wins.
  find(view, findSettings(u"beta"), SearchDirection::next, 0);
  EXPECT_EQ(state.findMatch, (FindMatch{17, 4}));
  // Going back from 17 reaches 6 directly. Had the given start of 0 counted, the find would have
  // had to wrap.
  find(view, findSettings(u"beta"), SearchDirection::previous, 0);
  EXPECT_EQ(state.findMatch, (FindMatch{6, 4}));
  EXPECT_FALSE(state.findWrapped);
  // Once the caret moved away, the given start counts again.
  workspace_->findView(view)->caret = workspace_->findView(view)->anchor = 12;
  find(view, findSettings(u"beta"), SearchDirection::next, 12);
  EXPECT_EQ(state.findMatch, (FindMatch{17, 4}));
}

TEST_F(LineViewFinderTest, FieldConditionsTestRecords) {
  const std::uint32_t view = openView(
      "records.jsonl", "{\"level\":\"info\",\"msg\":\"error here\"}\n{\"level\":\"error\",\"msg\":\"b\"}\n");
  const ViewState& state =
      find(view, findSettings(u"level = error", false, false, true, true), SearchDirection::next, 0);
  EXPECT_EQ(state.findState, FindState::Found) << utf16ToUtf8(state.findStatus);
  ASSERT_TRUE(state.findMatch);
  // The first line takes 36 bytes with its break, so 38 is the l of "level" in the second record.
  EXPECT_GE(state.findMatch->start, 38u) << "the first record only mentions the word";
}

TEST_F(LineViewFinderTest, AChangeOfTheFileOrFormatDuringTheFindCancelsIt) {
  const std::uint32_t view = openView("change.log", kFindFixtureText);
  DocumentSession& session = *workspace_->findEntryById(workspace_->findView(view)->documentId);

  workspace_->startSearch(view, findSettings(u"gamma"), SearchDirection::next, 0);
  // The job has finished before the file changes, so its result is complete and is still refused.
  // This also keeps the test free of a race.
  ASSERT_TRUE(waitFinished(workspace_->findJob(view)));
  folder_.write("change.log", "al");
  // Writing the file is not enough; the session is told of the new size of 2 bytes here.
  session.follow().onTruncated(2);
  ASSERT_TRUE(workspace_->finishFind(view, 0));
  const ViewState& state = *workspace_->findView(view);
  EXPECT_EQ(state.findState, FindState::Cancelled);
  EXPECT_EQ(state.findStatus, u"The file changed during the search");
  EXPECT_FALSE(state.findMatch);

  workspace_->startSearch(view, findSettings(u"al"), SearchDirection::next, 0);
  ASSERT_TRUE(waitFinished(workspace_->findJob(view)));
  // Setting the very same format again already counts as a change.
  session.setFormat(session.formatSelection());
  ASSERT_TRUE(workspace_->finishFind(view, 0));
  EXPECT_EQ(state.findState, FindState::Cancelled);
  EXPECT_EQ(state.findStatus, u"The format changed during the search - search again");
}

TEST_F(LineViewFinderTest, AFoundMatchIsCountedAndPlaced) {
  const std::uint32_t view = openView("count.log", kFindFixtureText);
  EXPECT_FALSE(workspace_->matchCountOf(view).done) << "no count yet";
  find(view, findSettings(u"beta"), SearchDirection::next, 0);
  // The job is kept to compare by identity below: the same pointer means that the count was
  // reused.
  auto count = workspace_->countJob(view);
  ASSERT_TRUE(count) << "a found match starts the count";
  Workspace::MatchCountState state = countOf(view);
  EXPECT_TRUE(state.done);
  EXPECT_FALSE(state.running);
  // Beta at 6 and beta at 17 both count, since case is ignored.
  EXPECT_EQ(state.total, 2u);
  EXPECT_TRUE(state.indexable);
  EXPECT_FALSE(state.incomplete);
  EXPECT_EQ(state.progress, 1.0);
  // Numbers start at 1 and are looked up by the offset where a match starts; 7 lies inside a match
  // and gives nothing.
  EXPECT_EQ(workspace_->matchIndexOf(view, 6), 1u);
  EXPECT_EQ(workspace_->matchIndexOf(view, 17), 2u);
  EXPECT_EQ(workspace_->matchIndexOf(view, 7), std::nullopt);

  find(view, findSettings(u"beta"), SearchDirection::next, 0);
  EXPECT_EQ(workspace_->countJob(view), count) << "the count covers the same query";
  find(view, findSettings(u"beta", true), SearchDirection::next, 0);
  EXPECT_NE(workspace_->countJob(view), count) << "another query is counted again";
  // With case matched, only the one at 17 remains.
  EXPECT_EQ(countOf(view).total, 1u);
  workspace_->cancelMatchCount(view);
  EXPECT_FALSE(workspace_->countJob(view));
  // The match itself is still in the file, but its number went with the cancelled count.
  EXPECT_EQ(workspace_->matchIndexOf(view, 17), std::nullopt);
}

TEST_F(LineViewFinderTest, AMatchBeyondTheCountedDataCountsAgain) {
  const std::uint32_t view = openView("grows.log", kFindFixtureText);
  DocumentSession& session = *workspace_->findEntryById(workspace_->findView(view)->documentId);
  // The start of 12 skips the match at 6, so the next find goes on from 17.
  find(view, findSettings(u"beta"), SearchDirection::next, 12);
  auto count = workspace_->countJob(view);
  ASSERT_TRUE(count);
  EXPECT_EQ(countOf(view).total, 2u);
  // The temporary stream closes at the end of this statement, which puts the bytes on disk before
  // the session refreshes.
  std::ofstream(folder_.path("grows.log"), std::ios::app) << "beta\n";
  session.refresh(std::nullopt);
  ASSERT_EQ(session.size(), kFindFixtureText.size() + 5);
  const ViewState& state = find(view, findSettings(u"beta"), SearchDirection::next, 0);
  // The new match starts at 28, exactly where the counted data ended. The old count cannot know
  // it, so a new one has to run.
  ASSERT_EQ(state.findMatch, (FindMatch{kFindFixtureText.size(), 4}));
  EXPECT_NE(workspace_->countJob(view), count);
  EXPECT_EQ(countOf(view).total, 3u);
  EXPECT_EQ(workspace_->matchIndexOf(view, kFindFixtureText.size()), 3u);
}

TEST_F(LineViewFinderTest, CountsBeyondTheKeptPositionsAreNotIndexable) {
  // Five matches more than the job keeps positions for: the total stays exact, but the view is no
  // longer indexable.
  constexpr std::size_t kLines = ViewCountJob::kMaxPositions + 5;
  std::string text;
  // Each line takes two bytes, so match number n, counted from 0, starts at 2n.
  for (std::size_t i = 0; i < kLines; ++i) text += "x\n";
  const std::uint32_t view = openView("many.log", text);
  // The query is set by hand and the count started directly, without a find before it.
  workspace_->findView(view)->findQuery = findSettings(u"x");
  workspace_->startMatchCount(view);
  const Workspace::MatchCountState state = countOf(view);
  EXPECT_EQ(state.total, kLines);
  EXPECT_FALSE(state.indexable);
  EXPECT_EQ(workspace_->matchIndexOf(view, 0), 1u);
  EXPECT_EQ(workspace_->matchIndexOf(view, (ViewCountJob::kMaxPositions - 1) * 2),
            ViewCountJob::kMaxPositions);
  // There is a match at this offset, the first one whose position was not kept, so it has no
  // number.
  EXPECT_EQ(workspace_->matchIndexOf(view, ViewCountJob::kMaxPositions * 2), std::nullopt);
}

TEST_F(LineViewFinderTest, QueriesThatCannotBeSearchedMakeNoCount) {
  const std::uint32_t view = openView("none.log", kFindFixtureText);
  // The open parenthesis does not compile as a regular expression, so no job is made.
  workspace_->findView(view)->findQuery = findSettings(u"(", false, true);
  workspace_->startMatchCount(view);
  EXPECT_FALSE(workspace_->countJob(view));
  const std::uint32_t empty = openView("empty.log", "");
  workspace_->findView(empty)->findQuery = findSettings(u"x");
  workspace_->startMatchCount(empty);
  EXPECT_FALSE(workspace_->countJob(empty)) << "nothing to count";
  // Searching an empty file is no failure: it ends as an ordinary find without matches.
  const ViewState& state = find(empty, findSettings(u"x"), SearchDirection::next, 0);
  EXPECT_EQ(state.findState, FindState::NoMatches);
}

}  // namespace
}  // namespace qv
