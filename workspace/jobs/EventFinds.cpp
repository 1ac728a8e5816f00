/*
 * Holds at most one find per view id and, in each pass, gives every find one bounded step, folding
 * their flags into one result.
 */
#include "workspace/jobs/EventFinds.h"

#include <utility>

namespace qv {

void EventFinds::replace(std::uint32_t viewId, std::unique_ptr<EventFind> find) {
  finds_[viewId] = std::move(find);
}

EventFinds::StepResult EventFinds::stepAll(std::chrono::steady_clock::time_point now,
                                           const TabLookup& tabOf) {
  StepResult result;
  for (auto it = finds_.begin(); it != finds_.end();) {
    EventFind& find = *it->second;
    EventFindStep step = stepEventFind(find, tabOf(it->first, find.documentId), now);
    const bool stays = step.outcome == EventFindOutcome::Searching;
    result.stepAgain = result.stepAgain || step.stepAgain;
    result.waiting = result.waiting || step.waiting;
    // A dropped find is erased below without being reported, as its tab or session is gone.
    if (step.outcome != EventFindOutcome::Dropped) result.changed.push_back({it->first, std::move(step)});
    it = stays ? std::next(it) : finds_.erase(it);
  }
  return result;
}

}  // namespace qv
