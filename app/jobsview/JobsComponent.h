#pragma once
// The jobs of a window: the document line indexes as jobs of the list, the job history kept in the data
// folder across restarts (main window only) with its health reports, the Jobs view of the bottom panel
// with the panel header that follows the active jobs, and where a job's references lead.

#include <cstdint>
#include <memory>

#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/components/LaterPeers.h"
#include "app/jobsview/IJobHistory.h"
#include "app/jobsview/IJobViews.h"
#include "app/jobsview/IJobsPanelView.h"
#include "app/searches/ISearchJobViews.h"
#include "app/tableexport/ExportService.h"
#include "ipc/dispatch/IIpcRequestHost.h"
#include "jobs/jobexport/JobsExport.h"
#include "jobs/joblist/JobList.h"
#include "jobs/jobtexts/JobFilter.h"

namespace qv {
class DocumentSession;
class JobHistoryStore;
}  // namespace qv

namespace qv::app {

struct FrameServices;

class CJobsView;
class IExplorerReveal;
class IJobAlerts;
class IManageAlertsWindow;
class IJobsHost;
class ISettingsSource;
class IStatusSink;
class ITaskExecutors;
class IToolViews;
class IJobIncidents;
class IJobEvidence;
class ISavedSearches;
class ISearchSessions;
struct WindowStartRequest;

class JobsComponent : public IFrameComponent,
                      public IJobViews,
                      public IJobHistory,
                      public ISearchJobViews,
                      public IJobsPanelView {
 public:
  // The job history belongs to the main window and a standalone one: a linked window keeps none.
  JobsComponent(const FrameServices& services, WindowRole role, IJobsHost& host, IToolViews& toolViews);
  ~JobsComponent();
  JobsComponent(const JobsComponent&) = delete;
  JobsComponent& operator=(const JobsComponent&) = delete;
  void setWindowRole(WindowRole role) override { role_ = role; }

  // The incidents and the alerts a job's reference leads to, Manage Alerts and the searches, released
  // before it, and the Explorer a file's reference is shown in, made after it: taken from the peers once
  // every component is made, let go of before any is released.
  struct Peers {
    ISearchSessions& searches;
    ISavedSearches& savedSearches;
    IJobIncidents& incidents;
    IExplorerReveal& explorer;
    const IJobAlerts& alerts;
    IManageAlertsWindow& manageAlerts;
  };
  void offerPeers(PeerDirectory& peers) override;
  void takePeers(const PeerDirectory& peers) override;
  // The evidence a job's reference leads to, made with the window's panes.
  struct PanePeers {
    IJobEvidence& evidence;
  };
  void takePanePeers(const PeerDirectory& peers) override;
  void releasePeers() override {
    peers_.release();
    panePeers_.release();
  }

  // The document's line index as a job of the list, after the document reported a change.
  void onIndexJobProgress(DocumentSession& session) override;
  // Reads the job history into the list and keeps it as the list's journal (main window only).
  void openJobHistory();
  void firstFrame() override { openJobHistory(); }
  // Each second: the history's health, then the job views' progress.
  void subscribe(FrameEvents& events) override;
  // Ends this session's active jobs as cancelled and closes the history.
  void closeJobHistory();
  // The one-second tick's report of history writes that failed, and of their repair.
  void reportJobHistoryHealth();
  // Null while no history is kept.
  JobHistoryStore* jobHistory() const override { return jobHistory_.get(); }

  // The Jobs view of the panel, made and added to it once, as the panel is made.
  void addJobsView() override;
  // The view's rows while it is shown, and its timer.
  void refreshJobsView() override;
  // The view, and the panel header when the number of active jobs changed.
  void refreshJobViews() override;
  // Null until the bottom panel made the view.
  CJobsView* jobsView() const { return jobsView_; }

  bool objectExists(const Job& job, const JobRef& ref);
  // Shows what a job's reference leads to, or says in the status bar that it is gone.
  void followLink(const Job& job, const JobRef& ref);
  // The open file document the reference names (by path or by number); 0 for none.
  std::uint32_t documentOfJobRef(const JobRef& ref) const;
  // What a jobs export writes about this window, its history and the view's choices.
  JobExportContext jobExportContext(JobExportScope scope, const JobFilter& filter, const JobSort& sort);

 private:
  const WindowStartRequest& start_;
  WindowRole role_;
  IJobsHost& host_;
  IToolViews& toolViews_;
  LaterPeers<Peers> peers_;
  LaterPeers<PanePeers> panePeers_;
  IStatusSink& status_;
  ISettingsSource& settings_;
  ITaskExecutors& executors_;

  CJobsView* jobsView_ = nullptr;  // owned by the bottom panel
  // The active jobs the panel header last showed.
  std::uint64_t activeJobsSeen_ = 0;
  std::unique_ptr<JobHistoryStore> jobHistory_;
  std::uint64_t jobHistoryErrorsReported_ = 0;
  std::int64_t jobHistoryReportedAt_ = 0;  // steady-clock ms of the last report; 0 none
  bool jobHistoryDegraded_ = false;
};

}  // namespace qv::app
