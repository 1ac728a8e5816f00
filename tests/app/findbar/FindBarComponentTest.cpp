// The find bar component with a stand-in window that has no workspace: its commands through the command
// table, and what Find, Find Next and a find from the bar do where there is no tab to search.

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

#include "app/commands/CommandIds.h"
#include "app/eventtab/IEventTabs.h"
#include "app/findbar/CSearchBar.h"
#include "app/findbar/FindBarComponent.h"
#include "app/findbar/IFindBarHost.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "support/window/FakeSettingsWindow.h"
#include "support/window/FrameServicesStandIn.h"

namespace qv::app {
namespace {

class FakeFindBarHost : public IFindBarHost, public IEventTabs {
 public:
  Workspace* workspace() const override { return nullptr; }
  CWorkspaceView* workspaceView() const override { return nullptr; }
  bool exiting() const override { return false; }
  const QFont& frameFont() const override { return font; }
  const TabView* knownTailState(std::uint32_t) const override { return nullptr; }
  TailViewTarget currentDocument(std::uint32_t) override { return {}; }
  void storeTailState(std::uint32_t) override {}
  std::uint32_t rowsPerPageOf(std::uint32_t) const override { return 40; }
  Result<std::uint32_t> openEventSourceInTab(const SourceDescriptor&, const OpenOptions&) override {
    return 1u;
  }
  void editEventFilter(const EventLogSource&) override {}
  void runEventFind(std::uint32_t, const FindSettings&, SearchDirection) override { ++eventFinds; }
  std::optional<InspectorModel> eventTabInspectorModel() override { return std::nullopt; }

  QFont font;
  int eventFinds = 0;
};

// Without a pane to host it the bar has no parent: it is among the application's top-level widgets.
CSearchBar* unhostedBar() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* bar = qobject_cast<CSearchBar*>(widget)) return bar;
  return nullptr;
}

class FindBarComponentTest : public ::testing::Test {
 protected:
  void SetUp() override { findBar_.registerCommands(table_); }

  FakeFindBarHost host_;
  test::FakeSettingsWindow window_;
  test::FrameServicesStandIn standIn_;
  FindBarComponent findBar_{standIn_.servicesOf(window_), host_, host_};
  CommandTable table_;
};

TEST_F(FindBarComponentTest, TheFindCommandsAreGrayedWithoutATabYetAlwaysReachTheBar) {
  for (const std::uint16_t id : {cmd::kFind, cmd::kFindNext, cmd::kFindPrevious}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(table_.routes(id));
    EXPECT_FALSE(table_.state(id)->enabled);
    // A key press still reaches the handler, which says why there is nothing to find.
    EXPECT_TRUE(*table_.available(id));
  }
  EXPECT_FALSE(table_.routes(cmd::kFind - 1));
  EXPECT_FALSE(table_.routes(cmd::kFindPrevious + 1));
}

TEST_F(FindBarComponentTest,
       FindWithoutATabOpensTheBarWithTheSavedTogglesAndAFindSaysThereIsNothingToSearch) {
  // F3 without a tab neither opens the bar nor searches.
  ASSERT_TRUE(table_.run(cmd::kFindNext));
  EXPECT_EQ(unhostedBar(), nullptr);

  window_.settings_.search.matchCase = true;
  window_.settings_.search.regex = true;
  window_.settings_.search.wrap = false;
  ASSERT_TRUE(table_.run(cmd::kFind));
  CSearchBar* bar = unhostedBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->isOpen());
  const FindSettings shown = bar->currentQuery();
  EXPECT_TRUE(shown.matchCase);
  EXPECT_TRUE(shown.regex);
  EXPECT_FALSE(shown.wrap);
  EXPECT_TRUE(bar->statusText().empty());
  // The typed query is the bar's while it is open, for the tab it shows (none here) only.
  ASSERT_TRUE(findBar_.openQuery().has_value());
  EXPECT_TRUE(findBar_.openQueryOf(0).has_value());
  EXPECT_FALSE(findBar_.openQueryOf(7).has_value());

  QTest::keyClicks(bar->queryBox()->lineEdit(), QStringLiteral("needle"));
  QTest::keyClick(bar->queryBox()->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(bar->statusText(), u"Open a file to search");
  EXPECT_TRUE(bar->statusIsError());
  EXPECT_EQ(host_.eventFinds, 0);
  EXPECT_EQ(window_.saves, 0);  // nothing searched, nothing remembered

  bar->close();
  EXPECT_FALSE(findBar_.openQuery().has_value());
}

}  // namespace
}  // namespace qv::app
