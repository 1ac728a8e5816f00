// The terminal surface's mouse, wheel and clipboard, through a real terminal tab of the main window.

#include <gtest/gtest.h>
#include <unistd.h>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QStyleHints>
#include <QTest>
#include <QWheelEvent>

#include <string>

#include "app/commands/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/ShownFrame.h"
#include "app/status/StatusComponent.h"
#include "app/terminal/CTerminalSurface.h"
#include "app/terminal/CTerminalView.h"
#include "core/text/utf/Utf.h"
#include "support/window/ModalAnswers.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/QtWaitFor.h"
#include "ui/base/QtText.h"
#include "ui/dialogs/MessageDlg.h"

namespace qv {
namespace {

using app::CTerminalSurface;
using app::CTerminalView;

std::string allLinesText(const TerminalSession& session) {
  return session.withScreen([](const TerminalScreen& screen) {
    std::string text;
    const auto last = static_cast<std::int64_t>(screen.linesScrolledOff()) + screen.rows();
    for (std::int64_t number = screen.firstLine(); number < last; ++number) {
      const TerminalLineView line = screen.lineAt(number);
      for (std::size_t i = 0; i < line.count; ++i)
        if (line.cells[i].width != 0) appendCodePointUtf8(text, line.cells[i].codepoint);
      while (!text.empty() && text.back() == ' ') text.pop_back();
      text += "\n";
    }
    return text;
  });
}

class FrameTerminalInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The plain POSIX shell: no start-up files of the user's own shell to wait for.
    if (::access("/bin/sh", X_OK) != 0) GTEST_SKIP() << "no /bin/sh on this system";
    savedShell = std::getenv("SHELL") != nullptr ? std::getenv("SHELL") : "";
    ::setenv("SHELL", "/bin/sh", 1);
    frame = test::makeShownFrame(start, folder);
    ASSERT_NE(frame, nullptr);
    QAction* item = test::openedMenuItem(*frame->menuBar(), app::cmd::kNewTerminal);
    ASSERT_NE(item, nullptr);
    item->trigger();
    view = test::toolViewOf<CTerminalView>(*frame);
    ASSERT_NE(view, nullptr);
    surface = view->surface();
    ASSERT_TRUE(test::waitForQtCondition([this] { return surface->hasFocus(); }));
    ASSERT_EQ(session().state(), TerminalSession::State::running);
    // The shell's first prompt: what is typed before it is echoed ahead of the prompt, which then
    // starts the row the typed command prints on.
    ASSERT_TRUE(test::waitForQtCondition(
        [this] { return allLinesText(session()).find_first_not_of(" \n") != std::string::npos; }));
  }
  void TearDown() override {
    frame.reset();
    if (savedShell.empty()) {
      ::unsetenv("SHELL");
    } else {
      ::setenv("SHELL", savedShell.c_str(), 1);
    }
  }

