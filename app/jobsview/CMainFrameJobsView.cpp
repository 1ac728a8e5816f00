// The main frame's side of the Jobs view: its callbacks onto the job list, and where a job's references
// lead.

#include <sys/stat.h>

#include <fmt/format.h>

#include "app/advancedsearch/CAdvancedSearchView.h"
#include "app/alerts/AlertsComponent.h"
#include "app/evidence/CEvidenceView.h"
#include "app/evidence/EvidenceComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/incidents/CIncidentsView.h"
#include "app/incidents/IncidentsComponent.h"
#include "app/jobsview/CJobsView.h"
#include "app/managealerts/ManageAlertsComponent.h"
#include "app/searchframe/SearchesComponent.h"
#include "app/tableexport/ExportService.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "core/text/Utf.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeValue.h"
#include "documents/session/DocumentSession.h"
#include "evidence/capture/EvidenceService.h"
#include "evidence/store/EvidenceStore.h"
#include "incidents/store/IncidentStore.h"
#include "jobs/jobtexts/JobTexts.h"
#include "search/saved/SavedSearchStore.h"
#include "search/service/SearchService.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "ui/toolpanel/CToolPanel.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Connects the Jobs view to the frame and resolves the references its jobs carry. The view gets
// callbacks that reach the job list, the export service and the link functions through the frame.
// Following a link checks first that the object exists, then shows the panel view, dialog,
// document or path that belongs to the reference's kind. A reference that no longer resolves ends
// in a status message instead.
constexpr std::size_t kMaxSearchNumberDigits = 19;

// Accepts plain decimal digits only: "42" and "042" give 42, while "", "12a", "-5" and "0" give
// nothing. Zero is refused as a number.
std::optional<std::uint64_t> searchNumberOf(std::u16string_view id) {
  if (id.empty() || id.size() > kMaxSearchNumberDigits) return std::nullopt;
  std::uint64_t value = 0;
  for (const char16_t c : id) {
    if (c < u'0' || c > u'9') return std::nullopt;
    // Can't overflow: the longest accepted text, nineteen nines, is just under 10^19, and 64
    // unsigned bits reach about 1.8 x 10^19. A twentieth digit could wrap.
    value = value * 10 + static_cast<std::uint64_t>(c - u'0');
  }
  return value == 0 ? std::nullopt : std::optional(value);
}

// 1: a file, 2: a folder, 0: nothing there.
int pathKind(const std::u16string& path) {
  struct stat info {};
  // A failed stat counts as nothing there whatever the cause, including a folder on the way that
  // may not be searched. stat follows symbolic links, so a link to a folder gives 2 and a broken
  // link gives 0.
  if (path.empty() || ::stat(toUtf8(path).c_str(), &info) != 0) return 0;
  return S_ISDIR(info.st_mode) ? 2 : 1;
}

}  // namespace

void CMainFrame::addJobsView() {
  auto view = std::make_unique<CJobsView>();
  // The plain pointer is taken before the view is moved into the panel below; the frame uses it
  // afterwards without owning the view.
  jobsView_ = view.get();
  // Hands out the frame's own list, so the view works on the live jobs and not on a copy.
  view->jobs = [this] { return &jobList_; };
  view->jobsChanged = [this] {
    activeJobsSeen_ = UINT64_MAX;  // the badge follows even when the count looks the same
    refreshJobViews();
  };
  view->reveal = [this](const std::u16string& path) { revealPathInExplorer(path); };
  view->objectExists = [this](const Job& job, const JobRef& ref) { return objectExists(job, ref); };
  view->goTo = [this](const Job& job, const JobRef& ref) { followLink(job, ref); };
  // Searches, exports, indexes and archive reads update their own jobs; captures and hash batches are
  // only polled.
  view->refreshProgress = [this] { refreshJobProgress(); };
  view->copyText = [](const std::u16string& text, const std::u16string& what) {
    ui::copyTextToClipboard(text, what, true, false);
  };
  view->exportContext = [this](JobExportScope scope, const JobFilter& filter, const JobSort& sort) {
    return jobExportContext(scope, filter, sort);
  };
  view->exportJobs = [this](JobExportRequest request) { tableExport().exportJobs(std::move(request)); };
  // Added last, with the callbacks already set, since ownership passes to the panel here and the
  // local pointer is empty afterwards.
  bottomPanel_->toolPanel()->addView(std::move(view));
}

JobExportContext CMainFrame::jobExportContext(JobExportScope scope, const JobFilter& filter,
                                              const JobSort& sort) {
  JobExportContext context;
  context.productVersion = start_->build.version;
  context.productCommit = start_->build.commit;
  context.exportedAt = preciseNow();
  context.nodeId = jobList_.node();
  context.instanceId = jobList_.instance();
  // persisted becomes true only with an active history that has no current error. With an error,
  // problem carries its text; without an active history both keep their defaults.
  if (jobHistory_ && jobHistory_->isActive()) {
    context.problem = jobHistory_->lastErrorText();
    context.persisted = context.problem.empty();
  }
  context.scope = std::u16string(jobExportScopeWord(scope));
  context.filter = filter;
  context.filterText = jobFilterText(filter);
  context.sort = sort;
  context.finishedKept = jobList_.maxFinished;
  context.maxAge = jobList_.maxAge;
  // Captures nothing, so the context can outlive the frame and the view that asked for it.
  context.toLocal = [](std::int64_t utc) { return fileTimeToLocal(utc); };
  return context;
}

