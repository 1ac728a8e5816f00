// Evidence in the window: the store's opening, the capture service, Save as Evidence, the Evidence view's
// rows and actions, and the job-list entries of captures.

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include <QMenu>

#include "app/advancedsearch/SearchProgressText.h"
#include "app/commands/CommandIds.h"
#include "app/commands/ShortcutTable.h"
#include "app/evidence/CEvidenceView.h"
#include "app/evidence/CSaveEvidenceDlg.h"
#include "app/evidence/EvidenceComponent.h"
#include "app/evidence/EvidenceJobFeed.h"
#include "app/evidence/McpEvidenceCapture.h"
#include "app/forensic/ForensicSave.h"
#include "app/forensic/IMemoryOnlyRefusals.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/components/FrameServices.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/events/FrameEvents.h"
#include "app/framehost/peers/INodeIdentity.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/peers/IToolViews.h"
#include "app/framehost/peers/StoreOpening.h"
#include "app/framehost/reports/IProblemSink.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/incidents/ILinkableIncidents.h"
#include "app/managealerts/IEvidenceMetricSets.h"
#include "app/metrics/IMetricSets.h"
#include "app/problems/IProblemsList.h"
#include "cli/start/DataFolder.h"
#include "core/base/Error.h"
#include "core/base/Format.h"
#include "core/files/FileHelpers.h"
#include "core/forensic/ForensicSession.h"
#include "core/log/AppLog.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/find/CaseText.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/numbers/SizeText.h"
#include "core/text/utf/Utf.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeValue.h"
#include "documents/session/DocumentSession.h"
#include "eventlog/session/EventLogSession.h"
#include "evidence/capture/EvidenceService.h"
#include "evidence/package/EvidencePackageId.h"
#include "evidence/package/EvidenceReadme.h"
#include "evidence/redactionrules/RedactionRulesFile.h"
#include "evidence/request/EvidencePackageRequest.h"
#include "evidence/share/ShareableEvidence.h"
#include "evidence/store/EvidencePackageFile.h"
#include "evidence/store/EvidenceStore.h"
#include "evidence/wholefile/WholeFileMember.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "formats/catalogue/FormatReference.h"
#include "ipc/message/IpcCommand.h"
#include "jobs/joblist/JobList.h"
#include "jobs/jobtexts/JobTexts.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/tools/blocks/SourceIds.h"
#include "mcp/tools/files/DiskToolChecks.h"
#include "metrics/service/MetricService.h"
#include "metrics/service/MetricServiceState.h"
#include "metrics/sets/MetricSetStore.h"
#include "search/describe/RequestDescription.h"
#include "search/service/SearchService.h"
#include "ui/dialogs/MessageDlg.h"
#include "ui/menus/PopupMenu.h"
#include "ui/toolpanel/CToolPanel.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

namespace {

// What a background evidence action (open, verify) hands back to the window.
struct EvidenceOutcome {
  // evidenceWorkDone tests these apart: an empty `message` writes no log or status line, an empty
  // `detail` keeps the package's earlier note, and empty `files` opens no tab.
  std::u16string id, message, path;
  std::u16string detail;  // the result line kept at the top of the package's details
  // Sends the message to the Output log and marks the status line as a problem.
  bool failed = false;
  std::vector<std::u16string> files;
};

}  // namespace

// Held by shared_ptr and captured by the worker jobs and the metric-history function, none of
// which capture the component. A job that ends late therefore still has a queue to write to.
struct EvidenceComponent::EvidenceOutcomes {
  // Guards `waiting` and `metrics`, which worker threads also use. `notes` needs no lock because
  // it stays on one thread.
  std::mutex mutex;
  std::vector<EvidenceOutcome> waiting;
  // The workspace's metric history for captures on worker threads; cleared when the window closes.
  MetricService* metrics = nullptr;
  // The last action's result line per package id; read and written on the window thread only.
  std::map<std::u16string, std::u16string> notes;
};

namespace {

// The settings are in megabytes and the store's limits in bytes: a setting of 2 becomes 2,097,152.
constexpr std::uint64_t kEvidenceBytesPerMB = 1'048'576;
// addTabMenuItems puts this id in the menu and takeTabMenuCommand recognises it, so the two must
// keep using the same constant.
constexpr int kSaveWholeFileAsEvidence = 59296;
constexpr std::size_t kListedPackages = 500;
// Caps the tabs opened from one package; extraction still writes the text of every source to the
// folder.
constexpr std::size_t kOpenedTabsAtMost = 20;
constexpr std::size_t kReadmeListLimit = 50;

// Only exactly one is singular, so zero gives "0 files".
std::u16string evidencePlural(std::uint64_t count) {
  return count == 1 ? std::u16string() : std::u16string(u"s");
}

// Cancelled, failed and incomplete searches count too, since the hits they stored can still be
// saved. saveSearchResultsAsEvidence adds a remark to the headline for them.
bool searchFinished(SessionState state) {
  return state == SessionState::completed || state == SessionState::cancelled ||
         state == SessionState::failed || state == SessionState::incomplete;
}

// Runs `work` on the background executor and queues its outcome for the window, which takes it in when
// the posted message arrives.
template <class Outcomes>
void postEvidenceWork(TaskExecutor* executor, std::shared_ptr<Outcomes> outcomes, std::function<void()> post,
                      std::function<EvidenceOutcome()> work) {
  // Without an executor the work is not run and no outcome is queued.
  if (executor == nullptr) return;
  executor->post(
      [work = std::move(work), outcomes = std::move(outcomes), post = std::move(post)] {
        // Runs before the lock is taken. Extracting or verifying a large package under the lock
        // would block the window thread when it collects outcomes.
        EvidenceOutcome outcome = work();
        {
          std::lock_guard lock(outcomes->mutex);
          outcomes->waiting.push_back(std::move(outcome));
        }
        // Posted after the outcome is queued and the lock released, so the window finds the
        // outcome there when the message arrives.
        post();
        return false;
      },
      "evidence");
}

}  // namespace

