// The jobs of a window: the background work of its documents shown as jobs, the job history kept in
// the data folder across restarts, the Jobs view with its callbacks onto the job list, and where a
// job's references lead.

#include "app/jobsview/JobsComponent.h"
#include "app/framehost/components/FrameServices.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/jobsview/IJobAlerts.h"
#include "app/jobsview/IJobEvidence.h"
#include "app/jobsview/IJobIncidents.h"

#include <sys/stat.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "app/framehost/components/WindowStartRequest.h"
#include "app/framehost/events/FrameEvents.h"
#include "app/framehost/peers/IExplorerReveal.h"
#include "app/framehost/peers/IManageAlertsWindow.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/peers/IToolViews.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/jobsview/CJobsView.h"
#include "app/jobsview/IJobsHost.h"
#include "app/searches/ISavedSearches.h"
#include "app/searches/ISearchSessions.h"
#include "cli/start/DataFolder.h"
#include "core/base/Format.h"
#include "core/diagnostics/DiagnosticsFile.h"
#include "core/files/FileHelpers.h"
#include "core/forensic/ForensicSession.h"
#include "core/log/AppLog.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/numbers/SizeText.h"
#include "core/text/utf/Utf.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeValue.h"
#include "documents/indexjobs/IndexJobs.h"
#include "documents/session/DocumentSession.h"
#include "jobs/history/JobHistoryStore.h"
#include "jobs/jobtexts/JobTexts.h"
#include "search/saved/SavedSearchStore.h"
#include "search/service/SearchService.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "ui/toolpanel/CToolPanel.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr int kJobHistoryFileIndex = 15;
constexpr std::uint64_t kJobHistoryQueueLimit = 4096;
constexpr std::uint64_t kJobHistoryReadLimit = 16'777'216;
// A history still failing is reported again only after this long.
constexpr std::int64_t kJobHistoryReportGapMs = 60'000;
// The outcome given at close to unfinished jobs other than incident captures, which get the text
// below.
constexpr std::u16string_view kClosedBeforeEnd = u"Varnek closed before it finished";
constexpr std::u16string_view kCaptureGoesOn =
    u"Varnek closed - the capture goes on when Varnek starts again";
// Nineteen digits reach at most 9,999,999,999,999,999,999, which fits into 64 unsigned bits;
// twenty could overflow the sum in searchNumberOf.
constexpr std::size_t kMaxSearchNumberDigits = 19;

std::u16string_view pluralS(std::uint64_t count) {
  return count == 1 ? u"" : u"s";
}

// Milliseconds of a clock that never goes back, so a change of the system time can't stretch or
// cut the gap between two reports. The value is only good for differences.
std::int64_t steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The tail grows only by what happened: 3 jobs read from 5 lines with one damaged give "3 jobs of
// earlier sessions from 5 lines", then size and time, then "; 1 damaged line skipped".
std::u16string loadSummary(const JobHistoryLoad& load, std::size_t adopted, double ms, bool compacting) {
  std::u16string tail;
  if (load.stillActive != 0)
    tail += format(u"; {} interrupted (its session ended before it did)", load.stillActive);
  if (load.damagedLines != 0)
    tail += format(u"; {} damaged line{} skipped", load.damagedLines, pluralS(load.damagedLines));
  if (compacting) tail += u"; compacting";
  return format(u"Jobs history: {} job{} of earlier sessions from {} line{} ({}) in {:.1f} ms{}", adopted,
                pluralS(adopted), load.linesRead, pluralS(load.linesRead), formatByteSize(load.fileSize), ms,
                tail);
}

// Reads decimal digits only: "42" becomes 4, then 42. Empty text, a sign, a space, more than 19
// digits or a value of zero give no number, so zero never reaches a session lookup.
std::optional<std::uint64_t> searchNumberOf(std::u16string_view id) {
  if (id.empty() || id.size() > kMaxSearchNumberDigits) return std::nullopt;
  std::uint64_t value = 0;
  for (const char16_t c : id) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - u'0');
  }
  return value == 0 ? std::nullopt : std::optional(value);
}

// 1: a file, 2: a folder, 0: nothing there.
int pathKind(const std::u16string& path) {
  // An empty path and a failed stat both count as nothing there. Links are followed, and whatever
  // is not a folder counts as a file.
  struct stat info {};
  if (path.empty() || ::stat(toUtf8(path).c_str(), &info) != 0) return 0;
  return S_ISDIR(info.st_mode) ? 2 : 1;
}

}  // namespace

