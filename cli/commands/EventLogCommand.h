#pragma once
// "eventlog list" and "eventlog query": the event logs of this computer and their events, headless.

#include "cli/output/CliOutput.h"
#include "cli/parse/Request.h"
#include "eventlog/history/EventHistory.h"

namespace qv {

// The history an eventlog request asks for, as the text form the window reads.
EventHistorySpec eventHistorySpecOf(const cli::EventLogRequest& request);

int runEventLogsCommand(const cli::ParsedCommandLine& parsed, CliOutput& out);

}  // namespace qv
