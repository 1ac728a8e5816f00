// The dispatcher on a frame with logs open: tab, split, live and view commands, settings toggles, the
// recent lists, and the refusal of commands whose feature is not built.

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/commands/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/OpenFrameFixture.h"
#include "app/livesources/ISourceWatches.h"
#include "app/session/SessionComponent.h"
#include "app/status/StatusComponent.h"
#include "core/diagnostics/DiagnosticsFile.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/SavedSettings.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// The helpers identify a tab by its view id instead of its file, because after a split two tabs
// can show the same document. Where no view is active they give 0, so a test fails on a comparison
// instead of dereferencing null.
class CommandDispatchTest : public test::OpenFrameFixture {
 protected:
  // Returns the id of whichever view is active once the log is open, so it relies on opening a log
  // to activate its tab.
  std::uint32_t openDispatchLog(const std::string& name, const std::string& text) {
    openLogInFrame(name, text);
    const ViewState* view = frame->workspace()->activeView();
    return view != nullptr ? view->viewId : 0;
  }

  // The ids come in tab order, so comparing with a list checks the order as well as the members.
  // The active pane has to be part of the layout, as the lookup result is used directly.
  std::vector<std::uint32_t> tabsOfActivePane() const {
    const Workspace& workspace = *frame->workspace();
    return workspace.layout().findPane(workspace.activePaneId())->pane().tabs;
  }

  std::uint32_t activeViewId() const {
    const ViewState* view = frame->workspace()->activeView();
    return view != nullptr ? view->viewId : 0;
  }
};

// Each step starts from the state the one before left. The last opened tab c is active, so next
// gives a, previous gives c and previous again gives b. Only with b active does closing to the
// right remove just c, and closing the others just a.
TEST_F(CommandDispatchTest, TabCommandsCloseStepAndSplit) {
  const std::uint32_t a = openDispatchLog("a.log", "a\n");
  const std::uint32_t b = openDispatchLog("b.log", "b\n");
  const std::uint32_t c = openDispatchLog("c.log", "c\n");
  ASSERT_EQ(tabsOfActivePane(), (std::vector<std::uint32_t>{a, b, c}));

  // Next wraps from the last tab to the first, previous from the first to the last.
  frame->dispatchCommand(cmd::kNextTab);
  EXPECT_EQ(activeViewId(), a);
  frame->dispatchCommand(cmd::kPreviousTab);
  EXPECT_EQ(activeViewId(), c);
  frame->dispatchCommand(cmd::kPreviousTab);
  EXPECT_EQ(activeViewId(), b);

  // Close the tabs to the right of b, then every other tab.
  frame->dispatchCommand(40314);
  EXPECT_EQ(tabsOfActivePane(), (std::vector<std::uint32_t>{a, b}));
  frame->dispatchCommand(40313);
  EXPECT_EQ(tabsOfActivePane(), (std::vector<std::uint32_t>{b}));
  EXPECT_EQ(activeViewId(), b);

  // A split shows a second view of the document in a new pane; closing the split brings its tabs back.
  frame->dispatchCommand(cmd::kSplitRight);
  ASSERT_EQ(frame->workspace()->layout().paneIds().size(), 2u);
  // The split activates the new view, which is how its id can be read here.
  const std::uint32_t copy = activeViewId();
  EXPECT_NE(copy, b);
  // View ids differ while the document id is shared: a split adds a view, not a second document.
  EXPECT_EQ(frame->workspace()->findView(copy)->documentId, frame->workspace()->findView(b)->documentId);
  frame->dispatchCommand(40122);
  EXPECT_EQ(frame->workspace()->layout().paneIds().size(), 1u);
  // The returning tab lands behind b and stays active. The close command that follows therefore
  // removes the copy and leaves b, though both show the same document.
  EXPECT_EQ(tabsOfActivePane(), (std::vector<std::uint32_t>{b, copy}));
  EXPECT_EQ(activeViewId(), copy);

  frame->dispatchCommand(cmd::kClose);
  EXPECT_EQ(tabsOfActivePane(), (std::vector<std::uint32_t>{b}));
  frame->dispatchCommand(cmd::kCloseAll);
  EXPECT_EQ(frame->workspace()->activeView(), nullptr);
}

TEST_F(CommandDispatchTest, CloseAllTakesTheWatchesDown) {
  openDispatchLog("watched.log", "one\n");
  // Read the id before closing, since afterwards there is no active view to ask.
  const std::uint32_t documentId = frame->workspace()->activeView()->documentId;
  // Without this check the last expectation would also pass for a document that was never watched.
  ASSERT_TRUE(test::peerOf<ISourceWatches>(*frame).watchKeyOf(documentId).has_value());
  frame->dispatchCommand(cmd::kCloseAll);
  EXPECT_FALSE(test::peerOf<ISourceWatches>(*frame).watchKeyOf(documentId).has_value());
}