// Starts nothing. The store appears in startEvidenceServices, the capture service only in
// evidenceStoreOpened, and `peers_` is filled by takePanePeers, so each method has to allow for
// what is not there yet.
EvidenceComponent::EvidenceComponent(const FrameServices& services, IEvidenceHost& host,
                                     IToolViews& toolViews, IMetricSets& metricSets, EvidenceSetup setup)
    : host_(host),
      toolViews_(toolViews),
      metricSets_(metricSets),
      status_(services.status),
      problems_(services.problems),
      settings_(services.settings),
      executors_(services.executors),
      setup_(std::move(setup)) {}

EvidenceComponent::~EvidenceComponent() = default;

// Gives null while open() may still be running on a worker, so a caller does not use a store that
// is half opened.
std::shared_ptr<EvidenceStore> EvidenceComponent::openedEvidenceStore() const {
  return evidenceStoreOpening_ ? nullptr : evidenceStore_;
}

void EvidenceComponent::startEvidenceServices() {
  // Safe mode and linked windows keep no evidence; Forensic Mode keeps it only below its output root,
  // and none at all in memory only.
  const ForensicSession& forensic = forensicSession();
  // The first test makes a second call do nothing while a store exists. After a failed opening the
  // store has been dropped, so a later call would try again.
  if (evidenceStore_ || setup_.role == WindowRole::Linked || setup_.safeMode ||
      (forensic.active && !forensic.hasOutputRoot))
    return;
  const Settings::Evidence& limits = settings_.settings().evidence;
  EvidenceStoreConfig config;
  // A forensic output root takes precedence over the data folder: with the root "D:/Case" the
  // packages go to "D:/Case/Evidence".
  config.root = (forensic.hasOutputRoot ? forensic.outputRoot : setup_.paths.dataFolder) + u"/Evidence";
  config.maxStoreBytes = limits.maxStoreMB * kEvidenceBytesPerMB;
  config.maxPackageBytes = limits.maxPackageMB * kEvidenceBytesPerMB;
  config.maxFullFileBytes = limits.maxFullFileMB * kEvidenceBytesPerMB;
  config.minFreeBytes = limits.minFreeMB * kEvidenceBytesPerMB;
  config.warnPercent = limits.warnPercent;
  const std::function<void()> post = setup_.postServices;
  evidenceStore_ = std::make_shared<EvidenceStore>(std::move(config), post);
  evidenceOutcomes_ = std::make_shared<EvidenceOutcomes>();
  // The store opens away from the window thread, and the job holds its own reference to it. A set
  // `evidenceStoreOpening_` is the sign that the store is not ready; evidenceStoreOpened clears
  // it.
  evidenceStoreOpening_ = StoreOpening::start([store = evidenceStore_] { return store->open(); }, post,
                                              executors_, "evidence store");
}

// Runs for each ServicesReady message, whichever work caused it, so both steps must cope with
// having nothing to do. The opening comes first so that a store that has just become ready is
// shown by the refresh at the end of evidenceWorkDone.
void EvidenceComponent::onEvidenceServices() {
  evidenceStoreOpened();
  evidenceWorkDone();
}

