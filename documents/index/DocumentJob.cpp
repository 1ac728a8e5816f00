#include "documents/index/DocumentJob.h"

#include <vector>

#include "core/diagnostics/PerfCounters.h"
#include "core/tasks/TaskExecutor.h"
#include "core/time/TimeValue.h"

namespace qv {

DocumentJob::DocumentJob(std::uint32_t id, Notify callback) : documentId(id), notify(std::move(callback)) {}

void DocumentJob::kick(const std::shared_ptr<DocumentJob>& job, TaskExecutor* executor) {
  if (!job || !executor) return;
  // Sequentially consistent, as in the task below: with release and acquire alone, the task's store of
  // `scheduled` and its load of `kicked` may pass each other, and a kick landing just then is lost.
  job->kicked.store(true);
  if (job->scheduled.exchange(true)) return;
  post(job, executor, 0);
}

void DocumentJob::post(const std::shared_ptr<DocumentJob>& job, TaskExecutor* executor,
                       std::int64_t delayMs) {
  auto task = [job, executor] {
    if (job->step()) return true;
    if (job->waitingForReader_ && !job->stop->load(std::memory_order_acquire)) {
      // Every reader of compressed tabs is in use: the step comes again shortly, still scheduled, and
      // the executor is not held meanwhile.
      post(job, executor, kReaderRetryMs);
      return false;
    }
    job->scheduled.store(false);
    // A kick that arrived during the step gets its step here, unless another kick already queued one.
    if (job->kicked.load() && !job->stop->load(std::memory_order_acquire) && !job->scheduled.exchange(true)) {
      return true;
    }
    return false;
  };
  if (delayMs > 0) {
    executor->postAfter(std::move(task), delayMs, "task");
  } else {
    executor->post(std::move(task), "task");
  }
}

LineIndexState DocumentJob::indexState() const {
  LineIndexState state;
  state.headWanted = headWanted;
  state.headScannedTo = head.state().position;
  state.headComplete = state.headScannedTo >= tailStart;
  state.tailStart = tailStart;
  state.tailScannedTo = tail.state().position;
  state.dataEnd = dataEnd;
  state.memoryBytes =
      (head.checkpoints().capacity() + tail.checkpoints().capacity()) * sizeof(LineCheckpoint);
  return state;
}

bool DocumentJob::prepareReaders() {
  std::lock_guard lock(mutex);
  // A source reopened after an offline spell comes without a new generation, so a hand-over alone also
  // renews the readers.
  if (sourceHandedOver) {
    blocks_.reset();
    source_ = std::move(pendingSource);
    sourceHandedOver = false;
  }
  if (readerGeneration_ == generation && blocks_) return true;
  if (!source_) return false;
  blocks_ = std::make_unique<BlockCache>(source_.get(), kBlockSize, kBlocksKept);
  readerGeneration_ = generation;
  return true;
}

DocumentJob::Snapshot DocumentJob::snapshot() {
  std::lock_guard lock(mutex);
  Snapshot snap;
  snap.generation = generation;
  snap.encoding = encoding;
  snap.dataEnd = dataEnd;
  snap.tailStart = tailStart;
  snap.headWanted = headWanted;
  snap.head = head.state();
  snap.tail = tail.state();
  snap.headStride = head.interval();
  snap.alertPosition = alertPosition;
  snap.alertSlice = alertSlice;
  snap.alertCommit = alertCommit;
  snap.format = format;
  snap.lineLimit = lineLimit;
  snap.documentId = documentId;
  snap.identity = identity;
  return snap;
}

bool DocumentJob::extend(SparseLineIndex DocumentJob::*index, const LineScanState& from, std::uint64_t stride,
                         const Snapshot& snap, std::uint64_t limit) {
  if (from.position >= limit || stop->load(std::memory_order_acquire)) return false;
  LineScanState next = from;
  std::vector<LineCheckpoint> entries;
  // A failed or stopped scan still commits what it counted before the failure.
  const Status scanned =
      SparseLineIndex::scan(*blocks_, snap.encoding, next, limit, stride, entries, stop.get());
  if (!scanned && scanned.error().kind == ErrorKind::ShareBusy) waitingForReader_ = true;
  if (next.position == from.position) return false;
  std::lock_guard lock(mutex);
  if (generation != snap.generation) return false;
  if (!(this->*index).append(from, next, entries)) return false;
  changed = true;
  return true;
}

DocumentJob::AlertProgress DocumentJob::scanAlerts(const Snapshot& snap) {
  if (!snap.alertSlice || snap.alertPosition >= snap.dataEnd) return {};
  const auto reached =
      snap.alertSlice({*blocks_, snap.encoding, snap.format, snap.generation, snap.alertPosition,
                       snap.dataEnd, *stop, snap.lineLimit, snap.documentId, snap.identity});
  std::lock_guard lock(mutex);
  // A restart or a new alert start meanwhile makes this slice's position and matches meaningless.
  const bool kept = reached && *reached > snap.alertPosition && generation == snap.generation &&
                    alertPosition == snap.alertPosition;
  AlertProgress progress;
  if (snap.alertCommit) progress.matchesKept = snap.alertCommit(kept);
  if (!kept) return progress;
  alertPosition = std::min(*reached, snap.dataEnd);
  alertScanTime = preciseNow();
  progress.advanced = true;
  return progress;
}

DocumentJob::AlertProgress DocumentJob::scanLeftFile(const Snapshot& snap, bool& remaining) {
  remaining = false;
  if (!snap.alertSlice || stop->load(std::memory_order_acquire)) return {};
  {
    std::lock_guard lock(mutex);
    if (leftFile_ && leftEpoch_ != leftFilesEpoch) leftFile_.reset();
    if (!leftFile_ && !leftFiles.empty()) {
      leftFile_ = std::move(leftFiles.front());
      leftFiles.pop_front();
      leftEpoch_ = leftFilesEpoch;
      leftBlocks_.reset();
    }
    if (!leftFile_) return {};
  }
  LeftFile& left = *leftFile_;
  if (!leftBlocks_) {
    ByteSource* source = left.kept.get();
    if (left.file) {
      // A renamed file may still have grown after the rotation was seen: it is read to its end now.
      auto size = left.file->size();
      left.end = size ? *size : left.from;
      source = left.file.get();
    }
    leftBlocks_ = std::make_unique<BlockCache>(source, kBlockSize, 2);
  }
  std::optional<std::uint64_t> reached;
  const bool sliced = left.from < left.end;
  if (sliced) {
    reached = snap.alertSlice({*leftBlocks_, left.encoding, left.format, left.generation, left.from, left.end,
                               *stop, snap.lineLimit, snap.documentId, left.identity});
  }
  AlertProgress progress;
  std::lock_guard lock(mutex);
  const bool kept = reached && *reached > left.from && leftEpoch_ == leftFilesEpoch;
  if (sliced && snap.alertCommit) progress.matchesKept = snap.alertCommit(kept);
  progress.advanced = kept;
  if (kept && *reached < left.end) {
    left.from = *reached;
  } else {
    // Done, unreadable, or only a last line without its end is left: that line never gets one.
    leftFile_.reset();
    leftBlocks_.reset();
  }
  remaining = leftFile_.has_value() || !leftFiles.empty();
  return progress;
}

bool DocumentJob::moreToDo(const Snapshot& snap, bool alertProgress) {
  std::lock_guard lock(mutex);
  if (generation != snap.generation) return false;
  if (alertSlice && (leftFile_ || !leftFiles.empty())) return true;
  if (tail.state().position < dataEnd) return true;
  if (headWanted && head.state().position < tailStart) return true;
  return alertSlice && alertProgress && alertPosition < dataEnd;
}

void DocumentJob::sendNotify(bool forced) {
  const auto now = std::chrono::steady_clock::now();
  if (!forced && now - lastNotifyAt_ < kNotifyInterval) return;
  lastNotifyAt_ = now;
  if (notifyPending.exchange(true, std::memory_order_acq_rel)) return;
  Notify callback;
  std::uint32_t id = 0;
  {
    std::lock_guard lock(mutex);
    callback = notify;
    id = documentId;
  }
  if (callback) callback(id);
}

void DocumentJob::finishIdle(const Snapshot& snap) {
  if (source_ && source_->isArchiveEntry() && !stop->load(std::memory_order_acquire)) {
    bool current = false;
    {
      std::lock_guard lock(mutex);
      current = generation == snap.generation;
    }
    if (current) {
      if (source_->isComplete()) {
        auto size = source_->size();
        // A stop found by any read of the source is told once, so that the window says it.
        const bool newStop = source_->readStopped() != ArchiveFailure::None && !stopTold_;
        stopTold_ = stopTold_ || newStop;
        if ((size && *size > snap.dataEnd) || newStop) {
          sendNotify(true);
        } else {
          source_->releaseStream();
        }
      } else {
        auto size = source_->advance(kArchiveSliceBytes);
        if (!size && size.error().kind == ErrorKind::ShareBusy) waitingForReader_ = true;
        if (size ? *size > snap.dataEnd : size.error().kind != ErrorKind::ShareBusy) sendNotify(true);
      }
    }
  }
  if (trimRequested.exchange(false, std::memory_order_acq_rel) && blocks_) blocks_->releaseBuffers();
}

void DocumentJob::publishCounters(const Snapshot& snap, std::uint64_t micros, std::uint64_t bytesRead) {
  PerfCounterBlock* counters = openPerfCounters();
  if (!counters) return;
  perfCount(counters->indexSteps);
  perfCount(counters->indexMicros, micros);
  perfCount(counters->indexBytes, bytesRead);
  std::lock_guard lock(mutex);
  if (generation != snap.generation) return;
  perfGauge(counters->indexGauges[0], tailStart);
  perfGauge(counters->indexGauges[1], tail.state().position);
  perfGauge(counters->indexGauges[2], tail.settledCount());
  perfGauge(counters->indexGauges[3], head.state().position);
  perfGauge(counters->indexGauges[4], alertPosition);
}

bool DocumentJob::step() {
  if (stop->load(std::memory_order_acquire)) return false;
  kicked.store(false, std::memory_order_release);
  waitingForReader_ = false;
  const auto started = std::chrono::steady_clock::now();
  if (!prepareReaders()) return false;
  const std::uint64_t bytesBefore = blocks_->statistics().bytesRead;

  const Snapshot snap = snapshot();
  // What a rotation left is evaluated first, so that matches come in the order they were written.
  bool leftRemaining = false;
  const AlertProgress left = scanLeftFile(snap, leftRemaining);
  const AlertProgress alerts = leftRemaining ? AlertProgress{} : scanAlerts(snap);
  const bool alertProgress = alerts.advanced || left.advanced;
  bool progress = alertProgress;
  progress |= extend(&DocumentJob::tail, snap.tail, kStride, snap, snap.dataEnd);
  if (snap.headWanted) {
    progress |=
        extend(&DocumentJob::head, snap.head, snap.headStride, snap, std::min(snap.dataEnd, snap.tailStart));
  }
  const bool more = moreToDo(snap, alertProgress);
  // Matches for the alert engine are told at once; index progress at most every interval.
  if (progress) sendNotify(!more || alerts.matchesKept || left.matchesKept);

  const bool again = more && progress;
  if (!more) finishIdle(snap);
  const auto micros = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started)
          .count());
  publishCounters(snap, micros, blocks_ ? blocks_->statistics().bytesRead - bytesBefore : 0);
  return again;
}

}  // namespace qv
