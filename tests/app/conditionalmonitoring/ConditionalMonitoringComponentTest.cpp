// Conditional monitoring on its own, with a fake window: the stores of the data folder are made only in
// a window that may own them, its command is offered only there, an AI client's monitoring is refused
// where no activation service runs and shows as a job of the Jobs view it was handed where one runs.

#include <QWidget>

#include <gtest/gtest.h>

#include <variant>

#include "app/conditionalmonitoring/ConditionalMonitoringComponent.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/jobsview/IJobViews.h"
#include "app/metrics/IMetricSets.h"
#include "core/settings/Settings.h"
#include "core/tasks/TaskExecutor.h"
#include "jobs/joblist/JobList.h"
#include "metrics/sets/MetricSetStore.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameServicesStandIn.h"
#include "support/window/NoAlertServices.h"
#include "support/window/OfferedPeers.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// The command whose state in the table shows whether monitoring is offered.
constexpr std::uint16_t kConditionalMonitoring = 40871;

// One object plays the window for the component: it is the host and also each peer handed over
// later. It counts or keeps what the component reports, so the tests can check effects from
// outside. The count of alert re-evaluations comes from a base class.
class FakeMonitoringWindow final : public IConditionalMonitoringHost,
                                   public test::NoAlertServices,
                                   public IJobViews,
                                   public IMetricSets,
                                   public IStatusSink,
                                   public ITaskExecutors {
 public:
  // A test clears hasWorkspace to get a window without a workspace; the host then returns null.
  Workspace* workspace() override { return hasWorkspace ? &workspaceOfWindow : nullptr; }
  MetricSetStore& metricSets() override { return sets; }
  JobList& jobList() override { return jobs; }
  void onIndexJobProgress(DocumentSession&) override {}
  void refreshJobViews() override { ++viewsRefreshed; }
  bool exiting() const override { return false; }
  QWidget& window() override { return widget; }
  void setStatus(const std::u16string& text, bool) override { status = text; }
  TaskExecutor* backgroundExecutor() const override { return nullptr; }
  TaskExecutor* normalExecutor() const override { return nullptr; }

  bool hasWorkspace = true;
  int viewsRefreshed = 0;
  std::u16string status;
  MetricSetStore sets{u""};
  JobList jobs;
  QWidget widget;
  Settings settings;
  // Members are built in the order they are declared, and the workspace takes the settings and
  // both executors, so it has to stay below them. It is also destroyed before them.
  TaskExecutor first{1, false};
  TaskExecutor second{1, true};
  Workspace workspaceOfWindow{settings, first, second, Workspace::Callbacks{}};
};

// The component as the window makes it: its later peers handed over before its first step.
void handPeers(ConditionalMonitoringComponent& monitoring, FakeMonitoringWindow& window) {
  // The window is passed three times, once for each interface the component asks for.
  monitoring.takePeers(test::offeredPeers<IAlertRecords, IJobViews, IMetricSets>(window, window, window));
}

// Loading and offering are separate results: a standalone window loads the stores but keeps the
// command disabled.
struct RoleCase {
  WindowRole role;
  bool safeMode;
  bool loads;
  bool offered;
};

TEST(ConditionalMonitoringComponent, OnlyAMainOrStandaloneWindowOutsideSafeModeLoadsTheDataFolderStores) {
  const RoleCase cases[] = {
      {WindowRole::Main, false, true, true},
      {WindowRole::Standalone, false, true, false},
      {WindowRole::Linked, false, false, false},
      {WindowRole::Main, true, false, false},
  };
  for (const RoleCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.role) * 10 + (c.safeMode ? 1 : 0));
    // Each case gets a new folder, so no store written by one case can be loaded by the next.
    test::TempFolder folder;
    WindowStartRequest start;
    start.paths.dataFolder = folder.wide("data");
    start.global.safeMode = c.safeMode;
    FakeMonitoringWindow window;
    test::FrameServicesStandIn standIn;
    // The component is declared after the folder, the window and the services, so it is destroyed
    // before all of them.
    ConditionalMonitoringComponent monitoring(standIn.servicesOf(window, &start), c.role, window);
    handPeers(monitoring, window);
    CommandTable table;
    monitoring.registerCommands(table);
    // The command is routed in every role and only its enabled state differs. The assertion also
    // protects the next line, which dereferences that state.
    ASSERT_TRUE(table.routes(kConditionalMonitoring));
    EXPECT_EQ(table.state(kConditionalMonitoring)->enabled, c.offered);

    monitoring.loadMonitoring();
    // Where the stores are not loaded, loadMonitoring returns quietly and both pointers stay null.
    EXPECT_EQ(monitoring.activationService() != nullptr, c.loads);
    EXPECT_EQ(monitoring.monitorStore() != nullptr, c.loads);
    EXPECT_EQ(window.alertReevaluations,
              c.loads ? 1 : 0);  // the loaded activations rebuild the running alerts
    // Called last, while the window and its services still exist.
    monitoring.servicesReleased();
  }
}