void CMainFrame::refreshJobsView() {
  if (jobsView_ == nullptr) return;
  // Rows are rebuilt only for the visible view and only when the list's revision moved on; a
  // hidden view keeps its older rows and revision. The timer is updated in either case, because it
  // depends on activity and running jobs, not on a rebuild.
  if (jobsView_->active() && jobsView_->shownRevision() != jobList_.revision()) jobsView_->refresh();
  jobsView_->updateTimer();
}

// A reference may hold either a path or a document id in decimal: "7" matches the document with id
// 7, a path matches the session opened from it. The first match in the workspace's order wins, and
// 0 means none.
std::uint32_t CMainFrame::documentOfJobRef(const JobRef& ref) const {
  if (!workspace_) return 0;
  for (const std::uint32_t id : workspace_->fileDocumentIds()) {
    const DocumentSession* session = workspace_->findEntryById(id);
    if (session != nullptr && (session->path() == ref.id || fmt::format("{}", id) == toUtf8(ref.id)))
      return id;
  }
  return 0;
}

bool CMainFrame::objectExists(const Job& job, const JobRef& ref) {
  // Comes before the kinds are told apart, so a reference the list can't resolve for this job is
  // refused even if an object with the same id exists now.
  if (!jobList_.canResolve(job, ref) || !workspace_) return false;
  switch (ref.kind) {
    case JobRefKind::Search: {
      const std::optional<std::uint64_t> number = searchNumberOf(ref.id);
      return number && workspace_->searchService().findSession(*number) != nullptr;
    }
    case JobRefKind::SavedSearch: {
      SavedSearchStore* store = searches_->savedSearches();
      return store != nullptr && store->findById(ref.id) != nullptr;
    }
    case JobRefKind::Alert:
      for (const AlertDefinition& definition : alerts().alertDefinitions())
        if (definition.id == ref.id) return true;
      return false;
    case JobRefKind::Incident:
      // A store that isn't there counts as the object not existing, so the view offers no way to
      // it.
      return incidents_->incidentStore() && incidents_->incidentStore()->find(ref.id).has_value();
    case JobRefKind::Evidence:
      // A package, a capture still running under that id, or the record of a capture that failed.
      if (const std::shared_ptr<EvidenceStore>& store = evidence_->evidenceStore();
          store && (store->find(ref.id) || store->findFailure(ref.id)))
        return true;
      return evidence_->evidenceService() && evidence_->evidenceService()->findJob(ref.id).has_value();
    case JobRefKind::Document:
      return documentOfJobRef(ref) != 0;
    case JobRefKind::File:
      // File and Folder each insist on their own kind: a path that was a file and is now a folder
      // no longer counts as that file.
      return pathKind(ref.id) == 1;
    case JobRefKind::Folder:
      return pathKind(ref.id) == 2;
    default:
      return false;
  }
}

void CMainFrame::followLink(const Job& job, const JobRef& ref) {
  if (ref.kind == JobRefKind::None) return;
  if (!objectExists(job, ref)) {
    // The object went while the user chose it (the menu was open, the file was deleted).
    const bool earlierSession = ref.kind <= JobRefKind::Search && job.instance != jobList_.instance();
    // The wording blames an earlier session only for kinds up to Search in the enum's order, and
    // only when the job came from another instance. The test depends on that order, so a new kind
    // must be placed with care.
    setStatus(jobRefLabel(ref) +
                  (earlierSession ? u" belonged to an earlier session" : u" no longer exists") +
                  u" - the job keeps the reference as history.",
              true);
    return;
  }
  switch (ref.kind) {
    case JobRefKind::Search:
      bottomPanel_->showToolView(u"search", true);
      if (const std::optional<std::uint64_t> number = searchNumberOf(ref.id))
        searches_->showSearchSession(*number);
      return;
    case JobRefKind::SavedSearch:
      bottomPanel_->showToolView(u"advanced", true);
      // The view pointer can be null even after the panel was asked to show it, so it is tested
      // before use here and in the cases below.
      if (CAdvancedSearchView* view = searches_->advancedSearchView()) view->openSavedSearch(ref.id);
      return;
    case JobRefKind::Alert:
      // Opens the whole alert list without selecting anything; the status text tells the user
      // which alert to look for.
      setStatus(u"Manage Alerts lists " + jobRefLabel(ref) + u".", false);
      manageAlerts_->showManageAlerts(nullptr, {}, {});
      return;
    case JobRefKind::Incident:
      bottomPanel_->showToolView(u"incidents", true);
      if (CIncidentsView* view = incidents_->incidentsView()) view->showIncident(ref.id);
      return;
    case JobRefKind::Evidence:
      bottomPanel_->showToolView(u"evidence", true);
      if (CEvidenceView* view = evidence_->evidenceView()) view->showRow(ref.id);
      return;
    case JobRefKind::Document: {
      // The id is nonzero here, as objectExists has just found the document. With several views
      // the first one is activated; with none, nothing happens.
      const std::vector<std::uint32_t> views = workspace_->viewsOfDocument(documentOfJobRef(ref));
      if (!views.empty()) activateDocument(views.front());
      return;
    }
    case JobRefKind::File:
    case JobRefKind::Folder:
      // Files and folders are shown in the file manager, not opened.
      revealPathInExplorer(ref.id);
      return;
    default:
      return;
  }
}

}  // namespace qv::app
