#pragma once
// What a job read.

#include <cstdint>
#include <string>

#include "jobs/joblist/JobEnums.h"

namespace qv {

struct JobScope {
  JobScopeKind kind = JobScopeKind::None;
  std::u16string summary;
  std::u16string path;
  // The number of sources in the scope; 0 when they were not counted.
  std::uint64_t sources = 0;
};

JobScope cutJobScope(JobScope scope);

}  // namespace qv
