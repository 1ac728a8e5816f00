// The bottom tool panel and the Inspector side panel as the main window shows them: the panel's four
// states through its commands, the Record pane and the Inspector following the caret, and sizes kept
// across hiding and showing.

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/shell/CShellLayout.h"
#include "app/status/StatusComponent.h"
#include "app/toolpanel/CCenterPane.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "app/views/inspector/CInspectorPanel.h"
#include "app/views/inspector/CInspectorView.h"
#include "app/views/linesurface/CLineSurface.h"
#include "app/views/logview/CTailView.h"
#include "app/views/recordpane/CLineView.h"
#include "app/views/recordpane/FieldListView.h"
#include "core/text/utf/Utf.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/QtWaitFor.h"
#include "support/window/SavedSettings.h"
#include "ui/theme/Theme.h"
#include "ui/toolpanel/CToolPanel.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::uint16_t kPanelToggle = 40324;
constexpr std::uint16_t kPanelMaximize = 40325;
constexpr std::uint16_t kPanelCollapse = 40353;
constexpr std::uint16_t kRecordCommand = 40332;
constexpr std::uint16_t kInspectorToggle = 40051;

class FrameToolPanelTest : public ::testing::Test {
 protected:
  void makeFrame(const std::function<void(Settings&)>& configure = {}) {
    test::useTestDataFolder(start, folder);
    start.restoreSession = false;
    if (configure) configure(start.settings);
    frame = std::make_unique<CMainFrame>(start);
    ASSERT_TRUE(frame->createWindow(QRect(0, 0, 900, 600)));
    // Shown, so that the window's layouts give the panes their sizes.
    frame->show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  std::uint32_t openPanelLog(const std::string& text) {
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths.push_back(utf8ToUtf16(folder.write("panel.log", text)));
    frame->openFiles(open);
    const ViewState* view = frame->workspace()->activeView();
    return view != nullptr ? view->viewId : 0;
  }

  // A frame with a log of three lines open and the Record pane shown; the log view's id.
  std::uint32_t showLogInRecordPane() {
    makeFrame();
    const std::uint32_t viewId = openPanelLog("alpha line\nbeta line\ngamma line\n");
    frame->dispatchCommand(kRecordCommand);
    return viewId;
  }

  // Puts the caret of the view at `offset` as a click in the log view would.
  void moveCaretTo(std::uint32_t viewId, std::uint64_t offset) {
    TabView* view = frame->currentDocument(viewId).view;
    ASSERT_NE(view, nullptr);
    view->caret = offset;
    view->anchor = offset;
    view->caretAtEnd = false;
    frame->onCaretMoved(viewId);
  }

  // A frame with a JSON Lines log open, the caret in its first record and the Record pane shown; the log
  // view's id.
  std::uint32_t showJsonRecordInPane() {
    makeFrame();
    const std::uint32_t viewId = openPanelLog("{\"level\":\"info\",\"msg\":\"one\"}\n{\"level\":\"warn\"}\n");
    frame->dispatchCommand(kRecordCommand);
    if (viewId != 0) moveCaretTo(viewId, 3);
    return viewId;
  }

  // The same with the pane's Fields list once it shows the record's fields, or null.
  QTableView* jsonFieldsInPane(std::uint32_t& viewId) {
    viewId = showJsonRecordInPane();
    CLineView* pane = frame->components().bottomPanel_->lineView();
    if (viewId == 0 || pane == nullptr) return nullptr;
    QTableView& list = pane->fieldList();
    const bool listed =
        test::waitForQtCondition([&] { return list.isVisible() && list.model()->rowCount() >= 2; });
    return listed ? &list : nullptr;
  }

  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameToolPanelTest, ThePanelCommandsMoveItThroughItsStatesAndCreateItOnce) {
  makeFrame();
  EXPECT_EQ(frame->components().bottomPanel_->toolPanel(), nullptr);
  const Settings& settings = frame->settings();

  // Ctrl+J: the panel is made once and shows the view bottomPanel.tab names (Search Results at first).
  frame->dispatchCommand(kPanelToggle);
  CToolPanel* panel = frame->components().bottomPanel_->toolPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(settings.bottomPanel.visible);
  EXPECT_FALSE(panel->isHidden());
  EXPECT_EQ(panel->currentKey(), u"search");
  EXPECT_EQ(settings.bottomPanel.tab, u"search");
  EXPECT_TRUE(panel->shown());
  EXPECT_TRUE(test::waitForSavedSettings(folder, [](const Settings& saved) {
    return saved.bottomPanel.visible && saved.bottomPanel.tab == u"search";
  }));
  EXPECT_EQ(panel->parentWidget(), frame->centerPane());

  frame->dispatchCommand(kPanelToggle);
  EXPECT_FALSE(settings.bottomPanel.visible);
  EXPECT_TRUE(panel->isHidden());
  EXPECT_FALSE(panel->shown());

  // Maximize on a hidden panel only shows it.
  frame->dispatchCommand(kPanelMaximize);
  EXPECT_EQ(frame->components().bottomPanel_->toolPanel(), panel);
  EXPECT_TRUE(settings.bottomPanel.visible);
  EXPECT_FALSE(frame->components().bottomPanel_->toolPanelMaximized());

  // Collapse folds it to its header; Maximize on the folded panel expands it to maximized.
  frame->dispatchCommand(kPanelCollapse);
  EXPECT_TRUE(settings.bottomPanel.collapsed);
  EXPECT_TRUE(panel->collapsed());
  EXPECT_FALSE(panel->shown());
  EXPECT_EQ(panel->height(), ui::currentTheme().scale(CToolPanel::kHeaderHeight) + 1);
  frame->dispatchCommand(kPanelMaximize);
  EXPECT_FALSE(settings.bottomPanel.collapsed);
  EXPECT_TRUE(frame->components().bottomPanel_->toolPanelMaximized());
  EXPECT_TRUE(panel->maximized());
  EXPECT_EQ(panel->geometry(), frame->centerPane()->rect());

  // Collapse on a maximized panel folds it and clears maximized; hiding forgets maximized too.
  frame->dispatchCommand(kPanelCollapse);
  EXPECT_TRUE(settings.bottomPanel.collapsed);
  EXPECT_FALSE(frame->components().bottomPanel_->toolPanelMaximized());
  frame->dispatchCommand(kPanelCollapse);
  frame->dispatchCommand(kPanelMaximize);
  frame->dispatchCommand(kPanelToggle);
  EXPECT_FALSE(frame->components().bottomPanel_->toolPanelMaximized());
  // The panel's own hide button runs the same command.
  frame->dispatchCommand(kPanelToggle);
  panel->OnCommand(CToolPanel::kCmdHide);
  EXPECT_FALSE(settings.bottomPanel.visible);
}

TEST_F(FrameToolPanelTest, ThePanelComesBackAtStartWithItsLastView) {
  makeFrame([](Settings& settings) {
    settings.bottomPanel.visible = true;
    settings.bottomPanel.tab = u"line";
  });
  EXPECT_TRUE(
      test::waitForQtCondition([&] { return frame->components().bottomPanel_->toolPanel() != nullptr; }));
  EXPECT_FALSE(frame->components().bottomPanel_->toolPanel()->isHidden());
  EXPECT_EQ(frame->components().bottomPanel_->toolPanel()->currentKey(), u"line");
}

TEST_F(FrameToolPanelTest, TheRecordPaneFollowsTheCaretAndPaintsIt) {
  const std::uint32_t viewId = showLogInRecordPane();
  ASSERT_NE(viewId, 0u);
  CLineView* pane = frame->components().bottomPanel_->lineView();
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(pane->isActive());

  moveCaretTo(viewId, 11);
  EXPECT_TRUE(test::waitForQtCondition([&] { return pane->textSurface().text() == u"beta line"; }))
      << toUtf8(pane->textSurface().text());
  moveCaretTo(viewId, 25);
  EXPECT_TRUE(test::waitForQtCondition([&] { return pane->textSurface().text() == u"gamma line"; }))
      << toUtf8(pane->textSurface().text());

  // The panel paints the Record tab as the active one, and the pane's text in its first row.
  CToolPanel* panel = frame->components().bottomPanel_->toolPanel();
  const QImage image = panel->grab().toImage();
  const QRect tab = panel->tabRect(0);
  EXPECT_EQ(image.pixelColor(tab.left() + 8, tab.bottom()), ui::currentTheme().accent);
  const QPoint origin = pane->textSurface().viewport()->mapTo(panel, QPoint(0, 0));
  const QColor background =
      image.pixelColor(origin.x() + pane->textSurface().viewport()->width() - 2, origin.y() + 2);
  int ink = 0;
  for (int y = origin.y(); y < origin.y() + 14; ++y) {
    for (int x = origin.x(); x < origin.x() + 60; ++x) ink += image.pixelColor(x, y) != background;
  }
  EXPECT_GT(ink, 20);
}

// The record under the caret is read once while the keyboard moves the caret inside it, and again when
// the caret leaves it.
TEST_F(FrameToolPanelTest, TheRecordUnderTheCaretIsReadOnceWhileTheCaretStaysInIt) {
  makeFrame();
  const std::string first = "{\"level\":\"info\",\"msg\":\"one\"}\n";
  const std::uint32_t viewId = openPanelLog(first + "{\"level\":\"warn\"}\n");
  ASSERT_NE(viewId, 0u);
  frame->dispatchCommand(kRecordCommand);
  moveCaretTo(viewId, 3);
  const std::shared_ptr<const CurrentRecord> read = frame->currentRecord();
  ASSERT_TRUE(read && read->ok);

  CTailView* tail = frame->findTailViewOf(viewId);
  ASSERT_NE(tail, nullptr);
  tail->setFocus();
  QTest::keyClick(tail, Qt::Key_Right);
  TabView* view = frame->currentDocument(viewId).view;
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->caret, 4u);
  EXPECT_EQ(frame->currentRecord(), read);

