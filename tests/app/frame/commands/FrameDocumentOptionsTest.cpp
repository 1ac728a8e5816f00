// The document options of the View menu through the real window: an encoding change starts the views
// over on whole units of the new decoding, a view option becomes the choice for new views, and the
// panel items show their state while commands this window lacks stay grayed.

#include <QAction>

#include <algorithm>

#include <gtest/gtest.h>

#include "app/commands/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/support/OpenFrameFixture.h"
#include "core/log/AppLog.h"
#include "documents/session/DocumentSession.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/OpenedMenuItem.h"
#include "workspace/model/ViewState.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

class FrameDocumentOptionsTest : public test::OpenFrameFixture {
 protected:
  void chooseFromMenu(std::uint32_t id) {
    QAction* item = test::openedMenuItem(*frame->menuBar(), id);
    ASSERT_NE(item, nullptr) << id;
    ASSERT_TRUE(item->isEnabled()) << id;
    item->trigger();
  }
  bool checked(std::uint32_t id) { return test::openedMenuItemChecked(*frame->menuBar(), id); }
  bool enabled(std::uint32_t id) { return test::openedMenuItemEnabled(*frame->menuBar(), id); }
};

TEST_F(FrameDocumentOptionsTest, AnEncodingChangeCollapsesTheSelectionOntoAWholeUnit) {
  openLogInFrame("units.log", "abcdefgh\nijkl\n");
  const ViewState* view = frame->workspace()->activeView();
  ASSERT_NE(view, nullptr);
  TabView* tail = frame->currentDocument(view->viewId).view;
  ASSERT_NE(tail, nullptr);
  tail->anchor = 2;
  tail->caret = 5;
  tail->caretAtEnd = false;
  frame->onCaretMoved(view->viewId);

  chooseFromMenu(40072);  // UTF-16 LE
  EXPECT_TRUE(checked(40072));
  EXPECT_EQ(frame->workspace()->findEntryById(view->documentId)->options().encoding, 2);
  EXPECT_EQ(tail->caret, 4u);
  EXPECT_EQ(tail->anchor, 4u);
  EXPECT_FALSE(enabled(cmd::kCopyWithLineNumbers));  // no selection left

  chooseFromMenu(40071);  // UTF-8
  EXPECT_TRUE(checked(40071));
  EXPECT_EQ(tail->caret, 4u);
}

TEST_F(FrameDocumentOptionsTest, AViewOptionIsAlsoTheChoiceForNewViews) {
  openLogInFrame("numbers.log", "one\ntwo\n");
  const bool before = frame->settings().viewer.lineNumbers;
  chooseFromMenu(40044);
  EXPECT_EQ(checked(40044), !before);
  EXPECT_EQ(frame->settings().viewer.lineNumbers, !before);
}

TEST_F(FrameDocumentOptionsTest, PanelItemsShowTheirStateAndMissingFeaturesStayGrayed) {
  EXPECT_FALSE(checked(cmd::kInspector));
  frame->dispatchCommand(cmd::kInspector);
  EXPECT_TRUE(checked(cmd::kInspector));
  EXPECT_FALSE(checked(40301));
  frame->dispatchCommand(40301);
  EXPECT_TRUE(checked(40301));
  EXPECT_TRUE(enabled(cmd::kExplorer));
  EXPECT_FALSE(checked(cmd::kExplorer));
  frame->dispatchCommand(cmd::kExplorer);
  EXPECT_TRUE(checked(cmd::kExplorer));
  EXPECT_FALSE(checked(40300));
  frame->dispatchCommand(40300);
  EXPECT_TRUE(checked(40300));
}

// The frame sets how much of the log the Output view keeps: TRACE entries only at the level "trace".
TEST(FrameLogLevelTest, TheOutputViewKeepsTraceEntriesOnlyAtTheTraceLevel) {
  for (const std::uint8_t level : {std::uint8_t{0}, std::uint8_t{2}}) {
    test::TempFolder folder;
    WindowStartRequest start;
    test::useTestDataFolder(start, folder);
    start.restoreSession = false;
    start.settings.log.level = level;
    CMainFrame frame(start);
    ASSERT_TRUE(frame.createWindow(QRect(0, 0, 600, 400)));
    AppLog& log = AppLog::instance();
    const std::uint64_t before = log.entriesSince(0, std::nullopt, LogLevel::Trace).lastSequence;
    log.add(LogCategory::Application, LogLevel::Trace, u"trace probe", {});
    const AppLog::Batch batch = log.entriesSince(before, std::nullopt, LogLevel::Trace);
    const bool kept = std::any_of(batch.entries.begin(), batch.entries.end(),
                                  [](const LogEntry& entry) { return entry.text == u"trace probe"; });
    EXPECT_EQ(kept, level == 0) << int(level);
  }
}

}  // namespace
}  // namespace qv::app
