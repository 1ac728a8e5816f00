// The Terminal view's find bar, tab menu and new-terminal menu, as a user meets them in the main window:
// keys on the surface and in the find box, right-clicks on the tab strip, items chosen in the menus.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/commands/CommandIds.h"
#include "app/dialogs/TextPromptDlg.h"
#include "app/explorer/CExplorerPanel.h"
#include "app/explorer/IExplorerTerminals.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/ShownFrame.h"
#include "app/status/StatusComponent.h"
#include "app/terminal/CTerminalFindBar.h"
#include "app/terminal/CTerminalSurface.h"
#include "app/terminal/CTerminalView.h"
#include "core/text/utf/Utf.h"
#include "support/window/ModalAnswers.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/QtWaitFor.h"
#include "terminal/profiles/ShellProfiles.h"
#include "ui/MenuDriver.h"
#include "ui/iconbutton/CIconButton.h"
#include "ui/tabstrip/CDocTabStrip.h"

namespace qv {
namespace {

using app::CTerminalView;
using app::TerminalEntry;

// Walks the absolute line numbers, so the result holds the scrollback as well as the visible rows.
// Cells of width 0 add nothing, and trailing spaces are cut from each line, which lets a test look
// for a whole line end such as "-xzebra2\ndone".
std::string keptText(const TerminalSession& session) {
  return session.withScreen([](const TerminalScreen& screen) {
    std::string text;
    // Line numbers keep counting as lines scroll off. With 200 lines scrolled off and 24 rows on
    // screen, last is 224 and the bottom row is number 223.
    const auto last = static_cast<std::int64_t>(screen.linesScrolledOff()) + screen.rows();
    for (std::int64_t number = screen.firstLine(); number < last; ++number) {
      const TerminalLineView line = screen.lineAt(number);
      for (std::size_t i = 0; i < line.count; ++i) {
        if (line.cells[i].width != 0) appendCodePointUtf8(text, line.cells[i].codepoint);
      }
      while (!text.empty() && text.back() == ' ') text.pop_back();
      // The break also stops the trimming of the row after it: a blank row loses only its own
      // spaces and stays in the text as an empty line.
      text += "\n";
    }
    return text;
  });
}

// What the user sees of a menu that opened: each item's text and whether it is enabled.
struct SeenItem {
  // The action's raw text, with its mnemonic ampersand and whatever follows the tab. Lookups must
  // spell all of it, as in "&Copy\tCtrl+Shift+C".
  QString text;
  bool enabled = false;
  // Compared with null only. The list is read after the menu has closed, and nothing here keeps
  // the submenu alive.
  QMenu* submenu = nullptr;
};

// Each test drives a real window with real shells. A menu test goes through throughMenu, which
// returns what the menu showed before the choice took effect, so the returned items describe the
// state before and the view describes the state after.
class FrameTerminalMenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::access("/bin/sh", X_OK) != 0) GTEST_SKIP() << "no /bin/sh on this system";
    // A missing variable is kept as an empty string, because a std::string can't be built from a
    // null pointer; restore turns the empty string back into an unset variable.
    savedShell = std::getenv("SHELL") != nullptr ? std::getenv("SHELL") : "";
    savedPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    ::setenv("SHELL", "/bin/sh", 1);
    // SHELL is set before the window exists, so its terminals come up with sh as the default
    // profile. The tests rely on that name, for instance in "sh\t(default)".
    frame = test::makeShownFrame(start, folder);
    ASSERT_NE(frame, nullptr);
  }
  void TearDown() override {
    // The window goes first, so that it and its terminals end while the test's environment is
    // still in place.
    frame.reset();
    restore("SHELL", savedShell);
    restore("PATH", savedPath);
  }
  static void restore(const char* name, const std::string& value) {
    if (value.empty()) {
      ::unsetenv(name);
    } else {
      ::setenv(name, value.c_str(), 1);
    }
  }

  // Returns null when the menu item or the view is absent, so callers assert on the result; a
  // fatal assertion can't be used in a function that returns a value. The wait for focus matters
  // because the keys that follow are meant for the surface.
  CTerminalView* newTerminal() {
    QAction* item = test::openedMenuItem(*frame->menuBar(), app::cmd::kNewTerminal);
    EXPECT_NE(item, nullptr);
    if (item == nullptr) return nullptr;
    item->trigger();
    CTerminalView* view = test::toolViewOf<CTerminalView>(*frame);
    EXPECT_TRUE(view != nullptr && test::waitForQtCondition([view] { return view->surface()->hasFocus(); }));
    return view;
  }
  // Another terminal with the key the surface offers.
  void anotherTerminal(CTerminalView& view) {
    // Nothing is waited for here: callers read the number of entries straight after the key.
    QTest::keyClick(view.surface(), Qt::Key_QuoteLeft, Qt::ControlModifier | Qt::ShiftModifier);
  }
  void type(CTerminalView& view, const QString& text) {
    QTest::keyClicks(view.surface(), text);
    QTest::keyClick(view.surface(), Qt::Key_Return);
  }
  // Looks at the current terminal afresh on each poll, so there must be one. The echo of a typed
  // command is part of the text searched, so a text that also stands in the command can be found
  // before the command has printed it.
  bool shows(CTerminalView& view, const std::string& text) {
    return test::waitForQtCondition(
        [&] { return keptText(*view.current()->session).find(text) != std::string::npos; });
  }
  // An inactive selection gives an empty string, so comparing with the expected text also checks
  // that something is selected.
  std::u32string selected(CTerminalView& view) {
    const TerminalEntry& entry = *view.current();
    return entry.selection.active ? entry.session->selectionText(entry.selection) : std::u32string();
  }

  // Opens the menu with `open`, records its items, then picks `choice` (in `within`, a submenu's title, when
  // given) with the keyboard, or closes the menu when `choice` is empty.
  std::vector<SeenItem> throughMenu(const std::function<void()>& open, const QString& choice,
                                    const QString& within = {}) {
    std::vector<SeenItem> seen;
    bool opened = false;
    // The handler is set before open() runs and refers to locals of this function, so the menu has
    // to open and close again before open() returns.
    ui::test::whenMenuOpens([&](QMenu& menu) {
      opened = true;
      for (QAction* action : menu.actions()) {
        // Separators are left out, so the first and last entries of the result are real items.
        // Only the outer menu is recorded; a submenu shows up as the pointer of its item.
        if (!action->isSeparator()) seen.push_back({action->text(), action->isEnabled(), action->menu()});
      }
      QMenu* target = &menu;
      if (!within.isEmpty()) {
        for (QAction* action : menu.actions()) {
          if (action->text() != within || action->menu() == nullptr) continue;
          menu.setActiveAction(action);
          // The Right key opens the submenu of the active item, as it does for a user. From here
          // on the choice is looked up in that submenu instead of the outer menu.
          QTest::keyClick(&menu, Qt::Key_Right);
          target = action->menu();
        }
        // The target is still the outer menu when no item has that title, and it is hidden when
        // the key did not open it. The menu is closed in both cases, so the test goes on with a
        // failure instead of an open popup.
        if (target == &menu || !target->isVisible()) {
          ADD_FAILURE() << "no submenu " << within.toStdString();
          menu.close();
          return;
        }
      }
      for (QAction* action : target->actions()) {
        // The text must match in full. An empty choice matches nothing, so the loop runs out and
        // the menu is closed below without a failure.
        if (choice.isEmpty() || action->text() != choice) continue;
        EXPECT_TRUE(action->isEnabled()) << choice.toStdString();
        target->setActiveAction(action);
        QTest::keyClick(target, Qt::Key_Return);
        return;
      }
      if (!choice.isEmpty()) ADD_FAILURE() << "no item " << choice.toStdString();
      menu.close();
    });
    open();
    // Catches a click that brought up no menu; the list would then be empty and the choice never
    // made.
    EXPECT_TRUE(opened);
    return seen;
  }
  std::vector<SeenItem> tabMenu(CTerminalView& view, std::size_t tab, const QString& choice) {
    app::CDocTabStrip& strip = *view.tabStrip();
    return throughMenu(
        [&] {
          // The tab is checked at the moment of the click. An index past the end is reported and
          // no click is sent, so the rectangle list is never read beyond its end.
          EXPECT_LT(tab, strip.tabRects().size());
          if (tab < strip.tabRects().size())
            QTest::mouseClick(&strip, Qt::RightButton, Qt::NoModifier, strip.tabRects()[tab].center());
        },
        choice);
  }
  // The + button's arrow.
  std::vector<SeenItem> newTerminalMenu(CTerminalView& view, const QString& choice,
                                        const QString& within = {}) {
    // The arrow has a rectangle of its own. A click in newRect(), next to it in use, starts a
    // terminal at once without a menu.
    app::CDocTabStrip& strip = *view.tabStrip();
    return throughMenu(
        [&] { QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, strip.newMenuRect().center()); },
        choice, within);
  }
  // The pointer leads into the given vector, so callers keep that vector in a variable for as long
  // as they use the result.
  static const SeenItem* item(const std::vector<SeenItem>& items, const QString& text) {
    for (const SeenItem& seen : items) {
      if (seen.text == text) return &seen;
    }
    return nullptr;
  }
  // An answer to the text prompt: the text typed over the initial one, then OK; the initial text is kept.
  test::ModalAnswers::Step answerPrompt(const QString& typed, QString* initial = nullptr) {
    // The typed text is copied into the step, but the initial text is written through the pointer
    // when the dialog opens, so that string must outlive the ModalAnswers object.
    return [typed, initial](QWidget& dialog) {
      auto* prompt = qobject_cast<app::CTextPromptDlg*>(&dialog);
      ASSERT_NE(prompt, nullptr);
      if (initial != nullptr) *initial = prompt->editBox()->text();
      // The old text is deleted explicitly. With an empty answer no keys are typed, and the
      // initial text would otherwise stay in the box and be accepted.
      prompt->editBox()->selectAll();
      QTest::keyClick(prompt->editBox(), Qt::Key_Delete);
      QTest::keyClicks(prompt->editBox(), typed);
      QTest::keyClick(prompt->editBox(), Qt::Key_Return);
    };
  }
  // A folder put first on PATH with stand-ins for pkexec and x-terminal-emulator; the stand-in terminal
  // writes its folder and arguments, one a line, to "launched".
  std::string fakeLaunchers(bool withPkexec) {
    const std::string bin = folder.path("bin");
    std::filesystem::create_directories(bin);
    const std::string record = folder.path("launched");
    folder.write("bin/x-terminal-emulator", "#!/bin/sh\nprintf '%s\\n' \"$PWD\" \"$@\" > '" + record +
                                                ".tmp'\nmv '" + record + ".tmp' '" + record + "'\n");
    ::chmod(folder.path("bin/x-terminal-emulator").c_str(), 0755);
    if (withPkexec) {
      folder.write("bin/pkexec", "#!/bin/sh\nexec \"$@\"\n");
      ::chmod(folder.path("bin/pkexec").c_str(), 0755);
    }
    ::setenv("PATH", (bin + ":" + savedPath).c_str(), 1);
    return record;
  }
  // Removing the file after reading makes the next call wait for a new launch instead of reading
  // the old one. If no launch comes, the wait fails and the result is empty.
  std::string launched(const std::string& record) {
    EXPECT_TRUE(test::waitForQtCondition([&] { return std::filesystem::exists(record); }));
    std::ifstream in(record);
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove(record);
    return text.str();
  }

  std::string savedShell;
  std::string savedPath;
  test::TempFolder folder;
  // Declared before the frame, like the folder, so that both are destroyed after the window that
  // was made from them.
  app::WindowStartRequest start;
  std::unique_ptr<app::CMainFrame> frame;
};