  QTest::keyClick(tail, Qt::Key_Down);
  const std::shared_ptr<const CurrentRecord> next = frame->currentRecord();
  ASSERT_TRUE(next && next->ok);
  EXPECT_NE(next, read);
  EXPECT_EQ(next->record.start, first.size());
}

// The status line names the format as the status strip does, never by its identifier.
TEST_F(FrameToolPanelTest, TheRecordPaneStatusLineEndsWithTheFormatsName) {
  const std::uint32_t viewId = showJsonRecordInPane();
  ASSERT_NE(viewId, 0u);
  CLineView* pane = frame->components().bottomPanel_->lineView();
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(test::waitForQtCondition([&] {
    return pane->statusText().ends_with(u"  \u00B7  JSON Lines / NDJSON");
  })) << toUtf8(pane->statusText());
}

// A double click on a word of the pane's text selects that word in the log view.
TEST_F(FrameToolPanelTest, ADoubleClickInTheRecordPaneSelectsTheWordInTheLogView) {
  const std::uint32_t viewId = showLogInRecordPane();
  ASSERT_NE(viewId, 0u);
  CLineView* pane = frame->components().bottomPanel_->lineView();
  ASSERT_NE(pane, nullptr);
  moveCaretTo(viewId, 16);
  CLineSurface& surface = pane->textSurface();
  ASSERT_TRUE(
      test::waitForQtCondition([&] { return surface.text() == u"beta line" && surface.isVisible(); }));

  QTest::mouseDClick(surface.viewport(), Qt::LeftButton, {}, QPoint(4, 4));
  TabView* view = frame->currentDocument(viewId).view;
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->anchor, 11u);
  EXPECT_EQ(view->caret, 15u);
}

