/*
 * Keeps the newest values in fixed slots, where a push into a full ring overwrites the oldest.
 */
#include "os/statistics/SampleRing.h"

#include <algorithm>

namespace qv {

void SampleRing::push(double value) {
  if (slots_.empty()) return;
  slots_[next_] = value;
  next_ = (next_ + 1) % slots_.size();
  held_ = std::min(held_ + 1, slots_.size());
}

double SampleRing::at(std::size_t i) const {
  if (i >= held_) return 0;
  const std::size_t capacity = slots_.size();
  // With 4 slots, all held, and next_ 1, the oldest is in slot 1 and i = 3 reads slot 0. Adding
  // capacity first avoids unsigned wrap.
  return slots_[(i + (capacity + next_ - held_) % capacity) % capacity];
}

double SampleRing::maximum() const {
  double largest = 0;
  for (std::size_t i = 0; i < held_; ++i) largest = std::max(largest, at(i));
  return largest;
}

}  // namespace qv
