#pragma once
// Evidence in the window: the Evidence Store of the data folder and its opening in the background, the
// capture service, Save as Evidence of search results and of whole files, the Evidence view's rows and
// actions, and the job-list entries of captures. The window makes it once its role is known and routes
// the services message, the tick and its commands to it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/evidence/EvidenceJobFeed.h"
#include "app/evidence/IAiEvidence.h"
#include "app/evidence/IEvidenceHost.h"
#include "app/forensic/IReportedEvidence.h"
#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/components/LaterPeers.h"
#include "app/framehost/peers/IJobFeed.h"
#include "app/framehost/peers/ITabMenuItems.h"
#include "app/incidents/IIncidentEvidence.h"
#include "app/jobsview/IJobEvidence.h"
#include "app/searches/ISearchEvidence.h"
#include "app/toolpanel/IToolViewMaker.h"
#include "cli/run/DataPaths.h"
#include "core/base/BuildIdentity.h"
#include "ipc/dispatch/IIpcRequestHost.h"

namespace qv {
class EvidenceService;
class EvidenceStore;
struct EvidencePackageRequest;
struct EvidenceRequestContext;
}  // namespace qv

namespace qv::app {

struct FrameServices;

class CEvidenceView;
class CommandTable;
class IProblemSink;
class ISettingsSource;
class IStatusSink;
class IEvidenceMetricSets;
class ILinkableIncidents;
class IMemoryOnlyRefusals;
class IMetricSets;
class INodeIdentity;
class IProblemsList;
class ITaskExecutors;
class IToolViews;
class StoreOpening;

// The window's facts the component keeps from its making.
struct EvidenceSetup {
  WindowRole role = WindowRole::Standalone;
  bool safeMode = false;
  DataPaths paths;
  BuildIdentity build;
  // Posts the window's services message; safe from any thread, a no-op once the window is gone.
  std::function<void()> postServices;
};

class EvidenceComponent : public IFrameComponent,
                          public IAiEvidence,
                          public IReportedEvidence,
                          public IJobFeed,
                          public IIncidentEvidence,
                          public IJobEvidence,
                          public ISearchEvidence,
                          public IToolViewMaker,
                          public ITabMenuItems {
 public:
  EvidenceComponent(const FrameServices& services, IEvidenceHost& host, IToolViews& toolViews,
                    IMetricSets& metricSets, EvidenceSetup setup);
  ~EvidenceComponent();
  EvidenceComponent(const EvidenceComponent&) = delete;
  EvidenceComponent& operator=(const EvidenceComponent&) = delete;

  // The forensic session, which refuses a package in a memory-only session, the incidents a package
  // is linked to, the data node a capture records, the Problems list's reveal in the file manager and
  // the Metric Sets a search's capture may take along: taken once it joined with the window's panes and
  // let go of before any component is released.
  struct Peers {
    IMemoryOnlyRefusals& forensic;
    ILinkableIncidents& incidents;
    INodeIdentity& node;
    IProblemsList& reveal;
    IEvidenceMetricSets& capturableSets;
  };
  void takePanePeers(const PeerDirectory& peers) override;
  void releasePeers() override { peers_.release(); }

  // The Evidence view's command (Evidence Library).
  void registerCommands(CommandTable& table) override;

  // The Evidence Store of the data folder opens in the background; the capture service follows it.
  void startEvidenceServices();
  void firstFrame() override { startEvidenceServices(); }
  // The messages posted for its work (FrameEvents::messages).
  void subscribe(FrameEvents& events) override;
  // Takes what the evidence services finished: the store's opening, ended captures, outcomes.
  void onEvidenceServices();
  // The result of opening the store: the evidence service starts, or the store's fault is reported.
  void evidenceStoreOpened();
  // Finished captures and other outcomes of the evidence work, reported on the window thread.
  void evidenceWorkDone();
  void beginEvidenceShutdown();
  void backgroundWorkStops() override { beginEvidenceShutdown(); }
  // An empty list keeps every stored result of the search.
  void saveSearchResultsAsEvidence(std::uint64_t searchId,
                                   const std::vector<std::uint64_t>& results) override;
  // Save Whole File as Evidence on a tab's menu.
  void addTabMenuItems(QMenu& menu, TabMenuPlace place, std::uint32_t viewId) override;
  bool takeTabMenuCommand(int commandId, std::uint32_t viewId) override;
  // Checks the request against what is open and starts its capture; false when refused, with the
  // sentence in the status strip.
  bool startEvidenceCapture(EvidencePackageRequest request);
  // False, with the reason in the status strip, where no package can be saved (a memory-only session,
  // safe mode, a window without the Evidence Store).
  bool canSaveEvidence();
  // What the evidence service stamps into its requests: source names, Metric Sets, redaction rules and
  // this window's identity.
  EvidenceRequestContext evidenceRequestContext();
  // The Evidence Library's Link to Incident menu, the Keep answer to an AI client's deletion request,
  // and the notice of such a request (EvidenceComponentLibrary.cpp).
  void linkEvidenceToIncident(const std::u16string& packageId);
  void answerEvidenceDeletionRequest(const std::u16string& packageId);
  void evidenceDeletionRequested(const std::u16string& packageId) override;
  // The lines of the evidence packages linked to an incident, for the incident's details.
  std::u16string linkedEvidenceText(const std::u16string& incidentId) const override;
  // The Evidence view's commands on one package.
  void openEvidence(const std::u16string& id);
  void verifyEvidence(const std::u16string& id);
  void shareableEvidence(const std::u16string& id);
  void openEvidenceSourceLog(const std::u16string& id);
  void deleteEvidenceCommand(const std::u16string& id);
  std::u16string evidencePackageDetails(const std::u16string& id) const;
  // Whether a job's reference to a package still leads to one, and the package shown in the view.
  bool evidenceExists(const std::u16string& id) const override;
  void showEvidence(const std::u16string& id) override;
  // The view, the job list and the panel follow a change of the store or of a capture.
  void evidenceChanged() override;
  // True when a capture's job-list entry was added, updated or ended.
  bool syncJobFeed() override;
  // The "evidence" tab of the bottom panel, wired to this component; the panel owns it.
  std::unique_ptr<IToolView> makeToolView() override;
  void offerPeers(PeerDirectory& peers) override;

  const std::shared_ptr<EvidenceStore>& evidenceStore() const override { return evidenceStore_; }
  // The store once it has opened; null before and without one.
  std::shared_ptr<EvidenceStore> openedEvidenceStore() const override;
  const std::shared_ptr<EvidenceService>& evidenceService() const override { return evidenceService_; }
  // The results of a search an AI client pinned, captured as the user's Save as Evidence captures them.
  mcp::EvidenceStart captureEvidenceForAi(const mcp::EvidenceAsk& ask) override;

 private:
  struct EvidenceOutcomes;

  void saveWholeFileAsEvidence(std::uint32_t documentId);

  IEvidenceHost& host_;
  IToolViews& toolViews_;
  IMetricSets& metricSets_;
  LaterPeers<Peers> peers_;
  IStatusSink& status_;
  IProblemSink& problems_;
  ISettingsSource& settings_;
  ITaskExecutors& executors_;
  EvidenceSetup setup_;

  std::shared_ptr<EvidenceStore> evidenceStore_;
  std::shared_ptr<StoreOpening> evidenceStoreOpening_;
  std::shared_ptr<EvidenceService> evidenceService_;
  std::shared_ptr<EvidenceOutcomes> evidenceOutcomes_;
  CEvidenceView* evidenceView_ = nullptr;  // owned by the panel
  EvidenceJobFeed evidenceJobFeed_;
  // The Save as Evidence dialog's last choices, for the next one.
  std::uint32_t evidenceRecordsBefore_ = 20, evidenceRecordsAfter_ = 20;
  std::uint32_t evidenceSecondsBefore_ = 0, evidenceSecondsAfter_ = 0;
  bool evidenceParsedRecords_ = true;
};

}  // namespace qv::app
