// Background monitoring with a stand-in window: Pause All Monitoring through the command table, the
// background monitoring of the active document, and what each alert is doing when no file is open.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "alerts/activation/ActivationStatus.h"
#include "alerts/engine/AlertEvent.h"
#include "app/commands/CommandIds.h"
#include "app/conditionalmonitoring/IAlertActivations.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/IInspectorRefresh.h"
#include "app/framehost/peers/INetworkPathProbes.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/reports/IProblemSink.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/incidents/IIncidentTriggers.h"
#include "app/livesources/ISourceWatches.h"
#include "app/metrics/IMetricSets.h"
#include "app/monitoring/IMonitoredAlerts.h"
#include "app/monitoring/IMonitoringHost.h"
#include "app/monitoring/MonitoringComponent.h"
#include "app/problems/IProblemsList.h"
#include "app/series/IFollowedSeries.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "documents/session/SessionTestSupport.h"
#include "ipc/message/IpcCommand.h"
#include "sources/watch/TailMonitor.h"
#include "support/alerts/AlertDefinitions.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameServicesStandIn.h"
#include "support/window/OfferedPeers.h"
#include "workspace/model/ViewState.h"

namespace qv::app {
namespace {

// One object plays every part the component asks of its surroundings. Tests set the public fields
// to choose the answers and read back the recorded commands and counters. Members that do not
// matter here do nothing, while those that must not be reached throw.
class FakeMonitoringHost : public IMonitoringHost,
                           public IMonitoredAlerts,
                           public IAlertActivations,
                           public IFollowedSeries,
                           public IProblemsList,
                           public IMetricSets,
                           public IIncidentTriggers,
                           public ISourceWatches,
                           public INetworkPathProbes,
                           public IInspectorRefresh {
 public:
  Workspace* workspace() const override { return nullptr; }
  // Null once a test resets the field, which is how a host without watchers is played.
  TailMonitor* tailMonitor() const override { return tail.get(); }
  bool exiting() const override { return false; }
  bool safeMode() const override { return false; }
  // Runs the step inside the call instead of queueing it, so its effects can be checked as soon as
  // the component returns and no event loop is needed.
  void post(std::function<void()> step) override { step(); }
  std::function<void(std::uint32_t)> documentChangedPoster() const override {
    return [](std::uint32_t) {};
  }
  const std::vector<AlertDefinition>& alertDefinitions() const override { return alerts; }
  // No value means that no alerts are kept at all, which differs from an empty list of alerts.
  std::optional<std::vector<AlertDefinition>> storedAlerts() const override {
    if (!alertsKept) return std::nullopt;
    return alerts;
  }
  // Ignores the alert's number, so every alert reports the same last trigger.
  std::optional<std::int64_t> lastIncidentTriggerOf(std::uint32_t) const override { return lastTrigger; }
  std::vector<AlertEvent> onMetricHit(std::uint32_t, std::shared_ptr<const AlertMetricHit>,
                                      std::int64_t) override {
    return {};
  }
  bool alertsRunning() const override { return alertsKept; }
  void onAlertsFired(std::vector<AlertEvent>) override {}
  // Throws instead of returning a dummy store, so a test fails at once if the component starts to
  // use Metric Sets on these paths.
  MetricSetStore& metricSets() override { throw std::logic_error("no Metric Sets here"); }
  void loadMonitoring() override {}
  std::vector<AlertDefinition> runningAlertDefinitions() override { return alerts; }
  // Gives the same activation for every alert, even one without a schedule. Leaving it out for an
  // alert that always runs is thus the component's own work, and the status test checks that.
  std::optional<ActivationStatus> alertActivation(std::u16string_view, std::int64_t) override {
    return activation;
  }
  std::u16string alertActivationText(std::u16string_view) override { return u"dormant until 08:00"; }
  bool alertActiveNow(const AlertDefinition&) override { return activeNow; }
  void applyBackgroundLiveAlerts(DocumentSession&, const NamePattern*) override {}
  void takeAlertMatches(std::uint32_t) override {}
  void recordRotations(const std::vector<ReplacedFile>&) override {}
  std::optional<std::uint64_t> linesEvaluated(std::uint32_t) const override { return std::nullopt; }
  std::optional<std::u16string> untestedNote(std::uint32_t, std::uint32_t) const override {
    return std::nullopt;
  }
  void forgetLiveAlerts(std::uint32_t) override {}
  void refreshSource(std::uint32_t) override {}
  void sourceClosed(std::uint32_t) override {}
  void followWatchPath(std::uint32_t) override {}
  void forgetPendingRead(std::uint32_t) override {}
  std::optional<std::uint64_t> watchKeyOf(std::uint32_t) const override { return std::nullopt; }
  void addProblemsView() override {}
  bool revealPath(const std::u16string&) override { return false; }
  void updateLocalConfigProblems() override {}
  void updateFormatProblems() override {}
  std::vector<std::u16string> problemKeys() const override { return {}; }
  void updateSourceProblems(const DocumentSession&) override {}
  void clearSourceProblems(const std::u16string&) override {}
  bool probeNetworkPath(const std::u16string&, std::function<void(const PathObservation&)>) override {
    return false;
  }
  // Retries at once, in keeping with the probe above, which takes on no path and never calls back.
  void withoutNetworkProbe(const std::function<void()>& retry) override { retry(); }
  bool networkProbeRetrying() const override { return false; }
  SeriesFrameState* state() const override { throw std::logic_error("no series here"); }
  FileSeriesTracker* seriesTracker() const override { throw std::logic_error("no series here"); }
  const FileSeriesTracker::Series* seriesOf(std::uint32_t) const override {
    throw std::logic_error("no series here");
  }
  std::optional<NamePattern> seriesPatternOf(std::uint32_t) const override {
    throw std::logic_error("no series here");
  }
  void detachSeries(std::uint32_t) override { throw std::logic_error("no series here"); }
  void forgetSeriesDocument(std::uint32_t) override { throw std::logic_error("no series here"); }
  // Kept apart from the commands given to openFiles, so a test can tell a request to change the
  // monitoring from a request to open a file.
  void handleIpcCommand(const IpcCommand& command) override { commands.push_back(command); }
  void openFiles(const IpcCommand& command) override { opened.push_back(command); }
  void updateTrayIcon() override { ++trayUpdates; }
  void refreshTabStrips() override { ++tabStripRefreshes; }
  void refreshActiveViewState() override {}
  void scheduleInspectorRefresh() override {}

  // Made but not started; a test that needs running watchers starts them itself.
  std::unique_ptr<TailMonitor> tail = std::make_unique<TailMonitor>();
  std::vector<AlertDefinition> alerts;
  bool alertsKept = true;
  std::optional<std::int64_t> lastTrigger;
  std::optional<ActivationStatus> activation;
  bool activeNow = true;
  std::vector<IpcCommand> commands;
  std::vector<IpcCommand> opened;
  int trayUpdates = 0;
  int tabStripRefreshes = 0;
};

// The window's side of the component: it records the status texts, offers one document and one
// view, and holds the settings in memory without saving them. It has no executors, so both getters
// return null.
class MonitoringFakeWindow : public IProblemSink,
                             public IStatusSink,
                             public IActiveViewSource,
                             public ISettingsSource,
                             public ITaskExecutors {
 public:
  void setProblem(FrameProblem, bool) override {}
  void clearProblem(const std::u16string&) override {}
  void setStatus(const std::u16string& text, bool) override { statuses.push_back(text); }
  // The view exists for the component only while there is a document, so the two are either both
  // present or both null.
  ViewState* activeView() const override { return document != nullptr ? &view : nullptr; }
  DocumentSession* activeDocument() const override { return document; }
  const Settings& settings() const override { return settings_; }
  Settings& settings() override { return settings_; }
  void scheduleSettingsSave() override {}
  TaskExecutor* backgroundExecutor() const override { return nullptr; }
  TaskExecutor* normalExecutor() const override { return nullptr; }

  // Not owned. The test that sets it keeps the session alive for as long as the component may ask
  // for it.
  DocumentSession* document = nullptr;
  // Mutable because activeView() is const yet hands out a pointer through which the view can be
  // changed.
  mutable ViewState view;
  std::vector<std::u16string> statuses;

 private:
  Settings settings_;
};

class MonitoringComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The same host stands in for all six peers, its arguments matching the six interfaces one by
    // one. The peers are handed over before the commands are registered, so no command can run
    // without them.
    monitoring_.takePeers(
        test::offeredPeers<IIncidentTriggers, ISourceWatches, INetworkPathProbes, IInspectorRefresh,
                           IFollowedSeries, IMetricSets>(host_, host_, host_, host_, host_, host_));
    monitoring_.registerCommands(table_);
  }

