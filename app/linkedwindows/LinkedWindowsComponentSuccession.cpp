// A linked window whose main window is gone: it tries, after a wait that grows with its number, to
// become the main window itself; the instance lock decides, and a window that loses reports to the winner.
// The one that wins serves the main socket and starts what runs only once (tray, alerts, monitoring).

#include "app/linkedwindows/LinkedWindowsComponent.h"

#include <algorithm>

#include "app/alerts/IAlertServices.h"
#include "app/eventtab/EventIpcChecks.h"
#include "app/framehost/events/FrameMessages.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/framehost/reports/IStatusStrip.h"
#include "app/linkedwindows/ILinkedSettingsSaves.h"
#include "app/linkedwindows/ILinkedWindowsHost.h"
#include "app/linkedwindows/LinkedWindowState.h"
#include "app/mcphttp/IMcpHttpListener.h"
#include "app/metrics/IMetricsCollection.h"
#include "app/output/IAppLogFile.h"
#include "app/status/IWindowTitle.h"
#include "core/base/Format.h"
#include "core/files/FileHelpers.h"
#include "core/log/AppLog.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsSave.h"
#include "core/tasks/TaskExecutor.h"
#include "ipc/handover/LinkedPeerList.h"

namespace qv::app {
namespace {

constexpr std::uint32_t kSuccessionElectionMs = 3'000;
constexpr std::int64_t kRetryDelayMs = 5'000;
constexpr std::uint32_t kMaxAttempts = 5;
constexpr std::int64_t kTrayRefreshMs = 250;

// Window 2 tries first, 250 ms after it saw the main window end; each further window 750 ms later, up to
// window 42 and beyond at 30,250 ms, so that the lowest number usually wins without a contest.
std::int64_t successionDelayMs(std::uint32_t windowNumber) {
  const std::int64_t steps =
      std::min<std::int64_t>(std::max<std::int64_t>(static_cast<std::int64_t>(windowNumber) - 2, 0), 40);
  return 250 + 750 * steps;
}

}  // namespace

void LinkedWindowsComponent::primaryGone() {
  if (host_.windowRole() != WindowRole::Linked || host_.destroyed()) return;
  LinkedWindowState& state = linkedState();
  state.mainWatch.reset();
  if (!state.noMainWindow) {
    state.noMainWindow = true;
    logToOutput(LogCategory::Application,
                format(u"The main Varnek window is gone; window {} keeps working", state.number.number));
    status_.setStatus(format(u"The main Varnek window closed - Window {} keeps its files and positions",
                             state.number.number),
                      true);
  }
  // An attempt under way ends with its own doorbell.
  if (state.pendingAttempt) return;
  state.attempts = 0;
  successionTimer_.start(successionDelayMs(state.number.number));
}

void LinkedWindowsComponent::trySuccession() {
  successionTimer_.stop();
  if (host_.windowRole() != WindowRole::Linked || host_.destroyed() || !executors_.backgroundExecutor())
    return;
  LinkedWindowState& state = linkedState();
  if (state.pendingAttempt) return;
  ++state.attempts;
  auto attempt = std::make_shared<InstanceCoordinator>(start_.productName);
  state.pendingAttempt = attempt;
  IpcCommand report =
      buildLinkedReport(host_.instanceId(), host_.groupId(), state.number.number, state.lastReportedTitle, {},
                        0, static_cast<std::uint64_t>(host_.nativeWindowId()), {});
  executors_.backgroundExecutor()->post(
      [ring = host_.doorbellPoster(), attempt, report = std::move(report)] {
        (void)attempt->electWith(report, kSuccessionElectionMs);
        ring(doorbell(kSuccessionEnded));
        return false;
      },
      "linked succession");
}

void LinkedWindowsComponent::onSuccessionResult() {
  if (!linkedState_) return;
  LinkedWindowState& state = *linkedState_;
  const std::shared_ptr<InstanceCoordinator> attempt = std::move(state.pendingAttempt);
  state.pendingAttempt.reset();
  if (!attempt || host_.windowRole() != WindowRole::Linked || host_.destroyed()) return;
  switch (attempt->electionResult()) {
    case ElectionResult::Primary:
      state.keptCoordinator = attempt;
      promoteToPrimary();
      return;
    case ElectionResult::Forwarded:
      // The report reached the new main window; the regular report watches its process.
      reportToPrimary();
      return;
    case ElectionResult::Failed:
    case ElectionResult::Unanswered:
      break;
  }
  if (state.attempts > kMaxAttempts) {
    status_.setStatus(
        format(u"No main Varnek window answers - Window {} works on its own (alerts and background "
               u"monitoring are not running)",
               state.number.number),
        true);
    return;
  }
  successionTimer_.start(kRetryDelayMs);
}

void LinkedWindowsComponent::promoteToPrimary() {
  LinkedWindowState& state = linkedState();
  if (!state.keptCoordinator) return;
  host_.takeMainRole();
  state.noMainWindow = false;
  state.mainWatch.reset();
  state.groupList.clear();
  // The kept coordinator holds the instance lock now: the exit stops it, and every kind comes in on the
  // main socket, as in a main window.
  host_.serveMainSocket(*state.keptCoordinator);
  if (state.ownCoordinator) {
    state.ownCoordinator->stop();
    state.ownCoordinator.reset();
  }
  // Saved from now on as the main window saves (its placement included).
  peers_->saves.resetSettingsSaver();
  // The parts that only the main window acts on are taken from the file: a linked window kept none.
  if (!start_.global.safeMode) {
    if (Result<std::string> text = readFileBytes(start_.paths.settingsFile, kMaxSettingsFileBytes)) {
      Settings read = readSettings(*text, nullptr);
      Settings& settings = settings_.settings();
      settings.alertRules = std::move(read.alertRules);
      settings.alerts.definitionsMigrated = read.alerts.definitionsMigrated;
      settings.monitoredSources = std::move(read.monitoredSources);
    }
  }
  startPrimaryServices();
  peers_->title.updateWindowTitle();
  appLog(LogCategory::Application, format(u"Window {} is the main Varnek window now", state.number.number));
  status_.setStatus(format(u"Window {} is the main Varnek window now: alerts, background monitoring and the "
                           u"tray icon run here",
                           state.number.number),
                    false);
}

void LinkedWindowsComponent::startPrimaryServices() {
  host_.updateTrayIcon();
  // The rules, their live alerts on the open files, the monitored sources and the counter conditions.
  peers_->alerts.startAlertServices();
  peers_->alerts.reevaluateAlerts();
  peers_->metrics.refreshMetricsPanelCollection();
  peers_->appLog.startAppLogFile(false);
  peers_->mcpHttp.applyMcpHttp();
  host_.scheduleTrayRefresh(kTrayRefreshMs);
  strip_.updateStatusStrip();
}

}  // namespace qv::app
