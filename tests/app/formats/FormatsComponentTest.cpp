// The format menu with a fake window: the ids it routes, which commands reach the studio and the folder
// configuration, what follows a document's format change, the menu shown outside the menu bar and the
// Record pane's Format button.

#include "app/formats/FormatsComponent.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/formats/FormatCommands.h"
#include "app/formats/IFolderFormatRules.h"
#include "app/formats/IFormatsHost.h"
#include "app/formats/IRecordPaneView.h"
#include "app/formatstudio/IFormatStudio.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/IInspectorRefresh.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/framehost/reports/IStatusStrip.h"
#include "app/menus/MainMenu.h"
#include "app/problems/IProblemsList.h"
#include "app/views/recordpane/CLineView.h"
#include "app/views/render/RenderContext.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameServicesStandIn.h"
#include "support/window/OfferedPeers.h"
#include "workspace/model/ViewState.h"
#include "workspace/model/Workspace.h"
#include "workspace/open/OpenOptions.h"

namespace qv::app {
namespace {

// One fake object plays the window and the peers that the format component talks to, and notes
// each relevant call in public fields for the tests to read. The tests call the component directly
// or run commands through a table, which the fixture connects after handing over the peers.
// Commands are routed from then on but take effect only after servicesStarted(), so tests that
// need them working call it themselves. The last test puts a real workspace and Record pane behind
// the fake.
class FakeFormatsWindow : public IFormatsHost,
                          public IStatusSink,
                          public IActiveViewSource,
                          public ISettingsSource,
                          public IStatusStrip,
                          public IProblemsList,
                          public IFormatStudio,
                          public IFolderFormatRules,
                          public IInspectorRefresh,
                          public IRecordPaneView {
 public:
  QWidget& window() override { return window_; }
  Workspace* workspace() const override { return workspaceOfWindow; }
  bool safeMode() const override { return safe; }
  // Keeps the argument of each call, so a test can check both how often a reload was asked for and
  // in which mode.
  void reloadCustomFormats(bool onlyWhenChanged) override { reloads.push_back(onlyWhenChanged); }
  void openFormatStudio(StudioOpen how, const std::u16string& profileId) override {
    studioOpens.emplace_back(how, profileId);
  }
  void applyStudioTheme() override {}
  // The four folder commands share one counter, which is enough to show that none of them was
  // reached.
  void setFormatForFile() override { ++folderCommands; }
  void setFormatForFolder() override { ++folderCommands; }
  void addFolderRule() override { ++folderCommands; }
  void editLocalConfiguration(std::u16string) override { ++folderCommands; }
  CLineView* lineView() const override { return recordPane; }
  void refreshViewsOfDocument(std::uint32_t documentId) override { refreshed.push_back(documentId); }
  void updateStatusStrip() override { ++stripUpdates; }
  void requestStatusStripRefresh() override { ++stripRequests; }
  void refreshActiveViewState() override {}
  void scheduleInspectorRefresh() override { ++inspectorRefreshes; }
  void updateFormatProblems() override { ++formatProblemUpdates; }
  void addProblemsView() override {}
  bool revealPath(const std::u16string&) override { return true; }
  void updateLocalConfigProblems() override {}
  void updateSourceProblems(const DocumentSession&) override {}
  void clearSourceProblems(const std::u16string&) override {}
  std::vector<std::u16string> problemKeys() const override { return {}; }
  // Notes the parent and the ids instead of showing a popup, so nothing waits for a user. The
  // values are taken at once because the menu need not outlive the call.
  void trackCommandMenu(QMenu& menu, QPoint) override {
    menuParent = menu.parentWidget();
    for (const QAction* action : menu.actions()) menuIds.push_back(commandIdOf(action));
  }

  void setStatus(const std::u16string& text, bool) override { status = text; }
  ViewState* activeView() const override { return active; }
  DocumentSession* activeDocument() const override { return document; }
  const Settings& settings() const override { return settings_; }
  Settings& settings() override { return settings_; }
  void scheduleSettingsSave() override {}

  QWidget window_;
  bool safe = false;
  Settings settings_;
  // The null pointers stand for a window without a tab, a workspace or a Record pane; a test sets
  // just those it needs.
  ViewState* active = nullptr;
  Workspace* workspaceOfWindow = nullptr;
  DocumentSession* document = nullptr;
  CLineView* recordPane = nullptr;
  std::vector<bool> reloads;
  std::vector<std::pair<StudioOpen, std::u16string>> studioOpens;
  int folderCommands = 0;
  std::vector<std::uint32_t> refreshed;
  int stripUpdates = 0;
  int stripRequests = 0;
  int inspectorRefreshes = 0;
  int formatProblemUpdates = 0;
  QWidget* menuParent = nullptr;
  std::vector<std::uint32_t> menuIds;
  std::u16string status;
};

class FormatsComponentTest : public ::testing::Test {
 protected:
  // servicesStarted() is left out on purpose, so that a test can look at the time before it.
  void SetUp() override {
    // The window is passed once for each of the four interfaces, since it implements them all.
    formats.takePeers(
        test::offeredPeers<IFormatStudio, IFolderFormatRules, IInspectorRefresh, IRecordPaneView>(
            window, window, window, window));
    formats.registerCommands(table);
  }

