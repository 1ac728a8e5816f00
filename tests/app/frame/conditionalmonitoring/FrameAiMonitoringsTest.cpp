// AI clients' metric monitorings in the real window: at most three run at once, each with its job; the
// Conditional Monitoring window lists one as temporary and its Stop ends it; one whose time is up ends
// by itself; and an AI-made alert over a root the user no longer approves is disabled at start.

#include <QDialog>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>

#include "alerts/activationservice/ActivationService.h"
#include "alerts/store/AlertDefinitionStore.h"
#include "app/alerts/AlertsComponent.h"
#include "app/commands/CommandIds.h"
#include "app/conditionalmonitoring/CMonitorsDlg.h"
#include "app/conditionalmonitoring/IAiMetricMonitoring.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/ShownFrame.h"
#include "app/managealerts/CManageAlertsDlg.h"
#include "app/problems/CProblemsView.h"
#include "app/problems/ProblemsComponent.h"
#include "app/status/StatusComponent.h"
#include "core/settings/records/StoredAiAccessRule.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"
#include "ipc/instance/InstanceCoordinator.h"
#include "jobs/joblist/JobList.h"
#include "support/alerts/AlertDefinitions.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/MainWindowRole.h"
#include "support/window/ModalAnswers.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/QtWaitFor.h"
#include "ui/base/QtText.h"

namespace qv::app {
namespace {

// Starts metric monitorings through the interface that AI clients use and follows each one through
// its info record, its job, the activation service and the window that lists it. A monitoring
// stays findable after it ends, which lets the tests tell a stop from an expiry. The alert tests
// save definitions and access rules before the frame is built, because the frame compares them
// when it starts. Disabling an alert then has to show in the store and in the problems list, which
// must tell the same story.
constexpr std::uint16_t kConditionalMonitoringCommand = 40871;

// SetUp leaves the coordinator empty; the one test that needs the main window role takes it itself
// before building the frame. The members end with the frame so that it is destroyed before what it
// depends on.
class FrameAiMonitoringsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::useTestDataFolder(start, folder);
    start.restoreSession = false;
  }

  void makeFrame() {
    frame = test::makeShownFrame(start, folder, QRect(0, 0, 900, 600));
    ASSERT_NE(frame, nullptr);
  }

  // The default of ten minutes outlasts any test here, so a monitoring ends only when it is
  // stopped. The expiry test passes a short duration instead.
  static MetricMonitoringRequest hostRequest(std::int64_t durationMs = 600'000) {
    MetricMonitoringRequest request;
    request.setId = u"builtin:host";
    request.intervalMs = 5'000;
    request.durationMs = durationMs;
    request.transport = u"http";
    request.description = u"memory while the build runs";
    return request;
  }