void EvidenceComponent::evidenceStoreOpened() {
  if (evidenceStoreOpening_ && evidenceStore_) {
    // Empty until the opening has ended. Resetting `evidenceStoreOpening_` below then makes this
    // block run once per opening.
    if (const std::optional<Checked<void>> outcome = evidenceStoreOpening_->outcome()) {
      // Refers to the local copy in `outcome`, not to the opening object, so it stays valid after
      // the reset on the next line.
      const Checked<void>& opened = *outcome;
      evidenceStoreOpening_.reset();
      // Copied because the failure branch drops the store and the folder is also needed for the
      // log and the problem entry.
      const std::u16string folder = evidenceStore_->config().root;
      if (!opened) {
        const std::u16string text = u"Evidence packages cannot be saved: " + opened.problem();
        appLogError(LogCategory::Application, text, folder);
        problems_.setProblem(FrameProblem{u"evidence-store", text, folder}, false);
        // With the store gone and no service created, the view lists no packages and
        // canSaveEvidence refuses new captures.
        evidenceStore_.reset();
      } else {
        if (const std::uint64_t recovered = evidenceStore_->recoveredCount(); recovered != 0)
          appLog(LogCategory::Application,
                 format(u"{} evidence package{} recovered into the Evidence Store's catalog", recovered,
                        evidencePlural(recovered)),
                 folder);
        // Reached only with an opened store, so a set `evidenceService_` implies a usable
        // `evidenceStore_`. saveSearchResultsAsEvidence relies on that when it reads the store's
        // folder without a test.
        EvidenceService::Environment environment;
        environment.store = evidenceStore_;
        environment.eventChannels = host_.workspace()->eventChannelFactory();
        // A file no tab holds is detected again as opening it would: custom formats and folder rules.
        environment.probeOptions = mcp::detail::probeOptionsOfWorkspace(*host_.workspace());
        {
          std::lock_guard lock(evidenceOutcomes_->mutex);
          evidenceOutcomes_->metrics = &host_.workspace()->metricService();
        }
        // Captures the shared outcomes instead of `this` or the workspace, so a capture that asks
        // after shutdown began gets the code `closing` and does not touch a destroyed metric
        // service.
        environment.metricHistory = [outcomes = evidenceOutcomes_](const MetricDefinition& metric,
                                                                   std::int64_t from, std::int64_t to) {
          EvidenceMetricRead read;
          // Held for the whole read, not just for the null test. beginEvidenceShutdown needs the
          // same lock to clear the pointer, so it waits for a running read, and no read can start
          // on the old pointer afterwards.
          std::lock_guard lock(outcomes->mutex);
          if (outcomes->metrics == nullptr) {
            read.code = EvidenceMetricRead::Code::closing;
            return read;
          }
          // A definition without a stored key gets one computed from its contents, so both kinds
          // can be looked up in the history.
          const std::u16string key = metric.key.empty() ? metricSeriesKey(metric) : metric.key;
          // A series the history does not know is told apart from a known one that merely has no
          // samples between `from` and `to`.
          if (!outcomes->metrics->series(key)) {
            read.code = EvidenceMetricRead::Code::notInHistory;
            return read;
          }
          read.samples = outcomes->metrics->samplesBetween(key, from, to);
          // Tells the capture where the retained history begins, so a gap before that point can be
          // seen as not retained. It stays unset when the history reports no range.
          if (const auto span = outcomes->metrics->retainedRange(key)) read.collectionStart = span->first;
          return read;
        };
        // evidenceRequestContext reads the node id through `peers_`, so takePanePeers must have
        // run before the store's opening is taken in here.
        evidenceService_ =
            std::make_shared<EvidenceService>(std::move(environment), executors_.backgroundExecutor(),
                                              evidenceRequestContext(), setup_.postServices);
      }
    }
  }
}

// Collects two kinds of finished work on the window thread: captures from the service, then open,
// verify and shareable-copy outcomes from the queue. The views are refreshed at the end even when
// there was neither.
void EvidenceComponent::evidenceWorkDone() {
  if (evidenceService_) {
    for (const EvidenceJobStatus& status : evidenceService_->takeFinished()) {
      if (status.state == EvidenceJobState::saved && status.entry) {
        // The hits it holds, never those it lists without their records.
        const std::uint64_t notKept = std::min<std::uint64_t>(status.hitsNotKept, status.entry->hits);
        // Capping `notKept` at the entry's hits keeps this unsigned subtraction from wrapping.
        // With 10 hits and 3 not kept the text says "7 hits (3 not kept)"; a count of 12 not kept
        // would be cut to 10 and leave 0.
        const std::uint64_t kept = status.entry->hits - notKept;
        std::u16string text =
            format(u"Evidence saved: {} - {} hit{}{}, {}{}", status.packageId, kept, evidencePlural(kept),
                   notKept == 0 ? std::u16string() : format(u" ({} not kept)", notKept),
                   formatByteSize(status.entry->bytes),
                   status.replacements == 0 ? std::u16string()
                                            : format(u", {} secret{} redacted", status.replacements,
                                                     evidencePlural(status.replacements)));
        const std::u16string path = evidenceStore_ ? evidenceStore_->packagePath(status.packageId) : u"";
        // Only the log says that an AI client asked; the status line below uses the plain text.
        appLog(LogCategory::Application,
               status.entry->by == u"aiClient" ? text + u" (requested by an AI client)" : text, path);
        // Each warning gets its own line in Output, because the status line has room only for a
        // pointer to them.
        for (const std::u16string& warning : status.warnings)
          logToOutput(LogCategory::Application, format(u"Evidence {}: {}", status.packageId, warning), path);
        if (status.warnings.empty())
          status_.setStatus(text, false);
        else
          status_.setStatus(text + u" (with limitations - see Output)", true);
      } else if (status.state == EvidenceJobState::cancelled) {
        status_.setStatus(u"Evidence capture cancelled - nothing was saved.", false);
      } else {
        logToOutput(LogCategory::Application, u"Evidence not saved: " + status.message);
        status_.setStatus(
            u"Evidence not saved: " + status.message + u" (Evidence Library lists it under Failed captures)",
            true);
      }
      // Logged for saved, cancelled and failed captures alike, whenever the service supplied a
      // summary.
      if (!status.summary.empty()) appLog(LogCategory::Application, u"Evidence capture: " + status.summary);
    }
  }
  if (evidenceOutcomes_) {
    std::vector<EvidenceOutcome> outcomes;
    {
      std::lock_guard lock(evidenceOutcomes_->mutex);
      // The queue is emptied in one swap and handled after the lock is released, so workers can
      // queue further outcomes while files are being opened below.
      outcomes.swap(evidenceOutcomes_->waiting);
    }
    for (const EvidenceOutcome& outcome : outcomes) {
      if (!outcome.detail.empty()) {
        // Replaces the package's earlier note, so the details show just the latest result. The
        // notes live in memory and are not written to the package.
        evidenceOutcomes_->notes[outcome.id] = outcome.detail;
        if (evidenceView_ != nullptr) evidenceView_->detailsChanged();
      }
      if (!outcome.message.empty()) {
        if (outcome.failed)
          logToOutput(LogCategory::Application, outcome.message, outcome.path);
        else
          appLog(LogCategory::Application, outcome.message, outcome.path);
        status_.setStatus(outcome.message, outcome.failed);
      }
      // Extracted texts are opened through the host's general request for opening files, so they
      // become ordinary tabs.
      if (!outcome.files.empty()) {
        IpcCommand open;
        open.kind = IpcKind::OpenFiles;
        open.paths = outcome.files;
        host_.openRequestedFiles(open);
      }
    }
  }
  evidenceChanged();
}