  test::TempFolder folder_;
  test::SessionHarness harness_;
  FakeMonitoringHost host_;
  MonitoringFakeWindow window_;
  test::FrameServicesStandIn standIn_;
  MonitoringComponent monitoring_{standIn_.servicesOf(window_), {host_, host_, host_, host_}};
  CommandTable table_;
};

TEST_F(MonitoringComponentTest, PauseAllMonitoringStopsTheWatchersAndStartsThemAgain) {
  // The command acts on the watchers themselves, so they are started first, with a callback that
  // ignores every change.
  host_.tail->start([](std::uint64_t) {}, TailMonitorOptions{}, 1000);
  ASSERT_TRUE(table_.routes(cmd::kPauseAllMonitoring));
  EXPECT_EQ(table_.available(cmd::kPauseAllMonitoring), true);
  EXPECT_FALSE(table_.state(cmd::kPauseAllMonitoring)->checked);

  ASSERT_TRUE(table_.run(cmd::kPauseAllMonitoring));
  EXPECT_TRUE(host_.tail->isPaused());
  // The check mark follows the watchers' paused state, so the same command works as a switch: the
  // first run pauses and checks it, the second resumes and clears it.
  EXPECT_TRUE(table_.state(cmd::kPauseAllMonitoring)->checked);
  ASSERT_TRUE(table_.run(cmd::kPauseAllMonitoring));
  EXPECT_FALSE(host_.tail->isPaused());
  EXPECT_FALSE(table_.state(cmd::kPauseAllMonitoring)->checked);
  EXPECT_EQ(window_.statuses, (std::vector<std::u16string>{u"All monitoring paused", u"Monitoring resumed"}));
  // Once for each of the two switches, as the tray icon has to follow the paused state.
  EXPECT_EQ(host_.trayUpdates, 2);

  // Without watchers there is nothing to pause, and nothing is said.
  host_.tail.reset();
  // Still reported as run, because the command has a handler even when that handler finds nothing
  // to do. The status count stays at two, which shows that it kept silent.
  ASSERT_TRUE(table_.run(cmd::kPauseAllMonitoring));
  EXPECT_FALSE(table_.state(cmd::kPauseAllMonitoring)->checked);
  EXPECT_EQ(window_.statuses.size(), 2u);
}

