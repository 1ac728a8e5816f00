#pragma once
// What one slice of new lines found, one match per alert: the first occurrence, the last and how many.

#include <cstdint>
#include <map>
#include <vector>

#include "search/livealerts/LiveAlertMatch.h"

namespace qv {

class AlertScan {
 public:
  // The first occurrence of an alert sets its first and last, each later one its last; each counts one.
  void recordMatch(std::uint32_t alertId, LiveAlertOccurrence occurrence);
  // The matches recorded, by alert id; the scan is empty afterwards.
  std::vector<LiveAlertMatch> takeMatches();

 private:
  std::map<std::uint32_t, LiveAlertMatch> matches_;
};

}  // namespace qv
