#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#include <QApplication>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <string>

#include "app/commands/CommandIds.h"
#include "app/explorer/IExplorerTerminals.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/ShownFrame.h"
#include "app/frame/support/TabMenuChoice.h"
#include "app/status/StatusComponent.h"
#include "app/terminal/CTerminalSurface.h"
#include "app/terminal/CTerminalView.h"
#include "app/views/render/RenderContext.h"
#include "core/base/Format.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/utf/Utf.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/QtWaitFor.h"
#include "terminal/profiles/ShellProfiles.h"
#include "terminal/session/ConsoleProcess.h"
#include "ui/tabstrip/CDocTabStrip.h"

namespace qv {
namespace {

using app::CTerminalView;

std::string lineText(const TerminalLineView& line) {
  std::string out;
  for (std::size_t i = 0; i < line.count; ++i) {
    if (line.cells[i].width != 0) appendCodePointUtf8(out, line.cells[i].codepoint);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string rowText(const TerminalScreen& screen, int row) {
  return lineText(screen.rowAt(row));
}

std::string screenText(const TerminalSession& session) {
  return session.withScreen([](const TerminalScreen& screen) {
    std::string text;
    for (int row = 0; row < screen.rows(); ++row) text += rowText(screen, row) + "\n";
    return text;
  });
}

class FrameTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The plain POSIX shell: no start-up files of the user's own shell to wait for.
    if (::access("/bin/sh", X_OK) != 0) GTEST_SKIP() << "no /bin/sh on this system";
    savedShell = std::getenv("SHELL") != nullptr ? std::getenv("SHELL") : "";
    ::setenv("SHELL", "/bin/sh", 1);
    frame = test::makeShownFrame(start, folder);
    ASSERT_NE(frame, nullptr);
  }
  // New Terminal as the user chooses it from the menu.
  CTerminalView* newTerminal() {
    QAction* item = test::openedMenuItem(*frame->menuBar(), app::cmd::kNewTerminal);
    EXPECT_NE(item, nullptr);
    if (item == nullptr) return nullptr;
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    CTerminalView* view = test::toolViewOf<CTerminalView>(*frame);
    // What the user types next goes to the new terminal.
    EXPECT_TRUE(view != nullptr && test::waitForQtCondition([view] { return view->surface()->hasFocus(); }));
    return view;
  }
  TerminalSession& session(CTerminalView& view) { return *view.current()->session; }
  // Types the text and Enter on the surface, as keys.
  void type(CTerminalView& view, const QString& text) {
    QTest::keyClicks(view.surface(), text);
    QTest::keyClick(view.surface(), Qt::Key_Return);
  }
  bool shows(CTerminalView& view, const std::string& text) {
    return test::waitForQtCondition(
        [&] { return screenText(session(view)).find(text) != std::string::npos; });
  }

  void TearDown() override {
    frame.reset();
    if (savedShell.empty()) {
      ::unsetenv("SHELL");
    } else {
      ::setenv("SHELL", savedShell.c_str(), 1);
    }
  }

  std::string savedShell;
  test::TempFolder folder;
  app::WindowStartRequest start;
  std::unique_ptr<app::CMainFrame> frame;
};

TEST_F(FrameTerminalTest, NewTerminalRunsTypedCommandsWithTheirAttributes) {
  CTerminalView* view = newTerminal();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->entries().size(), 1U);
  ASSERT_EQ(session(*view).state(), TerminalSession::State::running) << toUtf8(session(*view).errorText());
  EXPECT_TRUE(view->surface()->isVisible());
  type(*view, QStringLiteral("printf 'A\\033[1;31mRED\\033[0m \\033[4mU\\033[0m \\344\\270\\255|\\n'"));
  ASSERT_TRUE(shows(*view, "ARED U \xE4\xB8\xAD|"));
  const auto cells = session(*view).withScreen([](const TerminalScreen& screen) {
    // The prompt that follows may have scrolled the line off the screen: the scrollback is read too.
    const auto last = static_cast<std::int64_t>(screen.linesScrolledOff()) + screen.rows();
    for (std::int64_t number = screen.firstLine(); number < last; ++number) {
      // The shell may print its prompt after the echo of what was typed early: the output then follows
      // the prompt on its row.
      const TerminalLineView line = screen.lineAt(number);
      for (std::size_t at = 0; at + 10 <= line.count; ++at) {
        if (line.cells[at].codepoint == U'A' && line.cells[at + 1].codepoint == U'R' &&
            line.cells[at + 2].codepoint == U'E' && line.cells[at + 3].codepoint == U'D')
          return std::vector<TerminalCell>(line.cells + at, line.cells + at + 10);
      }
    }
    return std::vector<TerminalCell>();
  });
  ASSERT_EQ(cells.size(), 10U) << screenText(session(*view));
  auto styleOf = [&](int col) {
    return session(*view).withScreen([&](const TerminalScreen& s) { return s.style(cells[col].style); });
  };
  EXPECT_EQ(styleOf(0).flags, 0);
  EXPECT_EQ(styleOf(1).fg, terminal_color::palette(1));
  EXPECT_EQ(styleOf(1).flags, terminal_flags::kBold);
  EXPECT_EQ(styleOf(5).flags, terminal_flags::kUnderline);
  EXPECT_EQ(cells[7].width, 2);
  EXPECT_EQ(cells[8].width, 0);
  EXPECT_EQ(cells[9].codepoint, U'|');

