// The Incidents view on its own, with hooks standing in for the main frame: what the filter bar shows,
// which actions are offered, and that the actions hand the selected incidents to their hooks.

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>

#include "app/incidents/CIncidentsView.h"
#include "ui/base/QtText.h"
#include "ui/iconbutton/CIconButton.h"

namespace qv::app {
namespace {

// Drives one incidents view against three sample rows and checks what it lists, offers and
// reports. Rows reach the view through a hook that hands out the fixture's vector, so a test
// changes that vector and then calls refresh() to make the view read it again. Actions flow the
// other way: running a header action calls a hook, which just records its arguments for
// comparison. The helper builds each row with fixed counts, 1 of 2 items and 1,500 matches, and an
// id of fifteen zeros plus one digit, so u'3' gives 0000000000000003.
OccurrenceSummary listedIncident(char16_t digit, std::u16string alert, AlertSeverity severity,
                                 bool acknowledged) {
  OccurrenceSummary summary;
  summary.id = std::u16string(15, u'0') + digit;
  summary.alertName = std::move(alert);
  summary.trigger = u"disk full on sda";
  summary.severity = severity;
  summary.state = IncidentState::partial;
  summary.items = 2;
  summary.itemsComplete = 1;
  summary.matchCount = 1500;
  summary.acknowledged = acknowledged;
  return summary;
}

class IncidentsViewTest : public ::testing::Test {
 protected:
  // The three rows differ in severity, and the middle one alone is acknowledged, so each filter
  // and sort order below gives a distinguishable list. All hooks are in place before
  // createWindow() and setActive() run.
  void SetUp() override {
    rows = {listedIncident(u'3', u"Database down", AlertSeverity::critical, false),
            listedIncident(u'2', u"Disk full", AlertSeverity::warning, true),
            listedIncident(u'1', u"Slow requests", AlertSeverity::info, false)};
    // Gives the third row a trigger text that shares no word with its alert name, so a filter
    // match on it can only come from the trigger.
    rows[2].trigger = u"GET /api took 9 s";
    // Returns a copy of the vector on each call, so later edits to rows stay unseen by the view
    // until it asks again.
    view.incidents = [this] { return rows; };
    view.details = [](const std::u16string& id) { return u"details of " + id; };
    view.acknowledge = [this](const std::vector<std::u16string>& ids) { acknowledged.push_back(ids); };
    view.pin = [this](const std::u16string& id, bool pin) { pinned.emplace_back(id, pin); };
    view.setNewCount(2);
    parent.resize(900, 300);
    view.createWindow(&parent);
    view.setActive(true);
  }

  std::vector<std::u16string> shownAlerts() const {
    std::vector<std::u16string> names;
    for (const OccurrenceSummary* row : view.visibleRows()) names.push_back(row->alertName);
    return names;
  }

  // An action that is not offered at all reads as disabled too, so a false result covers both
  // cases.
  bool enabled(std::int32_t id) const {
    for (const HeaderAction& action : view.headerActions())
      if (action.id == id) return action.enabled;
    return false;
  }

