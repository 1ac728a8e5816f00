/*
 * Builds the workspace's services, opens and closes documents, and winds everything down in a
 * fixed order. An open first looks for a document that already shows the same thing; failing that
 * it makes a session under a fresh id, and storeSession files it and gives it a view in the
 * requested or active pane. File, event-log and metrics documents sit in separate maps keyed by
 * document id, and a view points to its document by id alone. One shared flag gates the callbacks
 * to the window, and the state refuses new opens from the moment stopping begins.
 */
#include "workspace/model/Workspace.h"

#include <algorithm>

#include "documents/live/CompareFileIdentity.h"
#include "eventlog/channel/OpenEventChannel.h"
#include "os/metrics/ProcMetricProvider.h"
#include "sources/file/FileIdentity.h"
#include "sources/file/PathHelpers.h"
#include "workspace/open/MetricSource.h"
#include "workspace/searchhost/WorkspaceSearchHost.h"

namespace qv {
namespace {

// Calls `callback` only while the workspace is alive, so no notification leaves it once it stops.
template <typename... Args>
std::function<void(Args...)> whileAlive(const std::shared_ptr<std::atomic<bool>>& alive,
                                        std::function<void(Args...)> callback) {
  // An empty callback stays empty, so code holding it can still test whether there is one; a
  // wrapper around it would look callable and throw when called.
  if (!callback) return {};
  // The lambda holds its own reference to the flag, so a task that outlives the workspace still
  // reads valid memory. The acquire load pairs with the release store in stop().
  return [alive, callback = std::move(callback)](Args... args) {
    if (alive->load(std::memory_order_acquire)) callback(args...);
  };
}

}  // namespace

// The initializers rely on the order of the member declarations: alive_ comes before the callback
// members, so whileAlive copies a flag that already exists.
Workspace::Workspace(const Settings& settings, TaskExecutor& firstExecutor, TaskExecutor& secondExecutor,
                     Callbacks callbacks, std::shared_ptr<IMetricProvider> metricProvider)
    : alive_(std::make_shared<std::atomic<bool>>(true)),
      settings_(settings),
      firstExecutor_(firstExecutor),
      secondExecutor_(secondExecutor),
      onDocumentChanged_(whileAlive(alive_, std::move(callbacks.documentChanged))),
      onViewJobProgress_(whileAlive(alive_, std::move(callbacks.viewJobProgress))),
      onEventDocumentChanged_(whileAlive(alive_, std::move(callbacks.eventDocumentChanged))),
      onSearchesChanged_(whileAlive(alive_, std::move(callbacks.searchesChanged))),
      onMetricsChanged_(whileAlive(alive_, std::move(callbacks.metricsChanged))),
      eventChannelFactory_(os::openEventChannel) {
  activePaneId_ = layout_.firstPaneId();
  metricProvider_ = metricProvider ? std::move(metricProvider) : std::make_shared<os::ProcMetricProvider>();
  metricService_ = std::make_unique<MetricService>(metricProvider_, &secondExecutor_, onMetricsChanged_);
  installMetricsEngineReader();
  // The search service gets only a raw pointer to this host, so the host is made first; being
  // declared before the service, it is also destroyed after it.
  searchHost_ = std::make_unique<WorkspaceSearchHost>(*this);
  SearchService::Setup searches = std::move(callbacks.searches);
  // Replaces whatever notifier the caller put in the setup, so that search news passes the alive
  // check too.
  searches.notifier = onSearchesChanged_;
  // The cap is applied while the value is still unsigned: a setting of 2^63 or more would turn
  // negative in the cast, whereas here it becomes kMaxKeepLimit first.
  searches.keepLimit = SearchService::keepLimitOf(static_cast<std::int64_t>(
      std::min<std::uint64_t>(settings_.search.sessions, SearchService::kMaxKeepLimit)));
  searches.interactiveSpeed = settings_.search.interactiveSpeed;
  searchService_ = std::make_unique<SearchService>(searchHost_.get(), &secondExecutor_, std::move(searches));
}

Workspace::~Workspace() {
  // After an earlier stop() or shutdown() this is skipped and only the releasing below remains.
  if (state_ == State::Running) stop();
  // Each document releases its consumer, so the service goes after them; a pass still queued holds
  // the service's state and does nothing once it is stopped.
  metricsDocuments_.clear();
  metricService_.reset();
  displayNames_.clear();
  countOrder_.clear();
  countJobs_.clear();
  findJobs_.clear();
  views_.clear();
  eventChannelFactory_ = nullptr;
  eventDocuments_.clear();
  for (auto& [id, session] : fileDocuments_) session->teardown();
  fileDocuments_.clear();
}

void Workspace::stop() {
  // Only the first call does the work, so shutdown() and the destructor may follow an explicit
  // stop().
  if (state_ != State::Running) return;
  // Set before anything is wound down, so checkRunning() already refuses an open attempted during
  // the steps below.
  state_ = State::Stopping;
  searchService_->shutdown();
  metricService_->stop();
  alive_->store(false, std::memory_order_release);
  // Running jobs end at their next slice; their entries stay until shutdown.
  for (auto& [id, job] : findJobs_) job->cancel->store(true, std::memory_order_release);
  for (auto& [id, job] : countJobs_) job->cancel->store(true, std::memory_order_release);
  // These finds advance only when the window thread steps them, so dropping them ends them; there
  // is no task to signal.
  eventFinds_.clear();
  // The sessions' jobs see the flag at their next step; the sessions are torn down when they close.
  for (auto& [id, session] : fileDocuments_)
    if (session->job()) session->job()->stop->store(true, std::memory_order_release);
  // An event-log document stops its reader only by going; its views stay until they close.
  eventCloseMs_ = closeEventDocuments();
}

std::uint64_t Workspace::shutdown() {
  // Does nothing if the workspace was stopped before; the time returned below is the one that
  // first stop() stored, so a repeated call gives the same number.
  stop();
  metricService_->stopAll();
  // A task still running holds its own reference to its job.
  findJobs_.clear();
  countJobs_.clear();
  // Lists the views that have a count job, so it is emptied together with the jobs.
  countOrder_.clear();
  state_ = State::Stopped;
  return eventCloseMs_;
}

// Searches file documents only: the id of an event-log or metrics document gives null. The session
// stays owned by the map, and the pointer ends with closeDocument().
DocumentSession* Workspace::findEntryById(std::uint32_t documentId) const {
  const auto it = fileDocuments_.find(documentId);
  return it == fileDocuments_.end() ? nullptr : it->second.get();
}

ViewState* Workspace::findView(std::uint32_t viewId) {
  // Each view is held through its own pointer, so the address returned stays valid while other
  // views come and go, until this view itself is closed.
  const auto it = views_.find(viewId);
  return it == views_.end() ? nullptr : it->second.get();
}

const ViewState* Workspace::findView(std::uint32_t viewId) const {
  return const_cast<Workspace*>(this)->findView(viewId);
}

ViewState* Workspace::activeView() {
  const LayoutNode* pane = layout_.findPane(activePaneId_);
  // The empty check also protects the clamp below, where size() - 1 would wrap around for a pane
  // without tabs.
  if (!pane || pane->pane().tabs.empty()) return nullptr;
  const auto& tabs = pane->pane().tabs;
  // An active index past the end falls back to the last tab: with 3 tabs and active 5, tab 2 is
  // taken.
  return findView(tabs[std::min<std::uint64_t>(pane->pane().active, tabs.size() - 1)]);
}

std::u16string Workspace::displayNameOf(std::uint32_t viewId) const {
  const auto it = displayNames_.find(viewId);
  return it == displayNames_.end() ? std::u16string() : it->second;
}

std::vector<std::uint32_t> Workspace::viewsOfDocument(std::uint32_t documentId) const {
  std::vector<std::uint32_t> ids;
  // The map is ordered by id, so the result ascends and its front is the lowest view id, the one
  // showDocument() activates.
  for (const auto& [id, view] : views_)
    if (view->documentId == documentId) ids.push_back(id);
  return ids;
}

std::vector<std::uint32_t> Workspace::fileDocumentIds() const {
  std::vector<std::uint32_t> ids;
  for (const auto& [id, session] : fileDocuments_) ids.push_back(id);
  return ids;
}

std::optional<std::uint32_t> Workspace::findDocumentByIdentity(const FileIdentity& identity) const {
  // An empty identity matches nothing; otherwise files whose identity could not be read would pass
  // for one another.
  if (isEmptyIdentity(identity)) return std::nullopt;
  for (const auto& [id, session] : fileDocuments_)
    if (session->identity() == identity) return id;
  return std::nullopt;
}

// Paths compare exactly: on Linux two names that differ in case are two files.
std::optional<std::uint32_t> Workspace::findOpenDocument(std::u16string_view path) const {
  for (const auto& [id, session] : fileDocuments_)
    if (!session->options().archiveMember && session->path() == path) return id;
  return std::nullopt;
}

DocumentSession* Workspace::sessionByPath(std::u16string_view key) const {
  for (const auto& [id, session] : fileDocuments_)
    if (session->path() == key) return session.get();
  return nullptr;
}

std::uint64_t Workspace::estimatedMemoryBytes() const {
  std::uint64_t bytes = 0;
  for (const auto& [id, session] : fileDocuments_) bytes += session->memoryUse();
  for (const auto& [id, document] : eventDocuments_) bytes += document->memoryEstimate();
  return bytes;
}

DocumentOpenParameters Workspace::openParameters(const OpenOptions& options) const {
  return makeOpenParameters(options, settings_, customFormats_, folderConfigurations_);
}

Status Workspace::checkRunning() const {
  // An empty Status means success, so callers test it with `!running` and pass the error on.
  if (state_ != State::Running) return makeError(ErrorKind::Cancelled, "workspace stopping");
  return {};
}

std::uint32_t Workspace::targetPane(const OpenOptions& options) const {
  return options.paneGiven ? options.pane : activePaneId_;
}

WorkspaceOpenResult Workspace::showDocument(std::uint32_t documentId, const OpenOptions& options) {
  const std::vector<std::uint32_t> views = viewsOfDocument(documentId);
  // With a view already open, the pane and paused start in the options are ignored: that tab is
  // activated where it stands. Only a document without views gets a new one.
  if (!views.empty()) {
    const auto pane = activateDocument(views.front());
    return {documentId, views.front(), pane.value_or(0), true};
  }
  const std::uint32_t viewId = createViewState(documentId, targetPane(options), options.startPaused);
  return {documentId, viewId, layout_.findLeafOf(viewId).paneId, true};
}

WorkspaceOpenResult Workspace::storeSession(std::unique_ptr<DocumentSession> session,
                                            const OpenOptions& options) {
  // Read before the session is moved into the map, which leaves the local pointer null.
  const std::uint32_t documentId = session->id();
  session->timeLookups().setInteractiveExecutor(&secondExecutor_);
  // Only a choice other than Auto is recorded, so a document without an entry is one that keeps
  // the default.
  if (options.refresh && options.refresh->kind != RefreshKind::Auto)
    refreshModes_[documentId] = *options.refresh;
  fileDocuments_.emplace(documentId, std::move(session));
  const std::uint32_t viewId = createViewState(documentId, targetPane(options), options.startPaused);
  return {documentId, viewId, layout_.findLeafOf(viewId).paneId, false};
}

Result<WorkspaceOpenResult> Workspace::openDocument(std::u16string_view path, const OpenOptions& options) {
  // The checks run in a set order: running, then reuse, then the tab limit, then creation. A tab
  // that is already open can therefore still be shown when no further one may be added.
  if (auto running = checkRunning(); !running) return running.error();
  const std::u16string full = fullPathName(path);
  if (!options.alwaysNew) {
    std::optional<std::uint32_t> found;
    if (options.member) {
      // Archive entries are found by their key only: the archive's identity is every entry's.
      if (const DocumentSession* session = sessionByPath(options.member->displayPath()))
        found = session->id();
    } else {
      found = findOpenDocument(full);
      if (!found) {
        // The path did not match, but the same file may be open under another path; its identity
        // tells. For a file that does not exist the identity is not consulted.
        const PathObservation observation = fileIdentityOf(full);
        if (observation.exists) found = findDocumentByIdentity(observation.identity);
      }
    }
    if (found) return showDocument(*found, options);
  }
  // Reached when the entry is not open yet or a new tab was demanded. A path alone cannot supply
  // an entry's bytes, so openVirtual() has to be used.
  if (options.member)
    return makeError(ErrorKind::InvalidArgument, "openDocument: an archive entry needs its source");
  if (!checkNewTab()) return makeError(ErrorKind::LimitExceeded, "workspace: at most 256 tabs");
  // The id is spent even if the session cannot be created: when document 5 fails to open, the next
  // attempt gets 6.
  const std::uint32_t documentId = nextDocumentId_++;
  auto session = createDocumentSession(documentId, full, toDocumentOptions(openParameters(options)),
                                       &firstExecutor_, onDocumentChanged_);
  if (!session) return session.error();
  return storeSession(std::move(*session), options);
}

Result<WorkspaceOpenResult> Workspace::openVirtual(std::unique_ptr<FileSource> source,
                                                   const OpenOptions& options) {
  if (auto running = checkRunning(); !running) return running.error();
  if (!options.member) return makeError(ErrorKind::InvalidArgument, "openVirtual: no archive member");
  // On reuse the source passed in is simply destroyed on return, as the open session has its own;
  // the caller has given it up either way.
  if (!options.alwaysNew)
    if (const DocumentSession* session = sessionByPath(options.member->displayPath()))
      return showDocument(session->id(), options);
  if (!checkNewTab()) return makeError(ErrorKind::LimitExceeded, "workspace: at most 256 tabs");
  const std::uint32_t documentId = nextDocumentId_++;
  auto session =
      DocumentSession::openVirtual(documentId, std::move(source), toDocumentOptions(openParameters(options)),
                                   &firstExecutor_, onDocumentChanged_);
  if (!session) return session.error();
  return storeSession(std::move(*session), options);
}

Result<WorkspaceOpenResult> Workspace::attachSource(const SourceDescriptor& source,
                                                    const OpenOptions& options) {
  // Files go first because openDocument() makes the running check itself.
  if (source.kind == DocumentKind::File) return openDocument(source.path, options);
  if (auto running = checkRunning(); !running) return running.error();
  if (source.kind == DocumentKind::Metrics) return attachMetrics(source, options);
  return attachEventLog(source, options);
}

void Workspace::closeDocument(std::uint32_t documentId) {
  // An event-log document's destruction joins its reader.
  if (eventDocuments_.erase(documentId) != 0) return;
  // The id is tried in one map after another, and an id found in none changes nothing. Views are
  // not touched here, which is why dropDocumentIfUnused() first makes sure that none is left.
  if (metricsDocuments_.erase(documentId) != 0) return;
  const auto it = fileDocuments_.find(documentId);
  if (it == fileDocuments_.end()) return;
  // The session is torn down while still in the map and destroyed only afterwards, the same order
  // the destructor follows.
  it->second->teardown();
  fileDocuments_.erase(it);
  refreshModes_.erase(documentId);
}

void Workspace::dropDocumentIfUnused(std::uint32_t documentId) {
  // Meant to be called once a view has left views_: of two views on document 3, closing the first
  // still leaves one in the list, so the document stays until the second goes.
  if (viewsOfDocument(documentId).empty()) closeDocument(documentId);
}

ScanReadOptions Workspace::scanReadOptions() const {
  // What a tab opened with no choices of its own would be read with.
  const DocumentOptions document =
      toDocumentOptions(makeOpenParameters(OpenOptions{}, settings_, customFormats_, folderConfigurations_));
  ScanReadOptions options;
  options.encoding = document.encoding;
  options.customFormats = document.customFormats;
  options.customDelimiter = document.customDelimiter;
  options.customHeader = document.customHeader;
  options.customPattern = document.customPattern;
  options.lineLimit = document.lineLimit;
  return options;
}

scan::FolderOpenOptions Workspace::defaultOpenOptions() const {
  // Derived from scanReadOptions() rather than from the settings, so folder scans and other
  // readers outside a tab cannot drift apart in encoding, delimiter, header, pattern or line
  // limit.
  const ScanReadOptions read = scanReadOptions();
  scan::FolderOpenOptions options;
  options.probe.encoding = static_cast<EncodingChoice>(read.encoding);
  options.probe.contextOptions.delimiter = read.customDelimiter;
  options.probe.contextOptions.header = read.customHeader;
  options.probe.contextOptions.pattern = read.customPattern;
  options.lineLimit = read.lineLimit;
  return options;
}

}  // namespace qv