TEST_F(FrameTerminalMenusTest, TheFindBarSearchesOlderAndNewerTextAndScrollsToTheMatch) {
  CTerminalView* view = newTerminal();
  ASSERT_NE(view, nullptr);
  // The typed command holds none of the texts searched for: only the output does.
  type(*view, QStringLiteral("echo needle | sed 's/^/-/'; seq 1 200; echo XZEBRA1 xzebra2 | tr ' ' '\\n' | "
                             "sed 's/^/-/'; echo done"));
  // The output is -needle, the numbers 1 to 200, then -XZEBRA1, -xzebra2 and done on lines of
  // their own. The numbers push -needle into the scrollback while both zebra lines stay near the
  // bottom.
  ASSERT_TRUE(shows(*view, "-xzebra2\ndone"));

  QTest::keyClick(view->surface(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  app::CTerminalFindBar& bar = *view->findBar();
  ASSERT_TRUE(bar.isVisible());
  ASSERT_TRUE(bar.box()->hasFocus());
  // QRect::bottom() is the last row inside the rectangle, so the widget directly below starts one
  // further: a bar at top 30 with height 28 has bottom 57, and the surface starts at 58.
  EXPECT_EQ(view->surface()->geometry().top(), bar.geometry().bottom() + 1);
  QTest::keyClicks(bar.box(), QStringLiteral("-xzebra"));

  // Enter goes back from the bottom, without matching case at first.
  QTest::keyClick(bar.box(), Qt::Key_Return);
  // The match nearest the bottom comes first, here in -xzebra2. The selection covers the text
  // searched for and not the digit after it.
  EXPECT_EQ(selected(*view), U"-xzebra");
  EXPECT_TRUE(view->current()->selection.fromFind);
  QTest::keyClick(bar.box(), Qt::Key_Return);
  EXPECT_EQ(selected(*view), U"-XZEBRA");
  QTest::keyClick(bar.box(), Qt::Key_Return);
  // The search does not wrap round. A miss leaves the last match selected, which is where the
  // forward search below starts from.
  EXPECT_EQ(frame->components().status_->statusText(),
            u"\"-xzebra\" was not found further back (a terminal keeps its last 10,000 lines)");
  EXPECT_EQ(selected(*view), U"-XZEBRA");

  // Shift+Enter goes forward from the last match; with Match case only the exact text matches.
  QTest::mouseClick(bar.matchCaseButton(), Qt::LeftButton);
  ASSERT_TRUE(bar.matchCase());
  bar.box()->setFocus();
  QTest::keyClick(bar.box(), Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(selected(*view), U"-xzebra");
  QTest::keyClick(bar.box(), Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(frame->components().status_->statusText(), u"\"-xzebra\" was not found further down");

  // A match in the scrollback is brought onto the rows shown.
  EXPECT_EQ(view->current()->scrollOffset, 0);
  bar.box()->selectAll();
  QTest::keyClicks(bar.box(), QStringLiteral("-needle"));
  QTest::keyClick(bar.box(), Qt::Key_Return);
  ASSERT_EQ(selected(*view), U"-needle");
  const TerminalEntry& entry = *view->current();
  EXPECT_GT(entry.scrollOffset, 0);
  const auto shown = entry.session->viewport(entry.scrollOffset);
  EXPECT_GE(entry.selection.anchor.line, shown.firstVisibleLine);
  EXPECT_LT(entry.selection.anchor.line, shown.firstVisibleLine + shown.rows);

  // Esc closes the row and hands the keys back to the shell.
  QTest::keyClick(bar.box(), Qt::Key_Escape);
  EXPECT_FALSE(bar.isVisible());
  EXPECT_TRUE(view->surface()->hasFocus());
  EXPECT_EQ(view->surface()->geometry().top(), view->tabStrip()->geometry().bottom() + 1);
}

TEST_F(FrameTerminalMenusTest, TheSurfaceMenuOpensTheFindBar) {
  CTerminalView* view = newTerminal();
  ASSERT_NE(view, nullptr);
  throughMenu(
      [&] {
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(8, 8),
                                view->surface()->mapToGlobal(QPoint(8, 8)));
        QApplication::sendEvent(view->surface(), &event);
      },
      QStringLiteral("&Find...\tCtrl+Shift+F"));
  EXPECT_TRUE(view->findBar()->isVisible());
  // The offscreen platform leaves no window active once a popup closed; a desktop gives the frame back.
  frame->activateWindow();
  // A widget reports the focus only while its window is active, so the check below has to wait for
  // this.
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
  EXPECT_TRUE(view->findBar()->box()->hasFocus());
}

// The surface's right-click menu: Select All, then Clear Scrollback, which takes the selection with the
// lines it covered; the scroll bar is greyed while nothing can scroll and usable once lines scroll off.
TEST_F(FrameTerminalMenusTest, ClearScrollbackFromTheSurfaceMenuEndsTheSelectionAndGreysTheScrollBar) {
  CTerminalView* view = newTerminal();
  ASSERT_NE(view, nullptr);
  auto* bar = view->surface()->findChild<QScrollBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_FALSE(bar->isEnabled());
  // The command holds "300" and "s$i" but never "s300", so finding that text means the loop has
  // printed its last line.
  type(*view, QStringLiteral("i=0; while [ $i -lt 300 ]; do i=$((i+1)); echo s$i; done"));
  ASSERT_TRUE(shows(*view, "s300"));
  ASSERT_TRUE(test::waitForQtCondition([&] { return bar->isEnabled(); }));
  const auto rightClick = [&] {
    const QPoint at(20, 20);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->surface()->mapToGlobal(at));
    QApplication::sendEvent(view->surface(), &event);
  };
  throughMenu(rightClick, QStringLiteral("Select &All"));
  ASSERT_TRUE(view->current()->selection.active);
  // The items were recorded before Clear Scrollback was chosen, so Copy is still enabled in them,
  // while the selection read below is already gone.
  const auto items = throughMenu(rightClick, QStringLiteral("C&lear Scrollback"));
  const SeenItem* copy = item(items, QStringLiteral("&Copy\tCtrl+Shift+C"));
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->enabled);
  EXPECT_FALSE(view->current()->selection.active);
  EXPECT_FALSE(bar->isEnabled());
  // With nothing selected, Copy is greyed.
  const auto after = throughMenu(rightClick, QString());
  copy = item(after, QStringLiteral("&Copy\tCtrl+Shift+C"));
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->enabled);
}

