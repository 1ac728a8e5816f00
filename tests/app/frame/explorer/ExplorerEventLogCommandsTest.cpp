// The Explorer's event-log commands as the frame carries them out: Open in New Split puts the log into a
// new pane beside the active one, Open with Filter asks for the filter first.

#include <gtest/gtest.h>

#include "app/explorer/CExplorerPanel.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/EventFilterAnswers.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/OpenFrameFixture.h"
#include "eventlog/session/EventLogSession.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// The fixture hands over an open frame; a test calls the panel's callbacks as its menu would and
// then reads panes, tabs and sessions back from the workspace.
class ExplorerEventLogCommandsTest : public test::OpenFrameFixture {
 protected:
  static EventLogSource channel() {
    EventLogSource source;
    source.channel = u"Varnek-Synthetic/history=5/rate=0";
    return source;
  }
  // Goes from the active view to the entry of its document. Null means that no view is active or
  // that its document has no entry, which is how the cancelled filter below shows that nothing was
  // opened.
  const EventLogSession* activeSession() const {
    const ViewState* view = frame->workspace()->activeView();
    return view != nullptr ? frame->workspace()->findEntry(view->documentId) : nullptr;
  }
};

TEST_F(ExplorerEventLogCommandsTest, OpenInNewSplitPutsTheLogInANewPaneBesideTheActiveOne) {
  // Gives the old pane exactly one tab, so the count of 1 at the end proves the event log did not
  // land there as well.
  openLogInFrame("app.log", "a line\n");
  CExplorerPanel* panel = test::panelOf<CExplorerPanel>(*frame);
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->callbacks.openEventLogInNewSplit);
  // Must be read before the command, which makes the new pane the active one.
  const std::uint32_t before = frame->workspace()->activePaneId();
  panel->callbacks.openEventLogInNewSplit(channel());
  const std::vector<std::uint32_t> panes = frame->workspace()->layout().paneIds();
  ASSERT_EQ(panes.size(), 2u);
  EXPECT_NE(frame->workspace()->activePaneId(), before);
  EXPECT_EQ(panes.back(), frame->workspace()->activePaneId()) << "the new pane lies right of the old one";
  ASSERT_NE(activeSession(), nullptr);
  EXPECT_EQ(frame->workspace()->layout().findPane(before)->pane().tabs.size(), 1u);
}

TEST_F(ExplorerEventLogCommandsTest, OpenWithFilterOpensTheLogWithTheChosenFilterOrNothingWhenCancelled) {
  CExplorerPanel* panel = test::panelOf<CExplorerPanel>(*frame);
  ASSERT_NE(panel, nullptr);
  {
    test::ModalAnswers answers({test::cancelEventFilter()});
    panel->callbacks.openEventLogWithFilter(channel());
    // No answer left over means the filter dialog really came up; without this, a command that did
    // nothing would also pass the null check below.
    EXPECT_EQ(answers.unanswered(), 0u);
  }
  EXPECT_EQ(activeSession(), nullptr);
  {
    test::ModalAnswers answers({test::acceptEventFilter({kEventLevelError})});
    panel->callbacks.openEventLogWithFilter(channel());
  }
  ASSERT_NE(activeSession(), nullptr);
  EXPECT_EQ(activeSession()->options().filter.levels, kEventLevelError);
}

}  // namespace
}  // namespace qv::app
