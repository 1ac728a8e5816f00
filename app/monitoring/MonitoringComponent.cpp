// Files watched without a tab: the monitored sources of the settings and the files the running alerts
// watch are kept open as background documents, each live through its own watch, so that their new
// lines reach the alerts as those of a tab do. A file that cannot be opened yet waits with a watch and
// opens when it appears; one that is not a regular file (a FIFO, a device) is refused.

#include <algorithm>

#include "app/framehost/components/FrameServices.h"
#include "app/monitoring/MonitoringComponent.h"

#include "alerts/engine/AlertRuntimeStatus.h"
#include "alerts/metrics/AlertEvaluator.h"
#include "app/commands/CommandIds.h"
#include "app/conditionalmonitoring/IAlertActivations.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/IInspectorRefresh.h"
#include "app/framehost/peers/INetworkPathProbes.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/reports/IProblemSink.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/framehost/reports/IStatusStrip.h"
#include "app/incidents/IIncidentTriggers.h"
#include "app/livesources/ISourceWatches.h"
#include "app/metrics/IMetricSets.h"
#include "app/monitoring/BackgroundDocuments.h"
#include "app/monitoring/IMonitoredAlerts.h"
#include "app/monitoring/IMonitoringHost.h"
#include "app/monitoring/WantedMonitoring.h"
#include "app/problems/IProblemsList.h"
#include "app/problems/ProblemKey.h"
#include "app/series/IFollowedSeries.h"
#include "app/series/SeriesFrameState.h"
#include "core/base/Format.h"
#include "core/log/AppLog.h"
#include "core/settings/SettingValues.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/paths/PathText.h"
#include "documents/series/SeriesChoice.h"
#include "ipc/message/IpcCommand.h"
#include "series/patterns/NamePattern.h"
#include "sources/file/PathHelpers.h"
#include "sources/gate/AsyncReadGate.h"
#include "sources/watch/TailMonitor.h"
#include "workspace/model/Workspace.h"
#include "workspace/open/DocumentOpenParameters.h"