TEST_F(FrameTerminalMenusTest, RenameSetsTheTabNameAndAnEmptyNameGivesTheAutomaticOneBack) {
  CTerminalView* view = newTerminal();
  ASSERT_NE(view, nullptr);
  // A copy, since the strip's own title changes with the rename.
  const std::u16string automatic = view->tabStrip()->tabs()[0].title;
  QString initial;
  {
    // The answer is in place before the item is chosen, because the prompt opens from within that
    // choice.
    test::ModalAnswers answers({answerPrompt(QStringLiteral("build & logs"), &initial)});
    tabMenu(*view, 0, QStringLiteral("Re&name..."));
    EXPECT_EQ(answers.unanswered(), 0U);
  }
  EXPECT_EQ(initial, QString::fromStdU16String(automatic));
  EXPECT_EQ(view->tabStrip()->tabs()[0].title, u"build & logs");
  {
    test::ModalAnswers answers({answerPrompt(QString(), &initial)});
    tabMenu(*view, 0, QStringLiteral("Re&name..."));
  }
  EXPECT_EQ(initial, QStringLiteral("build & logs"));
  EXPECT_EQ(view->tabStrip()->tabs()[0].title, automatic);
  {
    // Cancel keeps the name.
    test::ModalAnswers answers({[](QWidget& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }});
    tabMenu(*view, 0, QStringLiteral("Re&name..."));
  }
  EXPECT_EQ(view->tabStrip()->tabs()[0].title, automatic);
}

