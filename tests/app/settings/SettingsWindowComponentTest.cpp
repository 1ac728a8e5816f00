// The settings window's side of a window with a fake window: a linked window's request to the main
// window, the record taken from the dialog, the dialog's items reaching the window's parts, the cleared
// search history, MCP over HTTP's texts, and Clean Now from the background task to the status bar.

#include "app/settings/SettingsWindowComponent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "app/aiaccess/IAiAccessRulesEditor.h"
#include "app/commands/CommandIds.h"
#include "app/findbar/IFindHistory.h"
#include "app/formats/IFavoriteFormats.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/components/WindowStartRequest.h"
#include "app/framehost/peers/IManageAlertsWindow.h"
#include "app/framehost/peers/INodeIdentity.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/peers/IToolViews.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/help/IHelpTopics.h"
#include "app/linkedwindows/IPrimaryWindow.h"
#include "app/mcphttp/IMcpHttpAccess.h"
#include "app/recent/IRecentClearing.h"
#include "app/recent/IRecentEntries.h"
#include "app/settings/ISettingsHost.h"
#include "app/settings/ISettingsWindowHost.h"
#include "app/settings/ISettingsWindowItems.h"
#include "app/settings/SettingsPages.h"
#include "app/topchrome/ITitleSearchHistory.h"
#include "core/settings/RecentLists.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "ipc/message/IpcCommand.h"
#include "support/files/PrivateRuntime.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameServicesStandIn.h"
#include "support/window/OfferedPeers.h"

