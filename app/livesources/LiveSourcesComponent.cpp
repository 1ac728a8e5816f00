#include "app/livesources/LiveSourcesComponent.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/framehost/components/FrameServices.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/events/FrameEvents.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/reports/IStatusStrip.h"
#include "app/livesources/IGrowthMeters.h"
#include "app/livesources/ILiveAlerts.h"
#include "app/livesources/ILiveMonitoring.h"
#include "app/livesources/ILiveSeries.h"
#include "app/livesources/ILiveSourcesHost.h"
#include "app/problems/IProblemsList.h"
#include "core/settings/Settings.h"
#include "core/text/paths/PathText.h"
#include "sources/file/PathHelpers.h"
#include "sources/gate/AsyncReadGate.h"
#include "sources/watch/TailMonitor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::int64_t kPendingReadRetryMs = 300;

// The refresh mode of the last enabled monitored-file entry for the path; paths compare exactly.
RefreshMode monitoredRefreshOf(const Settings& settings, std::u16string_view path) {
  RefreshMode refresh;
  const std::u16string wanted = absolutePath(path);
  for (const MonitoredSource& source : settings.monitoredSources)
    if (source.enabled && absolutePath(source.path) == wanted) refresh = source.refresh;
  return refresh;
}

}  // namespace

LiveSourcesComponent::LiveSourcesComponent(const FrameServices& services, ILiveSourcesHost& host,
                                           IProblemsList& problems)
    : host_(host), strip_(services.strip), problems_(problems), settings_(services.settings) {}

void LiveSourcesComponent::OnBackgroundMonitorResults(std::uint64_t watchKey) {
  TailMonitor* monitor = host_.tailMonitor();
  if (monitor == nullptr || host_.exiting()) return;
  if (peers_->series.onSeriesFolderWatch(watchKey)) return;
  // Taking the observation lets the monitor report the next change of this watch.
  const std::optional<PathObservation> observation = monitor->takeObservation(watchKey);
  const auto found = watchDocuments_.find(watchKey);
  // A watch of a document closed meanwhile: nothing to apply.
  if (found == watchDocuments_.end()) {
    peers_->monitoring.onBackgroundWatch(watchKey, observation);
    return;
  }
  applyDocumentChange(found->second, observation);
}

void LiveSourcesComponent::applyDocumentChange(std::uint32_t documentId,
                                               const std::optional<PathObservation>& observation) {
  Workspace* workspace = host_.workspace();
  if (workspace == nullptr) return;
  DocumentSession* session = workspace->findEntryById(documentId);
  if (session == nullptr) return;
  const LiveStatus before = session->liveStatus();
  ObserveResult result;
  {
    // A file on a share answers its tail check later (the result asks to retry), never holding the window.
    const NonBlockingReadScope noWaiting;
    result = session->refresh(observation);
  }
  followWatchPath(documentId);

  // A new file under the same name (renamed away, or deleted and made again): the tab follows it.
  peers_->alerts.recordRotations(session->follow().takeReplacedFiles());
  peers_->series.noteReplacements(documentId,
                                  session->liveState()->replacements.load(std::memory_order_acquire));

  // A stop may have come from any read of the source since the last change (a view's, a search's).
  const bool stopToTell = tellStopOnce(documentId, *session);
  if (session->liveStatus() != before || stopToTell) {
    problems_.updateSourceProblems(*session);
    // The series' file went away: its tracker looks for the file that follows it now, not at its next
    // rescan.
    if (session->liveStatus() == LiveStatus::Missing) peers_->series.requestSeriesScanOf(documentId);
  }

  if (result.restarted) {
    // The bytes shown may be gone (truncated or replaced): every view of the document starts over
    // within the new size, in the workspace's record and in the window's own positions.
    workspace->resetViewsOfDocument(documentId, true);
    // A copy-and-truncate rotation left the old lines in a new generation beside the file.
    peers_->series.requestRotationHistory(documentId);
    host_.restartTailStates(documentId, session->size());
  }

  if (result.changed || result.restarted) {
    host_.refreshViewsOfDocument(documentId, result.restarted);
    const ViewState* active = workspace->activeView();
    if (active != nullptr && active->documentId == documentId) {
      if (result.restarted) {
        strip_.updateStatusStrip();
      } else {
        strip_.requestStatusStripRefresh();
      }
    }
  }
  if (result.retry) {
    pendingReads_.insert(documentId);
    retryTimer_.start(kPendingReadRetryMs);
  }
}

