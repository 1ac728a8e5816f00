// The Explorer component with a stand-in window without an open file: its commands through the command
// table, before and after the panel exists, and the roads into the panel (a folder shown, collapsing,
// an archive browsed) as the window sees them.

#include <QWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/aiaccess/IAiAccessViews.h"
#include "app/drop/ISplitOpening.h"
#include "app/eventtab/IEventTabs.h"
#include "app/explorer/CExplorerPanel.h"
#include "app/explorer/ExplorerComponent.h"
#include "app/explorer/IExplorerHost.h"
#include "app/explorer/IExplorerTerminals.h"
#include "app/filehash/IFileHashes.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/inspector/ISidePanels.h"
#include "app/problems/IProblemsList.h"
#include "app/recent/IRecentEntries.h"
#include "app/searches/ISearchSessions.h"
#include "core/settings/RecentLists.h"
#include "eventlog/history/EventHistory.h"
#include "support/files/TempFolder.h"
#include "support/window/FakeSettingsWindow.h"
#include "support/window/FrameServicesStandIn.h"
#include "support/window/OfferedPeers.h"
#include "workspace/open/OpenOptions.h"

namespace qv::app {
namespace {

// Gives the component its settings and its status line; the base supplies settings_ and counts the
// saves.
class ExplorerFakeWindow : public test::FakeSettingsWindow, public IStatusSink {
 public:
  void setStatus(const std::u16string& text, bool problem) override { statuses.emplace_back(text, problem); }

  std::vector<std::pair<std::u16string, bool>> statuses;
};
// Plays the host and the peers. Much of what the component asks for is written to asked as short
// texts in order, so a test can also show that no other such request came.
class FakeExplorerHost : public IExplorerHost,
                         public IProblemsList,
                         public IRecentEntries,
                         public IEventTabs,
                         public IExplorerTerminals,
                         public IFileHashes,
                         public ISearchSessions,
                         public ISidePanels,
                         public IAiAccessViews,
                         public ISplitOpening {
 public:
  explicit FakeExplorerHost(Settings& settings) : settings_(settings) {}

  void handleIpcCommand(const IpcCommand&) override { asked.push_back(u"request"); }
  QWidget* dialogOwner() override { return &owner; }
  RecentList& recentFolders() override { return folders; }
  void scheduleRecentListSave(std::int64_t delayMs) override { recentSaveDelays.push_back(delayMs); }
  void rememberRecentFile(const std::u16string&) override {}
  bool saveRecentList(bool) override { return false; }
  void applyPanelLayout() override { asked.push_back(u"layout"); }
  // As the window does: the panel's visibility flips.
  void togglePanel(bool inspector) override {
    asked.push_back(inspector ? u"toggle inspector" : u"toggle explorer");
    // The flip has to be real: the component reads the same settings, and a later call would find
    // the panel still hidden otherwise.
    if (!inspector) settings_.explorer.visible = !settings_.explorer.visible;
  }
  bool isOpen(const std::u16string&) const override { return false; }
  void requestFileHashes(const std::vector<std::u16string>& paths) override {
    // Names the first path alone, so the list must not be empty.
    asked.push_back(u"hash " + paths.front());
  }
  // Returns a reference, so the empty pointer must be a member; a temporary would be gone by the
  // time the caller looked.
  const std::shared_ptr<FileHashService>& fileHashService() const override { return hashes; }
  void searchFolder(const std::u16string& folder, bool, const std::u16string&, bool subfolders) override {
    asked.push_back(u"search " + folder + (subfolders ? u" and below" : u""));
  }
  void showSearchSession(std::uint64_t) override {}
  void searchArchive(const std::u16string&, const std::u16string&, const std::u16string&) override {
    asked.push_back(u"search archive");
  }
  Result<std::uint32_t> openEventSourceInTab(const SourceDescriptor& source, const OpenOptions&) override {
    openedEvents.push_back(source);
    return 1u;
  }
  void editEventFilter(const EventLogSource& source) override {
    asked.push_back(u"filter " + source.channel);
  }
  void runEventFind(std::uint32_t, const FindSettings&, SearchDirection) override {}
  std::optional<InspectorModel> eventTabInspectorModel() override { return std::nullopt; }
  void openInNewSplit(const std::function<void()>& opener) override { opener(); }
  void updateSourceProblems(const DocumentSession&) override {}
  void clearSourceProblems(const std::u16string&) override {}
  std::vector<std::u16string> problemKeys() const override { return {}; }
  bool revealPath(const std::u16string&) override { return true; }
  void addProblemsView() override {}
  void updateLocalConfigProblems() override {}
  void updateFormatProblems() override {}
  void openTerminalHere(const std::u16string& folder) override { asked.push_back(u"terminal " + folder); }
  AiAccessView aiAccessView(const std::u16string&, bool) override { return {}; }
  void onAiAccessAction(AiAccessAction, const std::vector<std::u16string>& paths, bool,
                        std::u16string_view place) override {
    asked.push_back(u"ai " + paths.front() + u" from " + std::u16string(place));
  }

  Settings& settings_;
  QWidget owner;
  RecentList folders{20};
  std::vector<std::int64_t> recentSaveDelays;
  std::vector<std::u16string> asked;
  std::vector<SourceDescriptor> openedEvents;
  std::shared_ptr<FileHashService> hashes;
};

class ExplorerComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    explorer_.takePanePeers(
        test::offeredPeers<ISearchSessions, IEventTabs, IExplorerTerminals, IFileHashes, ISidePanels,
                           IAiAccessViews, ISplitOpening>(host_, host_, host_, host_, host_, host_, host_));
    explorer_.registerCommands(table_);
  }
  // The cast is unchecked and the result dereferenced, so createSidePanel must return a
  // CExplorerPanel. Tests that leave this out see the component before its panel exists.
  CExplorerPanel& makePanel() { return *static_cast<CExplorerPanel*>(explorer_.createSidePanel(&parent_)); }

