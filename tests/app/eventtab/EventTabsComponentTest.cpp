// The event-log tabs with a stand-in window and a real workspace on the synthetic channel: the tab
// commands through the command table, a restored selection waiting for its record, and the one find
// step in flight.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/eventtab/EventTabsComponent.h"
#include "app/eventtab/IEventFindStatus.h"
#include "app/eventtab/IEventTabsHost.h"
#include "app/eventtab/IPanelCommands.h"
#include "app/eventtab/IPanelCopy.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/IInspectorRefresh.h"
#include "app/framehost/reports/IStatusSink.h"
#include "eventlog/session/EventLogSession.h"
#include "support/window/FrameServicesStandIn.h"
#include "support/window/OfferedPeers.h"
#include "workspace/model/EventDocumentFixture.h"

namespace qv::app {
namespace {

// Stands for the window: it records what the tabs report and answers the rest with fixed values.
// No view widget exists, so the component has to work on the workspace's own view states.
class FakeEventTabsHost : public IEventTabsHost, public IStatusSink, public IActiveViewSource {
 public:
  explicit FakeEventTabsHost(Workspace* workspace) : workspace_(workspace) {}

  Workspace* workspace() const override { return workspace_; }
  bool exiting() const override { return false; }
  CEventLogView* findEventView(std::uint32_t) const override { return nullptr; }
  void refreshWorkspaceView() override {}
  void focusActiveView() override {}
  void refreshViewsOfDocument(std::uint32_t documentId) override { refreshed.push_back(documentId); }
  void refreshTabStrips() override {}
  void dispatchCommand(std::uint16_t) override {}
  QWidget* dialogParent() override { return nullptr; }
  // No test here exports.
  ExportService& tableExport() override { std::abort(); }
  // Only counts. The step is not run from here, so a test calls OnEventFindStep itself and
  // controls when a posted step is handled.
  void postEventFindStep() override { ++findStepsPosted; }
  std::uint32_t rowsPerPageOf(std::uint32_t) const override { return 10; }

  void setStatus(const std::u16string& text, bool) override { statuses.push_back(text); }
  // Asks the workspace at every call, so a tab opened after the fake was made is seen as active.
  ViewState* activeView() const override {
    return workspace_ != nullptr ? workspace_->activeView() : nullptr;
  }
  DocumentSession* activeDocument() const override { return nullptr; }

  std::vector<std::uint32_t> refreshed;
  std::vector<std::u16string> statuses;
  int findStepsPosted = 0;

 private:
  Workspace* workspace_;
};

// The tool panel, the copy, the Inspector and the find bar the tabs hand work to.
class FakeEventTabPeers : public IPanelCommands,
                          public IPanelCopy,
                          public IInspectorRefresh,
                          public IEventFindStatus {
 public:
  bool dispatchPanelCommand(std::uint16_t id) override {
    panelCommands.push_back(id);
    return true;
  }
  void refreshRecordPane() override {}
  // Notes the request even when the panel lacks the focus; the answer says whether the panel took
  // it.
  bool copyOrSelectAllInPanel(bool selectAll) override {
    panelCopies.push_back(selectAll);
    return panelHasFocus;
  }
  void refreshActiveViewState() override {}
  void scheduleInspectorRefresh() override {}
  void findStatusText(std::uint32_t) override {}

  bool panelHasFocus = false;
  std::vector<std::uint16_t> panelCommands;
  std::vector<bool> panelCopies;
};

class EventTabsComponentTest : public test::EventDocumentFixture {
 protected:
  // The body runs when the members below exist, so table_ can be filled here although it is
  // declared after tabs_.
  EventTabsComponentTest() {
    tabs_.takePeers(test::offeredPeers<IPanelCommands, IPanelCopy, IInspectorRefresh, IEventFindStatus>(
        peers_, peers_, peers_, peers_));
    tabs_.registerCommands(table_);
  }

  // The result of findEntry is dereferenced unchecked, so the id must belong to a tab that is
  // open.
  EventLogSession& sessionOf(const WorkspaceOpenResult& opened) {
    return *workspace_->findEntry(opened.documentId);
  }