  FakeFormatsWindow window;
  test::FrameServicesStandIn standIn;
  FormatsComponent formats{standIn.servicesOf(window), window, window};
  CommandTable table;
};

TEST_F(FormatsComponentTest, TheTableRoutesExactlyTheFormatCommandsAndKeepsGrayedOnesAvailable) {
  // Comparing for equality over the whole range catches a format command that is not routed as
  // well as a foreign id that is.
  for (std::uint32_t id = 40001; id <= 40880; ++id)
    EXPECT_EQ(table.routes(static_cast<std::uint16_t>(id)), FormatCommands::isBuilt(id)) << id;
  formats.servicesStarted();
  // No tab: Edit Custom Format is grayed, but its key still reaches the command, which declines.
  EXPECT_FALSE(table.state(cmd::kEditCustomFormat)->enabled);
  // Enabled and available are separate answers: the first grays the menu item, the second lets the
  // key through to the command.
  EXPECT_TRUE(*table.available(cmd::kEditCustomFormat));
  // True says that the table found the command, not that it did anything; the empty list of studio
  // calls shows that it declined.
  ASSERT_TRUE(table.run(cmd::kEditCustomFormat));
  EXPECT_TRUE(window.studioOpens.empty());
}

TEST_F(FormatsComponentTest, CommandsRunOnlyOnceMadeAndReachTheStudioAsTheirItemsAllow) {
  // The command is already routed, so run() succeeds, but no reload reaches the window yet.
  ASSERT_TRUE(table.run(cmd::kReloadCustomFormats));
  EXPECT_TRUE(window.reloads.empty()) << "before the menu bar there are no format commands";

  formats.servicesStarted();
  ASSERT_TRUE(table.run(cmd::kReloadCustomFormats));
  // Exactly one entry: the earlier attempt was dropped, not kept for later. False asks for a
  // reload even when nothing has changed.
  EXPECT_EQ(window.reloads, std::vector<bool>{false});
  ASSERT_TRUE(table.run(cmd::kNewCustomFormat));
  ASSERT_EQ(window.studioOpens.size(), 1u);
  EXPECT_EQ(window.studioOpens[0].first, StudioOpen::NewProfile);

  // Without a tab the folder commands are grayed and do nothing; in safe mode neither does the studio.
  ASSERT_TRUE(table.run(cmd::kSetFormatForFile));
  EXPECT_EQ(window.folderCommands, 0);
  // Safe mode is switched on after the start, so the component has to ask the window each time
  // rather than remember the first answer.
  window.safe = true;
  EXPECT_FALSE(table.state(cmd::kCustomFormatStudio)->enabled);
  ASSERT_TRUE(table.run(cmd::kCustomFormatStudio));
  // Still the one call from New Custom Format above.
  EXPECT_EQ(window.studioOpens.size(), 1u);
}

// Document 4 is in the active tab and document 9 is not. Both get their views refreshed, but only
// a change to 4 may touch the strip and the inspector, which show the active file.
TEST_F(FormatsComponentTest, AFormatChangeRefreshesItsViewsAndTheStripOnlyForTheActiveTab) {
  ViewState view;
  view.documentId = 4;
  window.active = &view;
  formats.documentFormatChanged(9);
  EXPECT_EQ(window.refreshed, std::vector<std::uint32_t>{9});
  EXPECT_EQ(window.formatProblemUpdates, 1) << "any document's format may read nothing now";
  // The counters never go down, so a sum of 0 means that each of them is 0.
  EXPECT_EQ(window.stripUpdates + window.stripRequests + window.inspectorRefreshes, 0);

  formats.documentFormatChanged(4);
  EXPECT_EQ(window.refreshed, (std::vector<std::uint32_t>{9, 4}));
  // The counts of 1 come from the second change alone.
  EXPECT_EQ(window.stripUpdates, 1);
  EXPECT_EQ(window.stripRequests, 1);
  EXPECT_EQ(window.inspectorRefreshes, 1);
}

// Works without servicesStarted(). Finding the Auto item among the top-level ids identifies the
// format menu.
TEST_F(FormatsComponentTest, TheMenuOutsideTheMenuBarIsTheFormatMenuOverTheWindow) {
  formats.showFormatMenu(QPoint(10, 10));
  EXPECT_EQ(window.menuParent, &window.window_);
  EXPECT_NE(std::find(window.menuIds.begin(), window.menuIds.end(), kViewAsAuto), window.menuIds.end());
}

TEST_F(FormatsComponentTest, TheRecordPanesFormatButtonNamesTheActiveFilesFormat) {
  test::TempFolder temp;
  const std::string log = temp.write("app.log", "2024-03-11T08:00:00Z INFO start\n");
  // The executors are declared before the workspace that uses them and so outlive it.
  TaskExecutor first(1, false);
  TaskExecutor second(1, true);
  Workspace workspace(window.settings_, first, second, Workspace::Callbacks{});
  const auto opened = workspace.openDocument(utf8ToUtf16(log), OpenOptions{});
  ASSERT_TRUE(opened);
  Result<std::unique_ptr<RenderContext>> render = RenderContext::create();
  // Checked before the double dereference below, which goes through the result and then through
  // the pointer it holds.
  ASSERT_TRUE(render);
  CLineView pane(**render, window.settings_);
  // The fake still returns a null pane here, and the call has to get by without one.
  formats.describeRecordSource();  // no Record pane yet: nothing to describe

  window.recordPane = &pane;
  window.workspaceOfWindow = &workspace;
  formats.describeRecordSource();
  EXPECT_TRUE(pane.formatButtonText().empty()) << "no tab, no format";

  ViewState view;
  view.documentId = opened->documentId;
  window.active = &view;
  // The fake keeps the active view and the active document separately, so both are set to the same
  // opened file.
  window.document = workspace.findEntryById(opened->documentId);
  ASSERT_NE(window.document, nullptr);
  formats.describeRecordSource();
  const std::u16string text = pane.formatButtonText();
  // Only the label and the small down-pointing triangle at the end are fixed; the format name
  // between them is left to detection.
  EXPECT_TRUE(text.starts_with(u"Format: ") && text.ends_with(u" \u25BE")) << toUtf8(text);
  workspace.shutdown();
}

}  // namespace
}  // namespace qv::app