  ExplorerFakeWindow window_;
  FakeExplorerHost host_{window_.settings_};
  test::FrameServicesStandIn standIn_;
  ExplorerComponent explorer_{standIn_.servicesOf(window_), host_, WindowRole::Main, host_, host_};
  CommandTable table_;
  // Declared last and so destroyed first: a panel still below it goes while the component and the
  // fakes its callbacks reach are alive.
  QWidget parent_;
};

TEST_F(ExplorerComponentTest, TheCommandsShowThePanelsStateAndGrayWhatNeedsAFile) {
  struct Case {
    std::uint16_t id;
    bool enabled;
    bool available;
  };
  constexpr Case kCases[] = {
      {40050, true, true},
      {40052, true, true},
      {40300, true, true},
      // Reveal says why it does nothing; the two file commands are not there without a file.
      {40307, false, true},
      {40311, false, false},
      {40312, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(table_.routes(c.id));
    EXPECT_EQ(table_.state(c.id)->enabled, c.enabled);
    EXPECT_EQ(*table_.available(c.id), c.available);
  }
  // 40051 and 40301 lie beside ids that are routed, so the commands are registered one by one and
  // not as a range.
  EXPECT_FALSE(table_.routes(40051));
  EXPECT_FALSE(table_.routes(40301));

  // No panel exists in this test: the checks come from the settings alone, read anew at each call.
  Settings::Explorer& explorer = window_.settings_.explorer;
  explorer.visible = true;
  explorer.collapsed = true;
  EXPECT_TRUE(table_.state(40050)->checked);
  EXPECT_TRUE(table_.state(40300)->checked);
  explorer.visible = false;
  EXPECT_FALSE(table_.state(40050)->checked);
  // collapsed is still true here; 40300 is checked only when the panel is visible as well.
  EXPECT_FALSE(table_.state(40300)->checked);
}

TEST_F(ExplorerComponentTest, BeforeThePanelExistsACommandIsNotAvailableYet) {
  // run answers that the command was routed, not that it did its work; the status tells the user
  // why nothing happened.
  ASSERT_TRUE(table_.run(40050));
  const std::vector<std::pair<std::u16string, bool>> expected{{u"This command is not available yet.", true}};
  EXPECT_EQ(window_.statuses, expected);
  EXPECT_TRUE(host_.asked.empty());
  EXPECT_FALSE(explorer_.browseArchiveInExplorer(u"/tmp/a.zip"));
}

TEST_F(ExplorerComponentTest, CollapsingAHiddenPanelShowsItExpandedAndFocusingExpandsItAgain) {
  CExplorerPanel& panel = makePanel();
  // Starts collapsed as well as hidden, to show that one run puts both right: visible becomes
  // true, collapsed false.
  window_.settings_.explorer.visible = false;
  window_.settings_.explorer.collapsed = true;
  ASSERT_TRUE(table_.run(40300));
  EXPECT_TRUE(window_.settings_.explorer.visible);
  EXPECT_FALSE(window_.settings_.explorer.collapsed) << "a hidden panel is brought into view whole";
  EXPECT_FALSE(panel.collapsed());
  // The component sets visible itself and asks for one layout; togglePanel would have left its own
  // text here.
  EXPECT_EQ(host_.asked, std::vector<std::u16string>{u"layout"});
  EXPECT_EQ(window_.saves, 1);

  // Shown, it collapses.
  host_.asked.clear();
  ASSERT_TRUE(table_.run(40300));
  // The same command, now on a visible panel, goes the other way: collapsed turns from false to
  // true.
  EXPECT_TRUE(window_.settings_.explorer.collapsed);
  EXPECT_TRUE(panel.collapsed());

  host_.asked.clear();
  // Focusing needs a panel at full size, so 40052 expands it again and asks for one layout.
  ASSERT_TRUE(table_.run(40052));
  EXPECT_FALSE(window_.settings_.explorer.collapsed);
  EXPECT_FALSE(panel.collapsed());
  EXPECT_EQ(host_.asked, std::vector<std::u16string>{u"layout"});

  host_.asked.clear();
  // Grayed in the state, the command still runs when asked and answers with its reason.
  ASSERT_TRUE(table_.run(40307));
  EXPECT_EQ(window_.statuses.back(),
            (std::pair<std::u16string, bool>{u"No file is active to reveal in the Explorer", true}));
}

TEST_F(ExplorerComponentTest, AFolderShownIsRememberedOnceAndShownInTheOpenedPanel) {
  CExplorerPanel& panel = makePanel();
  test::TempFolder folder;
  // The panel starts hidden, so besides the folder itself the window is asked to toggle the
  // Explorer, once.
  explorer_.showFolderInExplorer(folder.wide());
  EXPECT_EQ(panel.currentFolder(), folder.wide());
  ASSERT_EQ(host_.folders.items().size(), 1u);
  EXPECT_EQ(host_.folders.items()[0].path, folder.wide());
  // The save of the list is put off by 2000 ms rather than done at once.
  EXPECT_EQ(host_.recentSaveDelays, std::vector<std::int64_t>{2000});
  EXPECT_EQ(host_.asked, std::vector<std::u16string>{u"toggle explorer"});
  EXPECT_TRUE(window_.settings_.explorer.visible);

  // While the recent lists are off a folder shown is not remembered.
  host_.asked.clear();
  window_.settings_.privacy.recentFolders = false;
  test::TempFolder other;
  explorer_.showFolderInExplorer(other.wide());
  EXPECT_EQ(panel.currentFolder(), other.wide());
  // The first folder stays in the list and no second save is scheduled.
  EXPECT_EQ(host_.folders.items().size(), 1u);
  EXPECT_EQ(host_.recentSaveDelays.size(), 1u);
  // The panel is visible by now, so no toggle is asked for.
  EXPECT_TRUE(host_.asked.empty());
}

TEST_F(ExplorerComponentTest, OnlyAnArchiveNamedWithoutAnEntryIsBrowsed) {
  // With a panel in place the refusals come from the paths, not from the missing panel, which
  // alone would give false.
  makePanel();
  test::TempFolder folder;
  // The unnamed stream is closed at the end of the statement, so the file is complete on disk
  // before it is asked about.
  std::ofstream(folder.path("plain.log")) << "line\n";
  EXPECT_FALSE(explorer_.browseArchiveInExplorer(folder.wide("plain.log")));
  EXPECT_FALSE(explorer_.browseArchiveInExplorer(folder.wide("logs.zip") + u"::app.log"));
  EXPECT_FALSE(explorer_.browseArchiveInExplorer(folder.wide("missing.zip")));
  // A refusal leaves the window alone: no toggle and no layout.
  EXPECT_TRUE(host_.asked.empty());
}

TEST_F(ExplorerComponentTest, ARowOpensItsEventLogTabItsFilterOrItsHashesThroughThePeers) {
  CExplorerPanel& panel = makePanel();
  EventLogSource source;
  source.channel = u"System";
  panel.callbacks.openEventLog(source, true);
  ASSERT_EQ(host_.openedEvents.size(), 1u);
  EXPECT_EQ(host_.openedEvents[0].kind, qv::DocumentKind::EventLog);
  EXPECT_EQ(host_.openedEvents[0].eventSource.channel, u"System");
  // The history kind is a byte in the descriptor; the call with true arrives as Live.
  EXPECT_EQ(host_.openedEvents[0].history.kind, static_cast<std::uint8_t>(EventHistoryKind::Live));
  panel.callbacks.openEventLogWithFilter(source);
  panel.callbacks.hashFiles({u"/var/log/syslog"});
  EXPECT_EQ(host_.asked, (std::vector<std::u16string>{u"filter System", u"hash /var/log/syslog"}));
}

TEST_F(ExplorerComponentTest, ALinkedWindowsPanelOffersNoAiAccessMenu) {
  CExplorerPanel& main = makePanel();
  ASSERT_TRUE(main.callbacks.aiAccessAction);
  main.callbacks.aiAccessAction(AiAccessAction::Exclude, {u"/var/log/auth.log"}, false);
  // The callback names no place; the component adds File Explorer for the peer.
  EXPECT_EQ(host_.asked, std::vector<std::u16string>{u"ai /var/log/auth.log from File Explorer"});
  host_.asked.clear();
  // Deletes the panel, so main refers to nothing from here on and must not be used.
  explorer_.servicesReleasing();
  EXPECT_TRUE(parent_.findChildren<QWidget*>().isEmpty()) << "the panel is gone";
  // The role has to change before the next panel is made, as the new panel's callbacks are checked
  // against it.
  explorer_.setWindowRole(WindowRole::Linked);
  CExplorerPanel& linked = makePanel();
  // Left empty instead of doing nothing, so the panel can tell that there is no menu to offer.
  EXPECT_FALSE(linked.callbacks.aiAccessView);
  EXPECT_FALSE(linked.callbacks.aiAccessAction);
  // What has nothing to do with AI access, such as the terminal, still works in a linked window.
  linked.callbacks.openTerminal(u"/var/log");
  EXPECT_EQ(host_.asked, std::vector<std::u16string>{u"terminal /var/log"});
}

}  // namespace
}  // namespace qv::app