// Collects what the service needs from the window. The functions hold copies of the identity and
// the rules path, but `metricSets_` by reference, so that object must outlive the service.
EvidenceRequestContext EvidenceComponent::evidenceRequestContext() {
  EvidenceRequestContext context;
  // Its functions run on the window thread, inside the window's own calls of requestCapture.
  mcp::InvestigationEnvironment names;
  names.instanceId = host_.windowIdentity();
  context.sourceId = [names](std::uint32_t documentId) { return mcp::detail::sourceIdOf(names, documentId); };
  context.metricSet = [&sets = metricSets_](std::u16string_view id) {
    EvidenceMetricsInput input;
    input.setId = std::u16string(id);
    // An unknown id, for example of a set deleted in the meantime, comes back as an input with
    // `error` filled, so the caller can report it instead of losing the set silently.
    if (const std::optional<MetricSet> set = sets.metricSets().find(id)) {
      input.name = set->name;
      input.metrics = set->metrics;
    } else {
      input.error = u"no Metric Set has the id " + input.setId;
    }
    return input;
  };
  // The rules file is read again at each call, so an edit to it counts for the next read without a
  // restart.
  context.redactionRules = [path = redactionRulesFilePath(setup_.paths.dataFolder)] {
    return loadEvidenceRedactionRules(path);
  };
  context.nodeId = peers_->node.nodeId();
  context.instanceId = host_.windowIdentity();
  context.version = setup_.build.version;
  context.commit = setup_.build.commit;
  return context;
}

// Must run while the workspace still exists: after it returns, the metric-history function can no
// longer reach the workspace's metric service. The service is told first, then the pointer is
// cleared under the lock that running reads hold.
void EvidenceComponent::beginEvidenceShutdown() {
  if (evidenceService_) evidenceService_->beginShutdown();
  if (evidenceOutcomes_) {
    std::lock_guard lock(evidenceOutcomes_->mutex);
    evidenceOutcomes_->metrics = nullptr;
  }
}

// A hidden view is only marked stale, which spares reading the store for rows nobody sees; an
// active one is refreshed at once.
void EvidenceComponent::evidenceChanged() {
  host_.refreshJobProgress();
  if (evidenceView_ != nullptr) {
    evidenceView_->markStale();
    if (evidenceView_->active()) evidenceView_->refresh();
  }
  if (CToolPanel* panel = toolViews_.toolPanel()) panel->refreshActiveView();
}

// Has to run before the code that uses `peers_`: canSaveEvidence, the reveal action, the dialog's
// Metric Sets and evidenceRequestContext.
void EvidenceComponent::takePanePeers(const PeerDirectory& peers) {
  peers_.take({.forensic = peers.take<IMemoryOnlyRefusals>(),
               .incidents = peers.take<ILinkableIncidents>(),
               .node = peers.take<INodeIdentity>(),
               .reveal = peers.take<IProblemsList>(),
               .capturableSets = peers.take<IEvidenceMetricSets>()});
}

// A failed or still running capture counts as existing as well, so a reference to its id is not
// treated as dead.
bool EvidenceComponent::evidenceExists(const std::u16string& id) const {
  if (evidenceStore_ && (evidenceStore_->find(id) || evidenceStore_->findFailure(id))) return true;
  return evidenceService_ && evidenceService_->findJob(id).has_value();
}

void EvidenceComponent::showEvidence(const std::u16string& id) {
  if (evidenceView_ != nullptr) evidenceView_->showRow(id);
}

mcp::EvidenceStart EvidenceComponent::captureEvidenceForAi(const mcp::EvidenceAsk& ask) {
  return captureSearchEvidenceForAi(*this, host_, ask);
}

void EvidenceComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<IAiEvidence>(*this);
  peers.offer<ITabMenuItems>(*this);
  peers.offer<IJobFeed>(*this);
  peers.offer<IIncidentEvidence>(*this);
  peers.offer<IJobEvidence>(*this);
  peers.offer<ISearchEvidence>(*this);
  peers.offer<IToolViewMaker>(*this);
  peers.offer<IReportedEvidence>(*this);
}

// Reports no change while there is no service; otherwise the answer is that of the feed's sync.
bool EvidenceComponent::syncJobFeed() {
  return evidenceService_ && evidenceJobFeed_.sync(*evidenceService_, host_.jobList(), preciseNow());
}

// The command's state does not depend on the store, so the Evidence view can be shown even in a
// window that keeps no evidence.
void EvidenceComponent::registerCommands(CommandTable& table) {
  table.add(
      cmd::kEvidenceView, [this](std::uint16_t) { toolViews_.showToolView(u"evidence", true); },
      [](std::uint16_t) { return CommandItemState{}; });
}

