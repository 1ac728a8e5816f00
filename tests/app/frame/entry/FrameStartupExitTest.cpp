// The start and the end of the window's life as the user meets them: the placement kept across runs,
// safe mode leaving the user's settings alone, the session's end saving before the process goes, and
// the clean-up of what an earlier run left behind.

#include <QCoreApplication>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>

#include "alerts/store/AlertDefinitionStore.h"
#include "app/alerts/AlertsComponent.h"
#include "app/entry/TerminationSignal.h"
#include "app/explorer/CExplorerPanel.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/recent/IRecentEntries.h"
#include "core/log/AppLog.h"
#include "core/settings/ConfigLock.h"
#include "core/settings/SettingsFile.h"
#include "core/text/utf/Utf.h"
#include "search/service/SearchService.h"
#include "support/files/PrivateRuntime.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/QtWaitFor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

class FrameStartupExitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::useTestDataFolder(start, folder);
    start.restoreSession = false;
    ::mkdir(folder.path("data").c_str(), 0700);
  }

  CMainFrame& create(QRect rect = QRect(40, 60, 900, 600)) {
    frame = std::make_unique<CMainFrame>(start);
    EXPECT_TRUE(frame->createWindow(rect));
    frame->show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    return *frame;
  }

  Settings savedSettings() { return readSettings(folder.read("data/settings.ini"), nullptr); }

  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameStartupExitTest, TheExitSavesTheWindowPlacementForTheNextStart) {
  create(QRect(40, 60, 900, 600));
  frame->exitApplication(true);

  const WindowPlacement placement = savedSettings().window.placement;
  EXPECT_TRUE(placement.valid);
  EXPECT_EQ(placement.left, 40);
  EXPECT_EQ(placement.top, 60);
  EXPECT_EQ(placement.right, 940);
  EXPECT_EQ(placement.bottom, 660);
  EXPECT_FALSE(placement.maximized);
  EXPECT_GE(placement.dpi, 48u);
}

// The recent list is written 2 s after a file is opened; an exit before that must not lose the file.
TEST_F(FrameStartupExitTest, TheExitKeepsAFileOpenedJustBeforeInTheRecentList) {
  create();
  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  open.paths.push_back(utf8ToUtf16(folder.write("just-opened.log", "2024-05-01 10:00:00 one line\n")));
  frame->openFiles(open);
  frame->exitApplication(true);
  EXPECT_NE(folder.read("data/recent.txt").find("just-opened.log"), std::string::npos);
}

// Another Varnek that keeps the configuration lock while this one exits must not cost the user the
// changes of this run: the exit waits once, then writes the settings and the recent lists anyway.
TEST_F(FrameStartupExitTest, TheExitSavesEvenWhileAnotherVarnekHoldsTheConfigurationLock) {
  test::PrivateRuntime runtime;
  runtime.enter(folder.path("run"));
  create();
  HeldMutex other = acquireConfigLock(0, kProductName);
  ASSERT_TRUE(other.owned());
  frame->settings().viewer.tabWidth = 7;
  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  open.paths.push_back(utf8ToUtf16(folder.write("last-minute.log", "2024-05-01 10:00:00 one line\n")));
  frame->openFiles(open);
  const std::uint64_t before = AppLog::instance().entriesSince(0, std::nullopt, LogLevel::Debug).lastSequence;
  frame->exitApplication(true);
  other.release();
  runtime.leave();

  EXPECT_EQ(savedSettings().viewer.tabWidth, 7u);
  EXPECT_NE(folder.read("data/recent.txt").find("last-minute.log"), std::string::npos);
  const AppLog::Batch batch =
      AppLog::instance().entriesSince(before, LogCategory::Application, LogLevel::Debug);
  EXPECT_TRUE(std::any_of(batch.entries.begin(), batch.entries.end(), [](const LogEntry& entry) {
    return entry.text == u"Settings saved without the configuration lock (another Varnek holds it)";
  }));
}

