// The side panels' headers in the real main frame: the collapse button and a double click fold a
// panel into its narrow strip and back, and the close button hides it.

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "app/commands/CommandIds.h"
#include "app/explorer/CExplorerPanel.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/ShownFrame.h"
#include "app/views/inspector/CInspectorPanel.h"
#include "app/views/inspector/CInspectorView.h"
#include "core/settings/Settings.h"
#include "support/files/TempFolder.h"
#include "ui/iconbutton/CIconButton.h"
#include "ui/panelheader/CPanelHeader.h"

namespace qv::app {
namespace {

// Each test gets its own shown window with the Explorer and the Inspector switched on, sends real
// mouse events to a panel's header, and reads the outcome in two places: the frame's settings and
// the panel's own widgets. Both must agree, since the settings carry the state and the widgets
// show it. Steps within a test build on each other: a double click expands the panel because the
// click before it had collapsed it.
class FramePanelHeadersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    start.settings.explorer.visible = true;
    start.settings.window.inspector = true;
    frame = test::makeShownFrame(start, folder);
    ASSERT_NE(frame, nullptr);
    // Delivers what showing the window has queued, so that the headers have their places before a
    // click is aimed at a button's centre.
    QCoreApplication::processEvents();
  }

  // A fatal assertion leaves only this helper: with a null button the failure is recorded and the
  // calling test goes on to its next check.
  static void click(ui::CIconButton* button) {
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
  }

  test::TempFolder folder;
  WindowStartRequest start;
  // Declared last, so it is destroyed first, while the folder it was started with still exists.
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(FramePanelHeadersTest, TheInspectorHeaderCollapsesExpandsAndHides) {
  CInspectorPanel* panel = test::panelOf<CInspectorPanel>(*frame);
  ASSERT_NE(panel, nullptr);
  ui::CPanelHeader* header = panel->header();
  EXPECT_EQ(header->title(), u"Inspector");
  click(header->collapseButton());
  EXPECT_TRUE(frame->settings().window.inspectorCollapsed);
  EXPECT_TRUE(header->collapsed());
  EXPECT_FALSE(panel->view()->isVisible());
  EXPECT_EQ(header->geometry(), panel->rect()) << "collapsed, the header is the whole strip";
  EXPECT_EQ(header->collapseButton()->glyph(), ui::CPanelHeader::kChevronLeft);

  // The size is read now, with the panel collapsed, so the point is the middle of the strip.
  QTest::mouseDClick(header, Qt::LeftButton, {}, QPoint(header->width() / 2, header->height() / 2));
  EXPECT_FALSE(frame->settings().window.inspectorCollapsed);
  EXPECT_TRUE(panel->view()->isVisible());

  click(header->closeButton());
  EXPECT_FALSE(frame->settings().window.inspector);
  EXPECT_FALSE(panel->isVisible());
}

// View > Collapse Inspector on a hidden Inspector brings it into view expanded, with its values.
TEST_F(FramePanelHeadersTest, CollapsingAHiddenInspectorShowsItExpanded) {
  CInspectorPanel* panel = test::panelOf<CInspectorPanel>(*frame);
  ASSERT_NE(panel, nullptr);
  click(panel->header()->closeButton());
  ASSERT_FALSE(frame->settings().window.inspector);
  // Written straight into the settings, without a command, to get a panel that is hidden and
  // marked collapsed at once. A plain toggle of either flag would not show that the command
  // settles both.
  frame->settings().window.inspectorCollapsed = true;
  frame->dispatchCommand(cmd::kCollapseInspector);
  EXPECT_TRUE(frame->settings().window.inspector);
  EXPECT_FALSE(frame->settings().window.inspectorCollapsed);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_TRUE(panel->view()->isVisible());
}

TEST_F(FramePanelHeadersTest, TheExplorerHeaderCollapsesAndHides) {
  CExplorerPanel* panel = test::panelOf<CExplorerPanel>(*frame);
  ASSERT_NE(panel, nullptr);
  // The header is found by its object name as a plain widget. The cast is unchecked, so it relies
  // on that name being given to a CPanelHeader.
  auto* header = static_cast<ui::CPanelHeader*>(
      panel->findChild<QWidget*>(QString::fromLatin1(ui::CPanelHeader::kWindowClass)));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->title(), u"Explorer");
  click(header->collapseButton());
  EXPECT_TRUE(frame->settings().explorer.collapsed);
  EXPECT_TRUE(header->collapsed());
  EXPECT_EQ(header->collapseButton()->glyph(), ui::CPanelHeader::kChevronRight);
  EXPECT_EQ(header->height(), panel->height());

  // A fixed point, which has to lie inside the collapsed strip: x 10 fits its small width, y 100
  // its full panel height.
  QTest::mouseDClick(header, Qt::LeftButton, {}, QPoint(10, 100));
  EXPECT_FALSE(frame->settings().explorer.collapsed);
  click(header->closeButton());
  EXPECT_FALSE(frame->settings().explorer.visible);
}

}  // namespace
}  // namespace qv::app