namespace qv::app {
namespace {

// Shared by failed opens and by refusals: problemKey pairs it with the path, so one clearProblem
// for that pair takes back whichever of the two was reported.
constexpr std::u16string_view kMonitorOpenProblem = u"monitor-open";
constexpr auto kMonitoringCategory = static_cast<std::uint8_t>(ProblemSource::Monitoring);

}  // namespace

// Stores references only. The background documents are made on first use and the peers arrive
// through takePeers, so nothing run from here may reach for either.
MonitoringComponent::MonitoringComponent(const FrameServices& services, Hosts hosts)
    : host_(hosts.window),
      strip_(services.strip),
      alerts_(hosts.alerts),
      activations_(hosts.activations),
      sourceProblems_(hosts.sourceProblems),
      problems_(services.problems),
      status_(services.status),
      active_(services.activeView),
      settings_(services.settings),
      executors_(services.executors) {}

MonitoringComponent::~MonitoringComponent() = default;

void MonitoringComponent::registerCommands(CommandTable& table) {
  table.add(
      cmd::kPauseAllMonitoring, [this](std::uint16_t) { toggleAllMonitoring(); },
      [this](std::uint16_t) {
        // Reads the tail monitor's own state, the same one toggleAllMonitoring flips, so there is
        // no second flag to keep in step. Without a tail monitor it reads as not paused.
        return CommandItemState{true, host_.tailMonitor() != nullptr && host_.tailMonitor()->isPaused()};
      },
      [](std::uint16_t) { return true; });
}

// Makes the store on first use. The const methods test the pointer instead, so that asking for a
// count or a session does not create one.
BackgroundDocuments& MonitoringComponent::backgroundDocuments() {
  if (!backgroundDocuments_) backgroundDocuments_ = std::make_shared<BackgroundDocuments>();
  return *backgroundDocuments_;
}

// Files still waiting count as well: three open documents and two waiting files give 5. Refused
// files are in neither list and are left out.
std::uint64_t MonitoringComponent::backgroundMonitoredCount() const {
  if (!backgroundDocuments_) return 0;
  return backgroundDocuments_->documents().size() + backgroundDocuments_->waiting().size();
}

// The pointers are borrowed from the background documents and must not be kept past the closing of
// a document.
std::vector<const DocumentSession*> MonitoringComponent::backgroundSessions() const {
  std::vector<const DocumentSession*> sessions;
  if (backgroundDocuments_)
    for (const auto& [key, document] : backgroundDocuments_->documents())
      sessions.push_back(document.session.get());
  return sessions;
}

// The id alone decides where to look, so a background id is not searched for among the tabs. Null
// when the document has closed, or while there is no workspace.
DocumentSession* MonitoringComponent::findAnySession(std::uint32_t documentId) const {
  if (BackgroundDocuments::isBackgroundId(documentId))
    return backgroundDocuments_ ? backgroundDocuments_->session(documentId) : nullptr;
  return host_.workspace() ? host_.workspace()->findEntryById(documentId) : nullptr;
}

// Called by captures in the background, as the window's metric alerts define the item.
CaptureItemMetrics MonitoringComponent::metricsForCaptureItem(const CaptureItem& item) const {
  // A null evaluator is an ordinary state, for example in a linked window, where servicesStarted
  // does not start the metric alerts. The capture then gets a reason in place of metrics.
  const AlertEvaluator* evaluator = alertEvaluator_.get();
  if (evaluator == nullptr) return {{}, u"metrics are not available"};
  return evaluator->metricsForCaptureItem(item);
}

// Until this has run, and again after releasePeers, nothing that goes through peers_ may be
// called: the probe of a network path, closing a background document, toggleBackgroundMonitoring
// and the watch lookup of setRefreshMode.
void MonitoringComponent::takePeers(const PeerDirectory& peers) {
  peers_.take({.incidents = peers.take<IIncidentTriggers>(),
               .watches = peers.take<ISourceWatches>(),
               .probes = peers.take<INetworkPathProbes>(),
               .inspector = peers.take<IInspectorRefresh>(),
               .series = peers.take<IFollowedSeries>(),
               .metricSets = peers.take<IMetricSets>()});
}

void MonitoringComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<ICaptureMonitoring>(*this);
  peers.offer<IAlertMonitoring>(*this);
  peers.offer<IBackgroundWatches>(*this);
  peers.offer<ILiveMonitoring>(*this);
  peers.offer<IMonitoredFiles>(*this);
  peers.offer<ISeriesMonitoring>(*this);
}

// The settings come first, so their encoding, format and refresh mode win when an alert watches
// the same file. The result points into the settings or into alertWatchList_, which
// openMonitoredSources replaces; look it up again rather than keep it across events.
const MonitoredSource* MonitoringComponent::findMonitoredSource(const std::u16string& path) const {
  for (const MonitoredSource& source : settings_.settings().monitoredSources)
    if (fullPathName(source.path) == path) return &source;
  for (const MonitoredSource& entry : alertWatchList_)
    if (entry.path == path) return &entry;
  return nullptr;
}

// Requests are merged: five calls before the posted work runs lead to one update.
void MonitoringComponent::scheduleMonitoringUpdate() {
  if (monitoringUpdatePending_) return;
  monitoringUpdatePending_ = true;
  // After the change that asked for it has settled (a tab's document is gone only once it closed).
  host_.post([this] {
    // Cleared before the update, so that a request made while it runs posts another one instead of
    // being lost.
    monitoringUpdatePending_ = false;
    openMonitoredSources();
  });
}

