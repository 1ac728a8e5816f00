/*
 * Picks the time by which the list sorts and expires jobs.
 */
#include "jobs/joblist/Job.h"

#include <algorithm>

namespace qv {

std::int64_t Job::latestTime() const {
  return finished != 0 ? finished : std::max(created, started);
}

}  // namespace qv
