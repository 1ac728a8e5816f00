#include "documents/live/GrowthHistory.h"

#include <algorithm>

namespace qv {

GrowthHistory::GrowthHistory(std::uint64_t capacity) : capacity_(std::max<std::uint64_t>(capacity, 2)) {}

const GrowthSample& GrowthHistory::at(std::size_t i) const {
  return samples_[(start_ + i) % samples_.size()];
}

std::optional<std::int64_t> GrowthHistory::observedAt(std::uint64_t position) const {
  if (count_ == 0 || position < at(0).from || position >= at(count_ - 1).to) return std::nullopt;
  // The samples follow each other in ring order, so their ends rise.
  std::size_t low = 0;
  std::size_t high = count_;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (at(middle).to > position) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  if (low == count_ || at(low).from > position) return std::nullopt;
  return at(low).time;
}

GrowthSample& GrowthHistory::newest() {
  return samples_[(start_ + count_ - 1) % samples_.size()];
}

void GrowthHistory::clear() {
  start_ = 0;
  count_ = 0;
}

void GrowthHistory::add(std::uint64_t from, std::uint64_t to, std::int64_t time) {
  if (from >= to) return;
  if (count_ > 0) {
    GrowthSample& last = newest();
    if (last.to > from) return;  // out of order
    if (last.to == from && time - last.time < kMergeTicks) {
      last.to = to;
      return;
    }
  }
  if (count_ < samples_.size()) {
    samples_[(start_ + count_) % samples_.size()] = {from, to, time};
    ++count_;
    return;
  }
  if (samples_.size() < capacity_) {
    // Unroll the ring into the larger storage so that the oldest sample comes first again.
    std::vector<GrowthSample> grown;
    grown.reserve(static_cast<std::size_t>(
        std::min<std::uint64_t>(capacity_, std::max<std::uint64_t>(kInitialSamples, samples_.size() * 2))));
    for (std::size_t i = 0; i < count_; ++i) grown.push_back(at(i));
    grown.resize(grown.capacity());
    samples_ = std::move(grown);
    start_ = 0;
    samples_[count_++] = {from, to, time};
    return;
  }
  samples_[start_] = {from, to, time};
  start_ = (start_ + 1) % samples_.size();
}

}  // namespace qv