JobsComponent::JobsComponent(const FrameServices& services, WindowRole role, IJobsHost& host,
                             IToolViews& toolViews)
    : start_(services.start),
      role_(role),
      host_(host),
      toolViews_(toolViews),
      status_(services.status),
      settings_(services.settings),
      executors_(services.executors) {}

JobsComponent::~JobsComponent() = default;

void JobsComponent::onIndexJobProgress(DocumentSession& session) {
  host_.indexJobs().onIndexJobProgress(host_.jobList(), session, preciseNow());
}

// Each early return leaves jobHistory_ null, and the other methods take that as "no history kept".
// The store becomes a member only after it has opened, so a failed start leaves neither a
// half-open store nor a journal pointer in the list.
void JobsComponent::openJobHistory() {
  if (role_ == WindowRole::Linked || start_.global.safeMode || forensicSession().active ||
      !start_.paths.writable)
    return;
  const Settings& settings = settings_.settings();
  JobList& jobList = host_.jobList();
  const std::u16string path = dataFilePath(start_.paths, kJobHistoryFileIndex);
  // With the setting off, a history left by an earlier session is deleted, not just ignored. Only
  // a removal that took place or failed is logged.
  if (!settings.privacy.jobHistory) {
    const Result<bool> removed = JobHistoryStore::remove(path);
    if (!removed)
      logToOutput(LogCategory::Application,
                  u"The Jobs history was not removed: " + errorText(removed.error()), path);
    else if (*removed)
      appLog(LogCategory::Application, u"The Jobs history was removed: Settings > Privacy keeps none", path);
    return;
  }
  const auto started = std::chrono::steady_clock::now();
  TaskExecutor* executor = executors_.backgroundExecutor();
  // The store is handed this callable instead of the executor itself. Without an executor it does
  // nothing, and the write-out waits for a later one or for the flush at close.
  auto poster = [executor](std::function<void()> writeOut) {
    // After shutdown began the executor drops the task; the close writes what is queued.
    if (executor != nullptr)
      executor->post(
          [writeOut = std::move(writeOut)] {
            writeOut();
            return false;
          },
          "job history");
  };
  auto store = std::make_unique<JobHistoryStore>(path, settings.privacy.searchHistory, kJobHistoryQueueLimit,
                                                 kJobHistoryReadLimit, std::move(poster));
  const Status folder = ensureDirectory(start_.paths.dataFolder);
  // A folder that can't be made is turned into a failed load, so both failures share the one
  // report below.
  Result<JobHistoryLoad> load = folder ? store->open() : Result<JobHistoryLoad>(folder.error());
  if (!load) {
    perfMark(u"job history");
    logToOutput(LogCategory::Application,
                u"The Jobs history is not kept in this session: " + errorText(load.error()), path);
    return;
  }
  // The old jobs join the list while it still has no journal; the list is tied to the store only
  // after that.
  const std::size_t adopted = jobList.adoptHistory(load->jobs, preciseNow());
  // The list holds a plain pointer. Moving the unique_ptr into the member later keeps the address
  // valid, and closeJobHistory clears it before the store is destroyed.
  jobList.journal = store.get();
  const bool compacting = store->compactIfNeeded(jobList, *load);
  // The history opens after the first frame: the jobs this window started before are recorded now, so
  // that it misses none (a job written twice is read once).
  for (const Job& job : jobList.jobs())
    if (job.instance == jobList.instance()) store->record(jobList, job);
  jobHistory_ = std::move(store);
  perfMark(u"job history");
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  appLog(LogCategory::Application, loadSummary(*load, adopted, ms, compacting), path);
}

