#include "documents/live/RotationAlertKeep.h"

#include <span>
#include <utility>

#include "documents/index/KeptBytesSource.h"

namespace qv {

void RotationAlertKeep::forgetKept() {
  kept_.clear();
  kept_.shrink_to_fit();
  keptBase_ = 0;
}

void RotationAlertKeep::keepUnevaluated(ByteSource& file, std::uint64_t from, std::uint64_t oldSize,
                                        std::uint64_t newSize) {
  if (from > oldSize) return forgetKept();
  const std::uint64_t keptEnd = keptBase_ + kept_.size();
  if (kept_.empty() || keptEnd != oldSize || from < keptBase_) {
    kept_.clear();
    keptBase_ = from;
  } else if (from > keptBase_) {
    kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(from - keptBase_));
    keptBase_ = from;
  }
  // Alerts that far behind keep nothing: a truncation now loses the lines they have not reached.
  if (newSize - keptBase_ > kKeptAlertBytes) return forgetKept();
  const std::uint64_t readFrom = keptBase_ + kept_.size();
  const std::size_t had = kept_.size();
  kept_.resize(static_cast<std::size_t>(newSize - keptBase_));
  auto read = file.readAt(readFrom, std::span(kept_).subspan(had));
  if (!read || *read != newSize - readFrom) forgetKept();
}

std::shared_ptr<KeptBytesSource> RotationAlertKeep::takeKeptEndingAt(std::uint64_t size) {
  std::shared_ptr<KeptBytesSource> taken;
  if (!kept_.empty() && keptBase_ + kept_.size() == size)
    taken = std::make_shared<KeptBytesSource>(keptBase_, std::move(kept_));
  forgetKept();
  return taken;
}

std::optional<HeldGeneration> RotationAlertKeep::keptHolding(std::uint64_t offset,
                                                             HeldGeneration generation) const {
  const std::uint64_t keptEnd = keptBase_ + kept_.size();
  if (kept_.empty() || offset < keptBase_ || offset >= keptEnd) return std::nullopt;
  generation.file = nullptr;
  generation.kept = std::make_shared<KeptBytesSource>(keptBase_, kept_);
  generation.keptStart = keptBase_;
  generation.keptEnd = keptEnd;
  return generation;
}

void RotationAlertKeep::hold(HeldGeneration held) {
  if (held_.size() >= kHeldGenerations) held_.erase(held_.begin());
  held_.push_back(std::move(held));
}

std::optional<HeldGeneration> RotationAlertKeep::held(std::uint64_t generation) const {
  for (const HeldGeneration& held : held_)
    if (held.generation == generation) return held;
  return std::nullopt;
}

}  // namespace qv
