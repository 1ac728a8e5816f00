// Tab drags with a fake window: a drop on a pane is only recorded while the drag runs and carried out
// when it ends; a tab of another window is refused with the reason unless the group takes it.

#include "app/tabdrag/TabDragComponent.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/framehost/reports/IStatusSink.h"
#include "app/tabdrag/ITabDragHost.h"
#include "app/transfer/ITabDragTransfer.h"
#include "core/settings/Settings.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameServicesStandIn.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Three different ids of the same length, so a mix-up of window and group can't pass unnoticed.
const std::u16string kDragSelf(32, u'1');
const std::u16string kDragOther(32, u'a');
const std::u16string kDragGroup(32, u'2');

// One object plays the drag's host, its transfer to other windows and the status line. It answers
// from the public fields a test sets and writes down what it is asked to do, without doing it.
class FakeDragWindow : public ITabDragHost, public ITabDragTransfer, public IStatusSink {
 public:
  FakeDragWindow() : first_(1, false), second_(1, false), workspace_(settings_, first_, second_, {}) {}

  Workspace* workspace() const override { return &workspace_; }
  bool exiting() const override { return false; }
  const std::u16string& instanceId() const override { return kDragSelf; }
  const std::u16string& groupId() const override { return kDragGroup; }
  QWidget& window() override { return window_; }

  // The point is ignored: wherever the pointer is, the target is the one the test has set.
  std::optional<WorkspaceDropTarget> dropTargetAt(QPoint) const override { return drop; }
  void showTabDropMarker(std::uint32_t, int, bool) override {}
  std::optional<QRect> paneRect(std::uint32_t) const override { return std::nullopt; }

  std::u16string issueTabDragId(std::uint32_t) override { return {}; }
  bool tabDragFeedback(QPoint, bool) override { return false; }
  std::optional<ViewDropTicket> takeTabDropReply() override { return std::nullopt; }
  void tabDragEnded(bool) override {}
  // Both ways out of this window, to another one and to a new one, add to the same list, so an
  // empty `transfers` rules out both.
  void transferView(std::uint32_t viewId, const TransferWindow&, const std::u16string&, bool) override {
    transfers.push_back(viewId);
  }
  void moveTabToNewWindow(std::uint32_t viewId, std::optional<QPoint>, bool) override {
    transfers.push_back(viewId);
  }
  bool takesGroupTab(const DragRequest&) const override { return groupTakes; }
  std::optional<std::u16string> answerViewDrop(const DragRequest&) override { return std::nullopt; }

  void showDropFeedback(const DragAnswer&) override {}
  void hideDropFeedback() override {}

  void storeTailState(std::uint32_t viewId) override { tailsStored.push_back(viewId); }
  // The workspace is left untouched, so the tab stays in its first pane and tests must read
  // `moves`, not the workspace, to see the outcome.
  void moveTabInWindow(std::uint32_t viewId, const WorkspaceTarget& target) override {
    moves.push_back({viewId, target.paneId});
  }

  void setStatus(const std::u16string& text, bool) override { statuses.push_back(text); }

  std::optional<WorkspaceDropTarget> drop;
  bool groupTakes = false;
  std::vector<std::u16string> statuses;
  std::vector<std::uint32_t> tailsStored;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> moves;  // view, pane
  std::vector<std::uint32_t> transfers;

 private:
  Settings settings_;
  TaskExecutor first_;
  TaskExecutor second_;
  // Declared last of the four it is built with, since members are constructed in declaration order
  // and destroyed in reverse: the settings and both executors exist before it and outlive it. It
  // is mutable because the const `workspace()` hands out a pointer that allows changes.
  mutable Workspace workspace_;
  QWidget window_;
};

class TabDragComponentTest : public ::testing::Test {
 protected:
  TabDragComponentTest() : drags_(standIn_.servicesOf(window_, &start_), window_, window_) {
    const std::u16string path = utf8ToUtf16(folder_.write("a.log", "a line\n"));
    view_ = window_.workspace()->openDocument(path, OpenOptions{}).value().viewId;
    firstPane_ = window_.workspace()->activePaneId();
    otherPane_ = window_.workspace()->splitPane(firstPane_, 0, 0.5);
    // Makes the tab's pane the active one whatever the split did, so every test starts with the
    // tab in `firstPane_` and `otherPane_` as the other choice.
    window_.workspace()->activatePane(firstPane_);
  }

  // A drop target in the pane, as the workspace's view finds it under the pointer.
  static WorkspaceDropTarget into(std::uint32_t paneId) {
    WorkspaceDropTarget drop;
    drop.present = true;
    drop.target.paneId = paneId;
    drop.target.placement = TabPlacement::Into;
    return drop;
  }