TEST(ConditionalMonitoringComponent, ALinkedWindowThatBecomesTheMainOneOffersAndLoadsMonitoring) {
  test::TempFolder folder;
  WindowStartRequest start;
  start.paths.dataFolder = folder.wide("data");
  FakeMonitoringWindow window;
  test::FrameServicesStandIn standIn;
  ConditionalMonitoringComponent monitoring(standIn.servicesOf(window, &start), WindowRole::Linked, window);
  handPeers(monitoring, window);
  CommandTable table;
  monitoring.registerCommands(table);
  // In a linked window this call has no effect, which also leaves the later call free to load.
  monitoring.loadMonitoring();
  EXPECT_EQ(monitoring.activationService(), nullptr);
  EXPECT_FALSE(table.state(kConditionalMonitoring)->enabled);

  // The change of role enables the command by itself, without registering it again. The stores are
  // not part of that step and need the second call to loadMonitoring.
  monitoring.setWindowRole(WindowRole::Main);
  EXPECT_TRUE(table.state(kConditionalMonitoring)->enabled);
  monitoring.loadMonitoring();
  EXPECT_NE(monitoring.activationService(), nullptr);
  monitoring.servicesReleased();
}

TEST(ConditionalMonitoringComponent, AnAiMonitoringIsRefusedWhereNoActivationServiceRuns) {
  WindowStartRequest start;
  FakeMonitoringWindow window;
  // A main window outside safe mode may load the stores, but this one has no workspace, and the
  // start request names no data folder.
  window.hasWorkspace = false;
  test::FrameServicesStandIn standIn;
  ConditionalMonitoringComponent monitoring(standIn.servicesOf(window, &start), WindowRole::Main, window);
  handPeers(monitoring, window);
  monitoring.loadMonitoring();
  MetricMonitoringRequest request;
  request.setId = u"builtin:host";
  request.durationMs = 60'000;
  const AiMonitoringOutcome outcome = monitoring.startAiMetricMonitoring(request);
  // The outcome holds either a refusal or the started monitoring, so its kind is checked before
  // the value is read.
  ASSERT_TRUE(std::holds_alternative<AiMonitoringRefusal>(outcome));
  EXPECT_EQ(std::get<AiMonitoringRefusal>(outcome).category, u"unavailable");
  // A refusal leaves nothing behind: no entry, no job and no refresh of the job views.
  EXPECT_TRUE(monitoring.aiMonitorings().entries().empty());
  EXPECT_TRUE(window.jobs.jobs().empty());
  EXPECT_EQ(window.viewsRefreshed, 0);
}

TEST(ConditionalMonitoringComponent, AnAiMonitoringOfAHandedOverSetShowsAsAJobOfTheJobsView) {
  test::TempFolder folder;
  WindowStartRequest start;
  start.paths.dataFolder = folder.wide("data");
  FakeMonitoringWindow window;
  test::FrameServicesStandIn standIn;
  ConditionalMonitoringComponent monitoring(standIn.servicesOf(window, &start), WindowRole::Main, window);
  handPeers(monitoring, window);
  monitoring.loadMonitoring();
  MetricMonitoringRequest request;
  request.durationMs = 60'000;
  request.intervalMs = 5'000;
  // The service runs here, so an unknown set is refused as "not_found", unlike the "unavailable"
  // given where no service runs.
  request.setId = u"no-such-set";
  const AiMonitoringOutcome unknown = monitoring.startAiMetricMonitoring(request);
  ASSERT_TRUE(std::holds_alternative<AiMonitoringRefusal>(unknown));
  EXPECT_EQ(std::get<AiMonitoringRefusal>(unknown).category, u"not_found");

  // The same request is used again and only the set changes, so the set alone decides between
  // refusal and start.
  request.setId = u"builtin:host";
  const AiMonitoringOutcome started = monitoring.startAiMetricMonitoring(request);
  // The message is built only when the assertion fails, and then the outcome holds the refusal
  // that std::get reads. Each character is narrowed to a char, which keeps plain ASCII readable.
  ASSERT_TRUE(std::holds_alternative<MetricMonitoringInfo>(started))
      << std::string(std::get<AiMonitoringRefusal>(started).message.begin(),
                     std::get<AiMonitoringRefusal>(started).message.end());
  // Exactly one job and one refresh also show that the refused request before it added neither.
  ASSERT_EQ(window.jobs.jobs().size(), 1u);
  // The id returned to the AI client is the id of the job in the list, so the client's monitoring
  // can be found there.
  EXPECT_EQ(window.jobs.jobs().front().id, std::get<MetricMonitoringInfo>(started).jobId);
  EXPECT_EQ(window.viewsRefreshed, 1);
  monitoring.servicesReleased();
}

}  // namespace
}  // namespace qv::app
