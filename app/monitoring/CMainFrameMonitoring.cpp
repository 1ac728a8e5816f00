// Files watched without a tab: the monitored sources of the settings and the files the running alerts
// watch are kept open as background documents, each live through its own watch, so that their new
// lines reach the alerts as those of a tab do. A file that cannot be opened yet waits with a watch and
// opens when it appears; one that is no regular file (a FIFO, a device) is refused.

#include <QTimer>

#include <algorithm>

#include "alerts/live/DocumentLiveAlerts.h"
#include "app/alerts/AlertsComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/monitoring/BackgroundDocuments.h"
#include "app/monitoring/WantedMonitoring.h"
#include "app/problems/ProblemKey.h"
#include "app/series/SeriesComponent.h"
#include "core/base/Format.h"
#include "core/log/AppLog.h"
#include "core/tasks/TaskExecutor.h"
#include "documents/series/SeriesChoice.h"
#include "series/patterns/NamePattern.h"
#include "sources/file/PathHelpers.h"
#include "sources/gate/AsyncReadGate.h"
#include "sources/watch/TailMonitor.h"
#include "workspace/model/Workspace.h"
#include "workspace/open/DocumentOpenParameters.h"

namespace qv::app {
namespace {

// One half of the problem key; the path is the other. A refusal and a failed open of one path use
// the same key, so one clearProblem call for that path covers both.
constexpr std::u16string_view kMonitorOpenProblem = u"monitor-open";
constexpr auto kMonitoringCategory = static_cast<std::uint8_t>(ProblemSource::Monitoring);

}  // namespace

// Made on first use. Code that only asks or tears down tests the pointer instead, so that a
// question does not create the set.
BackgroundDocuments& CMainFrame::backgroundDocuments() {
  if (!backgroundDocuments_) backgroundDocuments_ = std::make_shared<BackgroundDocuments>();
  return *backgroundDocuments_;
}

// A path whose network probe is still running sits in the waiting set and counts as well; a
// refused path does not.
std::uint64_t CMainFrame::backgroundMonitoredCount() const {
  if (!backgroundDocuments_) return 0;
  return backgroundDocuments_->documents().size() + backgroundDocuments_->waiting().size();
}

// The id alone decides who is asked: a background id is not looked up in the workspace, nor a
// tab's id among the background documents. Null when the owner does not exist yet or has no such
// session.
DocumentSession* CMainFrame::findAnySession(std::uint32_t documentId) const {
  if (BackgroundDocuments::isBackgroundId(documentId))
    return backgroundDocuments_ ? backgroundDocuments_->session(documentId) : nullptr;
  return workspace_ ? workspace_->findEntryById(documentId) : nullptr;
}

// The settings win when an alert watches the same file. Only the settings' paths are made full
// here, so `path` must be a full path already. The result points into settings_ or
// alertWatchList_; openMonitoredSources replaces the latter, so do not keep the pointer past the
// next update.
const MonitoredSource* CMainFrame::findMonitoredSource(const std::u16string& path) const {
  for (const MonitoredSource& source : settings_.monitoredSources)
    if (fullPathName(source.path) == path) return &source;
  for (const MonitoredSource& entry : alertWatchList_)
    if (entry.path == path) return &entry;
  return nullptr;
}

// Several requests before the timer fires end in one pass.
void CMainFrame::scheduleMonitoringUpdate() {
  if (monitoringUpdatePending_) return;
  monitoringUpdatePending_ = true;
  // After the change that asked for it has settled (a tab's document is gone only once it closed).
  QTimer::singleShot(0, this, [this] {
    // Cleared before the pass, so that a request made while it runs schedules another pass instead
    // of being swallowed.
    monitoringUpdatePending_ = false;
    openMonitoredSources();
  });
}

// Brings the background documents in line with what is wanted now: first whatever is no longer
// wanted is closed or dropped, then the rest is opened. Paths already open, waiting or refused are
// skipped, so the pass can be repeated at any time.
void CMainFrame::openMonitoredSources() {
  if (!workspace_ || !tailMonitor_ || exiting_ || role_ == WindowRole::Linked) return;
  BackgroundDocuments& background = backgroundDocuments();
  const bool safeMode = start_->global.safeMode;
  alertWatchList_ = safeMode ? std::vector<MonitoredSource>() : alertWatchList(alerts().alertDefinitions());
  // Done before the list is used below; findMonitoredSource reads the same list later, so the
  // wanted paths and the lookups agree.
  followMovedMonitorPaths(alertWatchList_);

  WantedMonitoringInput input;
  input.safeMode = safeMode;
  input.settingsSources = settings_.monitoredSources;
  input.alertWatchList = alertWatchList_;
  // Archive members are left out, so a tab on one does not count as a tab on that path.
  for (const std::uint32_t id : workspace_->fileDocumentIds())
    if (const DocumentSession* session = workspace_->findEntryById(id);
        session != nullptr && !session->options().archiveMember)
      input.tabPaths.push_back(session->path());
  // A file its series has moved on from is kept out of the input here and spared by the closing
  // loop below: it is no longer wanted, but its last lines may still be unread.
  for (std::u16string& path : background.documentPaths())
    if (!isPreviousSeriesFile(path)) input.backgroundPaths.push_back(std::move(path));
  const std::vector<WantedSource> wanted = wantedMonitoredSources(input);
  const auto isWanted = [&](const std::u16string& path) {
    return std::any_of(wanted.begin(), wanted.end(),
                       [&](const WantedSource& entry) { return entry.path == path; });
  };

  for (const std::u16string& path : background.documentPaths())
    if (!isWanted(path) && !isPreviousSeriesFile(path)) closeBackgroundDocument(path);
  // A copy, because stopWaiting changes the set while the loop runs.
  const std::map<std::u16string, std::uint64_t> waiting = background.waiting();
  for (const auto& [path, watch] : waiting) {
    if (isWanted(path)) continue;
    clearProblem(problemKey(kMonitorOpenProblem, path));
    background.stopWaiting(path);
    // Key 0 marks a path whose network probe has not answered; it has no watch to remove.
    if (watch != 0) tailMonitor_->remove(watch);
  }
  std::set<std::u16string>& refused = background.refused();
  // A refusal lasts as long as the path stays wanted. Once forgotten here, the path is looked at
  // afresh if something asks for it again.
  for (auto it = refused.begin(); it != refused.end();) {
    if (isWanted(*it)) {
      ++it;
      continue;
    }
    clearProblem(problemKey(kMonitorOpenProblem, *it));
    it = refused.erase(it);
  }

  for (const WantedSource& entry : wanted) {
    if (background.hasDocument(entry.path) || background.waiting().count(entry.path) != 0 ||
        refused.count(entry.path) != 0)
      continue;
    // False has several meanings, which the two sets tell apart. A missing local file is in
    // neither, so it gets a watch below; a share still being probed is already waiting with key 0.
    if (openBackgroundSource(entry.path, 0, &entry.source)) continue;
    // Still asking its share, or refused for what it is: nothing to wait for here.
    if (background.waiting().count(entry.path) != 0 || refused.count(entry.path) != 0) continue;
    background.wait(entry.path, tailMonitor_->addFile(entry.path, entry.source.refresh));
    registerSeriesWatch(entry.path, entry.source);
  }
  // Comes after the loop, when the set of waiting paths is settled for this pass.
  pruneSeriesWatches();
  updateTrayIcon();
}

// True means the path is refused and the caller must stop. A missing path is not refused: it may
// still turn into a regular file, so the caller goes on and waits for it.
bool CMainFrame::refuseIrregularFile(const std::u16string& path, const PathObservation& seen) {
  if (!seen.exists || seen.regular) return false;
  BackgroundDocuments& background = backgroundDocuments();
  if (const auto watch = background.stopWaiting(path); watch && *watch != 0) tailMonitor_->remove(*watch);
  // The insert succeeds only the first time, so the log line and the problem are not repeated for
  // a path already refused.
  if (background.refused().insert(path).second) {
    // Reading a FIFO or a device in the background would take what another reader is owed, or never end.
    appLog(LogCategory::Monitoring, u"Monitored path is no regular file - it is not monitored", path);
    setProblem(FrameProblem{problemKey(kMonitorOpenProblem, path),
                            u"Monitored path is no regular file (a folder, FIFO, socket or device) - Varnek "
                            u"does not monitor it",
                            path, kProblemError, kMonitoringCategory,
                            ProblemTarget{ProblemTargetKind::Reveal, parentPath(path), {}}});
  }
  return true;
}

// `watch` is 0 for a first attempt, or the key of the watch that reported a waiting file, which
// the opened document then takes over. With a null `source` the entry is looked up by path. False
// covers a failure, a refusal and an open put off until a probe answers.
bool CMainFrame::openBackgroundSource(const std::u16string& path, std::uint64_t watch,
                                      const MonitoredSource* source, std::optional<std::u16string> seriesTag,
                                      std::optional<FormatReference> format) {
  if (!workspace_ || !tailMonitor_ || exiting_) return false;
  if (source == nullptr) source = findMonitoredSource(path);
  if (source == nullptr) return false;
  BackgroundDocuments& background = backgroundDocuments();

  // A share that does not answer must not hold the window: its first look runs on a worker, and the
  // open goes on once it answered.
  if (watch == 0 && classifyPathLocation(path) == PathLocation::Network && !probeRetry_) {
    const bool deferred = probeNetworkPath(path, [this, path](const PathObservation& seen) {
      BackgroundDocuments& pending = backgroundDocuments();
      // The entry with key 0 is this probe's claim on the path. If it is gone, or a real watch has
      // taken its place, the answer is out of date and is dropped.
      const auto waiting = pending.waiting().find(path);
      if (waiting == pending.waiting().end() || waiting->second != 0) return;
      pending.stopWaiting(path);
      if (refuseIrregularFile(path, seen)) return;
      const MonitoredSource* current = findMonitoredSource(path);
      if (current == nullptr) return;
      bool opened = false;
      if (seen.exists) {
        // Set only around this call, so that the open does not probe the same share again and put
        // itself off without end.
        probeRetry_ = true;
        opened = openBackgroundSource(path, 0, current);
        probeRetry_ = false;
      } else {
        reportBackgroundOpenFailure(path, errorFromCode(static_cast<int>(seen.error), "monitor"));
      }
      // The claim was given up above, so a path that did not open needs a real watch now, or
      // nothing would try it again.
      if (!opened && pending.waiting().count(path) == 0 && pending.refused().count(path) == 0)
        pending.wait(path, tailMonitor_->addFile(path, current->refresh));
    });
    if (deferred) {
      // Keeps openMonitoredSources from starting a second probe, and is the entry the callback
      // looks for: an answer handled before it exists would be dropped.
      background.wait(path, 0);
      return false;
    }
  }
  // O_PATH looks never block, not even on a FIFO.
  if (classifyPathLocation(path) != PathLocation::Network && refuseIrregularFile(path, fileIdentityOf(path)))
    return false;

  OpenOptions options;
  options.encoding = source->encoding;
  if (!source->format.empty()) options.format = parseFormatReference(source->format);
  // A format handed in by the caller replaces the source's own.
  if (format) options.format = std::move(format);
  if (source->refresh.kind != RefreshKind::Auto) options.refresh = source->refresh;
  DocumentOptions documentOptions = toDocumentOptions(workspace_->openParameters(options));
  documentOptions.followOriginal = source->followOriginal;

  // Taken before the file is opened, because the change callback needs it; the scanner and the
  // series are filed under the same id.
  const std::uint32_t sessionId = background.takeSessionId();
  Result<std::unique_ptr<DocumentSession>> created = [&] {
    const NonBlockingReadScope noWaiting;
    // The callback tests `alive` before it uses the frame, and posts the id rather than the
    // session, which may be closed by the time the message is handled.
    return createDocumentSession(sessionId, path, std::move(documentOptions), backgroundExecutor_.get(),
                                 [frame = this, alive = alive_](std::uint32_t id) {
                                   if (alive->load())
                                     postFrameMessage(frame, FrameMessage::DocumentChanged, id);
                                 });
  }();
  if (!created) {
    // Only the first failure is told; the retries of a waiting file are silent.
    if (watch == 0) reportBackgroundOpenFailure(path, created.error());
    // Nothing has been registered yet, so a waiting entry and its watch stay as they were and the
    // next observation tries again.
    return false;
  }
  std::unique_ptr<DocumentSession> session = std::move(*created);
  session->setInteractiveExecutor(normalExecutor_.get());
  clearProblem(problemKey(kMonitorOpenProblem, path));
  updateSourceProblems(*session);
  session->setRotationInfo(SeriesChoice{source->series, source->seriesPattern, source->seriesHistory});
  std::optional<NamePattern> pattern;
  if (source->seriesPattern && !source->seriesPattern->empty())
    pattern = parseNamePattern(*source->seriesPattern);
  if (std::shared_ptr<LiveAlertScanner> scanner =
          applyLiveAlerts(*session, alerts().alertDefinitions(), pattern ? &*pattern : nullptr))
    alerts().liveAlertScanners()[sessionId] = std::move(scanner);

  // The watch passed in is kept, others are dropped. With watch 7 and a waiting entry of 7, the
  // document goes on with 7; with watch 0 and an entry of 5, 5 is removed and a new watch is added
  // below.
  if (const auto waited = background.stopWaiting(path); waited && *waited != 0 && *waited != watch)
    tailMonitor_->remove(*waited);
  const std::uint64_t key = watch != 0 ? watch : tailMonitor_->addFile(path, source->refresh);
  // The session moves into the document here; from this line on use `sessionId`, as `session` is
  // empty.
  BackgroundDocument document{std::move(session), key, path, seriesTag};
  if (const auto replaced = background.add(path, std::move(document))) tailMonitor_->remove(*replaced);
  trackDocumentSeries(sessionId, path, *source, seriesTag);
  appLog(LogCategory::Monitoring, u"Monitoring in the background", path);
  return true;
}

// A warning, where a refusal is an error, because the path is still waited for. A later successful
// open clears it, and so does an update that no longer wants the waiting path.
void CMainFrame::reportBackgroundOpenFailure(const std::u16string& path, const Error& error) {
  const std::u16string reason = errorText(error);
  logToOutput(LogCategory::Monitoring, u"Monitored file cannot be opened yet - watching for it: " + reason,
              path);
  setProblem(
      FrameProblem{problemKey(kMonitorOpenProblem, path),
                   u"Monitored file cannot be opened yet - Varnek opens it when it is there: " + reason, path,
                   kProblemWarning, kMonitoringCategory,
                   ProblemTarget{ProblemTargetKind::Reveal, parentPath(path), {}}},
      true);
}

// Taking the document out first means lookups no longer find it while its watch and the state kept
// under its id are removed; the session is torn down last. Live alert matches are not collected
// here, so a caller that needs the last ones must take them beforehand.
void CMainFrame::closeBackgroundDocument(const std::u16string& path) {
  if (!backgroundDocuments_) return;
  std::optional<BackgroundDocument> document = backgroundDocuments_->take(path);
  if (!document) return;
  clearSourceProblems(path);
  if (tailMonitor_ && document->watch != 0) tailMonitor_->remove(document->watch);
  if (document->session) {
    const std::uint32_t id = document->session->id();
    series_->forgetSeriesDocument(id);
    alerts().liveAlertScanners().erase(id);
    pendingReads_.erase(id);
    document->session->teardown();
  }
  appLog(LogCategory::Monitoring, u"Background monitoring ended", path);
}

// True means the key belongs to background monitoring, even if nothing could be opened; false
// leaves it to the caller. A waiting path without an observation, or whose file is still missing,
// simply goes on waiting.
bool CMainFrame::onBackgroundWatch(std::uint64_t watchKey,
                                   const std::optional<PathObservation>& observation) {
  if (!backgroundDocuments_) return false;
  BackgroundDocuments& background = *backgroundDocuments_;
  if (const std::optional<std::u16string> path = background.waitingPathOfWatch(watchKey)) {
    if (observation && observation->exists && !refuseIrregularFile(*path, *observation))
      (void)openBackgroundSource(*path, watchKey, nullptr);
    return true;
  }
  DocumentSession* session = background.sessionOfWatch(watchKey);
  if (session == nullptr) return false;
  refreshBackgroundDocument(*session, observation);
  return true;
}

void CMainFrame::refreshBackgroundDocument(DocumentSession& session,
                                           const std::optional<PathObservation>& observation) {
  // Kept to compare after the refresh, so the source's problems are updated only when the status
  // changed.
  const LiveStatus before = session.liveStatus();
  ObserveResult result;
  {
    // A file on a share answers its tail check later (the result asks to retry), never holding the window.
    const NonBlockingReadScope noWaiting;
    result = session.refresh(observation);
  }
  for (const PreviousGeneration& previous : session.takeReplacedFiles()) {
    appLog(LogCategory::Monitoring,
           previous.renamedTo.empty()
               ? std::u16string(u"Rotation: the monitored file was replaced by a new one of the same name")
               : u"Rotation: the monitored file was replaced by a new one; the previous one is " +
                     previous.renamedTo,
           session.path());
  }
  if (session.liveStatus() != before) updateSourceProblems(session);
  BackgroundDocument* document = backgroundDocuments_->documentOf(session);
  if (document != nullptr && tailMonitor_) {
    // Following the original file through a rename: the watch moves to where it went.
    if (session.watchPath() != document->watchedPath) {
      // Looked up by the session's own path, not the watched one. If app.log is renamed to
      // app.log.1 and followed, the entry is still the one for app.log, while the new watch is on
      // app.log.1. Without an entry the default refresh mode applies.
      const MonitoredSource* source = findMonitoredSource(session.path());
      tailMonitor_->remove(document->watch);
      document->watch = tailMonitor_->addFile(session.watchPath(), source ? source->refresh : RefreshMode{});
      // Recorded so that the next refresh sees equal paths and leaves the watch alone.
      document->watchedPath = session.watchPath();
    }
    // The watch looks again soon; a share that was slow to answer is asked once more then.
    if (result.retry) tailMonitor_->markChanged(document->watch);
  }
  alerts().takeLiveAlertMatches(session.id());
}

// A background id is reported as handled even when its session has closed meanwhile, so a late
// message does not go on to the tabs' handling.
bool CMainFrame::onBackgroundDocumentChanged(std::uint32_t documentId) {
  if (!BackgroundDocuments::isBackgroundId(documentId)) return false;
  DocumentSession* session = findAnySession(documentId);
  if (session == nullptr || exiting_) return true;
  (void)session->takeChanges();
  alerts().takeLiveAlertMatches(documentId);
  return true;
}

// With `release` the documents themselves are dropped; without it only their jobs stop and the set
// stays in place.
void CMainFrame::stopBackgroundDocuments(bool release) {
  if (!backgroundDocuments_) return;
  if (release)
    backgroundDocuments_->clear();
  else
    backgroundDocuments_->stopJobs();
}

}  // namespace qv::app