  // The window's start, whose drag loop stands in for the platform's and plays `duringDrag_`.
  static WindowStartRequest startPlaying(const std::function<bool(QMimeData&)>& duringDrag) {
    WindowStartRequest start;
    // Captures the caller's function object by reference, not a copy, so whatever `dragAndDrop`
    // assigns later is what the loop plays. The argument must therefore be an exact
    // `std::function` that outlives the request; a bare lambda passed here would become a
    // temporary and leave the reference dangling. The mime data is freed when the loop returns.
    start.tabDragLoop = [&duringDrag](std::unique_ptr<QMimeData> data) { return duringDrag(*data); };
    return start;
  }

  // The drag of the tab, dropped on this window in the start's loop; what the window was asked to
  // move while the drag still ran.
  std::size_t dragAndDrop() {
    std::size_t movesDuringDrag = 0;
    // The function refers to a local of this call, so it may only run before the call returns.
    // That holds because `OnTabDrag` below plays the loop before it comes back.
    duringDrag_ = [&](QMimeData& data) {
      QDropEvent dropped(QPointF(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
      drags_.answerDrag(dropped, true);
      // Counted inside the loop, right after the drop was answered: a move carried out by the drop
      // itself would show here as 1 instead of 0.
      movesDuringDrag = window_.moves.size();
      return dropped.isAccepted();
    };
    drags_.OnTabDrag(view_);
    return movesDuringDrag;
  }

  static ViewDragTicket ticketFrom(const std::u16string& instance, std::uint32_t view) {
    ViewDragTicket ticket;
    ticket.group = kDragGroup;
    ticket.instance = instance;
    // Tickets of both windows carry this process and the same group, so the instance id is all
    // that marks a tab as coming from another window.
    ticket.process = static_cast<std::uint32_t>(::getpid());
    ticket.view = view;
    ticket.caption = u"a.log";
    return ticket;
  }

  test::TempFolder folder_;
  FakeDragWindow window_;
  test::FrameServicesStandIn standIn_;
  std::function<bool(QMimeData&)> duringDrag_;
  // Must stay below `duringDrag_`, which it refers to, and above `drags_`, whose constructor is
  // given its address. The function is still empty at this point and is filled in before a drag
  // starts.
  WindowStartRequest start_ = startPlaying(duringDrag_);
  TabDragComponent drags_;
  std::uint32_t view_ = 0;
  std::uint32_t firstPane_ = 0;
  std::uint32_t otherPane_ = 0;
};

TEST_F(TabDragComponentTest, ADropOnAnotherPaneIsRecordedAndMovedWhenTheDragEnds) {
  window_.drop = into(otherPane_);
  // No move is recorded while the drag runs; the one expected below appears only once the loop has
  // returned.
  EXPECT_EQ(dragAndDrop(), 0u);
  ASSERT_EQ(window_.moves.size(), 1u);
  EXPECT_EQ(window_.moves[0], std::make_pair(view_, otherPane_));
  // The tail state is stored once, and for the dragged tab.
  EXPECT_EQ(window_.tailsStored, std::vector<std::uint32_t>{view_});
  EXPECT_FALSE(drags_.tabDragActive());
  // The drag the loop ran is gone with it.
  EXPECT_EQ(window_.window().findChild<QDrag*>(), nullptr);
  EXPECT_TRUE(window_.transfers.empty());
}

TEST_F(TabDragComponentTest, ADropWhereTheTabAlreadyIsMovesNothing) {
  // The target is the pane that already holds the tab, so the drop changes nothing. The tail state
  // must not be stored either, as no move follows.
  window_.drop = into(firstPane_);
  dragAndDrop();
  EXPECT_TRUE(window_.moves.empty());
  EXPECT_TRUE(window_.tailsStored.empty());
  EXPECT_TRUE(window_.transfers.empty());
}

TEST_F(TabDragComponentTest, ATabOfAnotherWindowMovesHereOnlyWhenTheGroupTakesIt) {
  struct Case {
    const char* name;
    bool otherWindow;
    bool groupTakes;
    bool accepts;
    std::u16string label;
  };
  // The own tab is accepted although `groupTakes` is false, so the group's word counts only for a
  // tab of another window. There it decides alone: the last two cases differ in nothing else, and
  // the label changes from the refusal to the move.
  const Case cases[] = {
      {"own tab", false, false, true, u"Move a.log to this pane"},
      {"unlinked window", true, false, false,
       u"This Varnek window is not linked to the one the tab comes from - it cannot move here."},
      {"linked window", true, true, true, u"Move a.log to this pane (from another window)"},
  };
  window_.drop = into(otherPane_);
  for (const Case& c : cases) {
    window_.groupTakes = c.groupTakes;
    DragRequest request;
    request.view = ticketFrom(c.otherWindow ? kDragOther : kDragSelf, view_);
    // No drag has been started here through `OnTabDrag`; the answer comes from the request's
    // ticket and the drop target set above.
    const DragAnswer answer = drags_.answerViewDrag(request);
    EXPECT_EQ(answer.accepts, c.accepts) << c.name;
    EXPECT_EQ(answer.label, c.label) << c.name;
  }
}

}  // namespace
}  // namespace qv::app
