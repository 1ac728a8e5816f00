#pragma once
// Mirrors the file-hash service's runs in the job list: a job when a run is first seen (queued while it
// waits), its progress while it hashes, and its end with the counts once it has ended or was cancelled.
// Window thread only.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace qv {

class FileHashService;
class JobList;

class FileHashJobFeed {
 public:
  // True when a run's job was added, updated or ended. The jobs cancel their runs through `service`
  // while it lives.
  bool sync(const std::shared_ptr<FileHashService>& service, JobList& list, std::int64_t now);

 private:
  std::vector<std::pair<std::uint64_t, std::uint64_t>> jobs_;  // hash run id, job-list id
  std::uint64_t highestSeen_ = 0;                              // the highest hash run id
};

}  // namespace qv