// The order matters: the jobs are ended while the journal is still attached, the store is flushed,
// the list lets go of it, and only then is the store destroyed. A second call finds no store and
// returns.
void JobsComponent::closeJobHistory() {
  if (!jobHistory_) return;
  // Work that ended since the last look is recorded as ended, not as stopped by the close.
  host_.refreshJobProgress();
  JobList& jobList = host_.jobList();
  const std::int64_t now = preciseNow();
  // The ids are gathered first, because the loop below cancels and finishes jobs and must not
  // change the list while walking it. Jobs adopted from earlier sessions are left alone.
  std::vector<std::uint64_t> active;
  for (const Job& job : jobList.jobs())
    if (job.active() && job.instance == jobList.instance()) active.push_back(job.id);
  for (const std::uint64_t id : active) {
    // The work is still asked to stop: ending the job below releases its cancel callable.
    jobList.cancel(id);
    // Looked up again after the cancel, which may have ended or removed the entry.
    const Job* job = jobList.entryOf(id);
    if (job == nullptr) continue;
    jobList.finish(id, JobStatus::Cancelled,
                   job->type == JobType::Incident ? kCaptureGoesOn : kClosedBeforeEnd, now);
  }
  jobHistory_->flushAtClose();
  jobList.journal = nullptr;
  const JobHistoryStore::Stats stats = jobHistory_->stats();
  // The figures are read after the flush, so errors of the last write count too. A close without
  // errors or dropped records logs nothing.
  if (stats.writeErrors != 0 || stats.recordsDropped != 0) {
    const std::u16string last = jobHistory_->lastErrorText();
    logToOutput(LogCategory::Application,
                format(u"Jobs history: {} write error{}, {} record{} rewritten by a compaction{}",
                       stats.writeErrors, pluralS(stats.writeErrors), stats.recordsDropped,
                       pluralS(stats.recordsDropped), last.empty() ? std::u16string() : u" - " + last),
                jobHistory_->path());
  }
  jobHistory_.reset();
}

void JobsComponent::subscribe(FrameEvents& events) {
  // Once a second the health of the history is reported and polled work is brought up to date in
  // the job list.
  events.secondTicked.subscribe([this] {
    reportJobHistoryHealth();
    host_.refreshJobProgress();
  });
  events.documentChanged.subscribe([this](DocumentSession& session, bool changed) {
    if (changed) onIndexJobProgress(session);
  });
}

// Compares the store's running error count with the count last reported. A higher count leads to a
// report; an unchanged one with the error text gone leads to the single "whole again" line,
// because the degraded flag is cleared with it.
void JobsComponent::reportJobHistoryHealth() {
  if (!jobHistory_ || !jobHistory_->isActive()) return;
  const JobHistoryStore::Stats stats = jobHistory_->stats();
  const std::u16string failing = jobHistory_->lastErrorText();
  const std::int64_t now = steadyMs();
  if (stats.writeErrors > jobHistoryErrorsReported_) {
    // Holds back only a failure already reported and still going on. If error 1 is reported and
    // error 2 comes 20 seconds later, the method returns without raising the reported count, so
    // the difference remains and is reported once the 60 seconds are over.
    if (jobHistoryReportedAt_ != 0 && jobHistoryDegraded_ && !failing.empty() &&
        now - jobHistoryReportedAt_ < kJobHistoryReportGapMs)
      return;
    // A remaining error text means that the failure still stands. Without one, the count rose but
    // the history has been written since, and the message says so.
    if (!failing.empty())
      logToOutput(
          LogCategory::Application,
          format(u"The Jobs history is degraded - {} write error{} so far, the newest: {}. Jobs since then "
                 u"are not on disk yet; Varnek writes the whole history again with the next job record.",
                 stats.writeErrors, pluralS(stats.writeErrors), failing),
          jobHistory_->path());
    else
      logToOutput(
          LogCategory::Application,
          format(u"A write of the Jobs history failed ({}) - the next compaction wrote the whole history "
                 u"again: nothing is missing",
                 stats.lastError),
          jobHistory_->path());
    jobHistoryErrorsReported_ = stats.writeErrors;
    jobHistoryReportedAt_ = now;
    // Remembers whether the failure was still open, which decides if a recovery line is due later.
    jobHistoryDegraded_ = !failing.empty();
    return;
  }
  if (jobHistoryDegraded_ && failing.empty()) {
    appLog(LogCategory::Application,
           u"The Jobs history is whole again: written from the list after the failed write",
           jobHistory_->path());
    jobHistoryDegraded_ = false;
  }
}