// A live view whose caret was taken to the end keeps following with it; a range the pane puts the caret
// on is where the caret then stays, not taken back to the end by the next paint.
TEST_F(FrameToolPanelTest, ARangeFromThePaneStaysWhenTheLiveCaretFollowedTheEnd) {
  const std::uint32_t viewId = showLogInRecordPane();
  ASSERT_NE(viewId, 0u);
  CTailView* tail = frame->activeTailView();
  ASSERT_NE(tail, nullptr);
  tail->viewport()->grab();
  tail->moveCaret(CaretMovement::DocumentEnd, false);
  TabView* view = frame->currentDocument(viewId).view;
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->caretAtEnd && !view->paused);

  frame->components().bottomPanel_->goToRange(11, 15);
  tail->viewport()->grab();
  EXPECT_EQ(view->anchor, 11u);
  EXPECT_EQ(view->caret, 15u);
}

// A field clicked in the Fields list is selected in the log view and shown there with the field's mark,
// which the log view paints on the field's columns; Esc hides it.
TEST_F(FrameToolPanelTest, AFieldChosenInTheRecordPaneIsMarkedInTheLogView) {
  std::uint32_t viewId = 0;
  QTableView* fields = jsonFieldsInPane(viewId);
  ASSERT_NE(fields, nullptr);
  QTableView& list = *fields;

  // Another field than the one at the caret, which the list selects itself.
  const QModelIndex last = list.model()->index(list.model()->rowCount() - 1, 0);
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(last).center());
  TabView* view = frame->currentDocument(viewId).view;
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->markShown);
  EXPECT_EQ(view->markKind, 5u);
  EXPECT_EQ(view->markStart, std::min(view->anchor, view->caret));
  EXPECT_EQ(view->markEnd, std::max(view->anchor, view->caret));
  EXPECT_LT(view->markStart, view->markEnd);

  CTailView* tail = frame->findTailViewOf(viewId);
  ASSERT_NE(tail, nullptr);
  const auto marked = [&] {
    const TailRowCache& rows = tail->shownRows();
    for (std::uint64_t i = 0; i < rows.count; ++i) {
      for (const HighlightSpan& span : rows.rows[i].highlights) {
        if (span.kind == 5) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(test::waitForQtCondition([&] {
    tail->viewport()->repaint();
    return marked();
  }));

  tail->setFocus();
  QTest::keyClick(tail, Qt::Key_Escape);
  EXPECT_FALSE(view->markShown);
}

// A filter that keeps no field leaves the list empty with its text, drawn as every empty list of the
// program draws it: in the muted colour, a line's space below the header.
TEST_F(FrameToolPanelTest, AFilterThatKeepsNoFieldSaysSoInTheEmptyList) {
  std::uint32_t viewId = 0;
  QTableView* fields = jsonFieldsInPane(viewId);
  ASSERT_NE(fields, nullptr);
  QTableView& list = *fields;

  QTest::keyClicks(&frame->components().bottomPanel_->lineView()->filterEdit(),
                   QStringLiteral("nothing-like-this"));
  ASSERT_EQ(list.model()->rowCount(), 0);
  const QImage image = list.viewport()->grab().toImage();
  const QColor muted = ui::currentTheme().textMuted;
  int firstInk = -1;
  for (int y = 0; y < image.height() && firstInk < 0; ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixelColor(x, y) == muted) {
        firstInk = y;
        break;
      }
    }
  }
  EXPECT_GE(firstInk, ui::currentTheme().scale(24));
}

