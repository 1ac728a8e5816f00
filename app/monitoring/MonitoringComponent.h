#pragma once
// Files followed without a tab and the alerts' own watching: the monitored sources of the settings and
// the files the running alerts watch are kept open as background documents, followed through their dated
// series; the alerts on metrics are decided after every metric update; and what every alert is doing now
// is read from all of these. The window makes it with what it needs of the window and routes its
// commands, messages and watches to it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "alerts/engine/AlertRuntimeStatus.h"
#include "alerts/metrics/MetricConditionResult.h"
#include "app/commands/CommandIds.h"
#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/components/LaterPeers.h"
#include "app/incidents/ICaptureMonitoring.h"
#include "app/inspector/IBackgroundWatches.h"
#include "app/livesources/ILiveMonitoring.h"
#include "app/monitoring/IAlertMonitoring.h"
#include "app/series/ISeriesMonitoring.h"
#include "app/toolpanel/IMonitoredFiles.h"
#include "core/settings/records/MonitoredSource.h"
#include "formats/catalogue/FormatReference.h"
#include "ipc/dispatch/IIpcRequestHost.h"

namespace qv {
class AlertEvaluator;
struct AlertEvent;
class DocumentSession;
struct AlertDefinition;
struct Error;
struct PathObservation;
struct RefreshMode;
struct SeriesSwitch;
}  // namespace qv

