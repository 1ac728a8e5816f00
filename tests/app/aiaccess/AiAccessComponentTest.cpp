// The AI access component with a fake window: its Tools menu items follow the window's role and safe
// mode, the switches change the settings, and a change of rules reaches the explorer's texts at once.

#include "app/aiaccess/AiAccessComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/aiaccess/IAiBadges.h"
#include "app/aiaccess/IAiCallProtection.h"
#include "app/alerts/IAiClientAlerts.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/components/WindowStartRequest.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/reports/IStatusSink.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameServicesStandIn.h"
#include "support/window/OfferedPeers.h"

namespace qv::app {
namespace {

// Drives AiAccessComponent through a CommandTable by command id, then reads the outcome from the
// table and from one fake object that plays the window and its peers. Each test builds the
// component, gives it its peers with takePeers and, where it uses commands, calls registerCommands
// before it asks the table anything. The fake holds the settings record and counts saves, alert
// checks and badge repaints, so a test sees both what changed and who was told. The ids are
// written out as numbers and must match those the component registers.
constexpr std::uint16_t kAccessSwitchId = 40743;
constexpr std::uint16_t kFormatSaveSwitchId = 40750;
constexpr std::uint16_t kAccessRulesId = 40755;
constexpr std::uint16_t kDataProtectionId = 40869;
constexpr std::uint16_t kAccessReportId = 40870;

// One object implements all the interfaces the component is given here, so its calls end up in
// plain fields a test can read. Tests declare it before the component, so it is destroyed after
// the component that was built with it.
class FakeAiWindow : public IAiAccessHost,
                     public ISettingsSource,
                     public IStatusSink,
                     public IAiClientAlerts,
                     public IAiCallProtection,
                     public IAiBadges {
 public:
  QWidget* dialogOwner() override { return nullptr; }
  void disableUnapprovedAiAlerts() override { ++alertChecks; }
  void repaintAiBadges() override { ++badgeRepaints; }
  mcp::InvestigationEnvironment mcpEnvironment() override { return {}; }
  // Null, as are workspace() and dialogOwner(): the paths tested here have to work without a
  // protection object, a workspace or an owner window.
  std::shared_ptr<AiDataProtection> aiDataProtection() override { return nullptr; }
  const std::u16string& aiDataProtectionProblem() override { return protectionProblem; }
  void reloadAiDataProtection() override {}
  Workspace* workspace() override { return nullptr; }
  const Settings& settings() const override { return record; }
  // Both overloads hand out the same record, so what a command changes through the interface is
  // seen directly in window.record, and a value a test puts there is what the component reads.
  Settings& settings() override { return record; }
  // Only counts and writes nothing. The tests compare the count exactly, so a change that
  // schedules two saves fails as surely as one that schedules none.
  void scheduleSettingsSave() override { ++saves; }
  void setStatus(const std::u16string& text, bool problem) override {
    status = text;
    statusIsProblem = problem;
  }

  Settings record;
  std::u16string protectionProblem;
  int saves = 0;
  int alertChecks = 0;
  int badgeRepaints = 0;
  std::u16string status;
  bool statusIsProblem = false;
};

// The two expectations are separate because safe mode splits the items: in the main window it
// turns off those that write files and leaves the access switch and the report on. In a linked or
// standalone window both groups are off, whatever the mode.
struct MenuCase {
  const char* name;
  WindowRole role;
  bool safeMode;
  bool switchEnabled;  // Allow AI Access and the report
  bool writesEnabled;  // the items that write files
};

TEST(AiAccessComponentTest, TheToolsItemsAreTheMainWindowsAndThoseThatWriteAreOffInSafeMode) {
  const MenuCase cases[] = {
      {"main", WindowRole::Main, false, true, true},
      {"main in safe mode", WindowRole::Main, true, true, false},
      {"linked", WindowRole::Linked, false, false, false},
      {"standalone", WindowRole::Standalone, false, false, false},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeAiWindow window;
    WindowStartRequest start;
    // Safe mode reaches the component through the start request handed to servicesOf, so it is set
    // before the component is built.
    start.global.safeMode = c.safeMode;
    test::FrameServicesStandIn standIn;
    AiAccessComponent access(standIn.servicesOf(window, &start), c.role, window, window);
    access.takePeers(test::offeredPeers<IAiCallProtection, IAiBadges>(window, window));
    CommandTable table;
    access.registerCommands(table);
    EXPECT_EQ(table.state(kAccessSwitchId)->enabled, c.switchEnabled);
    EXPECT_EQ(table.state(kAccessReportId)->enabled, c.switchEnabled);
    for (const std::uint16_t id : {kFormatSaveSwitchId, kAccessRulesId, kDataProtectionId}) {
      EXPECT_EQ(table.state(id)->enabled, c.writesEnabled) << id;
      // A grayed item still answers a key or another window with its own reason.
      EXPECT_EQ(table.available(id), std::optional<bool>(true)) << id;
    }
  }
}

TEST(AiAccessComponentTest, ALinkedWindowThatBecomesTheMainOneOffersTheItems) {
  FakeAiWindow window;
  WindowStartRequest start;
  test::FrameServicesStandIn standIn;
  AiAccessComponent access(standIn.servicesOf(window, &start), WindowRole::Linked, window, window);
  access.takePeers(test::offeredPeers<IAiCallProtection, IAiBadges>(window, window));
  CommandTable table;
  access.registerCommands(table);
  ASSERT_FALSE(table.state(kAccessRulesId)->enabled);
  // The commands are not registered again after the change of role, and the same table must give
  // the new answer. An enabled state fixed once in registerCommands would leave the items gray in
  // a window that has become the main one.
  access.setWindowRole(WindowRole::Main);
  EXPECT_TRUE(table.state(kAccessRulesId)->enabled);
}

TEST(AiAccessComponentTest, TheSwitchesAreCheckedAsTheSettingsSayAndSavedWhenToggled) {
  FakeAiWindow window;
  // The two settings start with opposite values, so an item that read the other one's setting
  // would fail the first checks.
  window.record.mcp.allowWindow = false;
  window.record.mcp.allowFormatSave = true;
  WindowStartRequest start;
  test::FrameServicesStandIn standIn;
  AiAccessComponent access(standIn.servicesOf(window, &start), WindowRole::Main, window, window);
  access.takePeers(test::offeredPeers<IAiCallProtection, IAiBadges>(window, window));
  CommandTable table;
  access.registerCommands(table);
  EXPECT_FALSE(table.state(kAccessSwitchId)->checked);
  EXPECT_TRUE(table.state(kFormatSaveSwitchId)->checked);

  ASSERT_TRUE(table.run(kAccessSwitchId));
  EXPECT_TRUE(window.record.mcp.allowWindow);
  EXPECT_TRUE(table.state(kAccessSwitchId)->checked);
  EXPECT_EQ(window.saves, 1);
  // Searching backwards from position 0 can match only at the start, so this tests the beginning
  // of the status and leaves the words after the colon open.
  EXPECT_EQ(window.status.rfind(u"AI access on:", 0), 0u);

  ASSERT_TRUE(table.run(kFormatSaveSwitchId));
  EXPECT_FALSE(window.record.mcp.allowFormatSave);
  EXPECT_FALSE(table.state(kFormatSaveSwitchId)->checked);
  // The count runs on from the first toggle: 1 after that one and 2 now, so each toggle schedules
  // one save.
  EXPECT_EQ(window.saves, 2);
}

TEST(AiAccessComponentTest, NewRulesReachTheExplorerTextsAtOnceAndStopUnapprovedAlerts) {
  FakeAiWindow window;
  WindowStartRequest start;
  test::FrameServicesStandIn standIn;
  AiAccessComponent access(standIn.servicesOf(window, &start), WindowRole::Main, window, window);
  access.takePeers(test::offeredPeers<IAiCallProtection, IAiBadges>(window, window));
  test::TempFolder folder;
  const std::u16string logs = folder.wide("");
  // Built now, so that only the change can make the cached states stale within their 30 seconds.
  EXPECT_EQ(access.aiAccessView(logs, true).stateLine, u"No AI access");

  AiAccessRule rule;
  rule.id = u"root-1";
  rule.path = logs;
  // One call with a list of rules is one change: the counts below expect a single save, a single
  // check of the alerts and a single repaint of the badges, even though the states are asked for
  // twice afterwards.
  access.applyAiAccessRules({rule});
  EXPECT_NE(access.aiAccessView(logs, true).stateLine, u"No AI access");
  EXPECT_TRUE(access.aiAccessView(logs, true).hasOwnRule);
  EXPECT_EQ(window.saves, 1);
  EXPECT_EQ(window.alertChecks, 1);
  EXPECT_EQ(window.badgeRepaints, 1);

  rule.deny = true;
  // The path stays the same and the id is new, so the id returned below tells that the new list
  // decides and not the earlier one. The rule is set on the folder and the question is about
  // app.log in it, which shows that a deny reaches down to the files below its path.
  rule.id = u"root-2";
  access.applyAiAccessRules({rule});
  ASSERT_TRUE(access.decidingDenyRule({folder.wide("app.log")}));
  EXPECT_EQ(access.decidingDenyRule({folder.wide("app.log")})->id, u"root-2");
}

}  // namespace
}  // namespace qv::app
