// The rotation step of the one-second tick: retried switches, the rotation history of followed tabs
// every 15 seconds, and previous files closed once they have been quiet and read; and the rotation
// history requests, computed on a worker and taken back on the window thread.

#include <algorithm>

#include "app/frame/CMainFrame.h"
#include "app/series/SeriesFrameState.h"
#include "core/base/Format.h"
#include "core/log/AppLog.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/DisplayText.h"
#include "core/time/TimeValue.h"
#include "documents/session/DocumentSession.h"
#include "series/rotation/RotationHistory.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Ticks are 100 ns long, so 10,000,000 make a second.
constexpr std::int64_t kHistoryRefreshTicks = 150'000'000;   // 15 s
constexpr std::int64_t kQuietBeforeCloseTicks = 30'000'000;  // 3 s
constexpr std::uint32_t kMaxHistoryDepth = 50;

}  // namespace

// Decides whether a previous file can be let go. A file queued at second 10 that last grew at
// second 12 is ready from second 15; counting from the later of the two gives a file that was
// quiet long before it was queued its full wait too. A missing session, or one that is not live,
// has nothing to wait for.
bool isReadToEnd(std::int64_t now, const DocumentSession* session, std::int64_t queuedAt) {
  if (session == nullptr || session->liveStatus() != LiveStatus::Live) return true;
  return now - std::max(session->lastGrowthAt(), queuedAt) >= kQuietBeforeCloseTicks;
}

// The tab's own choice wins over the setting, and neither can go above the cap: a choice of 80
// gives 50.
std::uint32_t CMainFrame::historyDepthOf(const SeriesChoice& choice) const {
  return std::min(choice.historyDepth.value_or(settings_.rotation.seriesHistory), kMaxHistoryDepth);
}

void CMainFrame::requestRotationHistory(std::uint32_t documentId) {
  if (!series_ || !workspace_ || !backgroundExecutor_ || exiting_) return;
  const DocumentSession* session = workspace_->findEntryById(documentId);
  if (session == nullptr || session->options().archiveMember) return;
  // The pattern of the document's series comes first; the one chosen for the tab is parsed only
  // when there is none.
  std::optional<NamePattern> pattern = seriesPatternOf(documentId);
  if (!pattern && session->rotationInfo().chosenPattern)
    pattern = parseNamePattern(*session->rotationInfo().chosenPattern);
  const std::uint32_t depth = std::min(historyDepthOf(session->rotationInfo()), RotationHistory::kMaxDepth);
  // Numbers rise with each request, which lets OnRotation tell a history asked for after a
  // rotation from one asked for before it.
  const std::uint64_t request = ++series_->historyRequests;
  backgroundExecutor_->post(
      [documentId, path = session->path(), pattern, depth, request, queue = series_->rotationResults,
       frame = this, alive = alive_] {
        // The file system is read here on the worker, from copies of the path and pattern, so the
        // session is not touched off the window thread.
        RotationHistory history = readRotationHistory(path, pattern, depth);
        {
          const std::lock_guard lock(queue->mutex);
          queue->results.push_back({documentId, path, history.kind, std::move(history.seriesText),
                                    std::move(history.previousPaths), std::move(history.placeLabels),
                                    history.generationCount, request});
        }
        // Posted after the result is queued, so that the handler finds it there.
        if (alive->load()) postFrameMessage(frame, FrameMessage::RotationSwitch);
        return false;
      },
      "rotation history");
}

