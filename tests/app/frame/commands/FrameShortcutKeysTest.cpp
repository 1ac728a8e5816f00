// Keys as a user types them into a real main window: each press goes to whatever widget has the focus,
// with the shortcut override Qt asks first. Every key of the accelerator table reaches its command from
// a log view, Enter in the toolbar's search box runs the search, Ctrl+Home and Ctrl+End move the caret,
// and Ctrl+F, F3 and the view toggles act on the tab in front.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QShortcut>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/Accelerators.h"
#include "app/commands/CommandIds.h"
#include "app/findbar/CSearchBar.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FindBarOf.h"
#include "app/frame/support/ShownFrame.h"
#include "app/topchrome/CTopChrome.h"
#include "app/views/logview/CTailView.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "app/workspaceview/LogPaneView.h"
#include "core/text/utf/Utf.h"
#include "search/service/SearchService.h"
#include "support/files/TempFolder.h"
#include "support/window/QtWaitFor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// 100 lines of 9 bytes: "line 000\n" ... "line 099\n"; "needle" on lines 10 and 60.
std::string hundredLines() {
  std::string text;
  for (int i = 0; i < 100; ++i) {
    char line[16];
    std::snprintf(line, sizeof line, "line %03d\n", i);
    text += line;
    if (i == 10 || i == 60) text += "needle\n";
  }
  return text;
}

// Takes the shortcut events of the window's key shortcuts, so that a key's arrival can be seen without
// its command running.
class ShortcutSpy : public QObject {
 public:
  explicit ShortcutSpy(QWidget& window) {
    for (QShortcut* shortcut : window.findChildren<QShortcut*>()) shortcut->installEventFilter(this);
  }
  std::vector<QKeySequence> arrived;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Shortcut) return false;
    arrived.push_back(static_cast<QShortcut*>(watched)->key());
    return true;
  }
};

class FrameShortcutKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = test::makeShownFrame(start, folder);
    ASSERT_NE(frame, nullptr);
    log = hundredLines();
    test::openFileInFrame(*frame, folder.write("keys.log", log));
    ASSERT_NE(frame->activeDocument(), nullptr);
    view()->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(test::waitForQtCondition([&] { return QApplication::focusWidget() == view(); }));
  }

  CTailView* view() {
    const LogPaneView* pane = frame->workspaceView()->logViewOf(frame->workspace()->activePaneId());
    return pane == nullptr ? nullptr : pane->tailView();
  }
  const ViewState& active() { return *frame->workspace()->activeView(); }
  // A key pressed as typed: to the focused widget, override first.
  static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(static_cast<QWidget*>(nullptr), key, modifiers);
  }

  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
  std::string log;
};

TEST_F(FrameShortcutKeysTest, EveryKeyOfTheTableReachesItsCommandFromALogView) {
  ShortcutSpy spy(*frame);
  const std::vector<AcceleratorRecord> records = buildAccelerators();
  ASSERT_EQ(records.size(), 52u);
  for (const AcceleratorRecord& record : records) {
    ASSERT_EQ(record.sequence.count(), 1) << record.command;
    spy.arrived.clear();
    const QKeyCombination key = record.sequence[0];
    press(key.key(), key.keyboardModifiers());
    EXPECT_EQ(spy.arrived, std::vector<QKeySequence>{record.sequence})
        << record.command << " " << record.sequence.toString().toStdString();
    ASSERT_EQ(QApplication::focusWidget(), view()) << "no command ran, so the focus stays";
  }
}

TEST_F(FrameShortcutKeysTest, EnterInTheToolbarSearchBoxRunsTheSearch) {
  CTopChrome* chrome = frame->findChild<CTopChrome*>();
  ASSERT_TRUE(test::waitForQtCondition([&] { return chrome->searchBoxCreated(); }));
  QLineEdit* edit = chrome->textCombo()->lineEdit();
  QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
  ASSERT_TRUE(test::waitForQtCondition([&] { return chrome->textCombo()->hasFocus() || edit->hasFocus(); }));
  QTest::keyClicks(static_cast<QWidget*>(nullptr), QStringLiteral("needle"));
  press(Qt::Key_Return);
  const auto sessions = frame->workspace()->searchService().listSessions();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].request.query.text, u"needle");
  // The numeric pad's Enter runs it as well.
  press(Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(frame->workspace()->searchService().listSessions().size(), 2u);
}