// Another window saved a folder it opened; this window's next save merges it in, and the Explorer's
// Recent Folders shows it without waiting for anything else to refill the tree.
TEST_F(FrameStartupExitTest, AFolderAnotherWindowSavedAppearsInTheExplorersRecentFolders) {
  start.settings.explorer.visible = true;
  create();
  ASSERT_NE(test::panelOf<CExplorerPanel>(*frame), nullptr);
  ASSERT_NE(test::panelOf<CExplorerPanel>(*frame)->tree(), nullptr);
  const auto shown = [&](const QString& text) {
    for (QTreeWidgetItemIterator item(test::panelOf<CExplorerPanel>(*frame)->tree()); *item != nullptr;
         ++item)
      if ((*item)->text(0) == text) return true;
    return false;
  };
  // The tree is filled once the panel first shows.
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return shown(QStringLiteral("Folders of files you open appear here")); }));
  folder.write("data/recent.txt", "{\"v\":1,\"t\":\"varnek-recent\"}\n{\"t\":\"folder\",\"path\":\"" +
                                      folder.path("other-window") +
                                      "\",\"utc\":\"2024-01-01T00:00:00.000Z\",\"count\":1}\n");
  test::peerOf<IRecentEntries>(*frame).scheduleRecentListSave(
      1);  // the save after an open or a settings change
  EXPECT_TRUE(test::waitForQtCondition([&] { return shown(QStringLiteral("other-window")); }));
}

// The first start after an update writes the roots of the earlier version as access rules by itself;
// a file with access rules never has its roots read again.
TEST_F(FrameStartupExitTest, RootsOfAnEarlierVersionAreSavedAsAccessRulesSoonAfterTheStart) {
  const std::string earlier = "mcp.root.0=old|1|/var/log|Logs\n";
  folder.write("data/settings.ini", earlier);
  start.settings = readSettings(earlier, nullptr);
  const std::uint64_t before = AppLog::instance().entriesSince(0, std::nullopt, LogLevel::Debug).lastSequence;
  create();
  EXPECT_TRUE(test::waitForQtCondition(
      [&] { return folder.read("data/settings.ini").find("mcp.access.0=") != std::string::npos; }));
  bool logged = false;
  for (const LogEntry& entry :
       AppLog::instance().entriesSince(before, LogCategory::Application, LogLevel::Info).entries)
    logged = logged || entry.text ==
                           u"AI access: 1 Investigation Root(s) of an earlier Varnek are AI access "
                           u"rules now (Allow of a folder with its subfolders) - the old list is "
                           u"never read again";
  EXPECT_TRUE(logged);
}