TEST_F(FrameTerminalMenusTest, TheTabStripOpensSelectsMovesAndClosesTerminals) {
  CTerminalView* view = newTerminal();
  ASSERT_NE(view, nullptr);
  app::CDocTabStrip& strip = *view->tabStrip();
  QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, strip.newRect().center());
  QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, strip.newRect().center());
  ASSERT_EQ(view->entries().size(), 3U);
  // Terminals are followed by id, because the drag below changes their positions.
  const std::int32_t first = view->entries()[0]->id;
  EXPECT_EQ(view->current()->id, view->entries()[2]->id);

  QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, strip.tabRects()[0].center());
  EXPECT_EQ(view->current()->id, first);
  EXPECT_EQ(strip.activeIndex(), 0);
  const std::u16string tooltip = strip.OnGetTooltipText(0);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(tooltip.rfind(u"Profile: sh\nPID: ", 0), 0U) << toUtf8(tooltip);
  EXPECT_NE(tooltip.find(u"\nState: running"), std::u16string::npos) << toUtf8(tooltip);

  // Dragged past the last tab, the first terminal becomes the last one.
  const QPoint from = strip.tabRects()[0].center();
  const QPoint to(strip.tabRects()[2].right() - 2, from.y());
  QTest::mousePress(&strip, Qt::LeftButton, Qt::NoModifier, from);
  QTest::mouseMove(&strip, from + QPoint(20, 0));
  QTest::mouseMove(&strip, to);
  QTest::mouseRelease(&strip, Qt::LeftButton, Qt::NoModifier, to);
  ASSERT_EQ(view->entries().size(), 3U);
  EXPECT_EQ(view->entries()[2]->id, first);
  // The strip and the view each hold an order of their own; the tab's key is the terminal's id, so
  // the two can be checked against each other.
  EXPECT_EQ(strip.tabs()[2].key, static_cast<std::uint32_t>(first));
  EXPECT_EQ(strip.activeIndex(), 2);

  // A middle click closes the tab under the pointer.
  QTest::mouseClick(&strip, Qt::MiddleButton, Qt::NoModifier, strip.tabRects()[2].center());
  ASSERT_EQ(view->entries().size(), 2U);
  EXPECT_EQ(strip.tabs().size(), 2U);
  // The closed tab was the active last one, so the terminal that is now last takes over.
  EXPECT_EQ(view->current(), view->entries()[1].get());
}

