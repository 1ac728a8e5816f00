// The terminal component with a stand-in window without an open file: its commands through the command
// table, the folder a new terminal starts in, and a folder that cannot hold a terminal.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/explorer/IExplorerFolders.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/IToolViews.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/terminal/CTerminalView.h"
#include "app/terminal/ITerminalHost.h"
#include "app/terminal/TerminalComponent.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameServicesStandIn.h"
#include "ui/toolview/IToolView.h"

namespace qv::app {
namespace {

class FakeTerminalHost : public ITerminalHost, public IToolViews, public IExplorerFolders {
 public:
  const RenderContext* renderContext() const override { return nullptr; }
  std::u16string explorerFolder() const override { return explorer; }
  void showFolderInExplorer(const std::u16string& folder) override { revealed.push_back(folder); }
  CToolPanel* toolPanel() const override { return nullptr; }
  void ensureToolPanel() override { ++panelsMade; }
  void makeRoomFor(int) override {}
  void goToRange(std::uint64_t, std::uint64_t) override {}
  void showToolView(std::u16string_view key, bool focus) override {
    shown.emplace_back(std::u16string(key), focus);
  }
  void addToolView(std::unique_ptr<IToolView> view) override { views.push_back(std::move(view)); }

  std::u16string explorer;
  std::vector<std::u16string> revealed;
  int panelsMade = 0;
  std::vector<std::pair<std::u16string, bool>> shown;
  std::vector<std::unique_ptr<IToolView>> views;
};

class TerminalFakeWindow : public IStatusSink, public IActiveViewSource, public ISettingsSource {
 public:
  void setStatus(const std::u16string& text, bool problem) override { statuses.emplace_back(text, problem); }
  ViewState* activeView() const override { return nullptr; }
  DocumentSession* activeDocument() const override { return nullptr; }
  const Settings& settings() const override { return settings_; }
  Settings& settings() override { return settings_; }
  void scheduleSettingsSave() override {}

  Settings settings_;
  std::vector<std::pair<std::u16string, bool>> statuses;
};

class TerminalComponentTest : public ::testing::Test {
 protected:
  void SetUp() override { terminal_.registerCommands(table_); }

  FakeTerminalHost host_;
  TerminalFakeWindow window_;
  test::FrameServicesStandIn standIn_;
  TerminalComponent terminal_{standIn_.servicesOf(window_), host_, host_, host_};
  CommandTable table_;
};

TEST_F(TerminalComponentTest, TheThreeTerminalCommandsAreRoutedAndEnabled) {
  for (const std::uint16_t id : {40343, 40344, 40345}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(table_.routes(id));
    EXPECT_TRUE(table_.state(id)->enabled);
    EXPECT_FALSE(table_.state(id)->checked);
    EXPECT_TRUE(*table_.available(id));
  }
  EXPECT_FALSE(table_.routes(40342));
  EXPECT_FALSE(table_.routes(40346));
}

TEST_F(TerminalComponentTest, TheViewCommandsShowTheTerminalViewWithTheFocus) {
  ASSERT_TRUE(table_.run(40343));
  // New Terminal before the panel made the view only shows it: showing it opens the first terminal.
  ASSERT_TRUE(table_.run(40344));
  const std::vector<std::pair<std::u16string, bool>> expected{{u"terminal", true}, {u"terminal", true}};
  EXPECT_EQ(host_.shown, expected);
  // Without an active file there is no file folder to open.
  ASSERT_TRUE(table_.run(40345));
  EXPECT_EQ(host_.shown.size(), 2u);
  EXPECT_TRUE(window_.statuses.empty());
}

TEST_F(TerminalComponentTest, ANewTerminalStartsInTheExplorersFolderWhenItIsUsable) {
  EXPECT_EQ(terminal_.terminalFolder(), u"");
  host_.explorer = u"/nonexistent/folder";
  EXPECT_EQ(terminal_.terminalFolder(), u"");
  test::TempFolder folder;
  host_.explorer = folder.wide();
  EXPECT_EQ(terminal_.terminalFolder(), folder.wide());
}

TEST_F(TerminalComponentTest, AFolderThatCannotHoldATerminalIsSaidSoAndNothingOpens) {
  terminal_.openTerminalHere(u"/nonexistent/folder");
  ASSERT_EQ(window_.statuses.size(), 1u);
  EXPECT_EQ(window_.statuses[0].first, u"This folder cannot be opened in a terminal: /nonexistent/folder");
  EXPECT_TRUE(window_.statuses[0].second);
  EXPECT_EQ(host_.panelsMade, 0);
  EXPECT_TRUE(host_.shown.empty());
}

TEST_F(TerminalComponentTest, TheViewGoesToTheBottomPanelAndReportsThroughTheWindow) {
  terminal_.addTerminalView();
  ASSERT_EQ(host_.views.size(), 1u);
  auto* view = dynamic_cast<CTerminalView*>(host_.views[0].get());
  ASSERT_NE(view, nullptr);
  view->revealFolder(u"/var/log");
  EXPECT_EQ(host_.revealed, std::vector<std::u16string>{u"/var/log"});
  view->status(u"shell ended", true);
  ASSERT_EQ(window_.statuses.size(), 1u);
  EXPECT_EQ(window_.statuses[0].first, u"shell ended");
  window_.settings_.terminal.scrollback = 1234;
  EXPECT_EQ(view->settings().scrollback, 1234u);
}

}  // namespace
}  // namespace qv::app