  // A second terminal is a second tab; the badge counts them.
  QTest::keyClick(view->surface(), Qt::Key_QuoteLeft, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(view->entries().size(), 2U);
  EXPECT_EQ(view->badge(), u"2");
  EXPECT_EQ(view->tabStrip()->tabs().size(), 2U);

  // Ctrl+Shift+Page Down and Page Up step through the terminals, around the ends, and keep the keys.
  ASSERT_EQ(view->current(), view->entries()[1].get());
  QTest::keyClick(view->surface(), Qt::Key_PageDown, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(view->current(), view->entries()[0].get());
  EXPECT_TRUE(view->surface()->hasFocus());
  QTest::keyClick(view->surface(), Qt::Key_PageUp, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(view->current(), view->entries()[1].get());
  QTest::keyClick(view->surface(), Qt::Key_PageUp, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(view->current(), view->entries()[0].get());
}

TEST_F(FrameTerminalTest, TheAlternateScreenAndBack) {
  const std::u16string pager =
      findProgram(u"less", utf8ToUtf16(std::getenv("PATH") ? std::getenv("PATH") : ""));
  if (pager.empty()) GTEST_SKIP() << "less is not installed";
  CTerminalView* view = newTerminal();
  ASSERT_NE(view, nullptr);
  type(*view, QStringLiteral("echo before; less /etc/hostname"));
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return session(*view).withScreen([](const TerminalScreen& s) { return s.alternateActive(); });
  }));
  QTest::keyClick(view->surface(), Qt::Key_Q);
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return !session(*view).withScreen([](const TerminalScreen& s) { return s.alternateActive(); });
  }));
  EXPECT_TRUE(shows(*view, "before"));
}

TEST_F(FrameTerminalTest, ResizingThePanelReachesTheShell) {
  CTerminalView* view = newTerminal();
  ASSERT_NE(view, nullptr);
  frame->resize(1000, 700);
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return session(*view).hasSize(view->surface()->terminalSize().columns,
                                  view->surface()->terminalSize().rows);
  }));
  const std::string expected = std::to_string(view->surface()->terminalSize().rows) + " " +
                               std::to_string(view->surface()->terminalSize().columns);
  type(*view, QStringLiteral("stty size"));
  EXPECT_TRUE(shows(*view, expected)) << screenText(session(*view));
}

TEST_F(FrameTerminalTest, ResizingReachesTheShellOnlyAfterItPauses) {
  CTerminalView* view = newTerminal();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return session(*view).hasSize(view->surface()->terminalSize().columns,
                                  view->surface()->terminalSize().rows);
  }));
  const int columnsBefore = view->surface()->terminalSize().columns;
  frame->resize(frame->width() + 200, frame->height());
  // Layout and resize events only: no timer has had its turn yet.
  for (int i = 0; i < 5; ++i) QCoreApplication::sendPostedEvents();
  ASSERT_NE(view->surface()->terminalSize().columns, columnsBefore);
  EXPECT_FALSE(
      session(*view).hasSize(view->surface()->terminalSize().columns, view->surface()->terminalSize().rows));
  EXPECT_TRUE(test::waitForQtCondition([&] {
    return session(*view).hasSize(view->surface()->terminalSize().columns,
                                  view->surface()->terminalSize().rows);
  }));
}

