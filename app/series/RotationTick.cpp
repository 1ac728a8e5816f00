// The rotation step of the one-second tick: retried switches, the rotation history of followed tabs
// every 15 seconds, and previous files closed once they have been quiet and read; and the rotation
// history requests, computed on a worker and taken back on the window thread.

#include <algorithm>

#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/framehost/reports/IStatusStrip.h"
#include "app/livesources/ISourceWatches.h"
#include "app/series/ISeriesHost.h"
#include "app/series/ISeriesMonitoring.h"
#include "app/series/SeriesComponent.h"
#include "app/series/SeriesFrameState.h"
#include "core/base/Format.h"
#include "core/log/AppLog.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/display/DisplayText.h"
#include "core/time/TimeValue.h"
#include "documents/session/DocumentSession.h"
#include "series/rotation/RotationHistory.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Times here are counted in units of 100 ns, ten million to the second, so 150'000'000 makes 15
// seconds. They are compared with differences of preciseNow values.
constexpr std::int64_t kHistoryRefreshTicks = 150'000'000;   // 15 s
constexpr std::int64_t kQuietBeforeCloseTicks = 30'000'000;  // 3 s
constexpr std::uint32_t kMaxHistoryDepth = 50;

}  // namespace

// A missing session, or one that is not live, counts as read, since nothing more can arrive
// through it. Otherwise the quiet time runs from the later of the last growth and the queueing:
// with growth at 10 s and queueing at 12 s, the answer is false at 14 s and true from 15 s. A file
// that stopped growing long ago therefore still gets its three seconds.
bool isReadToEnd(std::int64_t now, const DocumentSession* session, std::int64_t queuedAt) {
  if (session == nullptr || session->liveStatus() != LiveStatus::Live) return true;
  return now - std::max(session->lastGrowthAt(), queuedAt) >= kQuietBeforeCloseTicks;
}

// The document's own depth wins over the setting, and both are capped: a choice of 80 yields 50.
std::uint32_t SeriesComponent::historyDepthOf(const SeriesChoice& choice) const {
  return std::min(choice.historyDepth.value_or(settings().rotation.seriesHistory), kMaxHistoryDepth);
}

void SeriesComponent::requestRotationHistory(std::uint32_t documentId) {
  if (!series_ || !workspace() || !executors_.backgroundExecutor() || host_.exiting()) return;
  const DocumentSession* session = workspace()->findEntryById(documentId);
  if (session == nullptr || session->options().archiveMember) return;
  // A pattern comes from the tracker while it follows the series. Failing that, the one the user
  // chose is parsed, so a series that is not being followed can still be listed by it.
  std::optional<NamePattern> pattern = seriesPatternOf(documentId);
  if (!pattern && session->rotationInfo().chosenPattern)
    pattern = parseNamePattern(*session->rotationInfo().chosenPattern);
  const std::uint32_t depth = std::min(historyDepthOf(session->rotationInfo()), RotationHistory::kMaxDepth);
  // The number orders requests, which lets OnRotation tell an answer asked for before a rotation
  // from one asked for after it.
  const std::uint64_t request = ++series_->historyRequests;
  // The job captures copies and the queue pointer instead of this, so the worker touches no
  // component state. Posting happens after the lock is released, so the window thread is not woken
  // into a held mutex.
  executors_.backgroundExecutor()->post(
      [documentId, path = session->path(), pattern, depth, request, queue = series_->rotationResults,
       post = host_.rotationResultsPoster()] {
        RotationHistory history = readRotationHistory(path, pattern, depth);
        {
          const std::lock_guard lock(queue->mutex);
          queue->results.push_back({documentId, path, history.kind, std::move(history.seriesText),
                                    std::move(history.previousPaths), std::move(history.placeLabels),
                                    history.generationCount, request});
        }
        post();
        return false;
      },
      "rotation history");
}