// While the pane shows the file view's selection, its Copy copies the view's bytes, across lines too.
TEST_F(FrameToolPanelTest, TheRecordPaneCopiesTheLogViewSelection) {
  const std::uint32_t viewId = showLogInRecordPane();
  ASSERT_NE(viewId, 0u);
  CLineView* pane = frame->components().bottomPanel_->lineView();
  ASSERT_NE(pane, nullptr);
  TabView* view = frame->currentDocument(viewId).view;
  ASSERT_NE(view, nullptr);

  QApplication::clipboard()->setText(QStringLiteral("before"));
  moveCaretTo(viewId, 11);
  pane->copySelection();  // no selection: nothing is copied
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));

  view->anchor = 6;
  view->caret = 15;
  view->caretAtEnd = false;
  frame->onCaretMoved(viewId);
  pane->copySelection();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("line\nbeta"));
  EXPECT_EQ(frame->components().status_->statusText(), u"Copied the selection (9 characters)");
}

TEST_F(FrameToolPanelTest, TheInspectorSidePanelIsPaintedAtItsWidthAndFollowsTheCaret) {
  makeFrame([](Settings& settings) {
    settings.window.inspector = true;
    settings.window.inspectorWidth = 320;
    settings.window.inspectorSections = 0x6;
  });
  CShellLayout* shell = frame->shellLayout();
  CInspectorPanel* inspector = test::panelOf<CInspectorPanel>(*frame);
  ASSERT_NE(shell, nullptr);
  ASSERT_NE(inspector, nullptr);
  // The sections the user opened or closed last time.
  EXPECT_EQ(inspector->view()->toggledSections(), 0x6u);
  const int width = ui::currentTheme().scale(320);
  EXPECT_FALSE(inspector->isHidden());
  EXPECT_EQ(inspector->width(), width);
  EXPECT_EQ(inspector->geometry().right(), shell->width() - 1);
  EXPECT_EQ(frame->centerPane()->geometry().right() + 1, shell->splitterRect(1).left());

  const std::uint32_t viewId = openPanelLog("one\ntwo two\nthree\n");
  ASSERT_NE(viewId, 0u);
  EXPECT_TRUE(test::waitForQtCondition([&] { return inspector->view()->model().hasDocument != 0; }));
  EXPECT_EQ(inspector->view()->model().name, u"panel.log");
  moveCaretTo(viewId, 5);
  EXPECT_TRUE(test::waitForQtCondition([&] { return inspector->view()->model().recordStart == 4u; }));

  // Down selects the first row of an open section; Left leaves it; Right closes its section.
  CInspectorView* view = inspector->view();
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Down);
  ASSERT_TRUE(view->selection().hasRow());
  const std::size_t section = view->selection().section;
  QTest::keyClick(view, Qt::Key_Left);
  EXPECT_TRUE(view->sectionOpen(section));
  QTest::keyClick(view, Qt::Key_Right);
  EXPECT_FALSE(view->sectionOpen(section));
  EXPECT_FALSE(view->selection().hasRow());

  // The splitter's line towards the Inspector, and the Inspector painted beside it.
  const QImage image = shell->grab().toImage();
  const QRect splitter = shell->splitterRect(1);
  EXPECT_EQ(image.pixelColor(splitter.right(), 50), ui::currentTheme().border);
  EXPECT_EQ(image.pixelColor(splitter.left(), 50), ui::currentTheme().window);

  // The toolbar's Inspector command hides and shows it at the same width.
  frame->dispatchCommand(kInspectorToggle);
  EXPECT_TRUE(inspector->isHidden());
  EXPECT_FALSE(frame->settings().window.inspector);
  EXPECT_FALSE(shell->splitterActive(1));
  frame->dispatchCommand(kInspectorToggle);
  EXPECT_FALSE(inspector->isHidden());
  EXPECT_EQ(inspector->width(), width);

  // A double click on its splitter collapses it to its strip.
  QTest::mouseDClick(shell, Qt::LeftButton, {}, shell->splitterRect(1).center());
  EXPECT_TRUE(frame->settings().window.inspectorCollapsed);
  EXPECT_LT(inspector->width(), width);
}

TEST_F(FrameToolPanelTest, HidingAndShowingKeepsThePanelHeightAndADragIsStored) {
  makeFrame([](Settings& settings) { settings.bottomPanel.height = 200; });
  frame->dispatchCommand(kPanelToggle);
  CToolPanel* panel = frame->components().bottomPanel_->toolPanel();
  ASSERT_NE(panel, nullptr);
  const int height = ui::currentTheme().scale(200);
  EXPECT_EQ(panel->height(), height);
  frame->dispatchCommand(kPanelToggle);
  frame->dispatchCommand(kPanelToggle);
  EXPECT_EQ(panel->height(), height);
  frame->dispatchCommand(kPanelCollapse);
  frame->dispatchCommand(kPanelCollapse);
  EXPECT_EQ(panel->height(), height);

  CCenterPane* centre = frame->centerPane();
  ASSERT_TRUE(centre->onSplitterDragEnd);
  centre->onSplitterDragEnd(260);
  EXPECT_EQ(frame->settings().bottomPanel.height, 260);
  EXPECT_TRUE(test::waitForSavedSettings(
      folder, [](const Settings& saved) { return saved.bottomPanel.height == 260; }));
}

}  // namespace
}  // namespace qv::app