// The caller owns the view and `evidenceView_` is only a plain pointer to it, usable for as long
// as the caller keeps the view. The callbacks capture `this`, so the component in turn has to
// outlive the view.
std::unique_ptr<IToolView> EvidenceComponent::makeToolView() {
  auto view = std::make_unique<CEvidenceView>();
  evidenceView_ = view.get();
  view->listPackages = [this] {
    // While the store is opening the list is empty instead of being read; the refresh after the
    // opening fills it.
    if (!evidenceStore_ || evidenceStoreOpening_) return std::vector<EvidenceEntry>();
    return evidenceStore_->list(0, kListedPackages).entries;
  };
  view->listCaptures = [this] {
    // Only captures in progress are listed here. Finished ones show up through listPackages or
    // listFailures, so a row is not shown twice.
    std::vector<EvidenceJobStatus> running;
    if (evidenceService_)
      for (EvidenceJobStatus& status : evidenceService_->statuses())
        if (status.state == EvidenceJobState::capturing) running.push_back(std::move(status));
    return running;
  };
  view->listFailures = [this] {
    if (!evidenceStore_ || evidenceStoreOpening_) return std::vector<EvidenceFailureRecord>();
    return evidenceStore_->failures();
  };
  view->dismissFailure = [this](const std::u16string& id) {
    if (!evidenceStore_) return;
    evidenceStore_->dismissFailure(id);
    evidenceChanged();
  };
  view->packageDetails = [this](const std::u16string& id) { return evidencePackageDetails(id); };
  view->openPackage = [this](const std::u16string& id) { openEvidence(id); };
  view->revealPackage = [this](const std::u16string& id) {
    if (evidenceStore_) peers_->reveal.revealPath(evidenceStore_->packagePath(id));
  };
  view->verifyPackage = [this](const std::u16string& id) { verifyEvidence(id); };
  view->makeShareable = [this](const std::u16string& id) { shareableEvidence(id); };
  view->linkPackage = [this](const std::u16string& id) { linkEvidenceToIncident(id); };
  view->openSourceLog = [this](const std::u16string& id) { openEvidenceSourceLog(id); };
  view->deletePackage = [this](const std::u16string& id) { deleteEvidenceCommand(id); };
  view->keepPackage = [this](const std::u16string& id) { answerEvidenceDeletionRequest(id); };
  // Takes the service's job id, unlike the package actions above, which take a package id.
  view->cancelCapture = [this](std::uint64_t jobId) {
    if (evidenceService_) evidenceService_->cancel(jobId);
  };
  return view;
}

// Leaves the stored package as the source and writes a separate copy. The entry is needed for its
// recorded hash, and with the archive missing there is nothing to copy.
void EvidenceComponent::shareableEvidence(const std::u16string& id) {
  const std::optional<EvidenceEntry> entry = evidenceStore_ ? evidenceStore_->find(id) : std::nullopt;
  if (!entry || entry->archiveMissing) return;
  const std::optional<std::u16string> folder = chooseOutputFolder(
      host_.dialogOwner(), u"Create a shareable copy of the evidence package in this folder", u"Shareable",
      u"A shareable copy");
  // No folder means there is nothing to write to, so the action ends before any status text is
  // set.
  if (!folder) return;
  status_.setStatus(u"Writing a shareable copy of " + id + u"...", false);
  // Path, hash, folder and id are copied into the job, so the worker does not read the component
  // or the catalog entry while the window goes on using them.
  postEvidenceWork(
      executors_.backgroundExecutor(), evidenceOutcomes_, setup_.postServices,
      [path = evidenceStore_->packagePath(id), sha = entry->sha256, folder = *folder, id] {
        EvidenceOutcome outcome;
        outcome.id = id;
        auto written = writeShareableEvidence(path, sha, folder, preciseNow());
        outcome.failed = !written;
        outcome.message =
            written ? u"Shareable copy of " + id + u" (no local paths or node identity): " + *written
                    : u"The shareable copy was not made: " +
                          (written.problem().empty() ? errorText(written.error()) : written.problem());
        // Points the log line at the new copy, or at the chosen folder when no copy was made.
        outcome.path = written ? *written : folder;
        return outcome;
      });
}

// Builds the text from the most urgent part down: a pending deletion request, the last action's
// result, the archive's place and hash, then the readme. Each early return keeps what has been
// gathered so far, so a damaged package still shows its path and notes.
std::u16string EvidenceComponent::evidencePackageDetails(const std::u16string& id) const {
  if (!evidenceStore_ || evidenceStoreOpening_)
    return u"Evidence packages are kept by the main Varnek window.";
  const std::optional<EvidenceEntry> entry = evidenceStore_->find(id);
  if (!entry) return u"This package is no longer in the Evidence Store.";
  std::u16string text;
  if (!entry->delReq.empty())
    text += u"An AI client asked to delete this package - Delete confirms it, Keep rejects it.\n\n";
  if (evidenceOutcomes_) {
    if (const auto note = evidenceOutcomes_->notes.find(id); note != evidenceOutcomes_->notes.end())
      text += note->second + u"\n\n";
  }
  const std::u16string path = evidenceStore_->packagePath(id);
  if (entry->archiveMissing) return text + u"The archive is missing from the Evidence Store: " + path;
  text += u"Archive: " + path + u"\nArchive SHA-256: " + entry->sha256 + u"\n";
  if (!entry->incident.empty()) text += u"Linked incident: " + entry->incident + u"\n";
  auto opened = openEvidencePackage(path);
  if (!opened) {
    return text + u"\nThe package cannot be read: " +
           (opened.problem().empty() ? u"damaged" : opened.problem()) + u" - Verify says what is wrong.";
  }
  // A copy, because the note may be replaced for display. When the catalog's note is not empty and
  // differs from the one in the archive, the catalog's is shown; the archive is not changed.
  EvidenceManifest manifest = (*opened)->manifest;
  if (!entry->note.empty() && entry->note != manifest.note) manifest.note = entry->note;
  return text + u"\n" + writeEvidenceReadme(manifest, kReadmeListLimit);
}

