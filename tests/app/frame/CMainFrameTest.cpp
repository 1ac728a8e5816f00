/*
 * Builds real main windows over files in a temporary folder and checks what the user or the
 * workspace can observe afterwards: tabs, title, status text, problems, saved settings and painted
 * pixels. A test first prepares the start request and its files, then calls create(), which
 * constructs the window from that request; settings meant for the window therefore have to be in
 * place before the call. Files enter through openFiles() as an IpcCommand, the same type that
 * start.requests holds. Most results are checked as soon as openFiles() returns, while the saved
 * settings and the open from a slow share arrive later, so those tests wait for them.
 */
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/menus/MainMenu.h"
#include "app/problems/ProblemsComponent.h"
#include "app/status/CStatusStrip.h"
#include "app/status/StatusComponent.h"
#include "app/views/logview/CTailView.h"
#include "app/views/render/RenderContext.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "app/workspaceview/LogPaneView.h"
#include "core/text/utf/Utf.h"
#include "ipc/instance/InstanceCoordinator.h"
#include "sources/file/SlowIo.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/SavedSettings.h"
#include "ui/theme/ViewPalette.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Several passes, because a handler may post further events that a single pass could leave behind.
// It doesn't wait for work still running on another thread; the slow share test polls for that
// itself.
void drainFrameEvents() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

std::string numberedLogLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i)
    text += "2024-05-01 10:00:0" + std::to_string(i % 10) + " line " + std::to_string(i) + "\n";
  return text;
}

// With the default flags of 0 the request says nothing about following or splitting, so following
// is left to the settings.
IpcCommand openRequestOf(std::vector<std::u16string> paths, std::uint32_t flags = 0) {
  IpcCommand command;
  command.kind = IpcKind::OpenFiles;
  command.flags = flags;
  command.paths = std::move(paths);
  return command;
}

// Members are destroyed in reverse order: the frame goes first, while the start request and the
// folder with its open files still exist.
class CMainFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::useTestDataFolder(start, folder);
    // Tests count tabs and panes from an empty workspace, and some build several windows over one
    // folder, so nothing may come back from an earlier one.
    start.restoreSession = false;
  }

  // The new frame is constructed before the assignment destroys the old one. A test that needs a
  // second window resets `frame` first, or two would briefly exist over the same folder. The check
  // is an EXPECT because ASSERT can't be used in a function that returns a value.
  CMainFrame& create() {
    frame = std::make_unique<CMainFrame>(start);
    EXPECT_TRUE(frame->createWindow(QRect(0, 0, 900, 600)));
    drainFrameEvents();
    return *frame;
  }

  // Returns the UTF-16 path that an open request takes. The name may lie in a subfolder, as with
  // share/slow.log, whose folder that test makes beforehand.
  std::u16string log(std::string_view name, std::string_view content) {
    folder.write(name, content);
    return folder.wide(name);
  }

  // A shown window with the file open; the log view that shows it, or null.
  CTailView* showInLogView(const std::u16string& path) {
    CMainFrame& main = create();
    // A shown window of known size gives the view a viewport to lay out and paint, which the row
    // counts and pixel checks of the callers depend on.
    main.resize(900, 600);
    main.show();
    main.openFiles(openRequestOf({path}));
    drainFrameEvents();
    LogPaneView* pane = main.workspaceView()->logViewOf(main.workspace()->activePaneId());
    return pane != nullptr ? pane->tailView() : nullptr;
  }

  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(CMainFrameTest, BeforeCreationTheWindowIsStandaloneWithoutWorkspace) {
  // Constructed directly rather than through create(), so createWindow() hasn't run; the workspace
  // and the render context exist only after it.
  CMainFrame constructed(start);
  EXPECT_EQ(constructed.windowRole(), WindowRole::Standalone);
  EXPECT_EQ(constructed.workspace(), nullptr);
  EXPECT_EQ(constructed.renderContext(), nullptr);
  EXPECT_EQ(constructed.objectName(), QStringLiteral("Varnek.MainFrame"));
}

TEST_F(CMainFrameTest, CreationBuildsTheServicesAndTitlesTheEmptyWindow) {
  CMainFrame& main = create();
  ASSERT_NE(main.workspace(), nullptr);
  ASSERT_NE(main.renderContext(), nullptr);
  ASSERT_NE(main.workspaceView(), nullptr);
  EXPECT_EQ(main.windowRole(), WindowRole::Standalone);
  EXPECT_EQ(main.windowTitle(), QStringLiteral("Varnek"));
  // Even without a tab there is an active pane, and it has its tab group.
  EXPECT_NE(main.workspaceView()->groupOf(main.workspace()->activePaneId()), nullptr);
}

