#pragma once
// Mirrors the evidence service's captures in the job list: a job when a capture is first seen, its
// progress while it captures, and its end with the outcome once it has ended. Window thread only.

#include <cstdint>
#include <utility>
#include <vector>

#include "jobs/joblist/JobSpec.h"

namespace qv {

class EvidenceService;
class JobList;
struct EvidenceJobStatus;

// The job a capture is listed as: its title, description, origin, scope and result.
JobSpec evidenceJobTitle(const EvidenceJobStatus& status);

class EvidenceJobFeed {
 public:
  // True when a capture's job was added, updated or ended.
  bool sync(const EvidenceService& service, JobList& list, std::int64_t now);

 private:
  std::vector<std::pair<std::uint64_t, std::uint64_t>> jobs_;  // capture job id, job-list id
  std::uint64_t highestSeen_ = 0;                              // the highest capture job id
};

}  // namespace qv