void EvidenceComponent::openEvidence(const std::u16string& id) {
  if (!evidenceStore_) return;
  const std::u16string path = evidenceStore_->packagePath(id);
  // Below the output root a forensic session's opened texts stay with its evidence.
  const ForensicSession& forensic = forensicSession();
  // Each package gets its own subfolder named by its id, so texts with equal names from two
  // packages do not collide.
  const std::u16string folder = (forensic.hasOutputRoot ? forensic.outputRoot + u"/Evidence/Opened"
                                                        : temporaryEvidencePackagesFolder()) +
                                u"/" + id;
  status_.setStatus(u"Opening evidence package " + id + u"...", false);
  // Whether the folder is temporary is decided here on the window thread and passed by value, so
  // the worker does not consult the forensic session.
  postEvidenceWork(
      executors_.backgroundExecutor(), evidenceOutcomes_, setup_.postServices,
      [path, folder, id, temporary = !forensic.hasOutputRoot] {
        EvidenceOutcome outcome;
        outcome.id = id;
        // The log text goes below the temporary Varnek folder only while that is this user's alone.
        if (const Status base = temporary ? ensurePrivateDirectory(varnekTemporaryFolder()) : ok(); !base) {
          outcome.failed = true;
          outcome.message = u"The evidence cannot be opened: the temporary folder " +
                            varnekTemporaryFolder() + u" is not private (" + errorText(base.error()) + u")";
          outcome.path = path;
          return outcome;
        }
        auto files = extractEvidenceForTabs(path, folder);
        if (!files) {
          outcome.failed = true;
          outcome.message = u"The evidence cannot be opened: " +
                            (files.problem().empty() ? errorText(files.error()) : files.problem());
          outcome.path = path;
        } else if (files->empty()) {
          // A package without file text is not a failure: the message is informative, `failed`
          // stays false and no tab is opened.
          outcome.message = u"This package holds no file text (only events or metrics) - see its details.";
        } else {
          // With 35 sources the message reads "first 20 of 35" and the list is cut to 20. The
          // message has to be built before the resize, which would otherwise make the total 20
          // too. Up to 20 sources leave the message empty.
          if (files->size() > kOpenedTabsAtMost) {
            outcome.message =
                format(u"Opened the text of the first {} of {} sources as tabs - all of them are in {}",
                       kOpenedTabsAtMost, files->size(), folder);
            files->resize(kOpenedTabsAtMost);
          }
          outcome.files = std::move(*files);
          outcome.path = folder;
        }
        return outcome;
      });
}

// Checks a package in the background and reports twice: a short message for the status line and
// log, and a longer `detail` that evidencePackageDetails shows above the package's data. The job
// holds its own reference to the store.
void EvidenceComponent::verifyEvidence(const std::u16string& id) {
  if (!evidenceStore_) return;
  status_.setStatus(u"Verifying " + id + u"...", false);
  postEvidenceWork(
      executors_.backgroundExecutor(), evidenceOutcomes_, setup_.postServices, [store = evidenceStore_, id] {
        EvidenceOutcome outcome;
        outcome.id = id;
        outcome.path = store->packagePath(id);
        const std::optional<EvidenceVerification> verification = store->verify(id);
        const std::optional<EvidenceEntry> entry = store->find(id);
        // Both lookups have to succeed, since the recorded hash comes from the entry. The package
        // may have been deleted between the click and the job's run.
        if (!verification || !entry) {
          outcome.failed = true;
          outcome.message = u"There is no evidence package " + id;
          return outcome;
        }
        const std::u16string_view verdict =
            verificationVerdictName(static_cast<std::uint8_t>(verification->verdict));
        // An equal hash is claimed only when it was really computed: the flag must be set and the
        // text not empty, otherwise two empty hashes would pass as equal. Letter case is ignored
        // because hex digits may be written either way.
        const bool hashAsRecorded = verification->archiveHashChecked &&
                                    !verification->archiveSha256.empty() &&
                                    equalsIgnoreCase(verification->archiveSha256, entry->sha256);
        outcome.detail =
            format(u"Verified {}: {} - {} file{} checked{}", formatLocalTime(preciseNow(), true, true),
                   verdict, verification->artifactsChecked, evidencePlural(verification->artifactsChecked),
                   hashAsRecorded ? u", the archive's SHA-256 is the one recorded when it was saved" : u"");
        for (const std::u16string& problem : verification->problems) outcome.detail += u"\n  " + problem;
        outcome.message = format(u"Evidence {}: {}", id, verdict);
        // Any verdict other than valid is shown as a problem, even though the check itself ran to
        // its end.
        outcome.failed = verification->verdict != EvidenceVerdict::valid;
        return outcome;
      });
}

// Gate for both ways of saving from the window. The memory-only refusal comes first because no
// service exists in that mode either, and the general message below would then give the wrong
// reason.
bool EvidenceComponent::canSaveEvidence() {
  if (!peers_->forensic.refuseEvidenceInMemoryOnly(u"An evidence package")) return false;
  if (evidenceService_) return true;
  status_.setStatus(setup_.safeMode ? u"Evidence is not saved in safe mode."
                                    : u"Evidence packages are kept by the main Varnek window.",
                    true);
  return false;
}