void SeriesComponent::OnRotation() {
  if (!series_ || !workspace()) return;
  std::vector<RotationResult> results;
  {
    // Swapping the batch out keeps the lock short: workers can queue further results while this
    // one is handled.
    const std::lock_guard lock(series_->rotationResults->mutex);
    results.swap(series_->rotationResults->results);
  }
  bool taken = false;
  for (RotationResult& result : results) {
    const DocumentSession* session = workspace()->findEntryById(result.documentId);
    // The document may have been closed, or may stand for another path, since the request was
    // made. Such an answer describes the wrong file and is dropped.
    if (session == nullptr || session->path() != result.path) continue;
    const auto announced = series_->sameNameRotations.find(result.documentId);
    if (announced != series_->sameNameRotations.end() && result.request >= announced->second) {
      series_->sameNameRotations.erase(announced);
      const std::u16string name(fileNameOfPath(session->path()));
      setStatus(result.previousPaths.empty()
                    ? format(u"{} was rotated - this tab follows the new file", name)
                    : format(u"{} was rotated - this tab follows the new file; the previous one is {}", name,
                             fileNameOfPath(result.previousPaths.front())),
                false);
    }
    // The move comes last because the status text above still reads previousPaths.
    series_->histories[result.documentId] = std::move(result);
    taken = true;
  }
  if (taken) host_.refreshWorkspaceView();
}

void SeriesComponent::noteReplacements(std::uint32_t documentId, std::uint64_t replacements) {
  if (!series_) return;
  // A document seen for the first time starts at zero, so a first count above zero is announced as
  // well.
  std::uint64_t& seen = series_->replacementsSeen[documentId];
  if (replacements > seen) announceSameNameRotation(documentId);
  seen = replacements;
}

void SeriesComponent::announceSameNameRotation(std::uint32_t documentId) {
  if (!series_) return;
  // This is the number the request below will take. With the counter at 7, 8 is stored; an answer
  // numbered 7 that is still under way updates the history but leaves the announcement waiting,
  // because it may predate the new file.
  series_->sameNameRotations[documentId] = series_->historyRequests + 1;
  requestRotationHistory(documentId);
  const DocumentSession* session = workspace() ? workspace()->findEntryById(documentId) : nullptr;
  appLog(LogCategory::Monitoring,
         u"Rotation: the file was replaced by a new one of the same name - the tab follows it",
         session != nullptr ? session->path() : std::u16string());
}

// The pointer leads into the histories map, where OnRotation overwrites entries and
// forgetSeriesDocument erases them, so use it at once and do not keep it.
const RotationResult* SeriesComponent::rotationHistoryOf(std::uint32_t documentId) const {
  if (!series_) return nullptr;
  const auto found = series_->histories.find(documentId);
  return found == series_->histories.end() ? nullptr : &found->second;
}

void SeriesComponent::onRotationTick() {
  if (!series_ || !series_->tracker || host_.exiting() || !workspace()) return;
  // Results are taken straight after the poll, so whatever the tracker holds by then is applied in
  // this tick and the history requests below work with the updated bindings.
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
    // Numbered rotation needs no series binding, so these documents are found through their
    // earlier history. Leaving out those in seriesOfDocument keeps a document from being requested
    // twice.
    for (const auto& [documentId, entry] : series_->histories)
      if (entry.kind == LogHistory::Kind::Numbered && series_->seriesOfDocument.count(documentId) == 0)
        documents.push_back(documentId);
    for (const std::uint32_t documentId : documents) requestRotationHistory(documentId);
  }
  if (closeReadOlderViews(now)) strip_.requestStatusStripRefresh();
  std::vector<PreviousFileToClose> waiting;
  // The queue is emptied here and the entries that must still wait are put back after the loop. An
  // entry whose document is gone, is shown in a view again or has become a series' current file
  // leaves the queue without being closed.
  for (const PreviousFileToClose& queued : std::exchange(series_->previousFilesToClose, {})) {
    const DocumentSession* session = workspace()->findEntryById(queued.documentId);
    if (session == nullptr || !workspace()->viewsOfDocument(queued.documentId).empty() ||
        series_->seriesOfDocument.count(queued.documentId) != 0) {
      continue;
    }
    if (!isReadToEnd(now, session, queued.queuedAt)) {
      waiting.push_back(queued);
      continue;
    }
    workspace()->dropDocumentIfUnused(queued.documentId);
    peers_->sources.sourceClosed(queued.documentId);
    appLog(LogCategory::Monitoring, u"Rotation: the previous file's handle is closed");
  }
  series_->previousFilesToClose = std::move(waiting);
  peers_->monitoring.closeReadBackgroundPreviousFiles(now);
}

}  // namespace qv::app