TEST_F(FrameTerminalMenusTest, TheTabMenuOpensClosesAndHandsOutTheStartFolder) {
  const std::string logs = folder.path("logs");
  std::filesystem::create_directories(logs);
  test::peerOf<app::IExplorerTerminals>(*frame).openTerminalHere(utf8ToUtf16(logs));
  CTerminalView* view = test::toolViewOf<CTerminalView>(*frame);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->entries().size(), 1U);

  // With one terminal Close Others is greyed.
  std::vector<SeenItem> items = tabMenu(*view, 0, QStringLiteral("New Terminal &Here"));
  ASSERT_NE(item(items, QStringLiteral("Close &Others")), nullptr);
  EXPECT_FALSE(item(items, QStringLiteral("Close &Others"))->enabled);
  EXPECT_NE(item(items, QStringLiteral("Re&start Terminal")), nullptr);  // running: no Enter
  ASSERT_EQ(view->entries().size(), 2U);
  // The new terminal takes the start folder of the tab that was clicked.
  EXPECT_EQ(view->entries()[1]->startFolder, utf8ToUtf16(logs));

  tabMenu(*view, 1, QStringLiteral("Copy Start &Folder"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(logs));

  tabMenu(*view, 0, QStringLiteral("Reveal Start Folder in &Explorer"));
  ASSERT_NE(test::panelOf<app::CExplorerPanel>(*frame), nullptr);
  EXPECT_TRUE(test::waitForQtCondition(
      [&] { return test::panelOf<app::CExplorerPanel>(*frame)->currentFolder() == utf8ToUtf16(logs); }));

  // Idle shells: Close Others asks nothing and keeps the tab that was right-clicked.
  int asked = 0;
  // Answers yes, so a question would be counted without holding up the closing.
  view->ask = [&asked](const std::u16string&, const std::u16string&, const std::u16string&) {
    ++asked;
    return true;
  };
  anotherTerminal(*view);
  ASSERT_EQ(view->entries().size(), 3U);
  // The third terminal is current at this point and the menu is opened on the second, so the test
  // tells the clicked tab from the active one.
  const std::int32_t kept = view->entries()[1]->id;
  tabMenu(*view, 1, QStringLiteral("Close &Others"));
  EXPECT_EQ(asked, 0);
  ASSERT_EQ(view->entries().size(), 1U);
  EXPECT_EQ(view->entries()[0]->id, kept);
  EXPECT_EQ(view->current()->id, kept);

  tabMenu(*view, 0, QStringLiteral("&New Terminal\tCtrl+Shift+`"));
  EXPECT_EQ(view->entries().size(), 2U);
  tabMenu(*view, 0, QStringLiteral("Close &All Terminals"));
  EXPECT_TRUE(view->entries().empty());
}