  // Declared before the view, so it is destroyed after it and the parent widget outlives the view
  // placed in it.
  QWidget parent;
  CIncidentsView view;
  std::vector<OccurrenceSummary> rows;
  std::vector<std::vector<std::u16string>> acknowledged;
  std::vector<std::pair<std::u16string, bool>> pinned;
};

TEST_F(IncidentsViewTest, TheFilterBarNarrowsTheList) {
  // The badge shows the number given to setNewCount(), here set to match the two unacknowledged
  // rows.
  EXPECT_EQ(view.badge(), u"2");
  EXPECT_EQ(shownAlerts(), (std::vector<std::u16string>{u"Database down", u"Disk full", u"Slow requests"}));
  EXPECT_EQ(view.list()->topLevelItem(0)->text(3), QStringLiteral("Partial (1/2)"));
  EXPECT_EQ(view.list()->topLevelItem(0)->text(4), QStringLiteral("1,500"));
  EXPECT_EQ(view.list()->topLevelItem(1)->text(5), QStringLiteral("Acknowledged"));

  view.filterBox()->setText(QStringLiteral("API"));  // only in a trigger text, in another case
  EXPECT_EQ(shownAlerts(), std::vector<std::u16string>{u"Slow requests"});
  view.filterBox()->clear();
  view.findChild<QComboBox*>()->setCurrentIndex(1);  // Warning and above
  EXPECT_EQ(shownAlerts(), (std::vector<std::u16string>{u"Database down", u"Disk full"}));
  // The filters add up: Slow requests is new but below warning, Disk full is a warning but
  // acknowledged, which leaves Database down.
  view.newOnlyButton()->click();  // New only
  EXPECT_TRUE(view.newOnlyButton()->on());
  EXPECT_EQ(shownAlerts(), std::vector<std::u16string>{u"Database down"});
  // A filter that hides every row says so in the list; with no incidents at all the list says why.
  view.filterBox()->setText(QStringLiteral("no such text"));
  EXPECT_EQ(view.list()->emptyText(), QStringLiteral("No incident matches the filter."));
  // The text filter is still set here, yet the message changes: having no incidents at all takes
  // precedence over a filter that matches none.
  rows.clear();
  view.refresh();
  EXPECT_TRUE(view.list()->emptyText().startsWith(QStringLiteral("No incidents yet. When an alert fires")));
}

TEST_F(IncidentsViewTest, HeaderClicksSortTheRows) {
  view.clickColumn(1);  // Alert, ascending first
  EXPECT_EQ(shownAlerts(), (std::vector<std::u16string>{u"Database down", u"Disk full", u"Slow requests"}));
  view.clickColumn(1);
  EXPECT_EQ(shownAlerts(), (std::vector<std::u16string>{u"Slow requests", u"Disk full", u"Database down"}));
  view.clickColumn(2);  // Severity, highest first
  EXPECT_TRUE(view.sortDescending());
  EXPECT_EQ(shownAlerts(), (std::vector<std::u16string>{u"Database down", u"Disk full", u"Slow requests"}));
  // Both unacknowledged rows tie on status and come out as ids 3 and 1, with the acknowledged id 2
  // last.
  view.clickColumn(5);  // Status: new ones first, equal rows newest first
  EXPECT_EQ(shownAlerts(), (std::vector<std::u16string>{u"Database down", u"Slow requests", u"Disk full"}));
}

TEST_F(IncidentsViewTest, ActionsFollowTheSelectionAndReachTheirHooks) {
  EXPECT_FALSE(enabled(CIncidentsView::kActionAcknowledge));
  EXPECT_TRUE(enabled(CIncidentsView::kActionAcknowledgeAll));
  EXPECT_NE(ui::fromQString(view.detailsBox()->toPlainText()).find(u"Select an incident"),
            std::u16string::npos);

  view.list()->topLevelItem(0)->setSelected(true);
  EXPECT_EQ(view.detailsBox()->toPlainText(), QStringLiteral("details of 0000000000000003"));
  EXPECT_TRUE(enabled(CIncidentsView::kActionAcknowledge));
  EXPECT_FALSE(enabled(CIncidentsView::kActionExport));  // no export hook
  // The acknowledge hook only records the ids and leaves the row as it was, so the pin that
  // follows still acts on the same selected incident.
  view.runHeaderAction(CIncidentsView::kActionAcknowledge);
  view.runHeaderAction(CIncidentsView::kActionPin);
  view.runHeaderAction(CIncidentsView::kActionAcknowledgeAll);
  ASSERT_EQ(acknowledged.size(), 2u);
  EXPECT_EQ(acknowledged[0], std::vector<std::u16string>{u"0000000000000003"});
  // Acknowledge All passes an empty id list, so a hook has to read empty as every incident and not
  // as nothing to do.
  EXPECT_TRUE(acknowledged[1].empty());
  EXPECT_EQ(pinned, (std::vector<std::pair<std::u16string, bool>>{{u"0000000000000003", true}}));

  // A refresh keeps the selected incident selected, wherever it moved.
  rows.insert(rows.begin(), listedIncident(u'4', u"New one", AlertSeverity::error, false));
  // The inserted row pushes the selected incident from index 0 to index 1, so a selection kept by
  // position would now name id 4.
  view.refresh();
  EXPECT_EQ(view.selectedIncidentId(), u"0000000000000003");
}

}  // namespace
}  // namespace qv::app