// A window squeezed until the terminal holds fewer than 20 columns: a new shell starts at 80 by 24 and
// keeps that grid rather than folding every line into a few columns.
TEST_F(FrameTerminalTest, ASqueezedTerminalKeepsAUsableGrid) {
  CTerminalView* view = newTerminal();
  ASSERT_NE(view, nullptr);
  frame->resize(120, frame->height());
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return view->surface()->fittedSize().columns < app::CTerminalSurface::kMinColumns;
  })) << view->surface()->width();
  QTest::keyClick(view->surface(), Qt::Key_QuoteLeft, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(view->entries().size(), 2U);
  EXPECT_TRUE(session(*view).hasSize(80, 24));
  type(*view, QStringLiteral("stty size"));
  EXPECT_TRUE(shows(*view, "24 80")) << screenText(session(*view));
}

TEST_F(FrameTerminalTest, ScrollingBackShowsHowFarUntilTypingReturns) {
  CTerminalView* view = newTerminal();
  ASSERT_NE(view, nullptr);
  type(*view, QStringLiteral("i=0; while [ $i -lt 1200 ]; do i=$((i+1)); echo n$i; done"));
  ASSERT_TRUE(shows(*view, "n1200"));
  const int page = std::max(1, view->surface()->terminalSize().rows - 1);
  const int pages = 1000 / page + 1;
  for (int i = 0; i < pages; ++i) QTest::keyClick(view->surface(), Qt::Key_PageUp, Qt::ShiftModifier);
  view->surface()->repaint();
  const std::int64_t offset = view->current()->scrollOffset;
  ASSERT_GE(offset, 1000);
  EXPECT_EQ(view->surface()->frame().notice,
            format(u"Scrolled back {} lines - type or press Shift+PgDn to return",
                   formatThousands(static_cast<std::uint64_t>(offset))));
  EXPECT_NE(view->surface()->frame().notice.find(u","), std::u16string::npos);
  QTest::keyClicks(view->surface(), QStringLiteral("x"));
  view->surface()->repaint();
  EXPECT_TRUE(view->surface()->frame().notice.empty());
}

TEST_F(FrameTerminalTest, TheRefusalOfANinthTerminalGoesWhenTerminalsClose) {
  CTerminalView* view = newTerminal();
  ASSERT_NE(view, nullptr);
  for (int i = 0; i < 8 && view->entries().size() < CTerminalView::kMaxTerminals; ++i)
    QTest::keyClick(view->surface(), Qt::Key_QuoteLeft, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(view->surface(), Qt::Key_QuoteLeft, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(view->entries().size(), CTerminalView::kMaxTerminals);
  EXPECT_EQ(frame->components().status_->statusText(), u"At most 8 terminals can be open; close one first.");
  view->ask = [](const std::u16string&, const std::u16string&, const std::u16string&) { return true; };
  for (int i = 0; i < 8 && !view->entries().empty(); ++i)
    QTest::keyClick(view->surface(), Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(view->entries().empty());
  EXPECT_NE(frame->components().status_->statusText(), u"At most 8 terminals can be open; close one first.");
}

TEST_F(FrameTerminalTest, TheGridUsesTheViewerFontAndFollowsItsSize) {
  CTerminalView* view = newTerminal();
  ASSERT_NE(view, nullptr);
  const RenderContext* context = frame->renderContext();
  ASSERT_NE(context, nullptr);
  const auto expectViewerFont = [&] {
    view->surface()->repaint();
    EXPECT_EQ(view->surface()->renderer().font(), context->textFormat.font);
    EXPECT_EQ(view->surface()->metrics().height, static_cast<int>(std::lround(context->metrics.lineHeight)));
    EXPECT_EQ(view->surface()->metrics().width, static_cast<int>(std::lround(context->metrics.charWidth)));
  };
  expectViewerFont();
  frame->dispatchCommand(app::cmd::kBiggerFont);
  frame->dispatchCommand(app::cmd::kBiggerFont);
  expectViewerFont();
  // The shell is given the rows and columns that fit the larger cells.
  EXPECT_TRUE(test::waitForQtCondition([&] {
    return session(*view).hasSize(view->surface()->terminalSize().columns,
                                  view->surface()->terminalSize().rows);
  }));
}

TEST_F(FrameTerminalTest, ClosingTheTabEndsTheShellAndItsChildren) {
  CTerminalView* view = newTerminal();
  ASSERT_NE(view, nullptr);
  int asked = 0;
  view->ask = [&asked](const std::u16string& heading, const std::u16string&, const std::u16string& button) {
    ++asked;
    EXPECT_EQ(heading, u"Close the terminal?");
    EXPECT_EQ(button, u"Close Terminal");
    return true;
  };
  type(*view, QStringLiteral("sleep 300 & echo started"));
  ASSERT_TRUE(shows(*view, "started"));
  ASSERT_TRUE(test::waitForQtCondition([&] { return session(*view).activeProcessCount() >= 2; }));
  const std::uint32_t shell = session(*view).processId();
  QTest::keyClick(view->surface(), Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(view->entries().empty());
  EXPECT_EQ(countSessionProcesses(shell), 0U);
  EXPECT_NE(::kill(static_cast<pid_t>(shell), 0), 0);
}

TEST_F(FrameTerminalTest, OpenTerminalHereStartsInTheFolder) {
  const std::string logs = folder.path("logs here");
  std::filesystem::create_directories(logs);
  test::openFileInFrame(*frame, folder.write("logs here/app.log", "one line\n"));
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->activeDocument() != nullptr; }));
  frame->dispatchCommand(40345);  // the tab menu's and the Inspector's Open Terminal Here
  CTerminalView* view = test::toolViewOf<CTerminalView>(*frame);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->entries().size(), 1U);
  EXPECT_EQ(view->current()->startFolder, utf8ToUtf16(logs));
  type(*view, QStringLiteral("pwd"));
  EXPECT_TRUE(shows(*view, logs));

  test::peerOf<app::IExplorerTerminals>(*frame).openTerminalHere(u"/nonexistent/folder");
  EXPECT_EQ(view->entries().size(), 1U);

  // The file's folder went away while its tab stayed: the tab menu's Open Terminal Here names it and opens
  // no terminal elsewhere.
  std::filesystem::remove_all(logs);
  test::chooseInTabMenu(*frame, 0, QStringLiteral("Open &Terminal Here"));
  EXPECT_EQ(view->entries().size(), 1U);
  EXPECT_EQ(frame->components().status_->statusText(),
            u"This folder cannot be opened in a terminal: " + utf8ToUtf16(logs));
  EXPECT_TRUE(frame->components().status_->statusIsProblem());
}

