// Help in the real main window: the Help menu's items, F1 in the part of the window that has the focus
// and in a dialog, the help buttons of dialogs, and what is said when a page cannot be opened. The
// desktop's opener is replaced, so no browser is started.

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/formatstudio/CFormatStudio.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/ShownFrame.h"
#include "app/help/IDialogHelp.h"
#include "app/help/IHelpTopics.h"
#include "app/managealerts/CManageAlertsDlg.h"
#include "app/regexworkbench/CRegexWorkbenchDlg.h"
#include "app/status/StatusComponent.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "app/views/eventlog/CEventLogView.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/forensic/ForensicSession.h"
#include "core/help/ProductWebAddress.h"
#include "core/text/utf/Utf.h"
#include "eventlog/session/EventLogSession.h"
#include "os/integration/ShellOpen.h"
#include "sources/descriptor/EventLogSource.h"
#include "support/files/TempFolder.h"
#include "support/window/ModalAnswers.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/QtWaitFor.h"
#include "support/window/TopLevelWindow.h"
#include "ui/dialogs/MessageDlg.h"
#include "ui/dialogs/OpenDialogTraces.h"
#include "ui/toolpanel/CToolPanel.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

namespace fs = std::filesystem;

class FrameHelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousOpener = setShellOpener([this](std::u16string_view target) {
      opened.emplace_back(target);
      return failure;
    });
    setProductWebAddresses(u"", u"");
    fs::create_directories(folder.path("varnek/bin"));
    start.paths.executableFolder = folder.wide("varnek/bin");
    start.global.internalSyntheticEvents = true;  // the event tab's help reads a generated channel
    frame = test::makeShownFrame(start, folder);
    ASSERT_NE(frame, nullptr);
  }
  void TearDown() override {
    frame.reset();
    setShellOpener(std::move(previousOpener));
    setProductWebAddresses(u"", u"");
  }

  // Writes the page into a "help" folder below `where` ("varnek/bin" or "varnek").
  std::u16string writePage(const std::string& where, const std::string& topic) {
    fs::create_directories(folder.path(where + "/help"));
    return utf8ToUtf16(folder.write(where + "/help/" + topic + ".html", "<html></html>"));
  }

  // Chooses the Help menu's item as a user does; false when it is missing or greyed.
  bool chooseMenuItem(std::uint32_t id) {
    QAction* item = test::openedMenuItem(*frame->menuBar(), id);
    if (item == nullptr || !item->isEnabled()) return false;
    Q_EMIT frame->menuBar()->triggered(item);
    return true;
  }

  // F1 where the keyboard focus is.
  void pressF1() {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_F1);
  }

  std::u16string lastOpened() const { return opened.empty() ? std::u16string() : opened.back(); }

  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
  ShellOpener previousOpener;
  std::vector<std::u16string> opened;
  Checked<void> failure;
};

TEST_F(FrameHelpTest, MenuItemsOpenTheirPagesBesideTheExecutable) {
  const std::u16string shortcuts = writePage("varnek/bin", "keyboard-shortcuts");
  const std::u16string forensic = writePage("varnek/bin", "forensic-mode");
  ASSERT_TRUE(chooseMenuItem(cmd::kKeyboardShortcutsHelp));
  EXPECT_EQ(lastOpened(), shortcuts);
  EXPECT_EQ(frame->components().status_->statusText(), u"Varnek Help opened in your browser.");
  EXPECT_FALSE(frame->components().status_->statusIsProblem());
  ASSERT_TRUE(chooseMenuItem(cmd::kForensicModeHelp));
  EXPECT_EQ(lastOpened(), forensic);
  EXPECT_EQ(opened.size(), 2u);
}

TEST_F(FrameHelpTest, AHelpFolderBesideTheExecutablesFolderIsFoundAndUnknownTopicsOpenTheIndex) {
  const std::u16string index = writePage("varnek", "index");
  test::peerOf<IHelpTopics>(*frame).openHelpTopic(u"no-such-topic");
  EXPECT_EQ(lastOpened(), index);
  EXPECT_EQ(frame->components().status_->statusText(), u"Varnek Help opened in your browser.");
}

