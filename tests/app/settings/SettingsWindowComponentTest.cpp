// The settings window's side of a window with a fake window: a linked window's request to the main
// window, the record taken from the dialog, the cleared search history, MCP over HTTP's texts, and Clean
// Now from the background task to the status bar.

#include "app/settings/SettingsWindowComponent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/framehost/CommandTable.h"
#include "app/framehost/ISettingsSource.h"
#include "app/framehost/IStatusSink.h"
#include "app/framehost/ITaskExecutors.h"
#include "app/framehost/WindowStartRequest.h"
#include "app/linkedwindows/IPrimaryWindow.h"
#include "app/recent/IRecentEntries.h"
#include "app/settings/ISettingsWindowHost.h"
#include "core/settings/RecentLists.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "ipc/message/IpcCommand.h"
#include "support/files/PrivateRuntime.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameServicesStandIn.h"

namespace qv::app {
namespace {

class FakeSettingsWindow : public ISettingsWindowHost,
                           public IStatusSink,
                           public ISettingsSource,
                           public ITaskExecutors,
                           public IRecentEntries,
                           public IPrimaryWindow {
 public:
  WindowRole windowRole() const override { return role; }
  const std::u16string& groupId() const override { return group; }
  bool forwardToPrimary(const IpcCommand& command) override {
    forwarded.push_back(command);
    return forwardWorks;
  }
  std::u16string runSettingsDialog(const std::u16string& pageId) override {
    dialogPages.push_back(pageId);
    return lastPage;
  }
  void applySettings(Settings read) override {
    ++applied;
    settings_ = std::move(read);
  }
  void saveSettings(bool force) override { saves.push_back(force); }
  void searchHistoryChanged() override { ++historyShown; }
  const McpHttpStatus& mcpHttpStatus() override { return http; }
  Workspace* workspace() const override { return nullptr; }
  void rememberRecentFile(const std::u16string&) override {}
  RecentList& recentFolders() override { return recentFolders_; }
  bool saveRecentList(bool) override { return false; }
  RecentList recentFolders_;
  void scheduleRecentListSave(std::int64_t) override { ++recentListSaves; }
  std::function<void()> cleanNowDonePoster() override {
    return [this] { cleaned.set_value(); };
  }

  void setStatus(const std::u16string& text, bool problem) override {
    status = text;
    statusIsProblem = problem;
  }
  const Settings& settings() const override { return settings_; }
  Settings& settings() override { return settings_; }
  void scheduleSettingsSave() override { ++scheduledSaves; }

  TaskExecutor* backgroundExecutor() const override { return executor; }
  TaskExecutor* normalExecutor() const override { return executor; }

  WindowRole role = WindowRole::Main;
  std::u16string group = u"group-1";
  bool forwardWorks = true;
  std::vector<IpcCommand> forwarded;
  std::vector<std::u16string> dialogPages;
  std::u16string lastPage;
  Settings settings_;
  int applied = 0;
  std::vector<bool> saves;
  int historyShown = 0;
  McpHttpStatus http;
  int recentListSaves = 0;
  std::promise<void> cleaned;
  std::u16string status;
  bool statusIsProblem = false;
  int scheduledSaves = 0;
  TaskExecutor* executor = nullptr;
};

class SettingsWindowComponentTest : public ::testing::Test {
 protected:
  void SetUp() override { component.registerCommands(table); }

