/*
 * Carries results from the thread that searches to the session its readers look at. A job fills
 * its own scan context without the mutex, and mergeStep adds that to the session in one locked
 * step, so readers never see counters without their hits. The end state is set under the same
 * mutex.
 */
#include "search/service/SearchSession.h"

#include <utility>

namespace qv {

void SearchSession::mergeStep(scan::ScanContext& context) {
  {
    std::lock_guard lock(mutex);
    for (std::size_t i = 0; i < scan::kCounterCount; ++i)
      totals.counters.values[i] += context.counters.values[i];
    totals.decompressionStopped = totals.decompressionStopped || context.decompressionStopped;
    // The assembly's comparisons are its own; every other sequence counter comes from the scans.
    totals.sequence.candidates += context.sequence.candidates;
    totals.sequence.firstStepItems += context.sequence.firstStepItems;
    totals.sequence.undatedItems += context.sequence.undatedItems;
    totals.sequence.keylessItems += context.sequence.keylessItems;
    totals.sequence.recordsOutsideWindows += context.sequence.recordsOutsideWindows;
    for (const scan::Stored& hit : context.batch) {
      if (hits.size() < maxStored) {
        hits.push_back(hit);
      } else {
        truncated = true;
      }
    }
    truncated = truncated || context.resultsDropped;
    changed = true;
  }
  // Counters are added, not assigned, so the context must be emptied: 10 matches merged twice
  // would count as 20.
  context.resetStep();
}

void SearchSession::end(SessionState newState, std::u16string text, std::int64_t now) {
  std::lock_guard lock(mutex);
  state = newState;
  statusText = std::move(text);
  finished = now;
  changed = true;
}

bool SearchSession::isRunning() const {
  std::lock_guard lock(mutex);
  return state == SessionState::running;
}

}  // namespace qv