TEST_F(CommandDispatchTest, LiveCommandsPauseAndFollowTheActiveView) {
  openDispatchLog("live.log", "one\ntwo\nthree\n");
  ViewState* view = frame->workspace()->activeView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->paused, FollowState::Live);
  frame->dispatchCommand(cmd::kPause);
  EXPECT_EQ(view->paused, FollowState::Paused);
  frame->dispatchCommand(cmd::kToggleLive);
  EXPECT_EQ(view->paused, FollowState::Live);
  frame->dispatchCommand(cmd::kToggleLive);
  EXPECT_EQ(view->paused, FollowState::Paused);
  // The toggle before this left the view paused, so going live has a state to change; on a live
  // view the check would prove nothing.
  frame->dispatchCommand(cmd::kGoLive);
  EXPECT_EQ(view->paused, FollowState::Live);
}

TEST_F(CommandDispatchTest, ViewOptionsAndEncodingChangeTheActiveTab) {
  openDispatchLog("options.log", "line\n");
  ViewState* view = frame->workspace()->activeView();
  ASSERT_NE(view, nullptr);
  // The starting values are read, not assumed, so the test holds whatever the defaults are.
  const bool numbers = view->lineNumbers;
  frame->dispatchCommand(40044);
  EXPECT_EQ(view->lineNumbers, !numbers);
  const bool wrap = view->wordWrap;
  frame->dispatchCommand(cmd::kWordWrap);
  EXPECT_EQ(view->wordWrap, !wrap);
  // Word wrap changes in two places, the active view and the settings, and both have to agree.
  EXPECT_EQ(frame->settings().viewer.wordWrap, !wrap);
  const bool highlight = frame->settings().viewer.highlightCurrentLine;
  frame->dispatchCommand(40331);
  EXPECT_EQ(frame->settings().viewer.highlightCurrentLine, !highlight);

  frame->dispatchCommand(40072);
  // The encoding is kept in the options of the document's entry, not in the view, so it is looked
  // up through the document id.
  EXPECT_EQ(frame->workspace()->findEntryById(view->documentId)->options().encoding, 2);
}

TEST_F(CommandDispatchTest, SettingsCommandsStoreTheChoiceAndSayWhatChanged) {
  struct Row {
    std::uint16_t id;
    std::uint8_t closeAction;
    std::u16string status;
  };
  for (const Row& row : {Row{40350, 0, u"Closing the window will exit Varnek"},
                         Row{40349, 1, u"Closing the window will minimize Varnek to the notification area"},
                         Row{40348, 2, u"Closing the window will ask what to do"}}) {
    frame->dispatchCommand(row.id);
    EXPECT_EQ(frame->settings().general.closeAction, row.closeAction) << row.id;
    EXPECT_EQ(frame->components().status_->statusText(), row.status);
    // The settings in memory are compared right after the command, but the saved copy is waited
    // for and may arrive later.
    EXPECT_TRUE(test::waitForSavedSettings(folder, [&](const Settings& saved) {
      return saved.general.closeAction == row.closeAction;
    })) << row.id;
  }
  frame->dispatchCommand(40698);
  EXPECT_EQ(frame->settings().general.linkedWindowsOnExit, 2);
  EXPECT_EQ(frame->components().status_->statusText(),
            u"Exiting the main window will leave its linked windows running");

  // Reset always gives 10 points, whatever the size was.
  frame->dispatchCommand(cmd::kBiggerFont);
  frame->dispatchCommand(cmd::kBiggerFont);
  // The two enlargements move the size first, so that the reset has something to undo.
  frame->dispatchCommand(cmd::kResetFontSize);
  EXPECT_FLOAT_EQ(frame->settings().appearance.fontSize, 10.0f);

  const bool reopen = frame->settings().general.restoreWorkspace;
  frame->dispatchCommand(40749);
  EXPECT_EQ(frame->settings().general.restoreWorkspace, !reopen);
  // The command is a toggle, so this status text and the check for a pending save apply only if
  // the option was on and has just been switched off.
  if (reopen) {
    EXPECT_EQ(frame->components().status_->statusText(), u"Varnek starts with an empty workspace");
    EXPECT_FALSE(frame->components().session_->workspaceSaveScheduled());
  }
}