void LiveSourcesComponent::retryPendingReads() {
  const std::set<std::uint32_t> pending = std::exchange(pendingReads_, {});
  Workspace* workspace = host_.workspace();
  if (workspace == nullptr) return;
  for (const std::uint32_t documentId : pending) {
    const DocumentSession* session = workspace->findEntryById(documentId);
    if (session == nullptr) continue;
    const auto watch = documentWatches_.find(documentId);
    // A network file is looked at by the monitor's workers: the window thread must not block on it.
    if (TailMonitor* monitor = host_.tailMonitor();
        watch != documentWatches_.end() && monitor != nullptr &&
        classifyPathLocation(session->path()) == PathLocation::Network) {
      monitor->markChanged(watch->second);
      continue;
    }
    applyDocumentChange(documentId, fileIdentityOf(session->path()));
  }
}

void LiveSourcesComponent::updateWatchVisibility() {
  TailMonitor* monitor = host_.tailMonitor();
  const Workspace* workspace = host_.workspace();
  if (monitor == nullptr || workspace == nullptr) return;
  std::set<std::uint64_t> visible;
  if (host_.windowShown()) {
    const LayoutTree& layout = workspace->layout();
    for (const std::uint32_t paneId : layout.paneIds()) {
      const LayoutNode* pane = layout.findPane(paneId);
      if (pane == nullptr || pane->pane().tabs.empty()) continue;
      const LayoutPane& tabs = pane->pane();
      const std::uint32_t viewId = tabs.tabs[std::min<std::size_t>(tabs.active, tabs.tabs.size() - 1)];
      const ViewState* view = workspace->findView(viewId);
      if (view == nullptr || !host_.tabLive(viewId)) continue;
      if (const auto watch = documentWatches_.find(view->documentId); watch != documentWatches_.end())
        visible.insert(watch->second);
    }
  }
  for (const std::uint64_t key : visibleWatches_)
    if (visible.count(key) == 0) monitor->setFollowing(key, false);
  for (const std::uint64_t key : visible)
    if (visibleWatches_.count(key) == 0) monitor->setFollowing(key, true);
  visibleWatches_ = std::move(visible);
}

std::optional<std::uint64_t> LiveSourcesComponent::watchKeyOf(std::uint32_t documentId) const {
  const auto found = documentWatches_.find(documentId);
  if (found == documentWatches_.end()) return std::nullopt;
  return found->second;
}

bool LiveSourcesComponent::tellStopOnce(std::uint32_t documentId, const DocumentSession& session) {
  if (session.readStopped() == ArchiveFailure::None || !stopsTold_.insert(documentId).second) return false;
  host_.noteSourceStopped(session);
  return true;
}

void LiveSourcesComponent::refreshSource(std::uint32_t documentId) {
  Workspace* workspace = host_.workspace();
  TailMonitor* monitor = host_.tailMonitor();
  if (workspace == nullptr || monitor == nullptr) return;
  const DocumentSession* session = workspace->findEntryById(documentId);
  if (session == nullptr || documentWatches_.count(documentId) != 0) return;
  // An archive entry never changes on disk: it has problems to show, no file to watch.
  if (session->options().archiveMember) {
    tellStopOnce(documentId, *session);
    problems_.updateSourceProblems(*session);
    problems_.updateFormatProblems();
    return;
  }
  peers_->alerts.applyDocumentLiveAlerts(documentId);
  peers_->alerts.refreshAlertRuleProblems();  // its format may be one a rule's condition no longer suits
  const std::uint64_t key =
      monitor->addFile(session->path(), monitoredRefreshOf(settings_.settings(), session->path()));
  documentWatches_[documentId] = key;
  watchDocuments_[key] = documentId;
  watchedPaths_[documentId] = session->path();
  problems_.updateSourceProblems(*session);
  problems_.updateLocalConfigProblems();
  problems_.updateFormatProblems();
  updateWatchVisibility();
  // A file a tab reads now is not read a second time in the background.
  peers_->monitoring.scheduleMonitoringUpdate();
  peers_->series.followDocumentSeries(documentId);
  peers_->series.requestRotationHistory(documentId);
}