TEST_F(FrameTerminalMenusTest, RestartFromTheTabMenuAsksOnlyWhileAProgramRuns) {
  CTerminalView* view = newTerminal();
  ASSERT_NE(view, nullptr);
  std::vector<std::u16string> questions;
  bool answer = false;
  // Reads the answer variable at the time of the call, so the test can switch from cancelling to
  // agreeing without replacing the function.
  view->ask = [&](const std::u16string& heading, const std::u16string& text, const std::u16string& button) {
    questions.push_back(heading + u"|" + text + u"|" + button);
    return answer;
  };
  // The shell alone: no question, a new shell.
  std::uint32_t shell = view->current()->session->processId();
  tabMenu(*view, 0, QStringLiteral("Re&start Terminal"));
  EXPECT_TRUE(questions.empty());
  // A different process id shows that a new shell took the place of the old one; the same
  // comparison shows below that a cancelled restart left the shell alone.
  ASSERT_NE(view->current()->session->processId(), shell);
  ASSERT_EQ(view->current()->session->state(), TerminalSession::State::running);

  shell = view->current()->session->processId();
  type(*view, QStringLiteral("sleep 300 & echo started"));
  ASSERT_TRUE(shows(*view, "started\n"));
  // The shell and the sleep in the background make two, the number the question names. Choosing
  // Restart before the count is 2 could meet a terminal that looks idle.
  ASSERT_TRUE(test::waitForQtCondition([&] { return view->current()->session->activeProcessCount() == 2; }));
  tabMenu(*view, 0, QStringLiteral("Re&start Terminal"));
  ASSERT_EQ(questions.size(), 1U);
  EXPECT_EQ(questions[0],
            u"Restart the terminal?|2 programs are running in this terminal (the shell and what it started). "
            u"Restarting ends all of them.|Restart");
  EXPECT_EQ(view->current()->session->processId(), shell);  // cancelled: nothing changed
  answer = true;
  tabMenu(*view, 0, QStringLiteral("Re&start Terminal"));
  EXPECT_NE(view->current()->session->processId(), shell);

  // An ended shell restarts without a question; its item names Enter.
  type(*view, QStringLiteral("exit 3"));
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return view->current()->session->state() == TerminalSession::State::exited; }));
  // The exact match also checks the label: once the shell has ended, Enter is part of the item's
  // text.
  tabMenu(*view, 0, QStringLiteral("Re&start Terminal\tEnter"));
  // Still the two questions from before, the one cancelled and the one agreed to.
  EXPECT_EQ(questions.size(), 2U);
  EXPECT_EQ(view->current()->session->state(), TerminalSession::State::running);
}