// Builds the view, ties its callbacks to this component and gives it to the tool panel. The
// callbacks capture this, so they must not run after the component is gone.
void JobsComponent::addJobsView() {
  auto view = std::make_unique<CJobsView>();
  // A plain pointer kept for refreshes; ownership moves to the panel at the end of this method.
  jobsView_ = view.get();
  view->jobs = [this] { return &host_.jobList(); };
  view->jobsChanged = [this] {
    activeJobsSeen_ = UINT64_MAX;  // the badge follows even when the count looks the same
    refreshJobViews();
  };
  // The peers are read when the callback runs, not here, so the view may be added before
  // takePeers, but they must be in place before the user follows a path.
  view->reveal = [this](const std::u16string& path) { peers_->explorer.revealPathInExplorer(path); };
  view->objectExists = [this](const Job& job, const JobRef& ref) { return objectExists(job, ref); };
  view->goTo = [this](const Job& job, const JobRef& ref) { followLink(job, ref); };
  // Searches, exports, indexes and archive reads update their own jobs; captures and hash batches are
  // only polled.
  view->refreshProgress = [this] { host_.refreshJobProgress(); };
  view->copyText = [](const std::u16string& text, const std::u16string& what) {
    ui::copyTextToClipboard(text, what, true, false);
  };
  view->exportContext = [this](JobExportScope scope, const JobFilter& filter, const JobSort& sort) {
    return jobExportContext(scope, filter, sort);
  };
  view->exportJobs = [this](JobExportRequest request) { host_.exportJobs(std::move(request)); };
  toolViews_.addToolView(std::move(view));
}

// Gathers what an export says about itself: the build, this instance, the scope, filter and order
// chosen, and the limits of the list.
JobExportContext JobsComponent::jobExportContext(JobExportScope scope, const JobFilter& filter,
                                                 const JobSort& sort) {
  const JobList& jobList = host_.jobList();
  JobExportContext context;
  context.productVersion = start_.build.version;
  context.productCommit = start_.build.commit;
  context.exportedAt = preciseNow();
  context.nodeId = jobList.node();
  context.instanceId = jobList.instance();
  // Without an active history the two fields keep their defaults. With one, the jobs count as
  // persisted only while no write error is open; otherwise its text goes along as the problem.
  if (jobHistory_ && jobHistory_->isActive()) {
    context.problem = jobHistory_->lastErrorText();
    context.persisted = context.problem.empty();
  }
  context.scope = std::u16string(jobExportScopeWord(scope));
  context.filter = filter;
  context.filterText = jobFilterText(filter);
  context.sort = sort;
  context.finishedKept = jobList.maxFinished;
  context.maxAge = jobList.maxAge;
  context.toLocal = [](std::int64_t utc) { return fileTimeToLocal(utc); };
  return context;
}

// Rebuilds the view only while it is active and shows an older revision than the list has. The
// timer is updated in either case, since the need for it can change without a rebuild.
void JobsComponent::refreshJobsView() {
  if (jobsView_ == nullptr) return;
  if (jobsView_->active() && jobsView_->shownRevision() != host_.jobList().revision()) jobsView_->refresh();
  jobsView_->updateTimer();
}

void JobsComponent::refreshJobViews() {
  refreshJobsView();
  const std::uint64_t active = host_.jobList().activeCount();
  // The panel is refreshed only when the number of active jobs differs from the one last seen. The
  // new number is stored first, so a call coming back from the panel's refresh ends here.
  if (active == activeJobsSeen_) return;
  activeJobsSeen_ = active;
  if (CToolPanel* panel = toolViews_.toolPanel()) panel->refreshActiveView();
}

// A reference may hold a path or a document id in decimal: "7" finds document 7, and a path finds
// the document opened from it. Zero means that none is open, also before there is a workspace.
std::uint32_t JobsComponent::documentOfJobRef(const JobRef& ref) const {
  const Workspace* workspace = host_.workspace();
  if (workspace == nullptr) return 0;
  for (const std::uint32_t id : workspace->fileDocumentIds()) {
    const DocumentSession* session = workspace->findEntryById(id);
    if (session != nullptr && (session->path() == ref.id || fmt::format("{}", id) == toUtf8(ref.id)))
      return id;
  }
  return 0;
}