// Prepares the dialog from a finished search, runs it, and turns the answers into a capture
// request. An empty `results` stands for the whole search, not for nothing.
void EvidenceComponent::saveSearchResultsAsEvidence(std::uint64_t searchId,
                                                    const std::vector<std::uint64_t>& results) {
  if (!canSaveEvidence()) return;
  SearchService& searches = host_.workspace()->searchService();
  const std::shared_ptr<SearchSession> session = searches.findSession(searchId);
  const std::optional<SessionSummary> summary = searches.summaryText(searchId);
  // Hits may still be arriving in an unfinished search, so its counts and the list of sources with
  // results would not hold.
  if (!session || !summary || !searchFinished(summary->state)) {
    status_.setStatus(u"Wait for the search to finish, then save its evidence.", true);
    return;
  }
  // The open tabs that hold none of the search's results.
  std::set<std::int32_t> withHits;
  {
    // The hits are shared with the search, so they are read under the session's lock. Only the
    // source numbers are copied; the lookups that follow run without it.
    std::lock_guard lock(session->mutex);
    for (const scan::Stored& hit : session->hits) withHits.insert(hit.source);
  }
  // Hits carry source numbers of the search, while the tabs are known by document id, so the
  // numbers are translated here. A source without a record is skipped.
  std::set<std::uint64_t> covered;
  for (const std::int32_t source : withHits)
    if (const std::optional<SourceRecord> record = session->storage->source(source))
      covered.insert(record->documentId);
  SaveEvidenceDialogInput input;
  // Files come first, event logs after them, and the dialog returns ids in this order. A log that
  // was searched without a hit is still offered, because only sources with stored hits count as
  // covered.
  for (const std::uint32_t documentId : host_.workspace()->fileDocumentIds())
    if (DocumentSession* document = host_.workspace()->findEntryById(documentId);
        document != nullptr && covered.count(documentId) == 0)
      input.otherSources.emplace_back(documentId, document->fileName() + u"  -  " + document->path());
  for (const std::uint32_t documentId : host_.workspace()->eventDocumentIds())
    if (EventLogSession* tab = host_.workspace()->findEntry(documentId);
        tab != nullptr && covered.count(documentId) == 0)
      input.otherSources.emplace_back(documentId, u"Event log: " + eventLogSourceUri(tab->source()));
  for (const MetricSet& set : peers_->capturableSets.evidenceMetricSets())
    input.metricSets.emplace_back(set.id, set.name);
  // Three selected results give 3; no selection gives the number the search stored.
  const std::uint64_t count = results.empty() ? summary->stored : results.size();
  input.headline =
      format(u"{} {} of search #{}: {}", formatThousands(count), count == 1 ? u"result" : u"results",
             searchId, describeQuery(summary->request, summary->regexDialect));
  // Applies when the search stored only part of its hits or ended in a state other than completed.
  if (summary->truncated || summary->state != SessionState::completed)
    input.headline += u" (the search is not complete: what it did not store is not saved)";
  if (count == 0)
    input.headline +=
        u" - nothing was found: the package keeps the search and every source it searched (its scope)";
  // Read here only to describe the redaction in the dialog. The service has its own reader in the
  // request context, so this result is not passed on.
  const Checked<std::vector<RedactionRule>> rules =
      loadEvidenceRedactionRules(redactionRulesFilePath(setup_.paths.dataFolder));
  if (rules) {
    // Counts only enabled rules: of three rules with one switched off, the text says "and 2 rules
    // of yours".
    const auto own = static_cast<std::size_t>(
        std::count_if(rules->begin(), rules->end(), [](const RedactionRule& rule) { return rule.enabled; }));
    input.redactionText = format(
        u"Redaction: ON - Authorization / Bearer headers, JWTs, passwords and connection-string passwords, "
        u"API "
        u"keys, private keys{} are replaced before anything is written.",
        own == 0 ? std::u16string() : format(u" and {} rule{} of yours", own, evidencePlural(own)));
  } else {
    input.redactionText = u"Redaction rules cannot be read - nothing will be saved: " + rules.problem();
  }
  input.storeText = u"Saved in the Evidence Store: " + evidenceStore_->config().root;
  // The numbers and the parsed-records choice carry over from the last accepted dialog. Note,
  // extra sources and Metric Sets start empty each time, since they belong to one package.
  SaveEvidenceChoices choices;
  choices.recordsBefore = evidenceRecordsBefore_;
  choices.recordsAfter = evidenceRecordsAfter_;
  choices.secondsBefore = evidenceSecondsBefore_;
  choices.secondsAfter = evidenceSecondsAfter_;
  choices.includeParsedRecords = evidenceParsedRecords_;
  if (!askSaveEvidence(host_.dialogOwner(), input, choices)) return;
  // Remembered as soon as the dialog is accepted, even if the capture is refused further down, so
  // a second attempt starts from the same values.
  evidenceRecordsBefore_ = choices.recordsBefore;
  evidenceRecordsAfter_ = choices.recordsAfter;
  evidenceSecondsBefore_ = choices.secondsBefore;
  evidenceSecondsAfter_ = choices.secondsAfter;
  evidenceParsedRecords_ = choices.includeParsedRecords;
  EvidencePackageRequest request;
  request.searchId = searchId;
  request.resultIndexes = results;
  request.recordsBefore = choices.recordsBefore;
  request.recordsAfter = choices.recordsAfter;
  // The dialog works in seconds and the request in milliseconds: the largest value, 21,600,
  // becomes 21,600,000.
  request.timeBeforeMs = static_cast<std::int64_t>(choices.secondsBefore) * 1000;
  request.timeAfterMs = static_cast<std::int64_t>(choices.secondsAfter) * 1000;
  request.parsedRecords = choices.includeParsedRecords;
  request.correlatedSources = choices.extraSources;
  request.metricSets = choices.metricSets;
  request.note = choices.note;
  // On refusal startEvidenceCapture has already put the reason in the status line, so this returns
  // without overwriting it.
  if (!startEvidenceCapture(std::move(request))) return;
  status_.setStatus(
      format(u"Saving evidence of search #{} - the Evidence tab shows it when it is done.", searchId), false);
  evidenceChanged();
}