// Compares what should be monitored with what is open, waiting or refused, and changes only the
// difference. What is no longer wanted goes first, then the new files are opened, so running this
// again with nothing changed leaves the existing entries alone.
void MonitoringComponent::openMonitoredSources() {
  if (!host_.workspace() || !host_.tailMonitor() || host_.exiting() || role_ == WindowRole::Linked) return;
  BackgroundDocuments& background = backgroundDocuments();
  const bool safeMode = host_.safeMode();
  // Kept as a member because findMonitoredSource reads it later, when a waiting file appears or a
  // share answers. Safe mode leaves it empty, so no alert brings in a file.
  alertWatchList_ = safeMode ? std::vector<MonitoredSource>() : alertWatchList(alerts_.alertDefinitions());
  // Must come before the wanted files are worked out. If an alert names app-01.log and its series
  // now reads app-02.log, the entry has to say app-02.log, or the loops below would close the file
  // being read and open the old one.
  followMovedMonitorPaths(alertWatchList_);

  WantedMonitoringInput input;
  input.safeMode = safeMode;
  input.settingsSources = settings_.settings().monitoredSources;
  input.alertWatchList = alertWatchList_;
  // An archive member open in a tab is left out, so its path does not count as a file that a tab
  // already reads.
  for (const std::uint32_t id : host_.workspace()->fileDocumentIds())
    if (const DocumentSession* session = host_.workspace()->findEntryById(id);
        session != nullptr && !session->options().archiveMember)
      input.tabPaths.push_back(session->path());
  // Previous files of a series are neither counted here nor closed below: they are still being
  // read, and closeReadBackgroundPreviousFiles ends them.
  for (std::u16string& path : background.documentPaths())
    if (!isPreviousSeriesFile(path)) input.backgroundPaths.push_back(std::move(path));
  const std::vector<WantedSource> wanted = wantedMonitoredSources(input);
  const auto isWanted = [&](const std::u16string& path) {
    return std::any_of(wanted.begin(), wanted.end(),
                       [&](const WantedSource& entry) { return entry.path == path; });
  };

  for (const std::u16string& path : background.documentPaths())
    if (!isWanted(path) && !isPreviousSeriesFile(path)) closeBackgroundDocument(path);
  // A copy, because stopWaiting takes entries out of the waiting files while this loop walks them.
  const std::map<std::u16string, std::uint64_t> waiting = background.waiting();
  for (const auto& [path, watch] : waiting) {
    if (isWanted(path)) continue;
    problems_.clearProblem(problemKey(kMonitorOpenProblem, path));
    background.stopWaiting(path);
    // A watch of 0 marks a file whose share is still being asked, so there is nothing to remove.
    // The late answer finds its entry gone and does nothing.
    if (watch != 0) host_.tailMonitor()->remove(watch);
  }
  std::set<std::u16string>& refused = background.refused();
  // Forgetting a refusal once the path is no longer wanted lets it be judged afresh if it is
  // wanted again. Until then it stays refused, and later updates do not try it.
  for (auto it = refused.begin(); it != refused.end();) {
    if (isWanted(*it)) {
      ++it;
      continue;
    }
    problems_.clearProblem(problemKey(kMonitorOpenProblem, *it));
    it = refused.erase(it);
  }

  for (const WantedSource& entry : wanted) {
    // Each path is in at most one of these states when an update starts on it; skipping it here
    // prevents a second session, a second watch or a repeated report.
    if (background.hasDocument(entry.path) || background.waiting().count(entry.path) != 0 ||
        refused.count(entry.path) != 0)
      continue;
    if (openBackgroundSource(entry.path, 0, &entry.source)) continue;
    // Still asking its share, or refused for what it is: nothing to wait for here.
    if (background.waiting().count(entry.path) != 0 || refused.count(entry.path) != 0) continue;
    // From here onBackgroundWatch finds the path by this watch key and tries the open again once
    // the file exists.
    background.wait(entry.path, host_.tailMonitor()->addFile(entry.path, entry.source.refresh));
    registerSeriesWatch(entry.path, entry.source);
  }
  // Last, since which files wait is settled only after the loop has tried them all.
  pruneSeriesWatches();
  host_.updateTrayIcon();
}

