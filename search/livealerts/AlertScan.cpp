/*
 * Folds the occurrences recorded for an alert into one match in a map keyed by alert id, which
 * takeMatches() then empties in ascending id order.
 */
#include "search/livealerts/AlertScan.h"

#include <utility>

namespace qv {

void AlertScan::recordMatch(std::uint32_t alertId, LiveAlertOccurrence occurrence) {
  auto [match, added] = matches_.try_emplace(alertId);
  if (added) {
    match->second.alertId = alertId;
    match->second.first = occurrence;
  }
  // Moved only now, since `first` may have needed a copy.
  match->second.last = std::move(occurrence);
  ++match->second.count;
}

std::vector<LiveAlertMatch> AlertScan::takeMatches() {
  std::vector<LiveAlertMatch> taken;
  taken.reserve(matches_.size());
  for (auto& [id, match] : matches_) taken.push_back(std::move(match));
  matches_.clear();
  return taken;
}

}  // namespace qv
