// The Manage Alerts dialog over callbacks of its own: the buttons and the status line follow the
// selection, deleting the last item selects the new last one, and Go To on a relationship selects the
// alert it names or says that it is gone.

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "app/managealerts/CManageAlertsDlg.h"
#include "ui/base/QtText.h"

namespace qv::app {
namespace {

AlertDefinitionEntry stored(std::u16string id, std::uint32_t number, std::u16string name,
                            std::vector<OnFireActivation> onFire = {}) {
  AlertDefinitionEntry entry;
  entry.loaded = true;
  entry.path = u"/data/Alerts/" + id + u".vnkalert.json";
  entry.definition.id = std::move(id);
  entry.definition.number = number;
  entry.definition.name = std::move(name);
  entry.definition.onFire = std::move(onFire);
  return entry;
}

class ManageAlertsDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    entries = {stored(u"a", 1, u"Errors", {{ActivationTarget::alert, u"b", 0}}), stored(u"b", 2, u"Slow")};
    AlertDefinitionEntry unread;
    unread.path = u"/data/Alerts/broken.vnkalert.json";
    unread.problem = u"not JSON";
    entries.push_back(unread);
    context.listAlerts = [this] { return entries; };
    context.deleteAlert = [this](QWidget*, const std::u16string& id) {
      std::erase_if(entries, [&](const AlertDefinitionEntry& entry) { return entry.definition.id == id; });
      return true;
    };
    context.setEnabled = [](const std::u16string&, bool) { return true; };
    context.relations = [this](ActivationTarget kind, std::u16string_view id) {
      std::vector<AlertDefinition> alerts;
      for (const AlertDefinitionEntry& entry : entries)
        if (entry.loaded) alerts.push_back(entry.definition);
      return computeTargetRelations(kind, id, alerts, {}, nullptr, 0);
    };
  }

  QTreeWidgetItem* treeNode(CManageAlertsDlg& dialog, const QString& start) {
    for (QTreeWidgetItemIterator it(dialog.relationsTree()); *it != nullptr; ++it)
      if ((*it)->text(0).startsWith(start)) return *it;
    return nullptr;
  }

  std::vector<AlertDefinitionEntry> entries;
  ManageAlertsContext context;
};

TEST_F(ManageAlertsDlgTest, TheSelectionDrivesTheButtonsStatusAndRelationships) {
  context.selectAlertId = u"b";
  CManageAlertsDlg dialog(nullptr, context);
  QTreeWidget* list = dialog.alertList();
  ASSERT_EQ(list->topLevelItemCount(), 3);
  EXPECT_EQ(list->currentItem(), list->topLevelItem(1));
  EXPECT_TRUE(dialog.editButton()->isEnabled());
  EXPECT_FALSE(dialog.addButton()->isEnabled()) << "no addAlert callback";
  EXPECT_TRUE(dialog.statusLine()->text().startsWith("Enter: Edit"));
  EXPECT_EQ(list->topLevelItem(2)->text(4), "Cannot be read: not JSON");
  EXPECT_EQ(list->topLevelItem(1)->text(1), "Inactive") << "nothing runs without an activation service";

  // "Errors" activates "Slow": Go To on that node selects "Errors" in the list.
  QTreeWidgetItem* errors = treeNode(dialog, "Alert: Errors (#1)");
  ASSERT_NE(errors, nullptr);
  dialog.relationsTree()->setCurrentItem(errors);
  EXPECT_EQ(dialog.goToButton()->text(), "&Go to Alert");
  QTest::mouseClick(dialog.goToButton(), Qt::LeftButton);
  EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
  EXPECT_NE(treeNode(dialog, "When this alert fires - it activates 1 target"), nullptr);

  // An entry that cannot be read says why and where, and offers nothing to change.
  list->setCurrentItem(list->topLevelItem(2));
  EXPECT_EQ(dialog.statusLine()->text(), "not JSON - /data/Alerts/broken.vnkalert.json");
  EXPECT_FALSE(dialog.deleteButton()->isEnabled());
  EXPECT_EQ(dialog.relationsTree()->topLevelItemCount(), 0);
}

TEST_F(ManageAlertsDlgTest, DeletingTheLastItemSelectsTheNewLastOne) {
  entries.pop_back();
  context.selectAlertId = u"b";
  CManageAlertsDlg dialog(nullptr, context);
  QTest::mouseClick(dialog.deleteButton(), Qt::LeftButton);
  ASSERT_EQ(dialog.alertList()->topLevelItemCount(), 1);
  EXPECT_EQ(dialog.alertList()->currentItem(), dialog.alertList()->topLevelItem(0));
  // The relationship to the deleted alert is now a missing target that leads nowhere.
  QTreeWidgetItem* missing = treeNode(dialog, "Missing alert b (deleted since)");
  ASSERT_NE(missing, nullptr);
  dialog.relationsTree()->setCurrentItem(missing);
  EXPECT_FALSE(dialog.goToButton()->isEnabled());

  QTest::mouseClick(dialog.deleteButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.alertList()->topLevelItemCount(), 0);
  EXPECT_TRUE(dialog.statusLine()->text().startsWith("No alerts yet."));
  EXPECT_FALSE(dialog.editButton()->isEnabled());
}

// Nodes that lead out of the dialog: a monitor opens Conditional Monitoring and comes back, an incident
// closes the dialog first.
TEST_F(ManageAlertsDlgTest, GoToAMonitorOrAnIncidentUsesItsCallback) {
  entries = {stored(u"a", 1, u"Errors", {{ActivationTarget::monitor, u"m1", 0}})};
  context.selectAlertId = u"a";
  context.eventHeader = u"This alert event: incident 00000000000000bb at noon - its activation path";
  context.eventIncidentId = u"00000000000000bb";
  std::u16string monitorOpened;
  std::u16string incidentOpened;
  context.openMonitor = [&](QWidget*, const std::u16string& id) { monitorOpened = id; };
  context.openIncident = [&](const std::u16string& id) { incidentOpened = id; };
  CManageAlertsDlg dialog(nullptr, context);
  dialog.show();

  // A monitor that no longer exists leads nowhere.
  QTreeWidgetItem* missing = treeNode(dialog, "Missing monitor m1");
  ASSERT_NE(missing, nullptr);
  dialog.relationsTree()->setCurrentItem(missing);
  EXPECT_FALSE(dialog.goToButton()->isEnabled());

  QTreeWidgetItem* event = treeNode(dialog, "This alert event: incident 00000000000000bb");
  ASSERT_NE(event, nullptr);
  dialog.relationsTree()->setCurrentItem(event);
  EXPECT_EQ(dialog.goToButton()->text(), "&Go to Incident");
  QTest::mouseClick(dialog.goToButton(), Qt::LeftButton);
  EXPECT_EQ(incidentOpened, u"00000000000000bb");
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(monitorOpened.empty());
}

}  // namespace
}  // namespace qv::app