// True means the path must not be opened, on the first refusal and on later ones alike. A path
// that does not exist is not refused, so it can still wait for a regular file.
bool MonitoringComponent::refuseIrregularFile(const std::u16string& path, const PathObservation& seen) {
  if (!seen.exists || seen.regular) return false;
  BackgroundDocuments& background = backgroundDocuments();
  // A refused path stops waiting and gives up its watch, or each look at it would lead back here.
  if (const auto watch = background.stopWaiting(path); watch && *watch != 0)
    host_.tailMonitor()->remove(*watch);
  // insert reports true only for a path not yet in the set, so the log line and the problem appear
  // once per refusal.
  if (background.refused().insert(path).second) {
    // Reading a FIFO or a device in the background would take what another reader is owed, or never end.
    // Said as every other refusal of such a path says it.
    const std::u16string refusal = u"Monitored path is " +
                                   errorText(makeError(ErrorKind::NotRegularFile, "monitor")) +
                                   u" - Varnek does not monitor it";
    appLog(LogCategory::Monitoring, refusal, path);
    problems_.setProblem(
        FrameProblem{problemKey(kMonitorOpenProblem, path), refusal, path, kProblemError, kMonitoringCategory,
                     ProblemTarget{ProblemTargetKind::Reveal, parentPath(path), {}}},
        false);
  }
  return true;
}