TEST_F(FrameTerminalMenusTest, TheNewTerminalMenuListsTheShellsAndStartsThem) {
  const std::string record = fakeLaunchers(true);
  frame->settings().terminal.custom.push_back(
      CustomTerminalProfile{u"Tail & Co", u"/bin/sh", u"-c true", true});
  CTerminalView* view = newTerminal();
  ASSERT_NE(view, nullptr);

  std::vector<SeenItem> items = newTerminalMenu(*view, QStringLiteral("sh\t(default)"));
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items[0].text, QStringLiteral("sh\t(default)"));
  ASSERT_EQ(view->entries().size(), 2U);
  EXPECT_EQ(view->current()->profileName, u"sh");
  // The user's own profile shows its ampersand; the administrator submenu closes the menu.
  EXPECT_NE(item(items, QStringLiteral("Tail && Co\t(own window)")), nullptr);
  ASSERT_NE(item(items, QStringLiteral("Run as &Administrator (own window)")), nullptr);
  EXPECT_NE(item(items, QStringLiteral("Run as &Administrator (own window)"))->submenu, nullptr);
  EXPECT_EQ(items.back().text, QStringLiteral("Run as &Administrator (own window)"));

  // This sh is the entry inside the administrator submenu, whose text has no "(default)" mark.
  newTerminalMenu(*view, QStringLiteral("sh"), QStringLiteral("Run as &Administrator (own window)"));
  const std::string elevated = launched(record);
  EXPECT_NE(elevated.find("-e\n" + folder.path("bin/pkexec") + "\n/bin/sh"), std::string::npos) << elevated;
  // The first recorded line is the working folder of the launched terminal.
  EXPECT_EQ(elevated.substr(0, elevated.find('\n')), toUtf8(view->startFolderForLaunch()));
  EXPECT_EQ(frame->components().status_->statusText(), u"sh opened as administrator in its own window.");
  EXPECT_EQ(view->entries().size(), 2U);

  // Eight terminals: the in-panel shells are greyed, the own-window ones still start.
  for (std::size_t i = 0;
       i < CTerminalView::kMaxTerminals && view->entries().size() < CTerminalView::kMaxTerminals; ++i)
    anotherTerminal(*view);
  ASSERT_EQ(view->entries().size(), CTerminalView::kMaxTerminals);
  items = newTerminalMenu(*view, QStringLiteral("Tail && Co\t(own window)"));
  ASSERT_NE(item(items, QStringLiteral("sh\t(default)")), nullptr);
  EXPECT_FALSE(item(items, QStringLiteral("sh\t(default)"))->enabled);
  // The profile's "-c true" arrives as two arguments, and pkexec does not stand before the shell.
  EXPECT_NE(launched(record).find("-e\n/bin/sh\n-c\ntrue"), std::string::npos);
  EXPECT_EQ(frame->components().status_->statusText(), u"Tail & Co opened in its own window.");
  EXPECT_EQ(view->entries().size(), CTerminalView::kMaxTerminals);

  // A default shell that is not installed marks no item.
  if (!findProgram(u"pwsh", utf8ToUtf16(savedPath)).empty()) return;
  frame->settings().terminal.profile = 1;
  items = newTerminalMenu(*view, QString());
  for (const SeenItem& seen : items) EXPECT_EQ(seen.text.indexOf(QStringLiteral("(default)")), -1);
}

