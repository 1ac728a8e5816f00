/*
 * Checks that the field, a flag and the strip's state together decide what a click asks for: a
 * command with its id, a menu, the event filter, a report, or nothing. The other two tests build
 * the position and alerts menus from flags and read back the order, texts and states of their
 * entries. Nothing is shown on screen, so both halves work on plain return values.
 */
#include "app/status/StatusFieldClicks.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <memory>

#include "app/status/StatusField.h"

namespace qv::app {
namespace {

TEST(StatusFieldClicks, WhatEachFieldAsksFor) {
  StatusStripState file;
  file.tab = StatusTabKind::File;
  StatusStripState eventLog;
  eventLog.tab = StatusTabKind::EventLog;
  // The id defaults to 0, so a check that names no id also requires that the click carries no
  // command.
  const auto check = [](const StatusClick& click, StatusClickKind kind, std::uint32_t id = 0) {
    EXPECT_EQ(click.kind, kind);
    EXPECT_EQ(click.command, id);
  };
  check(statusFieldClick(kFieldMonitoringPaused, false, file), StatusClickKind::Command, 40132);
  check(statusFieldClick(kFieldLive, true, eventLog), StatusClickKind::Command, 40061);
  check(statusFieldClick(kFieldPosition, false, file), StatusClickKind::Command, 40306);
  check(statusFieldClick(kFieldPosition, true, file), StatusClickKind::PositionMenu);
  check(statusFieldClick(kFieldPosition, false, eventLog), StatusClickKind::None);
  check(statusFieldClick(kFieldFormat, false, eventLog), StatusClickKind::EventFilter);
  check(statusFieldClick(kFieldFormat, false, file), StatusClickKind::FormatMenu);
  check(statusFieldClick(kFieldLineIndex, false, file), StatusClickKind::Command, 40056);
  // The state picks the command here: the same field and flag give 40693 in state 3 and 40692 in
  // state 4.
  file.file.timeIndexState = 3;
  check(statusFieldClick(kFieldTimeRange, false, file), StatusClickKind::Command, 40693);
  file.file.timeIndexState = 4;
  check(statusFieldClick(kFieldTimeRange, false, file), StatusClickKind::Command, 40692);
  check(statusFieldClick(kFieldAlerts, false, file), StatusClickKind::AlertsMenu);
  check(statusFieldClick(kFieldProblems, true, file), StatusClickKind::Command, 40328);
  check(statusFieldClick(kFieldForensic, false, file), StatusClickKind::ForensicReport);
  check(statusFieldClick(kFieldForensic, true, file), StatusClickKind::ForensicMenu);
  check(statusFieldClick(kFieldMessage, false, file), StatusClickKind::None);
}

TEST(StatusFieldClicks, PositionMenuItemsAndStates) {
  // With no parent given, the unique_ptr is the menu's only owner. The reset further down deletes
  // this menu, so the checks after it fetch the actions again from the new one instead of using
  // this list.
  std::unique_ptr<QMenu> menu(buildPositionMenu(false, true, nullptr));
  const auto actions = menu->actions();
  // An ASSERT, because the lines below index up to entry 6 and must not run on a shorter list.
  ASSERT_EQ(actions.size(), 7);
  EXPECT_EQ(actions[0]->text(), "&Go To Line or Offset...\tCtrl+G");
  EXPECT_TRUE(actions[1]->isSeparator());
  EXPECT_EQ(actions[2]->text(), "Copy Line &Number");
  EXPECT_FALSE(actions[2]->isEnabled());  // the line is not known
  EXPECT_TRUE(actions[3]->isEnabled());
  // The command id travels in the action's data.
  EXPECT_EQ(actions[6]->data().toUInt(), 40340u);

  menu.reset(buildPositionMenu(true, false, nullptr));
  for (int i : {2, 3, 4, 6}) EXPECT_FALSE(menu->actions()[i]->isEnabled()) << i;
  EXPECT_TRUE(menu->actions()[0]->isEnabled());
}

TEST(StatusFieldClicks, AlertsMenuItemsAndStates) {
  std::unique_ptr<QMenu> menu(buildAlertsMenu(false, false, true, nullptr));
  const auto actions = menu->actions();
  ASSERT_EQ(actions.size(), 5);
  EXPECT_EQ(actions[0]->text(), "Show &Alerts");
  EXPECT_EQ(actions[1]->text(), "&Add Alert...\tCtrl+Shift+A");
  EXPECT_FALSE(actions[1]->isEnabled());
  EXPECT_FALSE(actions[2]->isEnabled());
  EXPECT_TRUE(actions[4]->isChecked());
  menu.reset(buildAlertsMenu(true, true, false, nullptr));
  EXPECT_TRUE(menu->actions()[1]->isEnabled());
  EXPECT_TRUE(menu->actions()[2]->isEnabled());
  EXPECT_FALSE(menu->actions()[4]->isChecked());
}

}  // namespace
}  // namespace qv::app