  WindowStartRequest start;
  FakeSettingsWindow window;
  test::FrameServicesStandIn standIn;
  SettingsWindowComponent component{standIn.servicesOf(window, &start), window, window, window};
  CommandTable table;
};

TEST_F(SettingsWindowComponentTest, ALinkedWindowAsksTheMainWindowAndSaysSoOnlyWhenSent) {
  window.role = WindowRole::Linked;
  ASSERT_TRUE(table.run(cmd::kSettings));
  ASSERT_EQ(window.forwarded.size(), 1u);
  EXPECT_EQ(window.forwarded[0].kind, IpcKind::OpenSettings);
  EXPECT_EQ(window.forwarded[0].groupId, u"group-1");
  EXPECT_EQ(window.status, u"Settings are open in the main window.");
  EXPECT_TRUE(window.dialogPages.empty());

  window.status.clear();
  window.forwardWorks = false;
  component.showSettings({});
  EXPECT_TRUE(window.status.empty());
}

TEST_F(SettingsWindowComponentTest, TheDialogOpensAtThePageAskedElseTheLastAndRemembersTheLast) {
  window.settings_.window.settingsPage = u"viewer";
  window.lastPage = u"viewer";
  component.showSettings({});
  component.showSettings(u"ai-access");
  EXPECT_EQ(window.dialogPages, (std::vector<std::u16string>{u"viewer", u"ai-access"}));
  EXPECT_EQ(window.scheduledSaves, 0);  // the page shown last did not change

  window.lastPage = u"search";
  component.showSettings({});
  EXPECT_EQ(window.settings_.window.settingsPage, u"search");
  EXPECT_EQ(window.scheduledSaves, 1);
  EXPECT_EQ(window.recentListSaves, 3);  // the recent lists' save, for the entry tasks
}

TEST_F(SettingsWindowComponentTest, ACommittedRecordTakesOnlyTheTableEntriesAndSavesWhenOneChanged) {
  window.settings_.search.history = {u"kept"};
  Settings fromDialog = copySettings(window.settings_);
  fromDialog.search.history.clear();  // cleared meanwhile by the dialog's copy: not a table entry
  component.commitSettings(fromDialog);
  EXPECT_EQ(window.applied, 1);
  EXPECT_TRUE(window.saves.empty());
  EXPECT_EQ(window.settings_.search.history, std::vector<std::u16string>{u"kept"});

  fromDialog.viewer.wordWrap = !window.settings_.viewer.wordWrap;
  component.commitSettings(fromDialog);
  EXPECT_EQ(window.settings_.viewer.wordWrap, fromDialog.viewer.wordWrap);
  EXPECT_EQ(window.settings_.search.history, std::vector<std::u16string>{u"kept"});
  EXPECT_EQ(window.saves, std::vector<bool>{true});
}

TEST_F(SettingsWindowComponentTest, ClearingTheSearchHistoryEmptiesBothListsAndTheirBoxes) {
  window.settings_.search.history = {u"error"};
  window.settings_.search.globalHistory = {u"timeout"};
  component.clearSearchHistory();
  EXPECT_TRUE(window.settings_.search.history.empty());
  EXPECT_TRUE(window.settings_.search.globalHistory.empty());
  EXPECT_EQ(window.historyShown, 1);
  EXPECT_EQ(window.scheduledSaves, 1);
}

TEST_F(SettingsWindowComponentTest, McpOverHttpIsDescribedByItsState) {
  struct Case {
    McpHttpStatus status;
    std::u16string text;
  };
  const Case cases[] = {
      {{McpHttpStatus::Off, u"", 0, false},
       u"Off: no MCP client can connect over HTTP (stdio works as always)."},
      {{McpHttpStatus::NotAllowed, u"Turned off by policy.", 0, false}, u"Turned off by policy."},
      {{McpHttpStatus::Failed, u"port 8787 is in use", 0, false}, u"Not listening: port 8787 is in use"},
      {{McpHttpStatus::Listening, u"", 8787, false},
       u"Listening on this computer only (127.0.0.1 and ::1), port 8787. Every request needs the token."},
      {{McpHttpStatus::Listening, u"", 8788, true},
       u"Listening on every network interface, port 8788 - plain HTTP (no encryption): a trusted network, a "
       u"VPN or a tunnel only. Every request needs the token."},
  };
  for (const Case& c : cases) {
    window.http = c.status;
    EXPECT_EQ(component.mcpHttpStatusText(), c.text) << utf16ToUtf8(c.text);
  }
}

TEST_F(SettingsWindowComponentTest, CleanNowRemovesALeftoverInTheBackgroundAndTheStatusSaysSo) {
  test::TempFolder temp;
  test::PrivateRuntime runtime;
  runtime.enter(temp.path("run"));
  std::filesystem::create_directories(temp.path("data"));
  const std::string leftover = temp.path("data/settings.ini.399999-1.tmp");  // of a process long ended
  std::ofstream(leftover) << "half a save";
  std::filesystem::last_write_time(leftover,
                                   std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5));
  start.paths.dataFolder = temp.wide("data");

  // Without an executor, in a linked window or in safe mode nothing runs.
  component.cleanTemporaryFilesNow();
  TaskExecutor executor(1, true);
  window.executor = &executor;
  window.role = WindowRole::Linked;
  component.cleanTemporaryFilesNow();
  window.role = WindowRole::Main;
  start.global.safeMode = true;
  component.cleanTemporaryFilesNow();
  EXPECT_TRUE(std::filesystem::exists(leftover));
  component.OnCleanupOutcome();
  EXPECT_TRUE(window.status.empty());

  start.global.safeMode = false;
  component.cleanTemporaryFilesNow();
  ASSERT_EQ(window.cleaned.get_future().wait_for(std::chrono::minutes(1)), std::future_status::ready);
  component.OnCleanupOutcome();
  EXPECT_FALSE(std::filesystem::exists(leftover));
  EXPECT_TRUE(window.status.starts_with(u"Clean Now: removed 1")) << utf16ToUtf8(window.status);
  runtime.leave();
}

}  // namespace
}  // namespace qv::app