namespace qv::app {

struct FrameServices;

class BackgroundDocuments;
class CommandTable;
class IActiveViewSource;
class IAlertActivations;
class IFollowedSeries;
class IIncidentTriggers;
class IInspectorRefresh;
class IMetricSets;
class IMonitoredAlerts;
class IMonitoringHost;
class INetworkPathProbes;
class IProblemSink;
class IProblemsList;
class ISettingsSource;
class IStatusSink;
class ISourceWatches;
class IStatusStrip;
class ITaskExecutors;
struct SeriesBinding;

class MonitoringComponent : public IFrameComponent,
                            public IAlertMonitoring,
                            public ISeriesMonitoring,
                            public IBackgroundWatches,
                            public ICaptureMonitoring,
                            public ILiveMonitoring,
                            public IMonitoredFiles {
 public:
  // The window's own part, and the features monitoring works with: the running alerts, their
  // activations (conditional monitoring) and the dated series the window follows.
  struct Hosts {
    IMonitoringHost& window;
    IMonitoredAlerts& alerts;
    IAlertActivations& activations;
    IProblemsList& sourceProblems;
  };

  MonitoringComponent(const FrameServices& services, Hosts hosts);
  ~MonitoringComponent();
  MonitoringComponent(const MonitoringComponent&) = delete;
  MonitoringComponent& operator=(const MonitoringComponent&) = delete;

  // The role is the window's once it is created; until then the component keeps to a standalone one.
  void setWindowRole(WindowRole role) override { role_ = role; }
  // Pause All Monitoring.
  void registerCommands(CommandTable& table) override;

  // (MonitoringComponent.cpp) The enabled monitored sources of the settings and the alert watch list
  // are kept open in the background, less the files a tab reads; nothing in a linked window.
  void openMonitoredSources() override;
  // Opens one monitored file without a tab; `watch` is the waiting file's watch (0 on the first try).
  // Without `source` the settings' entry or the alert watch list's is looked up. False when it did not
  // open: a first failure is reported once, a retry is silent.
  bool openBackgroundSource(const std::u16string& path, std::uint64_t watch, const MonitoredSource* source,
                            const std::optional<std::u16string>& seriesTag = std::nullopt,
                            std::optional<FormatReference> format = std::nullopt);
  // The settings' monitored source of the absolute path, else the alert watch list's entry, else null.
  const MonitoredSource* findMonitoredSource(const std::u16string& path) const;
  // The same update as openMonitoredSources once the current event is handled.
  void scheduleMonitoringUpdate() override;
  BackgroundDocuments& backgroundDocuments();
  // Null until the first background document was made.
  const BackgroundDocuments* backgroundDocumentsIfAny() const { return backgroundDocuments_.get(); }
  // Background documents open and files waiting to be opened.
  std::uint64_t backgroundMonitoredCount() const override;
  std::vector<const DocumentSession*> backgroundSessions() const override;
  // A tab's document or a background document.
  DocumentSession* findAnySession(std::uint32_t documentId) const override;
  CaptureItemMetrics metricsForCaptureItem(const CaptureItem& item) const override;
  void offerPeers(PeerDirectory& peers) override;
  // The incidents an alert's runtime state dates its last trigger by (released before it), and the
  // tabs' watches, the network probe of the file opening and the Inspector (made after it), and the
  // Metric Sets an alert's evidence names (released before it): taken once every component is made, let
  // go of before any is released.
  struct Peers {
    const IIncidentTriggers& incidents;
    ISourceWatches& watches;
    INetworkPathProbes& probes;
    IInspectorRefresh& inspector;
    IFollowedSeries& series;
    IMetricSets& metricSets;
  };
  void takePeers(const PeerDirectory& peers) override;
  void releasePeers() override { peers_.release(); }
  // WM_APP + 1 and + 2 of background documents and waiting files; false when the watch or the
  // document is none of theirs.
  bool onBackgroundWatch(std::uint64_t watchKey, const std::optional<PathObservation>& observation) override;
  bool onBackgroundDocumentChanged(std::uint32_t documentId);
  // At exit: the jobs stop first (`release` false), the documents go before the executors (true).
  void stopBackgroundDocuments(bool release);
  void backgroundWorkStops() override { stopBackgroundDocuments(false); }
  // The documents post to the executors, and the metric conditions read the metric service: both go
  // before them.
  void servicesReleasing() override {
    stopBackgroundDocuments(true);
    stopMetricAlerts();
  }
  // The file is an enabled background-monitored source of the settings.
  bool isMonitoredInBackground(const std::u16string& path) const override;
  // cmd::kMonitorInBackground: background monitoring of the active document on or off.
  void toggleBackgroundMonitoring();
  // Pause All Monitoring: the tail monitor stops looking at every watched file, or starts again.
  void toggleAllMonitoring();
  // How the document notices new data, for its watch and, when it is a monitored file, in the settings.
  void setRefreshMode(std::uint32_t documentId, const RefreshMode& mode);

  // (MonitorSeries.cpp) A background document whose name reads as dated (or whose source names a
  // pattern) is followed as a series without a tab; `seriesTag` names the series a next file was opened
  // for. A monitored dated file that does not exist yet is registered too.
  void trackDocumentSeries(std::uint32_t sessionId, const std::u16string& path, const MonitoredSource& source,
                           const std::optional<std::u16string>& seriesTag);
  void registerSeriesWatch(const std::u16string& path, const MonitoredSource& source);
  std::uint32_t registerMonitorSeries(const std::u16string& path, const MonitoredSource& source,
                                      std::uint32_t documentKey);
  // Registrations of files that no longer wait go.
  void pruneSeriesWatches();
  // A series that no tab shows moved to its next file: the alert or monitored source goes with it.
  void followSeriesForMonitors(std::uint32_t seriesId, SeriesBinding& binding,
                               const SeriesSwitch& next) override;
  // Alert watch entries whose dated series moved on name the file their series reads now.
  void followMovedMonitorPaths(std::vector<MonitoredSource>& entries) const;
  // A previous file of such a series, still read until the rotation tick closes it.
  bool isPreviousSeriesFile(const std::u16string& path) const;
  void closeReadBackgroundPreviousFiles(std::int64_t now) override;

  // (MetricAlerts.cpp) The metric conditions of the alerts: collected from the start, decided after
  // every metric update, released before the metric service.
  void startMetricAlerts() override;
  // The metric conditions run once per data folder: not in a linked window.
  void servicesStarted() override {
    if (role_ != WindowRole::Linked) startMetricAlerts();
  }
  void evaluateMetricAlerts();
  void stopMetricAlerts();
  AlertEvaluator* alertEvaluator() const override { return alertEvaluator_.get(); }

  // (AlertRuntime.cpp)
  std::vector<AlertRuntimeStatus> alertRuntimeStatuses() override;
  // The state, reason and watched files of an enabled alert.
  void fillRuntimeState(const AlertDefinition& definition,
                        const std::vector<MetricAlertStatus>& metricStatuses, AlertRuntimeStatus& status);

  // (BackgroundEventFile.cpp) The background document of the event's match opened in a tab; null when
  // there is none or the tab's file is no longer the one that matched.
  DocumentSession* openBackgroundEventFile(const AlertEvent& event) override;

 private:
  void closeBackgroundDocument(const std::u16string& path);
  void refreshBackgroundDocument(DocumentSession& session, const std::optional<PathObservation>& observation);
  void reportBackgroundOpenFailure(const std::u16string& path, const Error& error);
  bool refuseIrregularFile(const std::u16string& path, const PathObservation& seen);

  IMonitoringHost& host_;
  LaterPeers<Peers> peers_;
  IStatusStrip& strip_;
  IMonitoredAlerts& alerts_;
  IAlertActivations& activations_;
  IProblemsList& sourceProblems_;
  IProblemSink& problems_;
  IStatusSink& status_;
  IActiveViewSource& active_;
  ISettingsSource& settings_;
  ITaskExecutors& executors_;
  WindowRole role_ = WindowRole::Standalone;
  // The documents without a tab, the files waiting to be opened, and the files the running alerts watch.
  std::shared_ptr<BackgroundDocuments> backgroundDocuments_;
  std::shared_ptr<AlertEvaluator> alertEvaluator_;
  std::vector<MonitoredSource> alertWatchList_;
  bool monitoringUpdatePending_ = false;
};

}  // namespace qv::app