TEST_F(CMainFrameTest, TheMainWindowSocketIsThatOfTheInstanceScope) {
  start.productName = u"scope-under-test";
  CMainFrame& main = create();
  EXPECT_EQ(main.mainPipeName(), InstanceCoordinator(u"scope-under-test").pipeName());
  // Guards against a fixed name: the first check alone would also pass if the scope had no
  // influence on the name.
  EXPECT_NE(main.mainPipeName(), InstanceCoordinator(u"Varnek").pipeName());
}

TEST_F(CMainFrameTest, OneOpenedFileGivesATabTheTitleAndTheStatus) {
  const std::u16string path = log("app.log", numberedLogLines(20));
  CMainFrame& main = create();
  main.openFiles(openRequestOf({path}));
  ASSERT_NE(main.workspace()->activeView(), nullptr);
  // A single file is reported by its name, several by their number, as in "Opened 3 files".
  EXPECT_EQ(main.components().status_->statusText(), u"Opened app.log");
  EXPECT_FALSE(main.components().status_->statusIsProblem());
  EXPECT_EQ(main.windowTitle().toStdString(), "app.log \u2014 " + folder.path() + " \u2014 Varnek");
  // Recent Files lists it first: its path, shortened in the middle when long, keeps its name at the end.
  const QMenu* recent = test::openedPopup(*main.menuBar(), kRecentFilesBand.first);
  ASSERT_NE(recent, nullptr);
  EXPECT_TRUE(recent->actions().front()->text().endsWith(QStringLiteral("/app.log")));
  EXPECT_EQ(commandIdOf(recent->actions().front()), kRecentFilesBand.first);
}

TEST_F(CMainFrameTest, OpeningReportsEachOutcome) {
  const std::u16string a = log("a.log", "one\n");
  const std::u16string b = log("b.log", "two\n");
  // A file of zero bytes still opens and counts among the three documents.
  const std::u16string empty = log("empty.log", "");
  const std::u16string missing = folder.wide("missing.log");
  CMainFrame& main = create();

  main.openFiles(openRequestOf({a, b, empty}));
  EXPECT_EQ(main.components().status_->statusText(), u"Opened 3 files");
  EXPECT_EQ(main.workspace()->fileDocumentIds().size(), 3u);

  main.openFiles(openRequestOf({missing}));
  EXPECT_TRUE(main.components().status_->statusIsProblem());
  // rfind with position 0 is a starts-with test. What follows the colon is the reason, which is
  // left open here and streamed out if the check fails.
  EXPECT_EQ(main.components().status_->statusText().rfind(u"Cannot open " + missing + u": ", 0), 0u)
      << toUtf8(main.components().status_->statusText());
  ASSERT_TRUE(main.components().problems_->problems().contains(u"open|" + missing));

  // A later success of the same path clears its problem.
  log("missing.log", "now here\n");
  // The problem is keyed by "open|" and the path, so opening the same path again finds and removes
  // the entry that the failure left.
  main.openFiles(openRequestOf({missing}));
  EXPECT_FALSE(main.components().problems_->problems().contains(u"open|" + missing));
  EXPECT_EQ(main.components().status_->statusText(), u"Opened missing.log");
}

TEST_F(CMainFrameTest, AFailedPathAmongOthersLeavesNoOpenedStatus) {
  const std::u16string good = log("good.log", "fine\n");
  CMainFrame& main = create();
  // The good file does open, yet the failure wins the status line: "Opened good.log" must not
  // cover it.
  main.openFiles(openRequestOf({good, folder.wide("absent.log")}));
  EXPECT_TRUE(main.components().status_->statusIsProblem());
  EXPECT_EQ(main.workspace()->fileDocumentIds().size(), 1u);
}

