// The recent lists with a fake window: an opened file and its folder join the lists and are saved a
// moment later, a save reads back in the next window, and the File menu's entries list, open and clear
// them.

#include "app/recent/RecentComponent.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/framehost/timers/ManualTimerClock.h"
#include "app/recent/IRecentHost.h"
#include "ipc/dispatch/IExplorerRequests.h"
#include "ipc/message/IpcCommand.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameServicesStandIn.h"
#include "support/window/OfferedPeers.h"

namespace qv::app {
namespace {

// Records what the component asks of its window. Only the first path of a command is kept, and
// at(0) throws if a command arrives without one.
class FakeRecentWindow : public IRecentHost,
                         public IStatusSink,
                         public ISettingsSource,
                         public IExplorerRequests {
 public:
  void refillExplorerGroups() override { ++explorerRefills; }
  void openFiles(const IpcCommand& command) override { opened.push_back(command.paths.at(0)); }
  void showRequestedFolder(const IpcCommand& command) override {
    shownFolders.push_back(command.paths.at(0));
  }
  bool linkedWindow() const override { return false; }
  void setStatus(const std::u16string& text, bool problem) override {
    status = text;
    statusIsProblem = problem;
  }
  const Settings& settings() const override { return settings_; }
  Settings& settings() override { return settings_; }
  void scheduleSettingsSave() override {}

  int explorerRefills = 0;
  std::vector<std::u16string> opened;
  std::vector<std::u16string> shownFolders;
  std::u16string status;
  // Starts as true so that a later false can only come from a setStatus call that passed false.
  bool statusIsProblem = true;

 private:
  Settings settings_;
};

// Holds what two windows would share: the same start request, and so the same recent file. Tests
// build the component themselves, because some need settings in place first and others need a
// second component to read back what the first one saved.
class RecentComponentTest : public ::testing::Test {
 protected:
  RecentComponentTest() {
    start_.paths.dataFolder = folder_.wide("data");
    start_.paths.recentFile = folder_.wide("data/recent.txt");
    start_.paths.executablePath = folder_.wide("varnek");
  }
  // The entries of Recent Files as the menu lists them when it opens, without their "&1 " digit.
  static std::vector<std::u16string> files(RecentComponent& recent) {
    QMenu menu;
    // fillOwnMenu recognises a menu by the number stored on its action; the first id of the band
    // marks this one as Recent Files. The method fails the test if the menu is not accepted.
    menu.menuAction()->setData(static_cast<std::uint32_t>(kRecentFilesBand.first));
    EXPECT_TRUE(recent.fillOwnMenu(menu));
    std::vector<std::u16string> paths;
    // Disabled entries are not files that can be opened, so a list without files comes out empty.
    // For the others three characters are cut: "&1 /logs/b.log" becomes "/logs/b.log", which holds
    // as long as the number has one digit.
    for (const QAction* action : menu.actions())
      if (action->isEnabled()) paths.push_back(action->text().toStdU16String().substr(3));
    return paths;
  }
  // Reads the list from the component, not through a menu, so these paths have no prefix to cut.
  static std::vector<std::u16string> folders(RecentComponent& recent) {
    std::vector<std::u16string> paths;
    for (const RecentItem& item : recent.recentFolders().items()) paths.push_back(item.path);
    return paths;
  }

