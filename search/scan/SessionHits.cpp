/*
 * Gathers what the steps found into one state that readers copy whole, so counters and hits in a
 * snapshot belong to the same merges.
 */
#include "search/scan/SessionHits.h"

namespace qv::scan {

void SessionHits::mergeStep(ScanContext& context) {
  {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < kCounterCount; ++i) state_.counters.values[i] += context.counters.values[i];
    state_.decompressionStopped = state_.decompressionStopped || context.decompressionStopped;
    state_.sequence.candidates += context.sequence.candidates;
    state_.sequence.firstStepItems += context.sequence.firstStepItems;
    state_.sequence.undatedItems += context.sequence.undatedItems;
    state_.sequence.keylessItems += context.sequence.keylessItems;
    state_.sequence.recordsOutsideWindows += context.sequence.recordsOutsideWindows;
    for (const Stored& hit : context.batch) {
      // With a limit of 2 and one hit stored, a batch of three keeps its first and sets the flag
      // for the other two; the match counters still count them.
      if (state_.stored.size() < storageLimit_) {
        state_.stored.push_back(hit);
      } else {
        state_.resultsDropped = true;
      }
    }
    state_.resultsDropped = state_.resultsDropped || context.dropped;
    changed_ = true;
  }
  // Has to follow the merge, or the next one would add this step's counters and hits again.
  context.resetStep();
}

SessionHitsSnapshot SessionHits::snapshot() const {
  std::lock_guard lock(mutex_);
  return state_;
}

bool SessionHits::takeChanged() {
  std::lock_guard lock(mutex_);
  const bool was = changed_;
  // Cleared under the lock it was read under, so a merge in between cannot go unreported.
  changed_ = false;
  return was;
}

}  // namespace qv::scan