namespace qv::app {
namespace {

// The window's own items and the parts the dialog's other items act on; each records what reached it.
class FakeWindowParts : public ISettingsWindowItems,
                        public IHelpTopics,
                        public IFavoriteFormats,
                        public IManageAlertsWindow,
                        public IAiAccessRulesEditor,
                        public IMcpHttpAccess,
                        public INodeIdentity,
                        public IRecentClearing,
                        public IToolViews,
                        public IFindHistory,
                        public ITitleSearchHistory {
 public:
  const Settings& settings() const override { return settings_; }
  // The answer carries the last digit of the item, so a test can tell which items fell through to
  // the window: 13 gives "window 3" and 34 gives "window 4".
  std::u16string runAction(int item, QWidget*) override {
    return u"window " + std::u16string(1, u'0' + item % 10);
  }
  std::u16string statusText(int item) override { return item == 26 ? u"http://127.0.0.1:8787/mcp" : u"own"; }
  std::u16string pathOf(int) override { return u"path"; }
  // An empty ownRefusal allows the change; any other text is handed back as the reason.
  Checked<void> canChange(const SettingsItem&) override {
    if (ownRefusal.empty()) return {};
    return Refusal{ownRefusal};
  }
  const std::u16string& executablePath() const override { return executable; }

  void openHelpTopic(std::u16string_view topic) override {
    reached.push_back(u"help " + std::u16string(topic));
  }
  bool favoriteFormatsEditable() const override { return formatsEditable; }
  void manageFavoriteFormats() override { reached.push_back(u"favorite formats"); }
  void showManageAlerts(QWidget*, const std::u16string&, const std::u16string&) override {
    reached.push_back(u"manage alerts");
  }
  void editAiAccessRules(QWidget*) override { reached.push_back(u"ai access rules"); }
  // Returns the public field by reference, so a test changes the state by assigning to `http` and
  // the next call sees it.
  const McpHttpStatus& mcpHttpStatus() override { return http; }
  // There is never a token here, which drives the copy action into its failure text.
  std::optional<std::string> mcpHttpToken() override { return std::nullopt; }
  Checked<void> regenerateMcpHttpToken() override { return Refusal{u"not here"}; }
  const std::u16string& nodeId() override { return node; }
  void clearRecentList(bool folders) override {
    reached.push_back(folders ? u"folders cleared" : u"files cleared");
  }
  CToolPanel* toolPanel() const override { return nullptr; }
  void ensureToolPanel() override {}
  void showToolView(std::u16string_view key, bool) override {
    reached.push_back(u"view " + std::u16string(key));
  }
  void addToolView(std::unique_ptr<IToolView>) override {}
  void makeRoomFor(int) override {}
  void goToRange(std::uint64_t, std::uint64_t) override {}

  // Replaces the whole list, as setSearchHistory() does. Both lists start with the term "shown",
  // so an empty one proves that the component really called in here.
  void setHistory(const std::vector<std::u16string>& history) override { findTerms = history; }
  void setSearchHistory(const std::vector<std::u16string>& history) override { titleTerms = history; }

  Settings settings_;
  std::vector<std::u16string> findTerms{u"shown"};
  std::vector<std::u16string> titleTerms{u"shown"};
  std::u16string executable = u"/opt/varnek/bin/varnek";
  std::u16string ownRefusal;
  bool formatsEditable = true;
  McpHttpStatus http;
  std::u16string node = u"node-7";
  std::vector<std::u16string> reached;
};

// The window that owns the settings record. It counts or records the calls that the component
// makes, and its public fields set how it answers: its role, whether forwarding works, the
// executor and what happens while the dialog is open.
class FakeSettingsWindow : public ISettingsWindowHost,
                           public IStatusSink,
                           public ISettingsSource,
                           public ITaskExecutors,
                           public IRecentEntries,
                           public IPrimaryWindow {
 public:
  WindowRole windowRole() const override { return role; }
  const std::u16string& groupId() const override { return group; }
  // The command is recorded even when forwardWorks is false, so `forwarded` lists attempts and not
  // deliveries.
  bool forwardToPrimary(const IpcCommand& command) override {
    forwarded.push_back(command);
    return forwardWorks;
  }
  // Stands for the modal dialog: the page asked for is noted, whileOpen acts as the user with the
  // host in hand, and lastPage is returned as the page shown when the dialog closed.
  std::u16string runSettingsDialog(const std::u16string& pageId, ISettingsHost& host) override {
    dialogPages.push_back(pageId);
    if (whileOpen) whileOpen(host);
    return lastPage;
  }
  ISettingsWindowItems& windowItems() override { return items; }
  // Really replaces the record besides counting, so the tests can check which values a commit let
  // through.
  void applySettings(Settings read) override {
    ++applied;
    settings_ = std::move(read);
  }
  // Keeps the force flag of each call; the length of the list is the number of saves.
  void saveSettings(bool force) override { saves.push_back(force); }
  Workspace* workspace() const override { return nullptr; }
  void rememberRecentFile(const std::u16string&) override {}
  RecentList& recentFolders() override { return recentFolders_; }
  bool saveRecentList(bool) override { return false; }
  RecentList recentFolders_;
  void scheduleRecentListSave(std::int64_t) override { ++recentListSaves; }
  // The callback only fulfils the promise, on whichever thread runs it. A promise can be fulfilled
  // once and a second set_value throws, so one window serves for one finished clean-up.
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

  // Both executors are the same pointer, null until a test sets it, so tests start without
  // background work.
  TaskExecutor* backgroundExecutor() const override { return executor; }
  TaskExecutor* normalExecutor() const override { return executor; }

  WindowRole role = WindowRole::Main;
  std::u16string group = u"group-1";
  bool forwardWorks = true;
  std::vector<IpcCommand> forwarded;
  std::vector<std::u16string> dialogPages;
  std::function<void(ISettingsHost&)> whileOpen;
  FakeWindowParts items;
  std::u16string lastPage;
  Settings settings_;
  int applied = 0;
  std::vector<bool> saves;
  int recentListSaves = 0;
  std::promise<void> cleaned;
  std::u16string status;
  bool statusIsProblem = false;
  int scheduledSaves = 0;
  TaskExecutor* executor = nullptr;
};

// Drives the component through its command table or directly, with one fake for the window and one
// for all ten peers.
class SettingsWindowComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    component.registerCommands(table);
    // The same object is passed ten times, once for each interface in the list and in its order; a
    // new interface needs one more argument.
    component.takePeers(test::offeredPeers<IHelpTopics, IFavoriteFormats, IManageAlertsWindow,
                                           IAiAccessRulesEditor, IMcpHttpAccess, INodeIdentity,
                                           IRecentClearing, IToolViews, IFindHistory, ITitleSearchHistory>(
        window.items, window.items, window.items, window.items, window.items, window.items, window.items,
        window.items, window.items, window.items));
  }

  WindowStartRequest start;
  FakeSettingsWindow window;
  test::FrameServicesStandIn standIn;
  // Declared after the window, the services and the start request it is built from. It gets the
  // request by address, so what a test changes in `start` later is still seen.
  SettingsWindowComponent component{standIn.servicesOf(window, &start), window, window, window};
  CommandTable table;
};