TEST_F(FrameHelpTest, APageThatDoesNotOpenIsReportedWithoutFallingBackToTheOnlineHelp) {
  setProductWebAddresses(u"https://help.example/varnek", u"");
  const std::u16string page = writePage("varnek/bin", "search");
  failure = Refusal{u"no program could be started to open it (xdg-open)"};
  test::peerOf<IHelpTopics>(*frame).openHelpTopic(u"search");
  EXPECT_EQ(opened, std::vector<std::u16string>{page});
  EXPECT_EQ(
      frame->components().status_->statusText(),
      u"Varnek Help could not be opened: no program could be started to open it (xdg-open) (" + page + u")");
  EXPECT_TRUE(frame->components().status_->statusIsProblem());
}

TEST_F(FrameHelpTest, WithoutLocalPagesTheOnlinePageOpensOrTheFailureIsSaid) {
  setProductWebAddresses(u"https://help.example/varnek/", u"");
  test::peerOf<IHelpTopics>(*frame).openHelpTopic(u"metrics");
  EXPECT_EQ(lastOpened(), u"https://help.example/varnek/metrics.html");
  EXPECT_EQ(frame->components().status_->statusText(),
            u"Varnek Help is not beside varnek - the online Help opened in your browser.");

  // A build without an online address has nothing to fall back to.
  setProductWebAddresses(u"", u"");
  opened.clear();
  test::peerOf<IHelpTopics>(*frame).openHelpTopic(u"metrics");
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(frame->components().status_->statusIsProblem());
  EXPECT_EQ(frame->components().status_->statusText().rfind(u"Varnek Help could not be opened: ", 0), 0u)
      << utf16ToUtf8(frame->components().status_->statusText());
}

TEST_F(FrameHelpTest, OnlineHelpAndWebsiteAreGreyedWithoutAnAddressAndOpenWithOne) {
  EXPECT_FALSE(test::openedMenuItemEnabled(*frame->menuBar(), cmd::kOnlineHelp));
  EXPECT_FALSE(test::openedMenuItemEnabled(*frame->menuBar(), cmd::kWebsite));
  EXPECT_TRUE(test::openedMenuItemEnabled(*frame->menuBar(), cmd::kHelp));

  setProductWebAddresses(u"https://help.example/", u"https://varnek.example/");
  ASSERT_TRUE(chooseMenuItem(cmd::kOnlineHelp));
  EXPECT_EQ(lastOpened(), u"https://help.example/");
  EXPECT_EQ(frame->components().status_->statusText(),
            u"The online Varnek Help opened in your browser (https://help.example/).");
  failure = Refusal{u"refused"};
  ASSERT_TRUE(chooseMenuItem(cmd::kWebsite));
  EXPECT_EQ(lastOpened(), u"https://varnek.example/");
  EXPECT_EQ(frame->components().status_->statusText(),
            u"The Varnek website could not be opened: refused (https://varnek.example/)");
  EXPECT_TRUE(frame->components().status_->statusIsProblem());
}

TEST_F(FrameHelpTest, F1OpensThePageOfTheFocusedPart) {
  const std::u16string index = writePage("varnek/bin", "index");
  const std::u16string metrics = writePage("varnek/bin", "metrics");
  const std::u16string events = writePage("varnek/bin", "windows-event-log");

  // No document at all.
  pressF1();
  EXPECT_EQ(lastOpened(), index);

  frame->components().bottomPanel_->showToolView(u"metrics", true);
  ASSERT_TRUE(test::waitForQtCondition([&] {
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && frame->components().bottomPanel_->toolPanel()->isAncestorOf(focus);
  }));
  pressF1();
  EXPECT_EQ(lastOpened(), metrics);

  IpcCommand open;
  open.kind = IpcKind::OpenEventLog;
  EventLogSource source;
  source.channel = u"Varnek-Synthetic/history=5/rate=0/render-us=0/message-us=0";
  open.eventSource = eventLogSourceUri(source);
  frame->openEventLog(open);
  const ViewState* view = frame->workspace()->activeView();
  ASSERT_NE(view, nullptr);
  CEventLogView* eventView = frame->workspaceView()->findEventView(view->viewId);
  ASSERT_NE(eventView, nullptr);
  eventView->setFocus();
  ASSERT_TRUE(test::waitForQtCondition([&] { return eventView->hasFocus(); }));
  pressF1();
  EXPECT_EQ(lastOpened(), events);
}