// Needs a live `evidenceService_`, which both callers get from canSaveEvidence. The request is
// first resolved against the workspace, then offered to the service, and either step can refuse.
// True means the capture was admitted, not saved; its end is reported by evidenceWorkDone.
bool EvidenceComponent::startEvidenceCapture(EvidencePackageRequest request) {
  Checked<EvidenceCaptureRequest> capture =
      evidenceService_->requestCapture(std::move(request), *host_.workspace());
  if (!capture) {
    status_.setStatus(u"Evidence not saved: " + capture.problem(), true);
    return false;
  }
  if (const auto admitted = evidenceService_->admit(std::move(*capture)); !admitted) {
    status_.setStatus(u"Evidence not saved: " + admitted.problem(), true);
    return false;
  }
  return true;
}

void EvidenceComponent::addTabMenuItems(QMenu& menu, TabMenuPlace place, std::uint32_t viewId) {
  if (place != TabMenuPlace::Keeps) return;
  // Memory-only Forensic Mode keeps no evidence; the command says why instead of staying grey.
  const bool memoryOnly = forensicSession().active && !forensicSession().hasOutputRoot;
  // Both the workspace and the view can be missing; the item is then added but greyed.
  const ViewState* view = host_.workspace() ? host_.workspace()->findView(viewId) : nullptr;
  ui::addMenuCommand(menu, kSaveWholeFileAsEvidence,
                     menuTextWithShortcut(u"Save Whole File as E&vidence...", kSaveWholeFileAsEvidence))
      ->setEnabled((evidenceService_ != nullptr || memoryOnly) && view != nullptr &&
                   host_.workspace()->findEntryById(view->documentId) != nullptr);
}

bool EvidenceComponent::takeTabMenuCommand(int commandId, std::uint32_t viewId) {
  // Other ids are left for whoever else handles the tab menu.
  if (commandId != kSaveWholeFileAsEvidence) return false;
  const ViewState* view = host_.workspace() ? host_.workspace()->findView(viewId) : nullptr;
  saveWholeFileAsEvidence(view != nullptr ? view->documentId : 0);
  return true;
}

// Asks for confirmation, then starts a capture of one complete file instead of a search's records.
void EvidenceComponent::saveWholeFileAsEvidence(std::uint32_t documentId) {
  if (!canSaveEvidence()) return;
  // Looked up again because this receives only an id, and the id may no longer belong to an open
  // file.
  DocumentSession* document = host_.workspace()->findEntryById(documentId);
  if (document == nullptr) return;
  ui::MessageDlgOptions options;
  options.title = u"Save Whole File as Evidence";
  options.heading = format(u"Save the whole of {} ({}) as evidence?", document->fileName(),
                           formatByteSize(document->size()));
  options.text = format(
      u"Only when the whole log is really needed (a vendor asks for it): Save as Evidence in Search Results "
      u"keeps just the records that matter. The file is read from the file object Varnek has open - up to "
      u"its "
      u"current end - at most {} per second in the background, redacted line by line (secrets never stored) "
      u"and compressed as it is written. The package is kept until you delete it; the limit for one "
      u"full-file "
      u"package is {}.",
      formatByteSize(kDefaultWholeFileReadRate),
      formatByteSize(evidenceStore_ ? evidenceStore_->config().maxFullFileBytes : 0));
  options.icon = 1;
  options.buttons = {{ui::kIdYes, u"&Save Evidence"}};
  // Enter alone must not start a capture of a whole file, so Cancel is the default and any answer
  // other than Save Evidence ends here.
  options.defaultButton = ui::kIdCancel;
  if (ui::showMessageDlg(host_.dialogOwner(), options).button != ui::kIdYes) return;
  EvidencePackageRequest request;
  // Marks the request as one for a whole file and names its document; search id and result indexes
  // are left at their defaults.
  request.wholeFile = true;
  request.wholeFileSource = documentId;
  if (!startEvidenceCapture(std::move(request))) return;
  status_.setStatus(u"Saving the whole of " + document->fileName() +
                        u" as evidence - the Evidence tab shows its progress (Cancel there stops it).",
                    false);
  // The progress and the Cancel action for this capture are in the Evidence view, so it is brought
  // up right after the start.
  toolViews_.showToolView(u"evidence", false);
  evidenceChanged();
}

void EvidenceComponent::subscribe(FrameEvents& events) {
  // The posts made by workers, the store and the capture service lead here, which puts the
  // handling of their results on the window thread.
  events.messages.subscribe(FrameMessage::ServicesReady, [this](std::uint64_t) { onEvidenceServices(); });
}

}  // namespace qv::app