TEST_F(CMainFrameTest, UnusualPathsAreRefusedWithTheirReason) {
  const std::string fifo = folder.path("pipe.log");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string locked = folder.write("locked.log", "secret\n");
  ::chmod(locked.c_str(), 0);
  // Root can read a file even with mode 0, so the permission case is added only when the access
  // check shows that the mode really locks this process out.
  const bool rootReads = ::access(locked.c_str(), R_OK) == 0;
  CMainFrame& main = create();
  struct Case {
    std::u16string path;
    std::u16string reason;
  };
  // A FIFO would hold its tab open waiting for a writer and a device never ends: neither is a log.
  std::vector<Case> cases = {{folder.wide(), u"a folder, not a file"},
                             {utf8ToUtf16(fifo), u"not a regular file"},
                             {u"/dev/null", u"not a regular file"}};
  if (!rootReads) cases.push_back({utf8ToUtf16(locked), u"Permission denied"});
  for (const Case& c : cases) {
    // One window serves all cases. The full status text contains the path, so a message left from
    // the case before can't satisfy the check.
    main.openFiles(openRequestOf({c.path}));
    EXPECT_TRUE(main.workspace()->fileDocumentIds().empty()) << toUtf8(c.path);
    EXPECT_TRUE(main.components().status_->statusIsProblem()) << toUtf8(c.path);
    EXPECT_EQ(main.components().status_->statusText(), u"Cannot open " + c.path + u": " + c.reason);
  }
}

TEST_F(CMainFrameTest, ASplitThatStaysEmptyIsRemoved) {
  CMainFrame& main = create();
  // The split is asked for, but its file doesn't exist. No empty pane may remain, and the active
  // pane must be one that is still in the layout.
  main.openFiles(openRequestOf({folder.wide("nothing.log")}, IpcFlag::SplitRight));
  EXPECT_EQ(main.workspace()->layout().paneIds().size(), 1u);
  EXPECT_EQ(main.workspace()->activePaneId(), main.workspace()->layout().firstPaneId());

  main.openFiles(openRequestOf({log("right.log", "x\n")}, IpcFlag::SplitRight));
  EXPECT_EQ(main.workspace()->layout().paneIds().size(), 2u);
  ASSERT_EQ(main.workspaceView()->splitters().size(), 1u);
  // A split to the right, with the panes side by side, has orientation 0.
  EXPECT_EQ(main.workspaceView()->splitters().front().orientation, 0);
}

TEST_F(CMainFrameTest, FollowStateComesFromFlagsThenSetting) {
  const std::u16string path = log("follow.log", "a\n");
  struct Case {
    bool followOnOpen;
    std::uint32_t flags;
    bool paused;
  };
  // Precedence from strongest to weakest: Paused, Follow, then the followOnOpen setting. The last
  // row sets both flags and expects paused, although the setting says follow.
  const Case cases[] = {
      {true, 0, false},
      {false, 0, true},
      {false, IpcFlag::Follow, false},
      {true, IpcFlag::Paused | IpcFlag::Follow, true},
  };
  for (const Case& c : cases) {
    // Changed before create(), since the window takes its settings from the start request.
    start.settings.viewer.followOnOpen = c.followOnOpen;
    CMainFrame& main = create();
    main.openFiles(openRequestOf({path}, c.flags));
    const ViewState* view = main.workspace()->activeView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->paused == FollowState::Paused, c.paused) << c.followOnOpen << " " << c.flags;
    // Ends this window before the next turn builds another over the same folder and file.
    frame.reset();
  }
}

TEST_F(CMainFrameTest, NotificationsAfterTheExitBeganDoNothing) {
  const std::u16string path = log("quiet.log", "a\nb\n");
  CMainFrame& main = create();
  // Any close question is answered with Cancel instead of opening a dialog that would block the
  // test. The assertion on exiting() shows that exitApplication(true) goes ahead regardless.
  main.setCloseQuestion([](const CloseDecision&, bool&) { return kCloseCancelButton; });
  main.openFiles(openRequestOf({path}));
  main.openFiles(openRequestOf({log("other.log", "c\n")}));
  // The tab opened first is in the background by now, because opening the second file activated
  // that one. Activating `first` would thus be a visible change.
  const std::uint32_t first = main.workspace()->layout().root().pane().tabs.front();
  main.exitApplication(true);
  ASSERT_TRUE(main.exiting());
  const std::uint32_t activeBefore = main.workspace()->activeView()->viewId;
  main.onViewActivated(first);
  main.onPaneActivated(1);
  main.onViewStateChanged(first);
  main.onCaretMoved(first);
  ASSERT_NE(main.workspace(), nullptr);
  EXPECT_EQ(main.workspace()->activeView()->viewId, activeBefore);
  // Without this the comparison above would prove nothing: if `first` were already active, a
  // handled notification would look the same as an ignored one.
  EXPECT_NE(activeBefore, first);
}

