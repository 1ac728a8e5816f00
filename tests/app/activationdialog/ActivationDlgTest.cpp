/*
 * Checks the Activation dialog together with the texts and the tick period used around it. The
 * dialog tests work through the real buttons and read the results from the dialog's accessors and
 * its message line. Dialogs opened from within it are modal, so their answers are queued in
 * ModalAnswers before the button that opens them is clicked. Time zones come from the test rules
 * passed in the context, not from the computer, so the times shown do not depend on where the test
 * runs.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "alerts/activation/ScheduleEvaluation.h"
#include "app/activationdialog/ActivationDlgTexts.h"
#include "app/activationdialog/CActionDlg.h"
#include "app/activationdialog/CActivationDlg.h"
#include "app/activationdialog/COneOffDlg.h"
#include "app/activationdialog/CWindowDlg.h"
#include "app/conditionalmonitoring/MonitorTick.h"
#include "support/alerts/ActivationTestRules.h"
#include "support/window/ModalAnswers.h"
#include "ui/base/QtText.h"

namespace qv::app {
namespace {

// Clicks the dialog's own OK button instead of calling accept(), so the checks behind OK run. A
// refused OK leaves the dialog open with its message, and the test can correct the fields and call
// this again.
void pressActivationOk(QDialog& dialog) {
  auto* box = dialog.findChild<QDialogButtonBox*>();
  ASSERT_NE(box, nullptr);
  box->button(QDialogButtonBox::Ok)->click();
}

TEST(ActivationDlgTextsTest, DurationsTimesAndTheTick) {
  // Durations are in milliseconds, and 0 stands for no end. 7,200,000 ms are 2 h.
  EXPECT_EQ(activationDurationText(0), u"until revoked");
  EXPECT_EQ(activationDurationText(7'200'000), u"2 h");
  EXPECT_EQ(activationDurationText(900'000), u"15 min");
  const test::CentralRules rules;
  const std::int64_t t = test::utcAt("2026-11-13T10:05:00.000Z");
  // Central is one hour ahead of UTC in November, so 10:05 becomes 11:05. A zone the rules do not
  // know is shown in UTC and marked so.
  EXPECT_EQ(zoneTimeText(&rules, u"Central", t), u"2026-11-13 11:05");
  EXPECT_EQ(zoneTimeText(&rules, u"Mars", t), u"2026-11-13 10:05 UTC");
  // Minutes since midnight: 9 * 60 + 30 = 570. Blanks around the time are allowed, and a
  // single-digit hour is too.
  EXPECT_EQ(readTimeOfDay(u" 9:30 "), std::optional<std::uint16_t>(570));
  EXPECT_EQ(readTimeOfDay(u"9.30"), std::nullopt);
  EXPECT_EQ(readTimeOfDay(u"24:00"), std::nullopt);
  // 2028 is a leap year and 2026 is not, so the same day of February is read here and refused
  // below. The text carries no zone, and its digits are taken as if they were UTC.
  EXPECT_EQ(readWallClockTime(u"2028-02-29 23:59"), test::utcAt("2028-02-29T23:59:00.000Z"));
  EXPECT_EQ(readWallClockTime(u"2026-02-29 10:00"), std::nullopt);
  EXPECT_EQ(readWallClockTime(u"2026-02-28 10:00 x"), std::nullopt);

  const std::int64_t now = 1'000'000'000;
  struct Case {
    std::int64_t nextMs;  // -1: nothing due
    std::int64_t period;
  };
  // A due time is `now` plus milliseconds times 10,000 ticks, and 0 means nothing is due. Due in
  // 10 s gives 10,050, which is 50 ms late; due in 100 ms gives 200 rather than 150; due in 2 min
  // gives 60,000, the same as nothing due.
  for (const Case c : {Case{100, 200}, Case{10'000, 10'050}, Case{120'000, 60'000}, Case{-1, 60'000}})
    EXPECT_EQ(monitorTickPeriodMs(now, c.nextMs < 0 ? 0 : now + c.nextMs * 10'000), c.period) << c.nextMs;
}

TEST(ActivationDlgTest, AnUnknownZoneIsListedAndAlwaysDropsTheWindowsButKeepsTheZone) {
  const test::CentralRules rules;
  Activation activation;
  activation.base = ActivationBase::scheduled;
  activation.schedule.timeZone = u"Mars Standard Time";
  // The lowest five bits are Monday to Friday. The times are minutes since midnight, 1320 to 360,
  // and an end before the start means the next day.
  activation.schedule.windows = {{0x1f, 22 * 60, 6 * 60}};
  ActivationDlgContext context;
  context.timeZoneRules = &rules;
  context.targetName = u"CPU";
  // No list of activations is passed and showOnFire is not set, so the group for them stays
  // hidden.
  CActivationDlg dialog(activation, nullptr, context, nullptr);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Activation - CPU"));
  EXPECT_EQ(dialog.zoneList()->currentText(), QStringLiteral("Mars Standard Time  (not on this computer)"));
  EXPECT_EQ(dialog.statusLine()->text(),
            QStringLiteral("Its time zone is not on this computer: it never runs here."));
  EXPECT_EQ(dialog.windowList()->topLevelItem(0)->text(0), QStringLiteral("Mon-Fri 22:00-06:00 (next day)"));
  EXPECT_TRUE(dialog.heavyBox()->isHidden());
  EXPECT_TRUE(dialog.onFireGroup()->isHidden());
  dialog.baseButton(ActivationBase::always)->click();
  EXPECT_FALSE(dialog.windowList()->isEnabled());
  pressActivationOk(dialog);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(dialog.activation().schedule.windows.empty());
  // The zone missing on this computer is kept as it was, not replaced by one the computer knows.
  EXPECT_EQ(dialog.activation().schedule.timeZone, u"Mars Standard Time");
  EXPECT_EQ(dialog.activation().base, ActivationBase::always);
}

TEST(ActivationDlgTest, WindowsAreAddedCheckedAndTheCallerKeepsItsCopyOnCancel) {
  const test::CentralRules rules;
  Activation activation;
  activation.schedule.timeZone = u"Central";
  ActivationDlgContext context;
  context.timeZoneRules = &rules;
  CActivationDlg dialog(activation, nullptr, context, nullptr);
  dialog.baseButton(ActivationBase::scheduled)->click();
  EXPECT_EQ(dialog.statusLine()->text(), QStringLiteral("Add at least one window."));
  pressActivationOk(dialog);
  EXPECT_EQ(dialog.messageLine()->text(), QStringLiteral("A schedule needs at least one window."));
  // The refused OK has not ended the dialog, and the test goes on with it.
  EXPECT_TRUE(dialog.result() != QDialog::Accepted);

  QString dayRefusal, timeRefusal;
  // The answers are used in the order the dialogs open: the window first, then the one-off. They
  // write the messages to outer strings, since the inner dialogs are gone by the time those are
  // compared.
  test::ModalAnswers answers({
      [&](QWidget& widget) {
        // A cast to a reference throws when another kind of dialog comes up, so a wrong dialog is
        // not filled in by mistake.
        auto& window = dynamic_cast<CWindowDlg&>(widget);
        // Day 0 is Monday and day 6 Sunday. A new window starts with Monday ticked and Saturday
        // not.
        EXPECT_TRUE(window.dayBox(0)->isChecked());
        EXPECT_FALSE(window.dayBox(5)->isChecked());
        for (int day = 0; day < 7; ++day) window.dayBox(day)->setChecked(false);
        pressActivationOk(window);
        dayRefusal = window.messageLine()->text();
        window.dayBox(6)->setChecked(true);
        window.fromEdit()->setText(QStringLiteral("9.30"));
        pressActivationOk(window);
        timeRefusal = window.messageLine()->text();
        window.fromEdit()->setText(QStringLiteral("9:30"));
        // Equal times are accepted for a weekly window and mean 24 hours, as the row checked below
        // shows.
        window.toEdit()->setText(QStringLiteral("9:30"));
        pressActivationOk(window);
      },
      [&](QWidget& widget) {
        auto& oneOff = dynamic_cast<COneOffDlg&>(widget);
        oneOff.fromEdit()->setText(QStringLiteral("2026-03-29 02:30"));
        // For a one-off, equal times are refused, in contrast to the weekly window above.
        oneOff.untilEdit()->setText(QStringLiteral("2026-03-29 02:30"));
        pressActivationOk(oneOff);
        EXPECT_EQ(oneOff.messageLine()->text(), QStringLiteral("Until is after From."));
        oneOff.untilEdit()->setText(QStringLiteral("2026-03-29 05:00"));
        pressActivationOk(oneOff);
      },
  });
  dialog.addWindowButton()->click();
  dialog.addOneOffButton()->click();
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_EQ(dayRefusal, QStringLiteral("Choose at least one day the window starts on."));
  EXPECT_EQ(timeRefusal, QStringLiteral("From and To are times of day: HH:MM (00:00 to 23:59)."));
  ASSERT_EQ(dialog.windowList()->topLevelItemCount(), 2);
  EXPECT_EQ(dialog.windowList()->topLevelItem(0)->text(0), QStringLiteral("Sun 09:30-09:30 (24 hours)"));
  // 02:30 does not exist that night: the window starts at the change, 03:00 summer time.
  EXPECT_EQ(dialog.windowList()->topLevelItem(1)->text(0),
            QStringLiteral("One-off: 2026-03-29 03:00 to 2026-03-29 05:00"));
  // The dialog works on its own copy: it has two rows by now, yet after the reject the caller's
  // schedule is still empty.
  dialog.reject();
  EXPECT_TRUE(activation.schedule.windows.empty());
}

TEST(ActivationDlgTest, WhatAnAlertActivatesIsCheckedAsItIsAdded) {
  Activation activation;
  std::vector<OnFireActivation> onFire;
  // Eight entries, a0 to a7, fill the list: the ninth is refused below.
  for (int i = 0; i < 8; ++i)
    onFire.push_back({ActivationTarget::alert, u"a" + std::u16string(1, static_cast<char16_t>(u'0' + i)), 0});
  ActivationDlgContext context;
  context.showOnFire = true;
  context.resourceClass = ResourceClass::heavy;
  context.targets = {{ActivationTarget::monitor, u"m1", u"CPU"}};
  CActivationDlg dialog(activation, &onFire, context, nullptr);
  EXPECT_FALSE(dialog.onFireGroup()->isHidden());
  EXPECT_FALSE(dialog.heavyBox()->isHidden());
  // a0 is not among the context's targets, so the row shows the id where a name would stand.
  EXPECT_EQ(dialog.activationList()->topLevelItem(0)->text(0), QStringLiteral("Alert: a0"));
  test::ModalAnswers answers({[](QWidget& widget) {
    auto& action = dynamic_cast<CActionDlg&>(widget);
    EXPECT_EQ(action.targetList()->currentText(), QStringLiteral("Monitor: CPU"));
    EXPECT_EQ(action.durationList()->currentText(), QStringLiteral("1 h"));
    pressActivationOk(action);
  }});
  dialog.addActivationButton()->click();
  // The inner dialog accepted the choice. The refusal comes from the outer one, which shows a
  // message and keeps its eight rows.
  EXPECT_FALSE(dialog.messageLine()->text().isEmpty());
  EXPECT_EQ(dialog.activationList()->topLevelItemCount(), 8);
  dialog.activationList()->setCurrentItem(dialog.activationList()->topLevelItem(0));
  // Removing one entry makes room, so the same addition goes through this time and lands at the
  // end, at index 7.
  dialog.removeActivationButton()->click();
  test::ModalAnswers again({[](QWidget& widget) { pressActivationOk(dynamic_cast<QDialog&>(widget)); }});
  dialog.addActivationButton()->click();
  ASSERT_EQ(dialog.activationList()->topLevelItemCount(), 8);
  EXPECT_EQ(dialog.activationList()->topLevelItem(7)->text(0), QStringLiteral("Monitor: CPU"));
  dialog.heavyBox()->setChecked(true);
  pressActivationOk(dialog);
  EXPECT_TRUE(dialog.activation().heavyApproved);
  // The 1 h offered by default, in milliseconds.
  EXPECT_EQ(dialog.onFire().back().durationMs, 3'600'000);
}

}  // namespace
}  // namespace qv::app