TEST_F(SettingsWindowComponentTest, ALinkedWindowAsksTheMainWindowAndSaysSoOnlyWhenSent) {
  window.role = WindowRole::Linked;
  // Goes through the command table, which also proves that the settings command is registered; the
  // second half calls the component directly.
  ASSERT_TRUE(table.run(cmd::kSettings));
  ASSERT_EQ(window.forwarded.size(), 1u);
  EXPECT_EQ(window.forwarded[0].kind, IpcKind::OpenSettings);
  EXPECT_EQ(window.forwarded[0].groupId, u"group-1");
  EXPECT_EQ(window.status, u"Settings are open in the main window.");
  EXPECT_TRUE(window.dialogPages.empty());

  // Clears the text of the successful request, or the check below would find that one and prove
  // nothing about the failed one.
  window.status.clear();
  window.forwardWorks = false;
  // The request cannot be delivered, so the window must not claim that the settings are open
  // elsewhere.
  component.showSettings({});
  EXPECT_TRUE(window.status.empty());
}

TEST_F(SettingsWindowComponentTest, TheDialogOpensAtThePageAskedElseTheLastAndRemembersTheLast) {
  window.settings_.window.settingsPage = u"viewer";
  window.lastPage = u"viewer";
  // An empty page id means no page was asked for, so the remembered "viewer" is used; the next
  // call names its page and that one wins.
  component.showSettings({});
  component.showSettings(u"ai-access");
  EXPECT_EQ(window.dialogPages, (std::vector<std::u16string>{u"viewer", u"ai-access"}));
  EXPECT_EQ(window.scheduledSaves, 0);  // the page shown last did not change

  // From here the dialog closes on another page than the one remembered, which is what makes the
  // settings worth saving.
  window.lastPage = u"search";
  component.showSettings({});
  EXPECT_EQ(window.settings_.window.settingsPage, u"search");
  EXPECT_EQ(window.scheduledSaves, 1);
  // One for each of the three times the dialog was shown, whether or not the page changed; the
  // settings themselves were saved just once.
  EXPECT_EQ(window.recentListSaves, 3);  // the recent lists' save, for the entry tasks
}

TEST_F(SettingsWindowComponentTest, TheDialogsItemsReachTheirPartsAndTheRestTheWindow) {
  FakeWindowParts& parts = window.items;
  std::vector<std::u16string> answers;
  SettingsItem favorites;
  // The host number ties this entry to the same item that runAction() gets below: 14 opens the
  // favourite formats and is also the one refused in safe mode.
  favorites.host = 14;
  SettingsItem other;
  other.host = 7;
  // Runs inside showSettings() below and captures by reference. The checks in it are about the
  // host as the dialog sees it; `answers` and `parts.reached` are compared after the dialog has
  // closed.
  window.whileOpen = [&](ISettingsHost& host) {
    // The first five items belong to other parts, which answer with an empty text and leave an
    // entry in `reached`. The last two, 13 and 34, have no part of their own here and come back
    // from the window.
    for (const int item : {14, 16, 20, 24, 57, 13, 34}) answers.push_back(host.runAction(item, nullptr));
    host.openHelp(u"settings");
    // Item 30 is answered by the component from the node id, with a note that it was not saved;
    // item 5 goes to the window and gives its "own".
    answers.push_back(host.statusText(30));
    answers.push_back(host.statusText(5));
    answers.push_back(host.pathOf(33));
    // The token cannot be had: the copy says so and copies nothing.
    answers.push_back(host.runAction(27, nullptr));

    EXPECT_TRUE(host.canChange(favorites));
    // Changed while the dialog is open: the next canChange() must see it, so the answer cannot be
    // one worked out when the dialog opened.
    parts.formatsEditable = false;
    EXPECT_EQ(host.canChange(favorites).problem(), u"Not in safe mode.");
    // Safe mode blocks only the favourite formats; an entry without such a rule can still be
    // changed.
    EXPECT_TRUE(host.canChange(other));
    // The window's own rule is asked first, and its reason is the one given.
    parts.ownRefusal = u"The main Varnek window's setting (this is a separate instance).";
    // Both rules refuse at this point, as formatsEditable is still false, so the text shows which
    // of them was asked first.
    EXPECT_EQ(host.canChange(favorites).problem(), parts.ownRefusal);
  };
  component.showSettings({});

  // Order counts: five entries from the loop in the order of its items, then the help topic. Items
  // 13, 34 and 27 leave no entry, as they did not reach another part.
  EXPECT_EQ(parts.reached,
            (std::vector<std::u16string>{u"favorite formats", u"manage alerts", u"ai access rules",
                                         u"help mcp", u"view output", u"help settings"}));
  // Eleven answers in the order they were asked for: seven from the loop, items 30, 5 and 33, and
  // last the failed copy of the token.
  EXPECT_EQ(answers,
            (std::vector<std::u16string>{
                u"", u"", u"", u"", u"", u"window 3", u"window 4", u"node-7 (this run only - not saved)",
                u"own", u"path",
                u"The token could not be read or made (the data folder) - Output > Application says why."}));
}

