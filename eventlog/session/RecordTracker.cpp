/*
 * Judges a live record first against the history's pairs and, once these are dropped, against the
 * last record kept. setHistory must come before the first live record it should match.
 */
#include "eventlog/session/RecordTracker.h"

#include <algorithm>

namespace qv {

void RecordTracker::setHistory(std::vector<std::pair<std::uint64_t, std::int64_t>> pairs) {
  // The binary search and the front and back checks rely on this order.
  std::sort(pairs.begin(), pairs.end());
  history_ = std::move(pairs);
  liveMetHistory_ = false;
}

void RecordTracker::clear() {
  *this = RecordTracker();
}

RecordTracker::Verdict RecordTracker::classify(std::uint64_t recordId, std::int64_t time) {
  Verdict verdict = Verdict::New;
  if (!history_.empty() && history_.back().first >= recordId) {
    verdict = classifyAgainstHistory(recordId, time);
  } else if (!history_.empty()) {
    history_.clear();
  } else if (last_) {
    if (last_->first == recordId && last_->second == time) {
      verdict = Verdict::Duplicate;
      ++duplicates_;
    } else if (last_->first >= recordId) {
      verdict = Verdict::Reset;
      ++resets_;
    }
  }
  // A duplicate or older record must not move the point LIVE goes on from.
  if (verdict == Verdict::New || verdict == Verdict::Reset) last_.emplace(recordId, time);
  return verdict;
}

RecordTracker::Verdict RecordTracker::classifyAgainstHistory(std::uint64_t recordId, std::int64_t time) {
  const auto at = std::lower_bound(history_.begin(), history_.end(), std::make_pair(recordId, INT64_MIN));
  if (at != history_.end() && at->first == recordId && at->second == time) {
    liveMetHistory_ = true;
    ++duplicates_;
    return Verdict::Duplicate;
  }
  // With history starting at id 100, time 50, record (90, 40) is older, but (5, 60) has a later
  // time and means a reset.
  if (recordId < history_.front().first && !liveMetHistory_ && history_.front().second >= time) {
    ++older_;
    return Verdict::OlderThanHistory;
  }
  history_.clear();
  ++resets_;
  return Verdict::Reset;
}

}  // namespace qv