void CMainFrame::OnRotation() {
  if (!series_ || !workspace_) return;
  std::vector<RotationResult> results;
  {
    // The swap keeps the lock short: workers can queue further results while these are handled.
    const std::lock_guard lock(series_->rotationResults->mutex);
    results.swap(series_->rotationResults->results);
  }
  bool taken = false;
  for (RotationResult& result : results) {
    const DocumentSession* session = workspace_->findEntryById(result.documentId);
    // The tab was closed or moved to another path while the worker read, so this history no longer
    // describes it.
    if (session == nullptr || session->path() != result.path) continue;
    const auto announced = series_->sameNameRotations.find(result.documentId);
    // A result from before the rotation still updates the history below, but the message waits for
    // one that can name the previous file.
    if (announced != series_->sameNameRotations.end() && result.request >= announced->second) {
      series_->sameNameRotations.erase(announced);
      const std::u16string name(fileNameOfPath(session->path()));
      setStatus(result.previousPaths.empty()
                    ? format(u"{} was rotated - this tab follows the new file", name)
                    : format(u"{} was rotated - this tab follows the new file; the previous one is {}", name,
                             fileNameOfPath(result.previousPaths.front())),
                false);
    }
    series_->histories[result.documentId] = std::move(result);
    taken = true;
  }
  if (taken) refreshWorkspaceView();
}

// Marks the tab so that the next fresh history announces the rotation in the status line. The mark
// must be set before the request: with 7 requests made so far it holds 8, the number
// requestRotationHistory then gives out, and a late result of request 7 does not set the message
// off.
void CMainFrame::announceSameNameRotation(std::uint32_t documentId) {
  if (!series_) return;
  series_->sameNameRotations[documentId] = series_->historyRequests + 1;
  requestRotationHistory(documentId);
  const DocumentSession* session = workspace_ ? workspace_->findEntryById(documentId) : nullptr;
  appLog(LogCategory::Monitoring,
         u"Rotation: the file was replaced by a new one of the same name - the tab follows it",
         session != nullptr ? session->path() : std::u16string());
}

// Null until a first history has arrived. The pointer leads into the stored entry, which
// OnRotation overwrites when a newer result comes in.
const RotationResult* CMainFrame::rotationHistoryOf(std::uint32_t documentId) const {
  if (!series_) return nullptr;
  const auto found = series_->histories.find(documentId);
  return found == series_->histories.end() ? nullptr : &found->second;
}

void CMainFrame::onRotationTick() {
  if (!series_ || !series_->tracker || exiting_ || !workspace_) return;
  series_->tracker->pollRetries();
  OnSeriesResults();
  const std::int64_t now = preciseNow();
  if (now - series_->lastHistoryRefresh > kHistoryRefreshTicks) {
    series_->lastHistoryRefresh = now;
    std::vector<std::uint32_t> documents;
    for (const auto& [seriesId, binding] : series_->bindings) {
      if (!binding.monitorOnly) documents.push_back(binding.documentKey);
      // A file created before its folder's watch was in place is found by this read at the latest.
      series_->tracker->requestScan(seriesId);
    }
    // Numbered files without a series have no binding to bring them up, so they are added here;
    // those in a series are left to the loop above.
    for (const auto& [documentId, entry] : series_->histories)
      if (entry.kind == LogHistory::Kind::Numbered && series_->seriesOfDocument.count(documentId) == 0)
        documents.push_back(documentId);
    for (const std::uint32_t documentId : documents) requestRotationHistory(documentId);
  }
  if (closeReadOlderViews(now)) requestStatusStripRefresh();
  std::vector<PreviousFileToClose> waiting;
  for (const PreviousFileToClose& queued : std::exchange(series_->previousFilesToClose, {})) {
    const DocumentSession* session = workspace_->findEntryById(queued.documentId);
    // Leaves the queue without being closed here: the document is gone, is shown in a view again
    // or belongs to a series.
    if (session == nullptr || !workspace_->viewsOfDocument(queued.documentId).empty() ||
        series_->seriesOfDocument.count(queued.documentId) != 0) {
      continue;
    }
    // Still growing or not quiet for long enough, so it is tried again at the next tick.
    if (!isReadToEnd(now, session, queued.queuedAt)) {
      waiting.push_back(queued);
      continue;
    }
    workspace_->dropDocumentIfUnused(queued.documentId);
    sourceClosed(queued.documentId);
    appLog(LogCategory::Monitoring, u"Rotation: the previous file's handle is closed");
  }
  series_->previousFilesToClose = std::move(waiting);
  closeReadBackgroundPreviousFiles(now);
}

}  // namespace qv::app