  // Goes from a monitoring to its entry in the frame's job list by the job id. It is looked up at
  // each call, so the status read is the current one.
  const Job* jobOf(const MetricMonitoringInfo& monitoring) const {
    return frame->jobList().entryOf(monitoring.jobId);
  }
  // Conditional monitoring as an AI client's tool calls reach it.
  IAiMetricMonitoring& monitoring() const { return test::peerOf<IAiMetricMonitoring>(*frame); }

  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<InstanceCoordinator> coordinator;  // outlives the frame
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameAiMonitoringsTest, ThreeRunAtOnceEachWithItsJobAndTheWindowStopsOne) {
  makeFrame();
  std::vector<MetricMonitoringInfo> started;
  for (int i = 0; i < 3; ++i) {
    AiMonitoringOutcome outcome = monitoring().startAiMetricMonitoring(hostRequest());
    // The refusal's message is read only when the check fails, which is the one case where the
    // outcome holds a refusal.
    ASSERT_TRUE(std::holds_alternative<MetricMonitoringInfo>(outcome))
        << utf16ToUtf8(std::get<AiMonitoringRefusal>(outcome).message);
    started.push_back(std::get<MetricMonitoringInfo>(outcome));
  }
  const MetricMonitoringInfo& first = started.front();
  EXPECT_EQ(first.monitor.name, u"AI: Host Basics");
  EXPECT_EQ(first.metrics.size(), 4u);
  EXPECT_NE(monitoring().aiMonitorings().find(first.monitor.id), nullptr);
  // An id that no monitoring has gives null, so the lookup above was a real find.
  EXPECT_EQ(monitoring().aiMonitorings().find(u"m0000000000000000"), nullptr);
  EXPECT_TRUE(
      monitoring().activationService()->isActive(ActivationTarget::monitor, first.monitor.id, preciseNow()));
  ASSERT_NE(jobOf(first), nullptr);
  EXPECT_EQ(jobOf(first)->status, JobStatus::Running);

  // Three are running at this point, so the fourth meets the limit. The refusal carries a category
  // and the bound with its value as JSON for the client to read.
  const AiMonitoringOutcome fourth = monitoring().startAiMetricMonitoring(hostRequest());
  ASSERT_TRUE(std::holds_alternative<AiMonitoringRefusal>(fourth));
  EXPECT_EQ(std::get<AiMonitoringRefusal>(fourth).category, u"resource_budget_denied");
  EXPECT_EQ(std::get<AiMonitoringRefusal>(fourth).details,
            u"{\"bound\":\"concurrentAiMonitorings\",\"limit\":3}");
  // Three are still running here, yet the answer is not_found and not the budget refusal: an
  // unknown set is reported ahead of the limit.
  MetricMonitoringRequest unknown = hostRequest();
  unknown.setId = u"set-none";
  const AiMonitoringOutcome missing = monitoring().startAiMetricMonitoring(unknown);
  ASSERT_TRUE(std::holds_alternative<AiMonitoringRefusal>(missing));
  EXPECT_EQ(std::get<AiMonitoringRefusal>(missing).category, u"not_found");

  // The Conditional Monitoring window lists it as temporary: no Edit, and Stop ends it and its job.
  test::ModalAnswers answers({[&](QWidget& dialog) {
    auto* monitors = dynamic_cast<CMonitorsDlg*>(&dialog);
    ASSERT_NE(monitors, nullptr);
    // Three rows and no more: the two refused requests left nothing behind in the list.
    ASSERT_EQ(monitors->list()->topLevelItemCount(), 3);
    monitors->list()->setCurrentItem(monitors->list()->topLevelItem(0));
    EXPECT_FALSE(monitors->editButton()->isEnabled());
    EXPECT_TRUE(monitors->details()->toPlainText().startsWith("Started by an AI client (MCP HTTP) at "));
    EXPECT_TRUE(monitors->details()->toPlainText().contains("It stops by itself at its end"));
    QTest::mouseClick(monitors->stopButton(), Qt::LeftButton);
    dialog.close();
  }});
  frame->dispatchCommand(kConditionalMonitoringCommand);
  EXPECT_EQ(answers.unanswered(), 0u);
  // Looked up again because the records in started are copies from the time of the start and do
  // not follow later changes.
  const MetricMonitoringInfo* stopped = monitoring().aiMonitorings().find(first.monitor.id);
  ASSERT_NE(stopped, nullptr);
  EXPECT_EQ(stopped->state, AiMonitoringState::stopped);
  EXPECT_EQ(stopped->endedBy, u"stopped by the user");
  // A monitoring stopped early leaves its job Cancelled; one that runs out its time leaves it
  // Completed, as the next test shows.
  EXPECT_EQ(jobOf(*stopped)->status, JobStatus::Cancelled);

  // One place is free again.
  EXPECT_TRUE(
      std::holds_alternative<MetricMonitoringInfo>(monitoring().startAiMetricMonitoring(hostRequest())));
  // The other way to stop: by id and with a reason, which comes back word for word as endedBy.
  const AiMonitoringOutcome byClient =
      monitoring().stopAiMetricMonitoring(started[1].monitor.id, u"stopped by the AI client");
  ASSERT_TRUE(std::holds_alternative<MetricMonitoringInfo>(byClient));
  EXPECT_EQ(std::get<MetricMonitoringInfo>(byClient).endedBy, u"stopped by the AI client");
}

TEST_F(FrameAiMonitoringsTest, AMonitoringWhoseTimeIsUpEndsByItselfWithItsJobCompleted) {
  makeFrame();
  // A duration of 300 is far below the request's interval of 5'000, so the monitoring has to end
  // without a full interval having passed.
  const AiMonitoringOutcome outcome = monitoring().startAiMetricMonitoring(hostRequest(300));
  ASSERT_TRUE(std::holds_alternative<MetricMonitoringInfo>(outcome));
  const std::u16string id = std::get<MetricMonitoringInfo>(outcome).monitor.id;
  // The entry is looked up on every turn of the wait, and it has to stay in the list after expiry
  // for its state to be read.
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return monitoring().aiMonitorings().find(id)->state == AiMonitoringState::expired; }));
  EXPECT_FALSE(monitoring().activationService()->isActive(ActivationTarget::monitor, id, preciseNow()));
  const Job* job = jobOf(*monitoring().aiMonitorings().find(id));
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->status, JobStatus::Completed);
}