  ManualTimerClock clock_;  // before the components: their save timers run on it
  test::TempFolder folder_;
  WindowStartRequest start_;
  FakeRecentWindow window_;
  test::FrameServicesStandIn standIn_;
};

TEST_F(RecentComponentTest, AnOpenedFileAndItsFolderAreKeptAndSavedForTheNextWindow) {
  RecentComponent recent(standIn_.servicesOf(window_, &start_), window_);
  recent.takePeers(test::offeredPeers<IExplorerRequests>(window_));
  // Comes before any file is remembered. In the second window below, this step is what has to
  // bring the saved lists in.
  recent.beforePanes();
  recent.rememberRecentFile(u"/logs/a.log");
  recent.rememberRecentFile(u"/logs/b.log");
  // The newest file comes first. Both files lie in /logs, which is listed once, yet each open
  // refills the explorer groups.
  EXPECT_EQ(files(recent), (std::vector<std::u16string>{u"/logs/b.log", u"/logs/a.log"}));
  EXPECT_EQ(folders(recent), std::vector<std::u16string>{u"/logs"});
  EXPECT_EQ(window_.explorerRefills, 2);

  // Saved two seconds after the last open, not before.
  const std::string recentFile = folder_.path("data/recent.txt");
  // The clock moves only when told to, so both opens happen at time 0 and the save is due at 2000:
  // still nothing at 1999, written with the one millisecond after it.
  clock_.advance(1999);
  EXPECT_FALSE(std::filesystem::exists(recentFile));
  clock_.advance(1);
  ASSERT_TRUE(std::filesystem::exists(recentFile));
  // Built while the first component is still alive. The two share no list, so equal menus mean
  // that the content went through the file.
  RecentComponent next(standIn_.servicesOf(window_, &start_), window_);
  next.takePeers(test::offeredPeers<IExplorerRequests>(window_));
  next.beforePanes();
  EXPECT_EQ(files(next), files(recent));
}

TEST_F(RecentComponentTest, ThePrivacySettingsKeepFilesOutOfTheLists) {
  // Both are switched off, since one opened file would otherwise still add its folder.
  window_.settings().privacy.recentFiles = false;
  window_.settings().privacy.recentFolders = false;
  RecentComponent recent(standIn_.servicesOf(window_, &start_), window_);
  recent.takePeers(test::offeredPeers<IExplorerRequests>(window_));
  recent.beforePanes();
  recent.rememberRecentFile(u"/logs/a.log");
  EXPECT_TRUE(files(recent).empty());
  EXPECT_TRUE(folders(recent).empty());
  EXPECT_EQ(window_.explorerRefills, 0);
  // Nothing changed, nothing is saved.
  clock_.advance(60'000);
  EXPECT_FALSE(std::filesystem::exists(folder_.path("data/recent.txt")));
}

TEST_F(RecentComponentTest, TheMenuEntriesOpenAndClearTheLists) {
  RecentComponent recent(standIn_.servicesOf(window_, &start_), window_);
  recent.takePeers(test::offeredPeers<IExplorerRequests>(window_));
  CommandTable table;
  // Has to come before the first run, which finds its handler in the table by id.
  recent.registerCommands(table);
  recent.beforePanes();
  recent.rememberRecentFile(u"/logs/a.log");

  // An id is the first of its band plus the position in the list. Here first opens /logs/a.log,
  // and first + 1 points past a list of one: the command still counts as run, but opened keeps its
  // single path.
  ASSERT_TRUE(table.run(kRecentFilesBand.first));
  ASSERT_TRUE(table.run(kRecentFoldersBand.first));
  // An entry past the end of the list opens nothing.
  ASSERT_TRUE(table.run(kRecentFilesBand.first + 1));
  EXPECT_EQ(window_.opened, std::vector<std::u16string>{u"/logs/a.log"});
  EXPECT_EQ(window_.shownFolders, std::vector<std::u16string>{u"/logs"});
  // An id without a state falls back to disabled, so a command that was never registered fails
  // here. The last id of the file band is enabled although the list holds one file: the state does
  // not depend on an entry being there.
  for (const std::uint16_t id :
       {static_cast<std::uint16_t>(kRecentFilesBand.last), cmd::kClearRecentFiles, cmd::kClearRecentFolders})
    EXPECT_TRUE(table.state(id).value_or(CommandItemState{false, false}).enabled) << id;

  ASSERT_TRUE(table.run(cmd::kClearRecentFiles));
  EXPECT_TRUE(files(recent).empty());
  // Clearing the files leaves the folder that the same open had added; folders have a command of
  // their own.
  EXPECT_EQ(folders(recent).size(), 1u);
  EXPECT_EQ(window_.status, u"Recent files cleared.");
  EXPECT_FALSE(window_.statusIsProblem);
  // The clearing is saved at once: the next window reads empty files.
  RecentComponent next(standIn_.servicesOf(window_, &start_), window_);
  next.takePeers(test::offeredPeers<IExplorerRequests>(window_));
  next.beforePanes();
  EXPECT_TRUE(files(next).empty());

  ASSERT_TRUE(table.run(cmd::kClearRecentFolders));
  EXPECT_TRUE(folders(recent).empty());
  EXPECT_EQ(window_.status, u"Recent folders cleared.");
}

}  // namespace
}  // namespace qv::app
