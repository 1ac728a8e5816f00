#pragma once
// The time windows of a search, to skip blocks of the time index that cannot hold a matching record.

#include <cstdint>
#include <vector>

#include "documents/timeindex/TimeIndexBlock.h"

namespace qv {

struct TimeWindow {
  std::int64_t begin = 0;  // inclusive
  std::int64_t end = 0;    // inclusive
};

class TimeWindowSet {
 public:
  // Windows of each kind in any order; overlapping and touching ones are joined.
  TimeWindowSet(std::vector<TimeWindow> utc, std::vector<TimeWindow> local);

  // The block's UTC range overlaps a UTC window, or its local range a local window.
  bool meets(const TimeIndexBlock& block) const;

 private:
  std::vector<TimeWindow> utc_;
  std::vector<TimeWindow> local_;
};

}  // namespace qv
