#pragma once
// Mirrors incident captures in the job list: the incident code adds a capture's job when the capture
// starts or resumes, and the feed ends it once the store shows the incident finished. Window thread only.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qv {

class IncidentStore;
class JobList;

class IncidentJobFeed {
 public:
  // Adds the job of an incident's capture, once per incident; `resumed` after a restart.
  void track(const std::u16string& id, const std::u16string& alertName, bool resumed, JobList& list,
             std::int64_t now);
  // True when a tracked capture's job ended.
  bool sync(const IncidentStore& store, JobList& list, std::int64_t now);

 private:
  std::vector<std::pair<std::u16string, std::uint64_t>> pending_;  // occurrence id, job id
};

}  // namespace qv