// Answers for the details text, the menu and followLink alike. The list decides first whether the
// reference can be resolved for this job at all; without a workspace the answer is false for every
// kind, files and folders included.
bool JobsComponent::objectExists(const Job& job, const JobRef& ref) {
  Workspace* workspace = host_.workspace();
  if (!host_.jobList().canResolve(job, ref) || workspace == nullptr) return false;
  switch (ref.kind) {
    case JobRefKind::Search: {
      const std::optional<std::uint64_t> number = searchNumberOf(ref.id);
      // An id that is no number fails before the search service is asked.
      return number && workspace->searchService().findSession(*number) != nullptr;
    }
    case JobRefKind::SavedSearch: {
      const SavedSearchStore* store = peers_->savedSearches.savedSearches();
      return store != nullptr && store->findById(ref.id) != nullptr;
    }
    case JobRefKind::Alert:
      return std::any_of(peers_->alerts.alertDefinitions().begin(), peers_->alerts.alertDefinitions().end(),
                         [&](const AlertDefinition& definition) { return definition.id == ref.id; });
    case JobRefKind::Incident:
      return peers_->incidents.incidentExists(ref.id);
    case JobRefKind::Evidence:
      return panePeers_->evidence.evidenceExists(ref.id);
    case JobRefKind::Document:
      return documentOfJobRef(ref) != 0;
    case JobRefKind::File:
      // The kind has to match too: a file reference whose path is now a folder counts as gone, and
      // the other way round.
      return pathKind(ref.id) == 1;
    case JobRefKind::Folder:
      return pathKind(ref.id) == 2;
    default:
      return false;
  }
}

// Leads to the object of a reference: the existence check runs first, then the tool view is shown
// before its entry is chosen, so that the view is there to take the selection.
void JobsComponent::followLink(const Job& job, const JobRef& ref) {
  if (ref.kind == JobRefKind::None) return;
  if (!objectExists(job, ref)) {
    // The object went while the user chose it (the menu was open, the file was deleted).
    const bool earlierSession = ref.kind <= JobRefKind::Search && job.instance != host_.jobList().instance();
    status_.setStatus(jobRefLabel(ref) +
                          (earlierSession ? u" belonged to an earlier session" : u" no longer exists") +
                          u" - the job keeps the reference as history.",
                      true);
    return;
  }
  switch (ref.kind) {
    case JobRefKind::Search:
      toolViews_.showToolView(u"search", true);
      if (const std::optional<std::uint64_t> number = searchNumberOf(ref.id))
        peers_->searches.showSearchSession(*number);
      return;
    case JobRefKind::SavedSearch:
      toolViews_.showToolView(u"advanced", true);
      peers_->savedSearches.openSavedSearch(ref.id);
      return;
    case JobRefKind::Alert:
      // Manage Alerts is opened without being told which alert is meant, so the status line names
      // the one to look for.
      status_.setStatus(u"Manage Alerts lists " + jobRefLabel(ref) + u".", false);
      peers_->manageAlerts.showManageAlerts(nullptr, {}, {});
      return;
    case JobRefKind::Incident:
      toolViews_.showToolView(u"incidents", true);
      peers_->incidents.selectIncident(ref.id);
      return;
    case JobRefKind::Evidence:
      toolViews_.showToolView(u"evidence", true);
      panePeers_->evidence.showEvidence(ref.id);
      return;
    case JobRefKind::Document: {
      // The workspace can't be null here, because objectExists has already said no in that case.
      // The reference is resolved to a document id again, and the first of that document's views
      // comes to the front; a document without views leaves the tabs as they are.
      const std::vector<std::uint32_t> views = host_.workspace()->viewsOfDocument(documentOfJobRef(ref));
      if (!views.empty()) host_.activateDocument(views.front());
      return;
    }
    case JobRefKind::File:
    case JobRefKind::Folder:
      // Files and folders share this path: both are shown in the explorer, not opened.
      peers_->explorer.revealPathInExplorer(ref.id);
      return;
    default:
      return;
  }
}

// Has to run before a reference is followed or checked, since both read these peers without a test
// of their own.
void JobsComponent::takePeers(const PeerDirectory& peers) {
  peers_.take({.searches = peers.take<ISearchSessions>(),
               .savedSearches = peers.take<ISavedSearches>(),
               .incidents = peers.take<IJobIncidents>(),
               .explorer = peers.take<IExplorerReveal>(),
               .alerts = peers.take<IJobAlerts>(),
               .manageAlerts = peers.take<IManageAlertsWindow>()});
}

// The evidence peer is taken in a separate step and kept in its own group. Evidence references
// can't be checked or followed before this has run; the other kinds don't depend on it.
void JobsComponent::takePanePeers(const PeerDirectory& peers) {
  panePeers_.take({.evidence = peers.take<IJobEvidence>()});
}

// One object stands behind all these interfaces, so each peer sees only the part it asks for.
void JobsComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<IJobViews>(*this);
  peers.offer<IJobHistory>(*this);
  peers.offer<ISearchJobViews>(*this);
  peers.offer<IJobsPanelView>(*this);
}

}  // namespace qv::app