// A `watch` of 0 is a first try, which may ask a share first and reports its failure; any other
// value is the waiting file's watch, which the opened document takes over. False does not always
// mean failure: the path may be waiting for its share or have been refused, so callers check both
// lists before adding a watch.
bool MonitoringComponent::openBackgroundSource(const std::u16string& path, std::uint64_t watch,
                                               const MonitoredSource* source,
                                               const std::optional<std::u16string>& seriesTag,
                                               std::optional<FormatReference> format) {
  if (!host_.workspace() || !host_.tailMonitor() || host_.exiting()) return false;
  // A retry knows only the path. When neither the settings nor the alerts name it any more,
  // nothing is opened.
  if (source == nullptr) source = findMonitoredSource(path);
  if (source == nullptr) return false;
  BackgroundDocuments& background = backgroundDocuments();

  // A share that does not answer must not hold the window: its first look runs on a worker, and the
  // open goes on once it answered.
  if (watch == 0 && classifyPathLocation(path) == PathLocation::Network &&
      !peers_->probes.networkProbeRetrying()) {
    // The answer comes after this call has returned, so the callback owns a copy of the path and
    // looks the source up again; the `source` pointer may no longer be valid by then.
    const bool deferred = peers_->probes.probeNetworkPath(path, [this, path](const PathObservation& seen) {
      BackgroundDocuments& pending = backgroundDocuments();
      const auto waiting = pending.waiting().find(path);
      // Only an entry still waiting with 0 belongs to this probe. If it is gone the file is no
      // longer wanted, and if it has a real watch that watch takes care of it, so the answer is
      // dropped.
      if (waiting == pending.waiting().end() || waiting->second != 0) return;
      // Taken out before the open, so that the check at the end can tell whether the path still
      // needs a real watch.
      pending.stopWaiting(path);
      if (refuseIrregularFile(path, seen)) return;
      const MonitoredSource* current = findMonitoredSource(path);
      if (current == nullptr) return;
      bool opened = false;
      if (seen.exists) {
        // Without this wrapper the inner open would hand the path to another probe instead of
        // going on to the file.
        peers_->probes.withoutNetworkProbe([&] { opened = openBackgroundSource(path, 0, current); });
      } else {
        reportBackgroundOpenFailure(path, errorFromCode(static_cast<int>(seen.error), "monitor"));
      }
      // The file is missing or did not open: the 0 entry is replaced by one with a real watch,
      // unless the inner call has already put the path to wait or refused it.
      if (!opened && pending.waiting().count(path) == 0 && pending.refused().count(path) == 0)
        pending.wait(path, host_.tailMonitor()->addFile(path, current->refresh));
    });
    if (deferred) {
      // The 0 entry is what the callback looks for. It is added once the probe has accepted the
      // path, which relies on the answer not arriving inside probeNetworkPath itself.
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
  // A format handed in by the caller wins over the one the source names.
  if (format) options.format = std::move(format);
  // Auto is not passed on as a choice, which leaves the refresh mode to openParameters.
  if (source->refresh.kind != RefreshKind::Auto) options.refresh = source->refresh;
  DocumentOptions documentOptions = toDocumentOptions(host_.workspace()->openParameters(options));
  documentOptions.followOriginal = source->followOriginal;

  const std::uint32_t sessionId = background.takeSessionId();
  // The lambda limits the non-blocking scope to the creation of the session; it ends before any of
  // the steps below.
  Result<std::unique_ptr<DocumentSession>> created = [&] {
    const NonBlockingReadScope noWaiting;
    return createDocumentSession(sessionId, path, std::move(documentOptions), executors_.backgroundExecutor(),
                                 host_.documentChangedPoster());
  }();
  if (!created) {
    // Only the first failure is told; the retries of a waiting file are silent.
    if (watch == 0) reportBackgroundOpenFailure(path, created.error());
    return false;
  }
  std::unique_ptr<DocumentSession> session = std::move(*created);
  session->timeLookups().setInteractiveExecutor(executors_.normalExecutor());
  problems_.clearProblem(problemKey(kMonitorOpenProblem, path));
  sourceProblems_.updateSourceProblems(*session);
  session->setRotationInfo(SeriesChoice{source->series, source->seriesPattern, source->seriesHistory});
  std::optional<NamePattern> pattern;
  // An empty pattern counts as none, and the alerts then get null.
  if (source->seriesPattern && !source->seriesPattern->empty())
    pattern = parseNamePattern(*source->seriesPattern);
  alerts_.applyBackgroundLiveAlerts(*session, pattern ? &*pattern : nullptr);

  // A retry holding watch 7 finds the file waiting under 7 and keeps it as the document's watch. A
  // first try (0) on a file waiting under 7 removes 7 and adds a new one below, so the file is
  // never left with two.
  if (const auto waited = background.stopWaiting(path); waited && *waited != 0 && *waited != watch)
    host_.tailMonitor()->remove(*waited);
  const std::uint64_t key = watch != 0 ? watch : host_.tailMonitor()->addFile(path, source->refresh);
  BackgroundDocument document{std::move(session), key, path, seriesTag};
  // If a document was already kept under this path, its watch comes back here and is removed, as
  // no document answers to it any longer.
  if (const auto replaced = background.add(path, std::move(document))) host_.tailMonitor()->remove(*replaced);
  // By id, since the session itself has moved into the background documents. The alerts were
  // applied before that, so no watch could refresh the session without them.
  trackDocumentSeries(sessionId, path, *source, seriesTag);
  appLog(LogCategory::Monitoring, u"Monitoring in the background", path);
  return true;
}

// A warning, where a refusal is an error, because the file goes on waiting. It is cleared when the
// file opens or is no longer wanted.
void MonitoringComponent::reportBackgroundOpenFailure(const std::u16string& path, const Error& error) {
  const std::u16string reason = errorText(error);
  logToOutput(LogCategory::Monitoring, u"Monitored file cannot be opened yet - watching for it: " + reason,
              path);
  problems_.setProblem(
      FrameProblem{problemKey(kMonitorOpenProblem, path),
                   u"Monitored file cannot be opened yet - Varnek opens it when it is there: " + reason, path,
                   kProblemWarning, kMonitoringCategory,
                   ProblemTarget{ProblemTargetKind::Reveal, parentPath(path), {}}},
      true);
}

void MonitoringComponent::closeBackgroundDocument(const std::u16string& path) {
  if (!backgroundDocuments_) return;
  // Taking the document out first means that no watch or id finds it while it is being closed. The
  // local then owns the session until the end of this method.
  std::optional<BackgroundDocument> document = backgroundDocuments_->take(path);
  if (!document) return;
  sourceProblems_.clearSourceProblems(path);
  if (host_.tailMonitor() && document->watch != 0) host_.tailMonitor()->remove(document->watch);
  if (document->session) {
    const std::uint32_t id = document->session->id();
    // What other features hold under this id is dropped while the session is still whole; teardown
    // comes after them.
    peers_->series.forgetSeriesDocument(id);
    alerts_.forgetLiveAlerts(id);
    peers_->watches.forgetPendingRead(id);
    document->session->teardown();
  }
  appLog(LogCategory::Monitoring, u"Background monitoring ended", path);
}

// The waiting files are asked first, then the open documents. True means the watch was one of
// theirs, even when nothing was done, as for a waiting file that is still missing.
bool MonitoringComponent::onBackgroundWatch(std::uint64_t watchKey,
                                            const std::optional<PathObservation>& observation) {
  if (!backgroundDocuments_) return false;
  BackgroundDocuments& background = *backgroundDocuments_;
  if (const std::optional<std::u16string> path = background.waitingPathOfWatch(watchKey)) {
    // The refusal has to be decided here: openBackgroundSource makes its own check only for local
    // paths, and with a watch given it does not probe a share. A FIFO appearing on a share would
    // otherwise go straight to the open.
    if (observation && observation->exists && !refuseIrregularFile(*path, *observation))
      (void)openBackgroundSource(*path, watchKey, nullptr);
    return true;
  }
  DocumentSession* session = background.sessionOfWatch(watchKey);
  if (session == nullptr) return false;
  refreshBackgroundDocument(*session, observation);
  return true;
}

void MonitoringComponent::refreshBackgroundDocument(DocumentSession& session,
                                                    const std::optional<PathObservation>& observation) {
  // Copied before the refresh, so that the source's problems are updated only when the status
  // changed and not on every look.
  const LiveStatus before = session.liveStatus();
  ObserveResult result;
  {
    // A file on a share answers its tail check later (the result asks to retry), never holding the window.
    const NonBlockingReadScope noWaiting;
    result = session.refresh(observation);
  }
  // Collected after the refresh, which is what notices a replaced file, and recorded before the
  // matches are taken at the end.
  const std::vector<ReplacedFile> replaced = session.follow().takeReplacedFiles();
  alerts_.recordRotations(replaced);
  for (const ReplacedFile& previous : replaced) {
    appLog(LogCategory::Monitoring,
           previous.renamedTo.empty()
               ? std::u16string(u"Rotation: the monitored file was replaced by a new one of the same name")
               : u"Rotation: the monitored file was replaced by a new one; the previous one is " +
                     previous.renamedTo,
           session.path());
  }
  if (session.liveStatus() != before) sourceProblems_.updateSourceProblems(session);
  BackgroundDocument* document = backgroundDocuments_->documentOf(session);
  if (document != nullptr && host_.tailMonitor()) {
    // Following the original file through a rename: the watch moves to where it went.
    if (session.follow().watchPath() != document->watchedPath) {
      // Looked up by the session's path, the one the settings or the alert name, not by the path
      // the file was renamed to. If no source is found the watch gets the default refresh mode.
      const MonitoredSource* source = findMonitoredSource(session.path());
      host_.tailMonitor()->remove(document->watch);
      // The new key must be stored, as onBackgroundWatch finds the document by it. After a rename
      // from app.log to app.log.1 the watch sits on app.log.1.
      document->watch = host_.tailMonitor()->addFile(session.follow().watchPath(),
                                                     source ? source->refresh : RefreshMode{});
      // Without this the paths would differ on each later refresh, and the watch would be removed
      // and added again each time.
      document->watchedPath = session.follow().watchPath();
    }
    // The watch looks again soon; a share that was slow to answer is asked once more then.
    if (result.retry) host_.tailMonitor()->markChanged(document->watch);
  }
  // Handed over on every refresh, whether or not the status changed or the watch moved.
  alerts_.takeAlertMatches(session.id());
}

// No tab shows the document, so its changes are taken and dropped, and only its alert matches are
// used. A message for a document closed in the meantime still answers true, because the id can
// belong to no tab.
bool MonitoringComponent::onBackgroundDocumentChanged(std::uint32_t documentId) {
  if (!BackgroundDocuments::isBackgroundId(documentId)) return false;
  DocumentSession* session = findAnySession(documentId);
  if (session == nullptr || host_.exiting()) return true;
  (void)session->takeChanges();
  alerts_.takeAlertMatches(documentId);
  return true;
}

// Both steps keep the store itself, so the exit can call this twice, and without any background
// document it does nothing.
void MonitoringComponent::stopBackgroundDocuments(bool release) {
  if (!backgroundDocuments_) return;
  if (release)
    backgroundDocuments_->clear();
  else
    backgroundDocuments_->stopJobs();
}

// Asks the settings alone: a file kept open only because an alert watches it answers false.
bool MonitoringComponent::isMonitoredInBackground(const std::u16string& path) const {
  const std::vector<MonitoredSource>& sources = settings_.settings().monitoredSources;
  return std::any_of(sources.begin(), sources.end(),
                     [&](const MonitoredSource& source) { return source.enabled && source.path == path; });
}

void MonitoringComponent::toggleBackgroundMonitoring() {
  const DocumentSession* document = active_.activeDocument();
  if (document == nullptr) return;
  IpcCommand command;
  command.kind = isMonitoredInBackground(document->path()) ? IpcKind::UnmonitorFiles : IpcKind::MonitorFiles;
  command.paths.push_back(document->path());
  // The change is left to the command handler, and `document` is not used after it, as the handler
  // may alter what is open.
  host_.handleIpcCommand(command);
  host_.refreshTabStrips();
  peers_->inspector.scheduleInspectorRefresh();
}

void MonitoringComponent::toggleAllMonitoring() {
  TailMonitor* tailMonitor = host_.tailMonitor();
  if (tailMonitor == nullptr) return;
  // Decided once, before the state is flipped, because the message and the probe below depend on
  // the direction.
  const bool pause = !tailMonitor->isPaused();
  tailMonitor->setPaused(pause);
  const std::u16string text = pause ? u"All monitoring paused" : u"Monitoring resumed";
  status_.setStatus(text, false);
  appLog(LogCategory::Monitoring, text);
  // Whatever changed while paused is looked at now.
  if (!pause) tailMonitor->probeAll();
  host_.updateTrayIcon();
  strip_.updateStatusStrip();
}

// Works on documents of the workspace only; an id not found there changes nothing, not even the
// settings.
void MonitoringComponent::setRefreshMode(std::uint32_t documentId, const RefreshMode& mode) {
  Workspace* workspace = host_.workspace();
  const DocumentSession* session = workspace ? workspace->findEntryById(documentId) : nullptr;
  if (session == nullptr || !host_.tailMonitor()) return;
  workspace->setRefreshMode(documentId, mode);
  if (const std::optional<std::uint64_t> watch = peers_->watches.watchKeyOf(documentId))
    host_.tailMonitor()->setRefreshMode(*watch, mode);
  // A monitored file keeps the mode for its next start too.
  const std::u16string path = absolutePath(session->path());
  bool changed = false;
  for (MonitoredSource& source : settings_.settings().monitoredSources) {
    // Both sides are made absolute, so a differently written path still matches. An entry that
    // already has the mode is skipped, and so choosing the same mode again does not save the
    // settings.
    if (absolutePath(source.path) != path || source.refresh == mode) continue;
    source.refresh = mode;
    changed = true;
  }
  if (changed) settings_.scheduleSettingsSave();
  appLog(LogCategory::Monitoring, u"Refresh mode: " + pollModeText(mode), session->path());
  strip_.updateStatusStrip();
}

}  // namespace qv::app