TEST_F(SettingsWindowComponentTest, ACommittedRecordTakesOnlyTheTableEntriesAndSavesWhenOneChanged) {
  window.settings_.search.history = {u"kept"};
  // The dialog works on a copy, which can be older than the window's record by the time it is
  // committed.
  Settings fromDialog = copySettings(window.settings_);
  fromDialog.search.history.clear();  // cleared meanwhile by the dialog's copy: not a table entry
  component.commitSettings(fromDialog);
  // The record is applied even though no table entry differs; only the save depends on a change.
  EXPECT_EQ(window.applied, 1);
  EXPECT_TRUE(window.saves.empty());
  EXPECT_EQ(window.settings_.search.history, std::vector<std::u16string>{u"kept"});

  // Flipping the current value guarantees a difference whatever the default is.
  fromDialog.viewer.wordWrap = !window.settings_.viewer.wordWrap;
  component.commitSettings(fromDialog);
  EXPECT_EQ(window.settings_.viewer.wordWrap, fromDialog.viewer.wordWrap);
  EXPECT_EQ(window.settings_.search.history, std::vector<std::u16string>{u"kept"});
  // One save in all, forced, and it belongs to the second commit. The history still differs in
  // both commits, so that difference alone must not cause a save.
  EXPECT_EQ(window.saves, std::vector<bool>{true});
}

TEST_F(SettingsWindowComponentTest, ClearingTheSearchHistoryEmptiesBothListsAndTheirBoxes) {
  window.settings_.search.history = {u"error"};
  window.settings_.search.globalHistory = {u"timeout"};
  component.clearSearchHistory();
  EXPECT_TRUE(window.settings_.search.history.empty());
  EXPECT_TRUE(window.settings_.search.globalHistory.empty());
  // The boxes on screen hold their own copies of the terms; emptying only the settings would leave
  // the old terms offered there.
  EXPECT_TRUE(window.items.findTerms.empty());
  EXPECT_TRUE(window.items.titleTerms.empty());
  // Both lists are cleared under one scheduled save.
  EXPECT_EQ(window.scheduledSaves, 1);
}

TEST_F(SettingsWindowComponentTest, McpOverHttpIsDescribedByItsState) {
  struct Case {
    McpHttpStatus status;
    std::u16string text;
  };
  // A refusal shows its reason as it is, a failure puts "Not listening: " before it. For a
  // listening server the last flag chooses between the two texts, false for this computer only and
  // true for every interface. The ports differ, 8787 and 8788, so a number fixed in the text would
  // fail one of them.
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
    // The component stays the same for all cases, so the text has to be made from the current
    // status at each call.
    window.items.http = c.status;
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
  // Sets the write time five minutes back; a file just written would carry the current time and
  // look like a save still under way.
  std::filesystem::last_write_time(leftover,
                                   std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5));
  // Set after the component was built, which works because it holds the address of `start`.
  start.paths.dataFolder = temp.wide("data");

  // Without an executor, in a linked window or in safe mode nothing runs.
  component.cleanTemporaryFilesNow();
  TaskExecutor executor(1, true);
  // With the executor in place, the next two calls can be stopped only by the role and by safe
  // mode. The role is set back to Main in between, so each condition is tested by itself.
  window.executor = &executor;
  window.role = WindowRole::Linked;
  component.cleanTemporaryFilesNow();
  window.role = WindowRole::Main;
  start.global.safeMode = true;
  component.cleanTemporaryFilesNow();
  EXPECT_TRUE(std::filesystem::exists(leftover));
  // Asking for an outcome when no clean-up has run must leave the status bar alone.
  component.OnCleanupOutcome();
  EXPECT_TRUE(window.status.empty());

  start.global.safeMode = false;
  component.cleanTemporaryFilesNow();
  // Waits up to a minute for the background task to report. The report carries no result: the test
  // then calls OnCleanupOutcome() on its own thread, as the window would on receiving the posted
  // call. Fatal, because the checks below mean nothing before the task is done.
  ASSERT_EQ(window.cleaned.get_future().wait_for(std::chrono::minutes(1)), std::future_status::ready);
  component.OnCleanupOutcome();
  EXPECT_FALSE(std::filesystem::exists(leftover));
  // Only the start of the text is compared: one file removed, whatever details follow.
  EXPECT_TRUE(window.status.starts_with(u"Clean Now: removed 1")) << utf16ToUtf8(window.status);
  runtime.leave();
}

}  // namespace
}  // namespace qv::app
