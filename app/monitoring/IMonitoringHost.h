#pragma once
// What background monitoring needs of the window: its workspace and watchers, the running alerts and
// their engine, the live alerts of its documents, the Problems of a file, the series it follows and the
// refreshes it asks for.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {
class DocumentSession;
class MetricSetStore;
class TailMonitor;
class Workspace;
struct ActivationStatus;
struct AlertDefinition;
struct AlertEvent;
struct AlertMetricHit;
struct IpcCommand;
struct NamePattern;
struct PathObservation;
struct ReplacedFile;
}  // namespace qv

namespace qv::app {

class IFollowedSeries;

class IMonitoringHost {
 public:
  virtual ~IMonitoringHost() = default;

  // Null until the window has made them.
  virtual Workspace* workspace() const = 0;
  virtual TailMonitor* tailMonitor() const = 0;
  virtual bool exiting() const = 0;
  virtual bool safeMode() const = 0;
  // Runs `step` on the window thread once the current event is handled.
  virtual void post(std::function<void()> step) = 0;
  // Callable from any thread, and after the window is gone (then it does nothing): the window takes the
  // document's changes soon after.
  virtual std::function<void(std::uint32_t)> documentChangedPoster() const = 0;

  // The alerts as they run now.
  virtual const std::vector<AlertDefinition>& runningAlerts() const = 0;
  // The stored alerts; none without the alert engine or store.
  virtual std::optional<std::vector<AlertDefinition>> storedAlerts() const = 0;
  // The time the alert's latest incident was triggered; none without incidents or when it has none.
  virtual std::optional<std::int64_t> lastIncidentTriggerOf(std::uint32_t alertNumber) const = 0;
  // A metric alert's condition turned true: the events the engine decided (none without the engine).
  virtual std::vector<AlertEvent> onMetricHit(std::uint32_t number, std::shared_ptr<const AlertMetricHit> hit,
                                              std::int64_t now) = 0;
  virtual bool alertsRunning() const = 0;
  virtual void onAlertsFired(std::vector<AlertEvent> events) = 0;
  virtual MetricSetStore& metricSets() = 0;
  // The alert's activation as conditional monitoring decides it; none without its service.
  virtual std::optional<ActivationStatus> alertActivation(std::u16string_view alertId, std::int64_t now) = 0;
  virtual std::u16string alertActivationText(std::u16string_view alertId) = 0;
  virtual bool alertActiveNow(const AlertDefinition& definition) = 0;

  // Live alerts of a document: applied (with the series' pattern when it has one), their pending matches
  // taken, the lines their scanner went through, and forgotten with the document's pending reads.
  virtual void applyBackgroundLiveAlerts(DocumentSession& session, const NamePattern* pattern) = 0;
  virtual void takeLiveAlertMatches(std::uint32_t documentId) = 0;
  // The files a background document followed away from at a rotation, for the alert history.
  virtual void recordRotations(const std::vector<ReplacedFile>& generations) = 0;
  virtual std::optional<std::uint64_t> linesEvaluated(std::uint32_t documentId) const = 0;
  virtual void forgetDocumentReads(std::uint32_t documentId) = 0;
  // The watch of a tab's document.
  virtual std::optional<std::uint64_t> watchOf(std::uint32_t documentId) const = 0;

  // The Problems of a file's source.
  virtual void updateSourceProblems(const DocumentSession& session) = 0;
  virtual void clearSourceProblems(const std::u16string& path) = 0;

  // A path on a network share is first asked whether it answers: true, and `callback` runs later with
  // what was seen, when the answer is not there at once. `retry` runs without asking again.
  virtual bool probeNetworkPath(const std::u16string& absolutePath,
                                std::function<void(const PathObservation&)> callback) = 0;
  virtual void withoutNetworkProbe(const std::function<void()>& retry) = 0;
  virtual bool networkProbeRetrying() const = 0;

  // The dated series the window follows.
  virtual IFollowedSeries& series() = 0;

  // The window's own handling of a monitor or unmonitor request, as from another process.
  virtual void handleIpcCommand(const IpcCommand& command) = 0;
  // Opens the command's files in tabs, as the window opens any file it is asked to.
  virtual void openFiles(const IpcCommand& command) = 0;

  // Refreshes.
  virtual void updateTrayIcon() = 0;
  virtual void updateStatusStrip() = 0;
  virtual void refreshTabStrips() = 0;
  virtual void scheduleInspectorRefresh() = 0;
};

}  // namespace qv::app