TEST_F(FrameShortcutKeysTest, CtrlHomeAndCtrlEndMoveTheCaretAndShowItsPage) {
  ASSERT_NE(active().paused, FollowState::Paused);
  press(Qt::Key_End, Qt::ControlModifier);
  // The end of the last line's text: the data ends with its line break.
  EXPECT_EQ(active().caret, log.size() - 1);
  EXPECT_EQ(active().anchor, active().caret) << "no selection is left";
  EXPECT_NE(active().paused, FollowState::Paused) << "at the end a LIVE view keeps following";
  EXPECT_GT(active().top, 0u) << "the last page is shown";

  // With a selection: both ends go to the start.
  press(Qt::Key_Up, Qt::ShiftModifier);
  ASSERT_NE(active().anchor, active().caret);
  press(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(active().caret, 0u);
  EXPECT_EQ(active().anchor, 0u);
  EXPECT_EQ(active().top, 0u);
  EXPECT_EQ(active().paused, FollowState::Paused) << "moving away from the end pauses";
  // Ctrl+Shift+End is the view's own key: it selects to the end.
  press(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(active().caret, log.size() - 1);
  EXPECT_EQ(active().anchor, 0u);
}

TEST_F(FrameShortcutKeysTest, CtrlFAndF3FindFromTheTab) {
  press(Qt::Key_F, Qt::ControlModifier);
  ASSERT_NE(test::findBarOf(*frame), nullptr);
  ASSERT_TRUE(test::findBarOf(*frame)->isVisible());
  QTest::keyClicks(static_cast<QWidget*>(nullptr), QStringLiteral("needle"));
  press(Qt::Key_Return);
  const std::size_t first = log.find("needle");
  ASSERT_TRUE(test::waitForQtCondition([&] { return active().anchor == first; }));
  press(Qt::Key_Escape);
  ASSERT_TRUE(test::waitForQtCondition([&] { return QApplication::focusWidget() == view(); }));
  press(Qt::Key_F3);
  const std::size_t second = log.find("needle", first + 1);
  ASSERT_TRUE(test::waitForQtCondition([&] { return active().anchor == second; }));
  press(Qt::Key_F3, Qt::ShiftModifier);
  ASSERT_TRUE(test::waitForQtCondition([&] { return active().anchor == first; }));
}

TEST_F(FrameShortcutKeysTest, ViewAndPanelKeysChangeWhatTheyNameAndBack) {
  struct Case {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::function<bool()> state;
  };
  const Case cases[] = {
      {"Word Wrap", Qt::Key_Z, Qt::AltModifier, [&] { return active().wordWrap; }},
      {"Line Numbers", Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier,
       [&] { return active().lineNumbers; }},
      {"Explorer", Qt::Key_B, Qt::ControlModifier, [&] { return frame->settings().explorer.visible; }},
      {"Bottom Panel", Qt::Key_J, Qt::ControlModifier, [&] { return frame->settings().bottomPanel.visible; }},
      {"Pause", Qt::Key_Pause, Qt::NoModifier, [&] { return active().paused == FollowState::Paused; }},
  };
  for (const Case& c : cases) {
    const bool before = c.state();
    view()->setFocus(Qt::OtherFocusReason);
    press(c.key, c.modifiers);
    EXPECT_NE(c.state(), before) << c.name;
    view()->setFocus(Qt::OtherFocusReason);
    press(c.key, c.modifiers);
    EXPECT_EQ(c.state(), before) << c.name;
  }
  // Split Right makes a second pane; Ctrl+W closes the tab in front.
  const std::size_t panes = frame->workspace()->layout().paneIds().size();
  press(Qt::Key_Backslash, Qt::ControlModifier);
  EXPECT_EQ(frame->workspace()->layout().paneIds().size(), panes + 1);
  const std::uint32_t shown = active().viewId;
  press(Qt::Key_W, Qt::ControlModifier);
  EXPECT_TRUE(frame->workspace()->activeView() == nullptr ||
              frame->workspace()->activeView()->viewId != shown);
}

}  // namespace
}  // namespace qv::app
