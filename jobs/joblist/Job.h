#pragma once
// One entry of the job list: what its creator asked for plus identity, session, state, progress, texts and
// times. Times are 100-ns ticks since 1601-01-01 UTC, 0 for none.

#include <cstdint>
#include <string>
#include <vector>

#include "jobs/joblist/JobEnums.h"
#include "jobs/joblist/JobOrigin.h"
#include "jobs/joblist/JobRef.h"
#include "jobs/joblist/JobScope.h"
#include "jobs/joblist/JobSpec.h"

namespace qv {

struct Job {
  // The job's handle in this process; never stored (jobs read from the history get new ids).
  std::uint64_t id = 0;
  // The number shown to people: the id for this session's jobs, the stored one for earlier sessions'.
  std::uint64_t number = 0;
  // The node id of the installation and the instance id of the window process that ran the job.
  std::u16string node;
  std::u16string instance;
  JobType type = JobType::Other;
  std::u16string title;
  std::u16string description;
  // True when the description is the requester's own, false when the creator generated it.
  bool descriptionGiven = false;
  JobOrigin origin;
  JobScope scope;
  JobRef result;
  JobStatus status = JobStatus::Running;
  // Fraction done, 0 to 1, or -1 when the work reports no fraction.
  double progress = -1.0;
  // What the running work says it is doing; cleared when the job ends.
  std::u16string statusText;
  // The final message given when the job ended.
  std::u16string outcome;
  // At most kJobWarningTexts texts; `warningCount` counts every warning reported.
  std::vector<std::u16string> warnings;
  std::uint32_t warningCount = 0;
  std::int64_t created = 0;
  std::int64_t started = 0;
  std::int64_t finished = 0;
  // The job was still active when the process that ran it ended, with `lastKnownState` as its status.
  bool interrupted = false;
  JobStatus lastKnownState = JobStatus::Running;
  // Taken over from its creator; released when the job ends.
  JobCancel cancel;

  bool active() const { return jobStatusActive(status); }
  // The finished time when there is one, else the later of created and started.
  std::int64_t latestTime() const;
};

}  // namespace qv
