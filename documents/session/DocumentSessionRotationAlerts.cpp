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

void DocumentSession::forgetKeptBytes() {
  keptAlertBytes_.clear();
  keptAlertBytes_.shrink_to_fit();
  keptAlertBase_ = 0;
}

void DocumentSession::keepUnevaluatedBytes(std::uint64_t oldSize, std::uint64_t newSize) {
  // A slow share or an archive entry is never read on the window thread.
  const std::optional<std::uint64_t> from =
      gated_ || sequential_ || !source_ ? std::nullopt : unevaluatedAlertStart();
  if (!from || *from > oldSize) return forgetKeptBytes();
  const std::uint64_t keptEnd = keptAlertBase_ + keptAlertBytes_.size();
  if (keptAlertBytes_.empty() || keptEnd != oldSize || *from < keptAlertBase_) {
    keptAlertBytes_.clear();
    keptAlertBase_ = *from;
  } else if (*from > keptAlertBase_) {
    keptAlertBytes_.erase(keptAlertBytes_.begin(),
                          keptAlertBytes_.begin() + static_cast<std::ptrdiff_t>(*from - keptAlertBase_));
    keptAlertBase_ = *from;
  }
  // Alerts that far behind keep nothing: a truncation now loses the lines they have not reached.
  if (newSize - keptAlertBase_ > kKeptAlertBytes) return forgetKeptBytes();
  const std::uint64_t readFrom = keptAlertBase_ + keptAlertBytes_.size();
  const std::size_t had = keptAlertBytes_.size();
  keptAlertBytes_.resize(static_cast<std::size_t>(newSize - keptAlertBase_));
  auto read = source_->readAt(readFrom, std::span(keptAlertBytes_).subspan(had));
  if (!read || *read != newSize - readFrom) forgetKeptBytes();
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

void DocumentSession::holdForIncidents(HeldGeneration held) {
  if (heldGenerations_.size() >= kHeldGenerations) heldGenerations_.erase(heldGenerations_.begin());
  heldGenerations_.push_back(std::move(held));
}

std::optional<HeldGeneration> DocumentSession::keptBytesHolding(std::uint64_t offset) const {
  const std::uint64_t keptEnd = keptAlertBase_ + keptAlertBytes_.size();
  if (keptAlertBytes_.empty() || offset < keptAlertBase_ || offset >= keptEnd) return std::nullopt;
  return HeldGeneration{generation_,    identity_,
                        encoding_,      format_,
                        nullptr,        std::make_shared<KeptBytesSource>(keptAlertBase_, keptAlertBytes_),
                        keptAlertBase_, keptEnd};
}

std::optional<HeldGeneration> DocumentSession::heldGeneration(std::uint64_t generation) const {
  for (const HeldGeneration& held : heldGenerations_)
    if (held.generation == generation) return held;
  return std::nullopt;
}

void DocumentSession::leaveRenamedFileToAlerts() {
  const std::optional<std::uint64_t> from = sequential_ ? std::nullopt : unevaluatedAlertStart();
  forgetKeptBytes();
  // Whatever its alerts read of it, their incidents read the renamed file through a descriptor of its own.
  if (hasLiveAlerts_ && !sequential_) {
    if (auto held = source_->duplicate())
      holdForIncidents({generation_, identity_, encoding_, format_, std::move(*held), nullptr, 0, 0});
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
  const std::uint64_t keptEnd = keptAlertBase_ + keptAlertBytes_.size();
  if (!keptAlertBytes_.empty() && keptEnd == size_) {
    auto kept = std::make_shared<KeptBytesSource>(keptAlertBase_, std::move(keptAlertBytes_));
    // What the alerts read of the file last stays readable for their incidents, evaluated or not.
    holdForIncidents({generation_, identity_, encoding_, format_, nullptr, kept, keptAlertBase_, keptEnd});
    if (from && *from >= keptAlertBase_ && *from < keptEnd) {
      Job::LeftFile left;
      left.kept = std::move(kept);
      left.end = keptEnd;
      left.from = *from;
      leaveToAlerts(std::move(left));
    }
  }
  forgetKeptBytes();
}

}  // namespace qv
