// The watch that keeps each open document live, and taking it and its source's Problems entries down
// when the document's last tab closes.

#include "app/alerts/AlertsComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/monitoring/MonitoringComponent.h"
#include "app/problems/ProblemsComponent.h"
#include "app/series/SeriesComponent.h"
#include "app/status/StatusComponent.h"
#include "core/settings/SettingValues.h"
#include "core/text/PathText.h"
#include "core/time/TimeValue.h"
#include "sources/file/PathHelpers.h"
#include "sources/watch/TailMonitor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// The refresh mode of the last enabled monitored-file entry for the path; paths compare exactly.
RefreshMode monitoredRefreshOf(const Settings& settings, std::u16string_view path) {
  RefreshMode refresh;
  const std::u16string wanted = absolutePath(path);
  for (const MonitoredSource& source : settings.monitoredSources)
    if (source.enabled && absolutePath(source.path) == wanted) refresh = source.refresh;
  return refresh;
}

}  // namespace

std::optional<std::uint64_t> CMainFrame::watchOf(std::uint32_t documentId) const {
  const auto found = documentWatches_.find(documentId);
  if (found == documentWatches_.end()) return std::nullopt;
  return found->second;
}

void CMainFrame::refreshSource(std::uint32_t documentId) {
  if (!workspace_ || !tailMonitor_) return;
  const DocumentSession* session = workspace_->findEntryById(documentId);
  if (session == nullptr || documentWatches_.count(documentId) != 0) return;
  // An archive entry never changes on disk: it has problems to show, no file to watch.
  if (session->options().archiveMember) {
    problems_->updateSourceProblems(*session);
    return;
  }
  alerts().applyDocumentLiveAlerts(documentId);
  alerts().refreshAlertRuleProblems();  // its format may be one a rule's condition no longer suits
  const std::uint64_t key =
      tailMonitor_->addFile(session->path(), monitoredRefreshOf(settings_, session->path()));
  documentWatches_[documentId] = key;
  watchDocuments_[key] = documentId;
  watchedPaths_[documentId] = session->path();
  problems_->updateSourceProblems(*session);
  problems_->updateLocalConfigProblems();
  updateWatchVisibility();
  // A file a tab reads now is not read a second time in the background.
  monitoring_->scheduleMonitoringUpdate();
  series_->followDocumentSeries(documentId);
  series_->requestRotationHistory(documentId);
}

void CMainFrame::followWatchPath(std::uint32_t documentId) {
  if (!workspace_ || !tailMonitor_) return;
  const DocumentSession* session = workspace_->findEntryById(documentId);
  const auto watch = documentWatches_.find(documentId);
  if (session == nullptr || watch == documentWatches_.end()) return;
  const auto target = watchTargets_.find(documentId);
  const std::u16string& watched = target == watchTargets_.end() ? session->path() : target->second;
  if (session->watchPath() == watched) return;
  // A watch looks at one path for its life: the old one goes, a new one looks at the new place.
  const std::uint64_t oldKey = watch->second;
  const bool following = visibleWatches_.erase(oldKey) != 0;
  tailMonitor_->remove(oldKey);
  watchDocuments_.erase(oldKey);
  const std::uint64_t key = tailMonitor_->addFile(
      session->watchPath(),
      workspace_->refreshModeOf(documentId).value_or(monitoredRefreshOf(settings_, session->path())));
  watch->second = key;
  watchDocuments_[key] = documentId;
  watchTargets_[documentId] = session->watchPath();
  if (following) {
    tailMonitor_->setFollowing(key, true);
    visibleWatches_.insert(key);
  }
}

void CMainFrame::sourceClosed(std::uint32_t documentId) {
  series_->forgetSeriesDocument(documentId);
  indexJobs_.documentClosed(jobList_, documentId, preciseNow());
  pendingReads_.erase(documentId);
  status_->forgetGrowthMeter(documentId);
  alerts().liveAlertScanners().erase(documentId);
  // A monitored file whose tab closed goes on in the background.
  monitoring_->scheduleMonitoringUpdate();
  const auto found = documentWatches_.find(documentId);
  if (found == documentWatches_.end()) return;
  const std::uint64_t key = found->second;
  if (tailMonitor_) tailMonitor_->remove(key);
  documentWatches_.erase(found);
  watchDocuments_.erase(key);
  watchTargets_.erase(documentId);
  visibleWatches_.erase(key);
  // The session may be gone already: the path was kept with the watch.
  if (const auto path = watchedPaths_.find(documentId); path != watchedPaths_.end()) {
    problems_->clearSourceProblems(path->second);
    watchedPaths_.erase(path);
  }
}

}  // namespace qv::app