// The user removes, in Tools > AI Access Rules..., the rule an AI client's alert reads through: the alert
// stops at once, and the Problems view says how to keep it.
TEST_F(FrameAiMonitoringsTest, AnAiAlertIsDisabledWhenTheUserRemovesTheRuleItReadsThrough) {
  coordinator = test::useMainWindowRole(start, folder, u"VarnekAiAlertRulesTest");
  // The alert below names this rule's id among its roots; that link is what breaks when the rule
  // is removed.
  StoredAiAccessRule kept;
  kept.id = u"root-1";
  kept.path = folder.wide("logs");
  start.settings.mcp.accessRules = {kept};
  {
    // The block ends this store's life before the frame opens its own on the same folder, so the
    // two are never in use together.
    AlertDefinitionStore store(folder.wide("data/Alerts"));
    store.load();
    AlertDefinition alert = test::diskFullAlert(1, folder.wide("logs/a.log"));
    alert.provenance.author = u"ai";
    alert.provenance.roots = {u"root-1"};
    ASSERT_TRUE(store.save(alert));
  }
  makeFrame();
  // Checked first so that the disabled state at the end can only come from the removed rule.
  ASSERT_TRUE(frame->components().alerts_->alertStore()->findByNumber(1)->enabled);

  test::ModalAnswers answers({[&](QWidget& dialog) {
    ASSERT_EQ(dialog.windowTitle(), QStringLiteral("AI Access Rules"));
    auto* list = dialog.findChild<QTreeWidget*>();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    list->setCurrentItem(list->topLevelItem(0));
    // The button's text is compared raw, so it includes the ampersand that marks its shortcut
    // letter.
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
      if (button->text() == QStringLiteral("Re&move")) QTest::mouseClick(button, Qt::LeftButton);
    // The row is gone from the dialog's list; OK then closes the dialog, and the settings are
    // checked after that.
    ASSERT_EQ(list->topLevelItemCount(), 0);
    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
  }});
  QAction* item = test::openedMenuItem(*frame->menuBar(), 40755);
  ASSERT_NE(item, nullptr);
  item->trigger();
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_TRUE(frame->settings().mcp.accessRules.empty());
  EXPECT_FALSE(frame->components().alerts_->alertStore()->findByNumber(1)->enabled);
  // The problem's key is the word before the bar followed by the alert's number, here 1.
  EXPECT_NE(frame->components().problems_->problems().find(u"alertscope|1"), nullptr);
}

TEST_F(FrameAiMonitoringsTest, AnAiAlertOverARootNoLongerApprovedIsDisabledAtStart) {
  StoredAiAccessRule kept;
  kept.id = u"root-1";
  kept.path = folder.wide("logs");
  // Only root-1 is approved. The three alerts below cover all roots approved, one of two missing,
  // and no roots.
  start.settings.mcp.accessRules = {kept};
  {
    AlertDefinitionStore store(folder.wide("data/Alerts"));
    store.load();
    AlertDefinition approved = test::diskFullAlert(1, folder.wide("logs/a.log"));
    approved.provenance.author = u"ai";
    approved.provenance.roots = {u"root-1"};
    ASSERT_TRUE(store.save(approved));
    AlertDefinition orphan = test::diskFullAlert(2, folder.wide("other/b.log"));
    orphan.name = u"Orphan";
    orphan.provenance.author = u"ai";
    // One approved root is not enough: root-2 has no rule, so the alert is disabled even though
    // root-1 has one.
    orphan.provenance.roots = {u"root-1", u"root-2"};
    ASSERT_TRUE(store.save(orphan));
    AlertDefinition rootless = test::diskFullAlert(3, folder.wide("other/c.log"));
    rootless.provenance.author = u"ai";
    ASSERT_TRUE(store.save(rootless));
  }
  makeFrame();
  const std::vector<AlertDefinition> alerts = frame->components().alerts_->alertStore()->definitions();
  // All three are still there, so the alert that lost its root is disabled and not deleted.
  ASSERT_EQ(alerts.size(), 3u);
  EXPECT_TRUE(frame->components().alerts_->alertStore()->findByNumber(1)->enabled);
  EXPECT_FALSE(frame->components().alerts_->alertStore()->findByNumber(2)->enabled);
  EXPECT_TRUE(frame->components().alerts_->alertStore()->findByNumber(3)->enabled)
      << "an AI alert without roots is never disabled";
  const Problem* problem = frame->components().problems_->problems().find(u"alertscope|2");
  ASSERT_NE(problem, nullptr);
  EXPECT_TRUE(problem->description.starts_with(u"Alert \"Orphan\" (made by an AI client) was disabled"));
  EXPECT_EQ(frame->components().status_->statusText(),
            u"Alert \"Orphan\" was disabled: its Investigation Root is no longer approved.");

  // Opening the problem brings up Manage Alerts, where the alert can be kept.
  frame->dispatchCommand(cmd::kShowProblems);
  CProblemsView* view = frame->components().problems_->problemsView();
  ASSERT_NE(view, nullptr);
  const QAbstractItemModel* rows = view->list()->model();
  // Stays -1 when no cell mentions the alert. All columns are searched, so the test does not
  // depend on where the description is shown.
  int orphanRow = -1;
  for (int row = 0; row < rows->rowCount(); ++row)
    for (int column = 0; column < rows->columnCount(); ++column)
      if (rows->data(rows->index(row, column)).toString().contains(QStringLiteral("Orphan"))) orphanRow = row;
  ASSERT_GE(orphanRow, 0);
  // The row is selected first because the Return key sent to the list below opens the selected
  // problem.
  view->selectRow(orphanRow);
  bool managed = false;
  test::ModalAnswers answers({[&](QWidget& dialog) {
    // Records which dialog came up and then closes it, so a different dialog fails the test
    // instead of blocking it.
    managed = dynamic_cast<CManageAlertsDlg*>(&dialog) != nullptr;
    static_cast<QDialog&>(dialog).reject();
  }});
  QTest::keyClick(view->list(), Qt::Key_Return);
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_TRUE(managed);
}

}  // namespace
}  // namespace qv::app
