// The main menu as its popups open: grayed and checked items with no tab, a live tab and a paused tab,
// and the recent-files popup after opening files.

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
#include "app/menus/MainMenu.h"
#include "app/recent/IRecentEntries.h"
#include "core/text/utf/Utf.h"
#include "support/window/OpenedMenuItem.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Reads menu state the way a user meets it: every check goes through the menu bar by command id,
// after the test has opened logs or sent commands to the frame. The fixture's frame is the one
// shared state, so each test changes it first and then asks for the items again. Enabled and
// checked are asked for separately, since an item can change one without the other. Recent files
// are read from the popup found by the first id of their band, whether entries come from opened
// logs or straight from the recent-entries peer.
class MenuStateTest : public test::OpenFrameFixture {
 protected:
  void openMenuLog(const std::string& name) { openLogInFrame(name, "one\ntwo\n"); }

  // The recent-files popup after it opened.
  QMenu* openedRecentFiles() { return test::openedPopup(*frame->menuBar(), kRecentFilesBand.first); }

  bool enabled(std::uint32_t id) { return test::openedMenuItemEnabled(*frame->menuBar(), id); }
  bool checked(std::uint32_t id) { return test::openedMenuItemChecked(*frame->menuBar(), id); }
};

TEST_F(MenuStateTest, WithoutATabTheTabCommandsAreGrayed) {
  for (const std::uint32_t id :
       {std::uint32_t(cmd::kClose), std::uint32_t(cmd::kCloseAll), std::uint32_t(cmd::kGoLive),
        std::uint32_t(cmd::kPause), std::uint32_t(cmd::kGoToEnd), std::uint32_t(cmd::kSplitRight),
        std::uint32_t(cmd::kNextTab), std::uint32_t(40122), std::uint32_t(40071)})
    EXPECT_FALSE(enabled(id)) << id;
  // Opening needs no tab, so this item proves that the menu is not simply grayed as a whole.
  EXPECT_TRUE(enabled(cmd::kOpen));
  // The view options show the choice for new views.
  EXPECT_EQ(checked(40044), frame->settings().viewer.lineNumbers);
  EXPECT_EQ(checked(cmd::kWordWrap), frame->settings().viewer.wordWrap);
  EXPECT_FALSE(enabled(cmd::kExport)) << "nothing to export without a tab";
  // Every command of the bar's menus that needs a document or an event-log tab waits for one.
  for (const std::uint32_t id :
       {40003u, 40020u, 40021u, 40023u, 40024u, 40025u, 40026u, 40027u, 40030u, 40042u, 40043u,
        40056u, 40057u, 40058u, 40120u, 40121u, 40123u, 40124u, 40130u, 40306u, 40307u, 40333u,
        40334u, 40338u, 40339u, 40341u, 40400u, 40633u, 40640u, 40641u, 40642u, 40643u, 40644u,
        40645u, 40652u, 40690u, 40691u, 40692u, 40693u, 40744u, 40748u, 40751u, 40754u, 40872u})
    EXPECT_FALSE(enabled(id)) << id;
  // The counterpart of the list above: these stay available with no tab, so a rule that grays too
  // much fails here.
  for (const std::uint32_t id : {40752u, 40877u, 40131u}) EXPECT_TRUE(enabled(id)) << id;
}

TEST_F(MenuStateTest, LiveAndPausedTabsCheckTheirFollowState) {
  openMenuLog("state.log");
  EXPECT_TRUE(enabled(cmd::kClose));
  EXPECT_TRUE(enabled(cmd::kGoLive));
  EXPECT_TRUE(checked(cmd::kGoLive));
  EXPECT_FALSE(checked(cmd::kPause));
  // A tab alone does not enable 40122; it turns available only after the split further down.
  EXPECT_FALSE(enabled(40122));

  // Pausing moves the check from one item to the other, so both are read before and after: exactly
  // one of the two is checked each time.
  frame->dispatchCommand(cmd::kPause);
  EXPECT_FALSE(checked(cmd::kGoLive));
  EXPECT_TRUE(checked(cmd::kPause));

  // The encoding choice of the document is checked, and only it.
  frame->dispatchCommand(40071);
  EXPECT_TRUE(checked(40071));
  EXPECT_FALSE(checked(40070));

  frame->dispatchCommand(cmd::kSplitDown);
  EXPECT_TRUE(enabled(40122));

  // The ids on both sides of 40349 are read too, so a check that spreads to a neighbour is caught.
  frame->dispatchCommand(40349);
  EXPECT_TRUE(checked(40349));
  EXPECT_FALSE(checked(40348));
  EXPECT_FALSE(checked(40350));
}