  TerminalSession& session() { return *view->current()->session; }
  void type(const QString& text) {
    QTest::keyClicks(surface, text);
    QTest::keyClick(surface, Qt::Key_Return);
  }
  bool shows(const std::string& text) {
    return test::waitForQtCondition([&] { return allLinesText(session()).find(text) != std::string::npos; });
  }
  // Runs a command and waits for the line it prints, so what follows meets a quiet shell.
  void run(const std::string& command, const std::string& done) {
    type(QString::fromStdString(command + "; echo " + done));
    ASSERT_TRUE(shows("\n" + done + "\n")) << allLinesText(session());
  }
  // The centre of the cell at a column and a row of the visible screen.
  QPoint cell(int col, int row) const {
    const TerminalCellMetrics& m = surface->metrics();
    return QPoint(TerminalRenderer::kInset + col * m.width + m.width / 2,
                  TerminalRenderer::kInset + row * m.height + m.height / 2);
  }
  // The visible row that shows the text, or -1.
  int rowShowing(const std::string& text) {
    return session().withScreen([&](const TerminalScreen& screen) {
      for (int row = 0; row < screen.rows(); ++row) {
        const TerminalLineView line = screen.rowAt(row);
        std::string out;
        for (std::size_t i = 0; i < line.count; ++i) appendCodePointUtf8(out, line.cells[i].codepoint);
        if (out.rfind(text, 0) == 0) return row;
      }
      return -1;
    });
  }
  // A press and a release at a cell, at a time of the event's own clock (ms).
  void click(QPoint at, quint64 time, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent press(QEvent::MouseButtonPress, at, surface->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      modifiers);
    press.setTimestamp(time);
    QApplication::sendEvent(surface, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, surface->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, modifiers);
    release.setTimestamp(time + 1);
    QApplication::sendEvent(surface, &release);
  }
  std::u16string clipboard() const { return ui::fromQString(QGuiApplication::clipboard()->text()); }
  const TerminalSelection& selection() const { return view->current()->selection; }
  void wheel(int delta) {
    const QPointF at(cell(2, 2));
    QWheelEvent event(at, surface->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(surface, &event);
  }

  std::string savedShell;
  test::TempFolder folder;
  app::WindowStartRequest start;
  std::unique_ptr<app::CMainFrame> frame;
  CTerminalView* view = nullptr;
  CTerminalSurface* surface = nullptr;
};

// Text with line breaks runs line by line in a program without bracketed paste: the user is asked
// first, and Cancel pastes nothing. With bracketed paste on nothing is asked and the markers go round
// the text. Ctrl+V, Ctrl+Shift+V and Shift+Insert all paste.
TEST_F(FrameTerminalInputTest, SeveralLinesArePastedOnlyAfterTheQuestion) {
  QGuiApplication::clipboard()->setText(
      QStringLiteral("printf 'one-%s\\n' pasted\nprintf 'two-%s\\n' pasted\n"));
  std::u16string heading;
  std::u16string body;
  auto answer = [&](int button) {
    return [&, button](QWidget& dialog) {
      auto* message = qobject_cast<ui::CMessageDlg*>(&dialog);
      ASSERT_NE(message, nullptr);
      for (const QLabel* label : message->findChildren<QLabel*>()) {
        if (label->text().startsWith(QStringLiteral("Paste"))) heading = ui::fromQString(label->text());
        if (label->text().startsWith(QStringLiteral("The text"))) body = ui::fromQString(label->text());
      }
      ASSERT_NE(message->button(button), nullptr);
      message->button(button)->click();
    };
  };
  {
    test::ModalAnswers answers({answer(ui::kIdCancel)});
    QTest::keyClick(surface, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(answers.unanswered(), 0U);
  }
  EXPECT_EQ(heading, u"Paste 3 lines into the terminal?");
  EXPECT_EQ(
      body,
      u"The text contains line breaks. The program does not use bracketed paste, so each line break runs "
      u"the text before it as a command.");
  run("echo cancelled", "mark-1");
  EXPECT_EQ(allLinesText(session()).find("one-%s"), std::string::npos);
  {
    test::ModalAnswers answers({answer(1001)});
    QTest::keyClick(surface, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(answers.unanswered(), 0U);
  }
  // The shell's prompt may stand before the second line's output: the first was echoed ahead of it.
  EXPECT_TRUE(shows("one-pasted\n")) << allLinesText(session());
  EXPECT_TRUE(shows("two-pasted\n")) << allLinesText(session());

  // `cat -v` shows the bracketed-paste markers it receives; the question would block the test.
  run("printf '\\033[?2004h'", "mark-2");
  ASSERT_TRUE(session().inputModes().bracketedPaste);
  type(QStringLiteral("cat -v"));
  QGuiApplication::clipboard()->setText(QStringLiteral("left\nright"));
  {
    test::ModalAnswers answers({answer(ui::kIdCancel)});
    QTest::keyClick(surface, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(surface, Qt::Key_Return);
    EXPECT_TRUE(shows("^[[200~left\n"));
    EXPECT_TRUE(shows("right^[[201~\n"));
    EXPECT_EQ(answers.unanswered(), 1U);
  }
  QTest::keyClick(surface, Qt::Key_D, Qt::ControlModifier);
}

// The clipboard is read up to 32,768 characters; a longer text is refused with a message and nothing
// is sent.
TEST_F(FrameTerminalInputTest, ALongClipboardTextIsRefused) {
  // A raw terminal passes the whole paste to `head`, which counts it. The markers are printed from
  // pieces, so the echo of the command line never shows them.
  type(
      QStringLiteral("stty raw -echo; printf 'raw-%s\\n' ready; head -c 32768 | wc -c | sed s/^/count=/; "
                     "stty sane; printf 'count-%s\\n' done"));
  ASSERT_TRUE(shows("raw-ready")) << allLinesText(session());
  QGuiApplication::clipboard()->setText(QString(32769, QLatin1Char('x')));
  frame->setStatus(u"");
  QTest::keyClick(surface, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(frame->components().status_->statusText(),
            u"The clipboard text is too long to paste into the terminal (more than 32,768 characters).");
  QGuiApplication::clipboard()->setText(QString(32768, QLatin1Char('y')));
  frame->setStatus(u"");
  QTest::keyClick(surface, Qt::Key_V, Qt::ControlModifier);
  EXPECT_TRUE(shows("count=32768")) << allLinesText(session());
  EXPECT_TRUE(shows("count-done"));
  EXPECT_EQ(frame->components().status_->statusText(), u"");
}

// Two clicks select a word, three the whole line however short, a fourth starts over; Ctrl+Shift+C
// copies the selection, while Ctrl+C still interrupts the program.
TEST_F(FrameTerminalInputTest, ClicksSelectWordsAndLinesAndCopy) {
  run("printf 'alpha beta-gamma %s\\n' delta", "mark-1");
  const int row = rowShowing("alpha beta-gamma delta");
  ASSERT_GE(row, 0) << allLinesText(session());
  const QPoint at = cell(8, row);
  click(at, 1000);
  EXPECT_FALSE(selection().active);
  click(at, 1100);
  ASSERT_TRUE(selection().active);
  QTest::keyClick(surface, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(clipboard(), u"beta-gamma");
  EXPECT_EQ(frame->components().status_->statusText(), u"Copied from the terminal (10 characters)");
  click(at, 1200);
  QTest::keyClick(surface, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(clipboard().substr(0, 22), u"alpha beta-gamma delta");
  EXPECT_EQ(selection().anchor.col, 0);
  EXPECT_EQ(selection().end.col, session().withScreen([](const TerminalScreen& s) { return s.cols(); }) - 1);
  click(at, 1300);
  EXPECT_FALSE(selection().active);
  EXPECT_EQ(selection().anchor, selection().end);
  // Too slow for a series: a new single click.
  click(at, 1400);
  click(at, 1400 + static_cast<quint64>(QGuiApplication::styleHints()->mouseDoubleClickInterval()) + 1);
  EXPECT_FALSE(selection().active);

  type(QStringLiteral("cat"));
  ASSERT_TRUE(test::waitForQtCondition([&] { return session().activeProcessCount() >= 2; }))
      << allLinesText(session());
  click(at, 5000);
  click(at, 5100);
  ASSERT_TRUE(selection().active);
  QTest::keyClick(surface, Qt::Key_C, Qt::ControlModifier);
  EXPECT_FALSE(selection().active);
  EXPECT_TRUE(test::waitForQtCondition([&] { return session().activeProcessCount() == 1; }))
      << allLinesText(session());
}

// A drag with Alt held selects a block of columns across rows.
TEST_F(FrameTerminalInputTest, AltDragSelectsABlock) {
  run("printf 'abcdef\\nghijkl\\n'", "mark-1");
  const int row = rowShowing("abcdef");
  ASSERT_GE(row, 0) << allLinesText(session());
  QTest::mousePress(surface, Qt::LeftButton, Qt::AltModifier, cell(1, row));
  QMouseEvent move(QEvent::MouseMove, cell(3, row + 1), surface->mapToGlobal(cell(3, row + 1)), Qt::NoButton,
                   Qt::LeftButton, Qt::AltModifier);
  QApplication::sendEvent(surface, &move);
  QTest::mouseRelease(surface, Qt::LeftButton, Qt::AltModifier, cell(3, row + 1));
  ASSERT_TRUE(selection().active);
  EXPECT_TRUE(selection().block);
  QTest::keyClick(surface, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(clipboard(), u"bcd\r\nhij");
}

// The wheel scrolls back through the scrollback, keeping part notches for later; a full-screen program
// that asked for no mouse reports gets the arrow keys instead, all in one write.
TEST_F(FrameTerminalInputTest, TheWheelScrollsOrSendsArrowKeys) {
  QApplication::setWheelScrollLines(3);
  run("seq 1 200", "mark-1");
  wheel(60);
  EXPECT_EQ(view->current()->scrollOffset, 0);
  wheel(60);
  EXPECT_EQ(view->current()->scrollOffset, 3);
  QTest::keyClick(surface, Qt::Key_PageUp, Qt::ShiftModifier);
  const std::int32_t rows = session().withScreen([](const TerminalScreen& s) { return s.rows(); });
  EXPECT_EQ(view->current()->scrollOffset, 3 + std::max(1, rows - 1));
  // Typing goes back to the bottom first.
  type(QStringLiteral("printf '\\033[?1049h'; cat -v"));
  EXPECT_EQ(view->current()->scrollOffset, 0);
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return session().withScreen([](const TerminalScreen& s) { return s.alternateActive(); }); }));
  wheel(120);
  QTest::keyClick(surface, Qt::Key_Return);
  EXPECT_TRUE(shows("^[[A^[[A^[[A\n")) << allLinesText(session());
  QTest::keyClick(surface, Qt::Key_D, Qt::ControlModifier);
  // With mouse tracking asked for, the wheel sends no keys.
  type(QStringLiteral("printf '\\033[?1000h'; cat -v"));
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return session().withScreen([](const TerminalScreen& s) { return s.mouseTracking() == 1000; });
  }));
  wheel(-120);
  type(QStringLiteral("after"));
  EXPECT_TRUE(shows("\nafter\n")) << allLinesText(session());
  EXPECT_EQ(allLinesText(session()).find("^[[B"), std::string::npos);
  QTest::keyClick(surface, Qt::Key_D, Qt::ControlModifier);
}

}  // namespace
}  // namespace qv
