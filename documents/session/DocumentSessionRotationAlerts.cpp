// Live alerts across a rotation: the lines written before it are evaluated from the file that was left
// (read on through its own handle) or from the bytes kept as the file grew (a copy-and-truncate took
// them from the file), once, before the lines of the new content.

#include <algorithm>
#include <cstdint>

#include "documents/index/KeptBytesSource.h"
#include "documents/session/DocumentSession.h"

namespace qv {

std::optional<std::uint64_t> DocumentSession::unevaluatedAlertStart() {
  if (!job_ || !hasLiveAlerts_) return std::nullopt;
  std::lock_guard lock(job_->mutex);
  if (job_->generation != generation_ || !job_->alertSlice) return std::nullopt;
  return job_->alertPosition;
}

void DocumentSession::keepUnevaluatedBytes(std::uint64_t oldSize, std::uint64_t newSize) {
  // A slow share or an archive entry is never read on the window thread.
  const std::optional<std::uint64_t> from =
      gated_ || sequential_ || !source_ ? std::nullopt : unevaluatedAlertStart();
  if (!from) return rotationKeep_.forgetKept();
  rotationKeep_.keepUnevaluated(*source_, *from, oldSize, newSize);
}

HeldGeneration DocumentSession::asHeld() const {
  HeldGeneration held;
  held.generation = generation_;
  held.identity = identity_;
  held.encoding = encoding_;
  held.format = format_;
  return held;
}

void DocumentSession::leaveToAlerts(Job::LeftFile left) {
  left.generation = generation_;
  left.encoding = encoding_;
  left.format = format_;
  left.identity = identity_;
  std::lock_guard lock(job_->mutex);
  // A slice the job committed since `from` was read is not evaluated again; one still running keeps
  // nothing, as the rest of this file is the left file's now (the restart that follows sets the position).
  if (job_->generation == generation_) left.from = std::max(left.from, job_->alertPosition);
  job_->alertPosition = UINT64_MAX;
  job_->leftFiles.push_back(std::move(left));
}

std::optional<HeldGeneration> DocumentSession::keptBytesHolding(std::uint64_t offset) const {
  return rotationKeep_.keptHolding(offset, asHeld());
}

std::optional<HeldGeneration> DocumentSession::heldGeneration(std::uint64_t generation) const {
  return rotationKeep_.held(generation);
}

void DocumentSession::leaveRenamedFileToAlerts() {
  const std::optional<std::uint64_t> from = sequential_ ? std::nullopt : unevaluatedAlertStart();
  rotationKeep_.forgetKept();
  // Whatever its alerts read of it, their incidents read the renamed file through a descriptor of its own.
  if (hasLiveAlerts_ && !sequential_) {
    if (auto duplicate = source_->duplicate()) {
      HeldGeneration held = asHeld();
      held.file = std::move(*duplicate);
      rotationKeep_.hold(std::move(held));
    }
  }
  if (!from) return;
  auto duplicate = source_->duplicate();
  if (!duplicate) return;
  Job::LeftFile left;
  left.file = std::move(*duplicate);
  left.from = *from;
  leaveToAlerts(std::move(left));
}

void DocumentSession::leaveTruncatedBytesToAlerts() {
  const std::optional<std::uint64_t> from = unevaluatedAlertStart();
  std::shared_ptr<KeptBytesSource> kept = rotationKeep_.takeKeptEndingAt(size_);
  if (!kept) return;
  // What the alerts read of the file last stays readable for their incidents, evaluated or not.
  HeldGeneration held = asHeld();
  held.kept = kept;
  held.keptStart = kept->base();
  held.keptEnd = kept->end();
  rotationKeep_.hold(std::move(held));
  if (from && *from >= kept->base() && *from < kept->end()) {
    Job::LeftFile left;
    left.end = kept->end();
    left.from = *from;
    left.kept = std::move(kept);
    leaveToAlerts(std::move(left));
  }
}

}  // namespace qv