void LiveSourcesComponent::followWatchPath(std::uint32_t documentId) {
  Workspace* workspace = host_.workspace();
  TailMonitor* monitor = host_.tailMonitor();
  if (workspace == nullptr || monitor == nullptr) return;
  const DocumentSession* session = workspace->findEntryById(documentId);
  const auto watch = documentWatches_.find(documentId);
  if (session == nullptr || watch == documentWatches_.end()) return;
  const auto target = watchTargets_.find(documentId);
  const std::u16string& watched = target == watchTargets_.end() ? session->path() : target->second;
  if (session->follow().watchPath() == watched) return;
  // A watch looks at one path for its life: the old one goes, a new one looks at the new place.
  const std::uint64_t oldKey = watch->second;
  const bool following = visibleWatches_.erase(oldKey) != 0;
  monitor->remove(oldKey);
  watchDocuments_.erase(oldKey);
  const std::uint64_t key =
      monitor->addFile(session->follow().watchPath(),
                       workspace->refreshModeOf(documentId)
                           .value_or(monitoredRefreshOf(settings_.settings(), session->path())));
  watch->second = key;
  watchDocuments_[key] = documentId;
  watchTargets_[documentId] = session->follow().watchPath();
  if (following) {
    monitor->setFollowing(key, true);
    visibleWatches_.insert(key);
  }
}

void LiveSourcesComponent::sourceClosed(std::uint32_t documentId) {
  peers_->series.forgetSeriesDocument(documentId);
  host_.releaseDocument(documentId);
  peers_->growth.forgetGrowthMeter(documentId);
  peers_->alerts.forgetLiveAlerts(documentId);
  pendingReads_.erase(documentId);
  stopsTold_.erase(documentId);
  problems_.updateFormatProblems();
  // A monitored file whose tab closed goes on in the background.
  peers_->monitoring.scheduleMonitoringUpdate();
  const auto found = documentWatches_.find(documentId);
  if (found == documentWatches_.end()) return;
  const std::uint64_t key = found->second;
  if (TailMonitor* monitor = host_.tailMonitor()) monitor->remove(key);
  documentWatches_.erase(found);
  watchDocuments_.erase(key);
  watchTargets_.erase(documentId);
  visibleWatches_.erase(key);
  // The session may be gone already: the path was kept with the watch.
  if (const auto path = watchedPaths_.find(documentId); path != watchedPaths_.end()) {
    problems_.clearSourceProblems(path->second);
    watchedPaths_.erase(path);
  }
}

void LiveSourcesComponent::closeEverySource() {
  std::vector<std::uint32_t> documents;
  for (const auto& [documentId, watch] : documentWatches_) documents.push_back(documentId);
  for (const std::uint32_t documentId : documents) sourceClosed(documentId);
}

void LiveSourcesComponent::subscribe(FrameEvents& events) {
  events.messages.subscribe(FrameMessage::MonitorResults,
                            [this](std::uint64_t watchKey) { OnBackgroundMonitorResults(watchKey); });
  events.shownSecondTicked.subscribe([this] { updateWatchVisibility(); });
  events.windowStateChanged.subscribe([this] { updateWatchVisibility(); });
  events.documentClosed.subscribe([this](std::uint32_t documentId) { sourceClosed(documentId); });
  events.everyDocumentClosing.subscribe([this] { closeEverySource(); });
  // An archive entry is not watched: its change is applied without an observation.
  events.documentChanged.subscribe([this](const DocumentSession& session, bool) {
    if (session.options().archiveMember) applyDocumentChange(session.id(), std::nullopt);
  });
}

void LiveSourcesComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<ISourceWatches>(*this);
}

void LiveSourcesComponent::takePeers(const PeerDirectory& peers) {
  peers_.take({.monitoring = peers.take<ILiveMonitoring>(),
               .alerts = peers.take<ILiveAlerts>(),
               .growth = peers.take<IGrowthMeters>(),
               .series = peers.take<ILiveSeries>()});
}

}  // namespace qv::app
