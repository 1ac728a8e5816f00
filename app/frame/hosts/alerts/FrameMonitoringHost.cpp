#include "app/frame/hosts/alerts/FrameMonitoringHost.h"

#include <QTimer>

#include "alerts/activation/ActivationStatus.h"
#include "alerts/engine/AlertEngine.h"
#include "alerts/live/DocumentLiveAlerts.h"
#include "alerts/store/AlertDefinitionStore.h"
#include "app/alerts/AlertsComponent.h"
#include "app/conditionalmonitoring/ConditionalMonitoringComponent.h"
#include "app/fileopening/FileOpeningComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "app/incidents/IncidentsComponent.h"
#include "app/inspector/InspectorComponent.h"
#include "app/livesources/LiveSourcesComponent.h"
#include "app/metricsframe/MetricsComponent.h"
#include "app/monitoring/MonitoringComponent.h"
#include "app/problems/ProblemsComponent.h"
#include "app/series/SeriesComponent.h"
#include "app/status/StatusComponent.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "incidents/service/IncidentService.h"
#include "incidents/store/IncidentStore.h"
#include "search/livealerts/LiveAlertScanner.h"

namespace qv::app {

Workspace* FrameMonitoringHost::workspace() const {
  return frame_.state().workspace_.get();
}

TailMonitor* FrameMonitoringHost::tailMonitor() const {
  return frame_.state().tailMonitor_.get();
}

bool FrameMonitoringHost::exiting() const {
  return frame_.state().exiting_;
}

bool FrameMonitoringHost::safeMode() const {
  return frame_.state().start_->global.safeMode;
}

void FrameMonitoringHost::post(std::function<void()> step) {
  QTimer::singleShot(0, &frame_, std::move(step));
}

std::function<void(std::uint32_t)> FrameMonitoringHost::documentChangedPoster() const {
  return [frame = &frame_, alive = frame_.state().alive_](std::uint32_t id) {
    if (alive->load()) postFrameMessage(frame, FrameMessage::DocumentChanged, id);
  };
}

const std::vector<AlertDefinition>& FrameMonitoringHost::runningAlerts() const {
  return frame_.alerts().alertDefinitions();
}

std::optional<std::vector<AlertDefinition>> FrameMonitoringHost::storedAlerts() const {
  if (!frame_.alerts().alertEngine() || !frame_.alerts().alertStore()) return std::nullopt;
  return frame_.alerts().alertStore()->definitions();
}

std::optional<std::int64_t> FrameMonitoringHost::lastIncidentTriggerOf(std::uint32_t alertNumber) const {
  if (!frame_.incidents().incidentStore() || !frame_.incidents().incidentService()) return std::nullopt;
  IncidentQuery latest;
  latest.alertNumber = alertNumber;
  latest.limit = 1;
  const IncidentPage page = frame_.incidents().incidentStore()->summaries(latest);
  if (page.summaries.empty()) return std::nullopt;
  return page.summaries.front().triggered;
}

std::vector<AlertEvent> FrameMonitoringHost::onMetricHit(std::uint32_t number,
                                                         std::shared_ptr<const AlertMetricHit> hit,
                                                         std::int64_t now) {
  if (!frame_.alerts().alertEngine()) return {};
  return frame_.alerts().alertEngine()->onMetricHit(number, std::move(hit), now,
                                                    frame_.alerts().isUserLooking());
}

bool FrameMonitoringHost::alertsRunning() const {
  return frame_.alerts().alertEngine() != nullptr;
}

void FrameMonitoringHost::onAlertsFired(std::vector<AlertEvent> events) {
  frame_.alerts().onAlertsFired(std::move(events));
}

MetricSetStore& FrameMonitoringHost::metricSets() {
  return frame_.metrics().metricSets();
}

std::optional<ActivationStatus> FrameMonitoringHost::alertActivation(std::u16string_view alertId,
                                                                     std::int64_t now) {
  ActivationService* service = frame_.conditionalMonitoring().activationService();
  if (service == nullptr) return std::nullopt;
  return service->status(ActivationTarget::alert, alertId, now);
}

std::u16string FrameMonitoringHost::alertActivationText(std::u16string_view alertId) {
  return frame_.conditionalMonitoring().activationText(ActivationTarget::alert, alertId);
}

bool FrameMonitoringHost::alertActiveNow(const AlertDefinition& definition) {
  return frame_.conditionalMonitoring().alertActiveNow(definition);
}

void FrameMonitoringHost::applyBackgroundLiveAlerts(DocumentSession& session, const NamePattern* pattern) {
  if (std::shared_ptr<LiveAlertScanner> scanner =
          applyLiveAlerts(session, frame_.alerts().alertDefinitions(), pattern))
    frame_.alerts().liveAlertScanners()[session.id()] = std::move(scanner);
  else
    frame_.alerts().liveAlertScanners().erase(session.id());
}

void FrameMonitoringHost::takeLiveAlertMatches(std::uint32_t documentId) {
  frame_.alerts().takeLiveAlertMatches(documentId);
}

void FrameMonitoringHost::recordRotations(const std::vector<ReplacedFile>& generations) {
  frame_.alerts().recordRotations(generations);
}

std::optional<std::uint64_t> FrameMonitoringHost::linesEvaluated(std::uint32_t documentId) const {
  const auto scanner = frame_.alerts().liveAlertScanners().find(documentId);
  if (scanner == frame_.alerts().liveAlertScanners().end()) return std::nullopt;
  return scanner->second->linesEvaluated();
}

void FrameMonitoringHost::forgetDocumentReads(std::uint32_t documentId) {
  frame_.alerts().liveAlertScanners().erase(documentId);
  frame_.liveSources().forgetPendingRead(documentId);
}

std::optional<std::uint64_t> FrameMonitoringHost::watchOf(std::uint32_t documentId) const {
  return frame_.liveSources().watchOf(documentId);
}

void FrameMonitoringHost::updateSourceProblems(const DocumentSession& session) {
  frame_.problems().updateSourceProblems(session);
}

void FrameMonitoringHost::clearSourceProblems(const std::u16string& path) {
  frame_.problems().clearSourceProblems(path);
}

bool FrameMonitoringHost::probeNetworkPath(const std::u16string& absolutePath,
                                           std::function<void(const PathObservation&)> callback) {
  return frame_.fileOpening().probeNetworkPath(absolutePath, std::move(callback));
}

void FrameMonitoringHost::withoutNetworkProbe(const std::function<void()>& retry) {
  frame_.fileOpening().withoutNetworkProbe(retry);
}

bool FrameMonitoringHost::networkProbeRetrying() const {
  return frame_.fileOpening().networkProbeRetrying();
}

IFollowedSeries& FrameMonitoringHost::series() {
  return frame_.series();
}

void FrameMonitoringHost::handleIpcCommand(const IpcCommand& command) {
  frame_.handleIpcCommand(command);
}

void FrameMonitoringHost::openFiles(const IpcCommand& command) {
  frame_.openFiles(command);
}

void FrameMonitoringHost::updateTrayIcon() {
  frame_.updateTrayIcon();
}

void FrameMonitoringHost::updateStatusStrip() {
  frame_.status().updateStatusStrip();
}

void FrameMonitoringHost::refreshTabStrips() {
  if (frame_.state().workspaceView_ != nullptr) frame_.state().workspaceView_->refreshTabStrips();
}

void FrameMonitoringHost::scheduleInspectorRefresh() {
  frame_.inspector().scheduleInspectorRefresh();
}

}  // namespace qv::app