TEST_F(FrameTerminalTest, AShellThatEndsAtOnceShowsItsEndAndRestartsWithEnter) {
  CTerminalView* view = newTerminal();
  ASSERT_NE(view, nullptr);
  type(*view, QStringLiteral("exit 7"));
  ASSERT_TRUE(
      test::waitForQtCondition([&] { return session(*view).state() == TerminalSession::State::exited; }));
  EXPECT_EQ(session(*view).exitCode(), 7U);
  EXPECT_NE(view->tabStrip()->tabs()[0].title.find(u"(exited)"), std::u16string::npos);
  view->surface()->repaint();
  EXPECT_EQ(view->surface()->frame().notice, u"Process exited with code 7 - press Enter to restart");
  EXPECT_FALSE(view->surface()->frame().noticeIsError);
  EXPECT_EQ(view->surface()->frame().cursorCol, -1);
  QTest::keyClick(view->surface(), Qt::Key_Return);
  EXPECT_EQ(session(*view).state(), TerminalSession::State::running);
}

// While the terminal has the focus the window's accelerators are the shell's (Ctrl+B toggles the Explorer
// elsewhere); the terminal's few application keys still reach the window (Ctrl+J toggles the panel).
TEST_F(FrameTerminalTest, TheShellTakesTheWindowsAcceleratorsButNotItsApplicationKeys) {
  CTerminalView* view = newTerminal();
  ASSERT_NE(view, nullptr);
  const auto explorerShown = [&] {
    QAction* item = test::openedMenuItem(*frame->menuBar(), app::cmd::kExplorer);
    return item != nullptr && item->isChecked();
  };
  const bool explorer = explorerShown();
  QTest::keyClick(view->surface(), Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(explorerShown(), explorer);
  EXPECT_TRUE(view->surface()->hasFocus());
  QTest::keyClick(view->surface(), Qt::Key_J, Qt::ControlModifier);
  EXPECT_FALSE(view->surface()->isVisible());
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  QTest::keyClick(focus, Qt::Key_B, Qt::ControlModifier);
  EXPECT_NE(explorerShown(), explorer);
}

// The close question counts the shells still running; one that ended is no work to lose.
TEST_F(FrameTerminalTest, TheCloseQuestionCountsTheShellsStillRunning) {
  EXPECT_EQ(frame->runningWork().terminalSessions, 0U);
  CTerminalView* view = newTerminal();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(session(*view).state(), TerminalSession::State::running);
  EXPECT_EQ(frame->runningWork().terminalSessions, 1U);
  type(*view, QStringLiteral("exit"));
  ASSERT_TRUE(
      test::waitForQtCondition([&] { return session(*view).state() == TerminalSession::State::exited; }));
  EXPECT_EQ(frame->runningWork().terminalSessions, 0U);
}

}  // namespace
}  // namespace qv
