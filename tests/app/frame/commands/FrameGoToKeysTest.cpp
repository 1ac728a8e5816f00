// Go To and the bottom panel by keyboard in the real main window: Ctrl+G, an access key for the choice,
// the typed text and Enter; where the line lands in the view; what the status strip says afterwards;
// and Ctrl+J, which shows the tool view the panel showed last.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/commands/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/ShownFrame.h"
#include "app/gotodialog/CGoToDlg.h"
#include "app/status/StatusComponent.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "app/views/logview/CTailView.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "app/workspaceview/LogPaneView.h"
#include "core/text/utf/Utf.h"
#include "support/files/TempFolder.h"
#include "support/window/ModalAnswers.h"
#include "support/window/QtWaitFor.h"
#include "ui/base/QtText.h"
#include "ui/toolpanel/CToolPanel.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr int kGoToLines = 300;

// One record a second from 2024-03-11 08:00:00 UTC: "2024-03-11T08:00:00.000Z INFO entry 000\n".
std::string timedLines() {
  std::string text;
  for (int i = 0; i < kGoToLines; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "2024-03-11T08:%02d:%02d.000Z INFO entry %03d\n", i / 60, i % 60, i);
    text += line;
  }
  return text;
}

// The offset of 1-based line `line` of timedLines(): every line is 40 bytes.
std::uint64_t lineOffset(int line) {
  return static_cast<std::uint64_t>(line - 1) * 40u;
}

class FrameGoToKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = test::makeShownFrame(start, folder);
    ASSERT_NE(frame, nullptr);
    log = timedLines();
    ASSERT_EQ(log.size(), lineOffset(kGoToLines + 1));
    test::openFileInFrame(*frame, folder.write("timed.log", log));
    ASSERT_NE(frame->activeDocument(), nullptr);
    focusView();
  }

  CTailView* view() {
    const LogPaneView* pane = frame->workspaceView()->logViewOf(frame->workspace()->activePaneId());
    return pane == nullptr ? nullptr : pane->tailView();
  }
  const ViewState& active() { return *frame->workspace()->activeView(); }
  // A key as typed: to the focused widget, shortcut override first.
  static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(static_cast<QWidget*>(nullptr), key, modifiers);
  }
  static void type(const QString& text) { QTest::keyClicks(static_cast<QWidget*>(nullptr), text); }
  // Back in the window after the dialog, with the focus in the log view.
  void focusView() {
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    view()->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(test::waitForQtCondition([&] { return QApplication::focusWidget() == view(); }));
  }

  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
  std::string log;
};

// Alt+L and Alt+D leave the typing to the box, whichever choice the dialog opened on; Enter goes to
// what was typed, with a few lines above it in view.
TEST_F(FrameGoToKeysTest, AnAccessKeyThenTypingAndEnterGoToTheTypedPlace) {
  struct Case {
    const char* name;
    Qt::Key key;
    QString typed;
    int line;
  };
  const Case cases[] = {
      {"line number", Qt::Key_L, QStringLiteral("150"), 150},
      {"date and time", Qt::Key_D, QStringLiteral("2024-03-11 08:03:20"), 201},
  };
  for (const Case& c : cases) {
    QString boxAfterKey;
    bool boxHasFocus = false;
    QString hint;
    bool hintFits = false;
    test::ModalAnswers answers({[&](QWidget& dialog) {
      auto* goTo = qobject_cast<CGoToDlg*>(&dialog);
      ASSERT_NE(goTo, nullptr);
      ASSERT_TRUE(test::waitForQtCondition([&] { return QApplication::activeWindow() == goTo; }));
      press(c.key, Qt::AltModifier);
      boxHasFocus = QApplication::focusWidget() == goTo->box();
      boxAfterKey = goTo->box()->text();
      hint = goTo->hintLine()->text();
      const QLabel* line = goTo->hintLine();
      hintFits = line->height() >= line->heightForWidth(line->width());
      type(c.typed);
      press(Qt::Key_Return);
    }});
    press(Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(answers.unanswered(), 0u) << c.name;
    EXPECT_TRUE(boxHasFocus) << c.name;
    EXPECT_TRUE(hintFits) << c.name << ": " << hint.toStdString();
    const std::uint64_t target = lineOffset(c.line);
    ASSERT_TRUE(test::waitForQtCondition([&] { return active().caret == target; }))
        << c.name << ": caret at " << active().caret << ", the box held " << boxAfterKey.toStdString();
    if (c.key == Qt::Key_D) {
      // The example comes from the file's own times, not from a date it has nothing to do with.
      EXPECT_TRUE(hint.startsWith(QStringLiteral("The record nearest this date and time (2024-03-11 08:")))
          << hint.toStdString();
    }
    // Three lines of what led to it stay above the line.
    EXPECT_EQ(active().top, target - 3 * 40u) << c.name;
    focusView();
  }
}

// The answer of Go To Time tells where the caret went, and goes once the caret moves on.
TEST_F(FrameGoToKeysTest, TheGoToTimeAnswerLeavesTheStatusStripWhenTheCaretMoves) {
  test::ModalAnswers answers({[&](QWidget& dialog) {
    auto* goTo = qobject_cast<CGoToDlg*>(&dialog);
    ASSERT_NE(goTo, nullptr);
    ASSERT_TRUE(test::waitForQtCondition([&] { return QApplication::activeWindow() == goTo; }));
    EXPECT_TRUE(goTo->choiceButton(GoToChoice::time)->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), goTo->box());
    goTo->box()->selectAll();
    type(QStringLiteral("2024-03-11 08:01:00"));
    press(Qt::Key_Return);
  }});
  press(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(answers.unanswered(), 0u);
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return frame->components().status_->statusText().starts_with(u"Go To Time: nearest record");
  })) << toUtf8(frame->components().status_->statusText());
  EXPECT_EQ(active().caret, lineOffset(61));
  focusView();
  press(Qt::Key_Down);
  EXPECT_TRUE(test::waitForQtCondition([&] { return frame->components().status_->statusText().empty(); }))
      << toUtf8(frame->components().status_->statusText());
}

// Ctrl+J shows the view the panel showed last (Search Results the first time) and hides the panel again.
TEST_F(FrameGoToKeysTest, CtrlJShowsTheToolViewShownLast) {
  press(Qt::Key_J, Qt::ControlModifier);
  CToolPanel* panel = frame->components().bottomPanel_->toolPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(frame->settings().bottomPanel.visible);
  EXPECT_EQ(panel->currentKey(), frame->settings().bottomPanel.tab);
  EXPECT_EQ(panel->currentKey(), u"search");
  frame->dispatchCommand(cmd::kRecordView);
  EXPECT_EQ(panel->currentKey(), u"line");
  view()->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(test::waitForQtCondition([&] { return QApplication::focusWidget() == view(); }));
  press(Qt::Key_J, Qt::ControlModifier);
  EXPECT_FALSE(frame->settings().bottomPanel.visible);
  EXPECT_TRUE(panel->isHidden());
  ASSERT_TRUE(test::waitForQtCondition([&] { return QApplication::focusWidget() == view(); }));
  press(Qt::Key_J, Qt::ControlModifier);
  EXPECT_FALSE(panel->isHidden());
  EXPECT_EQ(panel->currentKey(), u"line");
}

}  // namespace
}  // namespace qv::app
