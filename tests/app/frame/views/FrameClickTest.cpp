// Clicks on the status strip's fields and on the Inspector's value links reach the frame: a command
// runs, or its menu opens where the user clicked.

#include <QImage>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/formats/FormatMenu.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/OpenFrameFixture.h"
#include "app/gotodialog/CGoToDlg.h"
#include "app/menus/MainMenu.h"
#include "app/status/CStatusStrip.h"
#include "app/status/StatusComponent.h"
#include "app/views/inspector/CInspectorPanel.h"
#include "app/views/inspector/CInspectorView.h"
#include "documents/inspector/InspectorModel.h"
#include "support/window/GoToAnswer.h"
#include "support/window/ModalAnswers.h"
#include "ui/MenuDriver.h"

namespace qv::app {
namespace {

// What the menu that opened held and where it stood; it is closed without a choice.
struct OpenedPopup {
  bool formatMenu = false;
  std::uint32_t firstCommand = 0;
  QRect geometry;
  QImage image;
};

class FrameClickTest : public test::OpenFrameFixture {
 protected:
  void SetUp() override {
    OpenFrameFixture::SetUp();
    frame->show();
    openLogInFrame("click.log", "first line\nsecond line\n");
    frame->components().status_->updateStatusStrip();
  }

  void watchNextMenu() {
    popup.reset();
    ui::test::whenMenuOpens([this](QMenu& menu) {
      OpenedPopup seen;
      seen.formatMenu = isFavoriteFormatsMenu(menu);
      for (const QAction* action : menu.actions())
        if (!seen.firstCommand) seen.firstCommand = commandIdOf(action);
      seen.geometry = menu.geometry();
      seen.image = menu.grab().toImage();
      popup = seen;
      menu.close();
    });
  }

  void clickField(std::int32_t id, Qt::MouseButton button = Qt::LeftButton) {
    const std::optional<QRect> box = frame->statusStrip()->fieldRect(id);
    ASSERT_TRUE(box.has_value()) << "field " << id << " is not shown";
    QTest::mouseClick(frame->statusStrip(), button, Qt::NoModifier, box->center());
  }

  std::optional<OpenedPopup> popup;
};

TEST_F(FrameClickTest, TheFormatFieldOpensTheFormatMenuAtTheField) {
  watchNextMenu();
  clickField(kFieldFormat);
  ASSERT_TRUE(popup.has_value());
  EXPECT_TRUE(popup->formatMenu);
  EXPECT_EQ(popup->firstCommand, std::uint32_t(kViewAsAuto));
  EXPECT_FALSE(popup->image.isNull());
  // At the field, as far as the screen's edges let it be.
  const QRect field = *frame->statusStrip()->fieldRect(kFieldFormat);
  const QPoint fieldOnScreen = frame->statusStrip()->mapToGlobal(field.topLeft());
  EXPECT_LE(std::abs(popup->geometry.left() - fieldOnScreen.x()), popup->geometry.width());
}

TEST_F(FrameClickTest, ThePositionFieldRunsGoToLineAndItsRightClickOffersTheMenu) {
  QString title;
  // The second answer is there for a dialog the right click must not open.
  test::ModalAnswers answers({test::answerGoTo(std::nullopt, std::nullopt,
                                               [&](const CGoToDlg& dialog) { title = dialog.windowTitle(); }),
                              test::answerGoTo(std::nullopt, std::nullopt)});
  clickField(kFieldPosition);
  EXPECT_EQ(answers.unanswered(), 1u);
  EXPECT_EQ(title, QStringLiteral("Go To"));

  watchNextMenu();
  clickField(kFieldPosition, Qt::RightButton);
  ASSERT_TRUE(popup.has_value());
  EXPECT_EQ(popup->firstCommand, std::uint32_t(cmd::kGoToLine));
  EXPECT_EQ(answers.unanswered(), 1u);
}

TEST_F(FrameClickTest, TheInspectorsFormatRowOpensTheFormatMenuAtTheClick) {
  CInspectorView* view = test::panelOf<CInspectorPanel>(*frame)->view();
  ASSERT_TRUE(view->onAction);
  watchNextMenu();
  const QPoint at = frame->mapToGlobal(QPoint(100, 100));
  view->onAction(InspectorAction::ChooseFormat, at);
  ASSERT_TRUE(popup.has_value());
  EXPECT_TRUE(popup->formatMenu);
  EXPECT_EQ(popup->geometry.topLeft(), at);
}

}  // namespace
}  // namespace qv::app
