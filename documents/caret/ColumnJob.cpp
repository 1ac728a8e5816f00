/*
 * Counts code points backwards from a target piece to the start of its line, in slices run by an
 * executor. Position and count change only after a piece was read in full, so a slice can stop
 * between pieces and the next goes on from there. The end of the job publishes the outcome under a
 * mutex, frees what was used for reading and then notifies.
 */
#include "documents/caret/ColumnJob.h"

#include "core/tasks/PausingSlices.h"
#include "documents/caret/CodePointCount.h"
#include "sources/archive/BusyRead.h"

namespace qv {

ColumnJob::ColumnJob(ColumnJobSetup setup)
    : documentId_(setup.documentId),
      generation_(setup.generation),
      target_(setup.target),
      notify_(std::move(setup.notify)),
      source_(std::move(setup.source)),
      blocks_(std::make_unique<BlockCache>(source_.get(), kBlockBytes, kBlocks)),
      scanner_(std::make_unique<LineScanner>(*blocks_, setup.maxLineLength)),
      position_(setup.target) {
  scanner_->reset(setup.encoding, setup.dataEnd);
}

namespace {

constexpr const char* kColumnTask = "task";

}  // namespace

// Both lambdas hold the job, so it lives as long as either is kept.
void ColumnJob::post(const std::shared_ptr<ColumnJob>& job, TaskExecutor& executor) {
  // A job that waits for a busy source runs its next slice after the pause.
  postPausingSlices(
      executor, kColumnTask, [job] { return job->run(); }, [job] { return job->retryAfterMs(); });
}

// Gives the value run() passes on: true to be run again, false once the job has ended.
bool ColumnJob::readFailed(const Error& error) {
  const BusyRead busy = busyReadOf(error);
  if (!busy.retry) return end(false);
  // Nothing of this step was counted: the next slice walks back from the same place.
  retryAfterMs_ = busy.afterMs;
  return true;
}

bool ColumnJob::run() {
  retryAfterMs_ = 0;
  std::uint64_t walked = 0;
  for (;;) {
    if (stop_.load(std::memory_order_acquire)) return end(false);
    // Checked before a piece is taken, so a slice may pass the limit by less than one piece.
    if (walked >= kSliceBytes) return true;
    auto inside = scanner_->continuesLine(position_);
    if (!inside) return readFailed(inside.error());
    if (!*inside) return end(true);
    auto previous = scanner_->prevLineStart(position_);
    if (!previous) return readFailed(previous.error());
    auto n = countCodePoints(*scanner_, *previous, position_, bytes_, text_);
    if (!n) return readFailed(n.error());
    codePoints_ += *n;
    walked += position_ - *previous;
    position_ = *previous;
  }
}

bool ColumnJob::end(bool found) {
  {
    // Released before the callback below, which may therefore call outcome() without a deadlock.
    std::lock_guard lock(mutex_);
    outcome_ = Outcome{true, found, position_, codePoints_};
  }
  // Each of these was built on the one after it, so they go in this order. run() must not be
  // called afterwards, as it needs the scanner.
  scanner_.reset();
  blocks_.reset();
  source_.reset();
  bytes_ = {};
  text_ = {};
  if (notify_) notify_(documentId_);
  return false;
}

ColumnJob::Outcome ColumnJob::outcome() const {
  std::lock_guard lock(mutex_);
  return outcome_;
}

bool ColumnJob::applyTo(ColumnCache& cache, std::uint64_t generation) const {
  const Outcome result = outcome();
  // Without `found`, the line start in the outcome is only where the walk stopped.
  if (!result.done || !result.found || generation_ != generation) return false;
  if (cache.valid && cache.generation == generation && cache.position == target_) return false;
  cache = ColumnCache{true, target_, result.lineStart, result.codePoints, generation, false, 0, 0, 0};
  return true;
}

}  // namespace qv