TEST_F(MonitoringComponentTest, AnEventOfNoBackgroundDocumentOpensNothing) {
  AlertEvent event;
  // No background document was opened in this test, so the number belongs to none. The lookup must
  // give null, and must not ask the host to open a file instead.
  event.location.docId = 7;
  EXPECT_EQ(monitoring_.openBackgroundEventFile(event), nullptr);
  EXPECT_TRUE(host_.opened.empty());
}

TEST_F(MonitoringComponentTest, BackgroundMonitoringOfTheActiveDocumentFollowsTheSettings) {
  // Run before a document is set: without one there is no path to monitor, so no command may be
  // sent.
  monitoring_.toggleBackgroundMonitoring();
  EXPECT_TRUE(host_.commands.empty()) << "no active document";

  const std::u16string path = utf8ToUtf16(folder_.write("app.log", "first line\n"));
  // A real session over a real file, since the component takes the path from the active document.
  // The result owns the session; the window only borrows it.
  auto made = createDocumentSession(7, path, {}, harness_.executor(), harness_.callback());
  ASSERT_TRUE(made);
  window_.document = made->get();

  struct Case {
    const char* name;
    // Three cases in one field: no value adds no source, true adds an enabled one, and false adds
    // one that is listed but switched off.
    std::optional<bool> sourceEnabled;  // none: the settings name no source of the file
    IpcKind expected;
  };
  const Case cases[] = {
      {"not monitored", std::nullopt, IpcKind::MonitorFiles},
      {"monitored", true, IpcKind::UnmonitorFiles},
      {"a disabled source is not monitored", false, IpcKind::MonitorFiles},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied for each row. Switching only sends a command to the host, which merely records it
    // here, so the settings hold exactly what the row puts in.
    window_.settings().monitoredSources.clear();
    if (c.sourceEnabled) {
      MonitoredSource source;
      source.path = path;
      source.enabled = *c.sourceEnabled;
      window_.settings().monitoredSources.push_back(source);
    }
    // Being listed is not enough: a disabled source counts as not monitored, just like a missing
    // one, so switching asks to monitor it again.
    EXPECT_EQ(monitoring_.isMonitoredInBackground(path), c.sourceEnabled.value_or(false));
    host_.commands.clear();
    monitoring_.toggleBackgroundMonitoring();
    ASSERT_EQ(host_.commands.size(), 1u);
    EXPECT_EQ(host_.commands[0].kind, c.expected);
    EXPECT_EQ(host_.commands[0].paths, std::vector<std::u16string>{path});
  }
  // One refresh for each row. The first call, made without a document, added none.
  EXPECT_EQ(host_.tabStripRefreshes, 3);
  (*made)->teardown();
}