  // The pointer is taken while the members are initialised, before SetUp runs, so the base fixture
  // must have its workspace by then.
  FakeEventTabsHost host_{workspace_.get()};
  FakeEventTabPeers peers_;
  test::FrameServicesStandIn standIn_;
  // Declared after host_, peers_ and standIn_, which it is given to work with, so it is destroyed
  // before them.
  EventTabsComponent tabs_{standIn_.servicesOf(host_), host_};
  CommandTable table_;
};

TEST_F(EventTabsComponentTest, TheTabsOwnCommandsActOnTheActiveTabAndShowItsHistory) {
  // Copy, Select All, the follow commands and Export are the window's too: it hands them over itself.
  EXPECT_FALSE(table_.routes(40020));
  EXPECT_TRUE(table_.routes(40150));
  EXPECT_TRUE(table_.routes(40169));

  const WorkspaceOpenResult opened = openEvents();
  ASSERT_TRUE(historyRead(opened.documentId));
  EventLogSession& session = sessionOf(opened);
  EXPECT_TRUE(*table_.available(40161));
  // 40166 and 40168 are choices of one setting, so the check moves from the first to the second
  // when 40168 runs below.
  EXPECT_TRUE(table_.state(40166)->checked) << "the newest 1,000 events by default";
  EXPECT_FALSE(table_.state(40168)->checked);

  ASSERT_TRUE(table_.run(40168));  // Available history
  EXPECT_EQ(session.options().history.kind, static_cast<std::uint8_t>(EventHistoryKind::All));
  EXPECT_TRUE(table_.state(40168)->checked);
  EXPECT_FALSE(table_.state(40166)->checked);

  EventFilter filter;
  filter.eventIds = u"7";
  // Set on the session directly, so the command alone accounts for the filter being empty
  // afterwards.
  session.setFilter(filter);
  ASSERT_TRUE(table_.run(40161));  // Clear Filter
  EXPECT_TRUE(session.options().filter.isEmpty());
  EXPECT_EQ(host_.statuses.back(), u"Filter cleared - all events");
}

TEST_F(EventTabsComponentTest, AFocusedToolViewTakesCopyAndSelectAllAndThePanelItsRecordCommand) {
  const WorkspaceOpenResult opened = openEvents();
  ASSERT_TRUE(historyRead(opened.documentId));
  // From here the panel fake answers that it has taken Copy or Select All.
  peers_.panelHasFocus = true;
  EXPECT_TRUE(tabs_.eventLogCommand(cmd::kSelectAll));
  EXPECT_TRUE(tabs_.eventLogCommand(cmd::kCopy));
  // true stands for Select All and false for Copy, in the order of the two calls.
  EXPECT_EQ(peers_.panelCopies, (std::vector<bool>{true, false}));
  EXPECT_TRUE(tabs_.eventLogCommand(cmd::kInspectRecord));
  // Inspect Record takes the other road, by its id through dispatchPanelCommand.
  EXPECT_EQ(peers_.panelCommands, (std::vector<std::uint16_t>{cmd::kInspectRecord}));
}

TEST_F(EventTabsComponentTest, ARestoredSelectionWaitsForItsRecordAndAMissingOneIsDropped) {
  const WorkspaceOpenResult opened = openEvents();
  ASSERT_TRUE(historyRead(opened.documentId));
  const EventRowsShared& rows = *sessionOf(opened).rows();
  const std::uint64_t recordId = rows.row(30).recordId;
  // The id that is not in the history is queued first, so it must not keep the one after it from
  // being applied.
  tabs_.selectRestoredEvent(opened.documentId, opened.viewId, 999'999'999);
  tabs_.selectRestoredEvent(opened.documentId, opened.viewId, recordId);

  // The tab has no event view yet: its state takes the record, paused there.
  tabs_.applyPendingEventSelections(opened.documentId);
  const ViewState& view = *workspace_->findView(opened.viewId);
  EXPECT_EQ(view.paused, FollowState::Paused);
  // selectedRow and eventTop hold sequence numbers, not positions: with a first sequence of 1000,
  // row 30 would be stored as 1030. The record also becomes the top row.
  EXPECT_EQ(view.selectedRow, static_cast<std::int64_t>(rows.firstSequence() + 30));
  EXPECT_EQ(view.eventTop, rows.firstSequence() + 30);

  // Both are done with: the found one and the one the read history does not hold.
  workspace_->findView(opened.viewId)->selectedRow = 0;
  // selectedRow was just set to 0, so an entry still waiting would show by moving it back to the
  // record.
  tabs_.applyPendingEventSelections(opened.documentId);
  EXPECT_EQ(workspace_->findView(opened.viewId)->selectedRow, 0);
}

TEST_F(EventTabsComponentTest, OneFindStepIsPostedAtATime) {
  tabs_.postDeferredUpdate();
  tabs_.postDeferredUpdate();
  EXPECT_EQ(host_.findStepsPosted, 1);
  // Handling the step ends the one in flight, so the next request posts again; the count goes 1,
  // 1, 2.
  tabs_.OnEventFindStep();  // no find waits: none is posted again
  EXPECT_EQ(host_.findStepsPosted, 1);
  tabs_.postDeferredUpdate();
  EXPECT_EQ(host_.findStepsPosted, 2);
}

}  // namespace
}  // namespace qv::app
