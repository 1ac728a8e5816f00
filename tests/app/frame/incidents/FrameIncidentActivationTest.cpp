// The activation an alert ran under, kept with its incident through the real window: an alert that
// activates another keeps what it started, the activated alert keeps the lease that made it run, and
// both show in the evaluation trace and in Manage Alerts' relationships of the event.

#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

#include "alerts/store/AlertDefinitionStore.h"
#include "app/alerts/AlertsComponent.h"
#include "app/alertsnotify/TrayNotifier.h"
#include "app/alertsview/AlertRow.h"
#include "app/alertsview/IAlertEventActions.h"
#include "app/alertsview/IAlertEventViews.h"
#include "app/conditionalmonitoring/IAlertActivations.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/ShownFrame.h"
#include "app/incidents/CIncidentsView.h"
#include "app/incidents/IIncidentStores.h"
#include "app/managealerts/CManageAlertsDlg.h"
#include "core/text/utf/Utf.h"
#include "incidents/report/EvaluationTraceText.h"
#include "incidents/store/IncidentStore.h"
#include "support/alerts/AlertDefinitions.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/ModalAnswers.h"
#include "support/window/QtWaitFor.h"
#include "ui/base/QtText.h"

namespace qv::app {
namespace {

// Prepares the start request and leaves making the window to the test, since the alerts must be in
// the data folder before a window starts on it. The test stores two linked alerts, makes the
// frame, appends a line for each and reads both incidents back through incidentOf. The frame is
// declared last and so destroyed first, while the temporary folder its files lie in still exists.
class FrameIncidentActivationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::useTestDataFolder(start, folder);
    start.restoreSession = false;
    start.settings.monitoring.pollInterval = 50;
  }