TEST_F(MonitoringComponentTest, EachAlertSaysWhatItDoesWhileNoFileIsOpen) {
  // Makes storedAlerts() return no value, the sign that no alert engine is running; the answer is
  // then an empty list and not an error.
  host_.alertsKept = false;
  EXPECT_TRUE(monitoring_.alertRuntimeStatuses().empty()) << "without the alert engine";
  host_.alertsKept = true;

  // Only the path is formed and no file is written, so all three alerts point at a file that is
  // not there. Their different states must therefore come from the alerts themselves.
  const std::u16string path = utf8ToUtf16(folder_.path("missing.log"));
  AlertDefinition waiting = test::diskFullAlert(1, path);
  AlertDefinition disabled = test::diskFullAlert(2, path);
  disabled.enabled = false;
  AlertDefinition dormant = test::diskFullAlert(3, path);
  // The only one of the three with a schedule, and so the only one for which the host's activation
  // answers should count.
  dormant.activation.base = ActivationBase::scheduled;
  host_.alerts = {waiting, disabled, dormant};
  host_.lastTrigger = 1234;
  ActivationStatus activation;
  activation.nextWindowStart = 5678;
  host_.activation = activation;
  // Holds for every alert, yet the first must not become dormant, since it has no schedule that
  // could put it to sleep.
  host_.activeNow = false;

  const std::vector<AlertRuntimeStatus> statuses = monitoring_.alertRuntimeStatuses();
  ASSERT_EQ(statuses.size(), 3u);
  EXPECT_EQ(statuses[0].number, 1u);
  EXPECT_EQ(statuses[0].path, path);
  EXPECT_EQ(statuses[0].lastTriggerAt, 1234);
  // Neither disabled nor bound to a schedule, so what remains to report is the missing file, and
  // the reason says that it is still being watched for.
  EXPECT_EQ(statuses[0].state, AlertRuntimeState::waitingForFile);
  EXPECT_EQ(statuses[0].reason,
            u"its file is not there or cannot be opened now - Varnek watches for it and opens it when it is");
  EXPECT_FALSE(statuses[0].hasActivation) << "an alert that always runs has no activation";
  // Being switched off outranks both the missing file and the host's answer that the alert is not
  // active now, and a disabled alert lists no watches.
  EXPECT_EQ(statuses[1].state, AlertRuntimeState::disabled);
  EXPECT_TRUE(statuses[1].watches.empty());
  // Its file is missing too, but the schedule outranks that: outside its window the alert would
  // not run even if the file were there.
  EXPECT_EQ(statuses[2].state, AlertRuntimeState::dormant);
  EXPECT_EQ(statuses[2].reason, u"dormant until 08:00");
  EXPECT_TRUE(statuses[2].hasActivation);
  // Taken from the start of the next window, 5678, and not from the last trigger, 1234; the two
  // differ so that mixing them up would show.
  EXPECT_EQ(statuses[2].nextStart, 5678);
  EXPECT_EQ(statuses[2].activationText, u"dormant until 08:00");
}

}  // namespace
}  // namespace qv::app