TEST_F(FrameHelpTest, TheRegexTesterAsksForSearchByF1AndByItsHelpButton) {
  const std::u16string search = writePage("varnek/bin", "search");
  int clicks = 0;
  test::ModalAnswers answers({[&](QWidget& dialog) {
    auto& tester = static_cast<CRegexWorkbenchDlg&>(dialog);
    ASSERT_TRUE(tester.helpButton()->isEnabled());
    QTest::mouseClick(tester.helpButton(), Qt::LeftButton);
    // The button's command is posted to the main window, which opens the page while the tester stays.
    EXPECT_TRUE(test::waitForQtCondition([&] { return opened.size() == 1; }));
    clicks = 1;
    QTest::keyClick(tester.patternBox(), Qt::Key_F1);
    EXPECT_EQ(opened.size(), 2u);
    QTest::mouseClick(tester.closeButton(), Qt::LeftButton);
  }});
  ASSERT_TRUE(chooseMenuItem(cmd::kRegexWorkbench));
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(opened, (std::vector<std::u16string>{search, search}));
}

// The studio is a window of its own, not a dialog of the main window: F1 there still asks for its page.
TEST_F(FrameHelpTest, F1InTheFormatStudioOpensTheCustomFormatsPage) {
  const std::u16string formats = writePage("varnek/bin", "custom-formats");
  writePage("varnek/bin", "index");
  {
    // A new format may first ask which template to start from.
    test::ModalAnswers answers({[](QWidget& dialog) {
      auto* message = qobject_cast<ui::CMessageDlg*>(&dialog);
      ASSERT_NE(message, nullptr);
      ASSERT_NE(message->button(1001), nullptr);
      message->button(1001)->click();
    }});
    ASSERT_TRUE(chooseMenuItem(cmd::kNewCustomFormat));
  }
  CFormatStudio* studio = test::topLevelWindowOf<CFormatStudio>();
  ASSERT_NE(studio, nullptr);
  ASSERT_TRUE(studio->windowOpen());
  QWidget* inside = studio->focusWidget() != nullptr ? studio->focusWidget() : studio;
  QTest::keyClick(inside, Qt::Key_F1);
  EXPECT_EQ(opened, std::vector<std::u16string>{formats});
}

TEST_F(FrameHelpTest, ManageAlertsHelpOpensTheAlertsPage) {
  const std::u16string alerts = writePage("varnek/bin", "alerts-and-monitoring");
  test::ModalAnswers answers({[&](QWidget& dialog) {
    auto* manage = qobject_cast<CManageAlertsDlg*>(&dialog);
    ASSERT_NE(manage, nullptr);
    ASSERT_TRUE(manage->helpButton()->isVisible());
    QTest::mouseClick(manage->helpButton(), Qt::LeftButton);
    dialog.close();
  }});
  ASSERT_TRUE(chooseMenuItem(cmd::kManageAlerts));
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_EQ(opened, std::vector<std::u16string>{alerts});
}

// The session is started before the window and its threads, as the program does.
class ForensicFrameHelpTest : public FrameHelpTest {
 protected:
  void SetUp() override {
    startForensicSession(PersistenceMode::MemoryOnly, std::nullopt, folder.wide("data"), {});
    resetOpenDialogTracesAnswer();
    FrameHelpTest::SetUp();
  }
  void TearDown() override {
    FrameHelpTest::TearDown();
    startForensicSession(PersistenceMode::Normal, std::nullopt, {}, {});
    resetOpenDialogTracesAnswer();
  }
};