TEST_F(CMainFrameTest, ZoomKeepsTheFontBetweenSixAndFortyEightPoints) {
  CMainFrame& main = create();
  // A step far beyond the range is clamped to the limit instead of being refused, in both
  // directions.
  main.zoomFont(-100);
  EXPECT_EQ(main.settings().appearance.fontSize, CMainFrame::kMinZoomPoints);
  main.zoomFont(+100);
  EXPECT_EQ(main.settings().appearance.fontSize, CMainFrame::kMaxZoomPoints);
  EXPECT_EQ(main.renderContext()->fontSize, CMainFrame::kMaxZoomPoints);
  // The settings file is written some time after the change, so the test waits for the saved value
  // instead of reading it at once.
  EXPECT_TRUE(test::waitForSavedSettings(
      folder, [](const Settings& saved) { return saved.appearance.fontSize == CMainFrame::kMaxZoomPoints; }));
}

TEST_F(CMainFrameTest, ClosingTheLastViewClosesTheDocument) {
  const std::u16string path = log("close.log", "a\n");
  CMainFrame& main = create();
  main.openFiles(openRequestOf({path}));
  const ViewState* view = main.workspace()->activeView();
  ASSERT_NE(view, nullptr);
  const std::uint32_t viewId = view->viewId;
  const std::uint32_t documentId = view->documentId;
  // A second view of the same document in the same pane. The document must outlive the closing of
  // one view and go with the last.
  const std::optional<std::uint32_t> second =
      main.workspace()->addView(documentId, main.workspace()->activePaneId());
  ASSERT_TRUE(second);
  main.closeView(*second);
  EXPECT_NE(main.workspace()->findEntryById(documentId), nullptr);
  main.closeView(viewId);
  EXPECT_EQ(main.workspace()->findEntryById(documentId), nullptr);
  main.closeView(viewId);  // unknown now: nothing happens
}

TEST_F(CMainFrameTest, MovingATabPastTheEndPutsItLast) {
  CMainFrame& main = create();
  main.openFiles(openRequestOf({log("1.log", "a\n"), log("2.log", "b\n"), log("3.log", "c\n")}));
  const std::vector<std::uint32_t> before = main.workspace()->layout().root().pane().tabs;
  ASSERT_EQ(before.size(), 3u);
  // The position 99 is clamped to the end: tabs 1, 2, 3 become 2, 3, 1. Moving the same tab to 0
  // then restores the first order.
  main.moveTab(before[0], 99);
  EXPECT_EQ(main.workspace()->layout().root().pane().tabs,
            (std::vector<std::uint32_t>{before[1], before[2], before[0]}));
  main.moveTab(before[0], 0);
  EXPECT_EQ(main.workspace()->layout().root().pane().tabs, before);
}

