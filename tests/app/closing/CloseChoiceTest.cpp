/*
 * Checks what happens when the window is closed: exit at once, hide to the tray or ask, and with
 * which texts. The first test runs a table of running work, stored setting and explicit exit
 * through closeChoice and compares each part of the decision. The second fills one RunningWork
 * step by step and compares the two texts made from it.
 */
#include "app/closing/CloseChoice.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"

namespace qv::app {
namespace {

TEST(CloseChoiceTest, TheDecisionFollowsTheSettingTheWorkAndTheIcon) {
  RunningWork idle;
  RunningWork alerts;
  alerts.alertRules = 2;
  alerts.notificationIcon = true;
  RunningWork exporting;
  exporting.runningExports = 1;
  exporting.notificationIcon = true;
  RunningWork withIcon;
  withIcon.notificationIcon = true;
  struct Case {
    RunningWork work;
    // In the rows below, 0 asks only when work would stop, 1 hides to the tray if there is an
    // icon, and 2 asks even when nothing runs.
    std::uint8_t action;
    bool explicitExit;
    CloseKind kind;
    bool offerTray;
    bool trayDefault;
    bool remember;
    std::u16string mainText;
    std::uint8_t icon;  // the dialog's: 2 a warning, 0 none
  };
  // An explicit exit overrides hiding to the tray, and takes the tray offer away for exports but
  // not for active alerts. The offer to remember the answer comes only with action 2. The tray is
  // never offered without a notification icon, as the idle row with action 2 shows.
  const Case cases[] = {
      {idle, 0, false, CloseKind::ExitNow, false, false, false, u"", 0},
      {idle, 1, false, CloseKind::ExitNow, false, false, false, u"", 0},  // no icon: action 1 counts as 0
      {withIcon, 1, false, CloseKind::HideToTray, false, false, false, u"", 0},
      {withIcon, 1, true, CloseKind::ExitNow, false, false, false, u"", 0},
      {alerts, 0, true, CloseKind::Ask, true, true, false, u"Closing Varnek stops 2 active alerts", 2},
      {exporting, 0, false, CloseKind::Ask, true, false, false, u"Exit Varnek?", 2},
      {exporting, 0, true, CloseKind::Ask, false, false, false, u"Exit Varnek?", 2},
      {idle, 2, false, CloseKind::Ask, false, false, true, u"What should Varnek do?", 0},
      {alerts, 2, false, CloseKind::Ask, true, true, true, u"Closing Varnek stops 2 active alerts", 0},
      {exporting, 2, false, CloseKind::Ask, true, true, true, u"What should Varnek do?", 2},
  };
  for (const Case& c : cases) {
    const CloseDecision decision = closeChoice(c.work, c.action, c.explicitExit);
    // Names the failing row by its inputs and text, as the loop gives no other hint.
    const std::string label =
        std::to_string(c.action) + (c.explicitExit ? " exit " : " close ") + toUtf8(c.mainText);
    EXPECT_EQ(decision.kind, c.kind) << label;
    EXPECT_EQ(decision.offerTray, c.offerTray) << label;
    EXPECT_EQ(decision.trayDefault, c.trayDefault) << label;
    EXPECT_EQ(decision.offerRemember, c.remember) << label;
    EXPECT_EQ(decision.mainText, c.mainText) << label;
    EXPECT_EQ(decision.icon, c.icon) << label;
  }
}

TEST(CloseChoiceTest, TheTextsNameWhatStopsAndWhatRuns) {
  RunningWork work;
  // Monitoring and alerts are named even when nothing runs, while the list of running work is then
  // empty.
  EXPECT_EQ(exitConsequencesText(work), u"Exiting stops monitoring and alerts.");
  EXPECT_EQ(runningWorkText(work), u"");
  // Counts of 1 and 2 cover singular and plural. The two exports get no line of their own in the
  // list, where the jobs line mentions exports; in the consequences they replace the general words
  // about running jobs.
  work.monitoredFiles = 1;
  work.terminalSessions = 2;
  work.runningExports = 2;
  work.runningJobs = 3;
  work.unsavedDraft = 1;
  EXPECT_EQ(
      exitConsequencesText(work),
      u"Exiting stops monitoring and alerts, ends every terminal and the programs started in it, cancels the "
      u"running exports (their files are not written). Unsaved changes are lost.");
  EXPECT_EQ(
      runningWorkText(work),
      u"\n\nVarnek is currently running:\n    1 monitored file\n    2 terminal sessions\n    3 running jobs "
      u"(searches, exports, index builds)\n    1 unsaved draft");
  // With jobs but no exports, the general wording appears.
  RunningWork jobs;
  jobs.runningJobs = 1;
  EXPECT_EQ(exitConsequencesText(jobs), u"Exiting stops monitoring and alerts, cancels running jobs.");
}

}  // namespace
}  // namespace qv::app