TEST_F(FrameTerminalMenusTest, WithoutPkexecRunAsAdministratorIsGreyedWithTheReason) {
  if (!findProgram(u"pkexec", utf8ToUtf16(savedPath)).empty()) GTEST_SKIP() << "pkexec is installed";
  CTerminalView* view = newTerminal();
  ASSERT_NE(view, nullptr);
  const std::vector<SeenItem> items = newTerminalMenu(*view, QString());
  const SeenItem* elevated =
      item(items, QStringLiteral("Run as &Administrator (own window)\tpkexec is not installed"));
  ASSERT_NE(elevated, nullptr);
  EXPECT_FALSE(elevated->enabled);
}

TEST_F(FrameTerminalMenusTest, TheSshItemAsksForADestinationAndRefusesOptions) {
  if (findProgram(u"ssh", utf8ToUtf16(savedPath)).empty()) GTEST_SKIP() << "ssh is not installed";
  CTerminalView* view = newTerminal();
  ASSERT_NE(view, nullptr);
  // The first begins with a hyphen, which ssh would read as an option; the second has a space in
  // it. Each is refused after the prompt closes, and the number of terminals stays at 1.
  for (const QString& bad : {QStringLiteral("-oProxyCommand=touch x"), QStringLiteral("user@host name")}) {
    test::ModalAnswers answers({answerPrompt(bad)});
    newTerminalMenu(*view, QStringLiteral("SSH..."));
    EXPECT_EQ(
        frame->components().status_->statusText(),
        u"That is not a valid SSH destination (letters, digits and . _ - @ : [ ] % / only; not starting "
        u"with -).")
        << bad.toStdString();
    EXPECT_EQ(view->entries().size(), 1U);
  }
  {
    test::ModalAnswers answers({answerPrompt(QStringLiteral("nobody@127.0.0.1"))});
    newTerminalMenu(*view, QStringLiteral("SSH..."));
  }
  // The terminal is added without waiting for a connection, so the test does not depend on an ssh
  // server answering.
  ASSERT_EQ(view->entries().size(), 2U);
  EXPECT_EQ(view->current()->destination, u"nobody@127.0.0.1");
  EXPECT_EQ(view->current()->profileName, u"SSH");
  // The prompt offers the last destination typed; an empty answer opens nothing.
  QString initial;
  {
    test::ModalAnswers answers({answerPrompt(QString(), &initial)});
    newTerminalMenu(*view, QStringLiteral("SSH..."));
  }
  EXPECT_EQ(initial, QStringLiteral("nobody@127.0.0.1"));
  EXPECT_EQ(view->entries().size(), 2U);
}

}  // namespace
}  // namespace qv
