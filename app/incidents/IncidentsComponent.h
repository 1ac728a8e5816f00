#pragma once
// Incidents in the window: the incident store of the data folder and its opening in the background, the
// service that turns fired alerts into incidents with their job-list entries, the Incidents view and its
// commands, Open Evidence as Log and the Evaluation Trace. The window makes it once; it offers its
// peers the narrow interfaces it implements (offerPeers) and the window names it nowhere else.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/alertsview/AlertRow.h"
#include "app/alertsview/IEventIncidents.h"
#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/components/LaterPeers.h"
#include "app/framehost/peers/IJobFeed.h"
#include "app/incidents/IAlertIncidents.h"
#include "app/incidents/IIncidentStores.h"
#include "app/incidents/IIncidentTriggers.h"
#include "app/incidents/IIncidentsHost.h"
#include "app/incidents/ILinkableIncidents.h"
#include "app/incidents/IManagedIncidents.h"
#include "app/incidents/IncidentJobFeed.h"
#include "app/jobsview/IJobIncidents.h"
#include "app/toolpanel/IToolViewMaker.h"
#include "cli/run/DataPaths.h"
#include "core/base/BuildIdentity.h"
#include "incidents/model/AlertOccurrence.h"

namespace qv {
class IStatusStrip;
class IncidentService;
class IncidentStore;
struct AlertEvent;
}  // namespace qv

