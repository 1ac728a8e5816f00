// The main window's key filter: an edit control keeps its editing keys, the frame's accelerators take
// the rest, and keys of other top-level windows pass untouched.

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "app/commands/CommandIds.h"
#include "app/commands/MessageFilterKeys.h"
#include "app/explorer/CExplorerPanel.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/OpenFrameFixture.h"
#include "app/status/StatusComponent.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "support/window/QtWaitFor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

TEST(MessageFilterKeys, AnEditKeepsItsEditingKeysOnly) {
  struct Case {
    Qt::KeyboardModifiers modifiers;
    Qt::Key key;
    bool kept;
  };
  const Case cases[] = {
      {Qt::NoModifier, Qt::Key_Backspace, true},
      {Qt::ControlModifier, Qt::Key_Home, true},
      {Qt::ControlModifier, Qt::Key_End, true},
      {Qt::ShiftModifier, Qt::Key_Left, true},
      {Qt::ControlModifier, Qt::Key_Insert, true},
      {Qt::NoModifier, Qt::Key_Delete, true},
      {Qt::NoModifier, Qt::Key_Up, false},
      {Qt::NoModifier, Qt::Key_Down, false},
      {Qt::AltModifier, Qt::Key_Down, true},
      {Qt::ControlModifier, Qt::Key_C, true},
      {Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z, true},
      {Qt::AltModifier, Qt::Key_Z, false},
      {Qt::ControlModifier, Qt::Key_F, false},
      {Qt::ControlModifier, Qt::Key_Tab, false},
      {Qt::NoModifier, Qt::Key_F3, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isEditControlKey(QKeyCombination(c.modifiers, c.key)), c.kept)
        << QKeySequence(QKeyCombination(c.modifiers, c.key)).toString().toStdString();
  }
}

TEST(MessageFilterKeys, ShiftTabIsTheTableTab) {
  const QKeyEvent backtab(QEvent::KeyPress, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(acceleratorKeyOf(backtab), QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Tab));
}

class MessageFilterTest : public test::OpenFrameFixture {
 protected:
  // The decision the filter makes when Qt asks who gets the key: consumed, and whether the widget was
  // given the key ahead of the shortcuts.
  struct Routing {
    bool consumed = false;
    bool leftToWidget = false;
  };
  Routing route(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent override(QEvent::ShortcutOverride, key, modifiers);
    override.ignore();
    const bool consumed = frame->PreTranslateMessage(target, &override);
    return Routing{consumed, override.isAccepted()};
  }
  struct Case {
    Qt::KeyboardModifiers modifiers;
    Qt::Key key;
    bool consumed;
    bool leftToWidget;
  };
  void expectRoutes(QWidget* target, std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
      const Routing routing = route(target, c.key, c.modifiers);
      const std::string name = QKeySequence(QKeyCombination(c.modifiers, c.key)).toString().toStdString();
      EXPECT_EQ(routing.consumed, c.consumed) << name;
      EXPECT_EQ(routing.leftToWidget, c.leftToWidget) << name;
    }
  }
};

TEST_F(MessageFilterTest, AnEditKeepsItsKeysAndTheAcceleratorsTakeTheRest) {
  auto* edit = new QLineEdit(frame->centralWidget());
  expectRoutes(edit, {
                         // Copy and select all are the edit's, though the frame has accelerators for them.
                         {Qt::ControlModifier, Qt::Key_C, false, true},
                         {Qt::ControlModifier, Qt::Key_A, false, true},
                         {Qt::AltModifier, Qt::Key_Up, false, true},
                         // Not an editing key: the accelerators translate it.
                         {Qt::ControlModifier, Qt::Key_Tab, true, false},
                         {Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Backtab, true, false},
                         {Qt::NoModifier, Qt::Key_F5, true, false},
                         // Neither kept nor an accelerator: the widget decides as usual.
                         {Qt::NoModifier, Qt::Key_Up, false, false},
                         {Qt::NoModifier, Qt::Key_Q, false, false},
                     });
}

TEST_F(MessageFilterTest, OutsideAnEditTheAcceleratorsTakeEvenEditingKeys) {
  const Routing copy = route(frame->centralWidget(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(copy.consumed);
  EXPECT_FALSE(copy.leftToWidget);
}

TEST_F(MessageFilterTest, KeysOfAnotherWindowAndOtherEventsPassUntouched) {
  QDialog dialog;
  auto* edit = new QLineEdit(&dialog);
  const Routing routing = route(edit, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_FALSE(routing.consumed);
  EXPECT_FALSE(routing.leftToWidget);
  QEvent other(QEvent::FocusAboutToChange);
  EXPECT_FALSE(frame->PreTranslateMessage(frame->centralWidget(), &other));
}

TEST_F(MessageFilterTest, TypedKeysReachTheEditOrTheCommandThroughTheFilter) {
  openLogInFrame("first.log", "one\n");
  openLogInFrame("second.log", "two\n");
  const std::uint32_t second = frame->workspace()->activeView()->viewId;
  auto* edit = new QLineEdit(QStringLiteral("typed"), frame->centralWidget());
  frame->show();
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
  edit->setFocus();
  edit->deselect();

  // Select All stays with the edit instead of being refused as a command of the window.
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(edit->selectedText(), QStringLiteral("typed"));
  EXPECT_NE(frame->components().status_->statusText(), u"This command is not available yet.");
  // Ctrl+Tab switches tabs from inside the edit.
  QTest::keyClick(edit, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_NE(frame->workspace()->activeView()->viewId, second);
  // Alt+Up belongs to the edit; outside it the accelerator runs its command.
  QTest::keyClick(edit, Qt::Key_Up, Qt::AltModifier);
  EXPECT_NE(frame->components().status_->statusText(), u"This is the first record.");
  frame->workspaceView()->focusActiveView();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up, Qt::AltModifier);
  EXPECT_EQ(frame->components().status_->statusText(), u"This is the first record.");
}

TEST_F(MessageFilterTest, TheExplorerKeepsItsOwnKeysOnlyWhileTheFocusIsInIt) {
  openLogInFrame("first.log", "one\n");
  frame->show();
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
  frame->dispatchCommand(cmd::kExplorer);  // View > Explorer: hidden at first
  CExplorerPanel* explorer = test::panelOf<CExplorerPanel>(*frame);
  ASSERT_NE(explorer, nullptr);
  // The panel builds its controls in steps once shown; its keys are its from then on.
  QWidget* focus = nullptr;
  ASSERT_TRUE(test::waitForQtCondition([&] {
    explorer->focusList();
    focus = QApplication::focusWidget();
    return focus != nullptr && explorer->isAncestorOf(focus) &&
           route(focus, Qt::Key_F5, Qt::NoModifier).leftToWidget;
  }));
  expectRoutes(focus, {
                          {Qt::NoModifier, Qt::Key_F5, false, true},
                          {Qt::AltModifier, Qt::Key_Up, false, true},
                          {Qt::ControlModifier, Qt::Key_A, false, true},
                          // Not one of its keys: the accelerator switches tabs.
                          {Qt::ControlModifier, Qt::Key_Tab, true, false},
                      });

  // With the focus back in the log, F5 is the window's again.
  frame->workspaceView()->focusActiveView();
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const QWidget* now = QApplication::focusWidget();
    return now != nullptr && !explorer->isAncestorOf(now);
  }));
  expectRoutes(QApplication::focusWidget(), {{Qt::NoModifier, Qt::Key_F5, true, false}});
}

}  // namespace
}  // namespace qv::app
