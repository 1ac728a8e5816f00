// Controls of the window in the theme's colours, read from the painted pixels: a group box's lines in
// the border colour and check boxes in the accent and input colours in both themes, in the dark theme the
// ring of the default button in the accent colour, and the Explorer panel on the window colour with a border
// line through its tree/list band.

#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/alerteditor/CAlertEditorDlg.h"
#include "app/explorer/CExplorerPanel.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/ShownFrame.h"
#include "support/files/TempFolder.h"
#include "support/window/ModalAnswers.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/QtWaitFor.h"
#include "ui/theme/Theme.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::uint32_t kThemeLight = 40054;
constexpr std::uint32_t kThemeDark = 40055;

struct Painted {
  QImage groupBox;
  // The centres of a checked and an unchecked check box's box, as painted.
  QColor checkedBox;
  QColor uncheckedBox;
  int captionHeight = 0;
  QImage okButton;
  bool shown = false;
};

class FrameDarkControlsTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    start.settings.explorer.visible = true;
    start.settings.explorer.collapsed = false;
    frame = test::makeShownFrame(start, folder, QRect(0, 0, 900, 600));
    ASSERT_NE(frame, nullptr);
    test::openFileInFrame(*frame, folder.write("app.log", "service started\nsensor overheat warning\n"));
    ASSERT_NE(frame->workspace()->activeView(), nullptr);
    QAction* theme = test::openedMenuItem(*frame->menuBar(), GetParam() ? kThemeDark : kThemeLight);
    ASSERT_NE(theme, nullptr);
    theme->trigger();
    ASSERT_EQ(ui::currentTheme().dark, GetParam());
  }
  void TearDown() override {
    frame.reset();
    ui::currentTheme().apply(false, 96);
  }

  // The alert editor as Ctrl+Shift+A opens it: its "Trigger" group and its OK button as painted.
  Painted paintedEditor() {
    Painted painted;
    test::ModalAnswers answers({[&](QWidget& dialog) {
      auto* editor = dynamic_cast<CAlertEditorDlg*>(&dialog);
      ASSERT_NE(editor, nullptr);
      for (QGroupBox* box : editor->findChildren<QGroupBox*>()) {
        if (box->title() != QStringLiteral("Trigger")) continue;
        painted.groupBox = box->grab().toImage();
        painted.captionHeight = box->fontMetrics().height();
      }
      const auto boxCentre = [](QCheckBox& check) {
        QStyleOptionButton option;
        option.initFrom(&check);
        const QRect indicator = check.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &check);
        return check.grab().toImage().pixelColor(indicator.center());
      };
      for (QCheckBox* check : editor->findChildren<QCheckBox*>()) {
        if (!check->isEnabled()) continue;
        if (check->isChecked() && !painted.checkedBox.isValid()) painted.checkedBox = boxCentre(*check);
        if (!check->isChecked() && !painted.uncheckedBox.isValid()) painted.uncheckedBox = boxCentre(*check);
      }
      painted.okButton = editor->okButton()->grab().toImage();
      painted.shown = editor->okButton()->isDefault();
      editor->reject();
    }});
    QTest::keyClick(frame.get(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    return painted;
  }

  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
};

TEST_P(FrameDarkControlsTest, GroupLinesTakeTheBorderColourAndTheDefaultButtonItsRing) {
  const Painted painted = paintedEditor();
  ASSERT_TRUE(painted.shown);
  const ui::Theme& theme = ui::currentTheme();
  const QImage& box = painted.groupBox;
  ASSERT_FALSE(box.isNull());
  const int top = painted.captionHeight / 2;
  // The left and right lines below the top one, the bottom line, and the top line right of the caption.
  EXPECT_EQ(box.pixelColor(0, box.height() / 2), theme.border);
  EXPECT_EQ(box.pixelColor(box.width() - 1, box.height() / 2), theme.border);
  EXPECT_EQ(box.pixelColor(box.width() / 2, box.height() - 1), theme.border);
  EXPECT_EQ(box.pixelColor(box.width() - 3, top), theme.border);

  // Check boxes are painted by the program in both themes: a checked box in the accent colour, an
  // unchecked one on the input colour.
  EXPECT_EQ(painted.checkedBox, theme.accent);
  EXPECT_EQ(painted.uncheckedBox, theme.input);

  const QImage& ok = painted.okButton;
  ASSERT_FALSE(ok.isNull());
  // The ring runs one pixel inside the button's edge, in the dark theme only.
  const QColor ring = ok.pixelColor(ok.width() / 2, 1);
  if (GetParam()) {
    EXPECT_EQ(ring, theme.accent);
    EXPECT_EQ(ok.pixelColor(1, ok.height() / 2), theme.accent);
  } else {
    EXPECT_NE(ring, theme.accent);
  }
}

TEST_P(FrameDarkControlsTest, TheExplorerLiesOnTheWindowColourWithALineThroughItsBand) {
  CExplorerPanel* explorer = test::panelOf<CExplorerPanel>(*frame);
  ASSERT_NE(explorer, nullptr);
  ASSERT_TRUE(
      test::waitForQtCondition([&] { return explorer->list() != nullptr && explorer->list()->isVisible(); }));
  const ui::Theme& theme = ui::currentTheme();
  const QImage painted = explorer->grab().toImage();
  const int bandTop = explorer->tree()->geometry().bottom() + 1;
  const int x = explorer->width() / 2;
  EXPECT_EQ(painted.pixelColor(x, bandTop), theme.window);
  EXPECT_EQ(painted.pixelColor(x, bandTop + theme.scale(6) / 2), theme.border);
  EXPECT_EQ(painted.pixelColor(0, bandTop + theme.scale(6) / 2), theme.border);
}

INSTANTIATE_TEST_SUITE_P(Themes, FrameDarkControlsTest, ::testing::Values(false, true));

}  // namespace
}  // namespace qv::app
