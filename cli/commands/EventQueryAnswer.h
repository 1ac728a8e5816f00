#pragma once
// The answer of "eventlog query" from a channel already open: its events, newest last, with the
// warnings of a cut answer or a damaged log. Shared by the command and the front executable, which
// answers a saved log's query without loading the libraries of the other commands.

#include <functional>

#include "cli/output/CliOutput.h"
#include "cli/parse/Request.h"
#include "eventlog/channel/IEventChannel.h"

namespace qv {

// Whether an event passes the request's --text; empty when the request has none.
using EventTextTest = std::function<bool(const ChannelEvent&)>;

int answerEventQuery(const cli::ParsedCommandLine& parsed, const cli::EventLogRequest& request,
                     IEventChannel& channel, const EventTextTest& textTest, CliOutput& out);

// The failure of an event log, as the user reads it.
int eventLogFailure(const cli::ParsedCommandLine& parsed, CliOutput& out, const Error& error,
                    const EventLogSource& source);

}  // namespace qv
