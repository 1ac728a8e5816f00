// The frame's font in the controls of a real window that take a font of their own (the find bar, the
// Explorer's text controls), at every scale.

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/commands/CommandIds.h"
#include "app/explorer/CExplorerPanel.h"
#include "app/findbar/CSearchBar.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FindBarOf.h"
#include "app/frame/support/ForcedDpiFrame.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/ShownFrame.h"
#include "support/files/TempFolder.h"
#include "support/window/QtWaitFor.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

// At one and a half and twice the size (a forced DPI, as VARNEK_DPI gives it) the Explorer's path
// box, filter box, tree, list and status line, and the find bar, are written in the message font of
// that size, as the chrome around them is.
class FrameFontScaleTest : public test::ForcedDpiFrameTest {
 protected:
  void prepare(WindowStartRequest& request) override {
    request.settings.explorer.visible = true;
    request.settings.explorer.collapsed = false;
  }
};

TEST_P(FrameFontScaleTest, TheExplorersControlsAndTheFindBarTakeTheFramesFont) {
  const ui::Theme& theme = ui::currentTheme();
  ASSERT_TRUE(theme.uiFont);
  const int pixels = theme.uiFont->pixelSize();
  EXPECT_EQ(frame->frameFont().pixelSize(), pixels);
  CExplorerPanel* explorer = test::panelOf<CExplorerPanel>(*frame);
  ASSERT_NE(explorer, nullptr);
  ASSERT_TRUE(
      test::waitForQtCondition([&] { return explorer->addressBox() != nullptr && explorer->list(); }));
  ASSERT_TRUE(test::waitForQtCondition([&] { return explorer->addressBox()->isVisible(); }));
  EXPECT_EQ(explorer->addressBox()->font().pixelSize(), pixels);
  EXPECT_EQ(explorer->filterBox()->font().pixelSize(), pixels);
  EXPECT_EQ(explorer->tree()->font().pixelSize(), pixels);
  EXPECT_EQ(explorer->list()->font().pixelSize(), pixels);
  const auto* status = explorer->findChild<QLabel*>(QStringLiteral("ExplorerStatus"));
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->font().pixelSize(), pixels);

  test::openFileInFrame(*frame, folder.write("app.log", "first line\n"));
  ASSERT_NE(frame->activeDocument(), nullptr);
  QWidget* focused = QApplication::focusWidget();
  QTest::keyClick(focused != nullptr ? focused : frame.get(), Qt::Key_F, Qt::ControlModifier);
  CSearchBar* find = test::findBarOf(*frame);
  ASSERT_NE(find, nullptr);
  ASSERT_TRUE(find->isOpen());
  EXPECT_EQ(find->font().pixelSize(), pixels);
}

// A window moved to a screen of another DPI makes its fonts again: the find bar and the Explorer's
// controls take the new size, not the one they were made with.
TEST_P(FrameFontScaleTest, ADpiChangeGivesTheExplorerAndTheFindBarTheNewFont) {
  CExplorerPanel* explorer = test::panelOf<CExplorerPanel>(*frame);
  ASSERT_NE(explorer, nullptr);
  ASSERT_TRUE(
      test::waitForQtCondition([&] { return explorer->addressBox() != nullptr && explorer->list(); }));
  ASSERT_TRUE(test::waitForQtCondition([&] { return explorer->addressBox()->isVisible(); }));
  test::openFileInFrame(*frame, folder.write("app.log", "first line\n"));
  QWidget* focused = QApplication::focusWidget();
  QTest::keyClick(focused != nullptr ? focused : frame.get(), Qt::Key_F, Qt::ControlModifier);
  CSearchBar* find = test::findBarOf(*frame);
  ASSERT_NE(find, nullptr);
  const int before = frame->frameFont().pixelSize();

  // The forced DPI would hold the window at its scale; without it the screen's DPI is taken.
  unsetenv("VARNEK_DPI");
  frame->OnDpiChanged(GetParam() == 144 ? 192 : 144);
  const int after = frame->frameFont().pixelSize();
  ASSERT_NE(after, before);
  EXPECT_EQ(after, ui::currentTheme().uiFont->pixelSize());
  EXPECT_EQ(find->font().pixelSize(), after);
  EXPECT_EQ(explorer->addressBox()->font().pixelSize(), after);
  EXPECT_EQ(explorer->list()->font().pixelSize(), after);
}

INSTANTIATE_TEST_SUITE_P(Scales, FrameFontScaleTest, ::testing::Values(144, 192));

}  // namespace
}  // namespace qv::app