namespace qv::app {

struct FrameServices;

class CIncidentsView;
class IAlertEventActions;
class ICaptureMonitoring;
class IFiredAlerts;
class IIncidentActivations;
class IJobViews;
class INodeIdentity;
class IToolViews;
class ISeriesRecords;
class IToolView;
class IProblemSink;
class ISettingsSource;
class IStatusSink;
class ITaskExecutors;

// The window's facts the component keeps from its making.
struct IncidentsSetup {
  bool safeMode = false;
  DataPaths paths;
  BuildIdentity build;
  // Posts the window's services message; safe from any thread, a no-op once the window is gone.
  std::function<void()> postServices;
};

class IncidentsComponent : public IFrameComponent,
                           public IIncidentStores,
                           public IAlertIncidents,
                           public IEventIncidents,
                           public IManagedIncidents,
                           public IIncidentTriggers,
                           public ILinkableIncidents,
                           public IJobIncidents,
                           public IJobFeed,
                           public IToolViewMaker {
 public:
  IncidentsComponent(const FrameServices& services, IIncidentsHost& host, IFiredAlerts& alerts,
                     IAlertEventActions& alertEvents, ISeriesRecords& series,
                     IIncidentActivations& activations, IncidentsSetup setup);
  ~IncidentsComponent();
  IncidentsComponent(const IncidentsComponent&) = delete;
  IncidentsComponent& operator=(const IncidentsComponent&) = delete;

  void offerPeers(PeerDirectory& peers) override;
  // Made after it: the monitoring that finds the document an alert fired in and the metrics a capture
  // keeps, the tool panel its view is in, the job views its resumed captures show in and the node id
  // an incident names.
  struct Peers {
    ICaptureMonitoring& monitoring;
    IToolViews& toolViews;
    IJobViews& jobViews;
    INodeIdentity& node;
  };
  // The evidence is made with the window's panes, after the handover: its links are looked up among
  // the offered peers when the details are shown.
  void takePeers(const PeerDirectory& peers) override;
  void releasePeers() override {
    peers_.release();
    offered_ = nullptr;
  }
  // The incident store of the data folder, opened in the background when the alert history is kept.
  void startIncidentStore() override;
  // The messages posted for its work (FrameEvents::messages).
  void subscribe(FrameEvents& events) override;
  // The services message: finishes the store's opening, recounts, reports finished operations.
  void onIncidentServices();
  // Each fired event starts or joins the incident of its alert; `historyRecords` by position.
  void recordIncidents(const std::vector<AlertEvent>& events,
                       const std::vector<std::uint64_t>& historyRecords) override;
  void refreshIncidentCounts();
  void acknowledgeAllIncidents() override;
  // A job-list entry per capture, ended when the store shows the incident finished.
  void trackIncidentJob(const std::u16string& id, const std::u16string& alertName, bool resumed);
  // True when a tracked capture's job ended.
  bool syncJobFeed() override;
  void openIncidentRecord(const OccurrenceSummary& summary);
  void acknowledgeIncidents(const std::vector<std::u16string>& ids);
  // Every incident of one alert-history record that is not acknowledged yet; 0 names none.
  void acknowledgeIncidentsOfEvent(std::uint64_t historyRecord) override;
  // What the store keeps, at most 10,000 incidents; empty without a store.
  std::vector<OccurrenceSummary> incidentsOfStore() const;
  void pinIncident(const std::u16string& id, bool pin);
  void exportIncidents(const std::vector<std::u16string>& ids);
  void deleteIncidents(const std::vector<std::u16string>& ids);
  void clearIncidentHistory();
  const std::shared_ptr<IncidentStore>& incidentStore() const override { return incidentStore_; }
  IncidentService* incidentService() const override { return incidentService_.get(); }
  CIncidentsView* incidentsView() const { return incidentsView_; }
  bool hasIncidentsView() const override { return incidentsView_ != nullptr; }
  // Unacknowledged incidents by severity, as the status strip shows them.
  const std::array<std::uint64_t, 4>& incidentCounts() const override { return incidentCounts_; }
  // The incident each recent alert event (by sequence) started or joined; at most 200.
  std::u16string incidentOfEvent(std::uint64_t sequence) const override;
  std::optional<std::int64_t> lastIncidentTriggerOf(std::uint32_t alertNumber) const override;
  // Open Evidence as Log: a finished incident exported into the temporary evidence folder, its readable
  // copies opened as tabs when the export is done.
  void openIncident(const OccurrenceSummary& summary) override;
  // Takes the finished operations of the incident service: opens the copies of Open Evidence as Log and
  // shows every other result as a status.
  void onOperationsFinished();
  // The Evaluation Trace window of one incident: why its alert fired.
  void showEvaluationTrace(const std::u16string& id) override;
  // A click on an alert notification: the incident of the notified event in the Incidents view; false
  // when the event has none.
  bool showNotifiedIncident(std::uint64_t sequence) override;
  // The incident selected in the Incidents view, with the window in front.
  void openIncidentInView(const std::u16string& incidentId) override;
  void showIncidentsOfAlert(const std::u16string& alertName) override;
  // The incident selected in the Incidents view of this window; nothing without the view.
  void showIncidentInView(const std::u16string& incidentId) override;
  bool incidentExists(const std::u16string& id) const override;
  void selectIncident(const std::u16string& id) override;
  // An alert action on an incident: its alert event made of the incident's summary.
  void runIncidentAlertAction(const OccurrenceSummary& summary, AlertEventAction action);
  // The latest incidents an evidence package can be linked to, and the view told a link changed.
  std::vector<OccurrenceSummary> linkableIncidents(std::uint64_t limit) override;
  void incidentLinksChanged() override;
  // The Incidents view, made once with the tool panel; the component keeps a pointer to it.
  std::unique_ptr<IToolView> makeToolView() override;

 private:
  struct IncidentStoreOpening;

  // Finishes the store's opening once it is done: the problem when it failed, else the incident service
  // with the unfinished incidents resumed. Runs once; later calls find no opening.
  void incidentStoreOpened();
  void startIncidentService();

  IIncidentsHost& host_;
  IFiredAlerts& alerts_;
  IAlertEventActions& alertEvents_;
  ISeriesRecords& series_;
  IIncidentActivations& activations_;
  LaterPeers<Peers> peers_;
  const PeerDirectory* offered_ = nullptr;
  IStatusStrip& strip_;
  IStatusSink& status_;
  IProblemSink& problems_;
  ISettingsSource& settings_;
  ITaskExecutors& executors_;
  const IncidentsSetup setup_;
  std::shared_ptr<IncidentStore> incidentStore_;
  std::shared_ptr<IncidentStoreOpening> incidentStoreOpening_;
  std::shared_ptr<IncidentService> incidentService_;
  CIncidentsView* incidentsView_ = nullptr;
  std::array<std::uint64_t, 4> incidentCounts_{};
  std::vector<std::pair<std::uint64_t, std::u16string>> eventIncidents_;
  IncidentJobFeed incidentJobFeed_;
  std::vector<std::uint64_t> pendingEvidenceLogs_;  // operation numbers of Open Evidence as Log
};

}  // namespace qv::app