// Alert rules an earlier version kept in the settings become alert definitions once, and run as such.
TEST_F(FrameStartupExitTest, AlertRulesOfAnEarlierVersionBecomeAlertDefinitionsOnce) {
  const std::string earlier =
      "alerts.definitionsMigrated=0\nalert.0.id=1\nalert.0.name=Old one\nalert.0.pattern=panic\n"
      "alert.0.path=/var/log/k.log\nalert.1.id=2\nalert.1.name=Old two\nalert.1.pattern=oops\n"
      "alert.1.path=/var/log/o.log\n";
  folder.write("data/settings.ini", earlier);
  start.settings = readSettings(earlier, nullptr);
  ASSERT_EQ(start.settings.alertRules.size(), 2u);
  const std::uint64_t before = AppLog::instance().entriesSince(0, std::nullopt, LogLevel::Debug).lastSequence;
  create();
  ASSERT_NE(frame->components().alerts_->alertStore(), nullptr);
  std::vector<std::u16string> names;
  for (const AlertDefinition& definition : frame->components().alerts_->alertStore()->definitions())
    names.push_back(definition.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Old one", u"Old two"}));
  EXPECT_EQ(frame->runningWork().alertRules, 2u);  // they run
  EXPECT_TRUE(test::waitForQtCondition([&] {
    return folder.read("data/settings.ini").find("alerts.definitionsMigrated=1") != std::string::npos;
  }));
  std::size_t logged = 0;
  for (const LogEntry& entry :
       AppLog::instance().entriesSince(before, LogCategory::Alerts, LogLevel::Info).entries)
    logged += entry.text == u"2 alert rules moved to alert definitions" ? 1 : 0;
  EXPECT_EQ(logged, 1u);

  // The next start finds the flag and moves nothing again.
  frame.reset();
  start.settings = readSettings(folder.read("data/settings.ini"), nullptr);
  create();
  EXPECT_EQ(frame->components().alerts_->alertStore()->definitions().size(), 2u);
}

TEST_F(FrameStartupExitTest, PinnedSearchesOfTheLastRunAreReopenedAndCountedInTheLog) {
  std::filesystem::create_directories(folder.path("data/Pinned Searches"));
  folder.write("data/Pinned Searches/pinned-0000000000000001-3.vnkresults", "{}\n");
  folder.write("data/Pinned Searches/pinned-0000000000000002-4.vnkresults", "{}\n");
  folder.write("data/Pinned Searches/notes.txt", "not a pinned search\n");
  const std::uint64_t before = AppLog::instance().entriesSince(0, std::nullopt, LogLevel::Debug).lastSequence;
  create();
  std::u16string logged;
  for (const LogEntry& entry :
       AppLog::instance().entriesSince(before, LogCategory::Application, LogLevel::Info).entries)
    if (entry.text.find(u"pinned search") != std::u16string::npos) logged = entry.text;
  EXPECT_EQ(toUtf8(logged), "2 pinned searches restored from the last run");
}

TEST_F(FrameStartupExitTest, KeptSearchesComeBackOnlyWhileASearchHistoryIsKept) {
  KeptSearchRequest kept;
  kept.query = u"ERROR";
  for (const bool history : {true, false}) {
    start.settings.search.sessionList = {kept};
    start.settings.privacy.searchHistory = history;
    create();
    EXPECT_EQ(frame->workspace()->searchService().sessions().size(), history ? 1u : 0u) << history;
    frame.reset();
  }
}

TEST_F(FrameStartupExitTest, SafeModeNeverRewritesTheSettingsFile) {
  const std::string before = "view.tabWidth=7\nmonitor.source.0.path=/var/log/app.log\n";
  folder.write("data/settings.ini", before);
  start.global.safeMode = true;
  create();
  frame->scheduleSettingsSave(1);  // a change of a setting asks for a save
  // A timer due after the save's moment runs after the save did.
  bool later = false;
  QTimer::singleShot(50, frame.get(), [&later] { later = true; });
  ASSERT_TRUE(test::waitForQtCondition([&] { return later; }));
  frame->exitApplication(true);
  EXPECT_EQ(folder.read("data/settings.ini"), before);
}

// SIGTERM is how the desktop session, a service manager or `kill` ends the program.
TEST_F(FrameStartupExitTest, SigtermSavesTheSettingsAndEndsTheWindow) {
  create(QRect(10, 20, 800, 500));
  CMainFrame* window = frame.get();
  TerminationSignal terminate([window] { window->OnEndSession(true); });
  ASSERT_TRUE(terminate.installed());
  ASSERT_EQ(::raise(SIGTERM), 0);
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->exiting(); }));
  EXPECT_EQ(savedSettings().window.placement.right, 810);
  EXPECT_FALSE(frame->isVisible());
}

TEST_F(FrameStartupExitTest, TheStartRemovesSavesThatAnEndedRunLeftUnfinished) {
  const std::string leftOver = folder.write("data/settings.ini.2147483600-1.tmp", "half a save");
  const std::string running = folder.write("data/settings.ini.1-1.tmp", "x");
  timeval old{};
  ::gettimeofday(&old, nullptr);
  old.tv_sec -= 300;
  const timeval times[2] = {old, old};
  ::utimes(leftOver.c_str(), times);
  ::utimes(running.c_str(), times);
  // A kill in the middle of an incident's first write, just before this start: its temporary and the
  // folder it was in go at once, whatever their age; so does a cut save of an incident that stays.
  std::filesystem::create_directories(folder.path("data/Incidents/0000000000000007"));
  folder.write("data/Incidents/0000000000000007/manifest.json.2147483600-2.tmp", "{\"id\":\"00");
  std::filesystem::create_directories(folder.path("data/Searches"));
  const std::string cutSearch = folder.write("data/Searches/s-1.vnksearch.json.2147483600-9.tmp", "{");
  create();
  EXPECT_TRUE(test::waitForQtCondition([&] {
    return ::access(leftOver.c_str(), F_OK) != 0 && ::access(cutSearch.c_str(), F_OK) != 0 &&
           !std::filesystem::exists(folder.path("data/Incidents/0000000000000007"));
  }));
  EXPECT_EQ(::access(running.c_str(), F_OK), 0) << "a process with that id still runs";
}

}  // namespace
}  // namespace qv::app
