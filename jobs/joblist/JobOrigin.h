#pragma once
// Who started a job, through which channel, and what it came from.

#include <string>

#include "jobs/joblist/JobEnums.h"
#include "jobs/joblist/JobRef.h"

namespace qv {

struct JobOrigin {
  JobRequester kind = JobRequester::User;
  // The channel: "mcp-http" or "mcp-stdio" for AI clients, free for other creators.
  std::u16string via;
  // What the job came from: the search whose results it used, the saved search, the alert.
  JobRef object;
  // For AI clients the name of the MCP tool that started the job.
  std::u16string request;
};

JobOrigin cutJobOrigin(JobOrigin origin);

}  // namespace qv
