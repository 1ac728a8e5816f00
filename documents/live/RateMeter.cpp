#include "documents/live/RateMeter.h"

#include "core/time/TimeValue.h"

namespace qv {

namespace {}  // namespace

void RateMeter::reset() {
  history_.clear();
  startFirst_ = 0;
  startSecond_ = 0;
  last_ = {};
}

void RateMeter::record(std::int64_t now, std::uint64_t first, std::uint64_t second) {
  if (!history_.empty()) {
    const Observation& newest = history_.back();
    if (first < newest.first || second < newest.second || now < newest.time) history_.clear();
  }
  if (history_.empty()) {
    startFirst_ = first;
    startSecond_ = second;
  }
  if (history_.empty() || now - history_.back().time >= kObservationTicks) {
    history_.push_back({now, first, second});
    if (history_.size() > kMaxObservations) history_.pop_front();
  }
  // Of the observations older than the window's far end only the newest still serves as a base.
  std::size_t stale = 0;
  while (stale + 1 < history_.size() && now - history_[stale + 1].time >= kStaleTicks) ++stale;
  history_.erase(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(stale));
}

std::size_t RateMeter::baseIndex(std::int64_t now) const {
  // A pause at the start of the window would dilute the rate: the base moves up to where growth resumed.
  std::size_t base = 0;
  while (base + 1 < history_.size() && history_[base].first == history_[base + 1].first &&
         history_[base].second == history_[base + 1].second &&
         now - history_[base + 1].time >= kWindowTicks) {
    ++base;
  }
  return base;
}

const RateReading& RateMeter::update(std::int64_t now, std::uint64_t first, std::uint64_t second) {
  record(now, first, second);
  const Observation& base = history_[baseIndex(now)];
  last_ = {};
  if (now - base.time >= kWindowTicks) {
    const double seconds = static_cast<double>(now - base.time) / static_cast<double>(kTicksPerSecond);
    last_.firstPerSecond = static_cast<double>(first - base.first) / seconds;
    last_.secondPerSecond = static_cast<double>(second - base.second) / seconds;
    last_.valid = true;
  }
  last_.firstGrowth = first - startFirst_;
  last_.secondGrowth = second - startSecond_;
  last_.time = now;
  return last_;
}

}  // namespace qv
