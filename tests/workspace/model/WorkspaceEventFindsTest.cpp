// Finds in event-log tabs through the workspace: what a found event does to the tab, the wrapped and
// not-found texts, and the finds that end without a result.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/base/Format.h"
#include "core/text/utf/Utf.h"
#include "workspace/model/EventDocumentFixture.h"

namespace qv {
namespace {

class WorkspaceEventFindsTest : public test::EventDocumentFixture {
 protected:
  // The text only the message of the row at `index` holds.
  std::u16string messageQueryOf(std::uint32_t documentId, std::uint64_t index) const {
    const EventRowsShared& rows = *workspace_->findEntry(documentId)->rows();
    return format(u"Synthetic event {}:", rows.row(index).recordId);
  }
  static FindSettings exactQuery(std::u16string text) {
    FindSettings query;
    query.text = std::move(text);
    query.matchCase = true;
    return query;
  }
  // Steps until the find of the view ended (or 200 passes, each of at most 8,192 rows, went by).
  const ViewState& stepToEnd(std::uint32_t viewId) {
    for (int pass = 0; pass < 200 && workspace_->hasEventFinds(); ++pass)
      workspace_->stepEventFinds(std::chrono::steady_clock::now());
    return *workspace_->findView(viewId);
  }
};

TEST_F(WorkspaceEventFindsTest, AFindInALiveTabPausesItOnTheFoundEvent) {
  const WorkspaceOpenResult opened = openEvents();
  ASSERT_TRUE(historyRead(opened.documentId));
  const EventRowsShared& rows = *workspace_->findEntry(opened.documentId)->rows();
  ASSERT_EQ(workspace_->findView(opened.viewId)->paused, FollowState::Live);

  workspace_->startEventFind(opened.viewId, exactQuery(messageQueryOf(opened.documentId, 20)),
                             SearchDirection::next, 10);
  EXPECT_EQ(workspace_->findView(opened.viewId)->findState, FindState::Searching);
  const Workspace::EventFindStepResult result = workspace_->stepEventFinds(std::chrono::steady_clock::now());
  EXPECT_EQ(result.changed, std::vector<std::uint32_t>{opened.viewId});
  EXPECT_FALSE(workspace_->hasEventFinds());

  const ViewState& view = *workspace_->findView(opened.viewId);
  const std::uint64_t position = rows.firstSequence() + 20;
  EXPECT_EQ(view.findState, FindState::Found);
  EXPECT_EQ(view.paused, FollowState::Paused);
  EXPECT_EQ(view.pausePoint, rows.nextSequence());
  EXPECT_EQ(view.eventPauseFirst, rows.firstSequence());
  EXPECT_EQ(view.selectedRow, static_cast<std::int64_t>(position));
  EXPECT_EQ(view.eventAnchor, -1);
  EXPECT_EQ(view.eventTop, position);
  ASSERT_TRUE(view.eventMatch);
  EXPECT_EQ(view.eventMatch->sequence, position);
  EXPECT_EQ(view.eventMatch->recordId, rows.row(20).recordId);
  EXPECT_EQ(view.eventMatch->field, 0);
  EXPECT_EQ(view.eventMatch->start, 0u);
  EXPECT_TRUE(view.eventMatchHighlight);
  // Started a page before the newest row, the find reached row 20 only by passing the newest event.
  EXPECT_TRUE(view.findWrapped);
  EXPECT_EQ(utf16ToUtf8(view.findStatus), "Passed the newest event, continued from the oldest");

  // The next find goes on past the match, in either direction: with wrapping off the same text is found
  // nowhere else.
  FindSettings once = exactQuery(messageQueryOf(opened.documentId, 20));
  once.wrap = false;
  for (const SearchDirection direction : {SearchDirection::next, SearchDirection::previous}) {
    workspace_->startEventFind(opened.viewId, once, direction, 10);
    const ViewState& after = stepToEnd(opened.viewId);
    EXPECT_EQ(after.findState, FindState::NoMatches);
    EXPECT_EQ(utf16ToUtf8(after.findStatus), "No matches");
  }
}

TEST_F(WorkspaceEventFindsTest, FindsThatCannotRunOrLoseTheirTabEndWithoutAMatch) {
  const WorkspaceOpenResult opened = openEvents();
  ASSERT_TRUE(historyRead(opened.documentId));

  FindSettings field = exactQuery(u"level = ERROR");
  field.structured = true;
  workspace_->startEventFind(opened.viewId, field, SearchDirection::next, 10);
  EXPECT_FALSE(workspace_->hasEventFinds());
  EXPECT_EQ(workspace_->findView(opened.viewId)->findState, FindState::Failed);
  EXPECT_EQ(
      utf16ToUtf8(workspace_->findView(opened.viewId)->findStatus),
      "Field conditions search log records - for events use Filter Events (levels, providers, IDs, XPath)");

  // A new filter starts a new generation: the running find is cancelled with its own text.
  workspace_->startEventFind(opened.viewId, exactQuery(u"absent from every event"), SearchDirection::next,
                             10);
  ASSERT_TRUE(workspace_->hasEventFinds());
  EventFilter filter;
  filter.eventIds = u"1";
  EventLogSession& session = *workspace_->findEntry(opened.documentId);
  const std::uint64_t generation = session.generation();
  session.setFilter(filter);
  ASSERT_TRUE(pollUntil(opened.documentId, [&] { return session.generation() != generation; }));
  const ViewState& cancelled = stepToEnd(opened.viewId);
  EXPECT_EQ(cancelled.findState, FindState::Cancelled);
  EXPECT_EQ(utf16ToUtf8(cancelled.findStatus),
            "The events changed during the search (a new filter or history)");

  // Closing the tab drops its find; nothing is reported for it.
  workspace_->startEventFind(opened.viewId, exactQuery(u"absent from every event"), SearchDirection::next,
                             10);
  ASSERT_TRUE(workspace_->hasEventFinds());
  workspace_->closeView(opened.viewId);
  EXPECT_FALSE(workspace_->hasEventFinds());
  EXPECT_TRUE(workspace_->stepEventFinds(std::chrono::steady_clock::now()).changed.empty());
}

}  // namespace
}  // namespace qv