  // The incident of one alert, once its record can be read.
  std::optional<AlertOccurrence> incidentOf(std::uint32_t alertNumber) {
    const std::shared_ptr<IncidentStore>& store = test::peerOf<IIncidentStores>(*frame).incidentStore();
    IncidentQuery query;
    query.alertNumber = alertNumber;
    // Lives outside the lambda so that the id found by the last, successful poll is still there
    // for the final read.
    std::u16string id;
    if (!test::waitForQtCondition([&] {
          const IncidentPage page = store->summaries(query);
          if (page.summaries.empty()) return false;
          id = page.summaries.front().id;
          return static_cast<bool>(store->readOccurrenceManifest(id));
        }))
      return std::nullopt;
    // Dereferenced without a check because the poll that ended the wait has just read this same
    // manifest.
    return *store->readOccurrenceManifest(id);
  }

  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameIncidentActivationTest, IncidentsKeepTheActivationTheirAlertsRanUnder) {
  const std::string logPath = folder.write("app.log", "service started\n");
  // Declared outside the block because the saved definition is needed again later: its id, its
  // number and the definition itself are compared with what the window recorded.
  AlertDefinition overheat = test::diskFullAlert(2, utf8ToUtf16(logPath));
  std::uint32_t diskNumber = 0;
  {
    AlertDefinitionStore store(folder.wide("data/Alerts"));
    store.load();
    overheat.name = u"Overheat";
    overheat.triggerKind = TriggerKind::everyMatch;
    // Both alerts watch the same log, so their texts must not meet in one line: "disk full" lacks
    // "overheat", and "fan overheat" lacks "disk full". Each appended line can match one alert
    // only.
    overheat.condition.predicate = PredicateNode::group({PredicateNode::textNode(u"overheat", false)});
    // Keeps this alert from running on its own: it needs the lease that the other alert's firing
    // starts.
    overheat.activation.base = ActivationBase::whenActivated;
    const Checked<AlertDefinition> saved = store.save(overheat);
    ASSERT_TRUE(saved);
    // The stored definition replaces the local one before the second alert is built, because that
    // alert's activation refers to this one by the id it has in the store.
    overheat = *saved;
    AlertDefinition disk = test::diskFullAlert(1, utf8ToUtf16(logPath));
    disk.triggerKind = TriggerKind::everyMatch;
    disk.onFire.push_back(OnFireActivation{ActivationTarget::alert, overheat.id, 600'000});
    const Checked<AlertDefinition> savedDisk = store.save(disk);
    ASSERT_TRUE(savedDisk);
    diskNumber = savedDisk->number;
  }
  frame = test::makeShownFrame(start, folder, QRect(0, 0, 1000, 700));
  ASSERT_NE(frame, nullptr);
  frame->components().alerts_->alertNotifier().setSink([](const NotificationRequest&) { return true; });
  test::openFileInFrame(*frame, logPath);
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return test::peerOf<IIncidentStores>(*frame).incidentService() != nullptr; }));

  // Only the first alert's line is written here. The second line has to wait until the activation
  // has taken effect.
  std::ofstream(logPath, std::ios::binary | std::ios::app) << "disk full\n";
  const std::optional<AlertOccurrence> disk = incidentOf(diskNumber);
  ASSERT_TRUE(disk);
  ASSERT_TRUE(disk->activation);
  ASSERT_EQ(disk->activation->started.size(), 1u);
  // Refers into the incident held by disk, which stays alive to the end of the test, so the lease
  // id can still be compared with the second incident's.
  const StartedActivation& started = disk->activation->started.front();
  EXPECT_EQ(started.targetId, overheat.id);
  EXPECT_EQ(started.name, u"Overheat");
  EXPECT_FALSE(started.leaseId.empty());
  EXPECT_GT(started.until, disk->triggered);
  EXPECT_TRUE(started.refused.empty());
  // Only the end of the diagnostic line is compared; whatever stands before it may vary from run
  // to run.
  EXPECT_TRUE(std::any_of(disk->diagnostics.begin(), disk->diagnostics.end(), [](const std::u16string& line) {
    return line.ends_with(u"activated alert: Overheat");
  }));
  const std::u16string diskTrace =
      evaluationTraceReport(*test::peerOf<IIncidentStores>(*frame).incidentStore(), disk->id);
  // The heading and the reason are searched for as one block with their line breaks, so the reason
  // has to stand directly under this heading. This alert needed no activation, hence "Always
  // active".
  EXPECT_NE(diskTrace.find(u"\r\nACTIVATION\r\n  running because:\r\n    Always active\r\n"),
            std::u16string::npos)
      << utf16ToUtf8(diskTrace);
  EXPECT_NE(diskTrace.find(u"  activated: alert \"Overheat\" until "), std::u16string::npos);

  // The activated alert ran because of the lease the first incident started.
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return test::peerOf<IAlertActivations>(*frame).alertActiveNow(overheat); }));
  std::ofstream(logPath, std::ios::binary | std::ios::app) << "fan overheat\n";
  const std::optional<AlertOccurrence> fan = incidentOf(overheat.number);
  ASSERT_TRUE(fan);
  ASSERT_TRUE(fan->activation);
  ASSERT_EQ(fan->activation->activeBecause.size(), 1u);
  // The link back to the cause: this reason must name the first incident's id and the very lease
  // which that incident recorded as started.
  const ActivationReason& because = fan->activation->activeBecause.front();
  EXPECT_EQ(because.kind, ActivationReasonKind::lease);
  EXPECT_EQ(because.occurrenceId, disk->id);
  EXPECT_EQ(because.leaseId, started.leaseId);
  // This alert has no activation among its own actions, so its incident started nothing.
  EXPECT_TRUE(fan->activation->started.empty());
  const std::u16string fanTrace =
      evaluationTraceReport(*test::peerOf<IIncidentStores>(*frame).incidentStore(), fan->id);
  EXPECT_NE(fanTrace.find(u", until "), std::u16string::npos) << utf16ToUtf8(fanTrace);
  EXPECT_NE(fanTrace.find(u" (incident " + disk->id + u")"), std::u16string::npos);

  // Manage Alerts' relationships of each event show its recorded activation path.
  for (const AlertRow& row : test::peerOf<IAlertEventViews>(*frame).alertRows()) {
    const bool isDisk = row.alertNumber == diskNumber;
    QStringList path;
    // Set up before the action runs, because the dialog is handled while that call is still in
    // progress. The step collects the path first and then closes the dialog, which lets the call
    // return.
    test::ModalAnswers answers({[&](QWidget& dialog) {
      auto* manage = dynamic_cast<CManageAlertsDlg*>(&dialog);
      ASSERT_NE(manage, nullptr);
      // Walks the whole tree, since the event's node may lie at any depth. Its children are taken
      // in order, so the first text is the reason the alert ran.
      for (QTreeWidgetItemIterator it(manage->relationsTree()); *it != nullptr; ++it)
        if ((*it)->text(0).startsWith("This alert event: incident "))
          for (int child = 0; child < (*it)->childCount(); ++child) path << (*it)->child(child)->text(0);
      dialog.close();
    }});
    test::peerOf<IAlertEventActions>(*frame).runAlertEventAction(
        row, test::peerOf<IAlertEventActions>(*frame).alertEventLinks(row),
        AlertEventAction::showRelationships);
    // Shows that the dialog really came up. Otherwise the path would be empty merely because
    // nothing had collected it.
    EXPECT_EQ(answers.unanswered(), 0u);
    ASSERT_FALSE(path.isEmpty());
    if (isDisk) {
      EXPECT_EQ(path.front(), "Ran because: Always active");
      EXPECT_TRUE(path.contains(QRegularExpression("^Activated alert \"Overheat\" until .+")))
          << path.join('|').toStdString();
    } else {
      EXPECT_TRUE(path.front().startsWith("Ran because: Alert \"Disk full\" ("))
          << path.join('|').toStdString();
    }
  }
}

}  // namespace
}  // namespace qv::app
