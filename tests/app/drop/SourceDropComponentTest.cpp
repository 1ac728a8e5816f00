// Sources dropped on a fake window: files open in the pane under the pointer or in a new split, a folder
// goes to the Explorer, a new split left empty is removed again, and the hover's label is shown once
// while it stays the same.

#include "app/drop/SourceDropComponent.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/drop/ISourceDropHost.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/metrics/IDroppedMetrics.h"
#include "app/tabdrag/ITabDragHover.h"
#include "core/settings/Settings.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "ipc/message/IpcCommand.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameServicesStandIn.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Plays the window side of the component in one object and records what it is asked to do.
// Documents open in a real Workspace, because the split tests depend on tabs that really appear in
// a pane.
class FakeDropWindow : public ISourceDropHost,
                       public IStatusSink,
                       public ISettingsSource,
                       public ITabDragHover,
                       public IDroppedMetrics {
 public:
  FakeDropWindow() : first_(1, false), second_(1, false), workspace_(settings_, first_, second_, {}) {}

  Workspace* workspace() const override { return &workspace_; }
  bool exiting() const override { return false; }
  QWidget& window() override { return window_; }

  // The point is ignored: a test picks the drop place by setting `drop`, so the coordinates in its
  // events do not matter.
  std::optional<WorkspaceDropTarget> dropTargetAt(QPoint) const override { return drop; }
  CMetricsView* metricsViewOf(std::uint32_t) const override { return nullptr; }
  void refreshWorkspaceView() override { ++refreshes; }

  ResolvedMetrics resolveMetrics(const std::vector<std::u16string>& keys) const override {
    return ResolvedMetrics{{}, keys.size()};
  }
  void addMetricsToView(std::uint32_t, const std::vector<MetricDefinition>&, std::size_t) override {}
  void openMetricsViewFor(const std::u16string&, const std::vector<MetricDefinition>&,
                          std::uint32_t) override {}

  // Opens into the active pane, as the window's own opening does.
  void openFiles(const IpcCommand& command) override {
    for (const std::u16string& path : command.paths) {
      // Recorded before the workspace opens it, so the path is listed whatever the opening
      // returns.
      opened.push_back(path);
      (void)workspace_.openDocument(path, OpenOptions{});
    }
  }
  void openEventLog(const IpcCommand& command) override { opened.push_back(command.eventSource); }
  // at(0) throws when the command carries no path, so a malformed request ends the test instead of
  // being recorded.
  void showRequestedFolder(const IpcCommand& command) override { folders.push_back(command.paths.at(0)); }

  void showDropFeedback(const DragAnswer&) override {}
  void endViewDragHover() override { ++tabHoversEnded; }

  // Repeated texts are appended too. The length of the list therefore shows whether the component
  // held back a label it had already shown.
  void setStatus(const std::u16string& text, bool) override { statuses.push_back(text); }
  const Settings& settings() const override { return settings_; }
  Settings& settings() override { return settings_; }
  void scheduleSettingsSave() override {}

  std::optional<WorkspaceDropTarget> drop;
  std::vector<std::u16string> opened;
  std::vector<std::u16string> folders;
  std::vector<std::u16string> statuses;
  int refreshes = 0;
  int tabHoversEnded = 0;

 private:
  // The workspace is constructed with the settings and both executors, so these must stay declared
  // before it: members are built in this order and destroyed in reverse.
  Settings settings_;
  TaskExecutor first_;
  TaskExecutor second_;
  // Mutable because workspace() is const and still hands out a pointer through which the workspace
  // can be changed.
  mutable Workspace workspace_;
  QWidget window_;
};

class SourceDropComponentTest : public ::testing::Test {
 protected:
  SourceDropComponentTest() : drops_(standIn_.servicesOf(window_), window_, window_, window_) {}

  Workspace& workspace() { return *window_.workspace(); }

  // The drop place the workspace's view finds under the pointer: the active pane or one of its edges.
  static WorkspaceDropTarget dropOn(const Workspace& workspace, TabPlacement zone) {
    WorkspaceDropTarget drop;
    drop.present = true;
    drop.target.paneId = workspace.activePaneId();
    drop.target.placement = zone;
    return drop;
  }

  // Stamps the request with this process's own id, which makes the items count as dragged from
  // this window. A test that wants a foreign drag changes the id afterwards.
  static DragRequest requestOf(std::vector<DragItem> items) {
    DragRequest request;
    request.process = static_cast<std::uint32_t>(::getpid());
    request.items = std::move(items);
    return request;
  }

  test::TempFolder folder_;
  FakeDropWindow window_;
  test::FrameServicesStandIn standIn_;
  SourceDropComponent drops_;
};