TEST_F(CMainFrameTest, AnUnknownViewHasNoMarkersAndNoDocument) {
  CMainFrame& main = create();
  // No file was opened, so 77 names no view. The lookups answer with zeros, a null view and an
  // empty text instead of failing.
  EXPECT_EQ(main.tabMarkers(77), (std::array<std::uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(main.currentDocument(77).view, nullptr);
  EXPECT_TRUE(main.tabTooltip(77).empty());
}

TEST_F(CMainFrameTest, AMonitoredFileIsMarkedOnItsTab) {
  const std::u16string path = log("watched.log", "a\n");
  MonitoredSource source;
  // The mark depends on the monitored path matching that of the opened file, so both use the same
  // string.
  source.path = path;
  start.settings.monitoredSources.push_back(source);
  CMainFrame& main = create();
  main.openFiles(openRequestOf({path}));
  // Element 0 of the markers is the one for monitoring.
  EXPECT_EQ(main.tabMarkers(main.workspace()->activeView()->viewId)[0], 1);
}

TEST_F(CMainFrameTest, TheOpenedLogIsPainted) {
  const std::u16string path = log("painted.log", numberedLogLines(40));
  CTailView* view = showInLogView(path);
  ASSERT_NE(view, nullptr);
  CMainFrame& main = *frame;
  // grab() renders the viewport into a pixmap, so the check sees what the view paints without
  // reading the screen.
  const QImage image = view->viewport()->grab().toImage();
  EXPECT_GT(view->shownRows().count, 10u);
  // Rows of text: pixels other than the background in the upper and the lower half of the view.
  const QColor background = main.renderContext()->color(kViewBackground);
  // Counts the pixels that differ from the background from row `top` up to, but not including,
  // `bottom`, so the two halves share no row.
  auto inkIn = [&](int top, int bottom) {
    int ink = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < image.width(); ++x) ink += image.pixelColor(x, y) != background;
    return ink;
  };
  // The threshold of 100 is low on purpose: it tells text from an empty area without depending on
  // the font. Checking both halves catches a view that paints just its first rows.
  EXPECT_GT(inkIn(0, image.height() / 2), 100);
  EXPECT_GT(inkIn(image.height() / 2, image.height()), 100);
  EXPECT_FALSE(main.statusStrip()->fields().empty());
}

// An XML log is coloured by its markup: the declaration, tag delimiters and names, attributes, values and
// entity references each in their own style, a comment over all its lines.
TEST_F(CMainFrameTest, AnXmlLogIsColouredByItsMarkup) {
  const std::u16string path =
      log("events.xml", "<?xml version=\"1.0\"?>\n<a x=\"1\">a &amp; b</a>\n<!-- one\ntwo -->\n");
  CTailView* view = showInLogView(path);
  ASSERT_NE(view, nullptr);
  // repaint() paints before it returns, so the row cache read next belongs to the opened file.
  view->viewport()->repaint();
  const TailRowCache& rows = view->shownRows();
  // An ASSERT, because row 3 is read below and must exist.
  ASSERT_GE(rows.count, 4u);
  // Turns the spans of a row into pairs of text and style number, so a failure shows the words
  // concerned instead of offsets. A span's end is exclusive: start 0 and end 1 give one character.
  const auto styled = [&](std::uint64_t row) {
    std::vector<std::pair<std::u16string, int>> out;
    for (const StyleSpan& span : rows.rows[row].styles)
      out.emplace_back(rows.rows[row].text.substr(span.start, span.end - span.start),
                       static_cast<int>(span.style));
    return out;
  };
  using Spans = std::vector<std::pair<std::u16string, int>>;
  EXPECT_EQ(styled(0), (Spans{{u"<?xml version=\"1.0\"?>", 15}}));
  // Plain text has no span: the blank before x and the "a " and " b" around the entity are missing
  // from the list.
  EXPECT_EQ(styled(1), (Spans{{u"<", 8},
                              {u"a", 9},
                              {u"x", 10},
                              {u"=", 5},
                              {u"\"1\"", 11},
                              {u">", 8},
                              {u"&amp;", 13},
                              {u"</", 8},
                              {u"a", 9},
                              {u">", 8}}));
  // Row 3 holds no comment opening of its own; it is styled as a comment because the one begun in
  // row 2 carries over the line break.
  EXPECT_EQ(styled(3), (Spans{{u"two -->", 12}}));
}

TEST_F(CMainFrameTest, TheStartRequestsRunAfterCreation) {
  const std::u16string path = log("started.log", "a\n");
  start.requests.push_back(openRequestOf({path}));
  CMainFrame& main = create();
  EXPECT_EQ(main.workspace()->fileDocumentIds().size(), 1u);
  // The window takes the requests out of the fixture's own start request, so they can't run a
  // second time from there.
  EXPECT_TRUE(start.requests.empty());
}

TEST_F(CMainFrameTest, ASlowShareDefersTheOpenUntilItAnswers) {
  ::mkdir(folder.path("share").c_str(), 0700);
  const std::u16string path = log("share/slow.log", "from the share\n");
  const std::u16string near = log("near.log", "local\n");
  // Paths below the share answer late from here on, so this has to be set before the open request;
  // near.log lies outside and isn't affected.
  setSlowIoSimulation(folder.wide("share"), 600);
  CMainFrame& main = create();
  main.openFiles(openRequestOf({near, path}));
  // The local file opens at once and isn't held up by the slow one, which is merely counted as
  // waiting.
  EXPECT_EQ(main.components().status_->statusText(), u"Opened 1 file, 1 waiting for the network share");
  EXPECT_EQ(main.workspace()->fileDocumentIds().size(), 1u);
  // The probe ends on a worker and reports through the event queue.
  for (int i = 0; i < 500 && main.workspace()->fileDocumentIds().size() < 2; ++i) {
    QCoreApplication::processEvents();
    QThread::msleep(20);
  }
  // The simulation is set through a free function and not tied to this window, so it is switched
  // off before the test ends and can't slow down later ones.
  setSlowIoSimulation(u"", 0);
  EXPECT_EQ(main.workspace()->fileDocumentIds().size(), 2u);
  EXPECT_EQ(main.components().status_->statusText(), u"Opened slow.log");
}

}  // namespace
}  // namespace qv::app