TEST_F(CommandDispatchTest, RecentFilesOpenAndClear) {
  openDispatchLog("first.log", "1\n");
  openDispatchLog("second.log", "2\n");
  frame->dispatchCommand(cmd::kCloseAll);
  // The popup is opened anew on every call, so the count after clearing is not taken from an
  // earlier look at the menu.
  const auto recentFiles = [&] {
    return test::openedPopup(*frame->menuBar(), kRecentFilesBand.first)->actions();
  };
  // Closing all tabs leaves the recent list alone: both files are still in it.
  ASSERT_EQ(recentFiles().size(), 2);
  // Newest first: index 1 is the first file.
  frame->dispatchCommand(static_cast<std::uint16_t>(kRecentFilesBand.first + 1));
  const ViewState* view = frame->workspace()->activeView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(frame->workspace()->findEntryById(view->documentId)->fileName(), u"first.log");
  // An index past the list opens nothing.
  frame->dispatchCommand(static_cast<std::uint16_t>(kRecentFilesBand.first + 7));
  // With two entries the valid indexes are 0 and 1, so index 7 leaves first.log as the only open
  // document.
  EXPECT_EQ(frame->workspace()->fileDocumentIds().size(), 1u);

  frame->dispatchCommand(cmd::kClearRecentFiles);
  // A cleared list still has one action, the placeholder, so the count alone could not tell it
  // from one remaining file.
  ASSERT_EQ(recentFiles().size(), 1);
  EXPECT_EQ(recentFiles().front()->text(), QStringLiteral("(empty)"));
  EXPECT_EQ(frame->components().status_->statusText(), u"Recent files cleared.");
}

TEST_F(CommandDispatchTest, CommandsOfMissingFeaturesAreRefused) {
  // The casts give all elements the same type, which a braced list in a range-based for needs.
  for (const std::uint16_t id : {std::uint16_t(40022), std::uint16_t(40439), cmd::kExport}) {
    frame->dispatchCommand(id);
    EXPECT_EQ(frame->components().status_->statusText(), u"This command is not available yet.") << id;
    EXPECT_TRUE(frame->components().status_->statusIsProblem());
  }
  // Taken and does nothing.
  frame->setStatus(u"before");
  // Replaces the refusal left by the loop, so that any message from the next command would show.
  frame->dispatchCommand(40795);
  EXPECT_EQ(frame->components().status_->statusText(), u"before");
}

TEST_F(CommandDispatchTest, HeapReportsGoToTheOpenDiagnosticsFileOnly) {
  const std::string trace = folder.path("trace.log");
  frame->dispatchCommand(40792);  // no file: nothing, and no refusal either
  EXPECT_FALSE(frame->components().status_->statusIsProblem());
  ASSERT_TRUE(openDiagnosticsFile(utf8ToUtf16(trace)));
  frame->dispatchCommand(40792);
  frame->dispatchCommand(40793);
  // The report requested after closing must leave no line, which is why two are expected from the
  // four commands.
  closeDiagnosticsFile();
  frame->dispatchCommand(40793);

  const std::string text = folder.read("trace.log");
  std::vector<std::string> lines;
  // Takes only lines that end in a newline, and of those only the ones starting with "heap ", so
  // other diagnostics do not disturb the count.
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    if (text.compare(at, 5, "heap ") == 0) lines.push_back(text.substr(at, end - at));
  ASSERT_EQ(lines.size(), 2u) << text;
  // The numbers count reports made, whichever file took them.
  EXPECT_TRUE(lines[0].starts_with("heap #1 as-is private=")) << lines[0];
  // Number 2 follows directly on 1, and the first written line is 1, so the command sent before a
  // file was open used up no number.
  EXPECT_TRUE(lines[1].starts_with("heap #2 compacted private=")) << lines[1];
  for (const std::string& line : lines) {
    std::size_t at = line.find("private=");
    for (const char* field :
         {"private=", "ws=", "handles=", "crt.allocated=", "crt.committed=", "crt.reserved=n/a",
          "crt.busyBlocks=n/a", "crt.free=", "crt.freeBlocks=", "crt.largestFree=n/a", "crt.uncommitted=n/a",
          "heaps=n/a", "other.allocated=n/a", "other.committed=n/a", "walkMs="}) {
      // Checks the order of the fields too, since each search starts where the last field was
      // found. The leading space stops "ws=" from matching the tail of a longer name, and starting
      // at at - 1 keeps that space in range. In "heap #1 as-is private=" the name starts at 14, so
      // the search starts at 13, finds the space there and sets at to 14 again.
      const std::size_t found = line.find(std::string(" ") + field, at - 1);
      ASSERT_NE(found, std::string::npos) << field << " in " << line;
      at = found + 1;
    }
    // What this process and glibc can tell is a number.
    EXPECT_EQ(line.find("private=n/a"), std::string::npos) << line;
    EXPECT_EQ(line.find("crt.allocated=n/a"), std::string::npos) << line;
  }
}

TEST_F(CommandDispatchTest, WordWrapBecomesTheDefaultOfTabsOpenedLater) {
  const bool before = frame->settings().viewer.wordWrap;
  const std::uint32_t first = openDispatchLog("first.log", "first\n");
  frame->dispatchCommand(cmd::kWordWrap);
  EXPECT_EQ(frame->workspace()->findView(first)->wordWrap, !before);
  EXPECT_EQ(frame->workspace()->settings().viewer.wordWrap, !before);
  const std::uint32_t second = openDispatchLog("second.log", "second\n");
  // No command was sent for this tab: it has to start with the toggled value, not the one from
  // before.
  EXPECT_EQ(frame->workspace()->findView(second)->wordWrap, !before);
}

}  // namespace
}  // namespace qv::app
