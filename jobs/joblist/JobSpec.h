#pragma once
// What the creator of a job says about it when it hands the job to JobList::add.

#include <cstdint>
#include <functional>
#include <string>

#include "jobs/joblist/JobEnums.h"
#include "jobs/joblist/JobOrigin.h"
#include "jobs/joblist/JobRef.h"
#include "jobs/joblist/JobScope.h"

namespace qv {

// Asks the work to stop; the work ends its job itself (JobList::finish) once it has stopped.
using JobCancel = std::function<void()>;

struct JobSpec {
  JobType type = JobType::Other;
  std::u16string title;
  // What the requester said the job is for; empty when nobody said.
  std::u16string description;
  // What the creator says instead; used only when `description` is empty.
  std::u16string generatedDescription;
  JobOrigin origin;
  JobScope scope;
  // Where the result is, when the creator knows it at creation.
  JobRef result;
  // 100-ns ticks since 1601-01-01 UTC; 0 means the time of adding.
  std::int64_t created = 0;
  // Empty when the job cannot be cancelled.
  JobCancel cancel;
};

}  // namespace qv