// Counter Names checks the language chosen, whichever road chose it.
TEST_F(MenuStateTest, CounterNamesCheckTheChosenLanguage) {
  EXPECT_TRUE(checked(40687));
  EXPECT_FALSE(checked(40688));
  // This choice is made by triggering the menu item itself; the later one for 40689 goes through
  // dispatchCommand, so both ways of choosing are covered.
  QAction* english = test::openedMenuItem(*frame->menuBar(), 40688);
  ASSERT_NE(english, nullptr);
  ASSERT_TRUE(english->isEnabled());
  english->trigger();
  // Choosing 40688 stores the value 1, and the checks that follow must agree with that setting.
  EXPECT_EQ(frame->settings().metrics.counterNames, 1);
  EXPECT_FALSE(checked(40687));
  EXPECT_TRUE(checked(40688));
  EXPECT_FALSE(checked(40689));
  frame->dispatchCommand(40689);
  EXPECT_FALSE(checked(40688));
  EXPECT_TRUE(checked(40689));
}

TEST_F(MenuStateTest, RecentFilesPopupListsTheOpenedFilesNewestFirst) {
  QMenu* popup = openedRecentFiles();
  ASSERT_NE(popup, nullptr);
  // With nothing opened yet, the popup holds one disabled placeholder row instead of having no
  // rows.
  ASSERT_EQ(popup->actions().size(), 1);
  EXPECT_EQ(popup->actions().front()->text(), QStringLiteral("(empty)"));
  EXPECT_FALSE(popup->actions().front()->isEnabled());

  openMenuLog("older.log");
  openMenuLog("R&D.log");
  // The popup is asked for again because its rows must reflect the files opened since the first
  // look.
  popup = openedRecentFiles();
  ASSERT_EQ(popup->actions().size(), 2);
  const QString newest = popup->actions()[0]->text();
  EXPECT_TRUE(newest.startsWith(QStringLiteral("&1 "))) << newest.toStdString();
  // A single ampersand in a Qt menu text marks the shortcut letter, so one in a file name must be
  // doubled: R&D.log becomes R&&D.log, while the one before the row number stays single.
  EXPECT_TRUE(newest.endsWith(QStringLiteral("R&&D.log"))) << newest.toStdString();
  // Command ids follow the row order: row 0 has the first id of the band and row 1 the next.
  EXPECT_EQ(commandIdOf(popup->actions()[0]), kRecentFilesBand.first);
  EXPECT_TRUE(popup->actions()[1]->text().startsWith(QStringLiteral("&2 ")));
  EXPECT_EQ(commandIdOf(popup->actions()[1]), kRecentFilesBand.first + 1u);
}

TEST_F(MenuStateTest, RecentEntriesAreNumberedAndLongPathsShortened) {
  // 25 entries: oldest first, so the newest is "p24".
  for (int i = 0; i < 25; ++i)
    test::peerOf<IRecentEntries>(*frame).rememberRecentFile(u"/logs/p" + utf8ToUtf16(std::to_string(i)));
  QMenu* popup = openedRecentFiles();
  ASSERT_NE(popup, nullptr);
  // Only 20 of the 25 remembered files are listed, so p24 down to p5 stay and the five oldest are
  // left out.
  ASSERT_EQ(popup->actions().size(), 20);
  // Each row's shortcut is the last digit of its row number: row 10 gets 0 and row 11 starts again
  // at 1.
  const char* digits = "12345678901234567890";
  for (int i = 0; i < 20; ++i)
    EXPECT_TRUE(popup->actions()[i]->text().startsWith(QStringLiteral("&") + QChar(digits[i]) + QChar(' ')))
        << i;
  EXPECT_EQ(popup->actions()[0]->text(), QStringLiteral("&1 /logs/p24"));

  // The two sides of the length limit: 70 characters are shown whole, 71 are shortened.
  const std::u16string exact(70, u'a');
  const std::u16string longer = u"/" + std::u16string(35, u'b') + std::u16string(35, u'c');  // 71
  test::peerOf<IRecentEntries>(*frame).rememberRecentFile(exact);
  test::peerOf<IRecentEntries>(*frame).rememberRecentFile(longer);
  popup = openedRecentFiles();
  // The longer path keeps its first 33 characters (the slash and 32 b) and its last 33 (all c)
  // around three dots, 69 in all. It was remembered last, so it is row 1.
  EXPECT_EQ(popup->actions()[0]->text().toStdU16String(),
            u"&1 " + longer.substr(0, 33) + u"..." + longer.substr(longer.size() - 33));
  EXPECT_EQ(popup->actions()[1]->text().toStdU16String(), u"&2 " + exact);
}

}  // namespace
}  // namespace qv::app