TEST_F(SourceDropComponentTest, FilesOpenInThePaneOrANewSplitAndAFolderGoesToTheExplorer) {
  struct Case {
    const char* name;
    bool file;
    bool folder;
    TabPlacement zone;
    std::size_t panes;
  };
  // The pane count starts at 1. Only a file dropped on an edge raises it to 2; a folder dropped on
  // the same edge leaves it at 1, since nothing opens in a pane.
  const Case cases[] = {
      {"a file into the pane", true, false, TabPlacement::Into, 1},
      {"a file beside the pane", true, false, TabPlacement::RightOf, 2},
      {"a folder beside the pane", false, true, TabPlacement::RightOf, 1},
      {"a file and a folder below the pane", true, true, TabPlacement::Below, 2},
  };
  for (const Case& c : cases) {
    // A new window for each case, so that the panes, tabs and recorded paths of the previous one
    // do not count.
    FakeDropWindow window;
    test::FrameServicesStandIn standIn;
    SourceDropComponent drops(standIn.servicesOf(window), window, window, window);
    window.drop = dropOn(*window.workspace(), c.zone);
    const std::u16string file = utf8ToUtf16(folder_.write("a.log", "a line\n"));
    const std::u16string dir = folder_.wide();
    std::vector<DragItem> items;
    if (c.file) items.push_back(DragItem{DragItemKind::File, file});
    if (c.folder) items.push_back(DragItem{DragItemKind::Folder, dir});

    drops.dropSources(requestOf(items));
    EXPECT_EQ(window.opened, c.file ? std::vector<std::u16string>{file} : std::vector<std::u16string>{})
        << c.name;
    EXPECT_EQ(window.folders, c.folder ? std::vector<std::u16string>{dir} : std::vector<std::u16string>{})
        << c.name;
    EXPECT_EQ(window.workspace()->layout().paneIds().size(), c.panes) << c.name;
    if (c.file) {
      // After a split the active pane must be the new one, with the file as its single tab. With
      // Into it is the pane that was there from the start.
      const std::uint32_t shown = window.workspace()->activePaneId();
      EXPECT_EQ(window.workspace()->layout().findPane(shown)->pane().tabs.size(), 1u) << c.name;
    }
  }
}

TEST_F(SourceDropComponentTest, ANewSplitThatStaysEmptyIsRemovedAndTheActivePaneRestored) {
  const std::uint32_t first = workspace().activePaneId();
  const std::uint32_t second = workspace().splitPane(first, 0, 0.5);
  // The drop goes to `second` while `first` is active. Keeping them apart shows that the pane
  // restored later is the one active before the drop, not the one dropped on.
  workspace().activatePane(first);
  struct Case {
    const char* name;
    bool opens;
    std::size_t panes;
  };
  // Both cases run on the same workspace, so their order matters: the first must end with the 2
  // panes it began with, and the second then adds one to make 3.
  const Case cases[] = {{"nothing opened", false, 2}, {"a file opened", true, 3}};
  for (const Case& c : cases) {
    // Written by the callback and read right after openInTarget returns, so the callback has to
    // run within that call.
    std::uint32_t madeFor = 0;
    drops_.openInTarget(second, TabPlacement::Below, [&](std::uint32_t pane) {
      madeFor = pane;
      // The new pane must already be active when the callback runs: openDocument is given no pane
      // and opens into the active one.
      EXPECT_EQ(workspace().activePaneId(), pane) << c.name;
      if (c.opens) (void)workspace().openDocument(utf8ToUtf16(folder_.write("b.log", "b\n")), OpenOptions{});
    });
    EXPECT_NE(madeFor, second) << c.name;
    EXPECT_EQ(workspace().layout().paneIds().size(), c.panes) << c.name;
    // A kept split stays active. A removed one gives the activity back to `first`, although the
    // drop was aimed at `second`.
    EXPECT_EQ(workspace().activePaneId(), c.opens ? madeFor : first) << c.name;
  }
  // Two calls, two refreshes in all.
  EXPECT_EQ(window_.refreshes, 2);
}

TEST_F(SourceDropComponentTest, TheHoverLabelIsShownOnceUntilTheDragLeaves) {
  window_.drop = dropOn(workspace(), TabPlacement::Into);
  const std::u16string file = utf8ToUtf16(folder_.write("a.log", "a line\n"));
  const std::unique_ptr<QMimeData> data =
      makeSourceDragData(static_cast<std::uint32_t>(::getpid()), {DragItem{DragItemKind::File, file}});
  // Builds a new event for each hover, since an event carries its own accepted state. The `false`
  // marks a hover, which only asks; the drop below passes `true`.
  const auto hover = [&] {
    QDragMoveEvent move(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    drops_.answerDrag(move, false);
    return move.isAccepted();
  };
  EXPECT_TRUE(hover());
  EXPECT_TRUE(hover());
  EXPECT_EQ(window_.statuses, std::vector<std::u16string>{u"Open a.log here"});
  // Leaving makes the component forget the label it showed last, so the next hover sends the same
  // text again and the list grows from 1 to 2.
  drops_.dragLeft();
  hover();
  EXPECT_EQ(window_.statuses.size(), 2u);
  EXPECT_TRUE(window_.opened.empty());
  EXPECT_EQ(window_.tabHoversEnded, 0);

  // The drop itself ends any tab drag's hover as well, and opens the file.
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  drops_.answerDrag(drop, true);
  EXPECT_EQ(window_.tabHoversEnded, 1);
  EXPECT_EQ(window_.opened, std::vector<std::u16string>{file});
}

TEST_F(SourceDropComponentTest, SourcesDraggedFromAnotherProcessArePointedBackToTheirWindow) {
  window_.drop = dropOn(workspace(), TabPlacement::Into);
  DragRequest request = requestOf({DragItem{DragItemKind::File, u"/var/log/a.log"}});
  // Any id other than our own means another process; the items and the drop place stay acceptable,
  // so the refusal comes from the id alone.
  request.process += 1;
  const DragAnswer answer = drops_.answerSourceDrag(request);
  EXPECT_FALSE(answer.accepts);
  EXPECT_EQ(answer.label,
            u"Dragged from another Varnek window's panel: drop it into that window (to move a tab between "
            u"windows, drag the tab).");
  // The drop is refused by itself as well, without relying on the answer given to the hover.
  drops_.dropSources(request);
  EXPECT_TRUE(window_.opened.empty());
}

}  // namespace
}  // namespace qv::app
