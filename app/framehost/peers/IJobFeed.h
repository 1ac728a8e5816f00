#pragma once
// A feature that keeps job-list entries of its own work in step with that work: the window asks each
// one on its job tick and refreshes the job views when any of them changed the list.

namespace qv::app {

class IJobFeed {
 public:
  virtual ~IJobFeed() = default;
  // True when an entry of the feature's changed (ended, or its progress moved).
  virtual bool syncJobFeed() = 0;
};

}  // namespace qv::app