TEST_F(ForensicFrameHelpTest, TheOpenDialogWarningsHelpOpensTheForensicModePage) {
  const std::u16string forensic = writePage("varnek/bin", "forensic-mode");
  test::ModalAnswers answers({[](QWidget& dialog) {
    auto* warning = qobject_cast<ui::CMessageDlg*>(&dialog);
    ASSERT_NE(warning, nullptr);
    ASSERT_NE(warning->button(100), nullptr);
    QTest::mouseClick(warning->button(100), Qt::LeftButton);
  }});
  ASSERT_TRUE(chooseMenuItem(cmd::kOpen));
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_TRUE(test::waitForQtCondition([&] { return !opened.empty(); }));
  EXPECT_EQ(opened, std::vector<std::u16string>{forensic});
  EXPECT_EQ(frame->workspace()->activeView(), nullptr) << "Help does not go on to the Open dialog";
}

// F1 runs xdg-open itself (no shell, the page as its one argument) and says what it answered: a desktop
// without a browser fails with xdg-open's own reason, a missing xdg-open is named, and only an exit
// status of 0 is "opened".
TEST_F(FrameHelpTest, F1SaysWhyXdgOpenDidNotOpenThePage) {
  setShellOpener({});
  const std::u16string page = writePage("varnek/bin", "index");
  fs::create_directories(folder.path("tools"));
  const std::string tool = folder.path("tools/xdg-open");
  const std::string saw = folder.path("saw.txt");
  const char* oldPath = std::getenv("PATH");
  const std::string restorePath = oldPath != nullptr ? oldPath : "";
  ::setenv("PATH", folder.path("tools").c_str(), 1);
  struct Case {
    const char* script;  // nullptr: no xdg-open at all
    std::u16string status;
    bool problem;
  };
  const std::vector<Case> cases{
      {"printf '%s|%s\\n' \"$#\" \"$1\" > '@SAW@'\necho \"xdg-open: no method available for opening '$1'\" "
       ">&2\n"
       "exit 3\n",
       u"Varnek Help could not be opened: xdg-open failed (exit status 3): xdg-open: no method available for "
       u"opening '" +
           page + u"' (" + page + u")",
       true},
      {"exit 4\n",
       u"Varnek Help could not be opened: xdg-open failed (exit status 4): the program to open it with "
       u"failed (" +
           page + u")",
       true},
      {nullptr,
       u"Varnek Help could not be opened: xdg-open is not installed, so no program can be started to open it "
       u"(" +
           page + u")",
       true},
      {"exit 0\n", u"Varnek Help opened in your browser.", false},
  };
  for (const Case& one : cases) {
    fs::remove(tool);
    if (one.script != nullptr) {
      std::string script = std::string("#!/bin/sh\n") + one.script;
      if (const auto at = script.find("@SAW@"); at != std::string::npos) script.replace(at, 5, saw);
      folder.write("tools/xdg-open", script);
      fs::permissions(tool, fs::perms::owner_all);
    }
    pressF1();
    EXPECT_EQ(frame->components().status_->statusText(), one.status);
    EXPECT_EQ(frame->components().status_->statusIsProblem(), one.problem) << toUtf8(one.status);
  }
  ::setenv("PATH", restorePath.c_str(), 1);
  // The page reached xdg-open as one argument, whatever characters its path has.
  std::ifstream in(saw);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "1|" + toUtf8(page));
}

// The Explorer, the Inspector, the bottom panel and the tabs Help asks about are released before Help: once
// the window took them back, as it does before it releases any component, Help reaches none of them.
using FrameHelpDeathTest = FrameHelpTest;

TEST_F(FrameHelpDeathTest, HelpReachesNoPeerOnceTheWindowTookThemBack) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The window itself asks for the page of its focused part, which Help finds among its peers.
  const std::u16string index = writePage("varnek/bin", "index");
  IDialogHelp& help = test::peerOf<IDialogHelp>(*frame);
  help.OnHelp(frame.get());
  EXPECT_EQ(lastOpened(), index);
  frame->components().peersGone();
  EXPECT_DEATH(help.OnHelp(frame.get()), "");
}

}  // namespace
}  // namespace qv::app
